#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <exception>

namespace brovan {

// What every screen controller shares: one write at a time (`busy` refuses a second
// submit), the error of the last step, and the messages the page shows as snack bars
// (`notice` with the kind "success", "error" or "default"). A controller whose page
// has closed is gone with it, so nothing is shown after the page.
class FormController : public QObject {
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
    void notice(const QString& text, const QString& kind);
    // The form reached its goal; the page closes with this result.
    void saved(const QVariant& result);

protected:
    void setBusy(bool b);
    void setErrorText(const QString& text);
    void showError(const QString& text) { emit notice(text, QStringLiteral("error")); }
    void showSuccess(const QString& text) { emit notice(text, QStringLiteral("success")); }
    void showInfo(const QString& text) { emit notice(text, QStringLiteral("default")); }
    // True, with the shared refusal shown, when the signed-in user lacks the key: a
    // write checks it here as well as in its view, so what the server would refuse is
    // never sent nor reported as done.
    bool refuseWithout(const QString& permission);
    static QString t(const QString& key, const QVariantMap& args = {});
    // The ready text of a failure: the server's or the connection's words for an
    // ApiError, the message of any other exception.
    static QString errorTextOf(std::exception_ptr error);

private:
    bool m_busy = false;
    QString m_errorText;
};

} // namespace brovan
