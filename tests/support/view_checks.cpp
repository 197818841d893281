#include "support/view_checks.h"

#include "core/ui/app_theme.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>
#include <vector>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

bool bengali(QChar c)
{
    // The taka sign is written in English too.
    return (c.unicode() >= 0x0980 && c.unicode() <= 0x09FF && c.unicode() != 0x09F3) || c.unicode() == 0x200C || c.unicode() == 0x200D;
}

bool latinLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool hasDigit(const QString& text)
{
    for (QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

// A text that is a figure and nothing else ("৳১,৫৩৪.০০", "-12.5 %", "3 × 2"): cutting any
// of it changes what it says, so an ellipsis is no excuse.
bool isFigure(const QString& text)
{
    static const QString marks = u" \u00A0,.-+%/:×৳()\u2212"_s;
    return hasDigit(text) && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || marks.contains(c); });
}

QString plain(QString text)
{
    static const QRegularExpression tags(u"<[^>]*>"_s);
    static const QRegularExpression entities(u"&[a-zA-Z#0-9]+;"_s);
    if (text.contains(u'<'))
        text.replace(tags, u" "_s);
    if (text.contains(u'&'))
        text.replace(entities, u" "_s);
    return text;
}

// A short description of where an item sits: its type and the object names above it.
QString where(const QQuickItem* item)
{
    QStringList names;
    for (const QQuickItem* p = item; p && names.size() < 3; p = p->parentItem())
        if (!p->objectName().isEmpty())
            names << p->objectName();
    QString type = QString::fromLatin1(item->metaObject()->className());
    type = type.left(type.indexOf(u'_'));
    return names.isEmpty() ? type : type + u" in "_s + names.join(u'/');
}

// An icon's name drawn as the icon font's ligature: a picture, not a word.
bool isIcon(const QQuickItem* item)
{
    return item->property("font").value<QFont>().family().contains(u"Material"_s);
}

bool isTextInput(const QQuickItem* item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

template <class F>
void eachVisible(QQuickItem* item, qreal opacity, const F& visit)
{
    if (!item || !item->isVisible())
        return;
    opacity *= item->opacity();
    if (opacity < 0.05)
        return;
    visit(item);
    for (QQuickItem* child : item->childItems())
        eachVisible(child, opacity, visit);
}

} // namespace

QStringList scriptWords(const QString& text)
{
    QStringList out;
    QString word;
    int kind = 0; // 1 Bengali, 2 Latin
    const auto flush = [&] {
        if (!word.isEmpty())
            out << word;
        word.clear();
        kind = 0;
    };
    for (QChar c : text) {
        const int k = bengali(c) ? 1 : latinLetter(c) ? 2 : (c >= u'0' && c <= u'9') ? 3 : 0;
        if (k != kind)
            flush();
        kind = k;
        if (k)
            word += c;
    }
    flush();
    return out;
}

bool RecordWords::statusLikeKey(const QString& key)
{
    // Free text whose name merely ends like a code: what a service desk writes as the
    // item brought in ("Microwave", "ফ্রিজ").
    static const QSet<QString> freeText{u"itemType"_s, u"item_type"_s};
    if (freeText.contains(key))
        return false;
    static const QRegularExpression codes(
        u"(status|state|type|kind|method|mode(?!l)|role|permission|action|operation|^op$|entity|table|tier|frequency|direction|reason_code|unit_type)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return codes.match(key).hasMatch();
}

namespace {

bool latinDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A value worth keeping whole: one that holds Latin digits.
void keepValue(QSet<QString>& values, const QString& text)
{
    const QString v = text.trimmed();
    if (v.isEmpty() || v.size() > 200 || !std::any_of(v.begin(), v.end(), latinDigit))
        return;
    values.insert(v.toCaseFolded());
    // A document's number inside a line ("Sale INV-NB-1001") is a value of its own: a
    // screen may show it beside its own words for the rest of the line.
    for (const QString& token : v.split(u' ', Qt::SkipEmptyParts))
        if (token.size() >= 4 && token != v && std::any_of(token.begin(), token.end(), latinDigit)
            && std::any_of(token.begin(), token.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; }))
            values.insert(token.toCaseFolded());
}

} // namespace

