// The statement client against the stand-in: the multipart upload, the file checks made
// before any request, the lenient readers of every answer, confirm, suggestions, the
// reconciliation figures, applying a match, the reconciled toggle and the error texts.
#include "core/sync/sync_test_env.h"

#include "core/l10n/localization.h"
#include "core/network/money_write.h"
#include "features/banking/data/bank_import_api.h"
#include "support/language_scope.h"

#include <QFile>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace bank_import_api_test {

// Expected texts are looked up by key in the running language, so the tests hold whatever the
// translations say. The args fill placeholders such as the status code.
QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// The message a failed call gave, or "" when it succeeded.
template <class T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        // Only a BankImportException is turned into text. An exception of another type passes
        // through and fails the calling test, which shows that the client let a raw error escape.
        wait(std::move(task));
    } catch (const BankImportException& e) {
        return e.message();
    }
    return {};
}

// The balances run on from an opening 5000, the balance SetUp gives the account: 5000 + 1500 =
// 6500, then - 300 = 6200, then + 2000 = 8200. The last two rows leave the reference cell empty,
// which the tests use for the missing reference.
const QByteArray kStatement = "date,description,debit,credit,balance,reference\n"
                              "2026-12-01,Deposit from Rahim,,1500,6500,DEP-1\n"
                              "2026-12-02,Cheque 1024,300,,6200,\n"
                              "2026-12-03,Cash in,,2000,8200,\n";

class BankImportApiTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        standIn.seedRecord("/banking/accounts", "ba-1", QJsonObject{{u"name"_s, u"City Bank"_s}, {u"currentBalance"_s, 5000}});
    }
    // Built with the fixture object, so before SetUp runs. It works on the shared ApiClient
    // instance.
    BankImportApi api{ApiClient::instance()};
    // Counts requests of whatever method whose raw path starts with "/api" plus the prefix. rfind
    // with position 0 can match only at the start, so a prefix found deeper in a path does not
    // count.
    size_t requestsUnder(const std::string& prefix)
    {
        size_t n = 0;
        for (const RecordedRequest& r : server.requests())
            if (r.rawPath.rfind("/api" + prefix, 0) == 0)
                ++n;
        return n;
    }
    // The requests whose path went out exactly so (percent-encoding kept).
    std::vector<RecordedRequest> sentAs(const std::string& method, const std::string& rawPath)
    {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.method == method && r.rawPath == rawPath)
                out.push_back(r);
        return out;
    }
    // Puts an answer in the {"data": ...} envelope. Applied twice it gives the double envelope
    // that the lenient reader is tested with.
    static QJsonObject wrapped(const QJsonValue& v) { return QJsonObject{{u"data"_s, v}}; }
};

