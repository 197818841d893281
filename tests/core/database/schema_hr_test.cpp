// The HR and payroll tables: their stored shape on a new file and after upgrades from
// older files, and the behaviour of their rows and insert records.
#include "core/database/generated/hr.g.h"
#include "schema_test_file.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <time.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace schema_hr_test {

using test::SchemaTestFile;

// The order is that of the blocks in the checked-in text, so moving or adding a name here changes
// what that text must hold. The upgrade test walks the same list.
const QStringList kHrTables = {u"departments"_s, u"employees"_s, u"attendances"_s, u"leave_requests"_s,
    u"payroll_periods"_s, u"payroll_items"_s, u"employee_advances"_s, u"employee_ledger_entries"_s,
    u"statutory_payments"_s, u"performance_reviews"_s, u"job_applicants"_s, u"training_records"_s};

// Gives a date-time in local time, the form in which the rows read their times back.
QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

// Whole seconds, the same resolution as the stored times, so the two can be compared directly.
qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// ---------------------------------------------------------------- new file

TEST(HrSchema, NewFileMatchesTheCheckedInSchema)
{
    SchemaTestFile f;
    f.migrate();
    // The name picks schema_expected/hr.txt; on a mismatch hr.actual is written beside it.
    const QString diff = test::compareWithExpected(u"hr"_s, test::schemaText(f.c, kHrTables));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

TEST(HrSchema, NewFileHasTheColumnsThatAreEasyToGetWrong)
{
    SchemaTestFile f;
    f.migrate();
    // The join date defaults to the moment of insert, like created_at.
    const QStringList employees = f.columnsOf(u"employees"_s);
    // Positions count from zero, so this is the eleventh column. The parts between the bars are
    // name, type, not-null flag, default and key flag. value() gives an empty text past the end,
    // so a shorter table fails the check instead of stopping the program.
    EXPECT_EQ(employees.value(10), u"join_date|INTEGER|1|CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)|0"_s);
    // A new file holds the columns added by later steps in declared order, not at the end.
    EXPECT_EQ(employees.value(12).section(u'|', 0, 0), u"pay_type"_s);
    // pay_type and pay_rate take positions 12 and 13, and the twelve personal columns follow at 14
    // to 25, of which this is the last.
    EXPECT_EQ(employees.value(25).section(u'|', 0, 0), u"contract_end_date"_s);
    EXPECT_EQ(employees.size(), 38);
    // Payroll lines carry only their own key: no server id, sync flag or creation time.
    const QStringList items = f.columnNames(u"payroll_items"_s);
    EXPECT_FALSE(items.contains(u"remote_id"_s));
    EXPECT_FALSE(items.contains(u"is_synced"_s));
    // Together with the two checks above, this shows that nothing such as a creation time follows
    // the payment status.
    EXPECT_EQ(items.last(), u"payment_status"_s);
    EXPECT_TRUE(f.columnNames(u"employee_advances"_s).contains(u"instalment_amount"_s));
    // The employee is named by server id in reviews and training, without a reference.
    EXPECT_TRUE(f.referencesOf(u"performance_reviews"_s).isEmpty());
    EXPECT_TRUE(f.referencesOf(u"training_records"_s).isEmpty());
    EXPECT_EQ(f.referencesOf(u"payroll_items"_s),
        (QStringList{u"employee_id -> employees.id"_s, u"period_id -> payroll_periods.id"_s}));
    EXPECT_TRUE(f.indexesOf(u"payroll_items"_s).isEmpty());
}

TEST(HrSchema, ConstraintsRefuseNullsAndFlagsOtherThanZeroOrOne)
{
    SchemaTestFile f;
    f.migrate();
    // The updates below need a row to touch: a constraint is not tested by an UPDATE that matches
    // nothing.
    const qint64 dept = f.c.insert(DepartmentsCompanion::insert(u"Sales"_s));
    // The values 2 and -1 lie just outside the allowed flags on either side; the third statement
    // tests NOT NULL on a text column.
    for (const QString& sql : {u"UPDATE departments SET is_active = 2 WHERE id = ?"_s,
             u"UPDATE departments SET is_synced = -1 WHERE id = ?"_s, u"UPDATE departments SET name = NULL WHERE id = ?"_s}) {
        SCOPED_TRACE(sql.toStdString());
        // A refused statement leaves the row as it was, so the next one starts again from valid
        // values.
        EXPECT_THROW(f.c.execute(sql, {dept}), DatabaseError);
    }
    // The references are declarations only: a missing employee or department is stored.
    EXPECT_NO_THROW(f.c.insert(AttendancesCompanion::insert(999, at(1'767'225'600))));
    // Columns that are not required go in through a companion passed as the last argument; here it
    // carries the department alone.
    EmployeesCompanion inDepartment;
    inDepartment.departmentId = qint64(777);
    EXPECT_NO_THROW(f.c.insert(EmployeesCompanion::insert(u"E-1"_s, u"Rahim"_s, inDepartment)));
    // The staff number is not unique.
    EXPECT_NO_THROW(f.c.insert(EmployeesCompanion::insert(u"E-1"_s, u"Karim"_s)));
    // A count of 2 shows that the second insert added a row and did not replace the first.
    EXPECT_EQ(f.c.scalar(u"SELECT count(*) FROM employees WHERE employee_number = 'E-1'"_s).toInt(), 2);
}

// ---------------------------------------------------------------- upgrades

struct UpgradeCase {
    // The schema version the old file is built at before it is migrated.
    int from;
};

class HrUpgrade : public ::testing::TestWithParam<UpgradeCase> { };

// Whatever version a file starts from, it ends with every HR table and index of a new
// file; only the stored column order of an upgraded table may differ.
TEST_P(HrUpgrade, EndsWithTheTablesAndIndexesOfANewFile)
{
    // The new file is built by the same program in the same run, so this test needs no checked-in
    // text and follows the schema as it grows.
    SchemaTestFile fresh;
    fresh.migrate();
    SchemaTestFile old;
    old.buildAtVersion(GetParam().from);
    // migrate gives back the version it found, which also confirms that the old file was stamped
    // with the starting version.
    EXPECT_EQ(old.migrate(), GetParam().from);
    EXPECT_EQ(old.c.userVersion(), SchemaMigrator::schemaVersion);
    for (const QString& t : kHrTables) {
        SCOPED_TRACE(t.toStdString());
        // These lines hold no column position, so after sorting, a column appended by an upgrade
        // equals the same column declared in the middle of a new table. Type, default and null
        // flag must still agree.
        QStringList a = old.columnsOf(t), b = fresh.columnsOf(t);
        a.sort();
        b.sort();
        EXPECT_EQ(a, b);
        EXPECT_EQ(old.indexesOf(t), fresh.indexesOf(t));
        EXPECT_EQ(old.referencesOf(t), fresh.referencesOf(t));
    }
}

// The cases start on both sides of steps that change these tables: 11 and 12 around the version-12
// employee columns, and 44 before pay_type exists. The last argument names each case, so a failure
// reads as from44 rather than as an index.
INSTANTIATE_TEST_SUITE_P(Versions, HrUpgrade,
    ::testing::Values(UpgradeCase{1}, UpgradeCase{11}, UpgradeCase{12}, UpgradeCase{44}, UpgradeCase{45},
        UpgradeCase{46}, UpgradeCase{47}, UpgradeCase{49}, UpgradeCase{52}),
    [](const auto& info) { return "from" + std::to_string(info.param.from); });

TEST(HrSchema, UpgradeFrom44KeepsEmployeesAndAddsTheLaterColumnsAtTheEnd)
{
    SchemaTestFile f;
    f.buildAtVersion(44);
    // Preconditions: if the old file already had the later column or table, the rest of the test
    // would prove nothing, so it stops here.
    ASSERT_FALSE(f.columnNames(u"employees"_s).contains(u"pay_type"_s));
    ASSERT_FALSE(f.c.tableExists(u"employee_advances"_s));
    // Written as plain SQL that names columns the version-44 table has. The values differ from the
    // defaults where there is one to confuse them with: 'inactive' against 'active', is_synced 1
    // against 0. A row rebuilt from defaults would therefore be noticed.
    f.c.execute(u"INSERT INTO employees (remote_id, employee_number, full_name, full_name_bn, join_date, "
                "basic_salary, house_rent_allowance, status, is_synced, created_at) "
                "VALUES ('srv-7', 'E-7', 'Rahima Khatun', 'রহিমা খাতুন', 1700000000, 25000.0, 12500.5, "
                "'inactive', 1, 1700000100)"_s);
    // Employee 1 is the row inserted just above, the first in its table. 'absent' again differs
    // from the default 'present'.
    f.c.execute(u"INSERT INTO attendances (employee_id, date, status) VALUES (1, 1700006400, 'absent')"_s);
    f.c.execute(u"INSERT INTO departments (name) VALUES ('হিসাব')"_s);

    f.migrate();
    const QStringList cols = f.columnNames(u"employees"_s);
    // 24 columns at version 44, then 2 for pay, then 12 personal ones make 38. The positions
    // checked below rest on this sum, so a wrong count ends the test.
    ASSERT_EQ(cols.size(), 38);
    // pay_type and pay_rate come right after the version-12 columns, then the twelve
    // personal columns; rows are read by name, so the order does not matter to them.
    EXPECT_EQ(cols.mid(24, 2), (QStringList{u"pay_type"_s, u"pay_rate"_s}));
    EXPECT_EQ(cols.mid(26, 1), QStringList{u"photo_url"_s});
    EXPECT_EQ(cols.last(), u"contract_end_date"_s);

    // Found by its server id, which the old row was given explicitly, and read through today's
    // table class, so the mapping is tested on an upgraded column order too.
    const Employee e = f.c.selectOne(EmployeesTable(), u"WHERE remote_id = 'srv-7'"_s);
    EXPECT_EQ(e.fullNameBn, u"রহিমা খাতুন"_s);
    EXPECT_EQ(e.joinDate, at(1'700'000'000));
    EXPECT_DOUBLE_EQ(e.houseRentAllowance, 12500.5);
    EXPECT_EQ(e.status, u"inactive"_s);
    EXPECT_TRUE(e.isSynced);
    EXPECT_EQ(e.createdAt, at(1'700'000'100));
    // Columns added by an upgrade hold NULL in old rows and read back as empty optionals, not as
    // zero or an empty text.
    EXPECT_FALSE(e.payType);
    EXPECT_FALSE(e.payRate);
    EXPECT_FALSE(e.dateOfBirth);
    EXPECT_FALSE(e.contractEndDate);
    // No WHERE is needed: each of these two tables holds the single row written before the
    // upgrade.
    EXPECT_EQ(f.c.selectOne(AttendancesTable()).status, u"absent"_s);
    EXPECT_EQ(f.c.selectOne(DepartmentsTable()).name, u"হিসাব"_s);
    // The later tables are there and take rows.
    EXPECT_NO_THROW(f.c.insert(EmployeeAdvancesCompanion::insert(e.id, at(1'700'100'000))));
    EXPECT_NO_THROW(f.c.insert(TrainingRecordsCompanion::insert(u"Fire safety"_s)));
}

// ---------------------------------------------------------------- rows and records

// One table's insert with only its required columns and the row it reads back as
// JSON, the time columns left out and checked separately.
struct HrDefaultsCase {
    // Also serves as the name of the test case, and as the key for looking up the table's
    // description.
    const char* table;
    // A function rather than a finished row, because the cases are built before any test has
    // opened a database.
    std::function<QJsonObject(DbConnection&)> insertAndRead;
    const char* expectedJson;
    QStringList nowColumns; // JSON keys that must hold the insert time
    // Counts the time columns as well: departments lists 7 keys in its JSON and 1 in nowColumns,
    // which makes 8.
    int keyCount;
};

// Takes the object by value, so the caller's copy keeps its keys. Removing a key that is not there
// does nothing.
QJsonObject without(QJsonObject o, const QStringList& keys)
{
    for (const QString& k : keys)
        o.remove(k);
    return o;
}

// The table class T must be named by the caller, while the record type C follows from the
// argument.
template <class T, class C>
std::function<QJsonObject(DbConnection&)> roundTrip(C record)
{
    // The record is captured by copy, since the function runs long after the expression that built
    // it has ended.
    return [record](DbConnection& c) {
        // Reading back by the returned id also checks that insert gives the key of the row it
        // wrote.
        const qint64 id = c.insert(record);
        return c.selectOne(T(), u"WHERE id = ?"_s, {id}).toJson();
    };
}

const qint64 kDay = 1'767'225'600; // 2026-01-01 00:00 UTC

// Each case runs on its own new file, so the id is 1 throughout. Employee 4 and period 1 do not
// exist, which the tables accept because references are not enforced. Times appear as
// milliseconds: the leave ends at kDay + 2 * 86400 = 1767398400 seconds, written as 1767398400000.
const HrDefaultsCase kDefaults[] = {
    {"departments", roundTrip<DepartmentsTable>(DepartmentsCompanion::insert(u"Sales"_s)),
        R"({"id":1,"remoteId":null,"parentId":null,"name":"Sales","nameBn":null,"isActive":true,"isSynced":false})",
        {u"createdAt"_s}, 8},
    {"employees", roundTrip<EmployeesTable>(EmployeesCompanion::insert(u"E-1"_s, u"Rahim Uddin"_s)),
        R"({"id":1,"remoteId":null,"employeeNumber":"E-1","fullName":"Rahim Uddin","fullNameBn":null,"nid":null,
            "mobile":null,"email":null,"departmentId":null,"designation":null,"employmentType":"permanent",
            "payType":null,"payRate":null,"photoUrl":null,"bloodGroup":null,"emergencyContactName":null,
            "emergencyContactPhone":null,"presentAddress":null,"permanentAddress":null,"dateOfBirth":null,
            "gender":null,"fatherName":null,"motherName":null,"probationEndDate":null,"contractEndDate":null,
            "basicSalary":0,"houseRentAllowance":0,"medicalAllowance":0,"transportAllowance":0,
            "bankAccountNumber":null,"mobileBankingNumber":null,"mobileBankingMethod":null,"taxId":null,
            "status":"active","terminateDate":null,"isSynced":false})",
        {u"joinDate"_s, u"createdAt"_s}, 38},
    {"attendances", roundTrip<AttendancesTable>(AttendancesCompanion::insert(4, at(kDay))),
        R"({"id":1,"remoteId":null,"employeeId":4,"date":1767225600000,"status":"present","checkIn":null,
            "checkOut":null,"workingHours":null,"remarks":null,"isSynced":false})",
        {u"createdAt"_s}, 11},
    {"leave_requests",
        roundTrip<LeaveRequestsTable>(
            LeaveRequestsCompanion::insert(4, u"sick"_s, at(kDay), at(kDay + 2 * 86400), 3.0)),
        R"({"id":1,"remoteId":null,"employeeId":4,"leaveType":"sick","startDate":1767225600000,
            "endDate":1767398400000,"totalDays":3,"reason":null,"status":"pending","rejectionReason":null,
            "isSynced":false})",
        {u"createdAt"_s}, 12},
    {"payroll_periods", roundTrip<PayrollPeriodsTable>(PayrollPeriodsCompanion::insert(2026, 6)),
        R"({"id":1,"remoteId":null,"year":2026,"month":6,"status":"draft","totalGross":0,"totalDeductions":0,
            "totalNet":0,"notes":null,"isSynced":false})",
        {u"createdAt"_s}, 11},
    {"payroll_items", roundTrip<PayrollItemsTable>(PayrollItemsCompanion::insert(1, 4, u"Rahim Uddin"_s)),
        R"({"id":1,"periodId":1,"employeeId":4,"employeeName":"Rahim Uddin","basicSalary":0,
            "houseRentAllowance":0,"medicalAllowance":0,"transportAllowance":0,"otherAllowances":0,
            "grossSalary":0,"incomeTax":0,"providentFund":0,"otherDeductions":0,"totalDeductions":0,
            "netSalary":0,"paymentStatus":"pending"})",
        {}, 16},
    {"employee_advances", roundTrip<EmployeeAdvancesTable>(EmployeeAdvancesCompanion::insert(4, at(kDay))),
        R"({"id":1,"remoteId":null,"employeeId":4,"employeeName":"","advanceDate":1767225600000,"amount":0,
            "recoveredAmount":0,"instalmentAmount":0,"status":"active","paymentMethod":"cash","notes":null,
            "isSynced":false})",
        {u"createdAt"_s}, 13},
    {"employee_ledger_entries",
        roundTrip<EmployeeLedgerEntriesTable>(EmployeeLedgerEntriesCompanion::insert(4, u"earning"_s, at(kDay))),
        R"({"id":1,"remoteId":null,"employeeId":4,"type":"earning","entryDate":1767225600000,"amount":0,
            "periodStart":null,"periodEnd":null,"units":null,"rate":null,"paymentMethod":null,"advancePortion":0,
            "notes":null,"isSynced":false})",
        {u"createdAt"_s}, 15},
    {"statutory_payments",
        roundTrip<StatutoryPaymentsTable>(StatutoryPaymentsCompanion::insert(u"tds"_s, at(kDay))),
        R"({"id":1,"remoteId":null,"type":"tds","paymentDate":1767225600000,"amount":0,"challanNumber":null,
            "periodLabel":null,"paymentMethod":"bank_transfer","notes":null,"isSynced":false})",
        {u"createdAt"_s}, 11},
    {"performance_reviews",
        roundTrip<PerformanceReviewsTable>(PerformanceReviewsCompanion::insert(u"2026 Q2"_s)),
        R"({"id":1,"remoteId":null,"employeeRemoteId":null,"employeeName":"","period":"2026 Q2",
            "reviewerName":null,"kpiScore":0,"rating":3,"strengths":null,"improvements":null,"status":"draft",
            "isSynced":false})",
        {u"createdAt"_s}, 13},
    {"job_applicants",
        roundTrip<JobApplicantsTable>(JobApplicantsCompanion::insert(u"Nasrin"_s, u"Cashier"_s)),
        R"({"id":1,"remoteId":null,"name":"Nasrin","phone":null,"email":null,"position":"Cashier",
            "expectedSalary":null,"resumeUrl":null,"status":"applied","notes":null,"isSynced":false})",
        {u"createdAt"_s}, 12},
    {"training_records", roundTrip<TrainingRecordsTable>(TrainingRecordsCompanion::insert(u"Fire safety"_s)),
        R"({"id":1,"remoteId":null,"employeeRemoteId":null,"employeeName":"","title":"Fire safety",
            "provider":null,"trainingDate":null,"durationHours":0,"cost":0,"status":"planned","notes":null,
            "isSynced":false})",
        {u"createdAt"_s}, 13},
};

