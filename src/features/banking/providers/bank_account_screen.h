#pragma once

#include "core/database/scope_ticket.h"
#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brovan {

// A statement screen of one bank account (the import, the match and reconcile page): the
// account's local id as the view sets it, and its server id, read once for each account
// set. The server knows the account only by that id, so a screen offers nothing before
// it is read (`m_loaded`) or while the account has none.
// The server id is the account of the company whose session read it: after a sign-out or
// a switch to another company it names nothing of the next session's, so the screen lets
// it go (as if the account had none) and drops what it showed of it. A reset of the file
// within the same session keeps it: the server still knows the account by that id.
class BankAccountScreen : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    // The account's local id; its server id is read once when it is set.
    Q_PROPERTY(qint64 accountId READ accountId WRITE setAccountId NOTIFY stateChanged)
public:
    explicit BankAccountScreen(QObject* parent = nullptr);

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
    // The server id was let go with its session: what the screen shows of it goes too.
    virtual void accountLetGo() { }
    // Whether there is a server id of the session open now; one of an ended session is
    // let go here.
    bool holdsAccount();
    // The session the server id was read in is still the open one: an answer asked for
    // under the account and come after that session ended is dropped.
    bool inAccountSession() const;

    bool m_loaded = false;
    std::optional<QString> m_serverId;

private:
    void letAccountGo();

    qint64 m_accountId = 0;
    // The session the account was read in.
    SessionTicket m_session;
};

} // namespace brovan
