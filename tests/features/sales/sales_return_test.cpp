#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/utils/fmt.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "features/sales/data/returns_known_here.h"
#include "core/network/return_exception.h"
#include "core/utils/fmt.h"
#include "core/sync/sync_test_env.h"
#include "features/sales/data/sales_return_repository.h"
#include "features/sales/data/payment_methods.h"
#include "features/sales/providers/sales_return_controller.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace sales_return_test {

// The screen's quantities, in the page's digits.
QStringList digitsOf(QStringList texts)
{
    for (QString& t : texts)
        t = Fmt::localiseDigits(t);
    return texts;
}

QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

class SalesReturnTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        MoneyWrites::clearForTests();
        standIn.seedRecord("/accounting/contacts", "cus-1", obj(R"({"name":"Karim Traders"})"));
        // A customer's sale, half paid, and a walk-in sale.
        standIn.seedRecord("/accounting/invoices", "inv-1", obj(R"({"invoiceNumber":"INV-1","contactId":"cus-1",
            "invoiceDate":"2025-03-05T17:40:00+06:00","totalAmount":1000,"paidAmount":500,"items":[
            {"productId":"p1","productName":"Rice","quantity":2.5,"unitPrice":100,"vatRate":0},
            {"productId":"p2","productName":"Soap","quantity":4,"unitPrice":50,"vatRate":15},
            {"productName":"Loose sugar","quantity":1,"unitPrice":80}]})"));
        standIn.seedRecord("/accounting/invoices", "inv-2", obj(R"({"invoiceNumber":"A/1?x","invoiceDate":"2025-03-06",
            "totalAmount":300,"paidAmount":300,"items":[{"productId":"p1","productName":"Rice","quantity":3,"unitPrice":100}]})"));
    }
    SalesReturnRepository repo() { return SalesReturnRepository(ApiClient::instance()); }
    QString failure(QCoro::Task<SaleLookup> task)
    {
        const auto [value, error] = QCoro::waitFor(captureSync(std::move(task)));
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const ReturnException& e) {
            return e.message();
        } catch (...) {
            return u"not a ReturnException"_s;
        }
        return {};
    }
};

TEST(ReturnExceptionTest, EveryFailureBecomesItsMessage)
{
    const ReturnFailureTexts texts{u"auto.invoice_not_found_for_number"_s, u"auto.no_internet_return_needs_connection"_s};
    const auto answer = [](int status, const char* body) {
        return std::optional<ApiResponse>(ApiResponse{status, {}, QJsonDocument::fromJson(body).isNull()
                ? QJsonValue() : QJsonValue(QJsonDocument::fromJson(body).object()), {}});
    };
    using K = ApiError::Kind;
    struct Case {
        std::exception_ptr failure;
        QString message;
    };
    const std::vector<Case> cases = {
        {std::make_exception_ptr(ApiError(K::BadResponse, u"x"_s, answer(404, R"({"message":"No such sale"})"))), u"No such sale"_s},
        {std::make_exception_ptr(ApiError(K::BadResponse, u"x"_s, answer(422, R"({"message":"Too many"})"))), u"Too many"_s},
        {std::make_exception_ptr(ApiError(K::BadResponse, u"x"_s, answer(404, R"({"message":""})"))), tr(texts.notFoundKey)},
        {std::make_exception_ptr(ApiError(K::BadResponse, u"x"_s, answer(404, R"({"error":"gone"})"))), tr(texts.notFoundKey)},
        {std::make_exception_ptr(ApiError(K::ConnectionError, u"refused"_s)), tr(texts.noConnectionKey)},
        {std::make_exception_ptr(ApiError(K::ConnectionTimeout, u"slow"_s)), tr(texts.noConnectionKey)},
        // An empty message of the server's falls through to the fixed texts.
        {std::make_exception_ptr(ApiError(K::ConnectionError, u"x"_s, answer(0, R"({"message":""})"))), tr(texts.noConnectionKey)},
        {std::make_exception_ptr(ApiError(K::BadResponse, u"x"_s, answer(503, R"({"message":""})"))),
            tr(texts.statusKey, {{u"status"_s, Fmt::localiseDigits(u"503"_s)}})},
        {std::make_exception_ptr(ApiError(K::ReceiveTimeout, u"stalled"_s)), tr(texts.statusKey, {{u"status"_s, u"—"_s}})},
        {std::make_exception_ptr(ApiError(K::BadResponse, u"x"_s, answer(500, "{}"))), tr(texts.statusKey, {{u"status"_s, Fmt::localiseDigits(u"500"_s)}})},
        {std::make_exception_ptr(JsonFormatError(u"a list where an object belongs"_s)), u"a list where an object belongs"_s},
        {std::make_exception_ptr(ReturnException(u"kept as it is"_s)), u"kept as it is"_s},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ReturnException::from(cases[i].failure, texts).message(), cases[i].message) << "case " << i;
    // Its text form is the message.
    EXPECT_STREQ(ReturnException(u"ফেরত"_s).what(), "ফেরত");
}