TEST_F(BankImportApiTest, ThePreviewSendsOneFilePartFromBytesOrStreamedFromThePath)
{
    // An existing movement of the same day and amount comes back flagged.
    standIn.seedRecord("/banking/transactions", "bt-1",
        QJsonObject{{u"bankAccountId"_s, u"ba-1"_s}, {u"transactionDate"_s, u"2026-12-02T00:00:00.000"_s},
            {u"debitAmount"_s, 300}, {u"creditAmount"_s, 0}});
    // The upper-case extension is deliberate: the name must go out as given, while the content
    // type is still found to be text/csv.
    const ImportPreview fromBytes = wait(api.preview(u"ba-1"_s, kStatement, u"Statement.CSV"_s, std::nullopt, kStatement.size()));
    ASSERT_EQ(fromBytes.rows.size(), 3);
    // Only the cheque row matches the seeded movement: same day, 2026-12-02, and same debit, 300.
    // The other two rows differ in both.
    EXPECT_EQ(fromBytes.duplicates(), 1);
    EXPECT_TRUE(fromBytes.rows[1].isDuplicate);
    EXPECT_EQ(fromBytes.rows[1].reason, u"Already in the account"_s);
    EXPECT_EQ(fromBytes.rows[0].creditAmount, 1500);
    EXPECT_EQ(fromBytes.rows[0].runningBalance, 6500);
    EXPECT_EQ(fromBytes.rows[0].reference, u"DEP-1"_s);
    // An empty cell becomes no reference at all, not an empty text.
    EXPECT_FALSE(fromBytes.rows[1].reference.has_value());

    const QString path = platform->directories().documents() + u"/june.xlsx"_s;
    {
        // The inner scope closes the file, which flushes it, before its size is taken and the
        // client reads it from the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 not really a sheet");
    }
    // The stand-in reads CSV only and says so beside no rows: that text is the failure.
    EXPECT_EQ(failureOf(api.preview(u"ba-1"_s, std::nullopt, u"june.xlsx"_s, path, QFile(path).size())),
        u"Only CSV statements can be read here"_s);

    const auto uploads = server.requestsTo("POST", "/api/banking/accounts/ba-1/import/preview");
    ASSERT_EQ(uploads.size(), 2u);
    struct Expected {
        const char* filename;
        const char* type;
        QByteArray content;
    };
    const Expected expected[] = {{"Statement.CSV", "text/csv", kStatement},
        {"june.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "PK\x03\x04 not really a sheet"}};
    // The first upload came from bytes and the second from a path. Both must look alike on the
    // wire: a single part named "file" with its own name, type and unchanged content.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].filename);
        // Asserted rather than expected, because begin() on the next line may not be dereferenced
        // when there are no parts.
        ASSERT_EQ(uploads[i].parts.size(), 1u);
        const auto& part = uploads[i].parts.begin();
        EXPECT_EQ(part->first, "file");
        EXPECT_EQ(part->second.filename, expected[i].filename);
        EXPECT_EQ(part->second.contentType, expected[i].type);
        EXPECT_EQ(QByteArray::fromStdString(part->second.content), expected[i].content);
    }
    // The name and the stated size of 10 pass the checks, so this failure comes from having
    // neither bytes nor a path to read.
    EXPECT_EQ(failureOf(api.preview(u"ba-1"_s, std::nullopt, u"gone.csv"_s, std::nullopt, 10)),
        tr(u"bank_import.errors.file_unreadable"_s));
}

// One file name and size with the outcome expected. The same case is run against validateFile and
// against a whole preview call.
struct FileCase {
    const char* name;
    qint64 size;
    const char* key; // "" passes
};

// WithParamInterface is used instead of TestWithParam because the fixture already derives from a
// test class, and a second test base would clash.
class FileChecks : public BankImportApiTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileChecks, AreMadeBeforeAnyRequest)
{
    const FileCase c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    // An empty key gives an empty text, which is also what failureOf returns on success, so
    // passing and failing cases share one comparison.
    const QString expected = *c.key ? tr(QString::fromUtf8(c.key)) : QString();
    QString thrown;
    try {
        // validateFile throws directly and needs no task, so it is tried alone first. The preview
        // below must then refuse with the same text.
        BankImportApi::validateFile(name, c.size);
    } catch (const BankImportException& e) {
        thrown = e.message();
    }
    EXPECT_EQ(thrown, expected);
    server.on("POST", "/api/banking/accounts/ba-1/import/preview",
        ScriptedResponse::json(wrapped(QJsonObject{{u"rows"_s, QJsonArray{QJsonObject{{u"description"_s, u"one"_s}}}}})));
    const QByteArray bytes = c.size == 0 ? QByteArray() : QByteArray(int(c.size), 'x');
    EXPECT_EQ(failureOf(api.preview(u"ba-1"_s, bytes, name, std::nullopt, c.size)), expected);
    // A refused file must leave no trace on the server, while an accepted one makes exactly one
    // request. The size limit is inclusive: maxFileBytes goes through and one byte more does not.
    EXPECT_EQ(requestsUnder("/banking"), expected.isEmpty() ? 1u : 0u);
    if (expected.isEmpty())
        EXPECT_EQ(server.requests().back().parts.begin()->second.content.size(), size_t(c.size));
}

