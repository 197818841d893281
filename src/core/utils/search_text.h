#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Many short texts in lower case, one after another in one string (a list of 100,000
// names makes one string, not 100,000), each found by its index; a search of one never
// runs into the next.
class LoweredTexts {
public:
    // Empties the list and makes room for `count` texts of `chars` characters in all.
    void reset(size_t count, qsizetype chars)
    {
        m_text.clear();
        m_text.reserve(chars);
        m_start.clear();
        m_start.reserve(count + 1);
        m_start.push_back(0);
    }
    void append(QStringView text)
    {
        appendLower(m_text, text);
        m_start.push_back(m_text.size());
    }
    size_t size() const { return m_start.empty() ? 0 : m_start.size() - 1; }
    QStringView at(size_t i) const { return QStringView(m_text).sliced(m_start[i], m_start[i + 1] - m_start[i]); }
    // Whether text i holds `lowered` (already in lower case).
    bool has(size_t i, QStringView lowered) const { return at(i).contains(lowered); }

private:
    QString m_text;
    std::vector<qsizetype> m_start; // where each text starts; the last entry is where the last ends
};

} // namespace brovan
