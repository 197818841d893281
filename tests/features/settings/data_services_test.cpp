// The data services of the settings area against the loopback stand-in: the three
// imports' forms and strict answers, the export's naming, saving and time-outs, the
// audit log and tickets readers, and the business-data reset with its refusal while
// rows are unsent and the forced sync that empties this device afterwards.
#include "app/session_wiring.h"
#include "core/auth/session_hooks.h"
#include "core/auth/token_store.h"
#include "core/database/scope_ticket.h"
#include "core/export/report_exporter.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/sync_provider.h"
#include "core/sync/status/sync_controller.h"
#include "core/ui/snack_bus.h"
#include "core/utils/business_day.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/settings/data/data_import_api.h"
#include "features/settings/data/data_services_api.h"
#include "features/settings/providers/data_pages_controllers.h"

#include <QCryptographicHash>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace data_services_test {

using namespace brovan::test;

class DataServicesTest : public CatalogueTest {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = platform->directories().documents() + u"/"_s + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    template <typename T>
    std::exception_ptr failureOf(QCoro::Task<T> task)
    {
        std::exception_ptr error;
        wait([](QCoro::Task<T> t, std::exception_ptr& out) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
                out = std::current_exception();
            }
        }(std::move(task), error));
        return error;
    }
    size_t pulls() { return server.requestsTo("GET", "/api/sync/pull").size(); }
};

TEST_F(DataServicesTest, ImportFormsCarryTheirFieldsInOrderAndTheFileStreamedUnderItsName)
{
    EXPECT_EQ(DataImportApi::openingBalanceFields(u"2024-03-05"_s), (ContactImportApi::FormFields{{u"asOfDate"_s, u"2024-03-05"_s}}));
    EXPECT_EQ(DataImportApi::tallyFields(), (ContactImportApi::FormFields{{u"dryRun"_s, u"false"_s}}));
    EXPECT_EQ(ContactImportApi::partTypeFor(u"a.csv"_s), "text/csv");
    EXPECT_EQ(ContactImportApi::partTypeFor(u"a.xml"_s), "application/xml");
    EXPECT_EQ(ContactImportApi::partTypeFor(u"a.unknownext"_s), "application/octet-stream");

    const QByteArray csv = "name,price\nChal,60\nDal,120\n";
    const QString path = writeFile(u"stock.csv"_s, csv);
    const ImportOutcome products = wait(DataImportApi::importProducts(u"পণ্য.csv"_s, path));
    EXPECT_EQ(products.imported, 2);
    const auto sent = server.requestsTo("POST", "/api/data-import/products");
    ASSERT_EQ(sent.size(), 1u);
    const auto file = sent[0].parts.find("file");
    ASSERT_NE(file, sent[0].parts.end());
    EXPECT_EQ(file->second.filename, "পণ্য.csv");
    EXPECT_EQ(file->second.contentType, "text/csv");
    EXPECT_EQ(QByteArray::fromStdString(file->second.content), csv);

    const OpeningBalanceOutcome opening = wait(DataImportApi::importOpeningBalances(u"2024-03-05"_s, u"ob.csv"_s, path));
    EXPECT_EQ(opening.linesImported, 2);
    const auto ob = server.requestsTo("POST", "/api/data-import/opening-balances");
    ASSERT_EQ(ob.size(), 1u);
    EXPECT_EQ(ob[0].parts.find("asOfDate")->second.content, "2024-03-05");

    const QString xml = writeFile(u"tally.xml"_s, "<ENVELOPE/>");
    wait(DataImportApi::importFromTally(u"tally.xml"_s, xml));
    const auto tally = server.requestsTo("POST", "/api/data-import/tally");
    ASSERT_EQ(tally.size(), 1u);
    EXPECT_EQ(tally[0].parts.find("dryRun")->second.content, "false");
    EXPECT_EQ(tally[0].parts.find("file")->second.contentType, "application/xml");
}

// The stand-in's form parser keeps no wire order, so the order is read here from the
// raw bytes: a bare loopback listener takes one request whole and answers "{}".
class RawFormCatcher {
public:
    RawFormCatcher()
    {
        listener.listen(QHostAddress::LocalHost);
        QObject::connect(&listener, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = listener.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                raw += socket->readAll();
                const qsizetype headEnd = raw.indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                const QByteArray head = raw.left(headEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                if (at < 0)
                    return;
                const qsizetype lineEnd = head.indexOf("\r\n", at);
                const qsizetype length = head.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toLongLong();
                if (raw.size() - headEnd - 4 < length)
                    return;
                body = raw.mid(headEnd + 4, length);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
                socket->disconnectFromHost();
            });
        });
    }
    QString url() const { return u"http://127.0.0.1:%1/form"_s.arg(listener.serverPort()); }
    QTcpServer listener;
    QByteArray raw;
    QByteArray body;
};

TEST_F(DataServicesTest, ImportFormFieldsGoOnTheWireInTheirOrderBeforeTheFile)
{
    const QByteArray csv = "account_code,debit,credit\n1110,5,0\n";
    const QString path = writeFile(u"ob.csv"_s, csv);
    const std::vector<std::pair<ContactImportApi::FormFields, QByteArray>> cases = {
        {DataImportApi::openingBalanceFields(u"2024-03-05"_s), "name=\"asOfDate\"\r\n\r\n2024-03-05\r\n"},
        {DataImportApi::tallyFields(), "name=\"dryRun\"\r\n\r\nfalse\r\n"},
        {ContactImportApi::FormFields{{u"defaultType"_s, u"customer"_s}}, "name=\"defaultType\"\r\n\r\ncustomer\r\n"},
    };
    for (const auto& [fields, fieldBytes] : cases) {
        RawFormCatcher catcher;
        wait(ContactImportApi::uploadImportForm(catcher.url(), fields, u"ob.csv"_s, path));
        const qsizetype field = catcher.body.indexOf(fieldBytes);
        const qsizetype file = catcher.body.indexOf("name=\"file\"; filename=\"ob.csv\"");
        ASSERT_GE(field, 0) << catcher.body.constData();
        ASSERT_GT(file, field) << catcher.body.constData();
        EXPECT_GT(catcher.body.indexOf("Content-Type: text/csv", file), file);
        EXPECT_GT(catcher.body.indexOf(csv, file), file);
        // No token goes to an address other than the company server's.
        EXPECT_FALSE(catcher.raw.toLower().contains("authorization:"));
    }
}