class HrDefaults : public ::testing::TestWithParam<HrDefaultsCase> { };

TEST_P(HrDefaults, RequiredColumnsAloneReadBackWithTheDefaults)
{
    const HrDefaultsCase& p = GetParam();
    SchemaTestFile f;
    f.migrate();
    // The clock is read on both sides of the insert, so the stored default must fall between the
    // two readings. All three are cut to whole seconds: an insert at 10.9 s stores 10, and the
    // reading before it is at most 10.
    const qint64 before = now();
    const QJsonObject json = p.insertAndRead(f.c);
    const qint64 after = now();
    EXPECT_EQ(json.size(), p.keyCount);
    // Ties the JSON to the table's description: a new column raises this count, and the case fails
    // until its expected JSON and key count follow.
    EXPECT_EQ(SchemaTestFile::metaOf(QString::fromLatin1(p.table)).columns.size(), size_t(p.keyCount));
    for (const QString& k : p.nowColumns) {
        SCOPED_TRACE(k.toStdString());
        // A missing key gives 0 here, which then fails the lower bound.
        const qint64 ms = json.value(k).toInteger();
        EXPECT_EQ(ms % 1000, 0) << "stored date-times hold whole seconds";
        EXPECT_GE(ms / 1000, before);
        EXPECT_LE(ms / 1000, after);
    }
    // Parsing makes key order and line breaks in the expected text irrelevant.
    const QJsonObject expected = QJsonDocument::fromJson(QByteArray(p.expectedJson)).object();
    // A typing error in the JSON text parses to an empty object. Stopping here points at the case
    // itself rather than at the row.
    ASSERT_FALSE(expected.isEmpty());
    // The actual row is printed as compact JSON, ready to be held against the expected text of the
    // case.
    EXPECT_EQ(without(json, p.nowColumns), expected)
        << QJsonDocument(without(json, p.nowColumns)).toJson(QJsonDocument::Compact).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tables, HrDefaults, ::testing::ValuesIn(kDefaults),
    [](const auto& info) { return std::string(info.param.table); });

