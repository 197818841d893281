#pragma once

#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "platform/platform.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What the electronics screens' controllers share: the rights they check and the small
// text steps of their rows and bodies.
namespace brovan {

inline const QString eleSerialKey = QStringLiteral("electronics.serial.manage");
inline const QString eleJobKey = QStringLiteral("electronics.product.manage");
inline const QString eleCollectKey = QStringLiteral("electronics.installment.collect");
inline const QString emiPayKey = QStringLiteral("accounting.payment.create");

inline QDate eleToday()
{
    return BusinessDay::dayOf(Platform::clock().now());
}

inline std::optional<QString> eleNonEmpty(const QString& s)
{
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

// The parts that are not blank, joined.
inline QString eleJoin(const QStringList& parts, const QString& sep = QStringLiteral(" · "))
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p;
    return kept.join(sep);
}

inline QString eleWhole(double v)
{
    return Fmt::moneyWhole(v);
}

// An amount field that may stay blank (none), typed through the shared reader: a text
// that is no amount of 0 or more is refused, with its reason in `error` (named by
// `label`), never sent nor dropped unseen.
inline bool eleReadOptionalAmount(const QString& text, const QString& label, std::optional<double>& out, QString& error)
{
    error.clear();
    out.reset();
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return true;
    const TypedNumber n = checkTypedNumber(typed, NumberRule::NonNegative);
    if (!n.ok()) {
        error = n.error(label);
        return false;
    }
    out = n.value;
    return true;
}

} // namespace brovan
