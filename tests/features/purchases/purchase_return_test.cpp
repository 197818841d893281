// Purchase returns against the loopback stand-in: the look-up of a goods received note by
// its server id and how each failure reads, the return form's steps, total and body, a
// return whose answer was lost after the server booked it, the returns list, and the
// road from the goods-received-note list to the form.
#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/navigation/menu_registry.h"
#include "core/ui/snack_bus.h"
#include "core/network/money_write.h"
#include "core/utils/fmt.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/purchases/data/purchase_return_repository.h"
#include "features/purchases/providers/purchase_list_controllers.h"

#include <QQuickItem>
#include "features/purchases/providers/purchase_return_controller.h"
#include "features/purchases/providers/purchase_return_providers.h"
#include "features/sales/data/returns_known_here.h"
#include "features/sales/providers/return_choice.h"
#include "support/qml_harness.h"
#include "support/language_scope.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace purchase_return_test {

// The screen's quantities, in the page's digits.
QStringList digitsOf(QStringList texts)
{
    for (QString& t : texts)
        t = Fmt::localiseDigits(t);
    return texts;
}

using test::obj;
using test::wait;

QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

class PurchaseReturnTest : public test::CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        MoneyWrites::clearForTests();
        standIn.seedRecord("/accounting/contacts", "sup-1", obj(R"({"name":"Meghna Traders","contactType":"supplier"})"));
        // Three received lines: VAT on the first, a warehouse only on the last, a free one.
        standIn.seedRecord("/purchasing/grn", "grn-1", obj(R"({"grnNumber":"GRN-0042","contactId":"sup-1","items":[
            {"productId":"p1","description":"Rice","quantityReceived":2,"unitCost":100,"vatRate":15},
            {"productId":"p2","description":"Soap","quantityReceived":5,"unitCost":40},
            {"description":"Free sample","quantityReceived":3,"unitCost":0,"warehouseId":"wh-2"}]})"));
        standIn.seedRecord("/purchasing/grn", "grn-2", obj(R"({"grnNumber":"GRN-0043","items":[
            {"productId":"p1","description":"Rice","quantityReceived":1,"unitCost":100}]})"));
    }
    PurchaseReturnRepository repo() { return PurchaseReturnRepository(ApiClient::instance()); }
    template <class T>
    QString failure(QCoro::Task<T> task)
    {
        const auto [value, error] = QCoro::waitFor(test::captureSync(std::move(task)));
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const PurchaseReturnException& e) {
            return e.message();
        } catch (...) {
            return u"not a PurchaseReturnException"_s;
        }
        return u"no failure"_s;
    }
    std::unique_ptr<PurchaseReturnController> loadedForm(const QString& grnId)
    {
        auto form = std::make_unique<PurchaseReturnController>();
        form->setGrnId(grnId);
        wait(form->runLookup());
        return form;
    }
};

// What is left of a line is what was received less the sum of earlier returns: returns
// made in steps (0.7, 0.2 and 0.1 of a kilo) leave nothing, not a speck the steps could
// still send, and a real rest is kept as it is.
TEST(PurchaseReturnRest, GoodsReturnedInStepsLeaveNothingToReturn)
{
    const struct {
        double received;
        std::vector<double> returns;
        double left;
    } cases[] = {{1, {0.7, 0.2, 0.1}, 0}, {1, {0.5}, 0.5}, {5, {4, 1}, 0}, {0.3, {0.1}, 0.3 - 0.1}, {2, {}, 2}};
    for (const auto& c : cases) {
        GrnLookupItem line;
        line.quantityReceived = c.received;
        for (double r : c.returns)
            line.quantityReturned += r;
        EXPECT_EQ(line.returnable(), c.left) << c.received << " less " << line.quantityReturned;
    }
}

TEST_F(PurchaseReturnTest, EachLookUpFailureReadsAsItsMessage)
{
    using Fault = test::SyncStandIn::Fault;
    struct Case {
        const char* what;
        std::optional<Fault> fault; // none: the stand-in answers as it is
        QString grnId;
        QString message;
    };
    const std::vector<Case> cases = {
        {"the server's own words win", Fault{"GET", "/purchasing/grn/", 404, obj(R"({"message":"GRN-0042 is locked"})"), 0, false, 1},
            u"grn-1"_s, u"GRN-0042 is locked"_s},
        {"and win over any status", Fault{"GET", "/purchasing/grn/", 422, obj(R"({"message":"Closed period"})"), 0, false, 1},
            u"grn-1"_s, u"Closed period"_s},
        {"a 404 with an empty message", Fault{"GET", "/purchasing/grn/", 404, obj(R"({"message":""})"), 0, false, 1},
            u"grn-1"_s, tr(u"auto.original_grn_not_found"_s)},
        {"a note the server does not know", std::nullopt, u"grn-404"_s, tr(u"auto.original_grn_not_found"_s)},
        {"a list where an object belongs", Fault{"GET", "/purchasing/grn/", 200, obj(R"({"data":[{"id":"grn-1"}]})"), 0, false, 1},
            u"grn-1"_s, tr(u"auto.grn_not_found"_s)},
        {"an empty envelope", Fault{"GET", "/purchasing/grn/", 200, obj(R"({"data":null})"), 0, false, 1},
            u"grn-1"_s, tr(u"auto.grn_not_found"_s)},
        {"any other status", Fault{"GET", "/purchasing/grn/", 503, QJsonObject{}, 0, false, 1},
            u"grn-1"_s, tr(u"auto.request_failed_status"_s, {{u"status"_s, Fmt::localiseDigits(u"503"_s)}})},
        {"a status with an empty message", Fault{"GET", "/purchasing/grn/", 503, obj(R"({"message":""})"), 0, false, 1},
            u"grn-1"_s, tr(u"auto.request_failed_status"_s, {{u"status"_s, Fmt::localiseDigits(u"503"_s)}})},
        {"no id at all (no request made)", std::nullopt, QString(), tr(u"auto.grn_not_found"_s)},
        {"an id that would step through the path", std::nullopt, u".."_s, tr(u"auto.grn_not_found"_s)},
    };
    for (const Case& c : cases) {
        if (c.fault)
            standIn.inject(*c.fault);
        EXPECT_EQ(failure(repo().lookupGrn(c.grnId)), c.message) << c.what;
    }
    EXPECT_EQ(server.requestsTo("GET", "/api/purchasing/grn/").size(), 0u);
    EXPECT_EQ(server.requestsTo("GET", "/api/purchasing/grn/..").size(), 0u);

    ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
    EXPECT_EQ(failure(repo().lookupGrn(u"grn-1"_s)), tr(u"auto.no_internet_purchase_return"_s));
    EXPECT_EQ(failure(repo().list()), tr(u"auto.no_internet_purchase_return"_s));
}

