// The microfinance tables: their stored shape on a new file and after upgrades from
// older files, and the behaviour of their rows and insert records.
#include "core/database/generated/samity.g.h"
#include "schema_test_file.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace schema_samity_test {

using test::SchemaTestFile;

// The order matters: the list is compared with the generated registry element by element. It also
// drives the loops below, so a table registered with the samity_ prefix but not listed here fails
// the order test.
const QStringList kSamityTables = {u"samity_branches"_s, u"samity_centers"_s, u"samity_members"_s,
    u"samity_savings_schemes"_s, u"samity_savings_accounts"_s, u"samity_savings_transactions"_s,
    u"samity_loan_schemes"_s, u"samity_loans"_s, u"samity_loan_installments"_s, u"samity_loan_collections"_s};

// Stored dates count whole seconds, so tests write them as seconds. Negative values work too:
// at(-86400) is one day before the epoch.
QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

TEST(SamitySchema, NewFileMatchesTheCheckedInSchema)
{
    SchemaTestFile f;
    f.migrate();
    // The comparison returns the difference as text. An empty string means a match, and anything
    // else is printed with the failure.
    const QString diff = test::compareWithExpected(u"samity"_s, test::schemaText(f.c, kSamityTables));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

TEST(SamitySchema, TablesComeTogetherInTheirOrderWithTheCommonColumns)
{
    QStringList order;
    // Filtering by prefix keeps the registry's own sequence, so the equality below fails on a
    // missing table, an extra one or a changed order.
    for (const TableMeta* m : allTableMetas())
        if (m->sqlName.startsWith(u"samity_"))
            order << m->sqlName.toString();
    EXPECT_EQ(order, kSamityTables);

    // These four tables carry is_active right before the two closing columns; in the other six a
    // different column stands in that place.
    const QStringList withActiveFlag
        = {u"samity_branches"_s, u"samity_centers"_s, u"samity_savings_schemes"_s, u"samity_loan_schemes"_s};
    for (const QString& t : kSamityTables) {
        SCOPED_TRACE(t.toStdString());
        const TableMeta& m = SchemaTestFile::metaOf(t);
        EXPECT_EQ(m.since, 43);
        // The closing columns are addressed from the end because the tables differ in how many
        // columns lie between remote_id and is_synced.
        const auto n = m.columns.size();
        EXPECT_EQ(m.columns[0].sqlName, u"id");
        EXPECT_EQ(m.columns[1].sqlName, u"remote_id");
        EXPECT_TRUE(m.columns[1].nullable);
        EXPECT_EQ(m.columns[1].defaultKind, DefaultKind::None);
        EXPECT_EQ(m.columns[n - 2].sqlName, u"is_synced");
        EXPECT_EQ(m.columns[n - 1].sqlName, u"created_at");
        // Both sides are booleans, so this checks two directions at once: the flag must be there
        // for the four listed tables and must not be there for the rest.
        EXPECT_EQ(m.columns[n - 3].sqlName == u"is_active", withActiveFlag.contains(t));
        // The whole definition is compared as text, so a changed default, CHECK or quoting fails
        // here even if the column would behave the same.
        EXPECT_EQ(m.columns[n - 2].definition(), u"\"is_synced\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_synced\" IN (0, 1))"_s);
        EXPECT_EQ(m.columns[n - 1].definition(),
            u"\"created_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"_s);
    }
}

struct UpgradeCase {
    int from;
};

class SamityUpgrade : public ::testing::TestWithParam<UpgradeCase> { };

// Builds two files, one migrated from nothing and one started at an old version, and requires the
// same columns, indexes and CREATE text for each samity table. The fresh file is the reference, so
// no expected schema is spelled out here.
TEST_P(SamityUpgrade, EndsWithTheTablesAndIndexesOfANewFile)
{
    SchemaTestFile fresh;
    fresh.migrate();
    SchemaTestFile old;
    old.buildAtVersion(GetParam().from);
    // Confirms the starting point before the upgrade. At 42 the tables must still be absent, from
    // 43 on they must exist; otherwise the case would not exercise the path it stands for.
    EXPECT_EQ(old.c.tableExists(u"samity_loans"_s), GetParam().from >= 43);
    old.migrate();
    EXPECT_EQ(old.c.userVersion(), SchemaMigrator::schemaVersion);
    for (const QString& t : kSamityTables) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(old.columnsOf(t), fresh.columnsOf(t));
        EXPECT_EQ(old.indexesOf(t), fresh.indexesOf(t));
        EXPECT_EQ(old.tableSql(t), fresh.tableSql(t));
    }
}

