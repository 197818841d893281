// Quick entry's and the insights' readers of the server's answers: the parse result
// with its lenient numbers and skipped elements, the failures as the screens word them,
// the bodies the card sends, and the insight lists in each of their envelopes.
#include "core/ai/ai_consent_store.h"
#include "core/l10n/localization.h"
#include "core/network/api_config.h"
#include "core/network/api_error.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_test_env.h"
#include "core/database/generated/system.g.h"
#include "core/database/scope_ticket.h"
#include "features/ai/data/quick_entry_repository.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/ai/providers/ai_insights_controller.h"
#include "features/ai/providers/quick_entry_controller.h"
#include "core/utils/typed_number.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"

#include <QJsonArray>
#include "support/scoped_time_zone.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace quick_entry_test {

QJsonObject parsed(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QString tx(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

class QuickEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Localization::instance().loadBundled();
        // The shop's noon of the 14th, whatever zone the machine is in.
        platform.clock->set(QDateTime(QDate(2026, 12, 14), QTime(12, 0), QTimeZone("Asia/Dhaka")));
    }
    test::TestPlatform platform;
    test::LanguageScope language{u"en"_s};
};

TEST_F(QuickEntryTest, ParseResultReadsLenientlyAndSkipsWhatIsNoRecord)
{
    const ParseEntryResult bare = ParseEntryResult::fromJson(parsed("{}"));
    EXPECT_EQ(bare.intent, u"other"_s);
    EXPECT_EQ(bare.confidence, u"low"_s);
    EXPECT_FALSE(bare.isConfirmable());

    const ParseEntryResult r = ParseEntryResult::fromJson(parsed(R"({
        "intent": "sale", "confidence": "high",
        "draft": {"contactName": "Rahim", "totalAmount": "abc", "paidNow": "150.5",
                  "items": [{"name": "rice"}, {"name": "oil", "quantity": null}, {"name": "salt", "quantity": "2.5"},
                            {"name": "sugar", "quantity": "many", "unitPrice": "x"}, 7, "text"]},
        "resolution": {"contact": {"matchedId": 42, "candidates": [{"id": 42, "name": "Rahim"}, 3]},
                       "items": [{"matchedProductId": "p1", "candidates": [{"id": "p1", "name": "Rice", "salePrice": "60"}, null]}],
                       "openInvoices": [{"id": "i1", "invoiceNumber": "INV-1", "balanceDue": "300"}, []],
                       "paymentAccountIdByMethod": {"cash": 12, "bkash": null}}
    })"));
    ASSERT_TRUE(r.draft && r.resolution);
    EXPECT_TRUE(r.isConfirmable());
    const EntryDraft& d = *r.draft;
    EXPECT_FALSE(d.totalAmount.has_value()); // a text that is no number is no amount, not 0
    EXPECT_DOUBLE_EQ(d.paidNow.value_or(-1), 150.5);
    ASSERT_EQ(d.items.size(), 4);
    const double quantities[] = {1, 1, 2.5, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(d.items.at(i).quantity, quantities[i]) << i;
    EXPECT_FALSE(d.items.at(3).unitPrice.has_value());
    EXPECT_EQ(d.date, u"2026-12-14"_s); // the shop's today when none is given
    const EntryResolution& res = *r.resolution;
    EXPECT_EQ(res.matchedContactId.value_or(QString()), u"42"_s);
    EXPECT_EQ(res.contactCandidates.size(), 1);
    EXPECT_EQ(res.items.at(0).candidates.size(), 1);
    EXPECT_DOUBLE_EQ(res.items.at(0).candidates.at(0).salePrice, 60);
    EXPECT_EQ(res.openInvoices.size(), 1);
    EXPECT_EQ(res.paymentAccountIdByMethod, (QMap<QString, QString>{{u"cash"_s, u"12"_s}}));

    // A draft that is no object, or no resolution: nothing to confirm, even for a sale.
    EXPECT_FALSE(ParseEntryResult::fromJson(parsed(R"({"intent":"sale","draft":"x","resolution":{}})")).isConfirmable());
    EXPECT_FALSE(ParseEntryResult::fromJson(parsed(R"({"intent":"sale","draft":{}})")).isConfirmable());
    // A list where a list belongs being something else fails the reading.
    EXPECT_ANY_THROW(ParseEntryResult::fromJson(parsed(R"({"intent":"sale","draft":{"items":"rice"}})")));
}

// A draft without a date is dated on the company's day: at 20:00 UTC on the 14th a
// machine in UTC still has the 14th, while in Dhaka (UTC+6) it is 02:00 on the 15th.
TEST_F(QuickEntryTest, ADraftWithoutADateTakesTheCompanysDay)
{
    const test::ScopedTimeZone machine("UTC");
    platform.clock->set(QDateTime(QDate(2026, 12, 14), QTime(20, 0), Qt::UTC));
    const ParseEntryResult r = ParseEntryResult::fromJson(parsed(R"({"intent": "expense", "draft": {"totalAmount": 50}})"));
    ASSERT_TRUE(r.draft);
    EXPECT_EQ(r.draft->date, u"2026-12-15"_s);
}

TEST_F(QuickEntryTest, FailuresAsTheScreensWordThem)
{
    const auto failure = [](int status) {
        ApiResponse r;
        r.status = status;
        return std::make_exception_ptr(ApiError(ApiError::Kind::BadResponse, u"status"_s, r));
    };
    ApiError consent(ApiError::Kind::Cancelled, u"guard"_s);
    consent.setInner(std::make_shared<AiConsentRequiredException>(AiConsentScope::serverAi));
    const struct {
        std::exception_ptr error;
        QString message;
        bool offline;
    } cases[] = {
        {failure(503), tx(u"auto.ai_assistant_unavailable"_s), false},
        {failure(429), tx(u"auto.too_many_requests"_s), false},
        {failure(500), tx(u"auto.server_error_500"_s), false},
        {failure(404), tx(u"auto.request_failed_code"_s, {{u"code"_s, u"404"_s}}), false},
        {std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, u"refused"_s)), tx(u"auto.connection_problem"_s), true},
        {std::make_exception_ptr(ApiError(ApiError::Kind::ReceiveTimeout, u"slow"_s)), tx(u"auto.connection_problem"_s), true},
        {std::make_exception_ptr(ApiError(ApiError::Kind::SendTimeout, u"slow"_s)), tx(u"auto.request_failed_code"_s, {{u"code"_s, u"—"_s}}), false},
        {std::make_exception_ptr(consent), tx(u"ai_consent.blocked_server"_s), false},
        {std::make_exception_ptr(std::runtime_error("disk")), u"disk"_s, false},
    };
    for (const auto& c : cases) {
        const AiException e = AiException::from(c.error);
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.offline(), c.offline) << e.message().toStdString();
    }
}

