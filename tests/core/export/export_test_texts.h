#pragma once
// A text of the interface in the current language, as the export views show it.
#include "core/l10n/localization.h"

#include <QString>
#include <QVariantMap>

namespace brovan::test {

inline QString tr(const char* key, const QVariantMap& args = {})
{
    return Localization::instance().t(QString::fromLatin1(key), args);
}

} // namespace brovan::test
