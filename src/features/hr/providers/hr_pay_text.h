#pragma once

#include "core/utils/typed_number.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <exception>

namespace brovan {

class RemoteValue;

// What the pay screens' controllers share among themselves.
namespace hr_pay_controllers {

QString tr_(const QString& key, const QVariantMap& args = {});
bool payCan(const QString& key);
// The right every pay write needs.
inline const QString kRun = QStringLiteral("hr.payroll.run");
// A server value as a screen state: "loading", "ready" or "error".
QString stateOf(const RemoteValue* v);
// A failed server value in the HR screens' words (`hrErrorMessage`), empty unless failed.
QString hrFailureText(const RemoteValue* v);
// The amount a pay dialog takes: a positive number and at least 1 taka; below that
// the reason is the dialog's own `belowOneKey`.
TypedNumber payAmount(const QString& text, const QString& belowOneKey);

} // namespace hr_pay_controllers

// The texts and rules the pay screens share.
class HrPayText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Payroll period statuses; any other code is shown as it is.
    Q_INVOKABLE static QString periodStatusLabel(const QString& status);
    // The tone of a period status: "muted", "warning", "success", "primary", "destructive".
    Q_INVOKABLE static QString periodStatusTone(const QString& status);
    // The payslip's own wording of a period status.
    Q_INVOKABLE static QString payslipStatusLabel(const QString& status);
    // "ui_hr.labels.month_N" (the payroll screen's) and "auto.month_…" (the payslip's);
    // a number outside 1-12 is written as it is (the payroll names give "" for 0).
    Q_INVOKABLE static QString monthName(int month);
    Q_INVOKABLE static QString payslipMonthName(int month);
    Q_INVOKABLE static QString paymentMethodLabel(const QString& code);
    Q_INVOKABLE static QString advanceStatusLabel(const QString& status);
    Q_INVOKABLE static QString payTypeLabel(const QString& payType);
    Q_INVOKABLE static QString payRateUnit(const QString& payType);
    Q_INVOKABLE static QString attendanceLabel(const QString& status);
    // A signed balance: "−" and the magnitude for a negative one. Negative as it shows, at
    // whole paisa: the binary dust of a sum (0.3 - 0.1 - 0.2) is a balance of 0.
    Q_INVOKABLE static QString signedMoney(double amount);
    // Whether a balance is below 0 at whole paisa: the worker has drawn more than earned
    // (the red colour and the "advanced" captions).
    Q_INVOKABLE static bool inAdvance(double balance);
    // An amount field's opening text: the exact amount to the paisa ("250.75", "0.00").
    Q_INVOKABLE static QString amountField(double amount);
    // Whether the money write held under `key` is in doubt (its answer lost): the form
    // then says that pressing again sends that same request, whatever it holds now.
    Q_INVOKABLE static bool heldWrite(const QString& key);
    // A typed amount (the shared reader; no number counts as 0) and the reason it is none.
    Q_INVOKABLE static double typedAmount(const QString& text);
    Q_INVOKABLE static QString typedAmountError(const QString& text);
    // The payment methods each dialog offers, [{code, label}] in order.
    Q_INVOKABLE static QVariantList methods(const QString& dialog);
    // The payroll failure text: the server's "message" when there is one (on a page in
    // another language than the server's English, as the detail of a text of ours), the offline
    // text when the server could not be reached, the plain failure otherwise.
    static QString payrollErrorText(std::exception_ptr error);
    // The failure of a month's run: a month that has its payroll already is said so.
    static QString generateErrorText(std::exception_ptr error, int year, int month);
};

} // namespace brovan
