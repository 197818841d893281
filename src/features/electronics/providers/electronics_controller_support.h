#pragma once

#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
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

} // namespace brovan