// What the test before a write reports missing: on insert the required columns that
// are absent, on update nothing.
struct MissingCase {
    // Used as the test case name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    // The argument is true for the check before an insert and false for the one before an update.
    std::function<ValidationResult(bool)> validate;
    // JSON-style field names, in the order in which the check reports them.
    QStringList missingOnInsert;
};

// Each function builds its own companion when called, so the insert and update checks of a case
// start from equal records.
const MissingCase kMissing[] = {
    {"department_empty", [](bool ins) { return DepartmentsTable().validateIntegrity(DepartmentsCompanion{}, ins); },
        {u"name"_s}},
    {"employee_without_identity",
        [](bool ins) {
            EmployeesCompanion c;
            // A nullable column takes an optional, which keeps "set to NULL" apart from "not
            // given". Filling in this one does not make up for the two required columns.
            c.mobile = std::optional<QString>(u"01711000000"_s);
            return EmployeesTable().validateIntegrity(c, ins);
        },
        {u"employeeNumber"_s, u"fullName"_s}},
    {"attendance_status_only",
        [](bool ins) {
            AttendancesCompanion c;
            // Status has a default in the table, so giving it neither helps nor is needed: the
            // employee and the day are what is missing.
            c.status = u"absent"_s;
            return AttendancesTable().validateIntegrity(c, ins);
        },
        {u"employeeId"_s, u"date"_s}},
    {"leave_without_total_days",
        [](bool ins) {
            LeaveRequestsCompanion c;
            c.employeeId = qint64(1);
            c.leaveType = u"casual"_s;
            c.startDate = at(kDay);
            // First and last day are both given, yet the number of days is still reported: it is
            // not worked out from the dates.
            c.endDate = at(kDay);
            return LeaveRequestsTable().validateIntegrity(c, ins);
        },
        {u"totalDays"_s}},
    {"payroll_item_empty",
        [](bool ins) { return PayrollItemsTable().validateIntegrity(PayrollItemsCompanion{}, ins); },
        {u"periodId"_s, u"employeeId"_s, u"employeeName"_s}},
    {"ledger_without_type",
        [](bool ins) {
            EmployeeLedgerEntriesCompanion c;
            c.employeeId = qint64(1);
            // The amount is left out too, but it has a default of 0 and so is not reported.
            c.entryDate = at(kDay);
            return EmployeeLedgerEntriesTable().validateIntegrity(c, ins);
        },
        {u"type"_s}},
    {"applicant_without_position",
        [](bool ins) {
            JobApplicantsCompanion c;
            c.name = u"Nasrin"_s;
            return JobApplicantsTable().validateIntegrity(c, ins);
        },
        {u"position"_s}},
    {"review_complete",
        [](bool ins) {
            // The insert() factory asks for each required column, so a record made by it passes
            // both checks.
            return PerformanceReviewsTable().validateIntegrity(PerformanceReviewsCompanion::insert(u"2026 Q1"_s), ins);
        },
        {}},
};

