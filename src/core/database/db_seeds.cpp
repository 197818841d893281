/*
 * Seeds a database with its settings row and system accounts, keeps the scope key in that row, and
 * empties a used database back to the seeded state. Both kinds of reset go through resetSeeded:
 * device rows are copied aside first, then one transaction deletes the rows and seeds again. The
 * seeding functions work on the connection they are given, so inside that transaction a failure
 * undoes them together with the deletes.
 */
#include "core/database/db_seeds.h"

#include "core/database/database.g.h"
#include "core/database/db_connection.h"
#include "core/database/kept_balances.h"

#include <QFile>
#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
struct SystemAccount {
    const char16_t* code;
    const char16_t* name;
    const char16_t* type;
    const char16_t* parent; // code, or nullptr
    const char16_t* subType; // or nullptr
};

// Parents stand before their children, because seeding looks a parent up among the accounts
// already inserted; a child placed first would get no parent_id.
const SystemAccount kAccounts[] = {
    {u"1000", u"সম্পদ", u"asset", nullptr, nullptr},
    {u"1100", u"Current Assets", u"asset", u"1000", nullptr},
    {u"1110", u"নগদ (Cash)", u"asset", u"1100", u"cash"},
    {u"1120", u"ব্যাংক হিসাব", u"asset", u"1100", u"bank"},
    {u"1130", u"পেটি ক্যাশ", u"asset", u"1100", u"cash"},
    {u"1140", u"প্রাপ্য হিসাব (Receivable)", u"asset", u"1100", u"receivable"},
    {u"1150", u"মজুদ পণ্য (Inventory)", u"asset", u"1100", u"inventory"},
    {u"1200", u"Fixed Assets", u"asset", u"1000", nullptr},
    {u"1210", u"আসবাবপত্র ও যন্ত্রপাতি", u"asset", u"1200", u"fixed_asset"},
    {u"2000", u"দায় (Liabilities)", u"liability", nullptr, nullptr},
    {u"2100", u"Current Liabilities", u"liability", u"2000", nullptr},
    {u"2110", u"প্রদেয় হিসাব (Payable)", u"liability", u"2100", u"payable"},
    {u"2120", u"VAT প্রদেয়", u"liability", u"2100", u"tax_payable"},
    {u"2130", u"ব্যাংক ঋণ", u"liability", u"2100", u"loan"},
    {u"3000", u"মালিকানা (Equity)", u"equity", nullptr, nullptr},
    {u"3100", u"মূলধন (Capital)", u"equity", u"3000", u"capital"},
    {u"3200", u"Retained Earnings", u"equity", u"3000", nullptr},
    {u"3300", u"উত্তোলন (Drawings)", u"equity", u"3000", u"drawings"},
    {u"4000", u"আয় (Revenue)", u"revenue", nullptr, nullptr},
    {u"4100", u"বিক্রয় আয়", u"revenue", u"4000", u"sales"},
    {u"4200", u"সেবা আয়", u"revenue", u"4000", u"service"},
    {u"4300", u"অন্যান্য আয়", u"revenue", u"4000", nullptr},
    {u"5000", u"ব্যয় (Expenses)", u"expense", nullptr, nullptr},
    {u"5100", u"বিক্রীত পণ্যের মূল্য (COGS)", u"expense", u"5000", u"cogs"},
    {u"5200", u"বেতন ও মজুরি", u"expense", u"5000", u"salary"},
    {u"5300", u"ভাড়া", u"expense", u"5000", u"rent"},
    {u"5400", u"বিদ্যুৎ ও পানি", u"expense", u"5000", u"utility"},
    {u"5500", u"পরিবহন", u"expense", u"5000", nullptr},
    {u"5600", u"বিক্রয় ও বিপণন", u"expense", u"5000", nullptr},
    {u"5700", u"অফিস সরবরাহ", u"expense", u"5000", nullptr},
    {u"5800", u"অন্যান্য ব্যয়", u"expense", u"5000", nullptr},
};
static_assert(std::size(kAccounts) == DbSeeds::systemAccountCount);

} // namespace

void DbSeeds::seedDefaultSettings(DbConnection& c)
{
    // Checked first so that an existing row 1 keeps its settings; in a new row the other columns
    // take their table defaults.
    if (c.scalar(u"SELECT count(*) FROM app_settings WHERE id = 1"_s).toLongLong() == 0)
        c.execute(u"INSERT INTO app_settings (id) VALUES (1)"_s);
}

