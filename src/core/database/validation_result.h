#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace brovan {

// The outcome of the test before a write: one failure text per offending column,
// reported under the column's field name.
class ValidationResult {
public:
    static constexpr auto missingText = "This value was required, but isn't present";
    static constexpr auto nullText
        = "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";

    explicit ValidationResult(QString recordText = {}) : m_recordText(std::move(recordText)) { }

    static constexpr auto invalidDateTimeText
        = "This column is not nullable and needs a valid date and time; an invalid one would be stored as null.";

    static constexpr auto nullTextText
        = "This column is not nullable and was given a null text; it would be stored as an empty one.";

    void addNullText(const QString& field) { m_failures.append({field, QString::fromLatin1(nullTextText)}); }
    void addMissing(const QString& field) { m_failures.append({field, QString::fromLatin1(missingText)}); }
    void addNull(const QString& field) { m_failures.append({field, QString::fromLatin1(nullText)}); }
    void addInvalidDateTime(const QString& field)
    {
        m_failures.append({field, QString::fromLatin1(invalidDateTimeText)});
    }
    void add(const QString& field, const QString& text) { m_failures.append({field, text}); }

    bool isValid() const { return m_failures.isEmpty(); }
    const QList<QPair<QString, QString>>& failures() const { return m_failures; }
    const QString& recordText() const { return m_recordText; }

    // "Sorry, <record> cannot be used for that because: \n• field: failure\n..."
    QString message() const;

private:
    QString m_recordText;
    QList<QPair<QString, QString>> m_failures;
};

} // namespace brovan
