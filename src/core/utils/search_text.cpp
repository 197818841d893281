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
    // Written through a pointer into room made once: the fold never lengthens a text (a
    // run of blanks becomes at most one, a nukta joins its letter, joiners go), and a
    // character appended one by one checked the string's room and sharing every time.
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char16_t* const first = reinterpret_cast<char16_t*>(out.data()) + start;
    char16_t* d = first;
    bool pendingBlank = false;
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
            pendingBlank = d != first;
            continue;
        }
        if (c == 0x09A1 || c == 0x09A2 || c == 0x09AF) {
            if (i + 1 < text.size() && text[i + 1].unicode() == 0x09BC) {
                c = c == 0x09A1 ? 0x09DC : c == 0x09A2 ? 0x09DD : 0x09DF;
                ++i;
            }
        }
        if (pendingBlank)
            *d++ = u' ';
        pendingBlank = false;
        *d++ = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    }
    out.truncate(start + (d - first));
}

void appendLower(QString& out, QStringView text)
{
    // Bengali letters and the joiners have no case: a text of them and ASCII is lowered
    // here too, as a shop's names mostly are.
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x80 && !(c >= 0x0980 && c <= 0x09FF) && c != 0x200C && c != 0x200D) {
            out += text.toString().toLower();
            return;
        }
    }
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + at;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        *to++ = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    }
}

void appendNormText(std::string& out, std::string_view utf8)
{
    // What normText does to ASCII and Bengali, on the bytes: ASCII letters to lower case,
    // white space trimmed and every inner run of it one blank (the white space
    // QString::simplified() knows: 9 to 13, 32), the joiners dropped, a nukta after ড, ঢ
    // or য composed with it. Anything else (another script, white space beyond ASCII,
    // bytes that are not UTF-8) is folded by normText over the whole text.
    const size_t start = out.size();
    const auto isSpace = [](unsigned char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    bool pendingBlank = false;
    bool any = false;
    const auto put = [&](const char* bytes, size_t n) {
        if (pendingBlank)
            out += ' ';
        pendingBlank = false;
        any = true;
        out.append(bytes, n);
    };
    for (size_t i = 0; i < utf8.size();) {
        const auto ch = static_cast<unsigned char>(utf8[i]);
        if (ch < 0x80) {
            if (isSpace(ch)) {
                pendingBlank = any;
            } else {
                const char lower = ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : char(ch);
                put(&lower, 1);
            }
            ++i;
            continue;
        }
        const auto at = [&](size_t k) { return k < utf8.size() ? static_cast<unsigned char>(utf8[k]) : 0; };
        const unsigned char b1 = at(i + 1), b2 = at(i + 2);
        // U+200C and U+200D: E2 80 8C and E2 80 8D.
        if (ch == 0xE2 && b1 == 0x80 && (b2 == 0x8C || b2 == 0x8D)) {
            i += 3;
            continue;
        }
        // The Bengali block, U+0980 to U+09FF: E0 A6 80 to E0 A7 BF.
        if (ch == 0xE0 && (b1 == 0xA6 || b1 == 0xA7) && b2 >= 0x80 && b2 <= 0xBF) {
            // ড (E0 A6 A1), ঢ (A2) and য (AF) with the nukta after them (E0 A6 BC) are
            // ড় (E0 A7 9C), ঢ় (9D) and য় (9F).
            if (b1 == 0xA6 && (b2 == 0xA1 || b2 == 0xA2 || b2 == 0xAF) && at(i + 3) == 0xE0 && at(i + 4) == 0xA6
                && at(i + 5) == 0xBC) {
                const char composed[] = {char(0xE0), char(0xA7), char(b2 == 0xA1 ? 0x9C : b2 == 0xA2 ? 0x9D : 0x9F)};
                put(composed, 3);
                i += 6;
                continue;
            }
            put(utf8.data() + i, 3);
            i += 3;
            continue;
        }
        out.resize(start);
        const QString folded = normText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        const QByteArray bytes = folded.toUtf8();
        out.append(bytes.constData(), size_t(bytes.size()));
        return;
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
