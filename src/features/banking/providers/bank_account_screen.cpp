/*
 * Ties a bank account's server id to the session it was read in. Setting a local id starts
 * loadAccount, which stores the server id with its session ticket; holdsAccount later compares
 * that ticket with the open session and drops the id once the session has ended, also whenever
 * DbEpoch advances.
 */
#include "features/banking/providers/bank_account_screen.h"

#include "core/database/db_epoch.h"
#include "features/banking/data/bank_import_account.h"

namespace brovan {

BankAccountScreen::BankAccountScreen(QObject* parent) : FormController(parent)
{
    // Another company's file opens after its session began.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { holdsAccount(); });
}

void BankAccountScreen::setAccountId(qint64 id)
{
    if (id == m_accountId && m_loaded)
        return;
    m_accountId = id;
    loadAccount();
}

QCoro::Task<void> BankAccountScreen::loadAccount()
{
    // Taken before the wait, so it stands for the session the read began in; a ticket taken
    // afterwards could belong to the next company.
    const SessionTicket session;
    if (!co_await takeBankAccountServerId(this, m_accountId, m_serverId, m_loaded))
        co_return;
    m_session = session;
    // Read across the end of its session: the local id was the company left's.
    if (!inAccountSession())
        m_serverId.reset();
    accountRead();
}

bool BankAccountScreen::inAccountSession() const
{
    return m_session.holds();
}

bool BankAccountScreen::holdsAccount()
{
    if (m_serverId && !inAccountSession())
        letAccountGo();
    return m_serverId.has_value();
}

void BankAccountScreen::letAccountGo()
{
    m_serverId.reset();
    accountLetGo();
    emit stateChanged();
}

void BankAccountScreen::setServerIdForTests(std::optional<QString> id)
{
    m_serverId = std::move(id);
    m_session = SessionTicket();
    m_loaded = true;
    emit stateChanged();
}

} // namespace brovan
