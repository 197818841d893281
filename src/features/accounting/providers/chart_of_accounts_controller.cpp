/*
 * Shows the server's accounts of one type as a tree and adds new ones. watchType binds the
 * controller to the remote list of the chosen type, and runs again when the type or the database
 * changes. The getters read that one value, and its signals are passed on as changed; the tree is
 * built anew at each read. A created account is not inserted here: the remote lists are
 * invalidated, and the tree follows once they are fetched again.
 */
#include "features/accounting/providers/chart_of_accounts_controller.h"

#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "features/accounting/providers/finance_online_providers.h"
#include "features/sales/providers/remote_list_state.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

ChartOfAccountsController::ChartOfAccountsController(QObject* parent) : FormController(parent)
{
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &ChartOfAccountsController::watchType);
    // Labels are translated when they are read, so a new language needs both signals:
    // filterChanged for the chips, changed for the tree and the error text.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        emit filterChanged();
        emit changed();
    });
    watchType();
}

const QStringList& ChartOfAccountsController::filterTypes()
{
    static const QStringList types{QString(), u"asset"_s, u"liability"_s, u"equity"_s, u"revenue"_s, u"expense"_s};
    return types;
}

QString ChartOfAccountsController::typeLabelKey(const QString& type)
{
    // The list of types holds the empty string too, so without the first test "all" would give the
    // bare key "auto.". A type such as "asset" gives "auto.asset".
    if (!type.isEmpty() && filterTypes().contains(type))
        return u"auto."_s + type;
    return u"ui_finance.all"_s;
}

QString ChartOfAccountsController::normalBalanceFor(const QString& type)
{
    return type == u"asset"_s || type == u"expense"_s ? u"debit"_s : u"credit"_s;
}

QString ChartOfAccountsController::typeLabel(const QString& type) const
{
    return t(typeLabelKey(type));
}

void ChartOfAccountsController::watchType()
{
    // Otherwise the list of the previous type would go on emitting changed, and watching the same
    // value again would connect it twice.
    if (m_value)
        disconnect(m_value, nullptr, this, nullptr);
    m_value = FinanceOnlineProviders::accounts().watch(FinanceOnlineProviders::accountsKey(m_type), this);
    connect(m_value, &RemoteValue::changed, this, &ChartOfAccountsController::changed);
    // The getters read another value from here on, whether or not that value ever signals.
    emit changed();
}

void ChartOfAccountsController::setSelectedType(const QString& type)
{
    if (!assignIfChanged(m_type, type))
        return;
    // At this point m_type is new but m_value is still the previous type's list, so a handler of
    // filterChanged that reads groups gets the old tree until watchType emits changed.
    emit filterChanged();
    watchType();
}

QVariantList ChartOfAccountsController::chips() const
{
    QVariantList out;
    for (const QString& type : filterTypes())
        out << QVariantMap{{u"code"_s, type}, {u"label"_s, typeLabel(type)}, {u"selected"_s, type == m_type}};
    return out;
}

bool ChartOfAccountsController::loading() const
{
    return RemoteList::loading(m_value);
}

QString ChartOfAccountsController::loadError() const
{
    if (!m_value || m_value->state() != RemoteValue::State::Failed)
        return {};
    return t(u"ui_finance.error"_s, {{u"error"_s, m_value->error()}});
}

bool ChartOfAccountsController::empty() const
{
    // False while there is no list, so a load in progress or a failed one does not read as an
    // empty chart.
    return RemoteList::holdsList(m_value) && m_value->value().value<QList<AccountModel>>().isEmpty();
}

QVariantList ChartOfAccountsController::groups() const
{
    if (!RemoteList::holdsList(m_value))
        return {};
    return treeOf(m_value->value().value<QList<AccountModel>>());
}

QString ChartOfAccountsController::subtypeLabel(const QString& subtype)
{
    // The server's own sub-types are named in the user's language; any other is shown
    // as the server sent it.
    const QString key = u"accounting.subtype."_s + subtype;
    // A text equal to its key means that no translation was found.
    const QString label = t(key);
    return subtype.isEmpty() || label == key ? subtype : label;
}

QVariantList ChartOfAccountsController::treeOf(const QList<AccountModel>& accounts)
{
    // In the page's language: the Bengali name on Bengali pages where the server has one.
    const auto nameOf = [](const AccountModel& a) { return pageName(a.name, a.nameBn); };
    // Children in the server's order, found by the parent's id in one pass.
    QHash<QString, QList<int>> children;
    // Holds positions in the list instead of copies, which stay valid because the list is not
    // altered here.
    for (int i = 0; i < accounts.size(); ++i)
        if (accounts[i].parentId)
            children[*accounts[i].parentId].append(i);
    const auto row = [&](const AccountModel& a, bool group, int indent) {
        return QVariantMap{{u"id"_s, a.id}, {u"code"_s, a.code}, {u"name"_s, nameOf(a)},
            {u"subtype"_s, subtypeLabel(a.accountSubtype.value_or(QString()))}, {u"group"_s, group}, {u"indent"_s, indent}};
    };
    QVariantList out;
    for (const AccountModel& root : accounts) {
        if (root.parentId)
            continue;
        // With B under root A and C under B, A gets the rows B (group, indent 16) and C (not a
        // group, indent 32), in that order.
        QVariantList rows;
        for (int c : children.value(root.id)) {
            const AccountModel& child = accounts[c];
            const QList<int> own = children.value(child.id);
            rows << row(child, !own.isEmpty(), 16);
            for (int g : own)
                rows << row(accounts[g], false, 32); // a fourth level is not drawn
        }
        out << QVariantMap{{u"id"_s, root.id}, {u"code"_s, root.code}, {u"name"_s, nameOf(root)},
            {u"type"_s, root.accountType}, {u"badge"_s, root.code.isEmpty() ? u"?"_s : Fmt::localiseDigits(root.code.left(1))},
            {u"children"_s, rows}};
    }
    return out;
}

bool ChartOfAccountsController::createAccount(const QString& type, const QString& code, const QString& name,
    const QString& normalBalance)
{
    if (busy() || code.trimmed().isEmpty() || name.trimmed().isEmpty())
        return false;
    // The task is not awaited, so true means only that the attempt was started; accountCreated
    // tells of its success.
    createAccountNow(type, code, name, normalBalance);
    return true;
}

// The strings are taken by value because createAccount returns while the task may still be
// suspended, when references to its arguments would no longer be valid.
QCoro::Task<bool> ChartOfAccountsController::createAccountNow(QString type, QString code, QString name, QString normalBalance)
{
    code = Fmt::latinDigits(code.trimmed());
    name = name.trimmed();
    // Tested again because this method is public and can be called without createAccount.
    if (busy() || code.isEmpty() || name.isEmpty())
        co_return false;
    // The catalogue has no key of its own for adding an account: the chart's own key,
    // which the menu asks to open the screen, is checked here too, so a profile that lost
    // it while the screen was open adds nothing.
    if (refuseWithout(u"accounting.account.view"_s))
        co_return false;
    // afterSuccess must not capture this, since it also runs once the controller is gone.
    co_return co_await runWrite(
        [type, code, name, normalBalance] {
            return FinanceOnlineRepository::instance().createAccount(type, code, name, normalBalance);
        },
        {.failureKey = u"ui_finance.error"_s,
            // Even when the screen has closed meanwhile.
            .afterSuccess = [] { FinanceOnlineProviders::accounts().invalidateAll(); },
            .done = [this] { emit accountCreated(); }});
}

} // namespace brovan