// A second return of the same note is capped at what the first left: the steps stop at
// received less returned, and the server refuses more than that.
TEST_F(PurchaseReturnTest, ASecondReturnIsCappedAtWhatIsLeftToReturn)
{
    grantOnly({u"purchasing.purchase.create"_s, u"purchasing.grn.view"_s});
    const auto returnSoap = [&](int steps) {
        auto form = loadedForm(u"grn-1"_s);
        for (int i = 0; i < steps; ++i)
            form->increase(1);
        const QVariantMap line = form->items()[1].toMap();
        return std::make_pair(line, wait(form->runSubmit()));
    };
    const auto [first, firstDone] = returnSoap(4);
    EXPECT_TRUE(firstDone);
    EXPECT_EQ(first.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"4"_s));
    // 5 received, 4 back: one more at most.
    const auto [second, secondDone] = returnSoap(4);
    EXPECT_EQ(second.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"1"_s));
    EXPECT_FALSE(second.value(u"canIncrease"_s).toBool());
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(standIn.records("/purchasing/returns").size(), 2u);
    // Everything is back: the server refuses another unit.
    EXPECT_THROW(wait(ApiClient::instance().postData(u"/purchasing/returns"_s,
                     obj(R"({"originalGrnId":"grn-1","contactId":"sup-1","items":[
                         {"productId":"p2","description":"Soap","quantity":1,"unitCost":40}]})"))),
        ApiError);
    EXPECT_EQ(standIn.records("/purchasing/returns").size(), 2u);
}

// A server whose note does not say what was returned: the returns made on this device
// count instead, so a second return stops at what the first left, per note.
TEST_F(PurchaseReturnTest, ASecondReturnCountsTheReturnsMadeHereWhenTheServerDoesNotSay)
{
    grantOnly({u"purchasing.purchase.create"_s, u"purchasing.grn.view"_s});
    ReturnsKnownHere::purchases().clear(); // what earlier tests returned on this process
    const QJsonObject silent = obj(R"({"id":"grn-1","grnNumber":"GRN-0042","contactId":"sup-1","items":[
        {"productId":"p1","description":"Rice","quantityReceived":2,"unitCost":100,"vatRate":15},
        {"productId":"p2","description":"Soap","quantityReceived":5,"unitCost":40},
        {"description":"Free sample","quantityReceived":3,"unitCost":0,"warehouseId":"wh-2"}]})");
    const auto returnFrom = [&](const QString& grnId, int line, int steps) {
        if (grnId == u"grn-1"_s)
            standIn.inject({"GET", "/purchasing/grn/grn-1", 200, QJsonObject{{u"data"_s, silent}}, 0, false, 1});
        auto form = loadedForm(grnId);
        for (int i = 0; i < steps; ++i)
            form->increase(line);
        return std::make_pair(form->items()[line].toMap(), wait(form->runSubmit()));
    };
    EXPECT_TRUE(returnFrom(u"grn-1"_s, 1, 4).second);
    EXPECT_TRUE(returnFrom(u"grn-1"_s, 2, 3).second); // the free line, known by its description
    const auto [soap, soapDone] = returnFrom(u"grn-1"_s, 1, 4); // 5 received, 4 back here
    EXPECT_EQ(soap.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"1"_s));
    EXPECT_FALSE(soap.value(u"canIncrease"_s).toBool());
    EXPECT_TRUE(soapDone);
    const auto [free, freeDone] = returnFrom(u"grn-1"_s, 2, 1); // all 3 back
    EXPECT_EQ(free.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"0"_s));
    EXPECT_FALSE(freeDone);
    // Another note's soap is its own.
    standIn.seedRecord("/purchasing/grn", "grn-3", obj(R"({"grnNumber":"GRN-0044","contactId":"sup-1","items":[
        {"productId":"p2","description":"Soap","quantityReceived":5,"unitCost":40}]})"));
    const auto [other, otherDone] = returnFrom(u"grn-3"_s, 0, 5);
    EXPECT_EQ(other.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"5"_s));
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(standIn.records("/purchasing/returns").size(), 4u);

    // Emptying the company's database forgets them with the sales side's.
    const QString soapKey = ReturnsKnownHere::lineKey(u"p2"_s, u"Soap"_s);
    EXPECT_EQ(ReturnsKnownHere::purchases().returned(u"grn-1"_s, soapKey), 5);
    ReturnsKnownHere::sales().wipeScopeOfDatabase(databaseProvider().filePath());
    EXPECT_EQ(ReturnsKnownHere::purchases().returned(u"grn-1"_s, soapKey), 0);
}