class HrMissing : public ::testing::TestWithParam<MissingCase> { };

TEST_P(HrMissing, ReportsAbsentRequiredColumnsOnInsertOnly)
{
    // Kept in a named object, because the loop below reads the failures out of it.
    const ValidationResult onInsert = GetParam().validate(true);
    QStringList fields;
    for (const auto& [field, text] : onInsert.failures()) {
        fields << field;
        EXPECT_EQ(text, QString::fromLatin1(ValidationResult::missingText));
    }
    // Lists compare in order, so both the set of fields and their sequence are checked, as is the
    // absence of further ones.
    EXPECT_EQ(fields, GetParam().missingOnInsert);
    // An update may leave out required columns, because the row already holds them.
    EXPECT_TRUE(GetParam().validate(false).isValid());
}

INSTANTIATE_TEST_SUITE_P(Records, HrMissing, ::testing::ValuesIn(kMissing),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HrRecords, AnIncompleteInsertWritesNothingAndAnUpdateOfOneColumnWorks)
{
    SchemaTestFile f;
    f.migrate();
    JobApplicantsCompanion noPosition;
    noPosition.name = u"Nasrin"_s;
    // A try block instead of EXPECT_THROW, so that the kind and the message of the error can be
    // examined as well.
    try {
        f.c.insert(noPosition);
        ADD_FAILURE() << "an applicant without a position was written";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::InvalidData);
        // The message names the missing field, which tells the caller what to fill in.
        EXPECT_TRUE(e.message().contains(u"position"_s));
    }
    EXPECT_EQ(f.c.scalar(u"SELECT count(*) FROM job_applicants"_s).toInt(), 0);

    const qint64 id = f.c.insert(JobApplicantsCompanion::insert(u"Nasrin"_s, u"Cashier"_s));
    // Carries the status alone. The update must touch exactly one row and leave the position,
    // which is absent from the record, as it was.
    JobApplicantsCompanion screening;
    screening.status = u"screening"_s;
    EXPECT_EQ(f.c.update(screening, u"id = ?"_s, QVariantList{id}), 1);
    const JobApplicant a = f.c.selectOne(JobApplicantsTable());
    EXPECT_EQ(a.status, u"screening"_s);
    EXPECT_EQ(a.position, u"Cashier"_s);
    // A present NULL clears a nullable column; an absent one leaves it.
    JobApplicantsCompanion withNotes;
    withNotes.notes = std::optional<QString>(u"called back"_s);
    f.c.update(withNotes, u"id = ?"_s, QVariantList{id});
    JobApplicantsCompanion clearNotes;
    // An empty optional assigned to the field makes it present with the value NULL; a field that
    // was not assigned stays absent.
    clearNotes.notes = std::optional<QString>();
    // The NULL counts as a column to write. If it were dropped like an absent field, the update
    // below could not clear the notes.
    EXPECT_EQ(clearNotes.toColumns().size(), 1);
    f.c.update(clearNotes, u"id = ?"_s, QVariantList{id});
    EXPECT_FALSE(f.c.selectOne(JobApplicantsTable()).notes);
}

