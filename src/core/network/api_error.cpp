#include "core/network/api_error.h"

#include "core/l10n/localization.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QByteArray ApiResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

ApiError::ApiError(Kind kind, QString description, std::optional<ApiResponse> response)
    : m_kind(kind)
    , m_description(std::move(description))
    , m_response(std::move(response))
{
    m_what = m_description.toUtf8();
    if (m_what.isEmpty())
        m_what = "request failed";
}

std::optional<int> ApiError::status() const
{
    if (!m_response || m_response->status == 0)
        return std::nullopt;
    return m_response->status;
}

bool ApiError::isConnectivity() const
{
    switch (m_kind) {
    case Kind::ConnectionTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout:
    case Kind::ConnectionError:
        return true;
    default:
        return false;
    }
}

bool ApiError::nothingReachedServer() const
{
    return !m_response
        && (m_networkError == QNetworkReply::ConnectionRefusedError || m_networkError == QNetworkReply::HostNotFoundError);
}

bool nothingReachedServer(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        return error.nothingReachedServer();
    } catch (...) {
    }
    return false;
}

static QString textForm(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    case QJsonValue::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QString messageText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isArray() && !value.toArray().isEmpty())
        return textForm(value.toArray().first());
    return {};
}

QString ApiError::serverMessage() const
{
    const QJsonValue b = body();
    if (!b.isObject())
        return {};
    const QJsonObject o = b.toObject();
    QJsonValue v = o.value(u"message"_s);
    if (v.isUndefined() || v.isNull())
        v = o.value(u"error"_s);
    return messageText(v);
}

QString ApiError::userMessage() const
{
    if (m_inner)
        return QString::fromUtf8(m_inner->what());
    const QString server = serverMessage();
    if (!server.isEmpty())
        return server;
    auto& l10n = Localization::instance();
    if (isConnectivity())
        return l10n.t(u"auto.no_internet_connection"_s);
    const auto code = status();
    return l10n.t(u"auto.request_failed_status"_s, {{u"status"_s, code ? QString::number(*code) : u"—"_s}});
}

QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.userMessage();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("?");
}

} // namespace brovan
