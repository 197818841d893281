#include "core/access/access_control_provider.h"
#include "core/access/session_profile_store.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/money_write.h"
#include "core/sync/sync_test_env.h"
#include "core/ui/remote_value.h"
#include "features/electronics/data/electronics_repository.h"
#include "features/electronics/providers/electronics_collect_controller.h"
#include "features/electronics/providers/electronics_list_controller.h"
#include "features/electronics/providers/electronics_providers.h"
#include "features/electronics/providers/electronics_serial_controllers.h"
#include "features/electronics/providers/electronics_service_job_controllers.h"
#include "core/utils/fmt.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "support/scoped_time_zone.h"
#include "support/sync_stand_in_electronics.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTimeZone>
#include <QQuickItem>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace electronics_screens_test {

class ElectronicsScreensTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        RemoteValue::setRetryBaseForTests(1);
        MoneyWrites::clearForTests();
        seedElectronicsDemo(&standIn, QDate::currentDate());
        ElectronicsProviders::invalidateAll(u"serials"_s);
    }
    void TearDown() override
    {
        RemoteValue::setRetryBaseForTests(200);
        SyncTest::TearDown();
    }
    size_t gets(const std::string& path) { return server.requestsTo("GET", path).size(); }
    // The sale of unit SN-A15-0003 (its customer) is answered after 300 ms.
    void answerTheUnitsSaleSlowly()
    {
        ScriptedResponse r = ScriptedResponse::json(
            QJsonObject{{u"data"_s, QJsonObject{{u"customerName"_s, u"Rafiq"_s}, {u"customer_id"_s, u"cus-e1"_s}}}});
        r.delayMs = 300;
        server.on("GET", "/api/electronics/sales/es-1", r);
    }
    bool settle(EleListController& c)
    {
        return spinUntil([&] { return c.hasValue() || !c.loadError().isEmpty(); });
    }
};

