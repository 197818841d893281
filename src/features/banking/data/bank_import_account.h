#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace brovan {

// The server id of a local bank account, or none while it has not reached the server
// (or there is no such account, or the database cannot be read). The statement screens
// send only server ids, so an account they cannot name is one they offer nothing for.
QCoro::Task<std::optional<QString>> bankAccountServerId(qint64 localId);

// A statement screen's read of the account it was given: the server id of `accountId` is
// stored in `serverId` and `loaded` set, all three members of `owner`. False, with
// nothing stored, when the owner has gone or was given another account meanwhile.
QCoro::Task<bool> takeBankAccountServerId(
    QObject* owner, const qint64& accountId, std::optional<QString>& serverId, bool& loaded);

} // namespace brovan
