#pragma once

#include <QString>

namespace brovan {

// An id from the server or the user as one path segment: every character outside the
// unreserved set percent-encoded, so "/", "?" or "#" in it never reach another
// endpoint. An empty id, "." and ".." (which would step through the path) are refused
// with std::invalid_argument.
QString pathSegment(const QString& id);

} // namespace brovan