TEST_F(ElectronicsScreensTest, TypingTenCharactersSendsOneSearchAndEachPairIsCached)
{
    EleListController list;
    list.setKind(u"serials"_s);
    ASSERT_TRUE(settle(list));
    EXPECT_EQ(list.count(), 12);
    const size_t before = gets("/api/electronics/serials");
    QString typed;
    // The keystrokes come faster than the quiet time, as a typist's do; each lets the
    // events run. (A fixed pause between them would, on a loaded machine, now and then
    // outlast the quiet time and rightly send a search of its own.)
    for (QChar c : u"SN-A15-000"_s) {
        typed += c;
        list.setSearchText(typed);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(gets("/api/electronics/serials"), before); // nothing sent while typing
    // The list the search brings (the one before stays until it comes).
    ASSERT_TRUE(spinUntil([&] { return list.appliedQuery() == typed && !list.loading() && list.hasValue(); }, 30000));
    EXPECT_EQ(gets("/api/electronics/serials"), before + 1);
    EXPECT_EQ(server.requestsTo("GET", "/api/electronics/serials").back().param("q"), u"SN-A15-000"_s);
    EXPECT_EQ(list.count(), 4);

    // A scan applies at once and cancels the timer of the keystroke before it.
    list.setSearchText(u"SN-A"_s);
    list.applyScan(u" TV43-778812 "_s);
    ASSERT_TRUE(spinUntil([&] { return list.appliedQuery() == u"TV43-778812"_s && !list.loading(); }, 30000));
    spinFor(EleListController::debounceMs + 100); // the keystroke's timer, had it stayed, would have run out
    EXPECT_EQ(list.appliedQuery(), u"TV43-778812"_s);
    EXPECT_EQ(list.count(), 1);
    const size_t afterScan = gets("/api/electronics/serials");

    // Chips back and forth reuse each (query, status) pair's list until a refresh.
    list.setFilter(u"sold"_s);
    ASSERT_TRUE(settle(list));
    list.setFilter(QString());
    list.setFilter(u"sold"_s);
    ASSERT_TRUE(settle(list));
    EXPECT_EQ(gets("/api/electronics/serials"), afterScan + 1);
    // A refresh fetches every pair held again (the shown one among them).
    list.refresh();
    const auto shownAgain = [&] {
        const auto all = server.requestsTo("GET", "/api/electronics/serials");
        for (size_t i = afterScan + 1; i < all.size(); ++i)
            if (all[i].param("status") == u"sold"_s && all[i].param("q") == u"TV43-778812"_s)
                return true;
        return false;
    };
    EXPECT_TRUE(spinUntil(shownAgain));
}

// A code is looked up as it was scanned, whatever it holds: one with a bar in it ("|" is
// how some labels part a model from its number) is asked for whole, under the chip's
// status, and not cut at its bar into another query and a status nobody chose.
TEST_F(ElectronicsScreensTest, AScannedCodeWithABarIsSearchedWhole)
{
    EleListController list;
    list.setKind(u"serials"_s);
    ASSERT_TRUE(settle(list));
    for (const QString& status : {QString(), u"in_stock"_s}) {
        SCOPED_TRACE(status.toStdString());
        list.setFilter(status);
        // The chip's own fetch (of the code shown before) may reach the server after the
        // scan's: the scan's request is looked for among those sent since, not taken last.
        const size_t before = server.requestsTo("GET", "/api/electronics/serials").size();
        list.applyScan(u"TV43|778812"_s);
        ASSERT_TRUE(spinUntil([&] { return list.appliedQuery() == u"TV43|778812"_s && !list.loading(); }, 30000));
        const auto scanned = [&]() -> std::optional<RecordedRequest> {
            const auto all = server.requestsTo("GET", "/api/electronics/serials");
            for (size_t i = before; i < all.size(); ++i)
                if (all[i].param("q").startsWith(u"TV43"_s) && all[i].param("q") != u"TV43-778812"_s)
                    return all[i];
            return std::nullopt;
        };
        ASSERT_TRUE(spinUntil([&] { return scanned().has_value(); }, 30000));
        EXPECT_EQ(scanned()->param("q"), u"TV43|778812"_s);
        EXPECT_EQ(scanned()->param("status"), status);
        list.applyScan(u"TV43-778812"_s);
        ASSERT_TRUE(spinUntil([&] { return list.appliedQuery() == u"TV43-778812"_s && !list.loading(); }, 30000));
    }
}

TEST_F(ElectronicsScreensTest, NothingHappensAfterTheScreenHasClosed)
{
    auto list = std::make_unique<EleListController>();
    list->setKind(u"serials"_s);
    ASSERT_TRUE(settle(*list));
    list->setSearchText(u"SN-NX5"_s);
    list.reset();
    spinFor(EleListController::debounceMs + 150);
    // The search typed before the screen closed is never sent (the list's own first
    // read may be retried or refreshed meanwhile: those are not the search).
    for (const auto& request : server.requestsTo("GET", "/api/electronics/serials"))
        EXPECT_NE(request.param("q"), u"SN-NX5"_s);
}

TEST_F(ElectronicsScreensTest, WritesCheckTheirRightInTheController)
{
    SessionProfile seller;
    seller.fetchedAt = QDateTime::currentDateTimeUtc();
    seller.permissions = {u"electronics.sale.create"_s};
    wait(SessionProfileStore::save(seller));
    EleCollectController collect;
    collect.setProperty("targetId", u"es-1"_s);
    collect.setProperty("scheduleId", u"es-1-3"_s);
    collect.setProperty("amount", u"1300"_s);
    EXPECT_FALSE(collect.allowed());
    EXPECT_FALSE(wait(collect.runCollect()));
    EleCollectController emi;
    emi.setProperty("mode", u"emi"_s);
    emi.setProperty("targetId", u"emi-1"_s);
    emi.setProperty("amount", u"500"_s);
    EXPECT_FALSE(wait(emi.runCollect()));
    EleSerialActions actions;
    EXPECT_FALSE(wait(actions.runChange(u"se-d1"_s, false)));
    ServiceJobController job;
    job.setProperty("issue", u"No sound"_s);
    EXPECT_FALSE(wait(job.runCreate()));
    EXPECT_TRUE(server.requestsTo("POST", "/api/electronics/installments/collect").empty());
    EXPECT_TRUE(server.requestsTo("POST", "/api/emi/emi-1/collect").empty());
    EXPECT_TRUE(server.requestsTo("DELETE", "/api/electronics/serials/se-d1").empty());
    EXPECT_TRUE(server.requestsTo("POST", "/api/electronics/service").empty());
    SessionProfileStore::resetForTests();
}

TEST_F(ElectronicsScreensTest, TypedAmountsAndChargesAreRefusedWithAReason)
{
    EleCollectController collect;
    collect.setProperty("targetId", u"es-1"_s);
    collect.setProperty("scheduleId", u"es-1-3"_s);
    for (const QString& bad : {u"abc"_s, u"0"_s, u"-5"_s, u""_s}) {
        collect.setProperty("amount", bad);
        EXPECT_FALSE(wait(collect.runCollect())) << qPrintable(bad);
        EXPECT_FALSE(collect.amountError().isEmpty()) << qPrintable(bad);
    }
    EXPECT_TRUE(server.requestsTo("POST", "/api/electronics/installments/collect").empty());
    // Bengali digits and grouping read through the shared reader; the amount goes unrounded.
    collect.setProperty("amount", u"১,৩০০.৭৫"_s);
    EXPECT_TRUE(wait(collect.runCollect()));
    EXPECT_DOUBLE_EQ(server.requestsTo("POST", "/api/electronics/installments/collect").back().json().object().value(u"amount"_s).toDouble(),
        1300.75);

    // The sheet fills the amount owed to the paisa, and that is what goes.
    const struct {
        double due;
        const char* filled;
    } fills[] = {{42.37, "42.37"}, {0.5, "0.50"}, {1300, "1300"}, {3300.30 / 3, "1100.10"}, {2.675, "2.68"}, {-3, "0"}};
    for (const auto& f : fills) {
        collect.setDefaultAmount(f.due);
        EXPECT_EQ(collect.property("amount").toString(), QString::fromLatin1(f.filled)) << f.due;
    }
    collect.setDefaultAmount(42.37);
    EXPECT_TRUE(wait(collect.runCollect()));
    EXPECT_DOUBLE_EQ(server.requestsTo("POST", "/api/electronics/installments/collect").back().json().object().value(u"amount"_s).toDouble(),
        42.37);

    ServiceJobController job;
    job.setProperty("issue", u"Fan noise"_s);
    job.setProperty("charge", u"1,2,0x"_s);
    EXPECT_FALSE(wait(job.runCreate()));
    EXPECT_FALSE(job.chargeError().isEmpty());
    EXPECT_TRUE(server.requestsTo("POST", "/api/electronics/service").empty());
    job.setProperty("charge", u""_s);
    EXPECT_TRUE(wait(job.runCreate()));
    EXPECT_FALSE(server.requestsTo("POST", "/api/electronics/service").back().json().object().contains(u"charge"_s));

    // The update sheet: an unknown status opens as "open"; a charge of 0 leaves the field
    // empty; the first move to delivered sends today's date.
    ServiceJobController update;
    update.startUpdate(QVariantMap{{u"id"_s, u"job-d1"_s}, {u"status"_s, u"waiting"_s}, {u"charge"_s, 0.0}});
    EXPECT_EQ(update.property("status").toString(), u"open"_s);
    EXPECT_TRUE(update.property("charge").toString().isEmpty());
    update.setProperty("status", u"delivered"_s);
    EXPECT_TRUE(wait(update.runUpdate()));
    const QJsonObject sent = server.requestsTo("PATCH", "/api/electronics/service/job-d1").back().json().object();
    EXPECT_EQ(sent.value(u"status"_s).toString(), u"delivered"_s);
    EXPECT_TRUE(sent.contains(u"deliveredDate"_s));
    EXPECT_FALSE(sent.contains(u"charge"_s));
}

TEST_F(ElectronicsScreensTest, ACollectionInDoubtIsSentAgainAsItWent)
{
    EleCollectController collect;
    collect.setProperty("targetId", u"es-2"_s);
    collect.setProperty("scheduleId", u"es-2-6"_s);
    collect.setProperty("amount", u"4200"_s);
    standIn.inject({"POST", "/electronics/installments/collect", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(collect.runCollect()));
    EXPECT_TRUE(collect.inDoubt());
    // The user types another amount meanwhile: the held request goes as it went.
    collect.setProperty("amount", u"100"_s);
    EXPECT_TRUE(wait(collect.runCollect()));
    EXPECT_FALSE(collect.inDoubt());
    const auto sent = server.requestsTo("POST", "/api/electronics/installments/collect");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json().object(), sent[1].json().object());
    int recorded = 0;
    withElectronicsBook(&standIn, [&](ElectronicsBook& b) { recorded = int(b.collections.size()); });
    EXPECT_EQ(recorded, 1);
}

// A collection whose answer was lost goes again as it went, whatever amount is typed
// since: its notice and its result name the amount the server was sent, in both sheets.
TEST_F(ElectronicsScreensTest, ACollectionSentAgainIsReportedWithTheAmountSent)
{
    struct Case {
        const char16_t* mode;
        const char16_t* target;
        const char16_t* schedule;
        std::string path;
        const char16_t* doneKey;
    };
    const Case cases[] = {
        {u"sale", u"es-2", u"es-2-6", "/electronics/installments/collect", u"auto.collection_success"},
        {u"emi", u"emi-1", u"", "/emi/emi-1/collect", u"auto.amount_collected_success"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.mode).toStdString());
        EleCollectController collect;
        collect.setProperty("mode", QString::fromUtf16(c.mode));
        collect.setProperty("targetId", QString::fromUtf16(c.target));
        collect.setProperty("scheduleId", QString::fromUtf16(c.schedule));
        collect.setProperty("amount", u"4200"_s);
        QStringList done;
        QVariantList results;
        QObject::connect(&collect, &FormController::notice, [&](const QString& text, const QString& kind) {
            if (kind == u"success"_s)
                done << text;
        });
        QObject::connect(&collect, &FormController::saved, [&](const QVariant& r) { results << r; });
        standIn.inject({"POST", c.path, 0, {}, 0, true, 1});
        EXPECT_FALSE(wait(collect.runCollect()));
        ASSERT_TRUE(collect.inDoubt());
        collect.setProperty("amount", u"100"_s);
        EXPECT_TRUE(wait(collect.runCollect()));
        EXPECT_DOUBLE_EQ(server.requestsTo("POST", "/api" + c.path).back().json().object().value(u"amount"_s).toDouble(), 4200);
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done[0], Localization::instance().t(QString::fromUtf16(c.doneKey), {{u"amount"_s, Fmt::moneyWhole(4200)}}));
        ASSERT_EQ(results.size(), 1);
        EXPECT_DOUBLE_EQ(results[0].toDouble(), 4200);
    }
}