TEST(HrRecords, EqualityHashAndTextFollowEveryColumn)
{
    SchemaTestFile f;
    f.migrate();
    LeaveRequestsCompanion leave = LeaveRequestsCompanion::insert(3, u"annual"_s, at(kDay), at(kDay), 1.0);
    leave.reason = std::optional<QString>(u"বিয়ে"_s);
    const qint64 id = f.c.insert(leave);
    // The same row is read twice, so equality and hash are tested on separate objects and not on
    // one object with itself.
    const LeaveRequest a = f.c.selectOne(LeaveRequestsTable(), u"WHERE id = ?"_s, {id});
    const LeaveRequest b = f.c.selectOne(LeaveRequestsTable(), u"WHERE id = ?"_s, {id});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    LeaveRequest synced = a;
    // Differs from the first row in one flag, the smallest change that must break equality.
    synced.isSynced = true;
    EXPECT_NE(a, synced);

    const QString text = a.toString();
    EXPECT_TRUE(text.startsWith(u"LeaveRequest(id: "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"reason: বিয়ে, status: pending, rejectionReason: null"_s)) << text.toStdString();
    // One ": " for each of the 12 columns. The values used here contain no such pair of
    // characters, so the count shows that no column is left out.
    EXPECT_EQ(text.count(u": "_s), 12);

    // A row object that was not read from a file holds plain C++ initial values: ids are 0 and the
    // payment status is empty, not the table's default "pending".
    PayrollItem item;
    item.employeeName = u"Karim"_s;
    const QString itemText = item.toString();
    EXPECT_TRUE(itemText.startsWith(u"PayrollItem(id: 0, periodId: 0"_s)) << itemText.toStdString();
    EXPECT_TRUE(itemText.endsWith(u"paymentStatus: )"_s)) << itemText.toStdString();
    EXPECT_EQ(itemText.count(u": "_s), 16);
    EXPECT_FALSE(itemText.contains(u"isSynced"_s));

    AttendancesCompanion statusOnly;
    statusOnly.status = u"holiday"_s;
    const ColumnValues cols = statusOnly.toColumns();
    // Stops before first() is called on a list that might be empty.
    ASSERT_EQ(cols.size(), 1);
    EXPECT_EQ(cols.first().first, u"status"_s);
    EXPECT_TRUE(AttendancesCompanion{}.toColumns().isEmpty());
    // Absent fields are still printed, marked as absent, so the text shows which columns a record
    // would leave alone.
    EXPECT_TRUE(statusOnly.toString().startsWith(u"AttendancesCompanion(id: Value.absent(), "_s));
    EXPECT_TRUE(statusOnly.toString().contains(u"status: Value(holiday)"_s));
}

