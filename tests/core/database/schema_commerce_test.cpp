// The catalogue and ledger tables as a file holds them: a new file against the
// checked-in snapshot, a few definitions spelled out by hand, and files of older
// versions brought up by the ladder with their rows.
#include "core/database/schema_migrator.h"
#include "schema_file.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace schema_commerce_test {

const QStringList kCatalogue{u"products"_s, u"customers"_s, u"customer_areas"_s, u"warehouses"_s, u"batches"_s,
    u"stock_adjustments"_s, u"stock_adjustment_items"_s, u"stock_movements"_s, u"price_lists"_s, u"price_list_items"_s,
    u"promotions"_s, u"sales_targets"_s, u"leads"_s, u"deliveries"_s, u"projects"_s, u"todos"_s};
const QStringList kLedger{u"accounts"_s, u"journal_entries"_s, u"journal_lines"_s, u"exchange_rates"_s,
    u"bank_accounts"_s, u"bank_transactions"_s, u"budgets"_s, u"budget_lines"_s, u"fixed_assets"_s,
    u"asset_depreciations"_s, u"cheques"_s, u"loans"_s, u"transfers"_s, u"expenses"_s};

struct Group {
    const char* name;
    const QStringList* tables;
    int indexCount;
};

class SchemaGroupTest : public ::testing::TestWithParam<Group> { };