TEST_F(SalesReturnTest, LookUpFailuresAgainstTheServer)
{
    standIn.inject({"GET", "/pos/sale/", 404, obj(R"({"message":"Sale INV-9 is not ours"})"), 0, false, 1});
    EXPECT_EQ(failure(repo().lookupSale(u"INV-9"_s)), u"Sale INV-9 is not ours"_s);
    EXPECT_EQ(failure(repo().lookupSale(u"INV-9"_s)), tr(u"auto.invoice_not_found_for_number"_s));
    standIn.inject({"GET", "/pos/sale/", 500, QJsonObject{}, 0, false, 1});
    EXPECT_EQ(failure(repo().lookupSale(u"INV-1"_s)), tr(u"auto.request_failed_status"_s, {{u"status"_s, Fmt::localiseDigits(u"500"_s)}}));
    standIn.inject({"GET", "/pos/sale/", 200, QJsonArray{1, 2}, 0, false, 1});
    EXPECT_EQ(failure(repo().lookupSale(u"INV-1"_s)), tr(u"auto.invoice_not_found"_s));
    // "." and ".." would step through the path: no sale has them, nothing is asked.
    const size_t asked = server.requests().size();
    for (const QString& dots : {u"."_s, u" .. "_s})
        EXPECT_EQ(failure(repo().lookupSale(dots)), tr(u"auto.invoice_not_found_for_number"_s));
    EXPECT_EQ(server.requests().size(), asked);
    ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
    EXPECT_EQ(failure(repo().lookupSale(u"INV-1"_s)), tr(u"auto.no_internet_return_needs_connection"_s));
}

// The form's error line of a failed look-up reads in the language of the moment: after a
// switch at once (the page is told), and back again; the server's own words stay as they
// came. Once a sale is found, a switch brings no old error back.
TEST_F(SalesReturnTest, ALookUpsErrorLineFollowsASwitchOfLanguage)
{
    struct Case {
        const char* what;
        std::optional<SyncStandIn::Fault> fault;
        QString number;
        std::function<QString()> expected; // in the language of the moment; none: the server's words
    };
    const std::vector<Case> cases = {
        {"a status", SyncStandIn::Fault{"GET", "/pos/sale/", 500, QJsonObject{}, 0, false, 1}, u"INV-1"_s,
            [] { return tr(u"auto.request_failed_status"_s, {{u"status"_s, Fmt::localiseDigits(u"500"_s)}}); }},
        {"an answer that is no sale", SyncStandIn::Fault{"GET", "/pos/sale/", 200, obj(R"({"data":[1,2]})"), 0, false, 1},
            u"INV-1"_s, [] { return tr(u"auto.invoice_not_found"_s); }},
        {"a number that would step through the path", std::nullopt, u".."_s,
            [] { return tr(u"auto.invoice_not_found_for_number"_s); }},
        {"the server's own words", SyncStandIn::Fault{"GET", "/pos/sale/", 404, obj(R"({"message":"Sale INV-9 is not ours"})"), 0, false, 1},
            u"INV-9"_s, {}},
    };
    const QString other = Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s;
    SalesReturnController screen;
    for (const Case& c : cases) {
        if (c.fault)
            standIn.inject(*c.fault);
        screen.setInvoiceNumber(c.number);
        wait(screen.runLookup());
        ASSERT_FALSE(screen.hasSale()) << c.what;
        const QString before = screen.errorText();
        EXPECT_EQ(before, c.expected ? c.expected() : u"Sale INV-9 is not ours"_s) << c.what;
        QSignalSpy told(&screen, &FormState::errorTextChanged);
        {
            LanguageScope switched(other);
            if (c.expected) {
                EXPECT_EQ(screen.errorText().toStdString(), c.expected().toStdString()) << c.what;
                EXPECT_NE(screen.errorText().toStdString(), before.toStdString()) << c.what;
                EXPECT_GE(told.count(), 1) << c.what;
            } else {
                EXPECT_EQ(screen.errorText().toStdString(), before.toStdString()) << c.what;
            }
        }
        EXPECT_EQ(screen.errorText().toStdString(), before.toStdString()) << c.what;
    }
    screen.setInvoiceNumber(u"INV-1"_s);
    wait(screen.runLookup());
    ASSERT_TRUE(screen.hasSale());
    {
        LanguageScope switched(other);
        EXPECT_TRUE(screen.errorText().isEmpty());
    }
    EXPECT_TRUE(screen.errorText().isEmpty());
}

