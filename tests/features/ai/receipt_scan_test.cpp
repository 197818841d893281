// The receipt scanner against the stand-in on a real encrypted file: the reader's rules
// as a table, a photo read and recorded as an expense with its outbox row, the server id
// written back by the push bringing the attach button, the upload's own checks, and the
// states a cancelled dialog, a refused save and a failing reader leave.
#include "core/ai/ai_consent_store.h"
#include "core/attachments/attachment_exception.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/utils/fmt.h"
#include "features/accounting/ledger_test_env.h"
#include "features/ai/data/quick_entry_repository.h"
#include "features/ai/providers/ai_insights_controller.h"
#include "features/ai/providers/receipt_scan_controller.h"
#include "support/language_scope.h"
#include "support/scoped_time_zone.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace receipt_scan_test {

QString tx(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

struct ReadCase {
    const char* name;
    const char* body;      // the whole answer body, as the server sends it
    const char* vendor;    // "-" for absent
    double subtotal, vat, total;
    int items;             // -1: the reading fails
    const char* prefill;
};

class ReceiptReadTest : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override { Localization::instance().loadBundled(); }
    test::LanguageScope language{u"en"_s};
};

TEST_P(ReceiptReadTest, AnswersBecomeDraftsOrTheirFailure)
{
    const ReadCase& k = GetParam();
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(k.body));
    const QJsonValue body = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    if (k.items < 0) {
        try {
            ReceiptDraft::fromJson(ReceiptReader::mapOf(ApiClient::unwrap(body)));
            FAIL() << "read";
        } catch (const AiException& e) {
            EXPECT_EQ(e.message(), tx(u"auto.receipt_could_not_be_read"_s));
        }
        return;
    }
    const ReceiptDraft d = ReceiptDraft::fromJson(ReceiptReader::mapOf(ApiClient::unwrap(body)));
    if (QByteArray(k.vendor) == "-")
        EXPECT_FALSE(d.vendor.has_value());
    else
        EXPECT_EQ(d.vendor.value_or(u"?"_s), QString::fromUtf8(k.vendor));
    EXPECT_DOUBLE_EQ(d.subtotal, k.subtotal);
    EXPECT_DOUBLE_EQ(d.vat, k.vat);
    EXPECT_DOUBLE_EQ(d.total, k.total);
    EXPECT_EQ(d.lineItems.size(), k.items);
    EXPECT_EQ(ReceiptScanController::prefillAmount(d), QString::fromLatin1(k.prefill));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiptReadTest,
    ::testing::Values(
        ReadCase{"one_envelope", R"({"data": {"vendor": "Madina", "total": 1250}})", "Madina", 0, 0, 1250, 0, "1250"},
        ReadCase{"two_envelopes", R"({"data": {"data": {"vendor": "Madina", "subtotal": 845}}})", "Madina", 845, 0, 0, 0, "845"},
        ReadCase{"bare_map", R"({"vendor": null, "vat": "57.5", "total": "1250.50"})", "-", 0, 57.5, 1250.5, 0, "1251"},
        ReadCase{"texts_no_number", R"({"data": {"subtotal": "abc", "total": null}})", "-", 0, 0, 0, 0, "0"},
        ReadCase{"half_rounds_away", R"({"data": {"total": 1207.5}})", "-", 0, 0, 1207.5, 0, "1208"},
        // Past the 64-bit integers the figure is written out, never wrapped into their lowest value.
        ReadCase{"past_the_integers", R"({"data": {"total": 1e20}})", "-", 0, 0, 1e20, 0, "100000000000000000000"},
        ReadCase{"items_skip_non_maps", R"({"data": {"lineItems": [{"description": "Paper", "amount": "450"}, 7, "x", null, {"amount": 5}]}})",
            "-", 0, 0, 0, 2, "0"},
        ReadCase{"items_null", R"({"data": {"lineItems": null}})", "-", 0, 0, 0, 0, "0"},
        ReadCase{"items_not_a_list", R"({"data": {"lineItems": {"a": 1}}})", "-", 0, 0, 0, -1, ""},
        ReadCase{"a_list", R"([{"vendor": "x"}])", "-", 0, 0, 0, -1, ""},
        ReadCase{"data_is_text", R"({"data": "no receipt"})", "-", 0, 0, 0, -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiptReaderRules, MediaTypesLineItemsAndDates)
{
    Localization::instance().loadBundled();
    test::LanguageScope language{u"en"_s};
    const std::pair<const char*, const char*> types[] = {{"/a/b.png", "image/png"}, {"/a/B.PNG", "image/png"},
        {"/a/b.webp", "image/webp"}, {"/a/b.bmp", "image/jpeg"}, {"/a/b.gif", "image/jpeg"}, {"/a/receipt", "image/jpeg"},
        {"/a/b.tar.jpeg", "image/jpeg"}};
    for (const auto& [path, type] : types)
        EXPECT_EQ(ReceiptReader::mediaTypeOf(QString::fromLatin1(path)), QString::fromLatin1(type)) << path;

    const ReceiptDraft d = ReceiptDraft::fromJson(QJsonDocument::fromJson(R"({"lineItems": [{"description": "Paper", "amount": "450.6"}]})").object());
    EXPECT_EQ(d.lineItems, QStringList{u"Paper — "_s + Fmt::moneyWhole(450.6)});

    EXPECT_EQ(ReceiptScanController::receiptDate(u"2026-12-10"_s).value_or(QDateTime()).date(), QDate(2026, 12, 10));
    EXPECT_EQ(ReceiptScanController::receiptDate(u"2026-12-10T09:30:00"_s).value_or(QDateTime()).toTimeZone(QTimeZone("Asia/Dhaka")).time(),
        QTime(9, 30)); // the shop's wall time
    EXPECT_FALSE(ReceiptScanController::receiptDate(u"10 Dec"_s).has_value());
}

// A receipt's time without an offset is the shop's wall time: an evening purchase stays
// on its day on a machine left in UTC or in New York. A time with an offset is the moment
// it names; a bare date is that date.
TEST(ReceiptReaderRules, AReceiptIsDatedOnTheShopsDayWhateverTheMachinesZone)
{
    const std::pair<const char16_t*, QDate> cases[] = {{u"2026-12-10", QDate(2026, 12, 10)},
        {u"2026-12-10T22:30:00", QDate(2026, 12, 10)}, {u"2026-12-10T00:15:00", QDate(2026, 12, 10)},
        {u"2026-12-10T22:30:00+06:00", QDate(2026, 12, 10)}, {u"2026-12-10T20:00:00Z", QDate(2026, 12, 11)}};
    for (const char* machine : {"Asia/Dhaka", "UTC", "America/New_York"}) {
        const test::ScopedTimeZone zone(machine);
        for (const auto& [text, day] : cases) {
            SCOPED_TRACE(std::string(machine) + " " + QString::fromUtf16(text).toStdString());
            const auto at = ReceiptScanController::receiptDate(QString::fromUtf16(text));
            ASSERT_TRUE(at.has_value());
            EXPECT_EQ(BusinessDay::dayOf(*at), day);
        }
        // A bare date is carried as the calendar carries a picked day, not as the shop's
        // midnight seen from this machine.
        EXPECT_EQ(ReceiptScanController::receiptDate(u"2026-12-10"_s), BusinessDay::pickerValue(QDate(2026, 12, 10)))
            << machine;
    }
}

class ReceiptScanTest : public test::LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        Localization::instance().loadBundled();
        AiConsentStore::grant(AiConsentScope::serverAi);
        rent = account(u"6100"_s, u"Shop rent"_s, u"expense"_s, u"acc-rent"_s);
        cash = account(u"1110"_s, u"Cash"_s, u"asset"_s, u"acc-cash"_s);
    }
    QString photo(const QString& name, qint64 size = 2048)
    {
        const QString path = platform->root() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }
    QJsonObject lastOcrBody()
    {
        QJsonObject out;
        for (const auto& r : server.requests())
            if (r.path == "/api/ai/receipt-ocr")
                out = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        return out;
    }
    void ready(ReceiptScanController& ctl)
    {
        ASSERT_TRUE(test::spinUntil([&] { return ctl.categories().size() == 1 && ctl.paymentAccounts().size() == 1; }));
    }
    // A photo of `size` bytes read into a draft on the fixture's accounts, not recorded.
    void drafted(ReceiptScanController& ctl, const QString& name, qint64 size)
    {
        ASSERT_NO_FATAL_FAILURE(ready(ctl));
        platform->dialogs->answers << photo(name, size);
        test::wait(ctl.pickAsync());
        ASSERT_TRUE(ctl.hasDraft());
        ctl.setCategoryId(rent.id);
        ctl.setPaymentAccountId(cash.id);
    }
    // The screen names no server expense for the photo, offers no attach and sends none.
    void expectNoPhotoOffered(ReceiptScanController& ctl)
    {
        EXPECT_EQ(ctl.savedRemoteId(), QString());
        EXPECT_NE(ctl.attachRow(), u"attach"_s);
        EXPECT_FALSE(test::wait(ctl.attachPhotoAsync()));
        EXPECT_TRUE(server.requestsTo("POST", "/api/attachments").empty());
    }
    // A photo of `size` bytes read, recorded on the fixture's accounts and pushed: the
    // attach button is offered.
    void recordedAndPushed(ReceiptScanController& ctl, const QString& name, qint64 size)
    {
        ASSERT_NO_FATAL_FAILURE(drafted(ctl, name, size));
        ASSERT_TRUE(test::wait(ctl.recordAsync()));
        ASSERT_EQ(pushAll().message, std::nullopt);
        ASSERT_TRUE(test::spinUntil([&] { return ctl.attachRow() == u"attach"_s; }));
    }
    test::LanguageScope language{u"en"_s};
    Account rent;
    Account cash;
};

