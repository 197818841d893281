// Row records, insert records, validation and the stored values of the catalogue and
// ledger tables, on a real file.
#include "schema_file.h"

#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/ledger.g.h"
#include "core/database/line_writes.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace commerce_rows_test {

// The requires expression is checked for being well formed and is not evaluated, so no insert runs
// here. A class without an insert member makes the concept false instead of stopping the build.
template <class C>
concept HasInsert = requires { &C::insert; };
// The exchange-rate writer assembles each record field by field: no insert form.
static_assert(!HasInsert<ExchangeRatesCompanion>);
// Counterpart of the assertion above. If the concept were false for every type, say after a
// renamed member, the negated assertion would still hold, and this one would fail.
static_assert(HasInsert<BudgetsCompanion>);

// GoogleTest makes a new fixture object for each test, so each one works on its own SchemaFile
// member, and SetUp runs createCurrent on it before the body uses db().
class CommerceRowsTest : public ::testing::Test {
protected:
    void SetUp() override { file.createCurrent(); }
    DbConnection& db() { return file.db(); }
    test::SchemaFile file;
};

// T is the table class and must be named by the caller, since it also supplies the insert record's
// type. The result is built from the stored row and not from the record, so values that the caller
// left out show up as the database holds them.
template <class T>
QJsonObject insertAndRead(DbConnection& db, const typename T::Companion& record)
{
    // The id returned by the insert selects the row again. This matters for accounts, which
    // already holds rows after createCurrent.
    const qint64 id = db.insert(record);
    return db.selectOne(T(), u"WHERE id = ?"_s, {id}).toJson();
}

// ---- a record with only its required values reads back with every default ----

struct CommerceDefaultsCase {
    // Used as the test's name suffix and in the message about a bad expectation; no SQL is built
    // from it here.
    const char* table;
    // Takes the connection as an argument because the file it belongs to is only made inside the
    // test body.
    std::function<QJsonObject(DbConnection&)> insert;
    const char* expected; // every key but id and the current-time columns
    // JSON keys whose value is the time of the insert. They are checked against a time window and
    // removed before the comparison, so they must not appear in the expected text.
    QStringList nowKeys;
};

class DefaultsTest : public ::testing::TestWithParam<CommerceDefaultsCase> { };

// Removes the id and the current-time keys from the row, checking each on the way, then compares
// what is left as a whole. A column added to a table therefore fails its case until the expected
// text names it.
TEST_P(DefaultsTest, MinimalInsertReadsBackWithDefaults)
{
    test::SchemaFile f;
    f.createCurrent();
    // The clock is read before and after the insert, in whole seconds, so that the row's own times
    // must lie between the two readings, both ends included.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // Not const, because take() below removes keys from it.
    QJsonObject row = GetParam().insert(f.db());
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    // A missing id would read as 0 and fail here.
    EXPECT_GT(row.take(u"id"_s).toInteger(), 0);
    for (const QString& key : GetParam().nowKeys) {
        // A missing or non-numeric key reads as -1, and -1 % 1000 is -1 in C++, so it already
        // fails the whole-second check.
        const qint64 ms = row.take(key).toInteger(-1);
        EXPECT_EQ(ms % 1000, 0) << key.toStdString();
        // The row's JSON gives milliseconds while the clock was read in seconds, hence the factor:
        // 1765735200 s is 1765735200000 ms.
        EXPECT_GE(ms, before * 1000) << key.toStdString();
        EXPECT_LE(ms, after * 1000) << key.toStdString();
    }
    // The expected text holds Bengali names and is parsed as UTF-8. A syntax error gives a null
    // document and so an empty object, which the next line reports as a bad expectation and not as
    // a wrong row.
    const QJsonObject want = QJsonDocument::fromJson(QByteArray(GetParam().expected)).object();
    ASSERT_FALSE(want.isEmpty()) << "bad expectation of " << GetParam().table;
    // Objects are compared by key and value, so the order in which the expected text lists its
    // keys does not matter. The actual row is printed on failure.
    EXPECT_EQ(row, want) << QJsonDocument(row).toJson(QJsonDocument::Compact).toStdString();
}

// A whole number of seconds, so it comes back from the database unchanged; the expected texts hold
// it as 1765735200000.
const QDateTime kDay = QDateTime::fromSecsSinceEpoch(1765735200); // 15 Dec 2025 00:00 in Dhaka

