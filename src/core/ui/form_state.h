#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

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
    QString errorText() const { return m_errorText; }

signals:
    void busyChanged();
    void errorTextChanged();

protected:
    void setBusy(bool b);
    // Told only when the text changes.
    void setErrorText(const QString& text);
    // Told also when the same error comes again: the page shows each failure anew.
    void showErrorText(const QString& text);
    static QString t(const QString& key, const QVariantMap& args = {});

private:
    bool m_busy = false;
    QString m_errorText;
};

} // namespace brovan