// 42 is the last version before these tables and 43 the first with them, so the pair covers
// creation during the upgrade as well as upgrading tables already there. The generator yields test
// names such as from42.
INSTANTIATE_TEST_SUITE_P(Versions, SamityUpgrade,
    ::testing::Values(UpgradeCase{42}, UpgradeCase{43}, UpgradeCase{49}, UpgradeCase{52}),
    [](const auto& info) { return "from" + std::to_string(info.param.from); });

TEST(SamitySchema, RowsWrittenBeforeTheIndexStepsSurviveTheUpgrade)
{
    SchemaTestFile f;
    f.buildAtVersion(49);
    // Written as plain SQL because the row must go into the old file as it stands, before
    // migrate() runs. The join date is negative and the name is not Latin, so both have to survive
    // the upgrade unchanged.
    f.c.execute(u"INSERT INTO samity_members (remote_id, name, join_date, share_amount, branch_remote_id, "
                "is_synced, created_at) VALUES ('m-1', 'আমেনা বেগম', -86400, 100.5, 'b-1', 1, 1700000000)"_s);
    // The term is left out on purpose: the column default fills it, which is why 12 is expected at
    // the end.
    f.c.execute(u"INSERT INTO samity_loans (remote_id, member_id, principal, status, total_due) "
                "VALUES ('l-1', 1, 20000.0, 'disbursed', 15000.25)"_s);
    // Stops the test if the old file already has the indexes, since finding them after the upgrade
    // would then prove nothing.
    ASSERT_TRUE(f.indexesOf(u"samity_members"_s).isEmpty());
    f.migrate();
    EXPECT_EQ(f.indexesOf(u"samity_members"_s),
        (QStringList{u"idx_samity_members_branch_remote_id(branch_remote_id)"_s,
            u"idx_samity_members_center_remote_id(center_remote_id)"_s,
            u"idx_samity_members_remote_id(remote_id)"_s}));
    const SamityMember m = f.c.selectOne(SamityMembersTable());
    EXPECT_EQ(m.name, u"আমেনা বেগম"_s);
    EXPECT_EQ(m.joinDate, at(-86400));
    // JSON carries milliseconds while the column holds seconds: -86400 becomes -86,400,000.
    EXPECT_EQ(m.toJson().value(u"joinDate"_s).toInteger(), -86'400'000);
    EXPECT_DOUBLE_EQ(m.shareAmount, 100.5);
    EXPECT_EQ(m.branchRemoteId, u"b-1"_s);
    EXPECT_TRUE(m.isSynced);
    const SamityLoan l = f.c.selectOne(SamityLoansTable());
    EXPECT_EQ(l.status, u"disbursed"_s);
    EXPECT_DOUBLE_EQ(l.totalDue, 15000.25);
    EXPECT_EQ(l.term, 12);
}

// ---------------------------------------------------------------- rows and records

struct SamityDefaultsCase {
    // Serves as the key for the table's metadata and as the suffix of the test name, so it may
    // hold only letters, digits and underscores.
    const char* table;
    // Each table has its own row and record types; hiding them behind one function signature lets
    // all ten cases share an array and a test body.
    std::function<QJsonObject(DbConnection&)> insertAndRead;
    const char* expectedJson; // without id and the columns that default to now
    // JSON keys such as createdAt, not column names. They are checked against the clock and taken
    // out before the exact comparison.
    QStringList nowColumns;
};

