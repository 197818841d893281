#pragma once

#include "core/ui/load_slot.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>

namespace brovan {

// What a form's page reads while its controller works: `busy` while a step runs (the
// page refuses a second submit) and the error of the last step. The controllers tell
// their messages in signals of their own.
class FormState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    using QObject::QObject;

    bool busy() const { return m_busy; }
    // Worded as it is read: an error kept as what happened reads in the language of the
    // moment.
    QString errorText() const { return m_error.text(); }

signals:
    void busyChanged();
    void errorTextChanged();

protected:
    void setBusy(bool b);
    // A text as it is; told only when the text changes.
    void setErrorText(const QString& text);
    // Told also when the same error comes again: the page shows each failure anew.
    void showErrorText(const QString& text);
    // The error kept as what happened and worded whenever it is read, so an error line
    // that stays on the page follows a switch of language; while it shows, each switch is
    // told as errorTextChanged. Told now only when its words change.
    void setError(LoadError error);
    // The program's own words: the key and its arguments, worded whenever they are read.
    void setErrorKey(const QString& key, const QVariantMap& args = {});
    // The failure, worded by `words` (the shared failure text when not set) whenever it is
    // read.
    void setFailure(std::exception_ptr failure, std::function<QString(std::exception_ptr)> words = {});
    static QString t(const QString& key, const QVariantMap& args = {});

private:
    bool m_busy = false;
    LoadError m_error;
    LanguageFollow m_language; // told while an error shows
};

} // namespace brovan
