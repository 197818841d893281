#include "features/banking/providers/bank_account_screen.h"

#include "features/banking/data/bank_import_account.h"

namespace brovan {

void BankAccountScreen::setAccountId(qint64 id)
{
    if (id == m_accountId && m_loaded)
        return;
    m_accountId = id;
    loadAccount();
}

QCoro::Task<void> BankAccountScreen::loadAccount()
{
    if (co_await takeBankAccountServerId(this, m_accountId, m_serverId, m_loaded))
        accountRead();
}

void BankAccountScreen::setServerIdForTests(std::optional<QString> id)
{
    m_serverId = std::move(id);
    m_loaded = true;
    emit stateChanged();
}

} // namespace brovan