TEST_P(SchemaGroupTest, NewFileMatchesSnapshot)
{
    test::SchemaFile f;
    f.createCurrent();
    const QString diff = test::compareWithExpected(QString::fromLatin1(GetParam().name), test::schemaText(f.db(), *GetParam().tables));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

TEST_P(SchemaGroupTest, EveryIndexIsNamedAfterItsColumns)
{
    test::SchemaFile f;
    f.createCurrent();
    int count = 0;
    for (const QString& t : *GetParam().tables)
        for (const auto& [name, cols] : test::indexesOf(f.db(), t)) {
            EXPECT_EQ(name, u"idx_"_s + t + u'_' + cols.join(u'_'));
            ++count;
        }
    EXPECT_EQ(count, GetParam().indexCount);
}

INSTANTIATE_TEST_SUITE_P(Groups, SchemaGroupTest,
    ::testing::Values(Group{"catalogue", &kCatalogue, 28}, Group{"ledger", &kLedger, 26}),
    [](const auto& info) { return std::string(info.param.name); });

// Definitions where a slip is easy and costly, as the CREATE statement must hold them.
struct Definition {
    const char* table;
    const char* fragment; // part of the stored CREATE TABLE text
    bool present;
};

class SchemaDefinitionTest : public ::testing::TestWithParam<Definition> {
protected:
    static void SetUpTestSuite()
    {
        s_file = std::make_unique<test::SchemaFile>();
        s_file->createCurrent();
    }
    static void TearDownTestSuite() { s_file.reset(); }
    static std::unique_ptr<test::SchemaFile> s_file;
};
std::unique_ptr<test::SchemaFile> SchemaDefinitionTest::s_file;

TEST_P(SchemaDefinitionTest, CreateStatementHoldsIt)
{
    const QString sql = s_file->db()
                            .scalar(u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"_s,
                                {QString::fromLatin1(GetParam().table)})
                            .toString();
    ASSERT_FALSE(sql.isEmpty()) << GetParam().table;
    EXPECT_EQ(sql.contains(QString::fromUtf8(GetParam().fragment)), GetParam().present) << sql.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Columns, SchemaDefinitionTest,
    ::testing::Values(
        Definition{"products", "\"custom_attributes\" TEXT NOT NULL DEFAULT '{}'", true},
        Definition{"products", "\"track_inventory\" INTEGER NOT NULL DEFAULT 1 CHECK (\"track_inventory\" IN (0, 1))", true},
        Definition{"products", "\"category_id\" TEXT NULL,", true},
        Definition{"products", "\"created_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))", true},
        Definition{"customers", "\"remote_id\" TEXT NULL,", true},
        Definition{"customer_areas", "\"is_synced\"", false},
        Definition{"warehouses", "\"is_default\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_default\" IN (0, 1))", true},
        Definition{"batches", "\"product_id\" INTEGER NOT NULL REFERENCES products (id)", true},
        Definition{"batches", "\"supplier_id\" INTEGER NULL REFERENCES customers (id)", true},
        Definition{"batches", "\"product_name\" TEXT NOT NULL DEFAULT ''", true},
        Definition{"stock_movements", "\"created_at\"", false},
        Definition{"stock_adjustment_items", "\"adjustment_id\" INTEGER NOT NULL REFERENCES stock_adjustments (id)", true},
        Definition{"price_list_items", "\"min_qty\" REAL NOT NULL DEFAULT 1.0", true},
        Definition{"sales_targets", "\"employee_id\" INTEGER NULL REFERENCES employees (id)", true},
        Definition{"deliveries", "\"recipient_phone\" TEXT NOT NULL DEFAULT ''", true},
        Definition{"todos", "\"is_synced\"", false},
        Definition{"todos", "\"assigned_to_id\" INTEGER NULL,", true},
        Definition{"todos", "\"is_completed\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_completed\" IN (0, 1))", true},
        Definition{"accounts", "\"parent_id\" INTEGER NULL,", true},
        Definition{"accounts", "\"is_system\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_system\" IN (0, 1))", true},
        Definition{"journal_lines", "\"account_id\" INTEGER NOT NULL REFERENCES accounts (id)", true},
        Definition{"exchange_rates", "\"to_currency\" TEXT NOT NULL DEFAULT 'BDT'", true},
        Definition{"exchange_rates", "\"is_synced\"", false},
        Definition{"budget_lines", "\"account_id\" INTEGER NOT NULL,", true},
        Definition{"bank_transactions", "\"running_balance\" REAL NULL,", true},
        Definition{"fixed_assets", "\"useful_life_months\" INTEGER NOT NULL DEFAULT 60", true},
        Definition{"asset_depreciations", "\"is_synced\"", false},
        Definition{"cheques", "\"maturity_date\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))", true},
        Definition{"loans", "\"loan_code\" TEXT NOT NULL DEFAULT ''", true},
        Definition{"transfers", "REFERENCES", false},
        Definition{"expenses", "REFERENCES", false},
        Definition{"expenses", "\"status\" TEXT NOT NULL DEFAULT 'posted'", true}));

// One row per table written into an older file with the columns it had then, and a
// check of that row after the upgrade (added columns take their defaults or NULL).
struct Sample {
    const char* table;
    int since;
    const char* insert;
    const char* check;
    const char* expected;
};

const Sample kSamples[] = {
    {"products", 1, "INSERT INTO products (name, sale_price) VALUES ('চাল', 62.5)",
        "SELECT name || '|' || sale_price || '|' || current_stock || '|' || has_variants FROM products", "চাল|62.5|0.0|0"},
    {"customers", 1, "INSERT INTO customers (name, phone) VALUES ('রহিম', '01711000000')",
        "SELECT name || '|' || phone || '|' || contact_type || '|' || opening_balance || '|' || ifnull(area_remote_id, 'NULL') "
        "FROM customers",
        "রহিম|01711000000|customer|0.0|NULL"},
    {"stock_movements", 10,
        "INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, reference_no, quantity, "
        "stock_before, stock_after) VALUES (1, 'চাল', 'out', 'invoice', 'INV-1', 5, 3, -2)",
        "SELECT quantity || '|' || stock_after || '|' || ifnull(remote_id, 'NULL') FROM stock_movements", "5.0|-2.0|NULL"},
    {"exchange_rates", 11,
        "INSERT INTO exchange_rates (from_currency, rate, effective_date) VALUES ('USD', 110.5, 1700000000)",
        "SELECT from_currency || '|' || rate || '|' || effective_date || '|' || ifnull(remote_id, 'NULL') FROM exchange_rates",
        "USD|110.5|1700000000|NULL"},
    {"journal_lines", 11,
        "INSERT INTO journal_lines (journal_entry_id, account_id, account_code, account_name, debit) "
        "VALUES (7, 3, '1110', 'Cash', 250)",
        "SELECT account_code || '|' || debit || '|' || credit || '|' || ifnull(remote_id, 'NULL') FROM journal_lines",
        "1110|250.0|0.0|NULL"},
    {"bank_accounts", 14,
        "INSERT INTO bank_accounts (name, bank_name, account_number, opening_balance) VALUES ('Main', 'Sonali', '001', 1000)",
        "SELECT name || '|' || opening_balance || '|' || ifnull(opening_balance_date, 'NULL') FROM bank_accounts",
        "Main|1000.0|NULL"},
    {"budget_lines", 14,
        "INSERT INTO budget_lines (budget_id, account_id, account_name, budgeted_amount) VALUES (1, 0, 'Rent', 12000)",
        "SELECT account_id || '|' || budgeted_amount || '|' || ifnull(remote_id, 'NULL') FROM budget_lines", "0|12000.0|NULL"},
    {"asset_depreciations", 14,
        "INSERT INTO asset_depreciations (asset_id, period, depreciation_amount, book_value_after) "
        "VALUES (2, '2026-11', 500, 29500)",
        "SELECT period || '|' || book_value_after || '|' || ifnull(remote_id, 'NULL') FROM asset_depreciations",
        "2026-11|29500.0|NULL"},
    {"stock_adjustment_items", 10,
        "INSERT INTO stock_adjustment_items (adjustment_id, product_id, product_name, current_qty, adjusted_qty, "
        "adjustment_type) VALUES (1, 1, 'চাল', 3, 5, 'decrease')",
        "SELECT adjustment_type || '|' || ifnull(remote_id, 'NULL') FROM stock_adjustment_items", "decrease|NULL"},
    {"todos", 17, "INSERT INTO todos (title) VALUES ('দোকান খোলা')",
        "SELECT title || '|' || is_completed || '|' || ifnull(updated_at, 'NULL') FROM todos", "দোকান খোলা|0|NULL"},
    {"deliveries", 27, "INSERT INTO deliveries (recipient_name, cod_amount) VALUES ('করিম', 1500)",
        "SELECT recipient_name || '|' || cod_amount || '|' || ifnull(driver_name, 'NULL') || '|' || "
        "ifnull(driver_phone, 'NULL') FROM deliveries",
        "করিম|1500.0|NULL|NULL"},
    {"customer_areas", 37, "INSERT INTO customer_areas (name) VALUES ('মিরপুর')",
        "SELECT name || '|' || is_active FROM customer_areas", "মিরপুর|1"},
};

class SchemaUpgradeTest : public ::testing::TestWithParam<int> { };

TEST_P(SchemaUpgradeTest, OlderFileReachesCurrentSchemaWithItsRows)
{
    const int from = GetParam();
    test::SchemaFile old;
    old.createAtVersion(from);
    for (const Sample& s : kSamples)
        if (s.since <= from)
            old.db().execute(QString::fromUtf8(s.insert));

    old.createCurrent(); // the opening: upgrade steps above `from`
    EXPECT_EQ(old.db().userVersion(), SchemaMigrator::schemaVersion);

    test::SchemaFile fresh;
    fresh.createCurrent();
    for (const QStringList* group : {&kCatalogue, &kLedger})
        EXPECT_EQ(test::schemaFacts(old.db(), *group).toStdString(), test::schemaFacts(fresh.db(), *group).toStdString());

    for (const Sample& s : kSamples) {
        if (s.since > from)
            continue;
        EXPECT_EQ(old.db().scalar(u"SELECT count(*) FROM "_s + QString::fromLatin1(s.table)).toInt(), 1) << s.table;
        EXPECT_EQ(old.db().scalar(QString::fromUtf8(s.check)).toString(), QString::fromUtf8(s.expected)) << s.table;
    }
}

// Just before each step that creates or widens one of these tables, and the last
// versions before the index lists, the exchange-rate id, the products' variants flag and
// the journal lines' account index.
INSTANTIATE_TEST_SUITE_P(FromVersion, SchemaUpgradeTest,
    ::testing::Values(1, 4, 5, 8, 9, 10, 13, 16, 23, 34, 36, 40, 41, 48, 49, 52, 53, 55, 56));

} // namespace schema_commerce_test
} // namespace brovan
