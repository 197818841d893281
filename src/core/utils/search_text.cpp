#include "core/utils/search_text.h"

#include <QStringList>

namespace brovan {

QString normText(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    const QString& in = *text;
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char16_t c = in.at(i).unicode();
        if (i + 1 < in.size() && in.at(i + 1).unicode() == 0x09BC) {
            const char16_t composed = c == 0x09A1 ? 0x09DC : c == 0x09A2 ? 0x09DD : c == 0x09AF ? 0x09DF : 0;
            if (composed) {
                out += QChar(composed);
                ++i;
                continue;
            }
        }
        if (c == 0x200C || c == 0x200D)
            continue;
        out += QChar(c);
    }
    // simplified() trims and turns every inner run of white space into one blank.
    return out.toLower().simplified();
}

} // namespace brovan