// The table name becomes part of the test's name, so it must be unique in this list and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Tables, DefaultsTest,
    ::testing::Values(
        CommerceDefaultsCase{"products",
            [](DbConnection& db) { return insertAndRead<ProductsTable>(db, ProductsCompanion::insert(u"চাল"_s)); },
            R"({"remoteId":null,"sku":null,"barcode":null,"name":"চাল","nameBn":null,"brand":null,"productType":"goods",
                "businessProfile":"general","categoryId":null,"unit":"pcs","baseUnit":"pcs","purchaseUnit":"pcs",
                "saleUnit":"pcs","purchaseToBaseFactor":1.0,"saleToBaseFactor":1.0,"costPrice":0,"salePrice":0,
                "wholesalePrice":0,"vatRate":0,"trackInventory":true,"currentStock":0,"reorderLevel":0,
                "saleAccountCode":null,"cogsAccountCode":null,"inventoryAccountCode":null,"description":null,
                "customAttributes":"{}","isActive":true,"isSynced":false,"hasVariants":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"customers",
            [](DbConnection& db) { return insertAndRead<CustomersTable>(db, CustomersCompanion::insert(u"রহিম"_s)); },
            R"({"remoteId":null,"contactType":"customer","name":"রহিম","phone":null,"email":null,"address":null,
                "areaZone":null,"areaRemoteId":null,"taxId":null,"openingBalance":0,"paymentTerms":null,"notes":null,
                "collectionDay":null,"tier":null,"creditLimit":0,"bankName":null,"accountNumber":null,
                "isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"customer_areas",
            [](DbConnection& db) {
                // The table has no current-time column, so its key list is empty and the expected
                // text covers everything but the id.
                return insertAndRead<CustomerAreasTable>(db, CustomerAreasCompanion::insert(u"মিরপুর"_s));
            },
            R"({"remoteId":null,"name":"মিরপুর","isActive":true})", {}},
        CommerceDefaultsCase{"warehouses",
            [](DbConnection& db) { return insertAndRead<WarehousesTable>(db, WarehousesCompanion::insert(u"Main"_s)); },
            R"({"remoteId":null,"name":"Main","location":null,"isDefault":false,"isActive":true,"isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"batches",
            [](DbConnection& db) { return insertAndRead<BatchesTable>(db, BatchesCompanion::insert(4, u"B-1"_s)); },
            R"({"remoteId":null,"productId":4,"productName":"","batchNumber":"B-1","manufactureDate":null,
                "expiryDate":null,"receivedQty":0,"currentQty":0,"purchaseRate":0,"supplierId":null,"notes":null,
                "status":"active","isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"stock_adjustments",
            [](DbConnection& db) {
                // Both date and createdAt are left out of the record and are filled with the time
                // of the insert.
                return insertAndRead<StockAdjustmentsTable>(
                    db, StockAdjustmentsCompanion::insert(u"ADJ-XX-12345678"_s, u"correction"_s));
            },
            R"({"remoteId":null,"adjustmentNo":"ADJ-XX-12345678","reason":"correction","notes":null,"isSynced":false})",
            {u"date"_s, u"createdAt"_s}},
        CommerceDefaultsCase{"stock_movements",
            [](DbConnection& db) {
                // The stock goes from 3 to -2 by taking out 5, so this also shows that a negative
                // stock is stored as given. The products table is empty at this point, so the row
                // is accepted although product 4 does not exist.
                return insertAndRead<StockMovementsTable>(db,
                    StockMovementsCompanion::insert(4, u"চাল"_s, u"out"_s, u"invoice"_s, u"INV-9"_s, 5.0, 3.0, -2.0));
            },
            R"({"remoteId":null,"productId":4,"productName":"চাল","movementType":"out","referenceType":"invoice",
                "referenceNo":"INV-9","quantity":5,"stockBefore":3,"stockAfter":-2})",
            {u"date"_s}},
        CommerceDefaultsCase{"price_list_items",
            [](DbConnection& db) {
                // Only the two ids are given. The product name stays empty because nothing looks
                // it up, and the least quantity defaults to 1, not 0.
                return insertAndRead<PriceListItemsTable>(db, PriceListItemsCompanion::insert(2, 4));
            },
            R"({"remoteId":null,"priceListId":2,"productId":4,"productName":"","minQty":1,"unitPrice":0})", {}},
        CommerceDefaultsCase{"promotions",
            [](DbConnection& db) { return insertAndRead<PromotionsTable>(db, PromotionsCompanion::insert(u"ঈদ"_s)); },
            R"({"remoteId":null,"name":"ঈদ","nameBn":null,"type":"percent","productId":null,"buyQty":0,"getQty":0,
                "freeProductId":null,"value":0,"minAmount":0,"startDate":null,"endDate":null,"isActive":true,
                "isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"sales_targets",
            [](DbConnection& db) {
                return insertAndRead<SalesTargetsTable>(db, SalesTargetsCompanion::insert(u"2026-12"_s));
            },
            R"({"remoteId":null,"employeeId":null,"salespersonName":"","periodMonth":"2026-12","targetAmount":0,
                "isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"leads",
            [](DbConnection& db) { return insertAndRead<LeadsTable>(db, LeadsCompanion::insert(u"Karim Traders"_s)); },
            R"({"remoteId":null,"name":"Karim Traders","phone":null,"email":null,"source":"other",
                "productInterest":null,"stage":"new","estimatedValue":0,"notes":null,"isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"deliveries",
            [](DbConnection& db) { return insertAndRead<DeliveriesTable>(db, DeliveriesCompanion::insert(u"করিম"_s)); },
            R"({"remoteId":null,"trackingCode":null,"recipientName":"করিম","recipientPhone":"","recipientAddress":"",
                "area":null,"codAmount":0,"deliveryCharge":0,"status":"pending","notes":null,"driverName":null,
                "driverPhone":null,"isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"projects",
            [](DbConnection& db) { return insertAndRead<ProjectsTable>(db, ProjectsCompanion::insert(u"Shop fit-out"_s)); },
            R"({"remoteId":null,"code":null,"name":"Shop fit-out","customerId":null,"budget":0,"startDate":null,
                "endDate":null,"status":"planning","isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"todos",
            [](DbConnection& db) { return insertAndRead<TodosTable>(db, TodosCompanion::insert(u"দোকান খোলা"_s)); },
            R"({"remoteId":null,"title":"দোকান খোলা","description":null,"isCompleted":false,"dueDate":null,
                "priority":"medium","assignedToId":null,"updatedAt":null})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"accounts",
            [](DbConnection& db) {
                // The accounts table already has 31 rows after createCurrent, as the
                // required-column test counts, so this row is one more among them.
                return insertAndRead<AccountsTable>(db, AccountsCompanion::insert(u"5999"_s, u"Tea"_s, u"expense"_s));
            },
            R"({"remoteId":null,"code":"5999","name":"Tea","nameBn":null,"accountType":"expense","subType":null,"parentId":null,
                "openingBalance":0,"description":null,"isSystem":false,"isActive":true,"isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"journal_entries",
            [](DbConnection& db) {
                return insertAndRead<JournalEntriesTable>(db, JournalEntriesCompanion::insert(u"JE-1"_s, u""_s));
            },
            R"({"remoteId":null,"entryNo":"JE-1","description":"","referenceType":null,"referenceNo":null,
                "status":"posted","isSynced":false})",
            {u"date"_s, u"createdAt"_s}},
        CommerceDefaultsCase{"journal_lines",
            [](DbConnection& db) {
                // The account's code and name are passed next to its id and stored in the line
                // itself; they are not looked up from account 3.
                return insertAndRead<JournalLinesTable>(db, JournalLinesCompanion::insert(9, 3, u"1110"_s, u"Cash"_s));
            },
            R"({"remoteId":null,"journalEntryId":9,"accountId":3,"accountCode":"1110","accountName":"Cash","debit":0,
                "credit":0,"narration":null})",
            {}},
        CommerceDefaultsCase{"exchange_rates",
            [](DbConnection& db) {
                // With no insert form, the fields are set one by one. These three are the ones
                // that the required-column test lists for this table; toCurrency stays absent and
                // reads back as BDT.
                ExchangeRatesCompanion c;
                c.fromCurrency = u"USD"_s;
                c.rate = 121.5;
                c.effectiveDate = kDay;
                return insertAndRead<ExchangeRatesTable>(db, c);
            },
            R"({"remoteId":null,"fromCurrency":"USD","toCurrency":"BDT","rate":121.5,"effectiveDate":1765735200000})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"bank_accounts",
            [](DbConnection& db) {
                return insertAndRead<BankAccountsTable>(
                    db, BankAccountsCompanion::insert(u"Main"_s, u"Sonali Bank"_s, u"0012-3"_s));
            },
            R"({"remoteId":null,"name":"Main","bankName":"Sonali Bank","branchName":null,"accountNumber":"0012-3",
                "accountType":"current","openingBalance":0,"openingBalanceDate":null,"currentBalance":0,
                "currency":"BDT","isActive":true,"isSynced":false,"ledgerAccountId":null})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"bank_transactions",
            [](DbConnection& db) {
                // The transaction date is a given value and is compared in the expected text; only
                // createdAt comes from the clock.
                return insertAndRead<BankTransactionsTable>(
                    db, BankTransactionsCompanion::insert(77, kDay, u"Deposit"_s));
            },
            R"({"remoteId":null,"bankAccountId":77,"transactionDate":1765735200000,"description":"Deposit",
                "reference":null,"debitAmount":0,"creditAmount":0,"runningBalance":null,"isReconciled":false,
                "isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"budgets",
            [](DbConnection& db) { return insertAndRead<BudgetsTable>(db, BudgetsCompanion::insert(u"FY"_s, 2026)); },
            R"({"remoteId":null,"name":"FY","fiscalYear":2026,"status":"draft","description":null,"isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"budget_lines",
            [](DbConnection& db) {
                // An account id of 0 counts as given: the check for required values asks whether a
                // field is present, not whether it differs from zero.
                return insertAndRead<BudgetLinesTable>(db, BudgetLinesCompanion::insert(404, 0, u"Rent"_s));
            },
            R"({"remoteId":null,"budgetId":404,"accountId":0,"accountName":"Rent","budgetedAmount":0,
                "actualAmount":0})",
            {}},
        CommerceDefaultsCase{"fixed_assets",
            [](DbConnection& db) {
                // The purchase date and cost have no default and must be passed. The useful life
                // of 60 months and the straight_line method are defaults.
                return insertAndRead<FixedAssetsTable>(
                    db, FixedAssetsCompanion::insert(u"FA-12345"_s, u"Fridge"_s, kDay, 30000.0));
            },
            R"({"remoteId":null,"assetCode":"FA-12345","name":"Fridge","nameBn":null,"assetCategory":"equipment",
                "purchaseDate":1765735200000,"purchaseCost":30000,"residualValue":0,"usefulLifeMonths":60,
                "depreciationMethod":"straight_line","accumulatedDepreciation":0,"description":null,
                "status":"active","disposedDate":null,"disposalProceeds":null,"isSynced":false})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"asset_depreciations",
            [](DbConnection& db) {
                // The amounts are stored as passed, with nothing worked out from an asset:
                // fixed_assets is empty here, so asset 999 does not exist.
                return insertAndRead<AssetDepreciationsTable>(
                    db, AssetDepreciationsCompanion::insert(999, u"2026-12"_s, 500.0, 29500.0));
            },
            R"({"remoteId":null,"assetId":999,"period":"2026-12","depreciationAmount":500,"bookValueAfter":29500})",
            {u"createdAt"_s}},
        CommerceDefaultsCase{"cheques",
            [](DbConnection& db) {
                // The number is text, so its leading zeros survive. Both the issue and the
                // maturity date default to the time of the insert, which is why they are among the
                // time keys.
                return insertAndRead<ChequesTable>(db, ChequesCompanion::insert(u"000123"_s, u"Sonali Bank"_s));
            },
            R"({"remoteId":null,"chequeNumber":"000123","type":"received","bankName":"Sonali Bank","bankBranch":null,
                "accountName":null,"amount":0,"contactId":null,"notes":null,"status":"pending","isSynced":false})",
            {u"issueDate"_s, u"maturityDate"_s, u"createdAt"_s}},
        CommerceDefaultsCase{"loans",
            [](DbConnection& db) { return insertAndRead<LoansTable>(db, LoansCompanion::insert(u"BRAC Bank"_s)); },
            R"({"remoteId":null,"loanCode":"","lenderName":"BRAC Bank","loanType":"bank","principalAmount":0,
                "interestRate":0,"tenureMonths":12,"outstandingPrincipal":0,"status":"active","notes":null,
                "isSynced":false})",
            {u"startDate"_s, u"createdAt"_s}},
        CommerceDefaultsCase{"transfers",
            [](DbConnection& db) { return insertAndRead<TransfersTable>(db, TransfersCompanion::insert(1, 2)); },
            R"({"remoteId":null,"fromAccountId":1,"toAccountId":2,"fromName":"","toName":"","amount":0,
                "description":null,"isSynced":false})",
            {u"entryDate"_s, u"createdAt"_s}},
        CommerceDefaultsCase{"expenses",
            [](DbConnection& db) { return insertAndRead<ExpensesTable>(db, ExpensesCompanion::insert(30, 2)); },
            R"({"remoteId":null,"categoryAccountId":30,"paymentAccountId":2,"categoryName":"","paymentName":"",
                "amount":0,"note":null,"payee":null,"status":"posted","isSynced":false})",
            {u"expenseDate"_s, u"createdAt"_s}}),
    [](const auto& info) { return std::string(info.param.table); });