// The locked fields of a collection in doubt show what is sent again: after a second
// lost answer, and in a sheet opened again with another amount owed and another method.
TEST_F(ElectronicsScreensTest, ACollectionInDoubtShowsTheAmountAndMethodHeld)
{
    EleCollectController collect;
    collect.setProperty("targetId", u"es-2"_s);
    collect.setProperty("scheduleId", u"es-2-6"_s);
    collect.setDefaultAmount(4200.5);
    collect.setProperty("method", u"bkash"_s);
    standIn.inject({"POST", "/electronics/installments/collect", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(collect.runCollect()));
    ASSERT_TRUE(collect.inDoubt());
    collect.setProperty("amount", u"100"_s);
    collect.setProperty("method", u"cash"_s);
    standIn.inject({"POST", "/electronics/installments/collect", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(collect.runCollect()));
    ASSERT_TRUE(collect.inDoubt());
    EXPECT_EQ(collect.property("amount").toString(), u"4200.50"_s);
    EXPECT_EQ(collect.property("method").toString(), u"bkash"_s);

    EleCollectController reopened;
    reopened.setProperty("targetId", u"es-2"_s);
    reopened.setProperty("scheduleId", u"es-2-6"_s);
    reopened.setDefaultAmount(5000);
    ASSERT_TRUE(reopened.inDoubt());
    EXPECT_EQ(reopened.property("amount").toString(), u"4200.50"_s);
    EXPECT_EQ(reopened.property("method").toString(), u"bkash"_s);
}

TEST_F(ElectronicsScreensTest, LookupLinksAUnitAndIgnoresASecondFindWhileOneRuns)
{
    ServiceJobController job;
    answerTheUnitsSaleSlowly();
    auto first = job.runFind(u"SN-A15-0003"_s);
    spinFor(50);
    EXPECT_FALSE(wait(job.runFind(u"SN-A15-0003"_s))); // submitted again while the look-up runs
    EXPECT_TRUE(wait(std::move(first)));
    EXPECT_EQ(gets("/api/electronics/sales/es-1"), 1u);
    EXPECT_TRUE(job.linked());
    EXPECT_EQ(job.property("unitText").toString().size(), 15); // the IMEI, not the serial number
    EXPECT_TRUE(job.property("underWarranty").toBool()); // ends in 25 days
    job.setProperty("issue", u"Screen"_s);
    EXPECT_TRUE(wait(job.runCreate()));
    const QJsonObject body = server.requestsTo("POST", "/api/electronics/service").back().json().object();
    EXPECT_EQ(body.value(u"serialId"_s).toString(), u"se-d3"_s);
    EXPECT_EQ(body.value(u"saleId"_s).toString(), u"es-1"_s);
    EXPECT_EQ(body.value(u"customerId"_s).toString(), u"cus-e1"_s);

    // Nothing found after a success unlinks the unit and keeps the label.
    const QString label = job.property("productLabel").toString();
    EXPECT_FALSE(wait(job.runFind(u"NOPE"_s)));
    EXPECT_FALSE(job.linked());
    EXPECT_EQ(job.property("productLabel").toString(), label);
    EXPECT_EQ(job.unitMessage(), Localization::instance().t(u"ui_electronics_serials.not_found"_s));
    // The message reads in the language the form is in now: after a switch at once.
    const QString before = job.unitMessage();
    QSignalSpy told(&job, &ServiceJobController::formChanged);
    {
        test::LanguageScope other(Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s);
        EXPECT_GE(told.count(), 1);
        EXPECT_EQ(job.unitMessage(), Localization::instance().t(u"ui_electronics_serials.not_found"_s));
        EXPECT_NE(job.unitMessage(), before);
    }
    EXPECT_EQ(job.unitMessage(), before);
}

// A look-up that fails keeps what happened: the warranty desk's error line and the new
// job's unit message read in the language of the moment, also after a switch while they
// show, and the desk is told of the switch.
TEST_F(ElectronicsScreensTest, AFailedLookupFollowsASwitchOfLanguage)
{
    const QString other = Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s;
    const auto failed = [] { return Localization::instance().t(u"auto.request_failed_code"_s, {{u"code"_s, 500}}); };
    EleLookupController desk;
    ServiceJobController job;
    standIn.inject({"GET", "/electronics/serials", 500, QJsonObject{}, 0, false, 2});
    EXPECT_FALSE(wait(desk.runFind(u"SN-A15-0003"_s)));
    EXPECT_FALSE(wait(job.runFind(u"SN-A15-0003"_s)));
    const QString before = desk.errorText();
    ASSERT_EQ(before, failed());
    ASSERT_EQ(job.unitMessage(), before);
    QSignalSpy told(&desk, &FormState::errorTextChanged);
    {
        test::LanguageScope switched(other);
        EXPECT_EQ(desk.errorText().toStdString(), failed().toStdString());
        EXPECT_NE(desk.errorText(), before);
        EXPECT_GE(told.count(), 1) << "the desk's page reads its error again";
        EXPECT_EQ(job.unitMessage().toStdString(), failed().toStdString());
    }
    EXPECT_EQ(desk.errorText(), before);
    EXPECT_EQ(job.unitMessage(), before);
}

// A unit found for a session that ended while its sale was read (a sign-out, another
// company) belongs to that session's server: nothing of it is linked, and the next job
// names no serial, sale or customer of it.
TEST_F(ElectronicsScreensTest, AUnitFoundForAnEndedSessionIsNotLinkedToTheNextJob)
{
    ServiceJobController job;
    answerTheUnitsSaleSlowly();
    auto finding = job.runFind(u"SN-A15-0003"_s);
    spinFor(50);
    ScopeTicket::endSession();
    EXPECT_FALSE(wait(std::move(finding)));
    EXPECT_FALSE(job.linked());
    EXPECT_FALSE(job.unit()->found());
    EXPECT_FALSE(job.unit()->busy());
    EXPECT_FALSE(job.property("underWarranty").toBool());
    job.setProperty("issue", u"Screen"_s);
    EXPECT_TRUE(wait(job.runCreate()));
    const QJsonObject body = server.requestsTo("POST", "/api/electronics/service").back().json().object();
    for (const char16_t* key : {u"serialId", u"saleId", u"customerId"})
        EXPECT_FALSE(body.contains(QString::fromUtf16(key))) << QString::fromUtf16(key).toStdString();
}

TEST_F(ElectronicsScreensTest, AddSerialsPasteWarnAndSave)
{
    AddSerialsController add;
    EXPECT_EQ(add.pasteBulk(u"SN-1001\nSN-1002, 356938035643809\n356938035643808"_s), 3);
    EXPECT_EQ(add.rows().size(), 4); // the blank first row replaced, one empty row after
    EXPECT_EQ(add.unitCount(), 3);
    add.setSerial(3, u"SN-1003"_s);
    add.pasteBulk(u"SN-1004"_s);
    EXPECT_EQ(add.rows().at(3).toMap().value(u"serial"_s).toString(), u"SN-1003"_s); // rows with input stay ahead
    QSignalSpy notices(&add, &FormController::notice);
    EXPECT_FALSE(wait(add.runSave(false)));
    EXPECT_EQ(notices.takeFirst().at(0).toString(), Localization::instance().t(u"ui_electronics_serials.pick_product"_s));
    add.setProductId(u"ep-1"_s);
    QSignalSpy asks(&add, &AddSerialsController::confirmWarnings);
    EXPECT_FALSE(wait(add.runSave(false)));
    ASSERT_EQ(asks.size(), 1);
    EXPECT_EQ(asks.first().at(0).toInt(), 1); // the bad check digit
    EXPECT_TRUE(server.requestsTo("POST", "/api/electronics/serials").empty());
    EXPECT_TRUE(wait(add.runSave(true)));
    EXPECT_EQ(server.requestsTo("POST", "/api/electronics/serials").back().json().object().value(u"serials"_s).toArray().size(), 5);
}

// An IMEI already in stock, typed with blanks, is refused before anything is sent.
TEST_F(ElectronicsScreensTest, AddSerialsRefusesAnImeiAlreadyInStock)
{
    QString heldImei;
    withElectronicsBook(&standIn, [&](ElectronicsBook& b) {
        for (const QJsonObject& u : b.serials)
            if (heldImei.isEmpty() && u.value(u"status"_s) == u"in_stock"_s && u.contains(u"imei"_s))
                heldImei = u.value(u"imei"_s).toString();
    });
    ASSERT_EQ(heldImei.size(), 15);
    const QString typed = heldImei.left(6) + u" "_s + heldImei.mid(6, 4) + u"-"_s + heldImei.mid(10);
    AddSerialsController add;
    add.setProductId(u"ep-1"_s);
    add.pasteBulk(u"SN-NEW-1, "_s + typed);
    QSignalSpy notices(&add, &FormController::notice);
    EXPECT_FALSE(wait(add.runSave(true)));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.last().at(0).toString(),
        Localization::instance().t(u"ui_electronics_serials.dup_in_stock"_s, {{u"value"_s, typed}}));
    EXPECT_TRUE(server.requestsTo("POST", "/api/electronics/serials").empty());
    EXPECT_FALSE(add.busy());
}

// A sale's or a contract's due is owed as it shows: the binary dust the server's sums may
// leave (0.1 + 0.2 - 0.3) is not in the destructive colour; a paisa is owed.
TEST_F(ElectronicsScreensTest, ADueOfBinaryDustIsNotShownAsOwed)
{
    const double dust = 0.1 + 0.2 - 0.3;
    ASSERT_GT(dust, 0);
    const struct {
        const char* id;
        double due;
        const char* tone;
    } dues[] = {{"d-dust", dust, "success"}, {"d-tiny", 1e-13, "success"}, {"d-half", 0.004, "success"},
        {"d-paisa", 0.01, "destructive"}, {"d-owed", 1500, "destructive"}};
    QJsonArray rows;
    for (const auto& d : dues)
        rows.append(QJsonObject{{u"id"_s, QString::fromLatin1(d.id)}, {u"saleNumber"_s, u"ES-1"_s}, {u"contractNumber"_s, u"EMI-1"_s},
            {u"customerName"_s, u"Rafiq"_s}, {u"status"_s, u"active"_s}, {u"paymentType"_s, u"cash"_s}, {u"totalDue"_s, d.due},
            {u"totalCollected"_s, 100}});
    server.on("GET", "/api/electronics/sales", ScriptedResponse::json(QJsonObject{{u"data"_s, rows}}));
    server.on("GET", "/api/emi",
        ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"data"_s, rows}, {u"total"_s, rows.size()}}}}));
    for (const QString& kind : {u"sales"_s, u"emiContracts"_s}) {
        SCOPED_TRACE(kind.toStdString());
        EleListController list;
        list.setKind(kind);
        ASSERT_TRUE(settle(list));
        ASSERT_EQ(list.rows().size(), qsizetype(std::size(dues))) << list.loadError().toStdString();
        for (const QVariant& v : list.rows()) {
            const QVariantMap row = v.toMap();
            for (const auto& d : dues)
                if (row.value(u"id"_s).toString() == QString::fromLatin1(d.id))
                    EXPECT_EQ(row.value(u"dueTone"_s).toString().toStdString(), d.tone) << d.id;
        }
    }
}