TEST_F(DataServicesTest, ImportAnswersAreReadStrictlyEnvelopedOrBare)
{
    const QString path = writeFile(u"t.xml"_s, "<x/>");
    const auto tallyAnswer = [&](const QJsonValue& body) {
        server.on("POST", "/api/data-import/tally", ScriptedResponse::json(body));
        return wait(DataImportApi::importFromTally(u"t.xml"_s, path));
    };
    const TallyImportOutcome wrapped = tallyAnswer(QJsonObject{{u"data"_s, QJsonObject{{u"contacts"_s, 3}, {u"products"_s, 5}}}});
    const TallyImportOutcome bare = tallyAnswer(QJsonObject{{u"contacts"_s, 3}, {u"products"_s, 5}});
    EXPECT_EQ(wrapped.contacts, 3);
    EXPECT_EQ(bare.contacts, 3);
    EXPECT_EQ(bare.products, 5);
    EXPECT_EQ(tallyAnswer(QJsonObject{{u"contacts"_s, 2.9}, {u"products"_s, QJsonValue()}}).contacts, 2);

    server.on("POST", "/api/data-import/tally", ScriptedResponse::json(QJsonObject{{u"contacts"_s, u"3"_s}}));
    EXPECT_NE(failureOf(DataImportApi::importFromTally(u"t.xml"_s, path)), nullptr);
    server.on("POST", "/api/data-import/tally", ScriptedResponse::json(QJsonArray{1, 2}));
    EXPECT_NE(failureOf(DataImportApi::importFromTally(u"t.xml"_s, path)), nullptr);

    const OpeningBalanceOutcome ob = OpeningBalanceOutcome::fromJson(QJsonObject{{u"skippedUnknownCodes"_s, QJsonArray{1190, u"9999"_s}},
        {u"replaced"_s, u"true"_s}, {u"journalEntryId"_s, 42}, {u"totalDebit"_s, 10.5}});
    EXPECT_EQ(ob.skippedUnknownCodes, (QStringList{u"1190"_s, u"9999"_s}));
    EXPECT_FALSE(ob.replaced);
    EXPECT_EQ(ob.journalEntryId, u"42"_s);
    EXPECT_EQ(ob.totalDebit, 10.5);
    EXPECT_FALSE(ob.totalCredit.has_value());
    EXPECT_TRUE(OpeningBalanceOutcome::fromJson({}).skippedUnknownCodes.isEmpty());
    EXPECT_THROW(OpeningBalanceOutcome::fromJson(QJsonObject{{u"totalDebit"_s, u"5"_s}}), ImportFormatError);
    EXPECT_THROW(OpeningBalanceOutcome::fromJson(QJsonObject{{u"skippedUnknownCodes"_s, u"1190"_s}}), ImportFormatError);
}

TEST_F(DataServicesTest, ErrorMessageTakesTheServersMessageOfAnyKindElseTheFailuresText)
{
    const QString path = writeFile(u"t.xml"_s, "<x/>");
    struct Case {
        ScriptedResponse answer;
        QString expected; // empty: the client's own description
    };
    const std::vector<Case> cases = {
        {ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"bad file"_s}}), u"bad file"_s},
        {ScriptedResponse::json(400, QJsonObject{{u"message"_s, QJsonArray{u"a"_s, u"b"_s}}}), u"[\"a\",\"b\"]"_s},
        {ScriptedResponse::json(400, QJsonObject{{u"message"_s, 12}}), u"12"_s},
        {ScriptedResponse::json(400, QJsonObject{{u"message"_s, QJsonValue()}}), {}},
        {ScriptedResponse::text(502, "<html>gateway</html>", "text/html"), {}},
    };
    for (const Case& c : cases) {
        server.on("POST", "/api/data-import/tally", c.answer);
        const std::exception_ptr e = failureOf(DataImportApi::importFromTally(u"t.xml"_s, path));
        ASSERT_NE(e, nullptr);
        const QString text = DataImportApi::errorMessage(e);
        if (c.expected.isEmpty()) {
            try {
                std::rethrow_exception(e);
            } catch (const ApiError& api) {
                EXPECT_EQ(text, api.description());
            }
        } else
            EXPECT_EQ(text, c.expected);
    }
    server.on("POST", "/api/data-import/tally", ScriptedResponse::json(QJsonObject{{u"contacts"_s, u"x"_s}}));
    EXPECT_FALSE(DataImportApi::errorMessage(failureOf(DataImportApi::importFromTally(u"t.xml"_s, path))).isEmpty());
}

TEST_F(DataServicesTest, ThreeOfTheFourCardsSyncAfterTheirImport)
{
    grantOnly({u"settings.manage"_s});
    DataImportController page;
    const QString csv = writeFile(u"p.csv"_s, "name\nChal\n");
    const QString xml = writeFile(u"t.xml"_s, "<x/>");
    for (const auto& [card, file, syncs] : std::vector<std::tuple<QString, QString, bool>>{
             {u"products"_s, csv, true}, {u"contacts"_s, csv, true}, {u"opening"_s, csv, false}, {u"tally"_s, xml, true}}) {
        const size_t before = pulls();
        wait(page.importPath(card, file));
        const QVariantMap state = page.cards().value(card).toMap();
        EXPECT_TRUE(state.value(u"hasResult"_s).toBool()) << qPrintable(card + state.value(u"error"_s).toString());
        EXPECT_FALSE(state.value(u"busy"_s).toBool());
        EXPECT_EQ(pulls() > before, syncs) << qPrintable(card);
    }
    // The product the import made came home through that sync.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM products WHERE name = 'Chal'"_s).toInt(), 1);

    // A failure shows under the card; a cancelled second attempt leaves it there.
    server.on("POST", "/api/data-import/products", ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"no rows"_s}}));
    wait(page.importPath(u"products"_s, csv));
    const QString error = page.cards().value(u"products"_s).toMap().value(u"error"_s).toString();
    EXPECT_TRUE(error.contains(u"no rows"_s));
    wait(page.pickAndImportAsync(u"products"_s)); // the fake dialog's empty queue cancels
    EXPECT_EQ(page.cards().value(u"products"_s).toMap().value(u"error"_s).toString(), error);

    grantOnly({u"settings.view"_s});
    const size_t sentBefore = server.requestsTo("POST", "/api/data-import/tally").size();
    wait(page.importPath(u"tally"_s, xml));
    EXPECT_EQ(server.requestsTo("POST", "/api/data-import/tally").size(), sentBefore);
}

