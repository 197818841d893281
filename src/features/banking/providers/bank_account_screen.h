#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brovan {

// A statement screen of one bank account (the import, the match and reconcile page): the
// account's local id as the view sets it, and its server id, read once for each account
// set. The server knows the account only by that id, so a screen offers nothing before
// it is read (`m_loaded`) or while the account has none.
class BankAccountScreen : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    // The account's local id; its server id is read once when it is set.
    Q_PROPERTY(qint64 accountId READ accountId WRITE setAccountId NOTIFY stateChanged)
public:
    using FormController::FormController;

    qint64 accountId() const { return m_accountId; }
    void setAccountId(qint64 id);
    QCoro::Task<void> loadAccount();
    // For tests: the server id as if read from the account row.
    void setServerIdForTests(std::optional<QString> id);

signals:
    void stateChanged();

protected:
    // The server id of the account still set was read; tells the view by default.
    virtual void accountRead() { emit stateChanged(); }

    bool m_loaded = false;
    std::optional<QString> m_serverId;

private:
    qint64 m_accountId = 0;
};

} // namespace brovan
