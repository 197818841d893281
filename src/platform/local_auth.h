#pragma once

#include <QCoroTask>
#include <QString>

namespace brovan {

// The operating system's biometric prompt.
class LocalAuth {
public:
    enum class Result { Passed, Failed, Unavailable };
    virtual ~LocalAuth() = default;
    virtual bool isDeviceSupported() const = 0;
    virtual bool canCheckBiometrics() const = 0;
    virtual int availableBiometricCount() const = 0;
    // Biometrics only: no fall-back to the device password.
    virtual QCoro::Task<Result> authenticate(QString reason) = 0;
};

// Linux desktops offer no biometric prompt that a program can ask for.
class UnavailableLocalAuth final : public LocalAuth {
public:
    bool isDeviceSupported() const override { return false; }
    bool canCheckBiometrics() const override { return false; }
    int availableBiometricCount() const override { return 0; }
    QCoro::Task<Result> authenticate(QString) override { co_return Result::Unavailable; }
};

// Test double: says what the test sets, records every prompt.
class FakeLocalAuth final : public LocalAuth {
public:
    bool isDeviceSupported() const override { return supported; }
    bool canCheckBiometrics() const override { return canCheck; }
    int availableBiometricCount() const override { return biometrics; }
    QCoro::Task<Result> authenticate(QString reason) override
    {
        prompts << reason;
        co_return nextResult;
    }
    bool supported = true;
    bool canCheck = true;
    int biometrics = 1;
    Result nextResult = Result::Passed;
    QStringList prompts;
};

} // namespace brovan
