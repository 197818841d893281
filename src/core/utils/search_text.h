#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace brovan {

// The search form of a text, so that Bengali and English compare as a reader would:
// nukta letters composed, zero-width joiners removed, lower case, single blanks.
QString normText(const std::optional<QString>& text);

// normText of a text appended to `out`: the same fold, made in place for texts of ASCII
// and Bengali letters (neither needs Qt's case tables), without the three strings the
// fold makes; any other text is folded by normText.
void appendNormText(QString& out, QStringView text);

// normText of a UTF-8 text, appended to `out` in UTF-8: the same fold, byte for byte, for
// searches that keep their texts as bytes (a text of ASCII and Bengali is folded on its
// bytes, without a QString).
void appendNormText(std::string& out, std::string_view utf8);
std::string normTextUtf8(std::string_view utf8);

// A text in lower case appended to `out`, exactly as QString::toLower makes it: a text of
// ASCII and Bengali is lowered in place (no string of its own), any other by Qt's case
// tables. For indexes that keep many short lowered texts in one string.
void appendLower(QString& out, QStringView text);

} // namespace brovan