INSTANTIATE_TEST_SUITE_P(BankImport, FileChecks,
    ::testing::Values(FileCase{"Statement.CSV", 10, ""}, FileCase{"march.xls", 10, ""},
        FileCase{"statement", 10, "bank_import.errors.file_type"},
        FileCase{"statement.csv.txt", 10, "bank_import.errors.file_type"},
        FileCase{"empty.csv", 0, "bank_import.errors.file_empty"},
        // The type is checked first: an empty file of the wrong type reports the type.
        FileCase{"empty.pdf", 0, "bank_import.errors.file_type"},
        FileCase{"full.xlsx", BankImportApi::maxFileBytes, ""},
        FileCase{"over.xlsx", BankImportApi::maxFileBytes + 1, "bank_import.errors.file_size"}));

TEST_F(BankImportApiTest, PreviewAnswersAreReadLeniently)
{
    const std::string route = "/api/banking/accounts/ba-1/import/preview";
    // The three answers are given out in order, one for each preview call below, so the calls must
    // keep this order.
    server.on("POST", route,
        std::vector<ScriptedResponse>{
            ScriptedResponse::json(wrapped(QJsonObject{{u"rows"_s, QJsonArray()}, {u"error"_s, u"Unknown bank format"_s}})),
            // Two envelopes, the error beside a row, odd values in the row.
            ScriptedResponse::json(wrapped(wrapped(QJsonObject{{u"error"_s, u"Some rows skipped"_s},
                {u"rows"_s, QJsonArray{QJsonObject{{u"date"_s, 20261201}, {u"isDuplicate"_s, u"true"_s},
                                           {u"debitAmount"_s, u"1,200"_s}, {u"creditAmount"_s, u" 12.5 "_s},
                                           {u"runningBalance"_s, u"n/a"_s}, {u"reference"_s, u""_s}},
                                u"not an object"_s}}}))),
            ScriptedResponse::json(QJsonObject{{u"rows"_s, u"nope"_s}})});
    // An error beside an empty list of rows is a failure, and the server's own text is shown.
    EXPECT_EQ(failureOf(api.preview(u"ba-1"_s, kStatement, u"s.csv"_s, std::nullopt, 5)), u"Unknown bank format"_s);
    // The same kind of error beside a usable row does not throw: the rows that were read are kept.
    const ImportPreview p = wait(api.preview(u"ba-1"_s, kStatement, u"s.csv"_s, std::nullopt, 5));
    // The second entry is a text and not an object, so it is dropped without spoiling the row
    // before it.
    ASSERT_EQ(p.rows.size(), 1);
    const StatementRow& r = p.rows[0];
    // A number where text is expected is written out as text.
    EXPECT_EQ(r.date, u"20261201"_s);
    // Only a real JSON boolean sets the flag; the text "true" does not.
    EXPECT_FALSE(r.isDuplicate);
    // "1,200" is not read as a number because of its comma and falls back to 0, while " 12.5 "
    // below is trimmed and read.
    EXPECT_EQ(r.debitAmount, 0);
    EXPECT_EQ(r.creditAmount, 12.5);
    // A balance that cannot be read stays absent instead of becoming 0, which would look like a
    // real balance.
    EXPECT_FALSE(r.runningBalance.has_value());
    EXPECT_FALSE(r.reference.has_value());
    EXPECT_EQ(r.description, u""_s);
    // When "rows" is not a list and no error is given, the result is an empty preview and not a
    // failure.
    const ImportPreview odd = wait(api.preview(u"ba-1"_s, kStatement, u"s.csv"_s, std::nullopt, 5));
    EXPECT_TRUE(odd.rows.isEmpty());
    EXPECT_FALSE(odd.error.has_value());
}