TEST(HrRecords, EmployeeCompanionCopyWithReplacesOnlyWhatItIsGiven)
{
    EmployeesCompanion edit;
    edit.fullName = u"Rahim Uddin"_s;
    edit.bloodGroup = std::optional<QString>(u"O+"_s);
    edit.isSynced = true;
    EmployeesCompanion unsynced;
    // false is a given value, not an absent one, so it must win over the true in edit.
    unsynced.isSynced = false;
    // Fields present in the argument replace those of edit; the others are taken over from edit.
    const EmployeesCompanion c = edit.copyWith(unsynced);
    EXPECT_EQ(c.fullName, edit.fullName);
    EXPECT_EQ(c.bloodGroup, edit.bloodGroup);
    ASSERT_TRUE(c.isSynced.present());
    EXPECT_FALSE(c.isSynced.value());
    // Set in neither record, so these must stay absent; otherwise a later write would touch the
    // key or the creation time.
    EXPECT_FALSE(c.id.present());
    EXPECT_FALSE(c.createdAt.present());
}

TEST(HrRecords, MapReadsByColumnNameBehindAnOptionalPrefix)
{
    const EmployeesTable t;
    // Names and values pair up by position, thirteen of each. Nullable columns other than the date
    // of birth are left out of the row on purpose, to test how their absence is read.
    const SqlRow prefixed({u"e.id"_s, u"e.employee_number"_s, u"e.full_name"_s, u"e.join_date"_s,
                              u"e.employment_type"_s, u"e.basic_salary"_s, u"e.house_rent_allowance"_s,
                              u"e.medical_allowance"_s, u"e.transport_allowance"_s, u"e.status"_s,
                              u"e.is_synced"_s, u"e.created_at"_s, u"e.date_of_birth"_s},
        {7, u"E-7"_s, u"Rahima"_s, 0, u"contract"_s, 1.5, 0.0, 0.0, 0.0, u"active"_s, 1, 86400, QVariant()});
    const Employee e = t.map(prefixed, u"e");
    EXPECT_EQ(e.id, 7);
    EXPECT_EQ(e.fullName, u"Rahima"_s);
    // Zero seconds is a real moment, the start of the epoch, and must not be taken for a missing
    // date.
    EXPECT_EQ(e.joinDate, at(0));
    EXPECT_EQ(e.joinDate.timeSpec(), Qt::LocalTime);
    EXPECT_TRUE(e.isSynced);
    // Two ways to be empty: the birth date is in the row as NULL, while remote_id is not in the
    // row at all. Both give an empty optional.
    EXPECT_FALSE(e.dateOfBirth);
    EXPECT_FALSE(e.remoteId);
    // Without the prefix the first required column is missing.
    EXPECT_THROW(t.map(prefixed), DatabaseError);

    EXPECT_EQ(t.aliasedName(), u"employees"_s);
    // The alias is a second table object, named after the row that SQLite calls excluded in an
    // upsert. Its columns must carry the new name, so that SQL built from them refers to that row.
    const EmployeesTable excluded = t.createAlias(u"excluded"_s);
    EXPECT_EQ(excluded.aliasedName(), u"excluded"_s);
    EXPECT_EQ(excluded.fullName().tableName(), u"excluded"_s);
    EXPECT_EQ(t.primaryKey().size(), 1);
    EXPECT_EQ(t.primaryKey().first().name(), u"id"_s);
}