// A note that received one product on two lines: what its returns took back is the
// product's, and what is left of it can still go back, from either line, never more.
TEST_F(PurchaseReturnTest, TwoLinesOfOneProductShareWhatItsReturnsTookBack)
{
    grantOnly({u"purchasing.purchase.create"_s, u"purchasing.grn.view"_s});
    struct Case {
        const char* what;
        const char* grnId;
        bool serverSays; // the note says "returnedQuantity", else the returns made here count
    };
    const QJsonArray lines = obj(R"({"items":[
        {"productId":"p2","description":"Soap","quantityReceived":5,"unitCost":40},
        {"productId":"p2","description":"Soap","quantityReceived":3,"unitCost":40}]})").value(u"items"_s).toArray();
    for (const Case& c : {Case{"the note says what was returned", "grn-two", true},
             Case{"the returns made here count", "grn-silent", false}}) {
        ReturnsKnownHere::purchases().clear();
        const QString grnId = QString::fromLatin1(c.grnId);
        standIn.seedRecord("/purchasing/grn", c.grnId,
            QJsonObject{{u"grnNumber"_s, u"GRN-0050"_s}, {u"contactId"_s, u"sup-1"_s}, {u"items"_s, lines}});
        const auto open = [&] {
            if (!c.serverSays)
                standIn.inject({"GET", "/purchasing/grn/" + std::string(c.grnId), 200,
                    QJsonObject{{u"data"_s, QJsonObject{{u"id"_s, grnId}, {u"grnNumber"_s, u"GRN-0050"_s},
                                                {u"contactId"_s, u"sup-1"_s}, {u"items"_s, lines}}}},
                    0, false, 1});
            return loadedForm(grnId);
        };
        const auto stepUp = [](PurchaseReturnController& form, int line, int steps) {
            for (int i = 0; i < steps; ++i)
                form.increase(line);
            return form.items()[line].toMap();
        };
        // The first line goes back whole.
        auto first = open();
        EXPECT_EQ(stepUp(*first, 0, 5).value(u"quantity"_s).toString(), Fmt::localiseDigits(u"5"_s)) << c.what;
        ASSERT_TRUE(wait(first->runSubmit())) << c.what;
        // 8 received, 5 back: the other line's 3 are still returnable, the first line's none.
        auto second = open();
        const QVariantMap firstLine = stepUp(*second, 0, 1);
        EXPECT_EQ(firstLine.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"0"_s)) << c.what;
        EXPECT_FALSE(firstLine.value(u"canIncrease"_s).toBool()) << c.what;
        const QVariantMap otherLine = stepUp(*second, 1, 4);
        EXPECT_EQ(otherLine.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"3"_s)) << c.what;
        EXPECT_FALSE(otherLine.value(u"canIncrease"_s).toBool()) << c.what;
        EXPECT_DOUBLE_EQ(second->returnTotal(), 120) << c.what;
        EXPECT_TRUE(wait(second->runSubmit())) << c.what;
        // All 8 back: nothing is left on either line.
        auto third = open();
        EXPECT_EQ(stepUp(*third, 0, 1).value(u"quantity"_s).toString(), Fmt::localiseDigits(u"0"_s)) << c.what;
        EXPECT_EQ(stepUp(*third, 1, 1).value(u"quantity"_s).toString(), Fmt::localiseDigits(u"0"_s)) << c.what;
    }
}

TEST_F(PurchaseReturnTest, TheNoteIsFoundByItsServerIdAsOneSegment)
{
    standIn.seedRecord("/purchasing/grn", "G/7?x", obj(R"({"grnNumber":"GRN-7","contactId":"sup-1","items":[]})"));
    const GrnLookup odd = wait(repo().lookupGrn(u"G/7?x"_s));
    EXPECT_EQ(server.requests().back().rawPath, "/api/purchasing/grn/G%2F7%3Fx");
    EXPECT_EQ(odd.id, u"G/7?x"_s);
    EXPECT_TRUE(odd.items.isEmpty());

    const GrnLookup grn = wait(repo().lookupGrn(u"grn-1"_s));
    EXPECT_EQ(grn.grnNumber, u"GRN-0042"_s);
    EXPECT_EQ(grn.contactId.value_or(QString()), u"sup-1"_s);
    ASSERT_EQ(grn.items.size(), 3);
    EXPECT_FALSE(grn.items[2].productId.has_value());
    EXPECT_DOUBLE_EQ(grn.items[0].vatRate.value_or(-1), 15);
    EXPECT_FALSE(grn.items[1].vatRate.has_value());
    // Only the last line names a warehouse: that one is the note's.
    EXPECT_EQ(grn.warehouseId.value_or(QString()), u"wh-2"_s);

    // Read leniently: numbers from their text, a null VAT as none, other elements skipped,
    // the first warehouse present wins (a null one is not present).
    const GrnLookup lenient = GrnLookup::fromJson(obj(R"({"id":42,"contactId":null,"items":[7,
        {"quantityReceived":"2.5","unitCost":"x","vatRate":null,"warehouseId":null},
        {"warehouseId":9},{"warehouseId":"wh-3"}]})"));
    EXPECT_EQ(lenient.id, u"42"_s);
    EXPECT_TRUE(lenient.grnNumber.isEmpty());
    EXPECT_FALSE(lenient.contactId.has_value());
    ASSERT_EQ(lenient.items.size(), 3);
    EXPECT_DOUBLE_EQ(lenient.items[0].quantityReceived, 2.5);
    EXPECT_DOUBLE_EQ(lenient.items[0].unitCost, 0);
    EXPECT_FALSE(lenient.items[0].vatRate.has_value());
    EXPECT_EQ(lenient.warehouseId.value_or(QString()), u"9"_s);
    EXPECT_TRUE(GrnLookup::fromJson(obj(R"({"items":{"a":1}})")).items.isEmpty());
}