void RecordWords::addText(const QString& text)
{
    for (const QString& w : scriptWords(text))
        m_words.insert(w.toCaseFolded());
    keepValue(m_values, text);
}

bool RecordWords::recordDigits(const QString& text, qsizetype from, qsizetype length, bool english) const
{
    const QString shown = text.toCaseFolded();
    const QString whole = shown.trimmed();
    const QSet<QString>& twins = english ? m_valuesEn : m_valuesBn;
    if (m_values.contains(whole) || twins.contains(whole))
        return true;
    // A short run of digits alone ("5", "2026", "12000") is a figure like any other
    // inside a line; a longer one (a cheque, phone or account number: no count, year or
    // price a screen writes runs to six digits without a separator) or a value with
    // letters or marks (a code, a product's name) is the record's where the line holds
    // it whole, no digit running on past it ("v" + the version is the version).
    const auto distinctive = [](const QString& v) {
        return v.size() >= 6 || !std::all_of(v.begin(), v.end(), latinDigit);
    };
    const auto edge = [&](qsizetype i) {
        return i < 0 || i >= shown.size() || !latinDigit(shown.at(i));
    };
    for (const QSet<QString>* values : {&m_values, &twins})
        for (const QString& v : *values) {
            if (v.size() < length || !distinctive(v))
                continue;
            for (qsizetype at = shown.indexOf(v); at >= 0; at = shown.indexOf(v, at + 1))
                if (at <= from && at + v.size() >= from + length && edge(at - 1) && edge(at + v.size()))
                    return true;
        }
    return false;
}

bool RecordWords::shownColumn(const QString& table, const QString& column)
{
    static const QSet<std::pair<QString, QString>> hidden{{u"sync_queues"_s, u"payload"_s},
        {u"sync_queues"_s, u"last_error"_s}, {u"sync_client_state"_s, u"value"_s}};
    return !hidden.contains({table, column}) && !statusLikeKey(column);
}

QList<std::pair<QString, QString>> RecordWords::twinKeys(const QStringList& keys)
{
    QList<std::pair<QString, QString>> out;
    for (const QString& bn : keys) {
        QString base;
        for (const QString& suffix : {u"Bn"_s, u"_bn"_s, u"BN"_s, u"_BN"_s})
            if (bn.size() > suffix.size() && bn.endsWith(suffix))
                base = bn.chopped(suffix.size());
        if (base.isEmpty())
            continue;
        for (const QString& en : {base, base + u"En"_s, base + u"_en"_s, base + u"EN"_s})
            if (keys.contains(en)) {
                out.append({en, bn});
                break;
            }
    }
    return out;
}

bool RecordWords::hasWordStartingWith(const QString& start) const
{
    const QString folded = start.toCaseFolded();
    for (const QString& w : m_words)
        if (w.startsWith(folded))
            return true;
    return false;
}

void RecordWords::addJson(const QJsonValue& value, const QString& key)
{
    if (!key.isEmpty() && statusLikeKey(key))
        return;
    if (value.isString())
        addText(value.toString());
    else if (value.isArray())
        for (const QJsonValue& v : value.toArray())
            addJson(v, key);
    else if (value.isObject()) {
        const QJsonObject o = value.toObject();
        QSet<QString> paired;
        for (const auto& [en, bn] : twinKeys(o.keys())) {
            const QJsonValue e = o.value(en), b = o.value(bn);
            // A role's or a type's name is a code's label: the program's, not a record's.
            if (statusLikeKey(en))
                continue;
            // A name with no Bengali twin (null, absent) is a plain record word on every page.
            if (!e.isString() && !e.isNull())
                continue;
            if (!b.isString() && !b.isNull())
                continue;
            addTwins(e.toString(), b.toString());
            paired << en << bn;
        }
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!paired.contains(it.key()))
                addJson(it.value(), it.key());
    }
}

void RecordWords::addTwins(const QString& name, const QString& nameBn)
{
    if (name.trimmed().isEmpty() || nameBn.trimmed().isEmpty()) {
        addText(name);
        addText(nameBn);
        return;
    }
    for (const QString& w : scriptWords(name))
        m_twinsEn.insert(w.toCaseFolded());
    for (const QString& w : scriptWords(nameBn))
        m_twinsBn.insert(w.toCaseFolded());
    keepValue(m_valuesEn, name);
    keepValue(m_valuesBn, nameBn);
}