// ---- required columns ----

struct RequiredCase {
    // Unlike in the defaults cases, this name also goes into the SQL that counts the rows, so it
    // must be the real table name.
    const char* table;
    // Validates a record with no field present, by the rules for an insert when the argument is
    // true and by those for an update when it is false.
    std::function<ValidationResult(bool isInserting)> validateEmpty;
    std::function<void(DbConnection&)> insertEmpty;
    // Field names as the record spells them, in the order in which validation reports them; the
    // lists are compared element by element, so a different order fails.
    QStringList missing;
};

// Builds a case from the table class alone. T cannot be deduced from the arguments and must be
// written out, as in required<ProductsTable>.
template <class T>
RequiredCase required(const char* table, QStringList missing)
{
    // The lambdas capture nothing and make a new table object and an empty record on every call,
    // so a case can be copied freely by the test framework.
    return {table, [](bool inserting) { return T().validateIntegrity(typename T::Companion{}, inserting); },
        [](DbConnection& db) { db.insert(typename T::Companion{}); }, std::move(missing)};
}

class RequiredTest : public ::testing::TestWithParam<RequiredCase> { };

// Checks the same rule at two levels: first the validation result by itself, then a real insert,
// which must fail with the matching error kind and leave the table as it was.
TEST_P(RequiredTest, InsertWithoutThemIsRefusedAndUpdateIsNot)
{
    const ValidationResult r = GetParam().validateEmpty(true);
    QStringList fields;
    // Expects the same text for every missing field, so another kind of failure in the list would
    // show up here.
    for (const auto& [field, text] : r.failures()) {
        fields << field;
        EXPECT_EQ(text, QString::fromLatin1(ValidationResult::missingText));
    }
    EXPECT_EQ(fields, GetParam().missing);
    // An absent field in an update means that the column stays as it is, so a record without any
    // required value is valid there.
    EXPECT_TRUE(GetParam().validateEmpty(false).isValid());

    test::SchemaFile f;
    f.createCurrent();
    // A plain try block instead of EXPECT_THROW, because the kind of the error is checked as well.
    try {
        GetParam().insertEmpty(f.db());
        // Records the failure without ending the test, so the row count below still runs.
        ADD_FAILURE() << "an insert without its required values was written";
    } catch (const DatabaseError& e) {
        // InvalidData is the kind for a refused record; an error of another kind, such as Engine,
        // would fail here.
        EXPECT_EQ(e.kind(), DatabaseError::Kind::InvalidData);
    }
    // The refused insert must leave no row behind. createCurrent fills accounts with 31 rows,
    // while the other tables in this list start empty.
    EXPECT_EQ(f.db().scalar(u"SELECT count(*) FROM "_s + QString::fromLatin1(GetParam().table)).toInt(),
        QString::fromLatin1(GetParam().table) == u"accounts"_s ? 31 : 0);
}

