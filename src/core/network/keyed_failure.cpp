/*
 * Words a failure from its cause by a stored function, so message() looks the text up anew at each
 * call. wordFrom and wordKey both go through wordBy, and messageOf chooses the words for a cause.
 */
#include "core/network/keyed_failure.h"

#include "core/l10n/localization.h"
#include "core/network/api_error.h"

#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

KeyedFailure::KeyedFailure(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) { }

QString KeyedFailure::message() const
{
    return m_words ? m_words(m_cause) : m_message;
}

void KeyedFailure::wordFrom(std::exception_ptr cause, const FailureTexts& texts)
{
    wordBy(std::move(cause), [texts](std::exception_ptr failure) { return messageOf(failure, texts); });
}

void KeyedFailure::wordBy(std::exception_ptr cause, std::function<QString(std::exception_ptr)> words)
{
    m_cause = std::move(cause);
    m_words = std::move(words);
    m_message.clear();
    // Needs m_cause and m_words set first. These bytes are fixed here, while message() may word
    // the failure differently later.
    m_what = message().toUtf8();
}

void KeyedFailure::wordKey(const QString& key, const QVariantMap& args)
{
    wordBy(nullptr, [key, args](std::exception_ptr) { return Localization::instance().t(key, args); });
}

QString KeyedFailure::messageOf(std::exception_ptr failure, const FailureTexts& texts)
{
    auto& l10n = Localization::instance();
    const auto statusText = [&](const QString& status) { return l10n.t(texts.statusKey, {{texts.statusArg, status}}); };
    try {
        std::rethrow_exception(failure);
    } catch (const KeyedFailure& error) {
        // A failure already worded keeps its own words, and `texts` is not applied to it.
        return error.message();
    } catch (const ApiError& error) {
        const QJsonValue body = error.body();
        if (body.isObject()) {
            const QJsonValue message = body.toObject().value(u"message"_s);
            if (message.isString() && !message.toString().isEmpty())
                return message.toString();
        }
        const auto status = error.status();
        // Reached only without a server text. A 404 with no notFoundKey goes on to the status
        // text.
        if (status && *status == 404 && !texts.notFoundKey.isEmpty())
            return l10n.t(texts.notFoundKey);
        // Send and receive time-outs are not included and end in the status text.
        if (error.kind() == ApiError::Kind::ConnectionError || error.kind() == ApiError::Kind::ConnectionTimeout)
            return l10n.t(texts.noConnectionKey);
        return statusText(failureStatus(status));
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return statusText(u"—"_s);
}

} // namespace brovan