// An import answered after its session ended (a sign-out, another sign-in, a switch of
// company) is the old company's: its counts are not shown on the page of whoever is at
// the machine now, no failure of it is told there, and no sync of the new session is
// started for it.
TEST_F(DataServicesTest, AnImportAnsweredAfterItsSessionEndedShowsNothingAndSyncsNothing)
{
    grantOnly({u"settings.manage"_s});
    const QString csv = writeFile(u"p.csv"_s, "name\nChal\n");
    // An outcome, then a refusal, each answered once the session has ended.
    for (ScriptedResponse answer : {ScriptedResponse::json(QJsonObject{{u"total"_s, 1}, {u"imported"_s, 1}}),
             ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"no rows"_s}})}) {
        SCOPED_TRACE(answer.status);
        answer.delayMs = 300;
        server.on("POST", "/api/data-import/products", answer);
        DataImportController page;
        const size_t before = pulls();
        QTimer::singleShot(100, [] { ScopeTicket::endSession(); });
        wait(page.importPath(u"products"_s, csv));
        const QVariantMap state = page.cards().value(u"products"_s).toMap();
        EXPECT_FALSE(state.value(u"hasResult"_s).toBool()) << qPrintable(state.value(u"summary"_s).toString());
        EXPECT_TRUE(state.value(u"error"_s).toString().isEmpty()) << qPrintable(state.value(u"error"_s).toString());
        EXPECT_FALSE(state.value(u"busy"_s).toBool());
        EXPECT_EQ(pulls(), before);
    }
}

// On a Bengali page an import's outcome is written in the page's digits: its counts,
// the rows it repaired and the row numbers of its failures, for every card.
TEST_F(DataServicesTest, ImportOutcomesAreWrittenInThePageDigits)
{
    grantOnly({u"settings.manage"_s});
    const QString csv = writeFile(u"p.csv"_s, "name\nChal\n");
    const QString xml = writeFile(u"t.xml"_s, "<x/>");
    const QJsonObject bulk{{u"total"_s, 1234}, {u"imported"_s, 1200}, {u"skipped"_s, 25}, {u"repaired"_s, 3},
        {u"failed"_s, 9}, {u"failures"_s, QJsonArray{QJsonObject{{u"row"_s, 17}, {u"name"_s, u"Dal"_s}, {u"reason"_s, u"bad"_s}}}}};
    server.on("POST", "/api/data-import/products", ScriptedResponse::json(bulk));
    server.on("POST", "/api/data-import/opening-balances",
        ScriptedResponse::json(QJsonObject{{u"linesImported"_s, 12}, {u"total"_s, 15}}));
    server.on("POST", "/api/data-import/tally", ScriptedResponse::json(QJsonObject{{u"contacts"_s, 41}, {u"products"_s, 75}}));
    const test::LanguageScope bengali(u"bn"_s);
    DataImportController page;
    static const QRegularExpression latin(u"[0-9]"_s);
    for (const auto& [card, file] : std::vector<std::pair<QString, QString>>{
             {u"products"_s, csv}, {u"opening"_s, csv}, {u"tally"_s, xml}}) {
        SCOPED_TRACE(card.toStdString());
        wait(page.importPath(card, file));
        const QVariantMap state = page.cards().value(card).toMap();
        ASSERT_TRUE(state.value(u"hasResult"_s).toBool()) << qPrintable(state.value(u"error"_s).toString());
        QStringList shown{state.value(u"summary"_s).toString(), state.value(u"repaired"_s).toString()};
        shown << state.value(u"failures"_s).toStringList();
        for (const QString& text : shown)
            EXPECT_FALSE(text.contains(latin)) << qPrintable(text);
        EXPECT_TRUE(shown.first().contains(u"১"_s)) << qPrintable(shown.first());
    }
}

// A switch of language while the import page shows an outcome, or the tickets page its
// tickets, tells the page: the outcome's words and digits and the tickets' status and
// kind are drawn again in the new language, not left in the one they were made in.
TEST_F(DataServicesTest, TheImportOutcomeAndTheTicketsFollowASwitchOfLanguage)
{
    grantOnly({u"settings.manage"_s});
    const QString xml = writeFile(u"t.xml"_s, "<x/>");
    server.on("POST", "/api/data-import/tally", ScriptedResponse::json(QJsonObject{{u"contacts"_s, 41}, {u"products"_s, 75}}));
    server.on("GET", "/api/support/tickets",
        ScriptedResponse::json(QJsonArray{QJsonObject{{u"subject"_s, u"Printer"_s}, {u"status"_s, u"open"_s},
            {u"type"_s, u"billing"_s}, {u"createdAt"_s, u"2025-01-15T08:30:00Z"_s}}}));
    const test::LanguageScope bengali(u"bn"_s);
    DataImportController import;
    wait(import.importPath(u"tally"_s, xml));
    ASSERT_TRUE(import.cards().value(u"tally"_s).toMap().value(u"hasResult"_s).toBool());
    SupportTicketsController tickets;
    wait(tickets.load());
    ASSERT_EQ(tickets.tickets().size(), 1);
    const QString bengaliStatus = tickets.tickets().at(0).toMap().value(u"statusLabel"_s).toString();

    QSignalSpy importTold(&import, &DataImportController::stateChanged);
    QSignalSpy ticketsTold(&tickets, &SupportTicketsController::stateChanged);
    Localization::instance().setLanguage(u"en"_s);
    EXPECT_GE(importTold.count(), 1) << "the import page is not told";
    EXPECT_GE(ticketsTold.count(), 1) << "the tickets page is not told";
    const QString summary = import.cards().value(u"tally"_s).toMap().value(u"summary"_s).toString();
    EXPECT_TRUE(summary.contains(u"41"_s)) << qPrintable(summary);
    const QString status = tickets.tickets().at(0).toMap().value(u"statusLabel"_s).toString();
    EXPECT_NE(status, bengaliStatus);
}