TEST_F(PurchaseReturnTest, StepsStopAtTheQuantityReceivedAndTheTotalCountsVat)
{
    auto form = loadedForm(u"grn-1"_s);
    ASSERT_TRUE(form->hasGrn());
    EXPECT_FALSE(form->loading());
    EXPECT_EQ(form->grnNumber(), u"GRN-0042"_s);
    const auto item = [&](int i) { return form->items()[i].toMap(); };
    EXPECT_EQ(item(0).value(u"receivedLine"_s).toString(),
        tr(u"auto.received_rate_summary"_s, {{u"qty"_s, Fmt::localiseDigits(u"2"_s)}, {u"rate"_s, Fmt::localiseDigits(u"100.00"_s)}})
            + u" · "_s + tr(u"auto.vat"_s) + u" "_s + Fmt::localiseDigits(u"15"_s) + u"%"_s);
    EXPECT_FALSE(item(1).value(u"receivedLine"_s).toString().contains(tr(u"auto.vat"_s)));
    // A rate of exactly 0 shows no VAT either.
    standIn.seedRecord("/purchasing/grn", "grn-3", obj(R"({"grnNumber":"GRN-0044","contactId":"sup-1","items":[
        {"description":"Salt","quantityReceived":1,"unitCost":20,"vatRate":0}]})"));
    EXPECT_EQ(loadedForm(u"grn-3"_s)->items()[0].toMap().value(u"receivedLine"_s).toString(),
        tr(u"auto.received_rate_summary"_s, {{u"qty"_s, Fmt::localiseDigits(u"1"_s)}, {u"rate"_s, Fmt::localiseDigits(u"20.00"_s)}}));
    EXPECT_FALSE(item(1).value(u"canDecrease"_s).toBool());
    EXPECT_FALSE(form->canSubmit());

    // 5 received: up to 5 and no further, then back to 0 and no further.
    QStringList up, down;
    for (int i = 0; i < 6; ++i) {
        form->increase(1);
        up << item(1).value(u"quantity"_s).toString();
    }
    EXPECT_EQ(up, digitsOf(QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"5"_s}));
    EXPECT_FALSE(item(1).value(u"canIncrease"_s).toBool());
    EXPECT_TRUE(item(1).value(u"canDecrease"_s).toBool());
    for (int i = 0; i < 6; ++i)
        form->decrease(1);
    EXPECT_EQ(item(1).value(u"quantity"_s).toString(), Fmt::localiseDigits(u"0"_s));
    EXPECT_FALSE(item(1).value(u"canDecrease"_s).toBool());
    EXPECT_TRUE(form->returnLines().isEmpty()); // up and back to 0 is not sent

    // Lines that cost nothing add nothing: the button stays disabled.
    form->increase(2);
    EXPECT_DOUBLE_EQ(form->returnTotal(), 0);
    EXPECT_FALSE(form->canSubmit());

    // 15 % on 2 × 100.
    form->increase(0);
    form->increase(0);
    EXPECT_DOUBLE_EQ(form->returnTotal(), 230);
    EXPECT_EQ(form->submitLabel(), tr(u"auto.return_amount_action"_s, {{u"amount"_s, Fmt::localiseDigits(u"230.00"_s)}}));
    EXPECT_TRUE(form->canSubmit());

    // Sent in the order first touched: soap (back at 0, not sent), the sample, then rice.
    const auto lines = form->returnLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].description, u"Free sample"_s);
    EXPECT_EQ(lines[1].description, u"Rice"_s);
    EXPECT_DOUBLE_EQ(lines[1].quantity, 2);

    // Out of range positions change nothing.
    form->increase(7);
    form->decrease(-1);
    EXPECT_EQ(form->returnLines().size(), 2);
}

TEST_F(PurchaseReturnTest, TheBodyCarriesWhatTheNoteHasAndNothingElse)
{
    // A warehouse from the note, lines in touched order, "vatRate" only where given,
    // the note trimmed.
    auto form = loadedForm(u"grn-1"_s);
    form->increase(1);
    form->increase(0);
    form->setNote(u"  torn sacks "_s);
    QSignalSpy done(form.get(), &PurchaseReturnController::completed);
    ASSERT_TRUE(wait(form->runSubmit()));
    EXPECT_EQ(done.size(), 1);
    const QJsonObject sent = server.requestsTo("POST", "/api/purchasing/returns").back().json().object();
    QJsonObject withoutId = sent;
    EXPECT_FALSE(withoutId.take(u"clientRequestId"_s).toString().isEmpty());
    EXPECT_EQ(withoutId, obj(R"({"contactId":"sup-1","originalGrnId":"grn-1","warehouseId":"wh-2","notes":"torn sacks",
        "items":[{"productId":"p2","description":"Soap","quantity":1,"unitCost":40},
                 {"productId":"p1","description":"Rice","quantity":1,"unitCost":100,"vatRate":15}]})"));

    // No item names a warehouse, and a note of blanks: neither key is sent.
    EXPECT_EQ(PurchaseReturnRepository::returnBody(u"sup-1"_s, {PurchaseReturnLine{std::nullopt, u"Rice"_s, 1, 100, 0}},
                  u"   "_s, u"grn-2"_s, std::nullopt),
        obj(R"({"contactId":"sup-1","originalGrnId":"grn-2",
            "items":[{"description":"Rice","quantity":1,"unitCost":100,"vatRate":0}]})"));
}

TEST_F(PurchaseReturnTest, ANoteWithoutSupplierOrWithoutLinesSendsNothing)
{
    auto form = loadedForm(u"grn-2"_s);
    ASSERT_TRUE(form->hasGrn());
    QSignalSpy notices(form.get(), &FormController::notice);
    form->increase(0);
    EXPECT_FALSE(wait(form->runSubmit()));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), tr(u"auto.grn_no_supplier_no_return"_s));

    auto other = loadedForm(u"grn-1"_s);
    QSignalSpy otherNotices(other.get(), &FormController::notice);
    EXPECT_FALSE(wait(other->runSubmit()));
    ASSERT_EQ(otherNotices.size(), 1);
    EXPECT_EQ(otherNotices[0][0].toString(), tr(u"auto.select_at_least_one_item_return"_s));

    // Without the purchase key the return is refused before it is sent.
    grantOnly({u"purchasing.grn.view"_s});
    other->increase(0);
    EXPECT_FALSE(wait(other->runSubmit()));
    EXPECT_TRUE(server.requestsTo("POST", "/api/purchasing/returns").empty());
}

