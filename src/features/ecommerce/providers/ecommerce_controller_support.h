#pragma once

#include "core/access/access_control_provider.h"
#include "core/database/live_query.h"
#include "core/network/api_error.h"
#include "core/utils/typed_number.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>

// What the online store's controllers share. Each keeps its live lists behind a private
// part (the database types stay out of its header), checks the permission of every
// write as the view does, and shows a refusal as an error notice; any other failure is
// shown with its text and the form is usable again.
namespace brovan::ecommerce_controllers {

inline bool may(const char16_t* key)
{
    return AccessControlProvider::instance().can(QString::fromUtf16(key));
}

// The controller's `accessChanged` follows the signed-in user's permissions.
template <class Controller>
void followAccess(Controller* controller)
{
    QObject::connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, controller,
        &Controller::accessChanged);
}

// A screen's live list: `signal` follows its answers, after `refresh` (when given) has
// rebuilt what the screen derives from them, and its failed reads, which change no rows
// but are shown by the screen itself.
template <class Controller>
void followList(
    Controller* controller, LiveQueryBase* list, void (Controller::*signal)(), std::function<void()> refresh = {})
{
    if (refresh)
        QObject::connect(list, &LiveQueryBase::changed, controller, [controller, signal, refresh] {
            refresh();
            (controller->*signal)();
        });
    else
        QObject::connect(list, &LiveQueryBase::changed, controller, signal);
    QObject::connect(list, &LiveQueryBase::errorChanged, controller, signal);
}

// The list's first read still runs. A failed one has ended too: its failure shows, not
// the loading placeholder.
inline bool firstReadRuns(const LiveQueryBase& list)
{
    return !list.isReady() && list.error().isEmpty();
}

inline QString optionalText(const std::optional<QString>& v)
{
    return v.value_or(QString());
}

inline QString numberText(double v)
{
    if (std::floor(v) == v && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

inline QString priceText(const std::optional<double>& v)
{
    return v ? numberText(*v) : QString();
}

inline QVariant when(const std::optional<QDateTime>& t)
{
    return t ? QVariant(*t) : QVariant();
}

// A typed number of a form field, or the reason it is none.
inline std::optional<double> typed(const QString& text, NumberRule rule, std::optional<double> empty, QString* failure)
{
    const TypedNumber n = checkTypedNumber(text.trimmed(), rule, empty);
    if (!n.ok())
        *failure = n.error();
    return n.value;
}

// The row of a list with the id, if the list holds it.
template <class Rows>
std::optional<typename Rows::value_type> rowWithId(const Rows& rows, qint64 id)
{
    for (const auto& row : rows)
        if (row.id == id)
            return row;
    return std::nullopt;
}

// The words of a failed create: the store's refusal as it words it, any other failure
// in the shared words.
template <class Rejected>
QString rejectionOr(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Rejected& e) {
        return e.message();
    } catch (...) {
        return failureText(std::current_exception());
    }
}

} // namespace brovan::ecommerce_controllers