// A bulk import whose answer is lost or late: the server stored the rows, the user
// imports the same file again, and the rows are stored once. Contacts and products alike.
TEST_F(DataServicesTest, AnImportWhoseAnswerIsLostOrLateIsStoredOnceWhenTheSameFileGoesAgain)
{
    grantOnly({u"settings.manage"_s});
    const QString csv = writeFile(u"three.csv"_s, "name\nChal\nDal\nTel\n");
    const auto held = [&](const std::string& collection) {
        int n = 0;
        for (const auto& r : standIn.records(collection))
            n += QStringList{u"Chal"_s, u"Dal"_s, u"Tel"_s}.contains(r.body.value(u"name"_s).toString()) ? 1 : 0;
        return n;
    };
    struct Case {
        QString card;
        std::string route, collection;
        bool late; // the answer comes after the answer time; else the connection is cut
    };
    for (const Case& c : {Case{u"products"_s, "/data-import/products", "/inventory/products", true},
             Case{u"contacts"_s, "/data-import/contacts", "/accounting/contacts", true},
             Case{u"products"_s, "/data-import/products", "/inventory/products", false},
             Case{u"contacts"_s, "/data-import/contacts", "/accounting/contacts", false}}) {
        SCOPED_TRACE(c.card.toStdString() + (c.late ? " late" : " cut"));
        server.clearRequests();
        const int before = held(c.collection);
        // A small file may take three receive times: 3 s here, long enough for a prompt
        // answer on a busy machine; the late answer comes at 9 s.
        ApiClient::instance().setTimeouts(2000, 1000);
        DataImportController page;
        standIn.inject({"POST", c.route, 0, {}, c.late ? 9000 : 0, !c.late});
        wait(page.importPath(c.card, csv));
        const QVariantMap first = page.cards().value(c.card).toMap();
        EXPECT_EQ(first.value(u"error"_s).toString(), Localization::instance().t(u"auto.import_unanswered"_s));
        EXPECT_EQ(held(c.collection) - before, 3);

        wait(page.importPath(c.card, csv));
        const QVariantMap second = page.cards().value(c.card).toMap();
        EXPECT_TRUE(second.value(u"hasResult"_s).toBool()) << qPrintable(second.value(u"error"_s).toString());
        EXPECT_EQ(held(c.collection) - before, 3);
        const auto sent = server.requestsTo("POST", "/api" + c.route);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_FALSE(sent[0].header("x-client-request-id").isEmpty());
        EXPECT_EQ(sent[0].header("x-client-request-id"), sent[1].header("x-client-request-id"));

        // Settled: the next import of the file is a new one, under a new id.
        wait(page.importPath(c.card, csv));
        const auto third = server.requestsTo("POST", "/api" + c.route);
        ASSERT_EQ(third.size(), 3u);
        EXPECT_NE(third[2].header("x-client-request-id"), third[0].header("x-client-request-id"));
    }
}

// The file edited after an import in doubt is a new import under a new id (its content
// differs), and the earlier upload, which can never go again as it went, is no longer
// held: nothing is left in doubt for the quit question once the new one is answered.
TEST_F(DataServicesTest, AFileEditedAfterAnImportInDoubtIsANewImportAndLetsTheOldOneGo)
{
    grantOnly({u"settings.manage"_s});
    ApiClient::instance().setTimeouts(2000, 1000);
    DataImportController page;
    const QString csv = writeFile(u"edited.csv"_s, "name\nChal\nDal\n");
    standIn.inject({"POST", "/data-import/contacts", 0, {}, 0, true});
    wait(page.importPath(u"contacts"_s, csv));
    ASSERT_TRUE(MoneyWrites::heldUnder(u"upload|"_s));

    writeFile(u"edited.csv"_s, "name\nChal\nDal\nTel\n");
    wait(page.importPath(u"contacts"_s, csv));
    const QVariantMap state = page.cards().value(u"contacts"_s).toMap();
    EXPECT_TRUE(state.value(u"hasResult"_s).toBool()) << qPrintable(state.value(u"error"_s).toString());
    const auto sent = server.requestsTo("POST", "/api/data-import/contacts");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].header("x-client-request-id"), sent[0].header("x-client-request-id"));
    EXPECT_FALSE(MoneyWrites::heldUnder(QString()));
}

TEST_F(DataServicesTest, AnImportAnswerMayTakeTheTimeItsFileNeedsAndNoConnectionIsToldApart)
{
    grantOnly({u"settings.manage"_s});
    DataImportController page;
    // Receive time 400 ms: a small file's answer may take 1.2 s, a file of 600 KiB 2 s,
    // none more than 45 receive times.
    ApiClient::instance().setTimeouts(2000, 400);
    EXPECT_EQ(ApiClient::instance().uploadAnswerTimeMs(1000), 1200);
    EXPECT_EQ(ApiClient::instance().uploadAnswerTimeMs(600 * 1024), 2000);
    EXPECT_EQ(ApiClient::instance().uploadAnswerTimeMs(qint64(1) << 40), 45 * 400);
    // An answer later than the receive time but within the file's answer time is taken:
    // 3 s after a receive time of 1.5 s, 1.5 s before the small file's 4.5 s run out.
    ApiClient::instance().setTimeouts(2000, 1500);
    const QString csv = writeFile(u"two.csv"_s, "name\nChal\nDal\n");
    standIn.inject({"POST", "/data-import/products", 0, {}, 3000});
    wait(page.importPath(u"products"_s, csv));
    QVariantMap state = page.cards().value(u"products"_s).toMap();
    EXPECT_TRUE(state.value(u"hasResult"_s).toBool()) << qPrintable(state.value(u"error"_s).toString());

    // A server that is not there took nothing: the text says so, not "may have stored it".
    ASSERT_TRUE(server.goAway());
    wait(page.importPath(u"products"_s, csv));
    ASSERT_TRUE(server.comeBack());
    state = page.cards().value(u"products"_s).toMap();
    const QString noConnection = Localization::instance().t(u"auto.import_no_connection"_s);
    EXPECT_EQ(state.value(u"error"_s).toString(), noConnection);
}