TEST_F(PurchaseReturnTest, AnAnswerLostAfterTheServerBookedItReturnsTheGoodsOnce)
{
    auto form = loadedForm(u"grn-1"_s);
    form->increase(0);
    const QString key = PurchaseReturnController::requestKey(u"grn-1"_s, form->returnLines());
    QSignalSpy notices(form.get(), &FormController::notice);
    QSignalSpy done(form.get(), &PurchaseReturnController::completed);
    standIn.inject({"POST", "/purchasing/returns", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(form->runSubmit()));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back()[1].toString(), u"error"_s);
    EXPECT_EQ(done.size(), 0);
    EXPECT_TRUE(form->hasGrn()); // everything kept for the retry
    EXPECT_FALSE(form->busy());
    EXPECT_TRUE(MoneyWrites::inDoubt(key));

    // The user adds a word and presses again: the same request, recognised.
    form->setNote(u"retry"_s);
    EXPECT_TRUE(wait(form->runSubmit()));
    EXPECT_EQ(standIn.records("/purchasing/returns").size(), 1u);
    const auto posts = server.requestsTo("POST", "/api/purchasing/returns");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].json().object().value(u"clientRequestId"_s), posts[0].json().object().value(u"clientRequestId"_s));
    EXPECT_EQ(done.size(), 1);
    // Sent as it went first: the word added meanwhile was not, and the form says so.
    EXPECT_EQ(notices.back()[0].toString(), tr(u"auto.purchase_return_recorded_as_first_sent"_s));
    EXPECT_EQ(posts[1].json().object(), posts[0].json().object());
    EXPECT_FALSE(MoneyWrites::inDoubt(key));

    // Booked: the form holds no note any more, so pressing again sends nothing; a new
    // return against the same note later is a new request.
    EXPECT_FALSE(form->hasGrn());
    EXPECT_FALSE(wait(form->runSubmit()));
    auto again = loadedForm(u"grn-1"_s);
    again->increase(1);
    EXPECT_TRUE(wait(again->runSubmit()));
    EXPECT_EQ(standIn.records("/purchasing/returns").size(), 2u);
    EXPECT_NE(server.requestsTo("POST", "/api/purchasing/returns").back().json().object().value(u"clientRequestId"_s),
        posts[0].json().object().value(u"clientRequestId"_s));
}

// A return is held in doubt by its note and its lines. While one is in doubt, a
// different return of the note (1 rice changed to 2) waits: the press sends the held one
// as it went, the form says it is now recorded and that this one was not sent; were both
// sent, the booked first return would stand beside the second. The next press books the
// second as its own.
TEST_F(PurchaseReturnTest, ADifferentReturnAfterALostAnswerWaitsForTheHeldOne)
{
    auto form = loadedForm(u"grn-1"_s);
    form->increase(0); // one rice, 115.00 with VAT
    const QString riceKey = PurchaseReturnController::requestKey(u"grn-1"_s, form->returnLines());
    standIn.inject({"POST", "/purchasing/returns", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(form->runSubmit()));
    ASSERT_EQ(standIn.records("/purchasing/returns").size(), 1u); // booked; the answer was lost
    EXPECT_TRUE(MoneyWrites::inDoubt(riceKey));

    form->increase(0); // two rice: another return
    QSignalSpy notices(form.get(), &FormController::notice);
    QSignalSpy done(form.get(), &PurchaseReturnController::completed);
    EXPECT_FALSE(wait(form->runSubmit()));
    EXPECT_EQ(done.size(), 0);
    EXPECT_EQ(standIn.records("/purchasing/returns").size(), 1u);
    EXPECT_FALSE(MoneyWrites::inDoubt(riceKey));
    const auto posts = server.requestsTo("POST", "/api/purchasing/returns");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].json().object(), posts[0].json().object());
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back()[1].toString(), u"error"_s);
    EXPECT_TRUE(notices.back()[0].toString().contains(Fmt::amount(115))) << qPrintable(notices.back()[0].toString());
    EXPECT_NE(notices.back()[0].toString(),
        tr(u"auto.earlier_purchase_return_recorded"_s, {{u"amount"_s, Fmt::amount(115)}}));

    // The note read anew; two rice pressed again is its own return, under a new id.
    ASSERT_TRUE(test::spinUntil([&] { return form->hasGrn() && !form->busy(); }));
    form->increase(0);
    form->increase(0);
    EXPECT_TRUE(wait(form->runSubmit()));
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(standIn.records("/purchasing/returns").size(), 2u);
    const auto second = server.requestsTo("POST", "/api/purchasing/returns");
    ASSERT_EQ(second.size(), 3u);
    EXPECT_NE(second[2].json().object().value(u"clientRequestId"_s), posts[0].json().object().value(u"clientRequestId"_s));
    // Capped at what the note still holds to return once the first return is booked.
    EXPECT_EQ(second[2].json().object().value(u"items"_s).toArray().at(0).toObject().value(u"quantity"_s).toDouble(), 1);
}