TEST_F(SalesReturnTest, TheSaleIsFoundByItsNumberAsOneSegment)
{
    const SaleLookup sale = wait(repo().lookupSale(u"  A/1?x "_s));
    EXPECT_EQ(server.requests().back().rawPath, "/api/pos/sale/A%2F1%3Fx");
    EXPECT_EQ(sale.invoiceNumber, u"A/1?x"_s);
    EXPECT_EQ(sale.invoiceDate, u"2025-03-06"_s);
    EXPECT_FALSE(sale.contactId.has_value());
    const SaleLookup other = wait(repo().lookupSale(u"INV-1"_s));
    EXPECT_EQ(other.invoiceDate, u"2025-03-05"_s);
    EXPECT_EQ(other.contactId.value_or(QString()), u"cus-1"_s);
    EXPECT_EQ(other.contactName.value_or(QString()), u"Karim Traders"_s);
    ASSERT_EQ(other.items.size(), 3);
    EXPECT_FALSE(other.items[2].productId.has_value());
    EXPECT_DOUBLE_EQ(other.items[1].vatRate, 15);

    // Members read by their text form; an item that is not an object is skipped.
    const SaleLookup odd = SaleLookup::fromJson(obj(R"({"invoiceNumber":42,"total":"99.5","contactId":null,
        "items":[7,{"description":"x","quantitySold":"2"}]})"));
    EXPECT_EQ(odd.invoiceNumber, u"42"_s);
    EXPECT_DOUBLE_EQ(odd.total, 99.5);
    ASSERT_EQ(odd.items.size(), 1);
    EXPECT_DOUBLE_EQ(odd.items[0].quantitySold, 2);
    EXPECT_DOUBLE_EQ(ReturnResult::fromJson(obj(R"({"refund":"120"})")).refund, 120);
}

TEST_F(SalesReturnTest, TheReturnBodyAndAnAnswerThatIsNoObject)
{
    const QJsonObject body = SalesReturnRepository::returnBody(std::nullopt,
        {ReturnLine{std::nullopt, u"Sugar"_s, 1, 80, 0}}, QString(), QString(), u"cash"_s, u"cash"_s);
    EXPECT_EQ(body, obj(R"({"originalInvoiceNumber":"","paymentMethod":"cash","refundMode":"cash",
        "items":[{"description":"Sugar","quantity":1,"unitPrice":80,"vatRate":0}]})"));
    server.on("POST", "/api/pos/return", ScriptedResponse::json(QJsonArray{}));
    const ReturnResult r = wait(repo().postReturn(u"cus-1"_s, {ReturnLine{u"p1"_s, u"Rice"_s, 1, 100, 0}}, u"wet"_s,
        u"INV-1"_s, u"bkash"_s, u"credit"_s, u"rq-1"_s));
    EXPECT_DOUBLE_EQ(r.refund + r.cashRefund + r.creditApplied, 0);
    EXPECT_EQ(server.requests().back().json().object(), obj(R"({"originalInvoiceNumber":"INV-1","contactId":"cus-1",
        "paymentMethod":"bkash","refundMode":"credit","note":"wet","clientRequestId":"rq-1",
        "items":[{"productId":"p1","description":"Rice","quantity":1,"unitPrice":100,"vatRate":0}]})"));
}