TEST_F(BankImportApiTest, ConfirmSendsChosenRowsAsNotDuplicatesAndTheirTransactionsComeBackInTheChangeLog)
{
    ImportPreview p = wait(api.preview(u"ba-1"_s, kStatement, u"s.csv"_s, std::nullopt, kStatement.size()));
    ASSERT_EQ(p.rows.size(), 3);
    p.rows[1].isDuplicate = true; // the user ticked a flagged row
    // The log position is taken before the confirm, so that the count further down sees only what
    // the confirm itself wrote.
    const qint64 before = standIn.headSeq();
    EXPECT_EQ(wait(api.confirm(u"ba-1"_s, {p.rows[0], p.rows[1]})), 2);

    const auto sent = server.requestsTo("POST", "/api/banking/accounts/ba-1/import/confirm");
    ASSERT_EQ(sent.size(), 1u);
    const QJsonArray rows = sent[0].json().object().value(u"rows"_s).toArray();
    ASSERT_EQ(rows.size(), 2);
    for (const QJsonValue& row : rows) {
        // The second row was flagged when it was handed over. It must still go out as false, since
        // being chosen means it is to be booked, and the reason for the flag is not sent.
        EXPECT_EQ(row.toObject().value(u"isDuplicate"_s), QJsonValue(false));
        EXPECT_FALSE(row.toObject().contains(u"reason"_s));
    }
    // A missing reference is sent as an explicit null; the key is not left out.
    EXPECT_EQ(rows[1].toObject().value(u"reference"_s), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(rows[1].toObject().value(u"debitAmount"_s).toDouble(), 300);
    // Bytes as sent, in the order the server reads them.
    const std::string firstRow = R"({"rows":[{"date":"2026-12-01","description":"Deposit from Rahim","debitAmount":0,)"
                                 R"("creditAmount":1500,"runningBalance":6500,"reference":"DEP-1","isDuplicate":false},)";
    // Only the start of the body is compared, because what follows holds the second row and a
    // request id that this test does not know.
    EXPECT_EQ(sent[0].body.substr(0, firstRow.size()), firstRow);
    EXPECT_EQ(sent[0].header("content-type"), u"application/json"_s);

    int logged = 0;
    for (const auto& change : standIn.changeLog())
        if (change.seq > before && change.table == "bank_transactions")
            ++logged;
    EXPECT_EQ(logged, 2);

    // An answer without a count of imported rows reads as 0 and is not an error.
    server.on("POST", "/api/banking/accounts/ba-2/import/confirm", ScriptedResponse::json(wrapped(QJsonObject{})));
    EXPECT_EQ(wait(api.confirm(u"ba-2"_s, {p.rows[0]})), 0);
}

// A confirm or a match whose answer is cut after the server committed: the screen says
// the connection was lost (never "code 200"), the write stays in doubt, and the next
// press sends the same request under the same id, so the rows are booked once and the
// payment recorded once, whatever the form holds by then.
TEST_F(BankImportApiTest, AConfirmOrAMatchWhoseAnswerIsCutIsSentAgainAsItWentAndBookedOnce)
{
    ImportPreview p = wait(api.preview(u"ba-1"_s, kStatement, u"s.csv"_s, std::nullopt, kStatement.size()));
    ASSERT_EQ(p.rows.size(), 3);
    const qint64 before = standIn.headSeq();
    standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts/ba-1/import/confirm", 0, {}, 0, true, 1});
    EXPECT_EQ(failureOf(api.confirm(u"ba-1"_s, p.rows)), tr(u"bank_import.errors.offline"_s));
    // The doubt is kept under a key made from the account id, and it is what makes the next
    // confirm for this account repeat the old request.
    EXPECT_TRUE(MoneyWrites::inDoubt(BankImportApi::importKey(u"ba-1"_s)));
    // The user unticks a row meanwhile: what went is what goes again.
    EXPECT_EQ(wait(api.confirm(u"ba-1"_s, {p.rows[0]})), 3);
    // A proper answer settles the write, so the next confirm for this account starts a fresh
    // request.
    EXPECT_FALSE(MoneyWrites::inDoubt(BankImportApi::importKey(u"ba-1"_s)));
    const auto sent = server.requestsTo("POST", "/api/banking/accounts/ba-1/import/confirm");
    ASSERT_EQ(sent.size(), 2u);
    // Equal bodies mean the same rows and the same clientRequestId, which lets the server
    // recognise the repeat.
    EXPECT_EQ(sent[0].body, sent[1].body);
    EXPECT_FALSE(sent[0].json().object().value(u"clientRequestId"_s).toString().isEmpty());
    int booked = 0;
    for (const auto& change : standIn.changeLog())
        if (change.seq > before && change.table == "bank_transactions")
            ++booked;
    EXPECT_EQ(booked, 3) << "each statement row once";

    standIn.seedRecord("/banking/transactions", "bt-9",
        QJsonObject{{u"bankAccountId"_s, u"ba-1"_s}, {u"transactionDate"_s, u"2026-12-05T00:00:00.000"_s},
            {u"creditAmount"_s, 1200}, {u"description"_s, u"Rahim paid"_s}});
    // The deposit of 1200 is less than the invoice's 1500, so the match pays it in part and 300
    // stays due.
    standIn.seedRecord("/accounting/invoices", "inv-1",
        QJsonObject{{u"invoiceNumber"_s, u"INV-0001"_s}, {u"totalAmount"_s, 1500}, {u"paidAmount"_s, 0}});
    standIn.inject(SyncStandIn::Fault{"POST", "/banking/transactions/bt-9/apply-match", 0, {}, 0, true, 1});
    EXPECT_EQ(failureOf(api.applyMatch(u"bt-9"_s, u"inv-1"_s)), tr(u"bank_import.errors.offline"_s));
    EXPECT_EQ(standIn.records("/accounting/payments").size(), 1u) << "the server did it";
    const ApplyMatchResult again = wait(api.applyMatch(u"bt-9"_s, u"inv-1"_s));
    EXPECT_EQ(again.allocated, 1200) << "settled as applied, not refused as having no balance due";
    EXPECT_EQ(standIn.records("/accounting/payments").size(), 1u);
    // The paid amount would be 2400 if the repeat had been booked as a second payment.
    EXPECT_EQ(standIn.record("inv-1")->body.value(u"paidAmount"_s).toDouble(), 1200);
    EXPECT_FALSE(MoneyWrites::inDoubt(BankImportApi::applyMatchKey(u"bt-9"_s)));

    // A refused connection carried nothing to the server: no write is in doubt.
    ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
    EXPECT_EQ(failureOf(api.confirm(u"ba-1"_s, p.rows)), tr(u"bank_import.errors.offline"_s));
    EXPECT_FALSE(MoneyWrites::inDoubt(BankImportApi::importKey(u"ba-1"_s)));
}

TEST_F(BankImportApiTest, SuggestionsAreCountedFromTheirTransactionsWhenTheServerGivesNoCounts)
{
    server.on("GET", "/api/banking/accounts/ba-1/match-suggestions",
        ScriptedResponse::json(wrapped(QJsonObject{{u"transactions"_s,
            QJsonArray{QJsonObject{{u"id"_s, u"bt-1"_s}, {u"creditAmount"_s, 500},
                           {u"suggestions"_s,
                               QJsonArray{QJsonObject{{u"invoiceId"_s, u"inv-1"_s}, {u"invoiceNumber"_s, u"INV-1"_s},
                                              {u"balanceDue"_s, 500}, {u"score"_s, u"0.85"_s}},
                                   QJsonObject{{u"invoiceId"_s, u""_s}, {u"invoiceNumber"_s, u"dropped"_s}},
                                   QJsonObject{{u"invoiceId"_s, 42}, {u"reason"_s, u"Same customer"_s}}}}},
                QJsonObject{{u"id"_s, u""_s}, {u"suggestions"_s, QJsonArray{QJsonObject{{u"invoiceId"_s, u"inv-9"_s}}}}},
                QJsonObject{{u"id"_s, 7}, {u"debitAmount"_s, 80}, {u"suggestions"_s, u"none"_s}}}}})));
    // The transaction with an empty id is dropped together with its suggestion, so two of the
    // three remain. The numeric id 7 is kept as the text "7".
    const MatchSuggestions m = wait(api.matchSuggestions(u"ba-1"_s));
    ASSERT_EQ(m.transactions.size(), 2);
    // bt-1 has suggestions and counts as matched. Transaction 7 has a text in place of the list,
    // which reads as no suggestions, so it counts as unmatched.
    EXPECT_EQ(m.matched, 1);
    EXPECT_EQ(m.unmatched, 1);
    const SuggestionTxn& first = m.transactions[0];
    // Of the three offers the one with an empty invoiceId is dropped, as there would be no invoice
    // to apply it to.
    ASSERT_EQ(first.suggestions.size(), 2);
    EXPECT_EQ(first.suggestions[0].score, 0.85);
    EXPECT_EQ(first.suggestions[1].invoiceId, u"42"_s);
    EXPECT_FALSE(first.suggestions[1].score.has_value());
    // The amount comes from whichever side is filled: the credit of 500 here, the debit of 80 for
    // transaction 7.
    EXPECT_EQ(first.amount(), 500);
    EXPECT_EQ(m.transactions[1].id, u"7"_s);
    EXPECT_TRUE(m.transactions[1].unmatched());
    EXPECT_EQ(m.transactions[1].amount(), 80);

    // Counts the server gives win; a text count is read too.
    server.on("GET", "/api/banking/accounts/ba-2/match-suggestions",
        ScriptedResponse::json(wrapped(QJsonObject{{u"transactions"_s, QJsonArray()}, {u"matched"_s, u"4"_s}, {u"unmatched"_s, 2.9}})));
    const MatchSuggestions counted = wait(api.matchSuggestions(u"ba-2"_s));
    EXPECT_EQ(counted.matched, 4);
    // A fractional count is cut down, not rounded: 2.9 gives 2.
    EXPECT_EQ(counted.unmatched, 2);
    // A count past an int is no count (a cast of 1e300 gave INT_MIN): the transactions'
    // own count stands instead.
    const MatchSuggestions huge = MatchSuggestions::fromJson(
        QJsonObject{{u"transactions"_s, QJsonArray()}, {u"matched"_s, 1e300}, {u"unmatched"_s, 3e9}});
    // Both values are past the int limit of 2147483647, and the transaction list is empty, so its
    // own count gives 0 for each.
    EXPECT_EQ(huge.matched, 0);
    EXPECT_EQ(huge.unmatched, 0);
}

TEST_F(BankImportApiTest, ASummaryWithoutAnAccountReadsABookBalanceOfZero)
{
    server.on("GET", "/api/banking/accounts/ba-2/reconciliation-summary",
        ScriptedResponse::json(wrapped(QJsonObject{{u"account"_s, u"odd"_s}, {u"unreconciledDebits"_s, 120.25},
            {u"unreconciledCredits"_s, u"300"_s}, {u"adjustedBalance"_s, 4820.25}})));
    const ReconciliationSummary s = wait(api.reconciliationSummary(u"ba-2"_s));
    // "account" is a text here, so there is no balance to read from it. The remaining figures must
    // still come through, including the credits given as the text "300".
    EXPECT_EQ(s.currentBalance, 0);
    EXPECT_EQ(s.unreconciledDebits, 120.25);
    EXPECT_EQ(s.unreconciledCredits, 300);
    EXPECT_EQ(s.adjustedBalance, 4820.25);

    const ReconciliationSummary live = wait(api.reconciliationSummary(u"ba-1"_s));
    EXPECT_EQ(live.currentBalance, 5000);
    EXPECT_EQ(live.adjustedBalance, 5000);
}

TEST_F(BankImportApiTest, ApplyingAMatchRecordsThePaymentAndTheIdsGoAsOneEscapedSegment)
{
    // These ids hold characters with a meaning in a URL. Unescaped, the slash would split the path
    // and the question mark would start a query, and the request would reach another route.
    standIn.seedRecord("/banking/accounts", "ba/2 x", QJsonObject{{u"name"_s, u"Odd id"_s}});
    standIn.seedRecord("/banking/transactions", "bt/7?",
        QJsonObject{{u"bankAccountId"_s, u"ba/2 x"_s}, {u"transactionDate"_s, u"2026-12-05T00:00:00.000"_s},
            {u"creditAmount"_s, 1200}, {u"description"_s, u"Rahim paid"_s}});
    standIn.seedRecord("/accounting/invoices", "inv-1",
        QJsonObject{{u"invoiceNumber"_s, u"INV-0001"_s}, {u"totalAmount"_s, 1500}, {u"paidAmount"_s, 0}});
    const MatchSuggestions m = wait(api.matchSuggestions(u"ba/2 x"_s));
    ASSERT_EQ(m.transactions.size(), 1);
    ASSERT_EQ(m.transactions[0].suggestions.size(), 1);
    EXPECT_EQ(m.transactions[0].suggestions[0].invoiceNumber, u"INV-0001"_s);
    EXPECT_EQ(m.transactions[0].suggestions[0].balanceDue, 1500);

    const ApplyMatchResult r = wait(api.applyMatch(m.transactions[0].id, u"inv-1"_s));
    EXPECT_TRUE(r.paymentNumber.has_value() && r.paymentNumber->startsWith(u"PAY-"_s));
    // The whole deposit goes to the invoice, since 1200 fits within the 1500 due.
    EXPECT_EQ(r.allocated, 1200);
    ASSERT_EQ(standIn.records("/accounting/payments").size(), 1u);
    EXPECT_EQ(standIn.record("inv-1")->body.value(u"paidAmount"_s).toDouble(), 1200);
    // The raw path is compared because a decoded one would hide whether the slash went out as %2F
    // and the question mark as %3F.
    const auto applied = sentAs("POST", "/api/banking/transactions/bt%2F7%3F/apply-match");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].json().object().value(u"invoiceId"_s), u"inv-1"_s);
    EXPECT_FALSE(applied[0].json().object().value(u"clientRequestId"_s).toString().isEmpty());
    EXPECT_EQ(sentAs("GET", "/api/banking/accounts/ba%2F2%20x/match-suggestions").size(), 1u);
    // Matched and so reconciled: nothing is left to offer.
    EXPECT_TRUE(wait(api.matchSuggestions(u"ba/2 x"_s)).transactions.isEmpty());

    // A record without a server id is refused before anything is sent.
    server.clearRequests();
    // ".." would be taken as a step up in the path, so it is refused just like an empty id.
    for (const QString& id : {u""_s, u".."_s}) {
        EXPECT_EQ(failureOf(api.applyMatch(id, u"inv-1"_s)), tr(u"bank_import.errors.not_synced"_s));
        EXPECT_EQ(failureOf(api.reconcile(id)), tr(u"bank_import.errors.not_synced"_s));
        EXPECT_EQ(failureOf(api.confirm(id, {})), tr(u"bank_import.errors.not_synced"_s));
        EXPECT_EQ(failureOf(api.matchSuggestions(id)), tr(u"bank_import.errors.not_synced"_s));
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(BankImportApiTest, ReconcileFlipsOnTheServerAndAFailedCallCarriesItsMessage)
{
    standIn.seedRecord("/banking/transactions", "bt-1", QJsonObject{{u"bankAccountId"_s, u"ba-1"_s}, {u"creditAmount"_s, 10}});
    // The seeded record has no flag, so the first call turns it on. Three calls leave it on, which
    // gives the failed call below a state it could visibly disturb.
    EXPECT_TRUE(wait(api.reconcile(u"bt-1"_s)));
    EXPECT_FALSE(wait(api.reconcile(u"bt-1"_s)));
    EXPECT_TRUE(wait(api.reconcile(u"bt-1"_s)));
    EXPECT_EQ(server.requestsTo("POST", "/api/banking/transactions/bt-1/reconcile").front().body, "{}");
    // The second of two calls fails: the server's flag stays where the first left it.
    standIn.inject(SyncStandIn::Fault{"POST", "/banking/transactions/bt-1/reconcile", 503, QJsonObject{}});
    // The 503 carries an empty object and so no message to show; the general server text with the
    // code is used.
    EXPECT_EQ(failureOf(api.reconcile(u"bt-1"_s)), tr(u"bank_import.errors.server"_s, {{u"code"_s, u"503"_s}}));
    EXPECT_TRUE(standIn.record("bt-1")->body.value(u"isReconciled"_s).toBool());
    // An answer without the JSON boolean true is not reconciled.
    server.on("POST", "/api/banking/transactions/bt-2/reconcile", ScriptedResponse::json(wrapped(QJsonObject{{u"isReconciled"_s, u"true"_s}})));
    EXPECT_FALSE(wait(api.reconcile(u"bt-2"_s)));
}

// One failed call and the text it must give. The code fills the placeholder of the general server
// text and is empty where the expected text takes none.
struct ErrorCase {
    const char* label;
    ApiError::Kind kind;
    int status; // 0: no answer
    QJsonValue body;
    QString expectedKey; // a key, or the exact text when it holds no "bank_import."
    QString code;
};

class DescribeError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DescribeError, GivesOneReadyText)
{
    const ErrorCase c = GetParam();
    std::optional<ApiResponse> response;
    // Status 0 leaves the response empty, as after a call that got no answer, so describeError has
    // only the kind to go by.
    if (c.status) {
        response.emplace();
        response->status = c.status;
        response->body = c.body;
    }
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        // Set before the expected text is looked up, so that both sides of the comparison are in
        // the same language.
        LanguageScope language(lang);
        const QString want = c.expectedKey.startsWith(u"bank_import."_s)
            ? tr(c.expectedKey, c.code.isEmpty() ? QVariantMap() : QVariantMap{{u"code"_s, c.code}})
            : c.expectedKey;
        // The error's own text "x" must not surface in any of these cases.
        EXPECT_EQ(BankImportApi::describeError(std::make_exception_ptr(ApiError(c.kind, u"x"_s, response))), want);
        // If a missing translation came back as its key, both sides would agree and the comparison
        // above would pass. This check catches that.
        EXPECT_FALSE(want.startsWith(u"bank_import."_s)) << "untranslated";
    }
}