TEST_F(QuickEntryTest, BodiesAndTheHistoryLimit)
{
    QList<QuickEntryTurn> history;
    for (int i = 0; i < 12; ++i)
        history.append({u"user"_s, QString::number(i)});
    const QJsonObject parse = QuickEntryRepository::parseBody(u"now"_s, history);
    EXPECT_EQ(parse.value(u"history"_s).toArray().size(), 8);

    const QJsonObject sale = QuickEntryRepository::saleBody(std::nullopt, u"2026-12-14"_s,
        {{u"rice"_s, u"p1"_s, 2, 60}, {u"bag"_s, u""_s, 1, 10}}, std::nullopt, u"cash"_s, 130);
    EXPECT_FALSE(sale.contains(u"contactId"_s));
    EXPECT_FALSE(sale.contains(u"notes"_s));
    EXPECT_EQ(sale.value(u"items"_s).toArray().at(0).toObject().value(u"productId"_s).toString(), u"p1"_s);
    EXPECT_FALSE(sale.value(u"items"_s).toArray().at(1).toObject().contains(u"productId"_s));
}

TEST_F(QuickEntryTest, CardStartsFromTheDraftAndShowsWhatItSends)
{
    const ParseEntryResult r = ParseEntryResult::fromJson(parsed(R"({"intent":"sale","confidence":"low",
        "draft":{"contactName":"New Man","totalAmount":500,"paymentMethod":"upay",
                 "items":[{"name":"rice","quantity":2},{"name":"oil","quantity":1,"unitPrice":90}]},
        "resolution":{"items":[{"matchedProductId":"p1","candidates":[{"id":"p1","name":"Rice","salePrice":60},{"id":"p2","name":"Rice fine","salePrice":75}]}]}})"));
    EntryCardController card(r);
    EXPECT_TRUE(card.lowConfidence());
    EXPECT_EQ(card.contactId(), u"__new__"_s);
    EXPECT_EQ(card.shownMethod(), u"cash"_s); // a method outside the seven is cash from the start
    EXPECT_EQ(card.amountText(), u"500"_s);   // no paid-now: the draft's total, not the line total
    EXPECT_EQ(card.totalText(), tx(u"auto.total_amount"_s, {{u"amount"_s, u"210"_s}}));
    card.setLineProduct(0, u"p2"_s);
    EXPECT_EQ(card.lines().at(0).toMap().value(u"unitPriceText"_s).toString(), u"75"_s);
    card.setLineProduct(0, QString()); // description only keeps the price
    EXPECT_EQ(card.lines().at(0).toMap().value(u"unitPriceText"_s).toString(), u"75"_s);
    card.setAmount(u"100"_s);
    EXPECT_EQ(card.dueText(), tx(u"auto.due_amount"_s, {{u"amount"_s, u"140"_s}}));
    card.setLineQuantity(1, u"-3"_s);
    EXPECT_EQ(card.totalText(), tx(u"auto.total_amount"_s, {{u"amount"_s, u"420"_s}}));
}

