#pragma once

#include "core/database/stored_text.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace brovan {

class DbConnection;

// What the HR repositories' outbox payloads and local rows share.
namespace hr_payload {

// A text that is set goes as it is, empty too; none leaves the key out.
void putText(QJsonObject& p, const QString& key, const std::optional<QString>& v);
// A text only when it holds something: none and empty both leave the key out.
void putNotEmpty(QJsonObject& p, const QString& key, const std::optional<QString>& v);
// Whether the row's create still waits unsent in the outbox.
bool hasUnsentCreate(DbConnection& c, const QString& type, qint64 id);

} // namespace hr_payload

} // namespace brovan
