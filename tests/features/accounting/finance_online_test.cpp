// The online accounting client: its readers (strict texts, lenient amounts, the nested
// account of a line, the journal page's envelopes), and every call against the stand-in
// in each of the server's envelopes, with the server's refusals in its own words.
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "features/accounting/data/finance_online_repository.h"
#include "features/inventory/catalogue_test_env.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace finance_online_test {

using test::obj;

// The account reader insists only on an id: an object with just a name throws, while a missing or
// null code falls back to the empty text. Null and absent are tolerated where a value of the wrong
// kind is not, so code null passes and code 1100 throws.
TEST(FinanceReaders, AccountMembersAndFallbacks)
{
    const AccountModel a = AccountModel::fromJson(obj(R"({"id": "a1", "code": null, "name": "Cash",
        "accountType": "asset", "parentId": "g1", "accountSubtype": "cash", "isGroup": false})"));
    EXPECT_EQ(a.code, u""_s) << "a null code reads as the empty text";
    EXPECT_EQ(a.normalBalance, u"debit"_s) << "no normal balance reads as debit";
    EXPECT_EQ(a.parentId, u"g1"_s);
    EXPECT_EQ(a.accountSubtype, u"cash"_s);
    EXPECT_EQ(a.isGroup, false);
    // Optional members the server left out stay unset rather than becoming false or an empty text,
    // so a caller can tell "not sent" from a real value.
    EXPECT_FALSE(a.isSystem.has_value());
    EXPECT_FALSE(a.nameBn.has_value());

    // Texts are strict: a number where a text belongs fails the call.
    for (const char* bad : {R"({"id": 7})", R"({"name": "x"})", R"({"id": "a", "code": 1100})",
             R"({"id": "a", "parentId": 3})", R"({"id": "a", "isGroup": "yes"})"})
        EXPECT_THROW(AccountModel::fromJson(obj(bad)), JsonFormatError) << bad;
}

TEST(FinanceReaders, JournalLinesAndEntries)
{
    // One line as the server may send it and what the reader must make of it. Absent texts are
    // expected as "" and absent amounts as 0.
    struct Case {
        const char* json;
        const char* accountId;
        const char* code;
        const char* name;
        double debit;
        double credit;
    };
    // The second case holds both ids: the line's own accountId wins over the nested account's, yet
    // the code is still taken from the nested account. The last two show that a missing or
    // malformed account leaves the texts empty instead of throwing.
    const std::vector<Case> cases{
        {R"({"account": {"id": "n1", "code": "1110", "name": "Cash"}, "debitAmount": "250.75"})", "n1", "1110", "Cash", 250.75, 0},
        {R"({"accountId": "own", "account": {"id": "n1", "code": "1110"}, "creditAmount": 40})", "own", "1110", "", 0, 40},
        {R"({"debitAmount": "1,000", "creditAmount": null})", "", "", "", 0, 0}, // a text that is no plain number reads 0
        {R"({"account": "not an object", "debitAmount": "abc"})", "", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        const JournalLineModel l = JournalLineModel::fromJson(obj(c.json));
        EXPECT_EQ(l.accountId, QString::fromLatin1(c.accountId)) << c.json;
        EXPECT_EQ(l.accountCode, QString::fromLatin1(c.code)) << c.json;
        EXPECT_EQ(l.accountName, QString::fromLatin1(c.name)) << c.json;
        EXPECT_DOUBLE_EQ(l.debitAmount, c.debit) << c.json;
        EXPECT_DOUBLE_EQ(l.creditAmount, c.credit) << c.json;
    }

    // The code is filled in here only to show that toJson leaves it out. Both amounts go out even
    // when one is 0, since the credit side is never set and is still expected in the body.
    JournalLineModel send;
    send.accountId = u"a1"_s;
    send.accountCode = u"1110"_s;
    send.description = QString();
    send.debitAmount = 100.5;
    EXPECT_EQ(send.toJson(), obj(R"({"accountId": "a1", "debitAmount": 100.5, "creditAmount": 0})"))
        << "no empty description, never the code or the name";
    send.description = u"cash in"_s;
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and says nothing
    // about the order in which toJson inserts them.
    EXPECT_EQ(send.toJson().keys(), (QStringList{u"accountId"_s, u"creditAmount"_s, u"debitAmount"_s, u"description"_s}));

    // The bare 5 is dropped, leaving three lines. The totals are sums over those lines: debit 100
    // + 0 + 0 = 100 and credit 0 + 60 + 40 = 100, where the 40 arrives as text.
    const JournalEntryModel e = JournalEntryModel::fromJson(obj(R"({"id": "je", "lines": [
        {"debitAmount": 100}, 5, {"creditAmount": 60}, {"creditAmount": "40"}], "entryDate": "2025-03-05"})"));
    EXPECT_EQ(e.status, u"draft"_s) << "no status reads as a draft";
    EXPECT_EQ(e.lines.size(), 3) << "members that are not objects are skipped";
    EXPECT_DOUBLE_EQ(e.totalDebit(), 100);
    EXPECT_DOUBLE_EQ(e.totalCredit(), 100);
    EXPECT_EQ(e.entryDate->date(), QDate(2025, 3, 5));
    // An unreadable date only leaves entryDate unset, but a numeric referenceId or a "lines" that
    // is not a list fails the whole entry.
    EXPECT_FALSE(JournalEntryModel::fromJson(obj(R"({"id": "je", "entryDate": "5 March"})")).entryDate);
    EXPECT_THROW(JournalEntryModel::fromJson(obj(R"({"id": "je", "referenceId": 12})")), JsonFormatError);
    EXPECT_THROW(JournalEntryModel::fromJson(obj(R"({"id": "je", "lines": {}})")), JsonFormatError);
}