// A sale line's quantity and price boxes keep the user's focus while typed into (each
// key changes the lines the rows are drawn from), show the figure in the page's digits
// and hand the line the typed number, from a Latin keyboard as from a Bengali one.
TEST_F(QuickEntryTest, ASaleLinesBoxesAreTypedKeyByKeyInThePagesDigits)
{
    struct Box {
        const char16_t* name;
        const char16_t* member; // the line's text the box is bound to
    };
    for (const Box& box : {Box{u"lineQuantity0", u"quantityText"}, Box{u"linePrice0", u"unitPriceText"}}) {
        for (const auto& [lang, keys, shown] : {std::tuple{u"bn"_s, u"1250.5"_s, u"১২৫০.৫"_s},
                 std::tuple{u"bn"_s, u"১২৫০.৫"_s, u"১২৫০.৫"_s}, std::tuple{u"en"_s, u"1250.5"_s, u"1250.5"_s}}) {
            SCOPED_TRACE((QString::fromUtf16(box.name) + u' ' + lang + u' ' + keys).toStdString());
            test::LanguageScope page(lang);
            EntryCardController card(ParseEntryResult::fromJson(parsed(R"({"intent":"sale","confidence":"high",
                "draft":{"totalAmount":120,"paymentMethod":"cash","items":[{"name":"rice","quantity":2,"unitPrice":60}]}})")));
            auto engine = test::makeEngine();
            auto window = test::makeProgramWindow(*engine);
            window->resize(900, 700);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"EntryConfirmCard"_s), {{u"ctl"_s, QVariant::fromValue(&card)}});
            ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
            auto* item = qobject_cast<QQuickItem*>(load.object.get());
            item->setParentItem(window->contentItem());
            item->setWidth(860);
            const QString name = QString::fromUtf16(box.name);
            QQuickItem* field = test::findVisibleItem(window->contentItem(), name);
            ASSERT_NE(field, nullptr);
            field->forceActiveFocus();
            QMetaObject::invokeMethod(field, "selectAll");
            test::typeText(window.get(), keys);
            QQuickItem* now = test::findVisibleItem(window->contentItem(), name);
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(now, field) << "the line's row was made anew while typed into";
            EXPECT_TRUE(now->hasActiveFocus());
            EXPECT_EQ(now->property("text").toString(), shown);
            EXPECT_EQ(readTypedNumber(card.lines().value(0).toMap().value(QString::fromUtf16(box.member)).toString()), 1250.5);
        }
    }
}

// An expense card names its category in the page's language and digits: the account's
// Bengali name and code on a Bengali page, its name and Latin code on an English one; one
// without a Bengali name keeps the name it has. The id chosen is the same either way.
TEST_F(QuickEntryTest, TheCategoryIsNamedInThePagesLanguageAndDigits)
{
    const ParseEntryResult r = ParseEntryResult::fromJson(parsed(R"({"intent":"expense","confidence":"high",
        "draft":{"totalAmount":500,"paymentMethod":"cash","items":[]},
        "resolution":{"categoryAccount":{"matchedId":"a1","candidates":[
            {"id":"a1","code":"5000","name":"Expenses","nameBn":"খরচ"},{"id":"a2","code":"5100","name":"Rent"}]}}})"));
    EntryCardController card(r);
    EXPECT_EQ(card.categoryAccountId(), u"a1"_s);
    const auto labels = [&] {
        QStringList out;
        for (const QVariant& o : card.categoryOptions())
            out << o.toMap().value(u"label"_s).toString();
        return out;
    };
    EXPECT_EQ(labels(), (QStringList{u"Expenses (5000)"_s, u"Rent (5100)"_s}));
    test::LanguageScope bn{u"bn"_s};
    EXPECT_EQ(labels(), (QStringList{u"খরচ (৫০০০)"_s, u"Rent (৫১০০)"_s}));
    EXPECT_EQ(card.categoryOptions().at(0).toMap().value(u"value"_s).toString(), u"a1"_s);
}

TEST_F(QuickEntryTest, InsightListsInEveryEnvelope)
{
    const QJsonArray two{QJsonObject{{u"name"_s, u"a"_s}}, 5, QJsonObject{{u"name"_s, u"b"_s}}};
    const QJsonValue shapes[] = {two, QJsonObject{{u"data"_s, two}}, QJsonObject{{u"items"_s, two}},
        QJsonObject{{u"data"_s, QJsonObject{{u"items"_s, two}}}}};
    for (const QJsonValue& v : shapes)
        EXPECT_EQ(AiRepository::listOf(v.isObject() && v.toObject().contains(u"data"_s) && v.toObject().value(u"data"_s).isArray()
                                           ? v.toObject().value(u"data"_s) : v).size(), 2);
    EXPECT_TRUE(AiRepository::listOf(QJsonObject{{u"data"_s, QJsonValue()}}).isEmpty());
    EXPECT_ANY_THROW(AiRepository::listOf(QJsonObject{{u"items"_s, QJsonObject{}}}));

    const SalesForecast none = AiRepository::forecastOf(QJsonArray{});
    EXPECT_EQ(none.trend, u"flat"_s);
    const SalesForecast f = AiRepository::forecastOf(QJsonObject{{u"forecastNextMonth"_s, u"1520.75"_s}, {u"avgMonthly"_s, u"x"_s}});
    EXPECT_DOUBLE_EQ(f.forecastNextMonth, 1520.75);
    EXPECT_DOUBLE_EQ(f.avgMonthly, 0);

    EXPECT_EQ(AiRepository::answerOf(QJsonObject{{u"answer"_s, u"yes"_s}}), u"yes"_s);
    EXPECT_EQ(AiRepository::answerOf(QJsonValue(u"plain"_s)), u"plain"_s);
    EXPECT_EQ(AiRepository::answerOf(QJsonObject{{u"n"_s, 1}}), u"{\"n\":1}"_s);
}

} } // namespace brovan::quick_entry_test

