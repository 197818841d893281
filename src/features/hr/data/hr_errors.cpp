/*
 * Picks the text for a failed HR call by rethrowing the stored exception and letting the catch
 * clauses sort it by type. Failures that wrap a cause are unwrapped by recursion until one without
 * a cause decides the words.
 */
#include "features/hr/data/hr_errors.h"

#include "core/l10n/localization.h"
#include "core/network/api_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

FailureTexts hrFailureTexts()
{
    FailureTexts t;
    t.noConnectionKey = u"ui_hr.errors.offline_write"_s;
    t.statusKey = u"ui_hr.errors.failed"_s;
    return t;
}

QString hrErrorMessage(std::exception_ptr failure)
{
    auto& l10n = Localization::instance();
    const FailureTexts texts = hrFailureTexts();
    try {
        // The pointer must hold an exception, as rethrow_exception requires. HrFailure is caught
        // before its base KeyedFailure, or its own text would never be used.
        std::rethrow_exception(failure);
    } catch (const HrFailure& error) {
        if (error.cause())
            return hrErrorMessage(error.cause());
        return error.message();
    } catch (const ApiError& error) {
        // The HR server words a refusal of several fields as a list: every line counts.
        const QJsonValue message = error.body().toObject().value(u"message"_s);
        if (message.isArray() && !message.toArray().isEmpty()) {
            QStringList lines;
            for (const QJsonValue& v : message.toArray())
                lines << (v.isString() ? v.toString() : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
            return lines.join(u'\n');
        }
        // No answer at all, a stalled one included: the write may simply not have left.
        if (!error.hasResponse())
            return l10n.t(texts.noConnectionKey);
        return KeyedFailure::messageOf(failure, texts);
    } catch (const KeyedFailure& error) {
        if (error.cause())
            return hrErrorMessage(error.cause());
        return l10n.t(texts.statusKey);
    } catch (...) {
    }
    return l10n.t(texts.statusKey);
}

} // namespace brovan
