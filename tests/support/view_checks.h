#pragma once

#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

class QQuickItem;

namespace brovan::test {

// The words of the records a screen shows (names, numbers, codes): what a shopkeeper
// typed may be in either script, so it never counts as a text in the wrong language.
// Status-like fields (status, type, method ...) are left out: their codes are the
// program's own and must reach the screen through a label.
class RecordWords {
public:
    void addText(const QString& text);
    // Every text of a JSON answer but those under status-like keys.
    void addJson(const QJsonValue& value, const QString& key = {});
    void addWord(const QString& word) { m_words.insert(word.toCaseFolded()); }
    bool contains(const QString& word) const { return m_words.contains(word.toCaseFolded()); }
    bool hasWordStartingWith(const QString& start) const;
    qsizetype size() const { return m_words.size(); }
    static bool statusLikeKey(const QString& key);

private:
    QSet<QString> m_words;
};

// The words of a text: runs of Bengali script (letters, signs, digits), runs of Latin
// letters and runs of Latin digits, in order.
QStringList scriptWords(const QString& text);

// Visible texts below root in the wrong script for the interface language: in English
// any Bengali word, in Bengali any Latin word of two letters or more or a figure in
// Latin digits; record words and
// the allowed words pass. Texts typed into fields are the user's and pass too, also
// where another text repeats them, and so does a text of one letter that begins a record
// word (an initial). A field holding only a figure is the user's only when typed into
// (the walk sets the field's "walkTyped"); else it is the program's (a suggested amount)
// and is checked as any text. Each fault reads "<word> in \"<text>\"".
QStringList languageFaults(QQuickItem* root, const QString& language, const RecordWords& records,
    const QSet<QString>& allowed);
// The same check of texts drawn elsewhere (a printed page's rows).
QStringList textFaults(const QStringList& texts, const QString& language, const RecordWords& records,
    const QSet<QString>& allowed);

// Visible texts showing a figure (a digit) cut by their own box: wider than their item,
// neither elided nor wrapped onto another line; a text that is only a figure and was
// elided; fields whose text is wider than the room inside their padding.
QStringList clippedFigures(QQuickItem* root);

// Visible fields a user can type into that take a text of any length: every field has
// the length its column accepts (TextLimits).
QStringList unboundedFields(QQuickItem* root);

} // namespace brovan::test