namespace brovan { namespace quick_entry_test {

// Against the stand-in: what the writes send, the confirm step's failure, a retry of
// a lost answer, and a sentence kept as a draft when the server is gone.
class QuickEntryServerTest : public test::SyncTest {
protected:
    void SetUp() override
    {
        test::SyncTest::SetUp();
        Localization::instance().loadBundled();
        AiConsentStore::grant(AiConsentScope::serverAi);
    }
    QJsonObject lastBody(const std::string& path)
    {
        QJsonObject out;
        for (const auto& r : server.requests())
            if (r.path == "/api" + path)
                out = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        return out;
    }
    int count(const std::string& path)
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path == "/api" + path ? 1 : 0;
        return n;
    }
};

// The assistant's last answer is one user's, about one company's books: after a
// sign-out, another sign-in or a switch it is no longer shown, and an answer that comes
// back after such a change is not kept, nor does it overwrite the next user's.
TEST_F(QuickEntryServerTest, TheAssistantsAnswerStaysWithTheSessionItWasAskedIn)
{
    AssistantNotifier& assistant = AssistantNotifier::instance();
    test::wait(assistant.ask(u"এই মাসে বিক্রি কত?"_s));
    ASSERT_TRUE(assistant.answer().has_value());
    ScopeTicket::endSession();
    EXPECT_FALSE(assistant.answer().has_value());
    EXPECT_FALSE(assistant.question().has_value());

    for (const bool askedAgain : {false, true}) {
        SCOPED_TRACE(askedAgain ? "another question asked meanwhile" : "nothing asked meanwhile");
        standIn.inject({"POST", "/ai/assistant", 0, {}, 300, false, 1});
        auto old = assistant.ask(u"old"_s);
        ASSERT_TRUE(assistant.loading());
        ScopeTicket::endSession();
        EXPECT_FALSE(assistant.loading()); // the next user may ask at once
        if (askedAgain) {
            test::wait(assistant.ask(u"new"_s));
            ASSERT_TRUE(assistant.answer().has_value());
        }
        test::wait(std::move(old));
        EXPECT_FALSE(assistant.loading());
        EXPECT_EQ(assistant.question().value_or(QString()), askedAgain ? u"new"_s : QString());
        EXPECT_EQ(assistant.answer().has_value(), askedAgain);
    }
    ScopeTicket::endSession();
}

// The card holds, shows and reads back the figure it sends: a parsed 125.50 is not
// rounded to 126 in its field, in its total and due, nor in the answer after the write.
TEST_F(QuickEntryServerTest, TheCardShowsAndSaysTheAmountItRecordsToThePaisa)
{
    test::LanguageScope english(u"en"_s);
    // Two and a half kilos at 45 with 100 paid now: 112.50, of which 12.50 is due.
    const EntryCardController sale(ParseEntryResult::fromJson(parsed(R"({"intent":"sale","confidence":"high",
        "draft":{"paidNow":100,"items":[{"name":"rice","quantity":2.5,"unitPrice":45}]}})")));
    EXPECT_EQ(sale.totalText(), tx(u"auto.total_amount"_s, {{u"amount"_s, u"112.50"_s}}));
    EXPECT_EQ(sale.dueText(), tx(u"auto.due_amount"_s, {{u"amount"_s, u"12.50"_s}}));
    {
        test::LanguageScope bengali(u"bn"_s);
        EXPECT_EQ(sale.totalText(), tx(u"auto.total_amount"_s, {{u"amount"_s, u"১১২.৫০"_s}}));
    }

    const struct {
        const char* json;
        const char* path;
        const char16_t* doneKey;
    } cases[] = {
        {R"({"intent":"expense","confidence":"high","draft":{"totalAmount":125.5,"paymentMethod":"cash"},
            "resolution":{"categoryAccount":{"matchedId":"a5"},"defaultPaymentAccountId":"a1"}})",
            "/accounting/expenses", u"auto.expense_recorded_amount"},
        {R"({"intent":"receive_payment","confidence":"high","draft":{"totalAmount":"125.50"},
            "resolution":{"contact":{"matchedId":"c1"}}})",
            "/accounting/payments", u"auto.payment_recorded_amount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The payment's confirm step is answered the same way.
        standIn.inject({"POST", c.path, 201, QJsonObject{{u"data"_s, QJsonObject{{u"id"_s, u"r1"_s}}}}, 0, false, 2});
        EntryCardController card(ParseEntryResult::fromJson(parsed(c.json)));
        EXPECT_EQ(card.amountText(), u"125.50"_s);
        QSignalSpy done(&card, &EntryCardController::entryDone);
        test::wait(card.confirmAsync());
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done.at(0).at(0).toString(),
            u"✅ "_s + tx(QString::fromUtf16(c.doneKey), {{u"amount"_s, u"125.50"_s}}));
        EXPECT_DOUBLE_EQ(lastBody(c.path).value(u"amount"_s).toDouble(), 125.5);
    }
}

