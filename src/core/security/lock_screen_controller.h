#pragma once

#include <QCoroTask>
#include <chrono>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The PIN screen's form: four digits, the check with its lock-out, and the biometric
// prompt when it is switched on and available. `unlocked` fires once per success.
class LockScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pin MEMBER m_pin NOTIFY pinChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool biometricOffered READ biometricOffered NOTIFY stateChanged)
    // After `unlocked`: the one-time proof of it (AppLock::takeProof) for a page that
    // turns the lock off or changes the PIN.
    Q_PROPERTY(QString proof READ proof NOTIFY stateChanged)
public:
    explicit LockScreenController(QObject* parent = nullptr);

    QString errorText() const { return m_errorText; }
    bool busy() const { return m_busy; }
    bool biometricOffered() const { return m_biometric; }
    QString proof() const { return m_proof; }

    Q_INVOKABLE void submit();
    Q_INVOKABLE void tryBiometric();

    QCoro::Task<> runSubmit();
    QCoro::Task<> runBiometric();

    // The seconds a lock-out message names for the time left.
    static int lockoutSecondsShown(std::chrono::milliseconds remaining);

signals:
    void pinChanged();
    void stateChanged();
    void unlocked();

private:
    QString m_pin;
    QString m_errorText;
    bool m_busy = false;
    bool m_biometric = false;
    QString m_proof;
};

} // namespace brovan
