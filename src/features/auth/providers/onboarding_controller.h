#pragma once

#include <QCoroTask>

#include "features/auth/providers/auth_form_controller.h"

#include <QJsonObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The company set-up wizard: company, trade, VAT and fiscal year, review; then one
// call that sends it all and marks the set-up complete on the server.
class OnboardingController : public AuthFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY inputsChanged)
    Q_PROPERTY(QString nameBn MEMBER m_nameBn NOTIFY inputsChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY inputsChanged)
    Q_PROPERTY(QString address MEMBER m_address NOTIFY inputsChanged)
    Q_PROPERTY(QString vatRate MEMBER m_vatRate NOTIFY inputsChanged)
    Q_PROPERTY(QString businessType READ businessType WRITE setBusinessType NOTIFY inputsChanged)
    Q_PROPERTY(bool vatRegistered READ vatRegistered WRITE setVatRegistered NOTIFY inputsChanged)
    Q_PROPERTY(int fiscalStartMonth READ fiscalStartMonth WRITE setFiscalStartMonth NOTIFY inputsChanged)
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(QStringList tradeCodes READ tradeCodes CONSTANT)
    Q_PROPERTY(QString vatRateError READ vatRateError NOTIFY inputsChanged)
public:
    static constexpr int total = 4;
    static QStringList tradeCodes();

    explicit OnboardingController(QObject* parent = nullptr);

    // The proposals of the gate: the shop name of signup and the phone number.
    Q_INVOKABLE void propose(const QString& name, const QString& phone);

    int step() const { return m_step; }
    QString businessType() const { return m_businessType; }
    void setBusinessType(const QString& code);
    bool vatRegistered() const { return m_vatRegistered; }
    void setVatRegistered(bool on);
    int fiscalStartMonth() const { return m_fiscalMonth; }
    void setFiscalStartMonth(int m);
    // Empty while the rate is acceptable: a number from 0 to 100 (or VAT is off).
    QString vatRateError() const;

    // Next, or finish on the review step.
    Q_INVOKABLE void submit() override;
    Q_INVOKABLE void back();
    Q_INVOKABLE void later();
    // The review rows: [{label, value}] in their order.
    Q_INVOKABLE QVariantList reviewRows() const;

    QJsonObject body() const;
    QCoro::Task<> finish();

signals:
    void inputsChanged();
    void stepChanged();

private:
    QString m_name, m_nameBn, m_phone, m_address, m_vatRate = QStringLiteral("15");
    QString m_businessType;
    bool m_vatRegistered = false;
    int m_fiscalMonth = 7;
    int m_step = 1;
};

} // namespace brovan