TEST_F(SalesReturnTest, StepsStopAtTheQuantitySoldAndLinesGoInFirstTouchedOrder)
{
    SalesReturnController screen;
    screen.chooseRefundMode(u"credit"_s); // no sale yet: refused
    EXPECT_EQ(screen.refundMode(), u"cash"_s);
    screen.setInvoiceNumber(u"INV-1"_s);
    wait(screen.runLookup());
    ASSERT_TRUE(screen.hasSale());
    EXPECT_EQ(screen.saleHeadline(), u"INV-1 · "_s + Fmt::localiseDigits(u"05-03-2025"_s));
    EXPECT_TRUE(screen.creditAllowed());
    const auto item = [&](int i) { return screen.items()[i].toMap(); };
    EXPECT_EQ(item(1).value(u"soldLine"_s).toString(),
        tr(u"auto.sold_qty_price"_s, {{u"qty"_s, Fmt::localiseDigits(u"4"_s)}, {u"price"_s, Fmt::localiseDigits(u"50.00"_s)}}) + u" · "_s + tr(u"auto.vat"_s) + u" "_s + Fmt::localiseDigits(u"15"_s) + u"%"_s);
    EXPECT_FALSE(item(0).value(u"soldLine"_s).toString().contains(tr(u"auto.vat"_s)));
    EXPECT_FALSE(screen.canSubmit());

    // 2.5 sold: 0, 1, 2, 2.5, and back 2, 1, 0.
    QStringList up, down;
    for (int i = 0; i < 4; ++i) {
        screen.increase(0);
        up << item(0).value(u"quantity"_s).toString();
    }
    EXPECT_EQ(up, digitsOf(QStringList{u"1"_s, u"2"_s, u"2.5"_s, u"2.5"_s}));
    EXPECT_FALSE(item(0).value(u"canIncrease"_s).toBool());
    for (int i = 0; i < 4; ++i) {
        screen.decrease(0);
        down << item(0).value(u"quantity"_s).toString();
    }
    EXPECT_EQ(down, digitsOf(QStringList{u"2"_s, u"1"_s, u"0"_s, u"0"_s}));
    EXPECT_FALSE(item(0).value(u"canDecrease"_s).toBool());
    EXPECT_FALSE(screen.canSubmit()); // up and back to 0 adds nothing

    QSignalSpy notices(&screen, &FormController::notice);
    EXPECT_FALSE(wait(screen.runSubmit()));
    EXPECT_EQ(notices.back()[0].toString(), tr(u"auto.select_item_to_return"_s));

    // Rice was touched first (and stays in the map at 0); then sugar, then soap.
    screen.increase(2); // sugar: 80
    screen.increase(1); // soap at 15 %: 57.5
    EXPECT_DOUBLE_EQ(screen.refundTotal(), 80 + 57.5);
    EXPECT_EQ(screen.returnLines().size(), 2);
    screen.increase(0); // rice: 100
    EXPECT_DOUBLE_EQ(screen.refundTotal(), 80 + 57.5 + 100);
    const auto lines = screen.returnLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].description, u"Rice"_s);
    EXPECT_EQ(lines[1].description, u"Loose sugar"_s);
    EXPECT_EQ(lines[2].description, u"Soap"_s);
    EXPECT_EQ(screen.submitLabel(), tr(u"auto.give_refund_amount"_s, {{u"amount"_s, Fmt::localiseDigits(u"237.50"_s)}}));
    screen.chooseRefundMode(u"credit"_s);
    EXPECT_EQ(screen.submitLabel(), tr(u"auto.issue_credit_note_amount"_s, {{u"amount"_s, Fmt::localiseDigits(u"237.50"_s)}}));
    screen.setNote(u"  box torn  "_s);
    screen.setRefundMethod(QString()); // no value: cash
    EXPECT_EQ(screen.refundMethod(), u"cash"_s);

    // A lost answer: the retry is recognised and refunds once; the result dialog shows
    // the credit line because credit was applied.
    QSignalSpy done(&screen, &SalesReturnController::completed);
    standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(screen.runSubmit()));
    EXPECT_EQ(notices.back()[1].toString(), u"error"_s);
    EXPECT_TRUE(screen.hasSale()); // everything kept for the retry
    EXPECT_TRUE(wait(screen.runSubmit()));
    EXPECT_EQ(standIn.records("/pos/return").size(), 1u);
    const auto posts = server.requestsTo("POST", "/api/pos/return");
    ASSERT_EQ(posts.size(), 2u);
    const QJsonObject sent = posts[1].json().object();
    EXPECT_EQ(sent.value(u"clientRequestId"_s), posts[0].json().object().value(u"clientRequestId"_s));
    EXPECT_EQ(sent.value(u"note"_s), u"box torn"_s);
    EXPECT_EQ(sent.value(u"refundMode"_s), u"credit"_s);
    EXPECT_EQ(sent.value(u"contactId"_s), u"cus-1"_s);
    EXPECT_EQ(sent.value(u"items"_s).toArray()[1].toObject().value(u"description"_s), u"Loose sugar"_s);
    ASSERT_EQ(done.size(), 1);
    const QStringList shown = done[0][0].toMap().value(u"lines"_s).toStringList();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[2], tr(u"auto.credit_note_adjustment_amount"_s, {{u"amount"_s, Fmt::localiseDigits(u"237.50"_s)}}));
    // Booked: the screen (which cannot close itself at the root of the stack) holds no
    // sale any more, so pressing again refunds nothing.
    EXPECT_FALSE(screen.hasSale());
    EXPECT_FALSE(wait(screen.runSubmit()));
    EXPECT_EQ(server.requestsTo("POST", "/api/pos/return").size(), 2u);
    EXPECT_EQ(standIn.records("/pos/return").size(), 1u);
}