TEST_F(DataServicesTest, TemplatesStartAsTheirReadersExpect)
{
    const QByteArray opening = DataImportController::openingBalanceTemplate();
    EXPECT_EQ(opening.size(), 52);
    EXPECT_TRUE(opening.startsWith("account_code"));
    EXPECT_FALSE(opening.contains('\r'));
    DataImportController page;
    const QString dir = platform->directories().documents();
    platform->dialogs->answers = {dir + u"/p.csv"_s, dir + u"/c.csv"_s, dir + u"/o.csv"_s};
    wait(page.downloadTemplateAsync(u"products"_s));
    wait(page.downloadTemplateAsync(u"contacts"_s));
    wait(page.downloadTemplateAsync(u"opening"_s));
    const auto bytes = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_TRUE(bytes(dir + u"/p.csv"_s).startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes(dir + u"/c.csv"_s).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes(dir + u"/o.csv"_s), opening);
    ASSERT_EQ(platform->dialogs->asked.size(), 3);
    EXPECT_EQ(platform->dialogs->asked[1].suggestedName, u"customers-template.csv"_s);
}

// A template that could not be written (a full disk: the bytes fail as they reach it)
// says so, and never "saved" over a file that holds nothing.
TEST_F(DataServicesTest, AnOpeningTemplateThatCannotBeWrittenShowsTheFailure)
{
    if (!QFileInfo(u"/dev/full"_s).isWritable())
        GTEST_SKIP() << "no /dev/full to stand for a full disk";
    DataImportController page;
    QSignalSpy notices(&page, &FormController::notice);
    platform->dialogs->answers = {u"/dev/full"_s};
    wait(page.downloadTemplateAsync(u"opening"_s));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.at(0).at(1).toString(), u"error"_s);
    EXPECT_NE(notices.at(0).at(0).toString(), Localization::instance().t(u"auto.template_saved"_s));
}

TEST_F(DataServicesTest, ExportFileNameFromTheQuotedContentDisposition)
{
    const std::pair<const char*, const char*> cases[] = {
        {"attachment; filename=\"company-2025.json\"", "company-2025.json"},
        {"attachment; filename=company.json", "brovanbd-export.json"},
        {"", "brovanbd-export.json"},
        {"attachment; filename=\"\"", "brovanbd-export.json"},
        {"attachment; filename=\"first.json\"; filename=\"second.json\"", "first.json"},
        {"attachment; FILENAME=\"upper.json\"", "brovanbd-export.json"},
    };
    for (const auto& [header, name] : cases)
        EXPECT_EQ(DataServices::exportFileName(header), QString::fromUtf8(name)) << header;
    // The name a server gives never steps out of the chosen folder.
    EXPECT_FALSE(ReportExporter::safeFilename(DataServices::exportFileName("attachment; filename=\"../../etc/x:y.json\"")).contains(u'/'));
}

TEST_F(DataServicesTest, ExportSavesTheBodyByteForByteUnderASafeName)
{
    SnackBus::instance().attach();
    QByteArray body;
    for (int i = 0; i < 5000; ++i)
        body += "{\"row\":" + QByteArray::number(i) + ",\"text\":\"\xE0\xA6\x9A\xE0\xA6\xBE\xE0\xA6\xB2\"}\n";
    ScriptedResponse answer = ScriptedResponse::text(200, body.toStdString(), "application/json; charset=utf-8");
    answer.headers.emplace_back("Content-Disposition", "attachment; filename=\"shop/2025:all.json\"");
    server.on("GET", "/api/settings/export", answer);
    const QString target = platform->directories().documents() + u"/saved.json"_s;
    platform->dialogs->answers = {target};
    ExportDataController page;
    const QString saved = wait(page.downloadAsync());
    EXPECT_EQ(saved, target) << qPrintable(SnackBus::instance().lastText());
    ASSERT_FALSE(platform->dialogs->asked.isEmpty());
    const QString proposed = platform->dialogs->asked.last().suggestedName;
    EXPECT_FALSE(QFileInfo(proposed).fileName().contains(u':'));
    EXPECT_TRUE(proposed.endsWith(u".json"_s));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), QCryptographicHash::hash(body, QCryptographicHash::Sha256));
    EXPECT_FALSE(page.busy());

    // A dismissed dialog says nothing and returns the button.
    const int asked = int(platform->dialogs->asked.size());
    EXPECT_TRUE(wait(page.downloadAsync()).isEmpty());
    EXPECT_EQ(platform->dialogs->asked.size(), asked + 1);
    EXPECT_FALSE(page.busy());

    // An empty body fails and no dialog opens.
    server.on("GET", "/api/settings/export", ScriptedResponse::text(200, "", "application/json; charset=utf-8"));
    EXPECT_TRUE(wait(page.downloadAsync()).isEmpty());
    EXPECT_EQ(platform->dialogs->asked.size(), asked + 1);
    EXPECT_TRUE(SnackBus::instance().lastText().contains(Localization::instance().t(u"auto.server_sent_empty_file"_s)));
    SnackBus::instance().detach();
}

