/*
 * Answers two questions about a failed request: what callers may conclude from it, and which words
 * the user reads. The predicates work from the failure's kind, its network error and the status of
 * the answer, if there was one. The wording runs from `failureText` to `userMessage`, which takes
 * the server's message out of the JSON body and passes it through `pageWords` to fit the page's
 * language. Free functions taking an `exception_ptr` rethrow it to find its type, so callers can
 * ask about a failure they have only stored. Texts are looked up in `Localization` on each call,
 * so they follow the language of the moment.
 */
#include "core/network/api_error.h"

#include "core/l10n/localization.h"
#include "core/network/keyed_failure.h"
#include "core/utils/exception_text.h"
#include "core/utils/fmt.h"

#include <QJsonArray>
#include <cmath>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Header names are compared without regard to case, as HTTP requires. The first match wins when a
// name repeats, and an absent header gives the same empty result as an empty one.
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
    // Built from the member, since the parameter has already been moved from.
    m_what = m_description.toUtf8();
    if (m_what.isEmpty())
        m_what = "request failed";
}

// A response with status 0 counts as no status, the same as having no response.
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

// Narrower than `isConnectivity`: a time-out does not count, because the server may already have
// acted on the request.
bool ApiError::nothingReachedServer() const
{
    return !m_response
        && (m_networkError == QNetworkReply::ConnectionRefusedError || m_networkError == QNetworkReply::HostNotFoundError);
}

bool ApiError::isClientError() const
{
    const std::optional<int> code = status();
    return code && *code >= 400 && *code <= 499;
}

// 401, 408 and 429 are left out because the same request can succeed later, after a new sign-in or
// a wait. So 404 and 422 are final, while 401 and 500 are not. `code` is read only once
// `isClientError` has shown there is a status.
bool ApiError::isFinalRefusal() const
{
    const std::optional<int> code = status();
    return isClientError() && *code != 401 && *code != 408 && *code != 429;
}

bool nothingReachedServer(std::exception_ptr failure)
{
    // Rethrowing a null pointer is undefined, so it is answered first.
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
        // Only a whole number within an integer's range is converted: a cast of one beyond
        // it (an id sent as 1e20) is undefined, so that one keeps its own form.
        const double d = v.toDouble();
        // `QString::number` on a double keeps six significant digits, so 1234567 would read
        // "1.23457e+06"; going through `qint64` keeps every digit. The bound 9.2e18 lies just
        // under the largest `qint64`.
        const bool whole = std::isfinite(d) && std::fabs(d) < 9.2e18 && d == std::trunc(d);
        return whole ? QString::number(qint64(d)) : QString::number(d);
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

// Of a list only the first entry is used: ["a", "b"] gives "a". An empty list, a bare number or an
// object gives an empty text.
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
    // Only a missing or null "message" gives way to "error"; an empty string is kept.
    if (v.isUndefined() || v.isNull())
        v = o.value(u"error"_s);
    return messageText(v);
}

// Whether a text is written in Bengali letters (the server's own Bengali words).
static bool inBengaliScript(const QString& text)
{
    // One character of the Bengali block is enough, so a Bengali sentence with English words in it
    // still counts.
    for (const QChar c : text)
        if (c.unicode() >= 0x0980 && c.unicode() <= 0x09FF)
            return true;
    return false;
}

QString failureStatus(std::optional<int> status)
{
    return status ? Fmt::localiseDigits(QString::number(*status)) : QString::fromUtf16(Fmt::emptyMark);
}

QString ApiError::kindMessage() const
{
    auto& l10n = Localization::instance();
    if (isConnectivity())
        return l10n.t(u"auto.no_internet_connection"_s);
    const int code = status().value_or(0);
    // The program's word for each class of refusal, by the first and last status of it.
    static constexpr struct {
        int first, last;
        const char16_t* key;
    } classes[] = {{400, 400, u"auto.server_refused_data"}, {422, 422, u"auto.server_refused_data"},
        {401, 401, u"auto.server_signed_out"}, {403, 403, u"auto.server_not_permitted"},
        {404, 404, u"auto.server_not_found"}, {410, 410, u"auto.server_not_found"}, {409, 409, u"auto.server_conflict"},
        {429, 429, u"auto.server_too_many"}, {500, 599, u"auto.server_trouble"}};
    QString key;
    // The ranges do not overlap, so at most one row matches: 503 falls in 500-599. A missing
    // status becomes 0, matches none and gets the general text below.
    for (const auto& c : classes)
        if (code >= c.first && code <= c.last)
            key = QString::fromUtf16(c.key);
    if (!key.isEmpty())
        return l10n.t(key);
    return l10n.t(u"auto.request_failed_status"_s, {{u"status"_s, failureStatus(status())}});
}

QString ApiError::pageWords(const QString& server, const QString& headline) const
{
    // The server speaks English (some answers are Bengali already): on a page in
    // another language its English words are only the detail under the program's
    // own text for the failure.
    auto& l10n = Localization::instance();
    if (l10n.language() == u"en"_s || inBengaliScript(server))
        return server;
    return l10n.t(u"auto.server_said_detail"_s,
        {{u"message"_s, headline.isEmpty() ? kindMessage() : headline}, {u"detail"_s, server}});
}

// The words come from the first source that has any: the inner exception, the server's message,
// the connection text, then the general text with the status. A 404 without a message therefore
// shows its number, not the "not found" text of `kindMessage`.
QString ApiError::userMessage() const
{
    if (m_inner)
        return QString::fromUtf8(m_inner->what());
    auto& l10n = Localization::instance();
    const QString server = serverMessage();
    if (!server.isEmpty())
        return pageWords(server);
    if (isConnectivity())
        return l10n.t(u"auto.no_internet_connection"_s);
    return l10n.t(u"auto.request_failed_status"_s, {{u"status"_s, failureStatus(status())}});
}

// Empty for a null pointer, for another type of exception and for an `ApiError` that got no
// status; callers cannot tell these apart.
std::optional<int> answerStatusOf(std::exception_ptr failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        return error.status();
    } catch (...) {
    }
    return std::nullopt;
}

QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.userMessage();
    } catch (const KeyedFailure& e) {
        // Worded now, not as it came: a failure shown again reads in the language of the
        // moment.
        return e.message();
    } catch (...) {
    }
    // Reached by exceptions of other types, which the empty handler above lets through.
    return exceptionText(error, QStringLiteral("?"));
}

} // namespace brovan