// A return posted as another company's file opens, answered after: here the answer is
// that of an earlier return of the note, sent first. The note is not read again (on the
// other company's server its id, if known, is another note, shown under the first
// company's return), what the server booked does not count against that id in the file
// open now, and the note goes, so nothing of it is sent to the other company's server.
TEST_F(PurchaseReturnTest, APostAnsweredAfterASwitchReadsNothingAgainNorCountsTheReturn)
{
    ReturnsKnownHere::purchases().clear(); // what earlier tests returned on this process
    auto form = loadedForm(u"grn-1"_s);
    form->increase(0); // one rice
    standIn.inject({"POST", "/purchasing/returns", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(form->runSubmit()));
    ASSERT_EQ(standIn.records("/purchasing/returns").size(), 1u); // booked, its answer lost
    ASSERT_TRUE(form->hasGrn());

    form->increase(0); // two rice: the held one goes first
    auto post = form->runSubmit();
    DbEpoch::advance();
    EXPECT_FALSE(wait(std::move(post)));
    EXPECT_EQ(standIn.records("/purchasing/returns").size(), 1u); // the held one went again
    EXPECT_FALSE(MoneyWrites::heldUnder(PurchaseReturnController::requestKeyPrefix(u"grn-1"_s)));
    EXPECT_FALSE(form->busy());
    EXPECT_FALSE(form->loading());
    EXPECT_FALSE(test::spinUntil([&] { return form->hasGrn(); }, 300));
    EXPECT_TRUE(form->items().isEmpty());
    EXPECT_EQ(server.requestsTo("GET", "/api/purchasing/grn/grn-1").size(), 1u); // the first look-up only
    EXPECT_DOUBLE_EQ(ReturnsKnownHere::purchases().returned(u"grn-1"_s, ReturnsKnownHere::lineKey(u"p1"_s, u"Rice"_s)), 0);
}

// The note looked up is the company's whose file was open: another company's file
// opening (a switch, a reset) lets it go with what was chosen of it and the words typed,
// and a post on its way at that moment keeps it only until it fails. After each, the
// press sends nothing of the first company's note (its supplier, its products) to the
// other's server.
TEST_F(PurchaseReturnTest, TheNoteGoesWithTheFileItWasLookedUpIn)
{
    const auto posts = [&] { return server.requestsTo("POST", "/api/purchasing/returns").size(); };
    auto form = loadedForm(u"grn-1"_s);
    form->increase(0);
    form->setNote(u"torn bags"_s);
    DbEpoch::advance();
    EXPECT_FALSE(form->hasGrn());
    EXPECT_TRUE(form->items().isEmpty());
    EXPECT_DOUBLE_EQ(form->returnTotal(), 0);
    EXPECT_TRUE(form->note().isEmpty());
    EXPECT_FALSE(wait(form->runSubmit()));
    EXPECT_EQ(posts(), 0u);

    wait(form->runLookup());
    ASSERT_TRUE(form->hasGrn());
    form->increase(0);
    standIn.inject({"POST", "/purchasing/returns", 422, obj(R"({"message":"refused"})"), 0, false, 1});
    auto post = form->runSubmit();
    DbEpoch::advance();
    EXPECT_TRUE(form->hasGrn()); // the post on its way keeps it
    EXPECT_FALSE(wait(std::move(post)));
    EXPECT_FALSE(form->hasGrn());
    EXPECT_FALSE(wait(form->runSubmit()));
    EXPECT_EQ(posts(), 1u);
    EXPECT_TRUE(standIn.records("/purchasing/returns").empty());
}

// A return sent again after a lost answer, answered after another company's file opened
// with another return than this one (another total, other lines): the form says that
// one is recorded, and does not read the note again (on the other company's server its
// id, if known, is another note, shown under the first company's message).
TEST_F(PurchaseReturnTest, AnotherReturnAnsweredAfterASwitchReadsNothingAgain)
{
    ReturnsKnownHere::purchases().clear(); // what earlier tests returned on this process
    auto form = loadedForm(u"grn-1"_s);
    form->increase(0); // one rice, 115.00 with VAT
    standIn.inject({"POST", "/purchasing/returns", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(form->runSubmit()));
    ASSERT_EQ(standIn.records("/purchasing/returns").size(), 1u); // booked, its answer lost

    QSignalSpy notices(form.get(), &FormController::notice);
    standIn.inject({"POST", "/purchasing/returns", 201, obj(R"({"id":"pr-9","grnNumber":"PR-9","totalAmount":400,
        "items":[{"productId":"p2"},{"productId":"p2"}]})"), 0, false, 1});
    auto post = form->runSubmit(); // the same lines: the held request goes again
    DbEpoch::advance();
    EXPECT_FALSE(wait(std::move(post)));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back()[0].toString(),
        tr(u"auto.earlier_purchase_return_recorded"_s, {{u"number"_s, u"PR-9"_s}, {u"amount"_s, returnMoneyText(400)}}));
    EXPECT_FALSE(form->loading());
    EXPECT_FALSE(test::spinUntil([&] { return form->hasGrn(); }, 300));
    EXPECT_EQ(server.requestsTo("GET", "/api/purchasing/grn/grn-1").size(), 1u); // the first look-up only
    EXPECT_DOUBLE_EQ(ReturnsKnownHere::purchases().returned(u"grn-1"_s, ReturnsKnownHere::lineKey(u"p1"_s, u"Rice"_s)), 0);
}

TEST_F(PurchaseReturnTest, APostRefusedShowsTheMappedMessageAndKeepsTheForm)
{
    auto form = loadedForm(u"grn-1"_s);
    form->increase(0);
    form->setNote(u"kept"_s);
    QSignalSpy notices(form.get(), &FormController::notice);
    standIn.inject({"POST", "/purchasing/returns", 422, obj(R"({"message":"More than was received"})"), 0, false, 1});
    EXPECT_FALSE(wait(form->runSubmit()));
    EXPECT_EQ(notices.back()[0].toString(), u"More than was received"_s);
    EXPECT_EQ(notices.back()[1].toString(), u"error"_s);
    EXPECT_DOUBLE_EQ(form->returnQuantity(0), 1);
    EXPECT_EQ(form->note(), u"kept"_s);
    EXPECT_TRUE(standIn.records("/purchasing/returns").empty());
}

TEST_F(PurchaseReturnTest, ALookUpRetriedAfterAFailureLoadsTheNote)
{
    standIn.inject({"GET", "/purchasing/grn/", 500, QJsonObject{}, 0, false, 1});
    auto form = loadedForm(u"grn-1"_s);
    EXPECT_FALSE(form->hasGrn());
    EXPECT_FALSE(form->loading());
    EXPECT_EQ(form->errorText(), tr(u"auto.request_failed_status"_s, {{u"status"_s, Fmt::localiseDigits(u"500"_s)}}));
    wait(form->runLookup());
    EXPECT_TRUE(form->hasGrn());
    EXPECT_TRUE(form->errorText().isEmpty());
}

// The form's error line of a failed look-up reads in the language of the moment: after a
// switch at once (the page is told), and back again; the server's own words stay as they
// came. The program's own words, a status and a missing note alike.
TEST_F(PurchaseReturnTest, ALookUpsErrorLineFollowsASwitchOfLanguage)
{
    using Fault = test::SyncStandIn::Fault;
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        QString grnId;
        std::function<QString()> expected; // in the language of the moment; none: the server's words
    };
    const std::vector<Case> cases = {
        {"a status", Fault{"GET", "/purchasing/grn/", 500, QJsonObject{}, 0, false, 1}, u"grn-1"_s,
            [] { return tr(u"auto.request_failed_status"_s, {{u"status"_s, Fmt::localiseDigits(u"500"_s)}}); }},
        {"a list where a note belongs", Fault{"GET", "/purchasing/grn/", 200, obj(R"({"data":[{"id":"grn-1"}]})"), 0, false, 1},
            u"grn-1"_s, [] { return tr(u"auto.grn_not_found"_s); }},
        {"an id that would step through the path", std::nullopt, u".."_s, [] { return tr(u"auto.grn_not_found"_s); }},
        {"the server's own words", Fault{"GET", "/purchasing/grn/", 422, obj(R"({"message":"Closed period"})"), 0, false, 1},
            u"grn-1"_s, {}},
    };
    const QString other = Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s;
    for (const Case& c : cases) {
        if (c.fault)
            standIn.inject(*c.fault);
        auto form = loadedForm(c.grnId);
        ASSERT_FALSE(form->hasGrn()) << c.what;
        const QString before = form->errorText();
        EXPECT_EQ(before, c.expected ? c.expected() : u"Closed period"_s) << c.what;
        QSignalSpy told(form.get(), &FormState::errorTextChanged);
        {
            test::LanguageScope switched(other);
            if (c.expected) {
                EXPECT_EQ(form->errorText().toStdString(), c.expected().toStdString()) << c.what;
                EXPECT_NE(form->errorText().toStdString(), before.toStdString()) << c.what;
                EXPECT_GE(told.count(), 1) << c.what;
            } else {
                EXPECT_EQ(form->errorText().toStdString(), before.toStdString()) << c.what;
            }
        }
        EXPECT_EQ(form->errorText().toStdString(), before.toStdString()) << c.what;
    }
}

// A note answered, or a look-up refused, after the company's file was put away (a switch,
// a reset) belongs to the company that was left: the form shows no note to return goods
// against, and no error either.
TEST_F(PurchaseReturnTest, ALookUpEndedAfterTheFileWasPutAwayShowsNoNoteAndNoError)
{
    struct Case {
        const char* what;
        int status; // 0: the note is answered
    };
    for (const Case c : {Case{"answered", 0}, Case{"refused", 503}}) {
        standIn.inject({"GET", "/purchasing/grn/", c.status, QJsonObject{}, 300, false, 1});
        PurchaseReturnController form;
        form.setGrnId(u"grn-1"_s);
        QCoro::Task<> lookup = form.runLookup();
        test::spinFor(50);
        EXPECT_TRUE(form.loading()) << c.what;
        DbEpoch::advance();
        wait(std::move(lookup));
        EXPECT_FALSE(form.loading()) << c.what;
        EXPECT_FALSE(form.hasGrn()) << c.what;
        EXPECT_TRUE(form.items().isEmpty()) << c.what;
        EXPECT_TRUE(form.errorText().isEmpty()) << c.what;
    }
}

TEST(PurchaseReturnRowTest, RowsReadAsTheListShowsThem)
{
    struct Case {
        const char* json;
        QString number, date, supplier;
        double total;
    };
    const std::vector<Case> cases = {
        {R"({"id":"pr-1","grnNumber":"PR-1","receivedDate":"2026-03-05T10:00:00Z","totalAmount":-1250.5,"supplierName":"Meghna"})",
            u"PR-1"_s, u"2026-03-05"_s, u"Meghna"_s, -1250.5},
        {R"({"grnNumber":7,"receivedDate":"2026-03-06","totalAmount":"99.5"})", u"7"_s, u"2026-03-06"_s, QString(), 99.5},
        {R"({"totalAmount":"n/a","supplierName":null})", QString(), QString(), QString(), 0},
    };
    for (const Case& c : cases) {
        const PurchaseReturnRow r = PurchaseReturnRow::fromJson(obj(c.json));
        EXPECT_EQ(r.number, c.number) << c.json;
        EXPECT_EQ(r.date, c.date) << c.json;
        EXPECT_EQ(r.supplierName.value_or(QString()), c.supplier) << c.json;
        EXPECT_DOUBLE_EQ(r.total, c.total) << c.json;
    }
}

TEST_F(PurchaseReturnTest, TheListIsFetchedOnEveryOpeningAndReadInServerOrder)
{
    standIn.seedRecord("/purchasing/returns", "pr-a", obj(R"({"grnNumber":"PR-A","receivedDate":"2026-03-05T10:00:00Z",
        "totalAmount":-230,"supplierName":"Meghna Traders"})"));
    standIn.seedRecord("/purchasing/returns", "pr-b", obj(R"({"grnNumber":"PR-B","receivedDate":"2026-03-07","totalAmount":-40})"));
    const auto gets = [&] { return server.requestsTo("GET", "/api/purchasing/returns").size(); };
    {
        PurchaseReturnsListController list;
        EXPECT_TRUE(list.loading());
        ASSERT_TRUE(test::spinUntil([&] { return !list.loading(); }));
        ASSERT_EQ(list.count(), 2);
        const QVariantMap newest = list.row(0);
        EXPECT_EQ(newest.value(u"number"_s).toString(), u"PR-B"_s);
        EXPECT_EQ(newest.value(u"supplier"_s).toString(), tr(u"auto.supplier"_s));
        EXPECT_EQ(newest.value(u"date"_s).toString(), u"2026-03-07"_s);
        EXPECT_EQ(newest.value(u"amountText"_s).toString(), Fmt::moneyAbs(40));
        EXPECT_FALSE(newest.value(u"amountText"_s).toString().contains(u'-'));
        EXPECT_EQ(list.row(1).value(u"date"_s).toString(), u"2026-03-05"_s);
        EXPECT_TRUE(list.row(5).isEmpty());
        EXPECT_EQ(gets(), 1u);
        // The header button fetches again without closing.
        list.retry();
        ASSERT_TRUE(test::spinUntil([&] { return gets() == 2u && !list.loading(); }));
    }
    test::spinFor(10);
    // Closed and opened again: fetched anew.
    PurchaseReturnsListController reopened;
    ASSERT_TRUE(test::spinUntil([&] { return gets() == 3u && !reopened.loading(); }));
    EXPECT_EQ(reopened.count(), 2);
}

// The returns list left open while another company's file opens lists that company's
// returns, not the last company's.
TEST_F(PurchaseReturnTest, AnOpenReturnsListFollowsAnotherCompanysFile)
{
    standIn.seedRecord("/purchasing/returns", "pr-a", obj(R"({"grnNumber":"PR-A","receivedDate":"2026-03-05","totalAmount":-230})"));
    PurchaseReturnsListController list;
    ASSERT_TRUE(test::spinUntil([&] { return !list.loading() && list.count() == 1; }));
    const DbScopeInputs here = dbScopeInputs();
    setDbScopeInputsSource([here] { return DbScopeInputs{here.server, u"other-shop"_s}; });
    standIn.inject({"GET", "/purchasing/returns", 200, QJsonObject{{u"data"_s, QJsonArray{}}}, 0, false, 1});
    DbEpoch::advance();
    EXPECT_TRUE(test::spinUntil([&] { return !list.loading() && list.count() == 0; })) << list.count();
    EXPECT_EQ(server.requestsTo("GET", "/api/purchasing/returns").size(), 2u);
    setDbScopeInputsSource([here] { return here; });
}

TEST_F(PurchaseReturnTest, AListAnswerOfTheWrongShapeShowsTheErrorView)
{
    struct Case {
        QJsonValue body;
        int rows; // -1: the error view
    };
    const std::vector<Case> cases = {
        {obj(R"({"data":{"id":"pr-1"}})"), -1},
        {obj(R"({"data":"soon"})"), -1},
        {obj(R"({"data":null})"), 0},
        {obj(R"({"data":[3,{"grnNumber":"PR-9"},"x"]})"), 1},
        {QJsonArray{QJsonObject{{u"grnNumber"_s, u"PR-8"_s}}}, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        standIn.inject({"GET", "/purchasing/returns", 200, cases[i].body, 0, false, 1});
        PurchaseReturnsListController list;
        ASSERT_TRUE(test::spinUntil([&] { return !list.loading(); })) << "case " << i;
        if (cases[i].rows < 0) {
            EXPECT_FALSE(list.loadError().isEmpty()) << "case " << i;
            EXPECT_EQ(list.count(), 0) << "case " << i;
        } else {
            EXPECT_TRUE(list.loadError().isEmpty()) << "case " << i;
            EXPECT_EQ(list.count(), cases[i].rows) << "case " << i;
        }
        test::spinFor(5);
    }
    standIn.inject({"GET", "/purchasing/returns", 404, QJsonObject{}, 0, false, 1});
    PurchaseReturnsListController failed;
    ASSERT_TRUE(test::spinUntil([&] { return !failed.loading(); }));
    EXPECT_EQ(failed.loadError(), tr(u"auto.original_grn_not_found"_s));
}

TEST_F(PurchaseReturnTest, TheGrnListOpensTheFormWithTheNotesServerId)
{
    const qint64 vendor = exec(u"INSERT INTO customers (name, contact_type) VALUES ('Meghna', 'supplier')"_s);
    exec(u"INSERT INTO goods_received_notes (grn_no, supplier_id, remote_id, created_at) VALUES ('GRN-0042', ?, 'grn-1', 50)"_s,
        {vendor});
    GrnListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    const QVariantMap spec = list.returnScreen(list.row(0));
    const QUrl url = spec.value(u"url"_s).toUrl();
    EXPECT_TRUE(url.toString().endsWith(u"/CreatePurchaseReturnScreen.qml"_s)) << url.toString().toStdString();

    auto engine = test::makeEngine();
    test::QmlLoad load = test::loadQml(*engine, url, spec.value(u"properties"_s).toMap());
    ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
    auto* form = qvariant_cast<PurchaseReturnController*>(load.object->property("controller"));
    ASSERT_NE(form, nullptr);
    // Opened over the list, it has its way back.
    auto* back = load.object->findChild<QQuickItem*>(u"backButton"_s);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(form->grnId(), u"grn-1"_s);
    ASSERT_TRUE(test::spinUntil([&] { return form->hasGrn(); }));
    EXPECT_EQ(form->grnNumber(), u"GRN-0042"_s);
    EXPECT_EQ(server.requestsTo("GET", "/api/purchasing/grn/grn-1").size(), 1u);

    // The page closes as soon as the return is taken: its notice goes to the window's
    // snack bar, which outlives it.
    SnackBus::resetForTests();
    form->increase(0);
    EXPECT_TRUE(wait(form->runSubmit()));
    EXPECT_EQ(SnackBus::instance().lastText(), tr(u"auto.purchase_return_completed"_s));
    EXPECT_EQ(SnackBus::instance().lastKind(), u"success"_s);

    // The menu's entry opens the returns list, no longer the placeholder page.
    EXPECT_TRUE(MenuRegistry::instance().screenFor(u"purchase.returns"_s).value(u"url"_s).toUrl().toString().endsWith(
        u"/PurchaseReturnsListScreen.qml"_s));
    EXPECT_TRUE(list.returnsListScreen().value(u"url"_s).toUrl().toString().endsWith(u"/PurchaseReturnsListScreen.qml"_s));
}

// The return's money reads as every other page writes it: the taka sign, grouped, in the
// page's digits.
TEST_F(PurchaseReturnTest, TheReturnsMoneyReadsWithTheTakaSignAndGrouped)
{
    standIn.seedRecord("/purchasing/grn", "grn-9", obj(R"({"grnNumber":"GRN-0049","contactId":"sup-1","items":[
        {"productId":"p1","description":"Rice","quantityReceived":3,"unitCost":1250}]})"));
    for (const auto& [lang, line, label] : {
             std::tuple{u"bn"_s, u"গৃহীত ৩ · দর ৳১,২৫০.০০"_s, u"ফেরত দিন ৳২,৫০০.০০"_s},
             std::tuple{u"en"_s, u"Received 3 · Rate ৳1,250.00"_s, u"Return ৳2,500.00"_s}}) {
        const test::LanguageScope scope(lang);
        auto form = loadedForm(u"grn-9"_s);
        ASSERT_EQ(form->items().size(), 1);
        EXPECT_EQ(form->items()[0].toMap().value(u"receivedLine"_s).toString(), line);
        form->increase(0);
        form->increase(0);
        EXPECT_EQ(form->submitLabel(), label);
    }
}

} } // namespace brovan::purchase_return_test
