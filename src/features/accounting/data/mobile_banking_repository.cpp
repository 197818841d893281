/*
 * Asks the server for gateway status, payment links and the state of a bKash payment, and turns
 * any failure into one exception type with a message to show. Each public call wraps an inner
 * coroutine in guarded(), which awaits it and passes whatever it throws through
 * MobileBankingException::from. The failure is then either fixed text or a localization key that
 * message() words anew on each read.
 */
#include "features/accounting/data/mobile_banking_repository.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

PaymentLink linkOf(const QJsonValue& answer, const QString& urlKey, const QString& idKey)
{
    // An answer that is no object gives an empty link, not an error, so callers have to check the
    // url before opening it.
    if (!answer.isObject())
        return {};
    const QJsonObject o = answer.toObject();
    return {JsonRead::looseText(o.value(urlKey)), JsonRead::looseText(o.value(idKey))};
}

// Any failure of a call (or of reading its answer) as the message the sheet shows.
template <class T>
QCoro::Task<T> guarded(QCoro::Task<T> call)
{
    // The exception is stored and converted after the handler has ended; awaiting the call inside
    // the try is what catches failures of the request and of reading its answer alike.
    std::exception_ptr failure;
    try {
        co_return co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    throw MobileBankingException::from(failure);
}

// A gateway's payment link for the invoice: each gateway names the link and its payment
// by members of its own.
QCoro::Task<PaymentLink> createLink(QString path, QString invoiceId, QString urlKey, QString idKey)
{
    const ApiResponse r = co_await ApiClient::instance().postData(path, QJsonObject{{u"invoiceId"_s, invoiceId}});
    co_return linkOf(ApiClient::unwrap(r), urlKey, idKey);
}

} // namespace

GatewayStatus GatewayStatus::fromJson(const QJsonValue& answer)
{
    // A missing member is undefined and differs from true, and a non-object answer becomes an
    // empty object, so in both cases the gateways count as off.
    const QJsonObject o = answer.toObject();
    return {o.value(u"bkash"_s) == QJsonValue(true), o.value(u"nagad"_s) == QJsonValue(true)};
}

MobileBankingException MobileBankingException::ofKey(const QString& key, const QVariantMap& args)
{
    // The base class keeps the wording of this moment for what(); m_message is then overwritten
    // with the key, so that message() can follow a later change of language.
    MobileBankingException made(Localization::instance().t(key, args));
    made.m_message = key;
    made.m_isKey = true;
    made.m_args = args;
    return made;
}

QString MobileBankingException::message() const
{
    return m_isKey ? Localization::instance().t(m_message, m_args) : m_message;
}

MobileBankingException MobileBankingException::from(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MobileBankingException& e) {
        // Has to come before the std::exception handler, which would also match and flatten a key
        // with its arguments into fixed text.
        return e;
    } catch (const ApiError& e) {
        // The server's own words win over the connection and status texts, provided they are a
        // non-empty string.
        const QJsonValue message = e.body().toObject().value(u"message"_s);
        if (message.isString() && !message.toString().isEmpty())
            return MobileBankingException(message.toString());
        if (e.kind() == ApiError::Kind::ConnectionError || e.kind() == ApiError::Kind::ConnectionTimeout)
            return ofKey(u"auto.no_internet_collection_needs_connection"_s);
        const std::optional<int> status = e.status();
        // A status of 502 is shown as "502"; a failure without any status shows a dash.
        return ofKey(u"auto.request_failed_code"_s, {{u"code"_s, status ? QString::number(*status) : u"—"_s}});
    } catch (const std::exception& e) {
        return MobileBankingException(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    return ofKey(u"auto.unknown"_s);
}

QCoro::Task<GatewayStatus> MobileBankingRepository::status()
{
    co_return co_await guarded([]() -> QCoro::Task<GatewayStatus> {
        const ApiResponse r = co_await ApiClient::instance().getData(u"/payments/mobile-banking/status"_s);
        co_return GatewayStatus::fromJson(ApiClient::unwrap(r));
    }());
}

QCoro::Task<PaymentLink> MobileBankingRepository::bkashCreate(QString invoiceId)
{
    return guarded(createLink(u"/payments/bkash/create"_s, std::move(invoiceId), u"bkashUrl"_s, u"paymentId"_s));
}

QCoro::Task<PaymentLink> MobileBankingRepository::nagadCreate(QString invoiceId)
{
    return guarded(createLink(u"/payments/nagad/create"_s, std::move(invoiceId), u"callUrl"_s, u"orderId"_s));
}

QCoro::Task<QJsonObject> MobileBankingRepository::bkashQuery(QString paymentId)
{
    // The id is a parameter, not a capture, so the coroutine's own frame holds it across the
    // await.
    co_return co_await guarded([](QString id) -> QCoro::Task<QJsonObject> {
        const ApiResponse r
            = co_await ApiClient::instance().postData(u"/payments/bkash/query"_s, QJsonObject{{u"paymentId"_s, id}});
        const QJsonValue answer = ApiClient::unwrap(r);
        co_return answer.isObject() ? answer.toObject() : QJsonObject();
    }(paymentId));
}

} // namespace brovan
