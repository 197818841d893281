#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace brovan {

// The server id of a local bank account, or none while it has not reached the server
// (or there is no such account). The statement screens send only server ids.
QCoro::Task<std::optional<QString>> bankAccountServerId(qint64 localId);

} // namespace brovan