// The export is all of one company's data: when the session it was asked in ends while
// the body still arrives (a sign-out, another sign-in, a switch of company), the file
// is not offered for saving to whoever is at the machine then, and nothing of it stays.
TEST_F(DataServicesTest, AnExportThatOutlivesItsSessionIsNotOffered)
{
    SnackBus::instance().attach();
    ScriptedResponse slow;
    for (int i = 0; i < 4; ++i)
        slow.chunks.push_back(std::string(100, char('a' + i)));
    slow.chunkDelayMs = 150;
    server.on("GET", "/api/settings/export", slow);
    const QString target = platform->directories().documents() + u"/late.json"_s;
    platform->dialogs->answers = {target};
    const int asked = int(platform->dialogs->asked.size());
    ExportDataController page;
    QTimer::singleShot(200, [] { ScopeTicket::endSession(); });
    EXPECT_TRUE(wait(page.downloadAsync()).isEmpty());
    EXPECT_EQ(platform->dialogs->asked.size(), asked);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(QDir(ReportExporter::exportsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(page.busy());
    EXPECT_FALSE(SnackBus::instance().showing());
    SnackBus::instance().detach();
}

// An export that fails once its session has ended (a sign-out, another sign-in or a
// switch of company while the server was still at it) is told to nobody: the next user
// at the machine sees no "export failed" of somebody else's export.
TEST_F(DataServicesTest, AnExportThatFailsAfterItsSessionEndedIsNotTold)
{
    SnackBus::instance().attach();
    ScriptedResponse refused = ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"export broke"_s}});
    refused.delayMs = 400;
    // Idle past the download's time-out of 500 ms after its first bytes.
    ScriptedResponse stalled;
    stalled.chunks = {"{\"a\":", "1}"};
    stalled.chunkDelayMs = 1500;
    const struct {
        const char* name;
        ScriptedResponse answer;
    } cases[] = {{"an error status", refused}, {"a download that stalls", stalled}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/api/settings/export", c.answer);
        platform->dialogs->answers = {platform->directories().documents() + u"/failed.json"_s};
        const int asked = int(platform->dialogs->asked.size());
        ExportDataController page;
        QTimer::singleShot(150, [] { ScopeTicket::endSession(); });
        EXPECT_TRUE(wait(page.downloadAsync(500)).isEmpty());
        EXPECT_EQ(platform->dialogs->asked.size(), asked);
        EXPECT_FALSE(page.busy());
        EXPECT_FALSE(SnackBus::instance().showing()) << qPrintable(SnackBus::instance().lastText());
    }
    // The same failure inside its session is told as before.
    server.on("GET", "/api/settings/export", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"export broke"_s}}));
    ExportDataController page;
    EXPECT_TRUE(wait(page.downloadAsync(2000)).isEmpty());
    EXPECT_TRUE(SnackBus::instance().showing());
    EXPECT_EQ(SnackBus::instance().lastKind(), u"error"_s);
    SnackBus::instance().detach();
}

// The real figures (60 s of a steady trickle succeeds, 21 s idle fails against 20 s)
// scaled by 1/20 so the suite stays quick: the rule is the same.
TEST_F(DataServicesTest, ExportTimeOutIsRearmedByEveryPiece)
{
    SnackBus::instance().attach();
    const QString target = platform->directories().documents() + u"/trickle.json"_s;
    ScriptedResponse trickle;
    for (int i = 0; i < 10; ++i)
        trickle.chunks.push_back(std::string(1000, char('a' + i)));
    trickle.chunkDelayMs = 300; // 3 s in all, never 1 s idle
    server.on("GET", "/api/settings/export", trickle);
    platform->dialogs->answers = {target};
    ExportDataController page;
    EXPECT_EQ(wait(page.downloadAsync(1000)), target) << qPrintable(SnackBus::instance().lastText());
    EXPECT_EQ(QFileInfo(target).size(), 10000);

    ScriptedResponse stall;
    stall.chunks = {"{\"a\":", "1}"};
    // Idle well past the time-out: a coarse timer may fire up to 5 % late.
    stall.chunkDelayMs = 1500;
    server.on("GET", "/api/settings/export", stall);
    platform->dialogs->answers = {target + u"2"_s};
    EXPECT_TRUE(wait(page.downloadAsync(1000)).isEmpty());
    EXPECT_TRUE(SnackBus::instance().lastText().contains(Localization::instance().t(u"auto.no_internet_connection"_s)))
        << qPrintable(SnackBus::instance().lastText());
    SnackBus::instance().detach();
}