// Fields that have a default are not listed: products need only a name, while a stock movement has
// to be given eight values.
INSTANTIATE_TEST_SUITE_P(Tables, RequiredTest,
    ::testing::Values(required<ProductsTable>("products", {u"name"_s}),
        required<CustomerAreasTable>("customer_areas", {u"name"_s}),
        required<BatchesTable>("batches", {u"productId"_s, u"batchNumber"_s}),
        required<StockAdjustmentsTable>("stock_adjustments", {u"adjustmentNo"_s, u"reason"_s}),
        required<StockAdjustmentItemsTable>("stock_adjustment_items",
            {u"adjustmentId"_s, u"productId"_s, u"productName"_s, u"currentQty"_s, u"adjustedQty"_s,
                u"adjustmentType"_s}),
        required<StockMovementsTable>("stock_movements",
            {u"productId"_s, u"productName"_s, u"movementType"_s, u"referenceType"_s, u"referenceNo"_s,
                u"quantity"_s, u"stockBefore"_s, u"stockAfter"_s}),
        required<PriceListItemsTable>("price_list_items", {u"priceListId"_s, u"productId"_s}),
        required<SalesTargetsTable>("sales_targets", {u"periodMonth"_s}),
        required<DeliveriesTable>("deliveries", {u"recipientName"_s}),
        required<TodosTable>("todos", {u"title"_s}),
        required<AccountsTable>("accounts", {u"code"_s, u"name"_s, u"accountType"_s}),
        required<JournalLinesTable>("journal_lines",
            {u"journalEntryId"_s, u"accountId"_s, u"accountCode"_s, u"accountName"_s}),
        required<ExchangeRatesTable>("exchange_rates", {u"fromCurrency"_s, u"rate"_s, u"effectiveDate"_s}),
        required<BankTransactionsTable>("bank_transactions",
            {u"bankAccountId"_s, u"transactionDate"_s, u"description"_s}),
        required<FixedAssetsTable>("fixed_assets",
            {u"assetCode"_s, u"name"_s, u"purchaseDate"_s, u"purchaseCost"_s}),
        required<ChequesTable>("cheques", {u"chequeNumber"_s, u"bankName"_s}),
        required<LoansTable>("loans", {u"lenderName"_s}),
        required<ExpensesTable>("expenses", {u"categoryAccountId"_s, u"paymentAccountId"_s})),
    [](const auto& info) { return std::string(info.param.table); });