// Returns a function that inserts the record, reads the same row back by its new id and gives its
// JSON without that id. T, the table type, must be named by the caller; C is deduced from the
// record.
template <class T, class C>
std::function<QJsonObject(DbConnection&)> roundTrip(C record)
{
    // The record is captured by value because the function runs long after the array was built,
    // when the original argument is gone.
    return [record](DbConnection& c) {
        const qint64 id = c.insert(record);
        QJsonObject o = c.selectOne(T(), u"WHERE id = ?"_s, {id}).toJson();
        o.remove(u"id"_s);
        return o;
    };
}

// One entry per table, inserting only what insert() demands; the center also sets a branch to show
// one nullable column with a value. Keys expected as null are columns without a default, while the
// others show the default the database filled in.
const SamityDefaultsCase kDefaults[] = {
    {"samity_branches", roundTrip<SamityBranchesTable>(SamityBranchesCompanion::insert(u"Sadar"_s)),
        R"({"remoteId":null,"code":null,"name":"Sadar","nameBn":null,"address":null,"phone":null,
            "isActive":true,"isSynced":false})",
        {u"createdAt"_s}},
    {"samity_centers",
        roundTrip<SamityCentersTable>([] {
            // A record built in steps needs statements, so a lambda called on the spot makes it
            // inside the initializer.
            auto c = SamityCentersCompanion::insert(u"Kendra 1"_s);
            c.branchRemoteId = std::optional<QString>(u"b-1"_s);
            return c;
        }()),
        R"({"remoteId":null,"code":null,"branchRemoteId":"b-1","name":"Kendra 1","fieldOfficerRemoteId":null,
            "meetingDay":null,"isActive":true,"isSynced":false})",
        {u"createdAt"_s}},
    {"samity_members", roundTrip<SamityMembersTable>(SamityMembersCompanion::insert(u"Amena"_s)),
        R"({"remoteId":null,"memberCode":null,"name":"Amena","photoUrl":null,"nid":null,"mobile":null,
            "address":null,"nomineeName":null,"nomineeNid":null,"nomineeRelation":null,"memberType":"general",
            "status":"active","shareAmount":0,"branchRemoteId":null,"centerRemoteId":null,"isSynced":false})",
        {u"joinDate"_s, u"createdAt"_s}},
    {"samity_savings_schemes",
        roundTrip<SamitySavingsSchemesTable>(SamitySavingsSchemesCompanion::insert(u"DPS 5"_s)),
        R"({"remoteId":null,"name":"DPS 5","schemeType":"regular","interestRate":0,"interestInterval":"yearly",
            "minBalance":0,"termMonths":null,"isActive":true,"isSynced":false})",
        {u"createdAt"_s}},
    {"samity_savings_accounts", roundTrip<SamitySavingsAccountsTable>(SamitySavingsAccountsCompanion::insert()),
        R"({"remoteId":null,"accountNo":null,"memberId":null,"schemeRemoteId":null,"schemeName":null,
            "balance":0,"status":"active","maturityDate":null,"isSynced":false})",
        {u"openedDate"_s, u"createdAt"_s}},
    {"samity_savings_transactions",
        roundTrip<SamitySavingsTransactionsTable>(SamitySavingsTransactionsCompanion::insert()),
        R"({"remoteId":null,"accountId":null,"memberId":null,"txnType":"deposit","amount":0,"balanceAfter":0,
            "centerRemoteId":null,"notes":null,"isSynced":false})",
        {u"txnDate"_s, u"createdAt"_s}},
    {"samity_loan_schemes", roundTrip<SamityLoanSchemesTable>(SamityLoanSchemesCompanion::insert(u"Krishi"_s)),
        R"({"remoteId":null,"name":"Krishi","interestMethod":"flat","interestRate":0,"serviceChargePct":0,
            "defaultTerm":12,"installmentType":"monthly","gracePeriods":0,"isActive":true,"isSynced":false})",
        {u"createdAt"_s}},
    {"samity_loans", roundTrip<SamityLoansTable>(SamityLoansCompanion::insert()),
        R"({"remoteId":null,"loanNo":null,"memberId":null,"schemeRemoteId":null,"centerRemoteId":null,
            "principal":0,"interestMethod":"flat","interestRate":0,"serviceCharge":0,"term":12,
            "installmentType":"monthly","gracePeriods":0,"status":"pending","approvedDate":null,
            "disbursedDate":null,"totalInterest":0,"totalPayable":0,"totalCollected":0,"totalDue":0,
            "guarantorName":null,"guarantorMobile":null,"notes":null,"isSynced":false})",
        {u"applicationDate"_s, u"createdAt"_s}},
    {"samity_loan_installments",
        roundTrip<SamityLoanInstallmentsTable>(SamityLoanInstallmentsCompanion::insert()),
        R"({"remoteId":null,"loanId":null,"installmentNo":0,"amount":0,"principalComponent":null,
            "interestComponent":null,"paidAmount":0,"status":"pending","isGracePeriod":false,"isSynced":false})",
        {u"dueDate"_s, u"createdAt"_s}},
    {"samity_loan_collections",
        roundTrip<SamityLoanCollectionsTable>(SamityLoanCollectionsCompanion::insert()),
        R"({"remoteId":null,"loanId":null,"memberId":null,"amount":0,"penalty":0,"centerRemoteId":null,
            "notes":null,"isSynced":false})",
        {u"txnDate"_s, u"createdAt"_s}},
};