// An edit changes on the server what the user changed and nothing else.
TEST_F(ElectronicsScreensTest, EditRoundTripsChangeOneFieldAlone)
{
    const auto jobOnServer = [&](const QString& id) {
        QJsonObject out;
        withElectronicsBook(&standIn, [&](ElectronicsBook& b) {
            for (const QJsonObject& j : b.jobs)
                if (j.value(u"id"_s).toString() == id)
                    out = j;
        });
        return out;
    };
    withElectronicsBook(&standIn, [](ElectronicsBook& b) { b.jobs[1].insert(u"charge"_s, u"850.5"_s); });
    EleListController jobs;
    jobs.setKind(u"service"_s);
    ASSERT_TRUE(settle(jobs));
    const QJsonObject before = jobOnServer(u"job-d2"_s);
    ServiceJobController update;
    for (const QVariant& row : jobs.rows())
        if (row.toMap().value(u"id"_s) == u"job-d2"_s)
            update.startUpdate(row.toMap());
    EXPECT_EQ(update.property("charge").toString(), u"851"_s); // shown rounded
    update.setProperty("status", u"done"_s);
    EXPECT_TRUE(wait(update.runUpdate()));
    EXPECT_EQ(differingKeys(before, jobOnServer(u"job-d2"_s)), QStringList{u"status"_s});

    EleListController serials;
    serials.setKind(u"serials"_s);
    ASSERT_TRUE(settle(serials));
    const QVariantMap unit = serials.rows().at(2).toMap();
    QJsonObject unitBefore;
    withElectronicsBook(&standIn, [&](ElectronicsBook& b) { unitBefore = b.serials[2]; });
    EleSerialActions actions;
    EXPECT_TRUE(wait(actions.runEdit(unit.value(u"id"_s).toString(), unit.value(u"serialNumber"_s).toString(),
        unit.value(u"imei"_s).toString(), u"Box opened"_s)));
    QJsonObject unitAfter;
    withElectronicsBook(&standIn, [&](ElectronicsBook& b) { unitAfter = b.serials[2]; });
    EXPECT_EQ(differingKeys(unitBefore, unitAfter), QStringList{u"notes"_s});
}