// A sale's lines may come to a fraction of a paisa (half a kilo at 45.25 is 22.625): the
// card shows 22.63 as its total and as the cash taken, and the cash it sends is that
// 22.63, so the sale is paid in full and nobody is left owing half a paisa.
TEST_F(QuickEntryServerTest, ASaleOfAFractionOfAPaisaSendsTheCashTheCardShows)
{
    test::LanguageScope english(u"en"_s);
    struct Case {
        const char* json;
        QString shownTotal, shownCash;
        double sent;
    };
    const Case cases[] = {
        {R"({"intent":"sale","confidence":"high","draft":{"totalAmount":22.63,"items":[{"name":"rice","quantity":0.5,"unitPrice":45.25}]}})",
            u"22.63"_s, u"22.63"_s, 22.63},
        {R"({"intent":"sale","confidence":"high","draft":{"paidNow":10.005,"items":[{"name":"rice","quantity":0.5,"unitPrice":45.25}]}})",
            u"22.63"_s, u"10.01"_s, 10.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EntryCardController card(ParseEntryResult::fromJson(parsed(c.json)));
        EXPECT_EQ(card.totalText(), tx(u"auto.total_amount"_s, {{u"amount"_s, c.shownTotal}}));
        EXPECT_EQ(card.amountText(), c.shownCash);
        QSignalSpy done(&card, &EntryCardController::entryDone);
        test::wait(card.confirmAsync());
        ASSERT_EQ(done.size(), 1);
        EXPECT_DOUBLE_EQ(lastBody("/accounting/invoices/quick-sale").value(u"paidAmount"_s).toDouble(), c.sent);
    }

    // An amount typed past the paisa is sent as the answer words it; one that is no
    // paisa at all is no amount.
    const char* expense = R"({"intent":"expense","confidence":"high","draft":{"totalAmount":1,"paymentMethod":"cash"},
        "resolution":{"categoryAccount":{"matchedId":"a5"},"defaultPaymentAccountId":"a1"}})";
    standIn.inject({"POST", "/accounting/expenses", 201, QJsonObject{{u"data"_s, QJsonObject{{u"id"_s, u"e1"_s}}}}, 0, false, 1});
    EntryCardController typed(ParseEntryResult::fromJson(parsed(expense)));
    typed.setAmount(u"125.555"_s);
    QSignalSpy done(&typed, &EntryCardController::entryDone);
    QSignalSpy failed(&typed, &EntryCardController::entryFailed);
    test::wait(typed.confirmAsync());
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(failed.size(), 0);
    EXPECT_EQ(done.at(0).at(0).toString(), u"✅ "_s + tx(u"auto.expense_recorded_amount"_s, {{u"amount"_s, u"125.56"_s}}));
    EXPECT_DOUBLE_EQ(lastBody("/accounting/expenses").value(u"amount"_s).toDouble(), 125.56);
    EntryCardController nothing(ParseEntryResult::fromJson(parsed(expense)));
    nothing.setAmount(u"0.004"_s);
    QSignalSpy refused(&nothing, &EntryCardController::entryFailed);
    const int expenses = count("/accounting/expenses");
    test::wait(nothing.confirmAsync());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), tx(u"auto.set_correct_amount"_s));
    EXPECT_EQ(count("/accounting/expenses"), expenses);
}

TEST_F(QuickEntryServerTest, PaymentsAllocateAtMostTheDueAndAFailedConfirmIsPending)
{
    QuickEntryRepository repo(*db);
    // 500 against 300 due allocates 300; with no invoice, no allocation.
    EXPECT_TRUE(test::wait(repo.confirmPayment(u"k1"_s, 300.0, u"inv/1"_s, u"c1"_s, u"2026-12-14"_s, true, 500,
        std::nullopt, u"cash"_s)));
    const QJsonObject first = lastBody("/accounting/payments");
    EXPECT_EQ(first.value(u"paymentType"_s).toString(), u"receipt"_s);
    EXPECT_EQ(first.value(u"allocations"_s).toArray().at(0).toObject().value(u"allocatedAmount"_s).toDouble(), 300);
    EXPECT_FALSE(first.value(u"clientRequestId"_s).toString().isEmpty());
    standIn.setFailPaymentConfirm(true);
    EXPECT_FALSE(test::wait(repo.confirmPayment(u"k2"_s, std::nullopt, std::nullopt, std::nullopt, u"2026-12-14"_s,
        false, 200, std::nullopt, u"bkash"_s)));
    EXPECT_TRUE(lastBody("/accounting/payments").value(u"allocations"_s).toArray().isEmpty());
}

TEST_F(QuickEntryServerTest, ANewPartyWithoutANameIsNoPartyAndARetryKeepsItsRequestId)
{
    QuickEntryRepository repo(*db);
    EXPECT_FALSE(test::wait(repo.ensureContact(u"k"_s, u"__new__"_s, false, u"  "_s)).has_value());
    EXPECT_EQ(count("/accounting/contacts"), 0);
    EXPECT_EQ(test::wait(repo.ensureContact(u"k"_s, u"c9"_s, false, std::nullopt)).value_or(QString()), u"c9"_s);
    const auto made = test::wait(repo.ensureContact(u"k"_s, u"__new__"_s, true, u"Karim Traders"_s));
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(lastBody("/accounting/contacts").value(u"contactType"_s).toString(), u"vendor"_s);

    // The sale's answer cut after the server stored it: the retry sends the same id.
    standIn.inject({"POST", "/accounting/invoices/quick-sale", 0, {}, 0, true, 1});
    const QList<QuickSaleLine> lines{{u"rice"_s, std::nullopt, 2, 60}};
    EXPECT_ANY_THROW(test::wait(repo.confirmSale(u"card"_s, made, u"2026-12-14"_s, lines, std::nullopt, u"cash"_s, 120)));
    const QString firstId = lastBody("/accounting/invoices/quick-sale").value(u"clientRequestId"_s).toString();
    test::wait(repo.confirmSale(u"card"_s, made, u"2026-12-14"_s, lines, std::nullopt, u"cash"_s, 120));
    EXPECT_EQ(lastBody("/accounting/invoices/quick-sale").value(u"clientRequestId"_s).toString(), firstId);
}