// A return is held in doubt by its sale and its lines, not by what else it sends: after
// a lost answer a change of note or method, or other lines, still sends the request sent
// then, as it went (the screen says so and that the changed return was not sent); the
// next press books the changed return as its own. After a success the same return again
// is new.
TEST_F(SalesReturnTest, AReturnInDoubtIsSentAsItWentAndOtherLinesWaitForIt)
{
    SalesReturnController screen;
    screen.setInvoiceNumber(u"INV-1"_s);
    wait(screen.runLookup());
    screen.increase(1); // a soap at 15 %: 57.50
    standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(screen.runSubmit()));
    ASSERT_EQ(standIn.records("/pos/return").size(), 1u); // booked; the answer was lost
    screen.setNote(u"wet box"_s);
    screen.setRefundMethod(u"bkash"_s);
    screen.increase(0); // rice too: another return, which waits
    QSignalSpy done(&screen, &SalesReturnController::completed);
    QSignalSpy notices(&screen, &FormController::notice);
    EXPECT_FALSE(wait(screen.runSubmit()));
    EXPECT_EQ(done.size(), 0);
    EXPECT_EQ(standIn.records("/pos/return").size(), 1u);
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back()[0].toString(), tr(u"auto.earlier_return_sent_first"_s, {{u"amount"_s, Fmt::amount(57.5)}}));
    ASSERT_TRUE(spinUntil([&] { return screen.hasSale() && screen.canLookUp(); })); // looked up anew

    screen.increase(1);
    screen.increase(0); // soap and rice, pressed again: a return of its own
    EXPECT_TRUE(wait(screen.runSubmit()));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(standIn.records("/pos/return").size(), 2u);

    // The same return again, on purpose: a new one.
    wait(screen.runLookup());
    screen.increase(1);
    EXPECT_TRUE(wait(screen.runSubmit()));
    EXPECT_EQ(standIn.records("/pos/return").size(), 3u);
    const auto posts = server.requestsTo("POST", "/api/pos/return");
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[1].json().object(), posts[0].json().object());
    QStringList ids;
    for (const auto& r : posts)
        ids << r.json().object().value(u"clientRequestId"_s).toString();
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3) << qPrintable(ids.join(u' '));
}

// A lost answer and the same return pressed again: one return, reported as done.
TEST_F(SalesReturnTest, TheSameReturnRetriedAfterALostAnswerIsRecordedOnceAndDone)
{
    SalesReturnController screen;
    screen.setInvoiceNumber(u"INV-1"_s);
    wait(screen.runLookup());
    screen.increase(1);
    const QString key = saleReturnWriteKey(u"INV-1"_s, screen.returnLines());
    standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(screen.runSubmit()));
    EXPECT_TRUE(MoneyWrites::inDoubt(key));
    QSignalSpy done(&screen, &SalesReturnController::completed);
    EXPECT_TRUE(wait(screen.runSubmit()));
    ASSERT_EQ(done.size(), 1);
    EXPECT_DOUBLE_EQ(done[0][0].toMap().value(u"refund"_s).toDouble(), 57.5);
    EXPECT_EQ(standIn.records("/pos/return").size(), 1u);
    EXPECT_FALSE(MoneyWrites::inDoubt(key));
}

// A return of everything left whose answer was lost: the server's sale now counts it,
// so nothing is left to choose, yet the screen says it is in doubt and its button sends
// that same return again, as it went; one return, settled.
TEST_F(SalesReturnTest, AReturnInDoubtIsRetriedPastTheCapWithNothingChosen)
{
    {
        SalesReturnController first;
        first.setInvoiceNumber(u"INV-1"_s);
        wait(first.runLookup());
        for (int i = 0; i < 4; ++i)
            first.increase(1); // every soap sold
        standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
        EXPECT_FALSE(wait(first.runSubmit()));
    }
    ASSERT_EQ(standIn.records("/pos/return").size(), 1u); // booked; the answer was lost
    SalesReturnController screen;
    screen.setInvoiceNumber(u"INV-1"_s);
    wait(screen.runLookup());
    ASSERT_TRUE(screen.hasSale());
    EXPECT_FALSE(screen.items()[1].toMap().value(u"canIncrease"_s).toBool()) << "nothing left of the soap";
    EXPECT_TRUE(screen.returnInDoubt());
    EXPECT_TRUE(screen.canSubmit()) << "the held return can be sent with nothing chosen";
    QSignalSpy notices(&screen, &FormController::notice);
    EXPECT_TRUE(wait(screen.runSubmit()));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back()[0].toString(), tr(u"auto.return_in_doubt_settled"_s, {{u"amount"_s, Fmt::amount(230)}}));
    EXPECT_EQ(standIn.records("/pos/return").size(), 1u);
    const auto posts = server.requestsTo("POST", "/api/pos/return");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].json().object(), posts[0].json().object());
    ASSERT_TRUE(spinUntil([&] { return screen.hasSale() && screen.canLookUp(); }));
    EXPECT_FALSE(screen.returnInDoubt());
    EXPECT_FALSE(screen.canSubmit());
}

