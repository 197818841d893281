#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace brovan {

// The server id of a local bank account, or none while it has not reached the server
// (or there is no such account, or the database cannot be read). The statement screens
// send only server ids, so an account they cannot name is one they offer nothing for.
QCoro::Task<std::optional<QString>> bankAccountServerId(qint64 localId);

} // namespace brovan