// A candidate account the server names in English only is named by the chart of accounts
// kept here where it knows the account: by the server's id, else by code on an account
// not matched to another of the server's. A Bengali name from the server stays; one
// known nowhere keeps its English name. What is chosen and sent is the server's id.
TEST_F(QuickEntryServerTest, ACategoryTheServerNamesInEnglishTakesItsLocalBengaliName)
{
    const auto account = [&](const char16_t* remote, const char16_t* code, const char16_t* name, const char16_t* nameBn) {
        test::wait(db->run([=](DbConnection& c) {
            c.execute(u"INSERT INTO accounts (remote_id, code, name, name_bn, account_type, is_active) VALUES (?, ?, ?, ?, 'expense', 1)"_s,
                {remote ? QVariant(QString::fromUtf16(remote)) : QVariant(), QString::fromUtf16(code), QString::fromUtf16(name),
                    nameBn ? QVariant(QString::fromUtf16(nameBn)) : QVariant()});
        }));
    };
    account(u"a1", u"5000", u"Expenses", u"স্থানীয় খরচ");
    account(u"a2", u"5999", u"Rent", u"ভাড়া");         // by id, whatever its code here
    account(nullptr, u"5200", u"Electricity", u"বিদ্যুৎ"); // by code, not yet matched
    account(u"other", u"5300", u"Water", u"পানি");      // the same code, another account
    account(u"a5", u"5400", u"Fuel", nullptr);          // known, without a Bengali name
    standIn.inject({"POST", "/ai/parse-entry", 200, QJsonObject{{u"data"_s, parsed(R"({"intent":"expense","confidence":"high",
        "draft":{"totalAmount":500,"paymentMethod":"cash","items":[]},
        "resolution":{"categoryAccount":{"matchedId":"a2","candidates":[
            {"id":"a1","code":"5000","name":"Expenses","nameBn":"খরচ"},{"id":"a2","code":"5100","name":"Rent"},
            {"id":"a3","code":"5200","name":"Electricity","nameBn":""},{"id":"a4","code":"5300","name":"Water"},
            {"id":"a5","code":"5400","name":"Fuel"},{"id":"a6","code":"5500","name":"Repairs"}]}}})")}}, 0, false, 1});
    QuickEntryRepository repo(*db);
    const ParseEntryResult r = test::wait(repo.parse(u"rent 500"_s, {}));
    EntryCardController card(r);
    const auto labels = [&] {
        QStringList out;
        for (const QVariant& o : card.categoryOptions())
            out << o.toMap().value(u"label"_s).toString();
        return out;
    };
    {
        test::LanguageScope bn{u"bn"_s};
        EXPECT_EQ(labels(), (QStringList{u"খরচ (৫০০০)"_s, u"ভাড়া (৫১০০)"_s, u"বিদ্যুৎ (৫২০০)"_s, u"Water (৫৩০০)"_s,
                                u"Fuel (৫৪০০)"_s, u"Repairs (৫৫০০)"_s}));
    }
    {
        test::LanguageScope en{u"en"_s};
        EXPECT_EQ(labels(), (QStringList{u"Expenses (5000)"_s, u"Rent (5100)"_s, u"Electricity (5200)"_s, u"Water (5300)"_s,
                                u"Fuel (5400)"_s, u"Repairs (5500)"_s}));
    }
    EXPECT_EQ(card.categoryAccountId(), u"a2"_s);
}

TEST_F(QuickEntryServerTest, AnUnreachableServerIsOfflineAndTheSentenceBecomesADraft)
{
    QuickEntryRepository repo(*db);
    ApiConfig::setServerUrl(u"http://127.0.0.1:9"_s);
    try {
        test::wait(repo.parse(u"sold rice"_s, {}));
        FAIL() << "no failure";
    } catch (const AiException& e) {
        EXPECT_TRUE(e.offline());
    }
    test::wait(repo.saveDraft(u"sold rice"_s));
    const auto drafts = test::wait(db->select(db->quickEntryDrafts()));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts.front().entryText, u"sold rice"_s);
}

} } // namespace brovan::quick_entry_test


namespace brovan { namespace quick_entry_test {

// The screen's controllers over the process-wide database: a resend while a sentence
// is out, a card retried after a failed write, a payment id that needs encoding.
class QuickEntryScreenServerTest : public test::CatalogueTest {
protected:
    void SetUp() override
    {
        test::CatalogueTest::SetUp();
        Localization::instance().loadBundled();
        AiConsentStore::grant(AiConsentScope::serverAi);
    }
    void TearDown() override
    {
        // A written entry starts a sync: it ends before its database goes.
        test::spinUntil([] { return !syncControllerProvider().isSyncing(); }, 20000);
        test::CatalogueTest::TearDown();
    }
    int posts(const std::string& path)
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.method == "POST" && r.path == "/api" + path ? 1 : 0;
        return n;
    }
    std::vector<QuickEntryDraft> drafts() { return test::wait(database->select(database->quickEntryDrafts())); }
    test::LanguageScope language{u"en"_s};
};

TEST_F(QuickEntryScreenServerTest, AResendWhileBusyDoesNothingAndAFailedOneKeepsTheOneDraft)
{
    QuickEntryController ctl;
    test::wait(QuickEntryRepository::forCurrentDatabase().saveDraft(u"Sold rice to Rahim for 120 taka"_s));
    ASSERT_TRUE(test::spinUntil([&] { return ctl.draftCount() == 1; }));
    const qint64 id = drafts().front().id;

    // A sentence is out (the parser is slow): the resend is refused, the draft kept.
    standIn.inject({"POST", "/ai/parse-entry", 0, {}, 600, false, 1});
    ctl.send(u"Hello"_s);
    ASSERT_TRUE(ctl.busy());
    test::wait(ctl.resendDraftAsync(id, u"Sold rice to Rahim for 120 taka"_s));
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.busy(); }));
    EXPECT_EQ(posts("/ai/parse-entry"), 1) << "only the first sentence went";
    EXPECT_EQ(drafts().size(), 1u);

    // A failing resend keeps the draft, and no second copy appears.
    standIn.inject({"POST", "/ai/parse-entry", 500, {}, 0, false, 1});
    test::wait(ctl.resendDraftAsync(id, u"Sold rice to Rahim for 120 taka"_s));
    EXPECT_EQ(drafts().size(), 1u);
    EXPECT_EQ(drafts().front().id, id);

    // Answered: only now does the draft go.
    test::wait(ctl.resendDraftAsync(id, u"Sold rice to Rahim for 120 taka"_s));
    EXPECT_TRUE(drafts().empty());
    ASSERT_TRUE(test::spinUntil([&] { return ctl.draftCount() == 0; }));
}

