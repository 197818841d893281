#pragma once

#include "core/database/table_meta.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace brovan {

class DbConnection;

// The tenant's settings from the server into the one local settings row (id 1). Local
// edits win: while a "Settings" outbox row is unsent, nothing is copied.
class SettingsPull {
public:
    // The settings object of an answer: the body, once or twice unwrapped from
    // {"data": …}; none when it is not an object.
    static std::optional<QJsonObject> settingsOf(const QJsonValue& body);
    // The app_settings columns to write. A missing or null key clears the contact and
    // tax-number columns and leaves the others unchanged; a value that cannot be read
    // for its column (a month that is not 1–12, a rate that is not a number, a switch
    // that is neither true nor false) leaves its column unchanged.
    static ColumnValues columnsFrom(const QJsonObject& settings);
    // The test of the outbox and the write, in one transaction; true when it wrote.
    static bool apply(DbConnection& c, const ColumnValues& columns);
};

} // namespace brovan