// Pins the wording of the refusal, which names the record's class and adds a bullet for a missing
// field. A lead needs only its name, so one bullet is expected.
TEST_F(CommerceRowsTest, RefusalNamesTheRecordAndEachMissingField)
{
    try {
        db().insert(LeadsCompanion{});
        FAIL() << "written";
    } catch (const DatabaseError& e) {
        const QString m = e.message();
        EXPECT_TRUE(m.startsWith(u"Sorry, LeadsCompanion("_s)) << m.toStdString();
        EXPECT_TRUE(m.contains(u" cannot be used for that because: \n• name: This value was required, but isn't present\n"_s))
            << m.toStdString();
    }
}

// ---- booleans hold 0 and 1 only ----

struct BooleanCase {
    // Both this and the column name are pasted into the SQL and joined by an underscore to form
    // the test's name.
    const char* table;
    // The SQL name of the column, in snake case, unlike the field names in the required-column
    // cases.
    const char* column;
    // Names only the columns that must be given, so the boolean column under test starts at its
    // default.
    const char* insert;
};

class BooleanCheckTest : public ::testing::TestWithParam<BooleanCase> { };

// Works with raw SQL so that no record class stands between the value and the table: the refusal
// has to come from the table itself.
TEST_P(BooleanCheckTest, OtherValuesAreRefusedByTheTable)
{
    test::SchemaFile f;
    f.createCurrent();
    f.db().execute(QString::fromUtf8(GetParam().insert));
    const QString table = QString::fromLatin1(GetParam().table);
    const QString column = QString::fromLatin1(GetParam().column);
    // The row just inserted has the highest id. Picking it by id is needed for accounts, where 31
    // other rows exist. It is kept as text because it is joined into the statements below.
    const QString id = f.db().scalar(u"SELECT max(id) FROM "_s + table).toString();
    // The value before the refused update, to show afterwards that the 2 was not stored.
    const QVariant before = f.db().scalar(u"SELECT "_s + column + u" FROM "_s + table + u" WHERE id = "_s + id);
    EXPECT_THROW(f.db().execute(u"UPDATE "_s + table + u" SET "_s + column + u" = 2 WHERE id = "_s + id), DatabaseError);
    EXPECT_EQ(f.db().scalar(u"SELECT "_s + column + u" FROM "_s + table + u" WHERE id = "_s + id), before);
    // Shows that the column is not simply closed to updates. 1 - x turns 0 into 1 and 1 into 0, so
    // the same statement works whichever default the column has, and execute returns the one row
    // changed.
    EXPECT_EQ(f.db().execute(u"UPDATE "_s + table + u" SET "_s + column + u" = 1 - "_s + column + u" WHERE id = "_s + id), 1);
}

// Covers columns with either default: track_inventory starts as true, is_default and is_completed
// as false.
INSTANTIATE_TEST_SUITE_P(Columns, BooleanCheckTest,
    ::testing::Values(BooleanCase{"products", "track_inventory", "INSERT INTO products (name) VALUES ('x')"},
        BooleanCase{"customer_areas", "is_active", "INSERT INTO customer_areas (name) VALUES ('x')"},
        BooleanCase{"warehouses", "is_default", "INSERT INTO warehouses (name) VALUES ('x')"},
        BooleanCase{"price_lists", "is_default", "INSERT INTO price_lists (name) VALUES ('x')"},
        BooleanCase{"todos", "is_completed", "INSERT INTO todos (title) VALUES ('x')"},
        BooleanCase{"accounts", "is_system", "INSERT INTO accounts (code, name, account_type) VALUES ('9', 'x', 'asset')"},
        BooleanCase{"bank_transactions", "is_reconciled",
            "INSERT INTO bank_transactions (bank_account_id, transaction_date, description) VALUES (1, 0, 'x')"},
        BooleanCase{"fixed_assets", "is_synced",
            "INSERT INTO fixed_assets (asset_code, name, purchase_date, purchase_cost) VALUES ('a', 'x', 0, 1)"}),
    [](const auto& info) { return std::string(info.param.table) + "_" + info.param.column; });

