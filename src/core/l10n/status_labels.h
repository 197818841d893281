#pragma once

#include "core/utils/cpp_owned_singleton.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The one table of the statuses a user reads: every record status the server or the
// program writes ("COMPLETE", "on_hold", "partial", "ACTIVE" ...) shown through
// "status.<code>" in the interface language, whatever its case or separators. A code
// the table does not know is shown in words (underscores as blanks, first letter
// capital) in English and the same in Bengali, where the view walk catches it.
class StatusLabels final : public QObject, public CppOwnedSingleton<StatusLabels> {
    Q_OBJECT
    QML_NAMED_ELEMENT(StatusLabel)
    QML_SINGLETON
    // Always empty, and notified when the language changes: a binding that shows a label
    // writes StatusLabel.text(code) + StatusLabel.redraw, so it is drawn again in the new
    // language (a call alone would keep the label of the language it was first drawn in).
    Q_PROPERTY(QString redraw READ redraw NOTIFY languageChanged)
public:
    static StatusLabels& instance();

    // The table's key of a code: lower case, blanks and dashes as underscores.
    static QString key(const QString& code);
    // The table holds a label for the code (in the interface language or the fallback).
    static bool knows(const QString& code);
    // The label of a code in the interface language; "" for an empty code.
    static QString of(const QString& code);
    Q_INVOKABLE QString text(const QString& code) const { return of(code); }
    // A record's words that the server wrote as its code's words and one more word, a
    // document number ("Sale INV-12" of a "sale"): the code's label in the interface
    // language and that number as it came. Any other text, or an unknown code, is
    // returned as it came.
    static QString headed(const QString& code, const QString& text);
    // Of the codes, the one whose words head the text as headed() reads it (the first
    // such), or "": the type of a record that carries no type of its own.
    static QString headingCode(const QStringList& codes, const QString& text);
    Q_INVOKABLE QString headedText(const QString& code, const QString& text) const { return headed(code, text); }
    QString redraw() const { return {}; }

signals:
    void languageChanged();

private:
    explicit StatusLabels(QObject* parent = nullptr);
};

} // namespace brovan