// The form's date button shows the day as every form's date button does, in the page's
// digits; what is sent stays the Latin yyyy-MM-dd.
TEST_F(ElectronicsScreensTest, TheServiceJobDateButtonShowsTheDayInThePagesDigits)
{
    const QString before = Localization::instance().language();
    for (const char* language : {"bn", "en"}) {
        SCOPED_TRACE(language);
        Localization::instance().setLanguage(QString::fromLatin1(language));
        auto engine = test::makeEngine();
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"ServiceJobSheet"_s));
        ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        auto* ctl = load.object->findChild<ServiceJobController*>();
        ASSERT_TRUE(ctl);
        const QDate day = ctl->property("receivedDate").toDate();
        ASSERT_TRUE(day.isValid());
        QStringList buttons;
        for (QQuickItem* b : load.object->findChildren<QQuickItem*>())
            if (b->inherits("QQuickAbstractButton"))
                buttons << b->property("text").toString();
        const QString shown = Fmt::date(day);
        EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [&](const QString& t) { return t.contains(shown); }))
            << shown.toStdString() << " not among " << buttons.join(u" | "_s).toStdString();
        EXPECT_FALSE(std::any_of(
            buttons.begin(), buttons.end(), [&](const QString& t) { return t.contains(day.toString(u"yyyy-MM-dd"_s)); }));
        if (QString::fromLatin1(language) == u"bn"_s)
            EXPECT_NE(shown, day.toString(u"dd-MM-yyyy"_s)) << "Bengali digits";
    }
    Localization::instance().setLanguage(before);
}