class SamityDefaults : public ::testing::TestWithParam<SamityDefaultsCase> { };

TEST_P(SamityDefaults, TheLeastInsertReadsBackWithTheDefaults)
{
    const SamityDefaultsCase& p = GetParam();
    SchemaTestFile f;
    f.migrate();
    // The two clock readings enclose the insert, so a default of now must fall between them, ends
    // included. Whole seconds are enough because the column stores no finer time.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QJsonObject json = p.insertAndRead(f.c);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // The 1 stands for the id that was removed. For samity_branches, 8 expected keys plus
    // createdAt plus id make 10, which must equal the column count, so a column left out of
    // toJson() is caught.
    EXPECT_EQ(size_t(json.size() + 1), SchemaTestFile::metaOf(QString::fromLatin1(p.table)).columns.size());
    for (const QString& k : p.nowColumns) {
        SCOPED_TRACE(k.toStdString());
        // Taking the key removes it, leaving only fixed values for the comparison below. A missing
        // key reads as 0 and fails the lower bound.
        const qint64 ms = json.take(k).toInteger();
        EXPECT_EQ(ms % 1000, 0);
        EXPECT_GE(ms / 1000, before);
        EXPECT_LE(ms / 1000, after);
    }
    const QJsonObject expected = QJsonDocument::fromJson(QByteArray(p.expectedJson)).object();
    // Malformed JSON in a case parses to an empty object; stopping here points at the case rather
    // than at the table.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(json, expected) << QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tables, SamityDefaults, ::testing::ValuesIn(kDefaults),
    [](const auto& info) { return std::string(info.param.table); });

