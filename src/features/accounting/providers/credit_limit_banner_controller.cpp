#include "features/accounting/providers/credit_limit_banner_controller.h"

#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "features/accounting/providers/party_dues_provider.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

CreditLimitBannerController::CreditLimitBannerController(QObject* parent) : QObject(parent)
{
    // Another company's file (or the same one emptied): the dues followed so far are the
    // old one's, server figures included; follow the current database's instead.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        if (!m_dues)
            return;
        m_dues.reset();
        followDues();
        recheck();
    });
}

CreditLimitBannerController::~CreditLimitBannerController() = default;

void CreditLimitBannerController::setCustomer(const QVariantMap& customer)
{
    if (!assignIfChanged(m_customer, customer))
        return;
    followDues();
    emit inputsChanged();
    recheck();
}

void CreditLimitBannerController::followDues()
{
    // The dues are followed from the first customer with a limit on.
    if (m_dues || m_testDues || m_customer.value(u"creditLimit"_s).toDouble() <= 0)
        return;
    m_dues = std::make_unique<PartyDuesProvider>(databaseProvider(), this);
    connect(m_dues.get(), &PartyDuesProvider::changed, this, &CreditLimitBannerController::recheck);
}

void CreditLimitBannerController::setAmount(double amount)
{
    if (!assignIfChanged(m_amount, amount))
        return;
    emit inputsChanged();
    recheck();
}

void CreditLimitBannerController::setDuesForTests(const PartyDueMap& dues)
{
    m_dues.reset();
    m_testDues = dues;
    recheck();
}

void CreditLimitBannerController::recheck()
{
    CreditLimitCheck next;
    const qint64 id = m_customer.value(u"id"_s).toLongLong();
    // Until the dues have loaded nothing is shown, rather than a warning from a stale figure.
    if (id > 0 && (m_testDues || (m_dues && m_dues->ready()))) {
        const PartyDueMap& dues = m_testDues ? *m_testDues : m_dues->customerDuesResolved();
        next = checkCreditLimit(dues, id, m_customer.value(u"openingBalance"_s).toDouble(),
            m_customer.value(u"creditLimit"_s).toDouble(), m_amount);
    }
    if (next.exceeded == m_check.exceeded && next.limit == m_check.limit && next.projected == m_check.projected)
        return;
    m_check = next;
    emit stateChanged();
}

QString CreditLimitBannerController::text() const
{
    if (!m_check.exceeded)
        return {};
    return Localization::instance().t(u"auto.credit_limit_exceeded_notice"_s,
        {{u"limit"_s, Fmt::money(m_check.limit)}, {u"projected"_s, Fmt::money(m_check.projected)}});
}

} // namespace brovan
