#include "core/utils/search_text.h"

#include <QStringList>
#include <algorithm>

namespace brovan {

namespace {

// The fold of any text: nukta letters composed and joiners removed, then Qt's lower case
// and simplified().
QString foldAnyText(QStringView in)
{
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

} // namespace

QString normText(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    QString out;
    appendNormText(out, *text);
    return out;
}

void appendNormText(QString& out, QStringView text)
{
    const qsizetype start = out.size();
    out.reserve(start + text.size());
    bool pendingBlank = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c == 0x200C || c == 0x200D)
            continue;
        const bool ascii = c < 0x80;
        if (!ascii && (c < 0x0980 || c > 0x09FF)) {
            // Another script, or white space beyond ASCII: the general fold.
            out.truncate(start);
            out += foldAnyText(text);
            return;
        }
        if (ascii && (c == u' ' || (c >= u'\t' && c <= u'\r'))) {
            pendingBlank = any;
            continue;
        }
        if (c == 0x09A1 || c == 0x09A2 || c == 0x09AF) {
            if (i + 1 < text.size() && text[i + 1].unicode() == 0x09BC) {
                c = c == 0x09A1 ? 0x09DC : c == 0x09A2 ? 0x09DD : 0x09DF;
                ++i;
            }
        }
        if (pendingBlank)
            out += u' ';
        pendingBlank = false;
        any = true;
        out += QChar(c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c);
    }
}

void appendNormText(std::string& out, std::string_view utf8)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char ch) { return (unsigned char)(ch) < 0x80; });
    if (!ascii) {
        const QString folded = normText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        const QByteArray bytes = folded.toUtf8();
        out.append(bytes.constData(), size_t(bytes.size()));
        return;
    }
    // What normText does to ASCII: letters to lower case, white space trimmed and every
    // inner run of it one blank (the white space QString::simplified() knows: 9 to 13, 32).
    const auto isSpace = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    bool pendingBlank = false;
    bool any = false;
    for (const char ch : utf8) {
        if (isSpace(ch)) {
            pendingBlank = any;
            continue;
        }
        if (pendingBlank)
            out += ' ';
        pendingBlank = false;
        any = true;
        out += ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
    }
}

std::string normTextUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendNormText(out, utf8);
    return out;
}

} // namespace brovan