namespace {

// A box for numbers (an amount, a quantity, a count): it shows its figure in the page's
// digits however the figure came in, typed or filled. A masked box (a PIN) shows none.
bool numberBox(const QQuickItem* field)
{
    const int hints = field->property("inputMethodHints").toInt();
    return (hints & (Qt::ImhFormattedNumbersOnly | Qt::ImhDigitsOnly)) != 0 && field->property("echoMode").toInt() == 0;
}

// What the user typed is theirs; every other text in a field is the program's, however
// open to typing the field is (a pre-filled time, day or "Walk-in customer" is as much the
// program's as a label): it takes the page's digits and words like any other text. Only
// the walk knows what it typed, and it marks those fields ("walkTyped"). A number box's
// figure is checked even when typed: its digits are turned into the page's as they are
// typed. Words typed into one (a count written out) stay the user's.
bool typedByUser(const QQuickItem* field)
{
    if (!field->property("walkTyped").toBool())
        return false;
    const QString text = field->property("text").toString();
    return !numberBox(field) || std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// The first word of the text in the wrong script for the language, or none.
QString wrongWord(const QString& text, bool english, const RecordWords& records, const RecordWords& typed,
    const QSet<QString>& allowedFolded)
{
    // An e-mail address (a field's sample "name@example.com") is written in Latin
    // letters in every language.
    static const QRegularExpression address(u"[^\\s@]+@[^\\s@]+\\.[^\\s@]+"_s);
    QString words = text;
    words.replace(address, u" "_s);
    // A paper size ("A4") and a function key ("F9") are named so in Bengali too.
    static const QRegularExpression paper(u"(?<![A-Za-z0-9])([AB][3-6]|F[1-9]|F1[0-2])(?![A-Za-z0-9])"_s);
    words.replace(paper, u" "_s);
    // A day is written by the program, whatever form the record's day came in: on a
    // Bengali page a date in Latin digits ("2026-12-18") is a fault even where the
    // server sent those very digits.
    static const QRegularExpression latinDate(u"(?<![0-9])([0-9]{4}-[0-9]{1,2}-[0-9]{1,2}|[0-9]{1,2}[-/.][0-9]{1,2}[-/.][0-9]{4})(?![0-9])"_s);
    if (!english)
        if (const QRegularExpressionMatch m = latinDate.match(words); m.hasMatch())
            return m.captured(1);
    qsizetype at = 0;
    for (const QString& w : scriptWords(words)) {
        at = words.indexOf(w, at);
        const qsizetype from = at;
        at += w.size();
        // In Bengali a figure in Latin digits is as wrong as a Latin word.
        const bool latinDigits = w.at(0) >= u'0' && w.at(0) <= u'9';
        const bool wrong = english ? bengali(w.at(0)) : ((latinLetter(w.at(0)) && w.size() >= 2) || latinDigits);
        // A lone letter may be a record's initial (the avatar of a user's name); a lone
        // digit is a count like any other.
        const bool initial = text.trimmed() == w && w.size() == 1 && !w.at(0).isDigit() && records.hasWordStartingWith(w);
        // Digits are the record's only where the record's value is shown whole.
        const bool record = latinDigits ? records.recordDigits(words, from, w.size(), english) : records.containsOn(w, english);
        if (!wrong || record || typed.contains(w) || initial || allowedFolded.contains(w.toCaseFolded()))
            continue;
        return w;
    }
    return {};
}

QSet<QString> folded(const QSet<QString>& words)
{
    QSet<QString> out;
    for (const QString& a : words)
        out.insert(a.toCaseFolded());
    return out;
}

} // namespace

QStringList languageFaults(QQuickItem* root, const QString& language, const RecordWords& records, const QSet<QString>& allowed)
{
    const bool english = language == u"en"_s;
    const QSet<QString> allowedFolded = folded(allowed);
    // What the user typed into the fields on screen is theirs, also where a message
    // repeats it ("no purchase matches \"meghna\""). Only what was typed: a text the
    // program put into a field (an edited record's name, a suggested line) excuses none
    // of its words elsewhere. A number box turns its figure into the page's digits.
    RecordWords typed;
    eachVisible(root, 1.0, [&](QQuickItem* item) {
        if (isTextInput(item) && item->property("walkTyped").toBool() && !numberBox(item))
            typed.addText(item->property("text").toString());
    });
    const RecordWords noRecords;
    QStringList out;
    eachVisible(root, 1.0, [&](QQuickItem* item) {
        const bool programsText = isTextInput(item) && !typedByUser(item);
        if ((isTextInput(item) && !programsText) || (!programsText && !item->inherits("QQuickText")) || isIcon(item))
            return;
        const QString text = plain(item->property("text").toString());
        // A number box's figure is a number, whatever record it came from: no record
        // word lets its digits be the other script's.
        const RecordWords& known = programsText && numberBox(item) ? noRecords : records;
        // A box that edits one of a record's two names is in that name's language
        // whatever the page's ("textLanguage"): the English name of a branch stays
        // English on a Bengali page, beside its Bengali one.
        const QString own = item->property("textLanguage").toString();
        const bool inEnglish = own.isEmpty() ? english : own == u"en"_s;
        if (const QString w = wrongWord(text, inEnglish, known, typed, allowedFolded); !w.isEmpty())
            out << u"%1 in \"%2\" (%3)"_s.arg(w, text.simplified().left(80), where(item));
    });
    out.removeDuplicates();
    return out;
}

QStringList textFaults(const QStringList& texts, const QString& language, const RecordWords& records,
    const QSet<QString>& allowed)
{
    const bool english = language == u"en"_s;
    const QSet<QString> allowedFolded = folded(allowed);
    QStringList out;
    for (const QString& text : texts)
        if (const QString w = wrongWord(text, english, records, {}, allowedFolded); !w.isEmpty())
            out << u"%1 in \"%2\""_s.arg(w, text.simplified().left(80));
    out.removeDuplicates();
    return out;
}

QStringList clippedChoices(QQuickItem* root)
{
    QStringList out;
    eachVisible(root, 1.0, [&](QQuickItem* item) {
        if (!item->inherits("QQuickComboBox") || item->property("editable").toBool())
            return;
        auto* content = item->property("contentItem").value<QQuickItem*>();
        if (!content || !content->inherits("QQuickTextInput") || !content->isVisible())
            return;
        const qreal room = content->width() - content->property("leftPadding").toReal() - content->property("rightPadding").toReal();
        const qreal needs = content->property("contentWidth").toReal();
        if (needs > room + 1.5)
            out << u"choice \"%1\" needs %2 of %3 (%4)"_s.arg(item->property("displayText").toString().left(60))
                       .arg(qRound(needs)).arg(qRound(room)).arg(where(item));
    });
    out.removeDuplicates();
    return out;
}

QStringList clippedFigures(QQuickItem* root)
{
    QStringList out;
    eachVisible(root, 1.0, [&](QQuickItem* item) {
        const QString text = item->property("text").toString();
        if (text.isEmpty() || !hasDigit(text))
            return;
        const qreal width = item->width();
        if (item->inherits("QQuickTextInput")) {
            // A text field is its own input item, padding included: the text has the
            // room inside the padding (where the currency sign or an icon sits).
            const qreal room = width - item->property("leftPadding").toReal() - item->property("rightPadding").toReal();
            const qreal content = item->property("contentWidth").toReal();
            if (content > room + 1.5)
                out << u"field \"%1\" needs %2 of %3 (%4)"_s.arg(text.left(60)).arg(qRound(content)).arg(qRound(room)).arg(where(item));
            return;
        }
        if (!item->inherits("QQuickText") || isTextInput(item))
            return;
        // A figure cut to an ellipsis ("৳১,৫৩…", "…87.50") says another amount.
        if (item->property("truncated").toBool() && isFigure(plain(text).trimmed())) {
            out << u"\"%1\" elided in %2 (%3)"_s.arg(text.simplified().left(60)).arg(qRound(width)).arg(where(item));
            return;
        }
        // Text.ElideNone is 3 (the other modes are Qt's 0 to 2); fitted text shrinks.
        if (item->property("elide").toInt() != 3 || item->property("fontSizeMode").toInt() != 0)
            return;
        const bool wraps = item->property("wrapMode").toInt() != 0;
        // A wrapped text is cut only where a word is wider than the line.
        const qreal needs = wraps ? item->property("contentWidth").toReal() : item->implicitWidth();
        if (needs > width + 1.5)
            out << u"\"%1\" needs %2 of %3 (%4)"_s.arg(text.simplified().left(60)).arg(qRound(needs)).arg(qRound(width)).arg(where(item));
    });
    out.removeDuplicates();
    return out;
}

bool showsMarkedText(QQuickItem* root)
{
    bool shown = false;
    eachVisible(root, 1.0, [&](QQuickItem* item) {
        if (item->inherits("QQuickText") && item->property("text").toString().contains(QString::fromLatin1(walkMarkupMarker)))
            shown = true;
    });
    return shown;
}

QStringList markupTexts(QQuickItem* root)
{
    static const QRegularExpression tag(u"<[A-Za-z][^>]*"_s + QString::fromLatin1(walkMarkupMarker));
    QStringList out;
    eachVisible(root, 1.0, [&](QQuickItem* item) {
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextEdit"))
            return;
        const QString text = item->property("text").toString();
        if (!text.contains(tag))
            return;
        // Text.PlainText 0, RichText 1, AutoText 2, MarkdownText 3, StyledText 4.
        const int format = item->property("textFormat").toInt();
        const bool rendered = format == 1 || format == 3 || format == 4 || (format == 2 && Qt::mightBeRichText(text));
        if (rendered)
            out << u"\"%1\" shown as markup (format %2, %3)"_s.arg(text.simplified().left(80)).arg(format).arg(where(item));
    });
    out.removeDuplicates();
    return out;
}

QStringList unboundedFields(QQuickItem* root)
{
    // Qt's own bound, which is none at all.
    constexpr int noLimit = 32767;
    QStringList out;
    eachVisible(root, 1.0, [&](QQuickItem* item) {
        // A field that cannot be typed into (read-only, disabled: a plain choice box's text)
        // takes nothing.
        if (!item->inherits("QQuickTextInput") || item->property("readOnly").toBool() || !item->isEnabled())
            return;
        if (item->property("maximumLength").toInt() >= noLimit)
            out << u"field \"%1\" takes any length (%2)"_s.arg(
                item->property("placeholderText").toString().left(40), where(item));
    });
    out.removeDuplicates();
    return out;
}

namespace {

bool writtenLabel(const QQuickItem* item)
{
    return (item->inherits("QQuickText") || item->inherits("QQuickIconLabel")) && !isIcon(item)
        && !item->property("text").toString().trimmed().isEmpty();
}

QQuickItem* labelOf(QQuickItem* item)
{
    if (!item || !item->isVisible())
        return nullptr;
    // An icon label's box holds its icon too: its text is its own text item.
    if (item->inherits("QQuickIconLabel") && writtenLabel(item)) {
        for (QQuickItem* child : item->childItems())
            if (child->isVisible() && child->inherits("QQuickText") && writtenLabel(child))
                return child;
        return item;
    }
    if (writtenLabel(item))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = labelOf(child))
            return found;
    return nullptr;
}

QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The part of the item its clipping ancestors let through.
QRectF unclippedRect(const QQuickItem* item)
{
    QRectF r = sceneRect(item);
    for (const QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        if (p->clip())
            r &= sceneRect(p);
    return r;
}

bool shown(const QQuickItem* item)
{
    qreal opacity = 1;
    for (const QQuickItem* p = item; p; p = p->parentItem()) {
        if (!p->isVisible())
            return false;
        opacity *= p->opacity();
    }
    return opacity > 0.5;
}

QRect devicePixels(const QRectF& r, qreal dpr)
{
    return QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect();
}

qreal area(const QRectF& r)
{
    return r.isEmpty() ? 0 : r.width() * r.height();
}

} // namespace

DrawnContrast drawnContrast(const QImage& picture, const QRect& button, const QRect& label, const QList<QRect>& leaveOut)
{
    const QRect box = button & picture.rect();
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    DrawnContrast out;
    out.ground = QColor::fromRgb(most);
    out.text = out.ground;
    const QRect textBox = label & box;
    QHash<QRgb, int> inText;
    for (int y = textBox.top(); y <= textBox.bottom(); ++y)
        for (int x = textBox.left(); x <= textBox.right(); ++x)
            if (std::none_of(leaveOut.cbegin(), leaveOut.cend(), [&](const QRect& r) { return r.contains(x, y); }))
                ++inText[picture.pixel(x, y)];
    // The text's colour is the one that stands out from the ground over a share of its
    // box (a glyph's strokes), not one stray or anti-aliased pixel: the colours are taken
    // from the most different down until they hold that many pixels. A short word's cores
    // in a wide box are few, so a dozen pixels are a share anyway.
    const int share = std::clamp(int(qint64(std::max(0, textBox.width())) * std::max(0, textBox.height()) / 200), 3, 12);
    std::vector<std::pair<double, QRgb>> colours;
    colours.reserve(size_t(inText.size()));
    for (auto it = inText.cbegin(); it != inText.cend(); ++it)
        colours.emplace_back(contrastRatio(QColor::fromRgb(it.key()), out.ground), it.key());
    std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    int held = 0;
    for (const auto& [ratio, colour] : colours) {
        held += inText.value(colour);
        if (held >= share) {
            out.ratio = std::max(1.0, ratio);
            out.text = QColor::fromRgb(colour);
            break;
        }
    }
    return out;
}

namespace {

bool insideOf(const QQuickItem* item, const char* className)
{
    for (const QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        if (p->inherits(className))
            return true;
    return false;
}

// A rectangle or item a user presses though it is no control (a chip, a segment of a
// toggle): it holds an enabled mouse area over most of it, or a tap handler. Only what
// is control-sized: a whole card or page that takes clicks is no chip.
bool pressable(const QQuickItem* item)
{
    if (item->height() > 64 || item->width() <= 0 || insideOf(item, "QQuickAbstractButton") || insideOf(item, "QQuickComboBox"))
        return false;
    for (const QQuickItem* child : item->childItems())
        // A mouse area's "enabled" is its own (whether it takes presses), not the item's.
        if (child->inherits("QQuickMouseArea") && child->isVisible() && child->property("enabled").toBool()
            && child->width() * child->height() >= 0.5 * item->width() * item->height())
            return true;
    for (const QObject* child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    return false;
}

// A badge: a small filled rounded rectangle of its own holding one text to read (a
// status pill, a count), pressed or not. Its text is read like a button's, on its fill.
static QQuickItem* badgeLabel(const QQuickItem* item)
{
    if (!item->inherits("QQuickRectangle") || item->height() > 40 || item->width() <= 0
        || item->property("radius").toReal() < 2 || item->property("color").value<QColor>().alpha() == 0
        || insideOf(item, "QQuickAbstractButton") || insideOf(item, "QQuickComboBox"))
        return nullptr;
    // Drawn faded with what it stands on (a tile dimmed while it cannot be used): it is
    // out of use, as a disabled control is, and not judged.
    for (const QQuickItem* p = item; p; p = p->parentItem())
        if (p->opacity() < 0.95)
            return nullptr;
    QQuickItem* label = nullptr;
    for (QQuickItem* child : item->childItems())
        if (child->isVisible() && child->inherits("QQuickText") && writtenLabel(child)) {
            if (label)
                return nullptr; // two texts: a row, not a badge
            label = child;
        }
    return label;
}

// The part of a text's box its lines are drawn in, in its own coordinates: a check
// box's label holds the box in its padding, a stretched label has room on either side.
QRectF drawnTextRect(const QQuickItem* text)
{
    const qreal left = text->property("leftPadding").toReal(), right = text->property("rightPadding").toReal();
    const qreal top = text->property("topPadding").toReal(), bottom = text->property("bottomPadding").toReal();
    const qreal w = std::min(text->property("contentWidth").toReal(), text->width() - left - right);
    const qreal h = std::min(text->property("contentHeight").toReal(), text->height() - top - bottom);
    const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    const qreal x = horizontal & Qt::AlignRight ? text->width() - right - w
        : horizontal & Qt::AlignHCenter         ? left + (text->width() - left - right - w) / 2
                                                : left;
    const qreal y = vertical & Qt::AlignBottom ? text->height() - bottom - h
        : vertical & Qt::AlignVCenter         ? top + (text->height() - top - bottom - h) / 2
                                              : top;
    return QRectF(x, y, w, h);
}

// The part of a field's box its text is drawn in, in the field's own coordinates: from
// its first character to its last (a line of them, or the lines between), so that the
// empty rest of the field is no share of the text's box.
QRectF typedTextRect(QQuickItem* field)
{
    const int length = field->property("length").toInt();
    QRectF first, last;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, 0));
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, last), Q_ARG(int, length));
    // Those rectangles leave the padding out where the cursor's has it: moved by the
    // difference at the cursor's place.
    QRectF atCursor;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, atCursor), Q_ARG(int, field->property("cursorPosition").toInt()));
    const QPointF shift = field->property("cursorRectangle").toRectF().topLeft() - atCursor.topLeft();
    first.translate(shift);
    last.translate(shift);
    QRectF r;
    if (qFuzzyCompare(first.y() + 1, last.y() + 1))
        r = QRectF(std::min(first.x(), last.x()), first.y(), std::abs(last.x() - first.x()), first.height());
    else {
        const qreal left = field->property("leftPadding").toReal();
        const qreal right = field->property("rightPadding").toReal();
        r = QRectF(left, first.y(), field->width() - left - right, last.bottom() - first.y());
    }
    return r & QRectF(0, 0, field->width(), field->height());
}

} // namespace

