#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The key table of a type-ahead picker (product search, customer picker, the purchase
// pickers): a highlight clamped to the matches, Enter takes it, Escape clears. The
// owner tells it how many matches the list shows (`count`), which row an exact code
// names (`exactIndex`, -1 for none) and the field's text; it reports `chosen(index)`
// and `escaped()`. Enter on a blank query does nothing, so a stray Enter never adds
// the first row. An exact code wins over the first row, as at the counter (a scanner
// types the code and Enter); once the arrows have moved the highlight, Enter takes
// the row the user moved to, until the text changes.
class TypeAheadController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int highlight READ highlight NOTIFY highlightChanged)
    Q_PROPERTY(int exactIndex READ exactIndex WRITE setExactIndex NOTIFY exactIndexChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit TypeAheadController(QObject* parent = nullptr) : QObject(parent) { }

    int count() const { return m_count; }
    void setCount(int n);
    int highlight() const { return m_highlight; }
    int exactIndex() const { return m_exact; }
    void setExactIndex(int i);
    QString text() const { return m_text; }
    // Every change of the text puts the highlight back on the first row.
    void setText(const QString& text);

    // Key-down only: auto-repeat and releases are not looked at. Gives whether the
    // key was taken (arrows, Enter, Escape); any other key goes on to the field.
    Q_INVOKABLE bool handleKey(int key, int modifiers = 0, bool autoRepeat = false);
    Q_INVOKABLE void resetHighlight();

signals:
    void countChanged();
    void highlightChanged();
    void exactIndexChanged();
    void textChanged();
    void chosen(int index);
    void escaped();

private:
    void setHighlight(int h);
    int m_count = 0;
    int m_highlight = 0;
    int m_exact = -1;
    bool m_moved = false; // the arrows moved the highlight since the text last changed
    QString m_text;
};

} // namespace brovan