void DbSeeds::seedDefaultAccounts(DbConnection& c)
{
    // Existing accounts are not looked for further down, so each call inserts the whole list
    // again.
    if (!c.tableExists(u"accounts"_s))
        return;
    // sub_type is written only where the table has the column.
    const bool hasSubType = c.columnNames(u"accounts"_s).contains(u"sub_type"_s);
    const QString withSub = u"INSERT INTO accounts (code, name, account_type, parent_id, is_system, sub_type) "
                            u"VALUES (?, ?, ?, ?, 1, ?)"_s;
    const QString withoutSub
        = u"INSERT INTO accounts (code, name, account_type, parent_id, is_system) VALUES (?, ?, ?, ?, 1)"_s;
    // Row ids are known only after each insert, so codes are mapped to them on the way. If 1000
    // gets id 1 and 1100 gets id 2, then 1100 is stored with parent_id 1 and 1110 with parent_id
    // 2.
    QHash<QString, qint64> idByCode;
    for (const auto& a : kAccounts) {
        const QString code = QString::fromUtf16(a.code);
        QVariant parent;
        if (a.parent) {
            auto it = idByCode.constFind(QString::fromUtf16(a.parent));
            if (it != idByCode.constEnd())
                parent = QVariant::fromValue(*it);
        }
        QVariantList args{code, QString::fromUtf16(a.name), QString::fromUtf16(a.type), parent};
        if (hasSubType) {
            args << (a.subType ? QVariant(QString::fromUtf16(a.subType)) : QVariant());
            c.execute(withSub, args);
        } else {
            c.execute(withoutSub, args);
        }
        // Must follow the account's insert directly: another insert on this connection would
        // change the id.
        idByCode.insert(code, c.lastInsertRowId());
    }
}

std::optional<QString> DbSeeds::readScopeKey(DbConnection& c)
{
    const auto rows = c.query(u"SELECT db_scope_key FROM app_settings WHERE id = 1"_s);
    // A missing settings row and a NULL key both mean that no scope is recorded; an empty string
    // still counts as a key.
    if (rows.empty() || rows.front().at(0).isNull())
        return std::nullopt;
    return rows.front().at(0).toString();
}

void DbSeeds::writeScopeKey(DbConnection& c, const QString& key)
{
    // Without row 1 the UPDATE would match nothing and the key would be lost without an error.
    seedDefaultSettings(c);
    c.execute(u"UPDATE app_settings SET db_scope_key = ? WHERE id = 1"_s, {key});
}

std::optional<SetAsideRows> DbSeeds::resetForLogin(
    DbConnection& c, const std::optional<QString>& scopeKey, const QDateTime& now)
{
    // The settings row outlives this reset; without a scopeKey its old key stays as well.
    return resetSeeded(c, scopeKey, now, false);
}

std::optional<SetAsideRows> DbSeeds::resetForCompany(DbConnection& c, const QString& scopeKey, const QDateTime& now)
{
    // Here app_settings is emptied too, so the company starts from default settings with its own
    // key written into them.
    return resetSeeded(c, scopeKey, now, true);
}

std::optional<SetAsideRows> DbSeeds::resetSeeded(
    DbConnection& c, const std::optional<QString>& scopeKey, const QDateTime& now, bool settingsToo)
{
    // Done before the transaction: if the copy throws, the reset ends with no row deleted.
    const std::optional<SetAsideRows> aside = DeviceRowsAside::copy(c, now);
    try {
        c.transaction([&](DbConnection& c) {
            // Emptied whole, the journal needs no balance adjusted line by line.
            KeptBalances::removeTriggers(c);
            for (const TableMeta* t : allTableMetas()) {
                if (t->sqlName == u"app_settings" && !settingsToo)
                    continue;
                c.execute(u"DELETE FROM \""_s + t->sqlName.toString() + u'"');
            }
            // Runs in the same transaction as the removal above, so a failure in the seeding rolls
            // back both.
            KeptBalances::install(c);
            seedDefaultSettings(c);
            seedDefaultAccounts(c);
            if (scopeKey)
                writeScopeKey(c, *scopeKey);
        });
    } catch (...) {
        // Nothing was emptied: the rows are still where they were.
        if (aside)
            QFile::remove(aside->path);
        // Passed on so that the caller learns the reset did not happen; a normal return means the
        // transaction went through, even when there is no copy to report.
        throw;
    }
    return aside;
}

} // namespace brovan