// The received day's calendar on a computer west of UTC opens on the form's day and ends
// on the shop's tomorrow: a day handed to the page as a date alone is UTC's midnight,
// which there is the evening of the day before.
TEST_F(ElectronicsScreensTest, TheServiceJobCalendarKeepsItsDaysWestOfUtc)
{
    const test::ScopedTimeZone machine("America/Los_Angeles");
    platform->clock->set(QDateTime(QDate(2026, 3, 5), QTime(12, 0), QTimeZone("Asia/Dhaka")).toLocalTime());
    auto engine = test::makeEngine();
    QQmlComponent component(engine.get());
    component.setData("import Brovan\nServiceJobController { }", QUrl());
    std::unique_ptr<QObject> ctl(component.create());
    ASSERT_TRUE(ctl) << component.errorString().toStdString();
    // The page's own reading of a day: its date on the machine's calendar.
    const auto day = [&](const QString& expression) {
        QQmlExpression e(engine->contextForObject(ctl.get()), ctl.get(), expression);
        return e.evaluate().toString().toStdString();
    };
    const QString ymd = u".getFullYear() + '-' + (%1.getMonth() + 1) + '-' + %1.getDate()"_s;
    EXPECT_EQ(day(u"receivedDate"_s + ymd.arg(u"receivedDate"_s)), "2026-3-5");
    EXPECT_EQ(day(u"firstDate"_s + ymd.arg(u"firstDate"_s)), "2020-1-1");
    EXPECT_EQ(day(u"lastDate"_s + ymd.arg(u"lastDate"_s)), "2026-3-6");
    // A day picked on the calendar comes back as that day.
    day(u"receivedDate = new Date(2026, 2, 4)"_s);
    EXPECT_EQ(day(u"receivedDate"_s + ymd.arg(u"receivedDate"_s)), "2026-3-4");
}

