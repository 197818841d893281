#pragma once

#include <QString>
#include <QStringView>
#include <initializer_list>

namespace brovan {

// One entry of a short fixed table from a code the server sends (a status, a method)
// to a text of ours: a tone, a translation key.
struct CodeText {
    QStringView code;
    QStringView text;
};

// The text of `code` in `table`, the first entry that names it; `otherwise` when none
// does. The tables are a handful of entries, so a walk beats building a map.
inline QString textOfCode(QStringView code, std::initializer_list<CodeText> table, const QString& otherwise = QString())
{
    for (const CodeText& entry : table)
        if (entry.code == code)
            return entry.text.toString();
    return otherwise;
}

} // namespace brovan