// For 413 and 403 the fixed text wins over the server's message; for the other statuses a message
// is shown when there is one, a list joined by line breaks. An empty message counts as none. A
// cancelled call has no status, so a dash stands for the code.
INSTANTIATE_TEST_SUITE_P(BankImport, DescribeError,
    ::testing::Values(
        ErrorCase{"TooLargeWithAMessage", ApiError::Kind::BadResponse, 413, QJsonObject{{u"message"_s, u"payload too large"_s}},
            u"bank_import.errors.file_size"_s, {}},
        ErrorCase{"Forbidden", ApiError::Kind::BadResponse, 403, QJsonObject{{u"message"_s, u"no"_s}},
            u"bank_import.errors.forbidden"_s, {}},
        ErrorCase{"AListMessage", ApiError::Kind::BadResponse, 500,
            QJsonObject{{u"message"_s, QJsonArray{u"date is required"_s, u"amount is invalid"_s}}},
            u"date is required\namount is invalid"_s, {}},
        ErrorCase{"ATextMessage", ApiError::Kind::BadResponse, 422, QJsonObject{{u"message"_s, u"Already matched"_s}},
            u"Already matched"_s, {}},
        ErrorCase{"AnEmptyBody", ApiError::Kind::BadResponse, 500, QJsonValue(), u"bank_import.errors.server"_s, u"500"_s},
        ErrorCase{"AnEmptyMessage", ApiError::Kind::BadResponse, 502, QJsonObject{{u"message"_s, u""_s}},
            u"bank_import.errors.server"_s, u"502"_s},
        ErrorCase{"Offline", ApiError::Kind::ConnectionError, 0, QJsonValue(), u"bank_import.errors.offline"_s, {}},
        ErrorCase{"TimedOut", ApiError::Kind::ReceiveTimeout, 0, QJsonValue(), u"bank_import.errors.offline"_s, {}},
        ErrorCase{"Cancelled", ApiError::Kind::Cancelled, 0, QJsonValue(), u"bank_import.errors.server"_s, u"—"_s}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BankImportApiTest, OtherFailuresKeepTheirOwnTextAndNoServerMeansOffline)
{
    // A BankImportException already carries text for the user and is passed on as it is, and a
    // plain standard exception gives its what() text.
    EXPECT_EQ(BankImportApi::describeError(std::make_exception_ptr(BankImportException(u"ready"_s))), u"ready"_s);
    EXPECT_EQ(BankImportApi::describeError(std::make_exception_ptr(std::runtime_error("disk full"))), u"disk full"_s);
    // With the server stopped, a read fails with the same offline text as a write.
    server.stop();
    EXPECT_EQ(failureOf(api.reconciliationSummary(u"ba-1"_s)), tr(u"bank_import.errors.offline"_s));
}

} // namespace bank_import_api_test
} // namespace brovan::test