TEST_F(ReceiptScanTest, APhotoReadRecordedPushedAndAttached)
{
    ReceiptScanController ctl;
    ready(ctl);
    const QString bmp = photo(u"receipt.bmp"_s);
    platform->dialogs->answers << bmp;
    test::wait(ctl.pickAsync());
    const QJsonObject sent = lastOcrBody();
    EXPECT_EQ(sent.value(u"mediaType"_s).toString(), u"image/jpeg"_s);
    EXPECT_EQ(sent.value(u"image"_s).toString(), QString::fromLatin1(QByteArray(2048, 'x').toBase64()));
    ASSERT_TRUE(ctl.hasDraft()) << ctl.errorText().toStdString();
    EXPECT_FALSE(ctl.busy());
    EXPECT_EQ(ctl.property("amount").toString(), u"1208"_s) << "1207.50 whole";
    EXPECT_EQ(ctl.property("payee").toString(), u"মদিনা স্টোর"_s);
    EXPECT_EQ(ctl.receiptDateText(), u"10-12-2026"_s);
    EXPECT_EQ(ctl.vatText(), u"58"_s);
    EXPECT_EQ(ctl.suggestedCategory(), u"অফিস খরচ"_s);
    EXPECT_EQ(ctl.categoryId(), 0) << "the suggestion chooses nothing";

    // Nothing chosen yet: refused, nothing written.
    QSignalSpy notice(&ctl, &FormController::notice);
    EXPECT_FALSE(test::wait(ctl.recordAsync()));
    ASSERT_EQ(notice.size(), 1);
    EXPECT_EQ(notice.at(0).at(0).toString(), tx(u"auto.enter_amount_category_payment_account"_s));
    EXPECT_EQ(value(u"SELECT count(*) FROM expenses"_s).toInt(), 0);

    ctl.setCategoryId(rent.id);
    ctl.setPaymentAccountId(cash.id);
    ctl.setProperty("payee", u"   "_s);
    ASSERT_TRUE(test::wait(ctl.recordAsync()));
    EXPECT_TRUE(ctl.saved());
    const auto queued = unsent();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].entityType, u"Expense"_s);
    const QJsonObject payload = payloadOf(queued[0]);
    EXPECT_DOUBLE_EQ(payload.value(u"amount"_s).toDouble(), 1208);
    EXPECT_EQ(payload.value(u"expenseDate"_s).toString(), u"2026-12-10"_s);
    EXPECT_FALSE(payload.contains(u"payee"_s)) << "blanks are no payee";
    EXPECT_EQ(payload.value(u"note"_s).toString(),
        u"কাগজ — "_s + Fmt::moneyWhole(450) + u"; কালি — "_s + Fmt::moneyWhole(700));
    EXPECT_EQ(ctl.attachRow(), u"after_sync"_s);

    // The push writes the server id back; the attach button follows by itself.
    QSignalSpy attach(&ctl, &ReceiptScanController::attachChanged);
    ASSERT_EQ(pushAll().message, std::nullopt);
    ASSERT_TRUE(test::spinUntil([&] { return ctl.attachRow() == u"attach"_s; }));
    EXPECT_GT(attach.size(), 0);
    platform->connectivity->setOnline(false);
    EXPECT_EQ(ctl.attachRow(), u"offline"_s);
    platform->connectivity->setOnline(true);

    // The .bmp was read, but the attachments take no such file.
    EXPECT_FALSE(test::wait(ctl.attachPhotoAsync()));
    EXPECT_EQ(ctl.attachError(), AttachmentException(AttachmentErrorKind::FileType).message());
    EXPECT_EQ(ctl.uploadProgress(), -1);
    EXPECT_EQ(ctl.attachRow(), u"attach"_s) << "the button can be pressed again";
}