// Draft ids are the file's own: an answer that comes after the company's file was put
// away (a sign-out, a switch, a reset) neither takes a draft of that id from the file
// open now nor leaves the sentence there as a draft of its own, and frees the bar.
TEST_F(QuickEntryScreenServerTest, AnAnswerAfterTheFileWasPutAwayTouchesNoDraft)
{
    QuickEntryController ctl;
    test::wait(QuickEntryRepository::forCurrentDatabase().saveDraft(u"Sold rice to Rahim for 120 taka"_s));
    ASSERT_TRUE(test::spinUntil([&] { return ctl.draftCount() == 1; }));
    const qint64 id = drafts().front().id;

    // Answered: the draft of that id stays.
    standIn.inject({"POST", "/ai/parse-entry", 0, {}, 300, false, 1});
    auto resend = ctl.resendDraftAsync(id, u"Sold rice to Rahim for 120 taka"_s);
    ASSERT_TRUE(ctl.busy());
    ScopeTicket::endScope();
    test::wait(std::move(resend));
    EXPECT_FALSE(ctl.busy());
    ASSERT_EQ(drafts().size(), 1u);
    EXPECT_EQ(drafts().front().id, id);

    // Unreachable: the sentence does not become a draft of the file open now.
    standIn.inject({"POST", "/ai/parse-entry", 0, {}, 300, true, 1});
    auto sent = ctl.sendAsync(u"Paid rent 5000"_s);
    ASSERT_TRUE(ctl.busy());
    ScopeTicket::endSession();
    test::wait(std::move(sent));
    EXPECT_FALSE(ctl.busy());
    ASSERT_EQ(drafts().size(), 1u);
    EXPECT_EQ(drafts().front().entryText, u"Sold rice to Rahim for 120 taka"_s);
}

TEST_F(QuickEntryScreenServerTest, TheChatAnswersByKindAndSendsTheLastEightTurns)
{
    QuickEntryController ctl;
    const auto answer = [&](const char* json) {
        standIn.inject({"POST", "/ai/parse-entry", 200, QJsonObject{{u"data"_s, parsed(json)}}, 0, false, 1});
    };
    const auto kinds = [&] {
        QStringList out;
        for (const QVariant& m : ctl.messages())
            out << m.toMap().value(u"kind"_s).toString();
        return out;
    };
    const auto textAt = [&](qsizetype i) { return ctl.messages().at(i).toMap().value(u"text"_s).toString(); };

    // Spaces only: nothing goes and nothing shows.
    test::wait(ctl.sendAsync(u"   "_s));
    EXPECT_TRUE(ctl.messages().isEmpty());
    EXPECT_EQ(posts("/ai/parse-entry"), 0);

    // A question without its answer text was not understood: the hint and the examples.
    answer(R"({"intent":"question"})");
    test::wait(ctl.sendAsync(u" q0 "_s));
    EXPECT_EQ(kinds(), (QStringList{u"user"_s, u"text"_s, u"examples"_s}));
    EXPECT_EQ(textAt(0), u"q0"_s);
    EXPECT_EQ(textAt(1), tx(u"auto.could_not_understand_hint"_s));
    for (int i = 1; i <= 4; ++i) {
        answer(i % 2 ? R"({"intent":"contact_due","answer":"due"})" : R"({"intent":"question","answer":"yes"})");
        test::wait(ctl.sendAsync(u"q%1"_s.arg(i)));
    }
    answer(R"({"intent":"sale","confidence":"high","draft":{"paidNow":120,"paymentMethod":"cash",
        "items":[{"name":"rice","quantity":2,"unitPrice":60}]},"resolution":{"items":[{"candidates":[]}]}})");
    test::wait(ctl.sendAsync(u"sale"_s));
    ASSERT_EQ(kinds().last(), u"card"_s);
    standIn.inject({"POST", "/ai/parse-entry", 429, {}, 0, false, 1});
    test::wait(ctl.sendAsync(u"busy server"_s));
    EXPECT_EQ(textAt(ctl.messages().size() - 1), u"❌ "_s + tx(u"auto.too_many_requests"_s));

    // Fourteen turns with this one: the last eight go, the card gives none, the notices
    // go as the assistant's.
    answer(R"({"intent":"question","answer":"fine"})");
    test::wait(ctl.sendAsync(u"last"_s));
    QJsonArray history;
    for (const auto& r : server.requests())
        if (r.path == "/api/ai/parse-entry")
            history = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value(u"history"_s).toArray();
    const QStringList expected{u"user:q3"_s, u"assistant:due"_s, u"user:q4"_s, u"assistant:yes"_s, u"user:sale"_s,
        u"user:busy server"_s, u"assistant:❌ "_s + tx(u"auto.too_many_requests"_s), u"user:last"_s};
    QStringList sent;
    for (const QJsonValue& turn : history)
        sent << turn[u"role"_s].toString() + u':' + turn[u"text"_s].toString();
    EXPECT_EQ(sent, expected);

    // The card's written entry: its text in the chat, and a sync asked for.
    QSignalSpy written(&ctl, &QuickEntryController::entryWritten);
    auto* card = qobject_cast<EntryCardController*>(ctl.messages().at(kinds().indexOf(u"card"_s)).toMap().value(u"card"_s).value<QObject*>());
    ASSERT_TRUE(card);
    test::wait(card->confirmAsync());
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(syncControllerProvider().isSyncing());
    EXPECT_TRUE(textAt(ctl.messages().size() - 1).startsWith(u"✅ "_s)) << textAt(ctl.messages().size() - 1).toStdString();
    EXPECT_TRUE(card->isDone());
}