// A second return of the same sale is capped at what the first left: the steps stop at
// sold less returned, and the server refuses more than that.
TEST_F(SalesReturnTest, ASecondReturnIsCappedAtWhatIsLeftToReturn)
{
    const auto returnSoap = [&](int steps) {
        SalesReturnController screen;
        screen.setInvoiceNumber(u"INV-1"_s);
        wait(screen.runLookup());
        for (int i = 0; i < steps; ++i)
            screen.increase(1);
        return std::make_pair(screen.items()[1].toMap(), wait(screen.runSubmit()));
    };
    const auto [first, firstDone] = returnSoap(3);
    EXPECT_TRUE(firstDone);
    EXPECT_EQ(first.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"3"_s));
    // 4 sold, 3 back: one more at most.
    const auto [second, secondDone] = returnSoap(3);
    EXPECT_EQ(second.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"1"_s));
    EXPECT_FALSE(second.value(u"canIncrease"_s).toBool());
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(standIn.records("/pos/return").size(), 2u);
    // Everything is back: the server refuses another unit.
    const QJsonObject soap = standIn.records("/pos/return").front().body.value(u"items"_s).toArray().at(0).toObject();
    QJsonObject one = soap;
    one.insert(u"quantity"_s, 1);
    EXPECT_THROW(wait(ApiClient::instance().postData(u"/pos/return"_s,
                     QJsonObject{{u"originalInvoiceNumber"_s, u"INV-1"_s}, {u"items"_s, QJsonArray{one}}})),
        ApiError);
    EXPECT_EQ(standIn.records("/pos/return").size(), 2u);
}

// A server whose sale does not say what was returned: the returns made on this device
// count instead, so the second return still stops at what the first left.
TEST_F(SalesReturnTest, ASecondReturnCountsTheReturnsMadeHereWhenTheServerDoesNotSay)
{
    standIn.saleLookupGivesReturned = false;
    ReturnsKnownHere::sales().clear(); // what earlier tests returned on this process
    const auto returnSoap = [&](int steps) {
        SalesReturnController screen;
        screen.setInvoiceNumber(u"INV-1"_s);
        wait(screen.runLookup());
        for (int i = 0; i < steps; ++i)
            screen.increase(1);
        return std::make_pair(screen.items()[1].toMap(), wait(screen.runSubmit()));
    };
    EXPECT_TRUE(returnSoap(3).second);
    const auto [second, secondDone] = returnSoap(3); // 4 sold, 3 back here
    EXPECT_EQ(second.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"1"_s));
    EXPECT_FALSE(second.value(u"canIncrease"_s).toBool());
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(standIn.records("/pos/return").size(), 2u);
}

// A sale of one product on two lines: what its returns took back is the product's, and
// what is left of it can still come back, from either line, never more.
TEST_F(SalesReturnTest, TwoLinesOfOneProductShareWhatItsReturnsTookBack)
{
    const QJsonArray lines = obj(R"({"items":[
        {"productId":"p2","productName":"Soap","quantity":5,"unitPrice":40,"vatRate":0},
        {"productId":"p2","productName":"Soap","quantity":3,"unitPrice":40,"vatRate":0}]})").value(u"items"_s).toArray();
    for (const bool serverSays : {true, false}) {
        SCOPED_TRACE(serverSays ? "the server's sale says" : "the returns made here count");
        standIn.saleLookupGivesReturned = serverSays;
        ReturnsKnownHere::sales().clear();
        const QString number = serverSays ? u"INV-50"_s : u"INV-51"_s;
        standIn.seedRecord("/accounting/invoices", "inv-" + number.toStdString(),
            QJsonObject{{u"invoiceNumber"_s, number}, {u"invoiceDate"_s, u"2025-03-07"_s}, {u"totalAmount"_s, 320},
                {u"paidAmount"_s, 320}, {u"items"_s, lines}});
        const auto open = [&] {
            auto screen = std::make_unique<SalesReturnController>();
            screen->setInvoiceNumber(number);
            wait(screen->runLookup());
            return screen;
        };
        const auto stepUp = [](SalesReturnController& screen, int line, int steps) {
            for (int i = 0; i < steps; ++i)
                screen.increase(line);
            return screen.items()[line].toMap();
        };
        // The first line comes back whole.
        auto first = open();
        EXPECT_EQ(stepUp(*first, 0, 5).value(u"quantity"_s).toString(), Fmt::localiseDigits(u"5"_s));
        ASSERT_TRUE(wait(first->runSubmit()));
        // 8 sold, 5 back: the other line's 3 are still returnable, the first line's none.
        auto second = open();
        const QVariantMap firstLine = stepUp(*second, 0, 1);
        EXPECT_EQ(firstLine.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"0"_s));
        EXPECT_FALSE(firstLine.value(u"canIncrease"_s).toBool());
        const QVariantMap otherLine = stepUp(*second, 1, 4);
        EXPECT_EQ(otherLine.value(u"quantity"_s).toString(), Fmt::localiseDigits(u"3"_s));
        EXPECT_FALSE(otherLine.value(u"canIncrease"_s).toBool());
        EXPECT_TRUE(wait(second->runSubmit()));
        // All 8 back: nothing is left on either line.
        auto third = open();
        EXPECT_EQ(stepUp(*third, 0, 1).value(u"quantity"_s).toString(), Fmt::localiseDigits(u"0"_s));
        EXPECT_EQ(stepUp(*third, 1, 1).value(u"quantity"_s).toString(), Fmt::localiseDigits(u"0"_s));
    }
    EXPECT_EQ(standIn.records("/pos/return").size(), 4u);
}