// The calendar reads the machine's date of what it is given: on a machine west of the
// shop a receipt dated the 10th still opens it on the 10th.
TEST_F(ReceiptScanTest, TheCalendarOpensOnTheReceiptsDayOnAMachineWestOfTheShop)
{
    const test::ScopedTimeZone machine("America/Los_Angeles");
    platform->clock->set(QDateTime(QDate(2026, 12, 21), QTime(10, 0), QTimeZone("Asia/Dhaka")));
    ReceiptScanController ctl;
    ready(ctl);
    platform->dialogs->answers << photo(u"receipt.png"_s);
    test::wait(ctl.pickAsync());
    ASSERT_TRUE(ctl.hasDraft()) << ctl.errorText().toStdString();
    EXPECT_EQ(ctl.receiptDateText(), u"10-12-2026"_s);
    EXPECT_EQ(ctl.pickerStart(), QDateTime(QDate(2026, 12, 10), QTime(0, 0)));
}

// On a machine east of the shop the shop's last evening of 2023 is already 2024 there:
// the calendar still opens on its earliest day, never below it.
TEST_F(ReceiptScanTest, TheCalendarNeverOpensBeforeItsEarliestDayOnAMachineEastOfTheShop)
{
    const test::ScopedTimeZone machine("Pacific/Kiritimati");
    platform->clock->set(QDateTime(QDate(2026, 12, 21), QTime(10, 0), QTimeZone("Asia/Dhaka")));
    ReceiptScanController ctl;
    ready(ctl);
    const std::pair<const char16_t*, QDate> cases[] = {
        {u"2023-12-31T23:00:00", QDate(2024, 1, 1)}, {u"2024-01-01T00:30:00", QDate(2024, 1, 1)},
        {u"2024-01-02T23:30:00", QDate(2024, 1, 2)}};
    for (const auto& [date, opens] : cases) {
        SCOPED_TRACE(QString::fromUtf16(date).toStdString());
        standIn.inject({"POST", "/ai/receipt-ocr", 200,
            QJsonObject{{u"data"_s, QJsonObject{{u"date"_s, QString::fromUtf16(date)}, {u"total"_s, 100}}}}, 0, false, 1});
        platform->dialogs->answers << photo(u"receipt.png"_s);
        test::wait(ctl.pickAsync());
        ASSERT_TRUE(ctl.hasDraft()) << ctl.errorText().toStdString();
        EXPECT_EQ(ctl.pickerStart(), BusinessDay::pickerValue(opens));
        EXPECT_GE(ctl.pickerStart(), ctl.earliestDate());
    }
}