// ---- operations beyond the family rules ----

TEST_F(CommerceRowsTest, EditedCustomerIsWrittenBackWhole)
{
    // Optional values given next to the required name. The nullable fields are assigned a
    // std::optional, because for them NULL is itself a value that can be present.
    CustomersCompanion rest;
    rest.phone = std::optional<QString>(u"01711000000"_s);
    rest.email = std::optional<QString>(u"rahim@example.com"_s);
    rest.remoteId = std::optional<QString>(u"c-81"_s);
    rest.isSynced = true;
    const qint64 id = db().insert(CustomersCompanion::insert(u"রহিম"_s, rest));
    const Customer stored = db().selectOne(CustomersTable(), u"WHERE id = ?"_s, {id});

    // A present NULL clears, an absent field keeps.
    CustomersCompanion edit;
    // An empty optional makes the field present with NULL, so the copy loses the number
    // 01711000000. Without this line the number would be kept.
    edit.phone = std::optional<QString>();
    edit.areaZone = std::optional<QString>(u"মিরপুর"_s);
    edit.creditLimit = 5000.0;
    // Makes a changed copy in memory; nothing is written until replace() below.
    const Customer edited = stored.copyWith(edit);
    EXPECT_EQ(edited.phone, std::nullopt);
    EXPECT_EQ(edited.name, u"রহিম"_s);
    EXPECT_EQ(edited.email, stored.email);

    // Changes built from another party's record never move the copy off this row.
    CustomersCompanion foreign = edit;
    // The id, remoteId, isSynced and createdAt set here must all be ignored by copyWith, while the
    // phone, area and credit limit from the first edit still apply.
    foreign.id = qint64(id + 100);
    foreign.remoteId = std::optional<QString>(u"c-99"_s);
    foreign.isSynced = false;
    foreign.createdAt = stored.createdAt.addDays(-3);
    // Compares whole rows, so one of the four foreign values getting through would be enough to
    // fail. Code that means to change such a field has to assign it on the row directly.
    EXPECT_EQ(stored.copyWith(foreign), edited);

    // A row's fields can also be set directly; here that clears the email, which the edit had left
    // alone.
    Customer cleared = edited;
    cleared.email = std::nullopt;
    // Validation takes a full row as well as an insert record, here under the stricter rules for
    // an insert.
    ASSERT_TRUE(CustomersTable().validateIntegrity(cleared, true).isValid());
    // replace() writes the whole row, so the fields that are now NULL overwrite what was stored.
    // An update from a record would skip the absent ones.
    EXPECT_TRUE(db().replace(cleared));

    const Customer back = db().selectOne(CustomersTable(), u"WHERE id = ?"_s, {id});
    EXPECT_EQ(back, cleared);
    EXPECT_EQ(back.email, std::nullopt);
    EXPECT_EQ(back.areaZone, std::optional<QString>(u"মিরপুর"_s));
    EXPECT_EQ(back.remoteId, std::optional<QString>(u"c-81"_s));
    EXPECT_TRUE(back.isSynced);
    EXPECT_EQ(back.createdAt, stored.createdAt);
    // Asks the database itself, so that a stored empty text could not pass for NULL.
    EXPECT_TRUE(db().scalar(u"SELECT email IS NULL AND phone IS NULL FROM customers WHERE id = ?"_s, {id}).toBool());
}

TEST_F(CommerceRowsTest, ProductUpdateWithoutStockKeepsTheStoredStock)
{
    // The lambda is called on the spot and returns the optional values. The stock of 7 is the one
    // that must survive the update.
    const qint64 id = db().insert(ProductsCompanion::insert(u"চাল"_s, [] {
        ProductsCompanion c;
        c.currentStock = 7.0;
        c.remoteId = std::optional<QString>(u"p-1"_s);
        return c;
    }()));
    ProductsCompanion fromServer;
    fromServer.name = u"চাল (মিনিকেট)"_s;
    fromServer.salePrice = 78.0;
    fromServer.currentStock = 40.0;
    fromServer.isSynced = true;
    // While stock-moving changes wait in the outbox the upsert leaves the stock absent.
    ProductsCompanion update = fromServer.copyWith(ProductsCompanion{});
    // Copying with an empty record changes nothing, so the update still carries the stock of 40 at
    // this point.
    EXPECT_EQ(update, fromServer);
    // Makes the field absent again. Left present, it would overwrite the stored 7 with 40; a value
    // of 0 would not do either, as it would be written too.
    update.currentStock = Value<double>::absent();
    // Finds the product by its remote id, since the record from the server has no local one. The 1
    // is the number of rows changed.
    EXPECT_EQ(db().update(update, u"remote_id = ?"_s, {u"p-1"_s}), 1);

    const Product p = db().selectOne(ProductsTable(), u"WHERE id = ?"_s, {id});
    EXPECT_EQ(p.name, u"চাল (মিনিকেট)"_s);
    EXPECT_EQ(p.salePrice, 78.0);
    EXPECT_TRUE(p.isSynced);
    EXPECT_EQ(p.currentStock, 7.0);
}