// While a return is posted its sale stays on the screen: a look-up (which replaces the
// sale) is refused until the server has answered.
TEST_F(SalesReturnTest, NoLookUpWhileAReturnIsPosted)
{
    SalesReturnController screen;
    screen.setInvoiceNumber(u"INV-1"_s);
    wait(screen.runLookup());
    EXPECT_TRUE(screen.canLookUp());
    screen.increase(1);
    standIn.inject({"POST", "/pos/return", 0, {}, 400, false, 1});
    QCoro::Task<bool> posting = screen.runSubmit();
    ASSERT_TRUE(screen.busy());
    EXPECT_FALSE(screen.canLookUp());
    const auto lookUps = [&] {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.method == "GET" && r.rawPath.find("/pos/sale/") != std::string::npos ? 1 : 0;
        return n;
    };
    const int asked = lookUps();
    screen.setInvoiceNumber(u"A/1?x"_s);
    wait(screen.runLookup());
    EXPECT_EQ(lookUps(), asked);
    EXPECT_EQ(screen.saleHeadline(), u"INV-1 · "_s + Fmt::localiseDigits(u"05-03-2025"_s));
    EXPECT_TRUE(wait(std::move(posting)));
    EXPECT_TRUE(screen.canLookUp());
    wait(screen.runLookup());
    EXPECT_EQ(screen.saleHeadline(), u"A/1?x · "_s + Fmt::localiseDigits(u"06-03-2025"_s));
}

TEST_F(SalesReturnTest, AWalkInSaleForcesCashAndShowsNoCreditLine)
{
    SalesReturnController screen;
    screen.setInvoiceNumber(u"INV-1"_s);
    wait(screen.runLookup());
    screen.chooseRefundMode(u"credit"_s);
    // The next sale is a walk-in: cash, and the credit chip refuses.
    screen.setInvoiceNumber(u"A/1?x"_s);
    wait(screen.runLookup());
    EXPECT_EQ(screen.refundMode(), u"cash"_s);
    EXPECT_FALSE(screen.creditAllowed());
    EXPECT_EQ(screen.customerLine(), tr(u"auto.customer_label"_s, {{u"name"_s, tr(u"auto.walk_in"_s)}}));
    screen.chooseRefundMode(u"credit"_s);
    EXPECT_EQ(screen.refundMode(), u"cash"_s);
    screen.increase(0);
    QSignalSpy done(&screen, &SalesReturnController::completed);
    EXPECT_TRUE(wait(screen.runSubmit()));
    EXPECT_FALSE(server.requests().back().json().object().contains(u"contactId"_s));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0][0].toMap().value(u"lines"_s).toStringList().size(), 2);

    // A sale with a customer keeps the mode chosen before; a failed look-up keeps its text.
    screen.setInvoiceNumber(u"INV-1"_s);
    wait(screen.runLookup());
    screen.chooseRefundMode(u"credit"_s);
    screen.setInvoiceNumber(u"INV-1"_s);
    wait(screen.runLookup());
    EXPECT_EQ(screen.refundMode(), u"credit"_s);
    screen.setInvoiceNumber(u"NOPE"_s);
    wait(screen.runLookup());
    EXPECT_FALSE(screen.hasSale());
    EXPECT_EQ(screen.errorText(), tr(u"auto.invoice_not_found_for_number"_s));
    const int before = int(server.requests().size());
    screen.setInvoiceNumber(u"   "_s);
    wait(screen.runLookup());
    EXPECT_EQ(int(server.requests().size()), before);
}

