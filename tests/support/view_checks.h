#pragma once

#include <QColor>
#include <QJsonValue>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

class QImage;
class QQuickItem;

namespace brovan::test {

// The words of the records a screen shows (names, numbers, codes): what a shopkeeper
// typed may be in either script, so it never counts as a text in the wrong language.
// Status-like fields (status, type, method ...) are left out: their codes are the
// program's own and must reach the screen through a label.
class RecordWords {
public:
    void addText(const QString& text);
    // Every text of a JSON answer but those under status-like keys. In every object, at
    // any depth, a name beside its Bengali twin (see twinKeys) is a pair of twins.
    void addJson(const QJsonValue& value, const QString& key = {});
    // A record's name and its Bengali twin, both given: each counts as a record word
    // only on a page of its own language (a page shows the name in its language). With
    // one of them empty the other is a plain record word.
    void addTwins(const QString& name, const QString& nameBn);
    void addWord(const QString& word) { m_words.insert(word.toCaseFolded()); }
    bool contains(const QString& word) const { return m_words.contains(word.toCaseFolded()); }
    // A record word on a page of this language: twins count on their own language's pages.
    bool containsOn(const QString& word, bool english) const
    {
        const QString f = word.toCaseFolded();
        return m_words.contains(f) || (english ? m_twinsEn : m_twinsBn).contains(f);
    }
    bool hasWordStartingWith(const QString& start) const;
    // Whether the Latin digits at [from, from + length) of a shown text are a record's:
    // the whole text is a record's value (a phone number, a code, a typed name), or the
    // digits lie inside a whole record value the text holds that is more than a short
    // run of digits ("INV-Q00901 · ৳১২০"). Digits that merely match part of some record
    // are the program's.
    bool recordDigits(const QString& text, qsizetype from, qsizetype length, bool english) const;
    qsizetype size() const { return m_words.size(); }
    static bool statusLikeKey(const QString& key);
    // Whether a local table's text column holds what screens show as record text: the
    // outbox's payloads and errors and the sync client's own state never are.
    static bool shownColumn(const QString& table, const QString& column);
    // The pairs of an English name and its Bengali twin among a record's keys or a
    // table's columns: "name" beside "nameBn" or "name_bn", "labelEn" beside "labelBn",
    // "fullName" beside "fullNameBn". A screen shows such a record's name in the page's
    // language where it has one, so each twin is a record word on its own language's pages.
    static QList<std::pair<QString, QString>> twinKeys(const QStringList& keys);

private:
    QSet<QString> m_words;
    QSet<QString> m_twinsEn, m_twinsBn;
    // Whole values holding Latin digits, case-folded and trimmed; twins on their side.
    QSet<QString> m_values, m_valuesEn, m_valuesBn;
};

// The words of a text: runs of Bengali script (letters, signs, digits), runs of Latin
// letters and runs of Latin digits, in order.
QStringList scriptWords(const QString& text);

// Visible texts below root in the wrong script for the interface language: in English
// any Bengali word, in Bengali any Latin word of two letters or more or a figure in
// Latin digits; record words and
// the allowed words pass. Texts the user typed into fields (the walk sets the field's
// "walkTyped") are theirs and pass too, also where another text repeats them, and so does
// a text of one letter that begins a record word (an initial). Any other field's text is
// the program's (a suggested amount, a pre-filled time or name, a choice box's text) and
// is checked as any text, however open to typing the field is.
// A number box (number or digit input hints, not masked) shows its figure in the page's
// digits even as it is typed, so its figure is always checked, record words or not. Each fault reads "<word> in \"<text>\"".
QStringList languageFaults(QQuickItem* root, const QString& language, const RecordWords& records,
    const QSet<QString>& allowed);
// The same check of texts drawn elsewhere (a printed page's rows).
QStringList textFaults(const QStringList& texts, const QString& language, const RecordWords& records,
    const QSet<QString>& allowed);

// Visible texts showing a figure (a digit) cut by their own box: wider than their item,
// neither elided nor wrapped onto another line; a text that is only a figure and was
// elided; fields whose text is wider than the room inside their padding.
QStringList clippedFigures(QQuickItem* root);

// The marker the markup demo company writes into its records' markup ("<b class=…>"):
// a tag holding it in a shown text came from a record.
constexpr auto walkMarkupMarker = "walk-markup";
// Visible texts that would draw a record's markup as markup: a raw tag with the marker
// in a Text, Label, control label or text area whose format is not plain text (rich,
// styled, markdown, or automatic on a text that looks rich).
QStringList markupTexts(QQuickItem* root);
// Visible choice boxes whose chosen text is wider than the room inside their padding:
// cut by the box ("All collection d"), it reads as another choice or none.
QStringList clippedChoices(QQuickItem* root);
// Whether a shown text holds the marker: the records' markup reached the screen at
// all, so that finding none of it drawn as markup means something.
bool showsMarkedText(QQuickItem* root);

// Visible fields a user can type into that take a text of any length: every field has
// the length its column accepts (TextLimits).
QStringList unboundedFields(QQuickItem* root);

// The colours a button says it has are not always what is drawn (a renderer may leave
// the style's raised fill out), so a button is judged in a picture of the window: its
// ground is the colour most of its box is drawn in, its text the colour of the label's
// text box that stands out most from that ground over a share of its pixels (a glyph's
// strokes, not one stray or anti-aliased pixel). The label box is the text's own, an
// icon beside it left out.
struct DrawnContrast {
    QColor text;
    QColor ground;
    double ratio = 1;
};
// leaveOut: parts of the label's box drawn with no stroke of its text (a field's cursor).
DrawnContrast drawnContrast(const QImage& picture, const QRect& button, const QRect& label, const QList<QRect>& leaveOut = {});

// Visible, enabled controls whose text does not stand out from its ground in the picture
// (a ratio below minimum): white on white, a label on a fill the renderer left out. The
// controls are every one that shows a text to read: buttons of every kind (tabs, check
// boxes, switches, menu items), choice boxes, fields and text areas (their typed text;
// their hint, while empty, against hintMinimum), chips and toggles drawn as rectangles
// that take a press, badges (a small filled rounded rectangle holding one text, such as
// a status pill, pressed or not) and the snack bar. What the user cannot see is not judged: controls
// behind an open modal popup or another popup, and the parts scrolled out of a clipping
// view. Each fault reads "\"<text>\" <text colour> on <ground colour> (<ratio>) in <where>".
QStringList unreadableControls(QQuickItem* root, const QImage& picture, double minimum = 3.0, double hintMinimum = 2.0);

// Visible texts drawn in capitals by their font (the style's buttons) whose Latin letters
// are not all capitals already: on a Bengali page a name such as "WhatsApp" must keep
// its own case ("PDF" is drawn as written). buttonsOnly: only the labels of buttons
// (tabs, tool buttons), for English pages, where a heading may be set in capitals.
QStringList capitalisedLatin(QQuickItem* root, bool buttonsOnly = false);

} // namespace brovan::test