TEST(FinanceReaders, ListShapes)
{
    // The number between the two objects makes every size of 2 below also a check that list
    // members which are not objects are skipped.
    const QJsonArray two{QJsonObject{{u"id"_s, u"a"_s}}, 5, QJsonObject{{u"id"_s, u"b"_s}}};
    EXPECT_EQ(FinanceOnlineRepository::accountsFrom(two).size(), 2);
    EXPECT_EQ(FinanceOnlineRepository::accountsFrom(QJsonObject{{u"data"_s, two}}).size(), 2);
    EXPECT_TRUE(FinanceOnlineRepository::accountsFrom(QJsonValue(QJsonValue::Null)).isEmpty());
    // Null counts as no accounts, but an object without a "data" list is an error, so an answer of
    // an unknown shape cannot pass for an empty chart.
    EXPECT_THROW(FinanceOnlineRepository::accountsFrom(QJsonObject{{u"rows"_s, two}}), JsonFormatError);

    // The page sits one level down here: the outer "data" holds an object with its own "data" list
    // and "meta", and the page numbers come from that inner meta.
    const JournalEntryPage paged = FinanceOnlineRepository::journalPageFrom(
        obj(R"({"data": {"data": [{"id": "e1"}, {"id": "e2"}], "meta": {"page": 1, "totalPages": 3}}})"));
    EXPECT_EQ(paged.entries.size(), 2);
    EXPECT_EQ(paged.page, 1);
    EXPECT_EQ(paged.totalPages, 3);
    const JournalEntryPage bareList = FinanceOnlineRepository::journalPageFrom(two);
    EXPECT_EQ(bareList.entries.size(), 2) << "a bare list (a plain envelope unwrapped) is its entries";
    EXPECT_FALSE(bareList.totalPages.has_value());
    // A plain text gives an empty page without an error. Once there is an object, its parts are
    // held to their types: a page number sent as text or a "data" that is a number throws.
    EXPECT_TRUE(FinanceOnlineRepository::journalPageFrom(QJsonValue(u"x"_s)).entries.isEmpty());
    EXPECT_FALSE(FinanceOnlineRepository::journalPageFrom(obj(R"({"data": []})")).page.has_value());
    EXPECT_THROW(FinanceOnlineRepository::journalPageFrom(obj(R"({"data": [], "meta": {"page": "1"}})")), JsonFormatError);
    EXPECT_THROW(FinanceOnlineRepository::journalPageFrom(obj(R"({"data": 3})")), JsonFormatError);

    // The current time is passed in, so the fallback for an unreadable date can be compared
    // exactly instead of within a tolerance.
    const QDateTime now(QDate(2026, 1, 2), QTime(9, 30));
    const QList<ContactLedgerEntry> ledger = FinanceOnlineRepository::ledgerFrom(
        QJsonArray{obj(R"({"entryDate": "yesterday", "debit": "12.5", "balance": 12.5})"),
            obj(R"({"entryDate": "2025-07-01T10:00:00Z", "credit": 2})")}, now);
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_EQ(ledger[0].entryDate, now) << "an unreadable date is the current time";
    EXPECT_DOUBLE_EQ(ledger[0].debit, 12.5);
    // Compared in UTC, because the local date of this instant depends on the zone of the machine
    // running the test.
    EXPECT_EQ(ledger[1].entryDate.toUTC().date(), QDate(2025, 7, 1));
    EXPECT_TRUE(FinanceOnlineRepository::ledgerFrom(obj(R"({"rows": []})"), now).isEmpty()) << "an object is no ledger";
}

