/*
 * Feeds the bank accounts view from one live query: each account goes through rowOf to the list,
 * while the total and the selected account are worked out from that query's value on every read,
 * so neither keeps a copy that could go stale. The selection is held as an id alone and looked up
 * again when asked for. A new account's typed fields are cleaned and checked first, then written
 * by BankingService inside runWrite.
 */
#include "features/banking/providers/banking_hub_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/utils/assign.h"
#include "core/utils/typed_number.h"
#include "features/accounting/domain/line_sums.h"


using namespace Qt::Literals::StringLiterals;

namespace brovan {

BankingHubController::BankingHubController(QObject* parent) : LiveListController(parent)
{
    m_live = bankAccountsStreamProvider(this);
    follow(m_live, &BankingHubController::rowOf);
    // The selected map is built from the listed rows, so a refresh can change its balance or empty
    // it while the id stays the same; QML must read it again then too.
    connect(m_live, &LiveQueryBase::changed, this, &BankingHubController::selectionChanged);
    // The selection is a local id, which names another account (or none) in another
    // company's file, or in this one emptied and pulled again: it goes, so the pane does
    // not open whatever account carries that id there as if the user had picked it.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { select(0); });
}

double BankingHubController::total() const
{
    return sumOf(m_live->value(), &BankAccount::currentBalance);
}

void BankingHubController::select(qint64 id)
{
    if (assignIfChanged(m_selectedId, id))
        emit selectionChanged();
}

QVariantMap BankingHubController::selected() const
{
    // 0 means nothing is selected: it is the starting value and what the epoch change sets.
    if (m_selectedId == 0)
        return {};
    for (const BankAccount& a : m_live->value())
        if (a.id == m_selectedId)
            return rowOf(a);
    // The id is kept though no row carries it, so the account shows as selected again if it comes
    // back to the list.
    return {};
}

bool BankingHubController::canCreate() const
{
    return AccessControlProvider::instance().can(u"banking.transaction.create"_s);
}

QVariantMap BankingHubController::rowOf(const BankAccount& a)
{
    // A missing remoteId is given as an empty string, so the key is present in every row.
    return {{u"id"_s, a.id}, {u"name"_s, a.name}, {u"bankName"_s, a.bankName}, {u"accountNumber"_s, a.accountNumber},
        {u"subtitle"_s, a.bankName + u" • "_s + a.accountNumber}, {u"balance"_s, a.currentBalance},
        {u"remoteId"_s, a.remoteId.value_or(QString())}, {u"synced"_s, a.isSynced}};
}

void BankingHubController::createAccount(const QString& name, const QString& bankName, const QString& branch,
    const QString& accountNumber, const QString& accountType, const QString& openingBalance, const QDateTime& openedOn)
{
    createAccountAsync(name, bankName, branch, accountNumber, accountType, openingBalance, openedOn);
}

// The texts are taken by value because createAccount does not wait: its references may be gone
// when this coroutine resumes after a suspension.
QCoro::Task<bool> BankingHubController::createAccountAsync(QString name, QString bankName, QString branch,
    QString accountNumber, QString accountType, QString openingBalance, QDateTime openedOn)
{
    const QString trimmedName = name.trimmed();
    const QString trimmedBank = bankName.trimmed();
    const QString trimmedNumber = accountNumber.trimmed();
    // A field of blanks counts as empty: the sheet ignores the press, as for an empty one.
    if (busy() || trimmedName.isEmpty() || trimmedBank.isEmpty() || trimmedNumber.isEmpty())
        co_return false;
    const std::optional<double> opening =
        typedOrShown(openingBalance, NumberRule::Signed, t(u"banking.opening_balance_field"_s), 0.0);
    if (!opening)
        co_return false;
    if (refuseWithout(u"banking.transaction.create"_s))
        co_return false;
    const QString trimmedBranch = branch.trimmed();
    // A blank branch becomes no branch at all: "  " gives nullopt, " Main " gives "Main".
    const std::optional<QString> branchName = trimmedBranch.isEmpty() ? std::nullopt : std::optional<QString>(trimmedBranch);
    const QString type = accountType.isEmpty() ? u"current"_s : accountType;
    const std::optional<QDateTime> date = openedOn.isValid() ? std::optional<QDateTime>(openedOn) : std::nullopt;
    co_return co_await runWrite(
        [trimmedName, trimmedBank, branchName, trimmedNumber, type, balance = *opening, date] {
            return BankingService::forCurrentDatabase().createBankAccount(
                trimmedName, trimmedBank, branchName, trimmedNumber, type, balance, date);
        },
        {.failureKey = u"auto.save_failed"_s, .saved = QVariant(true)});
}

} // namespace brovan
