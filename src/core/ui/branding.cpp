#include "core/ui/branding.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::Branding {

QString appIconPath(int size)
{
    return u":/assets/branding/app-icon-%1.png"_s.arg(size);
}

QIcon appIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512})
        icon.addFile(appIconPath(size), QSize(size, size));
    return icon;
}

} // namespace brovan::Branding