TEST(FinanceReaders, PaymentBody)
{
    PaymentRequest r;
    r.amount = 1234.567;
    r.contactId = u"cus-1"_s;
    r.paymentDate = u"2026-01-02"_s;
    r.paymentMethod = u"bank_transfer"_s;
    r.paymentType = u"receipt"_s;
    // autoConfirm is expected as true although nothing in the request above sets it. QJsonObject
    // equality covers the full set of members, so an extra empty reference or notes member would
    // fail here too.
    EXPECT_EQ(FinanceOnlineRepository::paymentBody(r), obj(R"({"paymentType": "receipt", "contactId": "cus-1",
        "paymentDate": "2026-01-02", "amount": 1234.567, "paymentMethod": "bank_transfer", "autoConfirm": true})"))
        << "no empty reference or notes; the amount as typed, not rounded";
    r.referenceNumber = u"CHQ-9"_s;
    r.notes = u"part"_s;
    const QJsonObject full = FinanceOnlineRepository::paymentBody(r);
    EXPECT_EQ(full.value(u"referenceNumber"_s), u"CHQ-9"_s);
    EXPECT_EQ(full.value(u"notes"_s), u"part"_s);
}

// ---- against the stand-in, in each envelope -----------------------------------------------

class FinanceCalls : public test::CatalogueTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        standIn.accountingEnvelope = GetParam();
        standIn.seedRecord("/accounting/accounts", "g-rev", obj(R"({"code": "4000", "name": "Revenue", "accountType": "revenue"})"));
        standIn.seedRecord("/accounting/accounts", "a-sales",
            obj(R"({"code": "4100", "name": "Sales", "accountType": "revenue", "parentId": "g-rev"})"));
        standIn.seedRecord("/accounting/accounts", "a-cash", obj(R"({"code": "1110", "name": "Cash", "accountType": "asset"})"));
        standIn.seedWrite("/accounting/contacts", "cus-1", obj(R"({"name": "Karim", "contactType": "customer"})"));
    }
    // A member initialiser runs when the fixture is constructed, so ApiClient::instance() is first
    // asked for here before SetUp has run.
    FinanceOnlineRepository repo{ApiClient::instance()};
    // Gives the recorded requests whose path starts with the prefix, in the order the server lists
    // them, so back() is the latest. Longer paths match as well: the journal-entries prefix also
    // finds an entry's /post. Calling back() needs at least one match, which is why the tests
    // await a call first.
    std::vector<test::RecordedRequest> requestsTo(const std::string& prefix)
    {
        std::vector<test::RecordedRequest> out;
        // rfind with position 0 can match only at the start of the path, which makes it a prefix
        // test.
        for (auto& r : server.requests())
            if (r.path.rfind("/api" + prefix, 0) == 0)
                out.push_back(r);
        return out;
    }
    // A balanced pair on two seeded accounts: the same amount is debited to cash and credited to
    // sales, so twoLines(500) gives an entry whose debit and credit totals are both 500.
    QList<JournalLineModel> twoLines(double amount)
    {
        JournalLineModel d, c;
        d.accountId = u"a-cash"_s;
        d.debitAmount = amount;
        c.accountId = u"a-sales"_s;
        c.creditAmount = amount;
        return {d, c};
    }
};

