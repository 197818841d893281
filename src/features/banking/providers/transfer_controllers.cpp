/*
 * Feeds the list of transfers and runs the form that makes a new one. The list follows a live
 * query and turns its transfers into maps of display texts. The form holds only the ids of the two
 * accounts; saving looks them up in a second live query, checks them, then hands saveWithAmount
 * the repository call to run with the amount.
 */
#include "features/banking/providers/transfer_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/navigation/menu_registry.h"
#include "core/utils/fmt.h"
#include "features/accounting/domain/account_label.h"


using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
const QString kCreate = u"accounting.payment.create"_s;

QVariantMap transferRow(const Transfer& t)
{
    // The day is the local one: 22:30 UTC on the 4th shows as the 5th at UTC+3. A description of
    // spaces alone gets the empty mark; other text is shown untrimmed.
    return {{u"id"_s, t.id}, {u"dateText"_s, Fmt::date(t.entryDate.toLocalTime())}, {u"from"_s, t.fromName},
        {u"to"_s, t.toName}, {u"description"_s, t.description && !t.description->trimmed().isEmpty() ? *t.description : QString::fromUtf16(Fmt::emptyMark)},
        {u"amountText"_s, Fmt::money(t.amount)}, {u"synced"_s, t.isSynced}};
}
} // namespace

TransferListController::TransferListController(QObject* parent) : LiveListController(parent)
{
    m_live = TransferProviders::transfersStreamProvider();
    follow(m_live, transferRow);
}

bool TransferListController::canCreate() const
{
    return AccessControlProvider::instance().can(kCreate);
}

QVariantMap TransferListController::newTransferScreen() const
{
    return ScreenResolver::instance().resolve(
        ScreenSpec{u"CreateTransferScreen"_s, {}}, t(u"auto.new_transfer"_s), t(u"auto.new_transfer"_s));
}

TransferFormController::TransferFormController(QObject* parent) : AccountEntryFormController(parent)
{
    m_accounts = TransferProviders::transferAccountsProvider();
    watchAccounts(m_accounts);
}

void TransferFormController::dropChoices()
{
    m_fromId = 0;
    m_toId = 0;
}

QVariantList TransferFormController::accounts() const
{
    return accountChoices(m_accounts->value());
}

QString TransferFormController::accountsError() const
{
    return m_accounts->error().isEmpty() ? QString() : t(u"auto.error_colon"_s, {{u"error"_s, m_accounts->error()}});
}

QString TransferFormController::dateText() const
{
    return Fmt::date(m_date.toLocalTime());
}

void TransferFormController::save()
{
    saveAsync();
}

QCoro::Task<bool> TransferFormController::saveAsync()
{
    if (busy())
        co_return false;
    // Looked up in the list as it is now, so an id no longer in it is refused like a missing
    // choice.
    const auto from = accountById(m_accounts->value(), m_fromId);
    const auto to = accountById(m_accounts->value(), m_toId);
    if (!from || !to) {
        showError(t(u"auto.select_source_destination_account"_s));
        co_return false;
    }
    // Must follow the check above, since both results are dereferenced here.
    if (from->id == to->id) {
        showError(t(u"auto.source_destination_cannot_be_same"_s));
        co_return false;
    }
    // The lambda owns copies, so later edits to the form or a refreshed account list cannot alter
    // this transfer.
    co_return co_await saveWithAmount(kCreate, u"auto.transfer_saved"_s,
        [date = m_date, description = m_description.trimmed(), from = *from, to = *to](double amount) {
            return TransferProviders::transferRepositoryProvider().createTransfer(date, description, from, to, amount);
        });
}

} // namespace brovan
