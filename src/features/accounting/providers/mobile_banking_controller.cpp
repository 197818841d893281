#include "features/accounting/providers/mobile_banking_controller.h"

#include "core/l10n/localization.h"
#include "core/network/json_read.h"
#include "core/utils/assign.h"
#include "platform/platform.h"
#include "platform/url_launcher.h"

#include <QPointer>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

MobileBankingController::MobileBankingController(QObject* parent) : QObject(parent)
{
    connect(&Localization::instance(), &Localization::languageChanged, this, &MobileBankingController::stateChanged);
}

QString MobileBankingController::error() const
{
    return m_error ? m_error->message() : QString();
}

QString MobileBankingController::queryStatus() const
{
    if (m_queryFailure)
        return m_queryFailure->message();
    if (!m_query)
        return {};
    return m_queryUnknown ? Localization::instance().t(u"auto.unknown"_s) : *m_query;
}

void MobileBankingController::setInvoiceId(const QString& id)
{
    if (assignIfChanged(m_invoiceId, id))
        emit stateChanged();
}

void MobileBankingController::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    runLoad();
}

QCoro::Task<void> MobileBankingController::runLoad()
{
    QPointer<MobileBankingController> guard(this);
    m_loading = true;
    m_error.reset();
    emit stateChanged();
    std::optional<GatewayStatus> status;
    std::exception_ptr failure;
    try {
        status = co_await m_repo.status();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (status)
        m_status = status;
    else
        m_error = MobileBankingException::from(failure);
    m_loading = false;
    emit stateChanged();
}

void MobileBankingController::create(const QString& gateway)
{
    if (m_creating || (gateway != u"bkash"_s && gateway != u"nagad"_s))
        return;
    if (!(gateway == u"bkash"_s ? bkashEnabled() : nagadEnabled()))
        return;
    runCreate(gateway);
}

QCoro::Task<void> MobileBankingController::runCreate(QString gateway)
{
    QPointer<MobileBankingController> guard(this);
    // The old link and its status go before the new request is sent.
    m_creating = true;
    m_error.reset();
    m_link.reset();
    m_query.reset();
    m_queryFailure.reset();
    ++m_queryRound; // a status still on its way is the old link's
    m_gateway = gateway;
    emit stateChanged();
    std::optional<PaymentLink> link;
    std::exception_ptr failure;
    try {
        link = co_await (gateway == u"bkash"_s ? m_repo.bkashCreate(m_invoiceId) : m_repo.nagadCreate(m_invoiceId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (link && !link->url.isEmpty())
        m_link = link;
    else if (link)
        m_error = MobileBankingException::ofKey(u"auto.payment_link_not_found"_s);
    else
        m_error = MobileBankingException::from(failure);
    m_creating = false;
    emit stateChanged();
}

void MobileBankingController::askStatus()
{
    if (!m_link || m_link->paymentId.isEmpty() || m_gateway != u"bkash"_s)
        return;
    runQuery(m_link->paymentId);
}

QCoro::Task<void> MobileBankingController::runQuery(QString paymentId)
{
    QPointer<MobileBankingController> guard(this);
    const quint64 round = ++m_queryRound;
    std::optional<QString> text;
    std::optional<MobileBankingException> failure;
    try {
        const QJsonObject answer = co_await m_repo.bkashQuery(paymentId);
        const auto member = [&](const QString& key) { return JsonRead::looseTextOrNone(answer.value(key)); };
        text = member(u"transactionStatus"_s);
        if (!text)
            text = member(u"statusMessage"_s);
    } catch (...) {
        failure = MobileBankingException::from(std::current_exception());
    }
    // Answers may come in any order: an earlier asking's, or the last link's, would show
    // a state that is not the shown link's now ("Completed" over an unpaid one).
    if (!guard || round != m_queryRound)
        co_return;
    m_queryFailure = failure;
    m_queryUnknown = !text && !failure;
    m_query = text.value_or(QString());
    emit stateChanged();
}

void MobileBankingController::openLink()
{
    if (!m_link || m_link->url.isEmpty())
        return;
    // The address comes from the server and goes to the operating system: only a web
    // page over https is handed on.
    const QUrl url(m_link->url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty()) {
        emit notice(Localization::instance().t(u"auto.could_not_open_link"_s), u"error"_s);
        return;
    }
    // A system that merely cannot open it says so itself; nothing more is shown.
    Platform::urlLauncher().open(url);
}

} // namespace brovan