TEST_F(ReceiptScanTest, TheUploadCarriesReceiptAndALargePhotoFails)
{
    ReceiptScanController ctl;
    ASSERT_NO_FATAL_FAILURE(recordedAndPushed(ctl, u"big.jpg"_s, 11 * 1024 * 1024));
    EXPECT_FALSE(test::wait(ctl.attachPhotoAsync()));
    EXPECT_EQ(ctl.attachError(), AttachmentException(AttachmentErrorKind::TooLarge).message());

    // The same screen state with a photo that fits (the saved view keeps its photo).
    QFile::resize(ctl.imagePath(), 4096);
    EXPECT_TRUE(test::wait(ctl.attachPhotoAsync()));
    EXPECT_EQ(ctl.attachRow(), u"attached"_s);
    EXPECT_TRUE(ctl.attachError().isEmpty());
    int uploads = 0;
    for (const auto& r : server.requests()) {
        if (r.path != "/api/attachments" || r.method != "POST")
            continue;
        ++uploads;
        const auto part = [&](const char* name) {
            const auto it = r.parts.find(name);
            return it == r.parts.end() ? std::string() : it->second.content;
        };
        EXPECT_EQ(part("category"), "receipt");
        EXPECT_EQ(part("entityType"), "expense");
        EXPECT_EQ(QString::fromStdString(part("entityId")), ctl.savedRemoteId());
    }
    EXPECT_EQ(uploads, 1);
}