// The refund method is chosen by its name in the page's language; its code is what is
// sent.
TEST_F(SalesReturnTest, TheRefundMethodReadsInThePagesLanguage)
{
    LanguageScope bn(u"bn"_s);
    auto engine = makeEngine();
    QmlLoad load = loadQml(*engine, moduleQmlFile(u"CreateReturnScreen"_s));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* ctl = load.object->findChild<SalesReturnController*>();
    QObject* method = load.object->findChild<QObject*>(u"refundMethod"_s);
    ASSERT_TRUE(ctl && method);
    EXPECT_EQ(ctl->refundMethod(), u"cash"_s);
    EXPECT_EQ(method->property("displayText").toString(), paymentMethodLabel(u"cash"_s));
    EXPECT_NE(method->property("displayText").toString(), u"cash"_s);
    const int cheque = int(ctl->refundMethods().indexOf(u"cheque"_s));
    ASSERT_GE(cheque, 0);
    QMetaObject::invokeMethod(method, "activated", Q_ARG(int, cheque));
    EXPECT_EQ(ctl->refundMethod(), u"cheque"_s);
    EXPECT_EQ(method->property("displayText").toString(), paymentMethodLabel(u"cheque"_s));
}

// The return screen writes its money as every other page does: the taka sign, grouped,
// in the page's digits.
TEST_F(SalesReturnTest, TheReturnsMoneyReadsWithTheTakaSignAndGrouped)
{
    for (const auto& [lang, total, refund, credit] : {
             std::tuple{u"bn"_s, u"মূল চালানের মোট: ৳১,০০০.০০"_s, u"ফেরত দিন ৳১০০.০০"_s, u"ক্রেডিট নোট দিন ৳১০০.০০"_s},
             std::tuple{u"en"_s, u"Original invoice total: ৳1,000.00"_s, u"Refund ৳100.00"_s, u"Issue credit note ৳100.00"_s}}) {
        const LanguageScope scope(lang);
        SalesReturnController screen;
        screen.setInvoiceNumber(u"INV-1"_s);
        wait(screen.runLookup());
        ASSERT_TRUE(screen.hasSale());
        EXPECT_EQ(screen.totalLine(), total);
        screen.increase(0); // rice: 100
        EXPECT_EQ(screen.submitLabel(), refund);
        screen.chooseRefundMode(u"credit"_s);
        EXPECT_EQ(screen.submitLabel(), credit);
    }
}

// A line's VAT note gives the rate it was charged at: 7.5 % is not shown as 8 %.
TEST_F(SalesReturnTest, EachLinesVatNoteGivesTheRateItWasChargedAt)
{
    standIn.seedRecord("/accounting/invoices", "inv-3", obj(R"({"invoiceNumber":"INV-3","invoiceDate":"2025-03-07",
        "totalAmount":0,"paidAmount":0,"items":[
        {"productName":"Oil","quantity":1,"unitPrice":100,"vatRate":7.5},
        {"productName":"Soap","quantity":1,"unitPrice":100,"vatRate":15},
        {"productName":"Ghee","quantity":1,"unitPrice":100,"vatRate":2.25}]})"));
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        const LanguageScope scope(lang);
        SalesReturnController screen;
        screen.setInvoiceNumber(u"INV-3"_s);
        wait(screen.runLookup());
        ASSERT_TRUE(screen.hasSale());
        const QStringList rates{u"7.5"_s, u"15"_s, u"2.25"_s};
        for (int i = 0; i < rates.size(); ++i)
            EXPECT_TRUE(screen.items()[i].toMap().value(u"soldLine"_s).toString().endsWith(
                u" · "_s + tr(u"auto.vat"_s) + u" "_s + Fmt::localiseDigits(rates[i]) + u"%"_s))
                << screen.items()[i].toMap().value(u"soldLine"_s).toString().toStdString();
    }
}

// A look-up asked before a sign-out or a company switch answers into the session after
// it: that company's sale (its lines, its customer) is not shown there, nor its failure.
TEST_F(SalesReturnTest, ALookUpAnsweredAfterTheSessionEndedShowsNothing)
{
    SalesReturnController screen;
    screen.setInvoiceNumber(u"INV-1"_s);
    auto lookup = screen.runLookup();
    ScopeTicket::endScope();
    wait(std::move(lookup));
    EXPECT_FALSE(screen.lookingUp());
    EXPECT_FALSE(screen.hasSale());
    EXPECT_TRUE(screen.items().isEmpty());
    EXPECT_TRUE(screen.errorText().isEmpty());
    // Asked in the session that is open now, the sale is found; another company's file
    // open under the screen lets it go, so no return of it goes to that company's server.
    wait(screen.runLookup());
    EXPECT_TRUE(screen.hasSale());
    screen.increase(0);
    DbEpoch::advance();
    EXPECT_FALSE(screen.hasSale());
    EXPECT_TRUE(screen.items().isEmpty());
    EXPECT_DOUBLE_EQ(screen.refundTotal(), 0);
}

} // namespace sales_return_test
} // namespace brovan::test