TEST_P(FinanceCalls, AccountsByTypeAndANewOne)
{
    const QList<AccountModel> all = test::wait(repo.fetchAccounts(std::nullopt));
    EXPECT_EQ(all.size(), 3);
    EXPECT_FALSE(requestsTo("/accounting/accounts").back().rawPath.find('?') != std::string::npos)
        << "no type: no query parameter";
    const QList<AccountModel> revenue = test::wait(repo.fetchAccounts(u"revenue"_s));
    EXPECT_EQ(requestsTo("/accounting/accounts").back().param("accountType"), u"revenue"_s);
    // An assertion rather than an expectation, because the next line indexes the second account
    // and must not run on a shorter list.
    ASSERT_EQ(revenue.size(), 2);
    EXPECT_EQ(revenue[1].parentId, u"g-rev"_s);

    const AccountModel made = test::wait(repo.createAccount(u"expense"_s, u"5200"_s, u"Rent"_s, u"debit"_s));
    EXPECT_FALSE(made.id.isEmpty());
    EXPECT_EQ(made.code, u"5200"_s);
    // The whole body is compared, so it also fixes that a new account is sent with isGroup false,
    // which the caller never passes.
    EXPECT_EQ(requestsTo("/accounting/accounts").back().json().object(),
        obj(R"({"code": "5200", "name": "Rent", "accountType": "expense", "normalBalance": "debit", "isGroup": false})"));
}

TEST_P(FinanceCalls, JournalCreatePostVoidAndTheList)
{
    // One repository call makes two requests: the first creates the entry, the second posts it
    // under the id the server gave it.
    const JournalEntryModel posted = test::wait(repo.createAndPostJournalEntry(u"Opening cash"_s, u"2026-01-02"_s, twoLines(500)));
    EXPECT_EQ(posted.status, u"posted"_s);
    EXPECT_DOUBLE_EQ(posted.totalDebit(), 500);
    EXPECT_EQ(posted.lines.at(0).accountCode, u"1110"_s) << "the server names each line's account";
    // Taken before the list is fetched, since that request shares the prefix and would make the
    // count three.
    const auto writes = requestsTo("/accounting/journal-entries");
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].json().object().value(u"entryDate"_s), u"2026-01-02"_s);
    EXPECT_EQ(writes[1].rawPath, "/api/accounting/journal-entries/" + posted.id.toStdString() + "/post");
    EXPECT_EQ(writes[1].json().object(), QJsonObject());

    // Called without arguments, so the page 1 and limit 20 checked below are the defaults.
    const JournalEntryPage page = test::wait(repo.fetchJournalEntries());
    EXPECT_EQ(requestsTo("/accounting/journal-entries").back().param("page"), u"1"_s);
    EXPECT_EQ(requestsTo("/accounting/journal-entries").back().param("limit"), u"20"_s);
    ASSERT_EQ(page.entries.size(), 1);
    EXPECT_EQ(page.entries[0].id, posted.id);
    // The plain envelope's meta is lost to the unwrap; the nested one keeps it.
    EXPECT_EQ(page.totalPages.has_value(), std::string_view(GetParam()) == "data.data");

    const JournalEntryModel voided = test::wait(repo.voidJournalEntry(posted));
    EXPECT_EQ(voided.status, u"voided"_s);
    EXPECT_EQ(standIn.record(posted.id.toStdString())->body.value(u"status"_s), u"voided"_s);
}

