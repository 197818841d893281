/*
 * Lists the login's stored companies for QML and leads a switch through two steps. choose counts
 * the unsent rows and answers with blocked or passwordAsked; after the latter, confirm runs the
 * switch with the typed password and ends in switched or an error. Both steps read the rows in
 * m_entries, which reload replaces on each sessionChanged, and both do nothing while the form is
 * busy.
 */
#include "features/team/providers/company_switch_controller.h"

#include "core/auth/token_store.h"
#include "core/utils/fmt.h"
#include "features/team/data/company_switch.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

CompanySwitchController::CompanySwitchController(QObject* parent) : FormController(parent)
{
    reload();
    connect(&TokenStore::instance(), &TokenStore::sessionChanged, this, [this] {
        reload();
    });
}

void CompanySwitchController::reload()
{
    m_entries = TokenStore::companies();
    emit companiesChanged();
}

QString CompanySwitchController::initialOf(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper();
}

QVariantList CompanySwitchController::companies() const
{
    QVariantList out;
    for (int i = 0; i < m_entries.size(); ++i) {
        const QJsonObject& e = m_entries[i];
        const QString name = e.value(u"tenantName"_s).toString();
        // The initial is taken from the raw name, so a company without a name shows "—" with the
        // badge "?".
        out << QVariantMap{{u"key"_s, i}, {u"name"_s, name.isEmpty() ? u"—"_s : name},
            {u"slug"_s, e.value(u"tenantSlug"_s).toString()}, {u"initial"_s, initialOf(name)},
            {u"current"_s, CompanySwitch::isCurrent(e)}};
    }
    return out;
}

void CompanySwitchController::choose(int key)
{
    chooseAsync(key);
}

QCoro::Task<> CompanySwitchController::chooseAsync(int key)
{
    if (busy() || key < 0 || key >= m_entries.size() || CompanySwitch::isCurrent(m_entries[key]))
        co_return;
    // Copied before the wait, since a sessionChanged during it replaces m_entries.
    const QString name = m_entries[key].value(u"tenantName"_s).toString();
    QPointer guard{this};
    int unsent = 0;
    try {
        unsent = co_await CompanySwitch::unsentCount();
    } catch (...) {
        // A count that fails is taken as 0, so the password is still asked.
        unsent = 0;
    }
    if (!guard)
        co_return;
    if (unsent > 0) {
        emit blocked(t(u"auto.company_switch_blocked_pending"_s, {{u"count"_s, Fmt::count(unsent)}}));
        co_return;
    }
    emit passwordAsked(key, t(u"auto.go_to_company"_s, {{u"company"_s, name}}));
}

void CompanySwitchController::confirm(int key, const QString& password)
{
    confirmAsync(key, password);
}

// The password is taken by value: the coroutine outlives the call of confirm, whose reference
// could then dangle.
QCoro::Task<> CompanySwitchController::confirmAsync(int key, QString password)
{
    if (busy() || password.isEmpty() || key < 0 || key >= m_entries.size())
        co_return;
    const QJsonObject entry = m_entries[key];
    QPointer guard{this};
    // Set before the first wait, so a second confirm or choose returns at once.
    setBusy(true);
    QString failure;
    try {
        co_await CompanySwitch::switchTo(entry, password);
    } catch (const CompanySwitchException& e) {
        failure = e.message();
    } catch (...) {
        failure = t(u"auto.switch_failed_check_password"_s);
    }
    // The password is not kept past its request.
    password.fill(u' ');
    password.clear();
    if (!guard)
        co_return;
    setBusy(false);
    if (!failure.isEmpty()) {
        showError(failure);
        co_return;
    }
    emit switched(t(u"auto.switched_to_company"_s, {{u"company"_s, entry.value(u"tenantName"_s).toString()}}));
}

} // namespace brovan