TEST_F(DataServicesTest, AuditLogEnvelopesUsersTimesAndActionTones)
{
    const QJsonArray entries{QJsonObject{{u"userName"_s, u"Rahim"_s}, {u"userEmail"_s, u"r@x.co"_s}, {u"action"_s, u"CREATE"_s},
                                 {u"createdAt"_s, u"2025-01-15T08:30:00.000Z"_s}},
        7, u"skip"_s, QJsonValue(), QJsonObject{{u"userEmail"_s, u"k@x.co"_s}, {u"action"_s, u"login"_s}, {u"createdAt"_s, u"2025-01-15T08:30:00Z"_s}},
        QJsonObject{{u"action"_s, u"Update"_s}}};
    for (const QJsonValue& answer : {QJsonValue(entries), QJsonValue(QJsonObject{{u"data"_s, entries}}),
             QJsonValue(QJsonObject{{u"data"_s, QJsonObject{{u"data"_s, entries}}}})}) {
        server.on("GET", "/api/audit/logs", ScriptedResponse::json(answer));
        const auto list = wait(DataServices::fetchAuditLog());
        ASSERT_EQ(list.size(), 3);
        EXPECT_EQ(list[0].userShown(), u"Rahim"_s);
        EXPECT_EQ(list[0].time, u"2025-01-15 08:30:00"_s);
        EXPECT_EQ(list[1].userShown(), u"k@x.co"_s);
        EXPECT_EQ(list[1].time, u"2025-01-15 08:30:00Z"_s);
        EXPECT_EQ(list[2].userShown(), u"—"_s);
        EXPECT_EQ(list[2].time, QString());
    }
    EXPECT_EQ(server.requestsTo("GET", "/api/audit/logs").back().query.count("limit"), 1u);
    const std::pair<const char*, const char*> tones[] = {{"CREATE", "success"}, {"Create", "success"}, {"create", "success"},
        {"delete", "destructive"}, {"UPDATE", "primary"}, {"login", "muted"}};
    for (const auto& [action, tone] : tones)
        EXPECT_EQ(DataServices::auditActionTone(QString::fromLatin1(action)), QString::fromLatin1(tone));

    server.on("GET", "/api/audit/logs", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
    AuditLogController page;
    wait(page.load());
    EXPECT_EQ(page.loadError(), Localization::instance().t(u"auto.internet_required_audit_log"_s));
    server.on("GET", "/api/audit/logs", ScriptedResponse::json(QJsonObject{{u"data"_s, u"text"_s}}));
    wait(page.load());
    EXPECT_FALSE(page.loadError().isEmpty());
    EXPECT_NE(page.loadError(), Localization::instance().t(u"auto.internet_required_audit_log"_s));
}

TEST_F(DataServicesTest, TicketsListShapesLabelsAndLocalDates)
{
    const QJsonObject one{{u"subject"_s, u"Printer"_s}, {u"status"_s, u"in_progress"_s}, {u"type"_s, u"billing"_s},
        {u"createdAt"_s, u"2025-01-15T18:30:00Z"_s}, {u"adminReply"_s, u"  "_s}};
    const QJsonObject two{{u"status"_s, u"On Hold"_s}, {u"type"_s, u"sales"_s}, {u"adminReply"_s, u"Fixed"_s}};
    EXPECT_EQ(DataServices::ticketsFrom(ApiClient::unwrap(QJsonValue(QJsonObject{{u"data"_s, QJsonArray{one, two}}}))).size(), 2);
    EXPECT_EQ(DataServices::ticketsFrom(QJsonArray{one, two, 3}).size(), 2);
    EXPECT_TRUE(DataServices::ticketsFrom(ApiClient::unwrap(QJsonValue(QJsonObject{{u"data"_s, QJsonObject{{u"items"_s, QJsonArray()}}}}))).isEmpty());

    EXPECT_EQ(DataServices::ticketStatusStyle(u"in_progress"_s).colour, u"warning"_s);
    EXPECT_EQ(DataServices::ticketStatusStyle(u"open"_s).colour, u"#2196F3"_s);
    EXPECT_EQ(DataServices::ticketStatusStyle(u"On Hold"_s).label, u"On Hold"_s);
    EXPECT_EQ(DataServices::ticketStatusStyle(u"On Hold"_s).colour, u"muted"_s);
    EXPECT_EQ(DataServices::ticketTypeLabel(u"billing"_s), u"auto.ticket_type_billing"_s);
    EXPECT_EQ(DataServices::ticketTypeLabel(u"sales"_s), u"sales"_s);
    EXPECT_EQ(DataServices::ticketTypeLabel(u"Billing"_s), u"Billing"_s);

    const QJsonValue at(u"2025-01-15T18:30:00Z"_s);
    EXPECT_EQ(DataServices::ticketDateForm(at, QTimeZone("Asia/Dhaka")), u"16-01-2025"_s);
    EXPECT_EQ(DataServices::ticketDateForm(at, QTimeZone("America/New_York")), u"15-01-2025"_s);
    EXPECT_EQ(DataServices::ticketDateForm(QJsonValue(u"not a date"_s)), u"—"_s);
    EXPECT_EQ(DataServices::ticketDateForm(QJsonValue()), u"—"_s);

    const QVariantMap shown = SupportTicketsController::ticketView(one);
    EXPECT_FALSE(shown.value(u"hasReply"_s).toBool());
    const QVariantMap replied = SupportTicketsController::ticketView(two);
    EXPECT_TRUE(replied.value(u"hasReply"_s).toBool());
    EXPECT_TRUE(replied.value(u"replyDate"_s).toString().isEmpty());
    EXPECT_EQ(replied.value(u"statusLabel"_s).toString(), u"On Hold"_s);
}

// A ticket's day is the company's, as every other day the program shows, whatever zone
// the computer is set to: a ticket raised at 00:30 in Dhaka is of that day there.
TEST_F(DataServicesTest, TicketDatesAreTheCompanysDaysWhateverTheMachinesZone)
{
    struct Case {
        const char* company;
        const char* created;
        const char* shown;
    } cases[] = {
        {"Asia/Dhaka", "2025-01-15T18:30:00Z", "16-01-2025"},
        {"America/New_York", "2025-01-15T18:30:00Z", "15-01-2025"},
        {"Asia/Dhaka", "2025-01-15T17:59:00Z", "15-01-2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        BusinessDay::setZoneId(QString::fromLatin1(c.company));
        const QJsonObject ticket{{u"status"_s, u"open"_s}, {u"createdAt"_s, QString::fromLatin1(c.created)},
            {u"adminReply"_s, u"Done"_s}, {u"adminReplyAt"_s, QString::fromLatin1(c.created)}};
        const QVariantMap shown = SupportTicketsController::ticketView(ticket);
        EXPECT_EQ(shown.value(u"created"_s).toString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(shown.value(u"replyDate"_s).toString(), QString::fromLatin1(c.shown));
    }
    BusinessDay::setZoneId(QString::fromLatin1(BusinessDay::defaultZoneId));
}

TEST_F(DataServicesTest, TicketSubmitTrimsRefusesBlanksAndStartsOverAsGeneral)
{
    SupportTicketsController page;
    wait(page.load());
    EXPECT_FALSE(wait(page.submitAsync(u"   "_s, u"details"_s)));
    EXPECT_TRUE(server.requestsTo("POST", "/api/support/tickets").empty());
    page.setProperty("type", u"billing"_s);
    ASSERT_TRUE(wait(page.submitAsync(u"  Printer  "_s, u" stuck \n"_s)));
    const auto sent = server.requestsTo("POST", "/api/support/tickets");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json().object(), (QJsonObject{{u"subject"_s, u"Printer"_s}, {u"message"_s, u"stuck"_s}, {u"type"_s, u"billing"_s}}));
    EXPECT_EQ(page.property("type").toString(), u"general"_s);
    wait(page.load());
    EXPECT_EQ(page.tickets().size(), 1);
}

TEST_F(DataServicesTest, ResetMatchesTheSlugAndReadsTotalRows)
{
    struct Match {
        const char* typed;
        const char* slug;
        bool matches;
    };
    const Match matches[] = {{"  MyShop ", "myshop", true}, {"my shop", "myshop", false}, {"myshop2", "myshop", false},
        {"", "", false}, {"anything", "", false}};
    for (const Match& m : matches)
        EXPECT_EQ(DataServices::resetConfirmMatches(QString::fromUtf8(m.typed), QString::fromUtf8(m.slug)), m.matches) << m.typed;
    const std::pair<QJsonValue, const char*> rows[] = {
        {QJsonObject{{u"data"_s, QJsonObject{{u"totalRows"_s, 1234}}}}, "1234"}, {QJsonObject{{u"totalRows"_s, 5}}, "5"},
        {QJsonObject{{u"data"_s, QJsonValue()}, {u"totalRows"_s, 7}}, "7"}, {QJsonObject{{u"data"_s, QJsonObject()}}, "0"},
        {QJsonValue(u"ok"_s), "0"}};
    for (const auto& [body, count] : rows)
        EXPECT_EQ(DataServices::resetTotalRows(body), QString::fromLatin1(count));
}

TEST_F(DataServicesTest, ResetIsRefusedWithUnsentRowsAndWithoutTheKeyThenEmptiesThisDevice)
{
    const auto resets = [&] { return server.requestsTo("POST", "/api/settings/reset-business-data").size(); };
    SessionWiring::install();
    struct HooksBack {
        ~HooksBack() { SessionHooks::instance() = SessionHooks(); }
    } hooksBack;
    grantOnly({u"settings.view"_s});
    BusinessDataResetController page;
    EXPECT_EQ(page.tenantSlug(), u"shop"_s);
    EXPECT_FALSE(wait(page.resetAsync(u"shop"_s)));
    EXPECT_EQ(resets(), 0u);

    grantOnly({u"settings.manage"_s});
    EXPECT_FALSE(wait(page.resetAsync(u"shops"_s)));
    // A row made here and not yet sent would be pushed into the emptied company.
    const qint64 local = product(u"Unsent"_s);
    wait(database->transaction([local](DbConnection& c) {
        return SyncHelpers::enqueueCreate(c, u"Product"_s, local, QJsonObject{{u"name"_s, u"Unsent"_s}});
    }));
    QSignalSpy notices(&page, &FormController::notice);
    EXPECT_FALSE(wait(page.resetAsync(u"shop"_s)));
    EXPECT_EQ(resets(), 0u);
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.last().at(1).toString(), u"error"_s);
    exec(u"DELETE FROM sync_queues"_s);
    exec(u"DELETE FROM products"_s);
    // A count that fails refuses too, and leaves the page ready for another try.
    const auto counted = SessionHooks::instance().pendingUnsyncedCount;
    SessionHooks::instance().pendingUnsyncedCount = []() -> QCoro::Task<int> {
        throw std::runtime_error("database is locked");
        co_return 0;
    };
    EXPECT_FALSE(wait(page.resetAsync(u"shop"_s)));
    EXPECT_EQ(resets(), 0u);
    EXPECT_FALSE(page.busy());
    EXPECT_EQ(notices.last().at(1).toString(), u"error"_s);
    SessionHooks::instance().pendingUnsyncedCount = counted;

    // The server's rows came here through a pull; the reset's sync takes its signal.
    standIn.putRow("products", "srv-p1", QJsonObject{{u"name"_s, u"Pulled"_s}, {u"unit"_s, u"pcs"_s}});
    wait(syncControllerProvider().syncNow(true));
    ASSERT_EQ(value(u"SELECT COUNT(*) FROM products"_s).toInt(), 1);
    ASSERT_TRUE(wait(page.resetAsync(u" SHOP "_s)));
    const auto sent = server.requestsTo("POST", "/api/settings/reset-business-data");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json().object().value(u"confirm"_s).toString(), u"SHOP"_s);
    EXPECT_TRUE(page.resetDone());
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM products"_s).toInt(), 0);
}

}} // namespace brovan::data_services_test