TEST_P(FinanceCalls, APaymentAndTheContactLedger)
{
    PaymentRequest r;
    r.amount = 750.25;
    r.contactId = u"cus-1"_s;
    r.paymentDate = u"2026-01-02"_s;
    r.paymentMethod = u"bkash"_s;
    r.paymentType = u"receipt"_s;
    const PaymentModel p = test::wait(repo.createPayment(r));
    EXPECT_FALSE(p.id.isEmpty());
    EXPECT_DOUBLE_EQ(p.amount, 750.25);
    EXPECT_EQ(p.status, u"confirmed"_s);

    const QList<ContactLedgerEntry> ledger = test::wait(repo.fetchContactLedger(u"cus-1"_s));
    ASSERT_EQ(ledger.size(), 1);
    EXPECT_DOUBLE_EQ(ledger[0].credit, 750.25);
    // The balance runs as debit less credit: with this receipt as the only movement it is 0 -
    // 750.25 = -750.25.
    EXPECT_DOUBLE_EQ(ledger[0].balance, -750.25);
    EXPECT_EQ(requestsTo("/accounting/contacts/").back().rawPath, "/api/accounting/contacts/cus-1/ledger");
}

// Runs each FinanceCalls test once per envelope. GoogleTest allows no dot in a test name, hence
// "dataData" for "data.data".
INSTANTIATE_TEST_SUITE_P(Envelopes, FinanceCalls, ::testing::Values("bare", "data", "data.data"),
    [](const auto& info) { return std::string(info.param) == "data.data" ? std::string("dataData") : std::string(info.param); });

// A fixture without a parameter, so these refusals run once and leave the envelope as the base
// fixture has it.
class FinanceRefusals : public test::CatalogueTest { };

TEST_F(FinanceRefusals, TheServersWordsAndTheVoidOfAGeneratedEntry)
{
    FinanceOnlineRepository repo(ApiClient::instance());
    standIn.inject({"POST", "/accounting/accounts", 422, obj(R"({"message": "Code 1110 is taken"})"), 0, false, 1});
    try {
        test::wait(repo.createAccount(u"asset"_s, u"1110"_s, u"Cash"_s, u"debit"_s));
        // Reached only when the call returns normally. A try block is used instead of EXPECT_THROW
        // because the status and the text of the error are checked as well.
        ADD_FAILURE() << "the refusal reaches the caller";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 422);
        // std::current_exception() refers to the refusal only while its handler is running, so
        // failureText has to be called inside the catch.
        EXPECT_TRUE(failureText(std::current_exception()).contains(u"Code 1110 is taken"_s));
    }

    // An entry made from a source document: refused before any request.
    JournalEntryModel generated;
    generated.id = u"je-1"_s;
    generated.status = u"posted"_s;
    generated.referenceType = u"invoice"_s;
    const size_t before = server.requests().size();
    try {
        test::wait(repo.voidJournalEntry(generated));
        ADD_FAILURE() << "a generated entry is not voided here";
    } catch (const JournalVoidRefused& e) {
        EXPECT_STREQ(e.what(), "This entry was auto-posted from a source document \u2014 void it from there instead.");
    }
    EXPECT_EQ(server.requests().size(), before) << "no request is made";
    generated.referenceType = QString(); // any reference type, even an empty text
    EXPECT_THROW(test::wait(repo.voidJournalEntry(generated)), JournalVoidRefused);
    EXPECT_EQ(server.requests().size(), before);

    // An answer of the wrong shape fails the call.
    standIn.inject({"GET", "/accounting/accounts", 200, obj(R"({"data": {"rows": []}})"), 0, false, 1});
    // With the outer "data" taken off, an object holding only "rows" remains, which accountsFrom
    // rejects.
    EXPECT_THROW(test::wait(repo.fetchAccounts(std::nullopt)), JsonFormatError);
    standIn.inject({"GET", "/accounting/accounts", 200, obj(R"({"data": [{"id": 12, "code": "1"}]})"), 0, false, 1});
    // The code in this answer is a valid text, so the id alone causes the failure, and one bad
    // account fails the whole list instead of being skipped.
    EXPECT_THROW(test::wait(repo.fetchAccounts(std::nullopt)), JsonFormatError) << "a numeric id fails";
}

} } // namespace brovan::finance_online_test