// An upload answered once its session has ended (a sign-out, another sign-in, a switch
// of company while the screen stayed open under other pages) tells the next session
// nothing: neither that the photo is attached nor that it failed; the upload is over.
TEST_F(ReceiptScanTest, AnUploadAnsweredAfterTheSessionEndedIsNotTold)
{
    const std::pair<const char*, int> cases[] = {{"an upload that goes through", 201},
        {"an upload refused", 400}, {"an upload the server fails", 500}};
    for (const auto& [name, status] : cases) {
        SCOPED_TRACE(name);
        ReceiptScanController ctl;
        ASSERT_NO_FATAL_FAILURE(recordedAndPushed(ctl, u"r.jpg"_s, 4096));
        const QJsonObject body = status < 300
            ? QJsonObject{{u"id"_s, 3}, {u"fileName"_s, u"r.jpg"_s}, {u"mimeType"_s, u"image/jpeg"_s}}
            : QJsonObject{{u"message"_s, u"Upload refused"_s}};
        test::ScriptedResponse late = test::ScriptedResponse::json(status, body);
        late.delayMs = 300;
        server.on("POST", "/api/attachments", late);
        auto attaching = ctl.attachPhotoAsync();
        ScopeTicket::endSession(); // the upload is on its way
        test::wait(std::move(attaching));
        EXPECT_NE(ctl.attachRow(), u"attached"_s);
        EXPECT_TRUE(ctl.attachError().isEmpty()) << qPrintable(ctl.attachError());
        EXPECT_EQ(ctl.uploadProgress(), -1);
    }
}

// The recorded expense is held by its local id, which names another company's expense
// once that company's file is open (a switch, a reset; here the same row as the next file
// holds it): the photo of this receipt is not uploaded onto it, nor offered as ready to.
TEST_F(ReceiptScanTest, APhotoIsNotAttachedToTheNextFilesExpenseOfTheSameId)
{
    ReceiptScanController ctl;
    ASSERT_NO_FATAL_FAILURE(recordedAndPushed(ctl, u"r.jpg"_s, 4096));

    QSignalSpy attach(&ctl, &ReceiptScanController::attachChanged);
    DbEpoch::advance();
    exec(u"UPDATE expenses SET remote_id = 'exp-other' WHERE id = ?"_s, {ctl.savedId()});
    ExpenseProviders::invalidateExpensesStream();
    ASSERT_TRUE(test::spinUntil([&] { return attach.size() > 1; }));
    expectNoPhotoOffered(ctl);
}