// Follows a record through a copy: fields present in the argument win, the rest keep their value,
// and those absent in both stay absent.
TEST_F(CommerceRowsTest, TransactionCopyTakesTheRunningBalanceAndKeepsPresence)
{
    const BankTransactionsCompanion draft = BankTransactionsCompanion::insert(3, kDay, u"Deposit"_s, [] {
        BankTransactionsCompanion c;
        c.creditAmount = 2500.0;
        // A first value of 1 that the copy must replace with 12500, to show that the later record
        // wins over a field already present.
        c.runningBalance = std::optional<double>(1.0);
        return c;
    }());
    BankTransactionsCompanion balance;
    balance.runningBalance = std::optional<double>(12500.0);
    const BankTransactionsCompanion ready = draft.copyWith(balance);
    // The absent fields must not turn into a present NULL or 0. For the id this lets the database
    // assign the number on insert.
    EXPECT_FALSE(ready.reference.present());
    EXPECT_FALSE(ready.id.present());
    EXPECT_EQ(ready.runningBalance.value(), std::optional<double>(12500.0));
    EXPECT_EQ(ready.creditAmount.value(), 2500.0);
    EXPECT_EQ(ready.description.value(), u"Deposit"_s);

    const qint64 id = db().insert(ready);
    const BankTransaction t = db().selectOne(BankTransactionsTable(), u"WHERE id = ?"_s, {id});
    EXPECT_EQ(t.runningBalance, std::optional<double>(12500.0));
    EXPECT_EQ(t.reference, std::nullopt);
}

// A document's lines come back as stored, in the order given, and only they: also when
// other rows of the same table were numbered between them.
TEST_F(CommerceRowsTest, LinesReadBackAreTheLinesWrittenInTheirOrder)
{
    // An earlier row in the same table, which must not appear among the lines read back.
    db().insert(ProductsCompanion::insert(u"Before"_s));
    std::vector<ProductsCompanion> lines;
    for (const QString& name : {u"A"_s, u"B"_s, u"C"_s})
        lines.push_back(ProductsCompanion::insert(name));
    // Puts name and price into one text, so that one comparison covers order, content and number
    // of rows. QString::number writes 5.0 as 5, hence A@5.
    const auto names = [](const std::vector<Product>& rows) {
        QStringList out;
        for (const Product& p : rows)
            out << p.name + u'@' + QString::number(p.salePrice);
        return out;
    };
    // The callback may change a line before it is written, and the price of 5 it sets must show in
    // the rows read back.
    const std::vector<Product> together
        = insertLinesReadBack<ProductsTable>(db(), lines, [](ProductsCompanion& l) { l.salePrice = 5.0; });
    EXPECT_EQ(names(together), (QStringList{u"A@5"_s, u"B@5"_s, u"C@5"_s}));
    EXPECT_LT(together.front().id, together.back().id);

    int between = 0;
    // This time the callback also inserts a row of its own for every line. Reading back by a range
    // of ids could then pick up rows named "between", and the comparison below would fail.
    const std::vector<Product> apart = insertLinesReadBack<ProductsTable>(db(), lines, [&](ProductsCompanion& l) {
        db().insert(ProductsCompanion::insert(u"between "_s + QString::number(++between)));
        l.salePrice = 7.0;
    });
    EXPECT_EQ(names(apart), (QStringList{u"A@7"_s, u"B@7"_s, u"C@7"_s}));
    // No lines in gives no rows out, although the table holds plenty by now.
    EXPECT_TRUE(insertLinesReadBack<ProductsTable>(db(), std::vector<ProductsCompanion>{}, [](ProductsCompanion&) { }).empty());
}

// Sets one field in an otherwise empty record, then expects the stored row to differ from the
// earlier one in that field alone.
TEST_F(CommerceRowsTest, PartialUpdateChangesOnlyItsColumns)
{
    const qint64 id = db().insert(ChequesCompanion::insert(u"000123"_s, u"Sonali Bank"_s, [] {
        ChequesCompanion c;
        c.amount = 15000.0;
        c.remoteId = std::optional<QString>(u"chq-5"_s);
        c.isSynced = true;
        return c;
    }()));
    const Cheque before = db().selectOne(ChequesTable(), u"WHERE id = ?"_s, {id});
    ChequesCompanion status;
    status.status = u"cleared"_s;
    EXPECT_EQ(db().update(status, u"id = ?"_s, QVariantList{id}), 1);
    Cheque expected = before;
    expected.status = u"cleared"_s;
    const Cheque after = db().selectOne(ChequesTable(), u"WHERE id = ?"_s, {id});
    // Whole rows are compared, so the amount, the remote id and the synced mark are covered
    // without being named.
    EXPECT_EQ(after, expected);
    // Guards the line above: if equality overlooked the status, both rows would count as equal and
    // the first check would prove nothing.
    EXPECT_NE(after, before);
}

// ---- date-times, reading, equality ----