// Only name is ever required, in the five tables that have it.
TEST(SamityRecords, NameIsTheOnlyColumnEverReportedMissing)
{
    // Flattens the failures to "field: text" lines, so one comparison covers which fields failed,
    // why and how many.
    const auto missing = [](const ValidationResult& r) {
        QStringList out;
        for (const auto& [field, text] : r.failures())
            out << field + u": "_s + text;
        return out;
    };
    const QStringList nameMissing = {u"name: "_s + QString::fromLatin1(ValidationResult::missingText)};
    SamityMembersCompanion everythingButName = SamityMembersCompanion::insert(u"x"_s);
    // insert() cannot be called without a name, so it is taken away afterwards. With everything
    // else optional or defaulted, name alone must be reported.
    everythingButName.name = Value<QString>::absent();
    everythingButName.remoteId = std::optional<QString>(u"m-9"_s);
    everythingButName.shareAmount = 10.0;
    everythingButName.isSynced = true;
    EXPECT_EQ(missing(SamityMembersTable().validateIntegrity(everythingButName, true)), nameMissing);
    // The same record passes when the flag is false: a column left out is an error only for an
    // insert, not for a change to an existing row.
    EXPECT_TRUE(SamityMembersTable().validateIntegrity(everythingButName, false).isValid());
    EXPECT_EQ(missing(SamityBranchesTable().validateIntegrity(SamityBranchesCompanion{}, true)), nameMissing);
    EXPECT_EQ(missing(SamityCentersTable().validateIntegrity(SamityCentersCompanion{}, true)), nameMissing);
    EXPECT_EQ(missing(SamitySavingsSchemesTable().validateIntegrity(SamitySavingsSchemesCompanion{}, true)), nameMissing);
    EXPECT_EQ(missing(SamityLoanSchemesTable().validateIntegrity(SamityLoanSchemesCompanion{}, true)), nameMissing);
    EXPECT_TRUE(SamityLoansTable().validateIntegrity(SamityLoansCompanion{}, true).isValid());
    EXPECT_TRUE(SamityLoanCollectionsTable().validateIntegrity(SamityLoanCollectionsCompanion{}, true).isValid());

    // A present NULL in a column that is not nullable is refused, also where it has a default.
    const ColumnValues nullFlag = {{u"name"_s, u"Sadar"_s}, {u"is_synced"_s, QVariant()}};
    // The input is keyed by column name, but the failure names the field isSynced. The default of
    // 0 helps only when the column is left out, not when NULL is given.
    const ValidationResult r = SamityBranchesTable().validateIntegrity(nullFlag, true);
    EXPECT_EQ(missing(r), QStringList{u"isSynced: "_s + QString::fromLatin1(ValidationResult::nullText)});
    EXPECT_TRUE(r.message().startsWith(u"Sorry, SamityBranchesCompanion(id: Value.absent(), "_s))
        << r.message().toStdString();
    EXPECT_TRUE(r.message().contains(u"\n• isSynced: "_s));
}

TEST(SamityRecords, CodesAndValuesOutsideTheKnownSetsAreKeptAsTheyCome)
{
    SchemaTestFile f;
    f.migrate();
    SamityCentersCompanion center = SamityCentersCompanion::insert(u"Kendra 7"_s);
    center.meetingDay = std::optional<qint64>(7);
    const qint64 centerId = f.c.insert(center);
    EXPECT_EQ(f.c.selectOne(SamityCentersTable(), u"WHERE id = ?"_s, {centerId}).meetingDay, qint64(7));

    SamityLoansCompanion loan;
    loan.status = u"Pending"_s;
    loan.totalDue = 0.004;
    const qint64 loanId = f.c.insert(loan);
    SamityLoanInstallmentsCompanion inst;
    // With a first loan of id 1 this points to 101. The insert must still succeed, so an
    // installment can be stored before its loan.
    inst.loanId = std::optional<qint64>(loanId + 100); // a loan that is not here
    inst.status = u"paid"_s;
    inst.amount = 500.0;
    inst.paidAmount = 650.0;
    // The flag check at the end needs this row too: an UPDATE that touches no rows would never
    // evaluate the CHECK, and nothing would be thrown.
    f.c.insert(inst);
    const SamityLoan l = f.c.selectOne(SamityLoansTable());
    EXPECT_EQ(l.status, u"Pending"_s);
    EXPECT_DOUBLE_EQ(l.totalDue, 0.004);
    const SamityLoanInstallment i = f.c.selectOne(SamityLoanInstallmentsTable());
    EXPECT_EQ(i.loanId, loanId + 100);
    EXPECT_DOUBLE_EQ(i.paidAmount, 650.0);
    // A loose text in an integer column reads as the number.
    f.c.execute(u"UPDATE samity_centers SET meeting_day = '3' WHERE id = ?"_s, {centerId});
    // SQLite's integer affinity turns the text '3' into the number 3 when it is stored.
    EXPECT_EQ(f.c.selectOne(SamityCentersTable()).meetingDay, qint64(3));
    // The flag check refuses anything but 0 and 1.
    EXPECT_THROW(f.c.execute(u"UPDATE samity_loan_installments SET is_grace_period = 2"_s), DatabaseError);
}

