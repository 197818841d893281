#pragma once

#include <QString>
#include <optional>

namespace brovan {

// The search form of a text, so that Bengali and English compare as a reader would:
// nukta letters composed, zero-width joiners removed, lower case, single blanks.
QString normText(const std::optional<QString>& text);

} // namespace brovan