QStringList unreadableControls(QQuickItem* root, const QImage& rawPicture, double minimum, double hintMinimum)
{
    QStringList out;
    if (!root || rawPicture.isNull())
        return out;
    const QImage picture = rawPicture.convertToFormat(QImage::Format_RGB32);
    QQuickWindow* window = root->window();
    const qreal dpr = window ? window->effectiveDevicePixelRatio() : 1;
    // The open popups, lowest first, and whether a modal one dims what is below it; the
    // other items placed on the overlay (the snack bars' host, a floating hint), each with
    // the number of popups drawn below it.
    QList<QQuickItem*> popups;
    QHash<const QQuickItem*, qsizetype> floating;
    bool dimmed = false;
    if (window)
        for (QQuickItem* layer : window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            QList<QQuickItem*> above = layer->childItems();
            std::stable_sort(above.begin(), above.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
            for (QQuickItem* c : std::as_const(above)) {
                if (!c->isVisible() || c->opacity() < 0.05)
                    continue;
                if (c->inherits("QQuickPopupItem"))
                    popups << c;
                // A modal popup's dimmer is a fill over the whole window (the snack
                // bars' host covers it too, but draws nothing there).
                else if (c->inherits("QQuickRectangle") && c->property("color").value<QColor>().alpha() > 0
                    && c->width() >= layer->width() - 1 && c->height() >= layer->height() - 1)
                    dimmed = true;
                else
                    floating.insert(c, popups.size());
            }
        }
    // A dimmer is drawn only under an open popup.
    dimmed = dimmed && !popups.isEmpty();
    // How many popups are drawn below the item: those below its own popup or its place
    // on the overlay, none for the page's.
    const auto popupsBelow = [&](const QQuickItem* item) -> qsizetype {
        for (const QQuickItem* p = item; p; p = p->parentItem()) {
            if (const qsizetype i = popups.indexOf(const_cast<QQuickItem*>(p)); i >= 0)
                return i + 1;
            if (const auto it = floating.constFind(p); it != floating.cend())
                return *it;
        }
        return 0;
    };
    // Judged where nothing is drawn over it: below a dimming popup only what is drawn
    // above one (in a popup, or a snack bar over a dialog), and nothing that a popup
    // above its own place covers.
    const auto uncovered = [&](const QQuickItem* control, const QRectF& box) {
        const qsizetype below = popupsBelow(control);
        if (dimmed && below == 0)
            return false;
        for (qsizetype i = below; i < popups.size(); ++i)
            if (sceneRect(popups.at(i)).intersects(box))
                return false;
        return true;
    };
    // One text judged on the ground of its control's box: textRect is in the label's
    // coordinates (its whole box unless given), leaveOut what is drawn there that is no
    // stroke of the text (a field's cursor).
    const auto judge = [&](QQuickItem* control, QQuickItem* label, double bar, QRectF textRect = {}, QRectF leaveOut = {}) {
        if (!label || !shown(control) || !shown(label))
            return;
        // A dash or a dot for "none" is a line, not a glyph's strokes: anti-aliased over
        // two rows of pixels it is paler than its colour whatever that is.
        const QString written = label->property("text").toString();
        if (std::none_of(written.begin(), written.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            return;
        if (textRect.isNull())
            textRect = label->inherits("QQuickText") ? drawnTextRect(label) : QRectF(0, 0, label->width(), label->height());
        const QRectF box = unclippedRect(control);
        const QRectF full = label->mapRectToScene(textRect);
        const QRectF text = full & unclippedRect(label) & box;
        // Half scrolled out of its list: read when it is scrolled in.
        if (area(box) < 0.5 * area(sceneRect(control)) || area(text) < 0.5 * area(full) || !uncovered(control, box))
            return;
        QList<QRect> notText;
        if (!leaveOut.isEmpty())
            notText << devicePixels(label->mapRectToScene(leaveOut), dpr);
        const DrawnContrast drawn = drawnContrast(picture, devicePixels(box, dpr), devicePixels(text, dpr), notText);
        if (drawn.ratio < bar)
            // A field's text as it is shown (a masked one's dots, not what was typed).
            out << u"\"%1\" %2 on %3 (%4) in %5"_s.arg(
                label->property(isTextInput(label) && label->property("displayText").isValid() ? "displayText" : "text").toString(),
                drawn.text.name(),
                drawn.ground.name(), QString::number(drawn.ratio, 'f', 2), where(control));
    };
    // A field's own text, its cursor left out, and its hint while it is empty.
    const auto judgeField = [&](QQuickItem* control, QQuickItem* field) {
        if (!field->property("text").toString().isEmpty() && field->property("echoMode").toInt() != 1 /* NoEcho */) {
            const QRectF cursor = field->property("cursorRectangle").toRectF();
            judge(control, field, minimum, typedTextRect(field), cursor.adjusted(-2, 0, 2, 0));
        }
        // A hint is drawn lighter than what is typed on purpose (the style's is about
        // 2.7 : 1 on white), so it is held to a lower bar, one a hint in its field's own
        // colour still fails.
        for (QQuickItem* child : field->childItems())
            if (child->inherits("QQuickText") && writtenLabel(child) && child->property("text") == field->property("placeholderText"))
                judge(control, child, hintMinimum);
    };
    eachVisible(root, 1, [&](QQuickItem* item) {
        if (item->inherits("QQuickAbstractButton")) {
            if (item->isEnabled())
                judge(item, labelOf(item->property("contentItem").value<QQuickItem*>()), minimum);
        } else if (item->inherits("QQuickComboBox")) {
            // Its chosen text is its content's: a field (typed into or not) or a text.
            auto* content = item->property("contentItem").value<QQuickItem*>();
            if (!item->isEnabled() || !content)
                return;
            if (isTextInput(content))
                judgeField(item, content);
            else
                judge(item, labelOf(content), minimum);
        } else if (isTextInput(item)) {
            if (item->isEnabled() && !insideOf(item, "QQuickComboBox"))
                judgeField(item, item);
        } else if (item->objectName() == u"snackBar"_s || pressable(item)) {
            judge(item, labelOf(item), minimum);
        } else if (QQuickItem* label = badgeLabel(item)) {
            judge(item, label, minimum);
        }
    });
    return out;
}

static bool insideButton(const QQuickItem* item)
{
    for (const QQuickItem* p = item; p; p = p->parentItem())
        if (p->inherits("QQuickAbstractButton"))
            return true;
    return false;
}

QStringList capitalisedLatin(QQuickItem* root, bool buttonsOnly)
{
    QStringList out;
    eachVisible(root, 1, [&](QQuickItem* item) {
        if (!item->inherits("QQuickText") || !writtenLabel(item)
            || item->property("font").value<QFont>().capitalization() != QFont::AllUppercase
            || (buttonsOnly && !insideButton(item)))
            return;
        // "PDF" is drawn as written; "WhatsApp" would not be.
        const QString text = plain(item->property("text").toString());
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'a' && c <= u'z'; }))
            out << u"\"%1\" in %2"_s.arg(text, where(item));
    });
    return out;
}

} // namespace brovan::test