// A question whose message wraps at 380 pixels is as wide as that text, not as wide as
// the message on one line (a box far wider than its text, whose buttons fed back into
// its width).
TEST_F(ElectronicsScreensTest, AQuestionIsAsWideAsItsWrappedText)
{
    struct Case {
        const char16_t* screen;
        const char16_t* dialog;
        const char* property;
        QVariant value;
    };
    const Case cases[] = {
        {u"AddSerialsScreen", u"imeiWarnDialog", "count", 12},
        {u"ElectronicsSerialsScreen", u"confirmDialog", "body",
            QString(u"এই ইউনিটটি বিক্রি হয়ে গেছে বলে চিহ্নিত হবে এবং তার ওয়ারেন্টি গ্রাহকের নামে থাকবে; নিশ্চিত করুন।"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.dialog).toStdString());
        auto engine = test::makeEngine();
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(QString::fromUtf16(c.screen)));
        ASSERT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
        QObject* dialog = load.object->findChild<QObject*>(QString::fromUtf16(c.dialog));
        ASSERT_TRUE(dialog);
        dialog->setProperty(c.property, c.value);
        spinFor(20);
        QQuickItem* text = nullptr;
        for (QQuickItem* i : dialog->findChildren<QQuickItem*>())
            if (i->inherits("QQuickText") && i->width() == 380)
                text = i;
        ASSERT_TRUE(text);
        ASSERT_GT(text->implicitWidth(), 380); // the message does not fit one line
        const qreal padding = dialog->property("leftPadding").toReal() + dialog->property("rightPadding").toReal();
        EXPECT_DOUBLE_EQ(dialog->property("width").toReal(), 380 + padding);
    }
}

} // namespace electronics_screens_test
} // namespace brovan::test