TEST_F(CommerceRowsTest, DateTimesLoseTheirSubSecondPartAndGoToJsonAsMilliseconds)
{
    PromotionsCompanion window;
    // The last 789 milliseconds must be gone after storage: 1765735200789 reads back as
    // 1765735200000.
    window.startDate = std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(1765735200789));
    const qint64 id = db().insert(PromotionsCompanion::insert(u"ঈদ"_s, window));
    const Promotion p = db().selectOne(PromotionsTable(), u"WHERE id = ?"_s, {id});
    ASSERT_TRUE(p.startDate);
    EXPECT_EQ(p.startDate->toMSecsSinceEpoch(), 1765735200000);
    EXPECT_EQ(p.startDate->timeSpec(), Qt::LocalTime);
    // The column itself holds seconds, while the JSON gives milliseconds; mixing them up would be
    // off by a factor of 1000.
    EXPECT_EQ(db().scalar(u"SELECT start_date FROM promotions WHERE id = ?"_s, {id}).toLongLong(), 1765735200);
    const QJsonObject json = p.toJson();
    EXPECT_EQ(json.value(u"startDate"_s).toInteger(), 1765735200000);
    EXPECT_TRUE(json.value(u"endDate"_s).isNull());
    // The 14 keys of the defaults case for promotions plus id and createdAt. The NULL endDate
    // counts as well, because it is written as null and not left out.
    EXPECT_EQ(json.size(), 16);
}

// Reads one row twice into separate objects. Equal rows must give equal hashes, or a hashed
// container would fail to find a row it holds.
TEST_F(CommerceRowsTest, RowsOfOneStoredRowAreEqualAndHashAlike)
{
    const qint64 id = db().insert(AccountsCompanion::insert(u"5999"_s, u"Tea"_s, u"expense"_s));
    const Account a = db().selectOne(AccountsTable(), u"WHERE id = ?"_s, {id});
    const Account b = db().selectOne(AccountsTable(), u"WHERE id = ?"_s, {id});
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    Account c = a;
    // Changes one nullable field directly, which must be enough to make the rows unequal.
    c.remoteId = u"acc-1"_s;
    EXPECT_NE(a, c);
    EXPECT_TRUE(a.toString().startsWith(u"Account(id: "_s)) << a.toString().toStdString();
}

// A join returns columns of several tables, so the same name can occur twice. Here each column is
// given a prefixed name, and map() must find it by that prefix.
TEST_F(CommerceRowsTest, MapReadsColumnsBehindATablePrefix)
{
    const qint64 id = db().insert(TodosCompanion::insert(u"দোকান খোলা"_s, [] {
        TodosCompanion c;
        c.assignedToId = std::optional<qint64>(12);
        return c;
    }()));
    const Todo plain = db().selectOne(TodosTable(), u"WHERE id = ?"_s, {id});

    const TableMeta& m = TodosTable::staticMeta();
    // Each entry has the form t."title" AS "t.title". They are built from the table's own column
    // list, so a new column is covered without a change here.
    QStringList cols;
    for (const ColumnMeta& col : m.columns)
        cols << u"t.\""_s + col.sqlName.toString() + u"\" AS \"t."_s + col.sqlName.toString() + u'"';
    const auto rows = db().query(u"SELECT "_s + cols.join(u", "_s) + u" FROM todos t WHERE t.id = ?"_s, {id});
    // Ends the test if the count is wrong, because front() on an empty result is undefined.
    ASSERT_EQ(rows.size(), 1u);
    const TodosTable table;
    EXPECT_EQ(table.map(rows.front(), u"t"), plain);
    EXPECT_THROW(table.map(rows.front()), DatabaseError); // bare names are not there

    const TodosTable excluded = table.createAlias(u"excluded"_s);
    EXPECT_EQ(excluded.aliasedName(), u"excluded"_s);
    EXPECT_EQ(excluded.title().tableName(), u"excluded"_s);
    EXPECT_EQ(table.title().tableName(), u"todos"_s);
}

// Sales draw from the earliest expiry first; undated batches go last, then by id.
TEST_F(CommerceRowsTest, BatchesOrderByExpiryWithUndatedLast)
{
    // Inserts a batch of product 4 and returns its id. Leaving out the expiry stores NULL.
    const auto batch = [&](const char* number, std::optional<qint64> expiry) {
        BatchesCompanion c;
        c.expiryDate = expiry ? std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(*expiry)) : std::nullopt;
        // The default quantity is 0, which the query below would filter out.
        c.currentQty = 10.0;
        return db().insert(BatchesCompanion::insert(4, QString::fromLatin1(number), c));
    };
    // Inserted first, so it has the lowest id. It would come out first if the rows were ordered by
    // id alone.
    const qint64 undated = batch("U", std::nullopt);
    const qint64 late = batch("L", 1800000000);
    const qint64 early = batch("E", 1700000000);
    // Has the same expiry as the batch before it, so only the id decides between the two.
    const qint64 earlyToo = batch("E2", 1700000000);
    std::vector<qint64> ids;
    // expiry_date IS NULL is 0 for a dated batch and 1 for an undated one, so sorting by it first
    // puts the undated ones last. The status is not set by the helper and matches through its
    // default, active.
    for (const Batch& b : db().select(BatchesTable(),
             u"WHERE product_id = ? AND status = 'active' AND current_qty > 0 ORDER BY expiry_date IS NULL, expiry_date, id"_s,
             {4}))
        ids.push_back(b.id);
    // The dates 1700000000, 1700000000 and 1800000000 come first, the tie in order of insertion,
    // and the undated batch ends the list.
    EXPECT_EQ(ids, (std::vector<qint64>{early, earlyToo, late, undated}));
}

} // namespace commerce_rows_test
} // namespace brovan