TEST(SamityRecords, EqualityFollowsEveryFieldAndNaNEqualsNothing)
{
    SamityCenter a;
    a.name = u"Kendra"_s;
    a.createdAt = at(0);
    SamityCenter b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // Zero is a set value and differs from an empty optional, so code must not treat the two
    // alike.
    b.meetingDay = 0;
    EXPECT_NE(a, b) << "no meeting day is not Saturday";

    SamityLoanCollection c1;
    c1.txnDate = at(0);
    c1.createdAt = at(0);
    SamityLoanCollection c2 = c1;
    c2.penalty = 5.0;
    EXPECT_NE(c1, c2);

    SamityLoanInstallment nan;
    nan.amount = std::numeric_limits<double>::quiet_NaN();
    // A copy has identical fields, yet NaN compares unequal to itself, so the rows differ.
    // Equality therefore cannot be used to find such a row again.
    const SamityLoanInstallment nanCopy = nan;
    EXPECT_NE(nan, nanCopy);

    SamityMember m;
    m.name = u"Amena"_s;
    m.shareAmount = 100.0;
    EXPECT_TRUE(m.toString().startsWith(u"SamityMember(id: 0, remoteId: null, memberCode: null, name: Amena"_s));
    EXPECT_TRUE(m.toString().contains(u"shareAmount: 100.0,"_s)) << m.toString().toStdString();
    // The 16 fixed fields of the defaults case, joinDate, createdAt and id make 19.
    EXPECT_EQ(m.toJson().size(), 19);

    SamityLoanCollectionsCompanion amountOnly;
    amountOnly.amount = 250.5;
    EXPECT_TRUE(amountOnly.toString().startsWith(
        u"SamityLoanCollectionsCompanion(id: Value.absent(), remoteId: Value.absent(), loanId: Value.absent(), "
        "memberId: Value.absent(), amount: Value(250.5), "_s))
        << amountOnly.toString().toStdString();
}

TEST(SamityRecords, ReadingNeedsEveryNonNullColumn)
{
    const SamityLoanCollectionsTable t;
    // Only the non-null columns are supplied, under the prefix c that is also passed to map().
    // Nullable ones such as loan_id and notes are missing altogether and read as empty.
    QStringList names{u"c.id"_s, u"c.amount"_s, u"c.penalty"_s, u"c.txn_date"_s, u"c.is_synced"_s, u"c.created_at"_s};
    QVariantList values{3, 10.0, 0.0, -1, 0, 100};
    const SamityLoanCollection c = t.map(SqlRow(names, values), u"c");
    EXPECT_FALSE(c.loanId);
    EXPECT_FALSE(c.notes);
    EXPECT_EQ(c.txnDate, at(-1));
    EXPECT_EQ(c.toJson().value(u"txnDate"_s).toInteger(), -1000);
    // Index 3 is txn_date. A NULL there must throw instead of turning into some default date.
    values[3] = QVariant();
    EXPECT_THROW(t.map(SqlRow(names, values), u"c"), DatabaseError);
    // The alias applies to the returned table and its columns; t keeps its own name, as the next
    // check shows.
    EXPECT_EQ(t.createAlias(u"excluded"_s).amount().tableName(), u"excluded"_s);
    EXPECT_EQ(t.aliasedName(), u"samity_loan_collections"_s);
}

} // namespace schema_samity_test
} // namespace brovan