TEST_F(QuickEntryScreenServerTest, TheBarCountsEveryDraftAndListsTheThreeNewest)
{
    QuickEntryController ctl;
    for (int i = 1; i <= 4; ++i)
        test::wait(QuickEntryRepository::forCurrentDatabase().saveDraft(u"draft %1"_s.arg(i)));
    ASSERT_TRUE(test::spinUntil([&] { return ctl.draftCount() == 4; }));
    QStringList shown;
    for (const QVariant& d : ctl.firstDrafts())
        shown << d.toMap().value(u"text"_s).toString();
    EXPECT_EQ(shown, (QStringList{u"draft 4"_s, u"draft 3"_s, u"draft 2"_s}));
    ctl.discardDraft(ctl.firstDrafts().at(0).toMap().value(u"id"_s).toLongLong());
    ASSERT_TRUE(test::spinUntil([&] { return ctl.draftCount() == 3; }));
    EXPECT_EQ(ctl.firstDrafts().at(0).toMap().value(u"text"_s).toString(), u"draft 3"_s);
}

// A sale of rice to a party the server does not know yet.
ParseEntryResult saleToANewParty()
{
    return ParseEntryResult::fromJson(parsed(R"({"intent":"sale","confidence":"high",
        "draft":{"contactName":"Karim New","paidNow":120,"paymentMethod":"cash",
                 "items":[{"name":"rice","quantity":2,"unitPrice":60}]},
        "resolution":{"items":[{"candidates":[]}]}})"));
}

TEST_F(QuickEntryScreenServerTest, ARetriedCardUsesThePartyItCreated)
{
    const ParseEntryResult r = saleToANewParty();
    EntryCardController card(r);
    ASSERT_EQ(card.contactId(), u"__new__"_s);
    QSignalSpy failed(&card, &EntryCardController::entryFailed);
    QSignalSpy done(&card, &EntryCardController::entryDone);
    standIn.inject({"POST", "/accounting/invoices/quick-sale", 500, {}, 0, false, 1});
    test::wait(card.confirmAsync());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(posts("/accounting/contacts"), 1);
    test::wait(card.confirmAsync());
    ASSERT_EQ(done.size(), 1) << (failed.size() > 1 ? failed.last().at(0).toString().toStdString() : "");
    EXPECT_EQ(posts("/accounting/contacts"), 1) << "the party made by the first attempt is used again";
    EXPECT_EQ(posts("/accounting/invoices/quick-sale"), 2);
}

// A card holds the server ids of the company it was parsed under: once that session has
// ended (a sign-out, a switch), a confirm sends nothing, neither from a card left open
// nor from one whose party was being made as the session ended.
TEST_F(QuickEntryScreenServerTest, ACardWritesNothingOnceItsSessionHasEnded)
{
    const ParseEntryResult r = saleToANewParty();
    {
        EntryCardController card(r);
        QSignalSpy done(&card, &EntryCardController::entryDone);
        ScopeTicket::endSession();
        test::wait(card.confirmAsync());
        EXPECT_FALSE(card.busy());
        EXPECT_TRUE(done.isEmpty());
        EXPECT_EQ(posts("/accounting/contacts"), 0);
        EXPECT_EQ(posts("/accounting/invoices/quick-sale"), 0);
    }
    {
        EntryCardController card(r);
        QSignalSpy done(&card, &EntryCardController::entryDone);
        standIn.inject({"POST", "/accounting/contacts", 0, {}, 300, false, 1});
        auto confirm = card.confirmAsync();
        ASSERT_TRUE(card.busy());
        ScopeTicket::endSession();
        test::wait(std::move(confirm));
        EXPECT_FALSE(card.busy());
        EXPECT_TRUE(done.isEmpty());
        EXPECT_EQ(posts("/accounting/invoices/quick-sale"), 0);
    }
}

TEST_F(QuickEntryScreenServerTest, ThePaymentIdIsOneEncodedSegmentOfTheConfirmStep)
{
    QuickEntryRepository repo(*database);
    standIn.inject({"POST", "/accounting/payments", 201,
        QJsonObject{{u"data"_s, QJsonObject{{u"id"_s, u"pay/7 ?x"_s}}}}, 0, false, 1});
    // The stand-in knows no such record, so the confirm step itself may fail: only its address counts here.
    test::wait(repo.confirmPayment(u"k1"_s, std::nullopt, std::nullopt, u"c1"_s, u"2026-12-14"_s, true, 200,
        std::nullopt, u"cash"_s));
    std::string confirm;
    for (const auto& q : server.requests())
        if (q.rawPath.find("/confirm") != std::string::npos)
            confirm = q.rawPath;
    EXPECT_EQ(confirm, "/api/accounting/payments/pay%2F7%20%3Fx/confirm");
}

} } // namespace brovan::quick_entry_test
