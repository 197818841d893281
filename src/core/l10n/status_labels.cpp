/*
 * Turns status codes into the labels a user reads. A code is first reduced to one spelling, then
 * looked up in the localisation tables under "status.", with the code's own words as the fallback.
 * Texts that head a record take the same path once their trailing number is split off. The shared
 * object stores no labels and only passes on the language change.
 */
#include "core/l10n/status_labels.h"

#include "core/l10n/localization.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

StatusLabels::StatusLabels(QObject* parent) : QObject(parent)
{
    connect(&Localization::instance(), &Localization::languageChanged, this, &StatusLabels::languageChanged);
}

StatusLabels& StatusLabels::instance()
{
    static auto* s = new StatusLabels();
    return *s;
}

QString StatusLabels::key(const QString& code)
{
    // A run of blanks and dashes becomes one underscore, so "On - Hold" and "on-hold" both give
    // "on_hold".
    static const QRegularExpression separators(u"[\\s\\-]+"_s);
    return code.trimmed().toLower().replace(separators, u"_"_s);
}

bool StatusLabels::knows(const QString& code)
{
    const QString k = key(code);
    if (k.isEmpty())
        return false;
    Localization& l10n = Localization::instance();
    const QString full = u"status."_s + k;
    return l10n.has(full, l10n.language()) || l10n.has(full, QString::fromLatin1(Localization::fallbackLanguage));
}

QString StatusLabels::of(const QString& code)
{
    const QString k = key(code);
    if (k.isEmpty())
        return {};
    if (knows(code))
        return Localization::instance().t(u"status."_s + k);
    QString words = k;
    words.replace(u'_', u' ');
    // An empty key has returned above, so there is a first letter to raise: "on_hold" gives "On
    // hold".
    words[0] = words.at(0).toUpper();
    return words;
}

namespace {
// The document number after the code's words at the head of the text, or "" when the
// text is not those words and one number.
QString numberAfterWords(const QString& code, const QString& text)
{
    QString words = StatusLabels::key(code);
    words.replace(u'_', u' ');
    const QString trimmed = text.trimmed();
    if (words.isEmpty() || trimmed.size() <= words.size() + 1 || !trimmed.startsWith(words, Qt::CaseInsensitive)
        || !trimmed.at(words.size()).isSpace())
        return {};
    const QString number = trimmed.mid(words.size() + 1).trimmed();
    static const QRegularExpression blank(u"\\s"_s);
    // A further blank means more words than the code has: "Sale return SR-3" under "sale" leaves
    // "return SR-3" and is refused, while "sale_return" accepts it.
    return number.contains(blank) ? QString() : number;
}
} // namespace

QString StatusLabels::headed(const QString& code, const QString& text)
{
    if (!knows(code))
        return text;
    const QString number = numberAfterWords(code, text);
    return number.isEmpty() ? text : of(code) + u' ' + number;
}

QString StatusLabels::headingCode(const QStringList& codes, const QString& text)
{
    for (const QString& code : codes)
        if (knows(code) && !numberAfterWords(code, text).isEmpty())
            return code;
    return {};
}

} // namespace brovan
