/*
 * Turns an id into URL path text, or throws.
 */
#include "core/network/path_segment.h"

#include <QUrl>

#include <stdexcept>

namespace brovan {

QString pathSegment(const QString& id)
{
    // Encoding leaves dots as they are, so it could not neutralise these.
    if (id.isEmpty() || id == QStringLiteral(".") || id == QStringLiteral(".."))
        throw std::invalid_argument("an id cannot be empty, \".\" or \"..\" in a path");
    // The result is pure ASCII: "a/b" gives "a%2Fb".
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace brovan
