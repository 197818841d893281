#pragma once

#include "core/database/device_rows_aside.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace brovan {

class DbConnection;

// The rows every database starts with: the settings row (id 1) and the 31 system
// accounts of the chart of accounts. Run on the worker, inside the caller's transaction.
class DbSeeds {
public:
    static constexpr int systemAccountCount = 31;

    // Inserts row 1 of app_settings with every column at its default, unless it exists.
    static void seedDefaultSettings(DbConnection& c);
    // Inserts the system accounts, each parent before its children. Skipped when the
    // file has no accounts table.
    static void seedDefaultAccounts(DbConnection& c);

    static std::optional<QString> readScopeKey(DbConnection& c);
    static void writeScopeKey(DbConnection& c, const QString& key);
    // Empties every table but app_settings, in registry order, reseeds the accounts and
    // stores the key when given; one transaction (a savepoint inside an open one). This
    // device's own rows (unsent outbox rows, tables never synchronised) are first copied
    // into a set-aside file, whose account it gives; a reset that fails removes the copy.
    static std::optional<SetAsideRows> resetForLogin(
        DbConnection& c, const std::optional<QString>& scopeKey, const QDateTime& now = QDateTime::currentDateTime());
    // The same for a company switch, with the settings row back to its defaults too
    // (another company's name, tax number and switches must not carry over).
    static std::optional<SetAsideRows> resetForCompany(DbConnection& c, const QString& scopeKey, const QDateTime& now);

private:
    static std::optional<SetAsideRows> resetSeeded(
        DbConnection& c, const std::optional<QString>& scopeKey, const QDateTime& now, bool settingsToo);
};

} // namespace brovan