// A recording answered after another company's file opened: the expense it wrote is of
// the file left, so the next file's expense of the same id is neither offered nor sent
// the photo.
TEST_F(ReceiptScanTest, ARecordingAnsweredAfterTheFileChangedOffersNoPhotoForTheNextFile)
{
    ReceiptScanController ctl;
    ASSERT_NO_FATAL_FAILURE(drafted(ctl, u"r.jpg"_s, 4096));
    auto recording = ctl.recordAsync();
    DbEpoch::advance();
    test::wait(std::move(recording));
    ASSERT_EQ(pushAll().message, std::nullopt);
    test::spinFor(200);
    expectNoPhotoOffered(ctl);
}

TEST_F(ReceiptScanTest, CancelFailureAndPermissionLeaveTheirStates)
{
    ReceiptScanController ctl;
    ready(ctl);
    platform->dialogs->answers << photo(u"r.png"_s);
    test::wait(ctl.pickAsync());
    ASSERT_TRUE(ctl.hasDraft());
    EXPECT_EQ(lastOcrBody().value(u"mediaType"_s).toString(), u"image/png"_s);
    ctl.setProperty("amount", u"900"_s);

    // A cancelled dialog changes nothing, the typed amount included.
    const qsizetype asked = server.requests().size();
    test::wait(ctl.pickAsync());
    EXPECT_TRUE(ctl.hasDraft());
    EXPECT_EQ(ctl.property("amount").toString(), u"900"_s);
    EXPECT_EQ(server.requests().size(), asked);

    // A failing reader: no draft, the photo stays, the server's failure as worded.
    standIn.inject({"POST", "/ai/receipt-ocr", 503, {}, 0, false, 1});
    platform->dialogs->answers << photo(u"r2.jpg"_s);
    test::wait(ctl.pickAsync());
    EXPECT_FALSE(ctl.hasDraft());
    EXPECT_FALSE(ctl.busy());
    EXPECT_TRUE(ctl.imagePath().endsWith(u"r2.jpg"_s));
    EXPECT_EQ(ctl.errorText(), tx(u"auto.ai_assistant_unavailable"_s));

    // An unreadable file fails as a reading, not as a crash.
    platform->dialogs->answers << platform->root() + u"/gone.jpg"_s;
    test::wait(ctl.pickAsync());
    EXPECT_FALSE(ctl.hasDraft());
    EXPECT_FALSE(ctl.errorText().isEmpty());

    // Without a draft the typed amount alone is recorded, with no note.
    ctl.setCategoryId(rent.id);
    ctl.setPaymentAccountId(cash.id);
    ctl.setProperty("amount", u"৪৫০"_s);
    ASSERT_TRUE(test::wait(ctl.recordAsync()));
    EXPECT_FALSE(payloadOf(unsent().at(0)).contains(u"note"_s));
    EXPECT_DOUBLE_EQ(payloadOf(unsent().at(0)).value(u"amount"_s).toDouble(), 450);

    // Without the manage key there is no attachment row at all.
    grantOnly({u"accounting.expense.view"_s});
    ASSERT_TRUE(test::spinUntil([&] { return ctl.attachRow() == u"none"_s; }));
}

// An unusual expense's multiple shows with one decimal, a half going up: 1.15 (a hair
// below it as a double) reads 1.2x, 2.46 reads 2.5x.
TEST_F(ReceiptScanTest, AnExpenseAnomalysMultipleRoundsItsHalfUp)
{
    test::LanguageScope en(u"en"_s);
    QJsonArray rows;
    for (const double multiple : {1.15, 2.46, 3.25})
        rows.append(QJsonObject{{u"account"_s, u"Rent"_s}, {u"current"_s, 100}, {u"multiple"_s, multiple}});
    standIn.inject({"GET", "/ai/expense-anomalies", 200, QJsonObject{{u"data"_s, rows}}, 0, false, 1});
    AiInsightsController insights;
    ASSERT_TRUE(test::spinUntil([&] { return insights.anomalies().size() == 3; })) << insights.anomaliesState().toStdString();
    QStringList shown;
    for (const QVariant& row : insights.anomalies())
        shown << row.toMap().value(u"multipleText"_s).toString();
    EXPECT_EQ(shown, (QStringList{u"1.2x"_s, u"2.5x"_s, u"3.3x"_s}));
}

} } // namespace brovan::receipt_scan_test
