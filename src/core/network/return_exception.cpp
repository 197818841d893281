/*
 * Turns any failure of a return call into one exception with a message ready to show. An exception
 * that is already worded passes through; fromOther words the rest, and from then attaches the
 * original failure as its cause.
 */
#include "core/network/return_exception.h"

#include "core/l10n/localization.h"
#include "core/network/api_error.h"

#include <QJsonObject>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

ReturnException::ReturnException(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) { }

ReturnException ReturnException::from(std::exception_ptr failure, const ReturnFailureTexts& texts)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ReturnException& error) {
        // Wording it again would replace its message and bury its cause one level deeper.
        return error;
    } catch (...) {
    }
    ReturnException made = fromOther(failure, texts);
    made.m_cause = failure;
    return made;
}

ReturnException ReturnException::fromOther(std::exception_ptr failure, const ReturnFailureTexts& texts)
{
    auto& l10n = Localization::instance();
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        const QJsonValue body = error.body();
        if (body.isObject()) {
            const QJsonValue message = body.toObject().value(u"message"_s);
            // A non-empty message from the server wins over the status texts, even on a 404.
            if (message.isString() && !message.toString().isEmpty())
                return ReturnException(message.toString());
        }
        const auto status = error.status();
        if (status && *status == 404)
            return ReturnException(l10n.t(texts.notFoundKey));
        // Only a connection that failed or timed out gets this text; a receive time-out without a
        // status falls to the status text with a dash.
        if (error.kind() == ApiError::Kind::ConnectionError || error.kind() == ApiError::Kind::ConnectionTimeout)
            return ReturnException(l10n.t(texts.noConnectionKey));
        return ReturnException(
            l10n.t(texts.statusKey, {{u"status"_s, status ? QString::number(*status) : u"—"_s}}));
    } catch (const std::exception& error) {
        return ReturnException(QString::fromUtf8(error.what()));
    } catch (...) {
    }
    return ReturnException(l10n.t(texts.statusKey, {{u"status"_s, u"—"_s}}));
}

} // namespace brovan