namespace brovan { namespace data_services_test {

// Resizes the window until `measured` is `target` wide (the page's margins are fixed, so
// one step of the difference lands on it) and says whether it got there.
bool widenTo(QQuickWindow& window, QQuickItem* measured, int target)
{
    for (int i = 0; i < 4 && qRound(measured->width()) != target; ++i) {
        const qreal before = measured->width();
        window.resize(window.width() + target - qRound(measured->width()), window.height());
        // The next step is measured on the page laid out at this width.
        if (!QTest::qWaitFor([&] { return measured->width() != before; }, 30000))
            break;
    }
    return qRound(measured->width()) == target;
}

TEST_F(DataServicesTest, ImportCardsPairUpFrom720AndTheResetRowSplitsFrom480)
{
    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    window->resize(1000, 900);
    for (const char* type : {"DataImportScreen", "BusinessDataResetScreen"}) {
        QmlLoad load = loadQml(*engine, moduleQmlFile(QString::fromLatin1(type)));
        ASSERT_TRUE(load.ok()) << type << qPrintable(load.problems.join(u'\n'));
        auto* page = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_NE(page, nullptr);
        page->setParentItem(window->contentItem());
        page->setSize(window->size());
        QObject::connect(window.get(), &QQuickWindow::widthChanged, page, [page, w = window.get()] { page->setSize(w->size()); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const bool import = QByteArray(type) == "DataImportScreen";
        QQuickItem* measured = findItemNamed(page, import ? u"importCards"_s : u"resetZone"_s);
        QQuickItem* row = import ? measured : findItemNamed(page, u"resetConfirmRow"_s);
        ASSERT_TRUE(measured && row) << type;
        const int wide = import ? 720 : 480;
        for (const int width : {wide, wide - 1}) {
            ASSERT_TRUE(widenTo(*window, measured, width)) << type << " " << width;
            QList<QQuickItem*> cells;
            for (QQuickItem* child : row->childItems())
                if (child->isVisible())
                    cells << child;
            ASSERT_GE(cells.size(), 2) << type;
            const bool sideBySide = cells[1]->x() > cells[0]->x() + cells[0]->width() - 1;
            EXPECT_EQ(sideBySide, width == wide) << type << " at " << width;
            if (!import && width < wide)
                EXPECT_EQ(qRound(cells[1]->width()), qRound(row->width())) << "a button of full width";
        }
        page->setParentItem(nullptr);
    }
}

} } // namespace brovan::data_services_test
