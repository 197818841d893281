#pragma once

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"

#include <QString>
#include <QVariantMap>

#include <cmath>

// The words and whole figures the assistant's screens show, in the interface's language.
namespace brovan {

inline QString aiText(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// A whole figure without grouping, in the digits of the interface's language; halves
// away from zero. Rounded as a double: llround gives the integers' lowest value past them.
inline QString aiWhole(double v)
{
    return Fmt::localiseDigits(Fmt::fixed(v, 0));
}

} // namespace brovan