// A day stored at local midnight reads back as the same local day and the same instant,
// whatever the zone; the JSON form is the stored seconds times 1000.
class HrLocalDay : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        m_saved = qgetenv("TZ");
        qputenv("TZ", GetParam());
        // Makes the C library read TZ again; a changed environment variable alone need not affect
        // its local time conversions.
        tzset();
    }
    void TearDown() override
    {
        qputenv("TZ", m_saved);
        tzset();
    }
    QByteArray m_saved;
};

TEST_P(HrLocalDay, AttendanceDayKeepsItsLocalMidnight)
{
    SchemaTestFile f;
    f.migrate();
    // Built after SetUp has switched the zone. In Dhaka, six hours ahead of UTC, this is 18:00 UTC
    // on 25 March, stored as 1774461600; cutting it to a UTC day would give the wrong date.
    const QDateTime midnight(QDate(2026, 3, 26), QTime(0, 0));
    ASSERT_EQ(midnight.timeSpec(), Qt::LocalTime);
    const qint64 id = f.c.insert(AttendancesCompanion::insert(1, midnight));
    const Attendance a = f.c.selectOne(AttendancesTable(), u"WHERE id = ?"_s, {id});
    EXPECT_EQ(a.date, midnight);
    EXPECT_EQ(a.date.date(), QDate(2026, 3, 26));
    EXPECT_EQ(a.date.time(), QTime(0, 0));
    // Reads the raw number past the row mapping, so an error that cancels out between writing and
    // reading would still show.
    const qint64 stored = f.c.scalar(u"SELECT date FROM attendances WHERE id = ?"_s, {id}).toLongLong();
    EXPECT_EQ(stored, midnight.toSecsSinceEpoch());
    EXPECT_EQ(a.toJson().value(u"date"_s).toInteger(), stored * 1000);
}

// One zone east of UTC with a whole-hour offset and one west of it with a half-hour offset. The
// case name is the part before the slash, Asia or America, because a slash is not allowed in a
// test name.
INSTANTIATE_TEST_SUITE_P(Zones, HrLocalDay, ::testing::Values("Asia/Dhaka", "America/St_Johns"),
    [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('/')); });

} // namespace schema_hr_test
} // namespace brovan
