/*
 * Turns pay codes, amounts and failures into the words the HR pay screens show, mostly through
 * translation keys. Period and payslip statuses are translated only when they are in a known list;
 * others are shown as they came. Typed amounts are trimmed before they are read, and reading the
 * number is kept apart from reporting what is wrong with it. Error texts go from the specific to
 * the general: a month generated twice, the server's own message, no connection, then a plain
 * failure.
 */
#include "features/hr/providers/hr_pay_text.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/ui/remote_value.h"
#include "core/utils/code_text.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/data/hr_money.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_pay_controllers {

QString tr_(const QString& key, const QVariantMap& args)
{
    return Localization::instance().t(key, args);
}

bool payCan(const QString& key)
{
    return AccessControlProvider::instance().can(key);
}

// The value is asked for before the state, so a RemoteValue that holds data reads as "ready" even
// when its state is Failed. A null pointer counts as still loading.
QString stateOf(const RemoteValue* v)
{
    if (!v)
        return u"loading"_s;
    if (v->hasValue())
        return u"ready"_s;
    if (v->state() == RemoteValue::State::Failed)
        return u"error"_s;
    return u"loading"_s;
}

// A failed server value in the HR screens' words (`hrErrorMessage`), empty unless failed.
QString hrFailureText(const RemoteValue* v)
{
    return v && v->failure() ? hrErrorMessage(v->failure()) : QString();
}

// Two checks in order: the Positive rule keeps its own error, and only a number that passed it is
// compared with 1. So 0.5 is positive but comes back with belowOneKey, while 1 is accepted.
TypedNumber payAmount(const QString& text, const QString& belowOneKey)
{
    TypedNumber n = checkTypedNumber(text.trimmed(), NumberRule::Positive);
    if (n.ok() && *n.value < 1)
        n = TypedNumber{std::nullopt, belowOneKey};
    return n;
}

} // namespace hr_pay_controllers

using namespace hr_pay_controllers;

QString HrPayText::periodStatusLabel(const QString& status)
{
    // The list guards the lookup: "paid" becomes the key "ui_hr.payroll.status_paid", while an
    // unknown code would make a key without a text.
    static const QStringList known{u"draft"_s, u"processed"_s, u"approved"_s, u"paid"_s, u"reversed"_s};
    return known.contains(status) ? tr_(u"ui_hr.payroll.status_"_s + status) : status;
}

QString HrPayText::periodStatusTone(const QString& status)
{
    // "draft" is not listed and so takes the muted fallback, like an unknown code.
    return textOfCode(status,
        {{u"processed", u"warning"}, {u"approved", u"success"}, {u"paid", u"primary"}, {u"reversed", u"destructive"}},
        u"muted"_s);
}

QString HrPayText::payslipStatusLabel(const QString& status)
{
    // The draft text lives under another key prefix than the remaining statuses, so it cannot go
    // through the list below.
    if (status == u"draft"_s)
        return tr_(u"auto.status_draft"_s);
    static const QStringList known{u"processed"_s, u"approved"_s, u"paid"_s, u"reversed"_s};
    return known.contains(status) ? tr_(u"ui_hr.labels.period_"_s + status) : status;
}

QString HrPayText::monthName(int month)
{
    // 0 stands for no month and gives an empty text; other values out of range show as their
    // number, so 13 gives "13".
    if (month == 0)
        return QString();
    if (month < 1 || month > 12)
        return QString::number(month);
    return tr_(u"ui_hr.labels.month_"_s + QString::number(month));
}

QString HrPayText::payslipMonthName(int month)
{
    static const char16_t* names[] = {u"january", u"february", u"march", u"april", u"may", u"june", u"july",
        u"august", u"september", u"october", u"november", u"december"};
    // Keeps the index below within the twelve names. Unlike monthName, 0 is shown as "0" here; 3
    // gives the key "auto.month_march".
    if (month < 1 || month > 12)
        return QString::number(month);
    return tr_(u"auto.month_"_s + QString::fromUtf16(names[month - 1]));
}

QString HrPayText::paymentMethodLabel(const QString& code)
{
    return HrMoney::paymentMethodLabel(code);
}
QString HrPayText::advanceStatusLabel(const QString& status)
{
    return HrMoney::advanceStatusLabel(status);
}
QString HrPayText::payTypeLabel(const QString& payType)
{
    return HrMoney::payTypeLabel(payType);
}
QString HrPayText::payRateUnit(const QString& payType)
{
    return HrMoney::payRateUnit(payType);
}
QString HrPayText::attendanceLabel(const QString& status)
{
    return attendanceStatusLabel(status);
}

bool HrPayText::inAdvance(double balance)
{
    // A negative balance means the worker is in advance. Rounding comes before the comparison, so
    // a trace that rounds to zero does not count, and a value that is not finite is taken as 0.
    return Rounding::halfUp(-Rounding::finiteOr0(balance)) > 0;
}

QString HrPayText::signedMoney(double amount)
{
    // The sign is decided by inAdvance, so an amount that rounds to zero gets no minus from here.
    // moneyAbs is used because the minus, U+2212, is already written in front.
    return inAdvance(amount) ? u"\u2212"_s + Fmt::moneyAbs(amount) : Fmt::money(amount);
}

QString HrPayText::amountField(double amount)
{
    return Fmt::fixed(amount);
}

bool HrPayText::heldWrite(const QString& key)
{
    return MoneyWrites::inDoubt(key);
}

// Unreadable text gives 0, the same as a typed 0, and the Positive rule is not applied;
// typedAmountError tells whether the entry is acceptable.
double HrPayText::typedAmount(const QString& text)
{
    return readTypedNumber(text.trimmed()).value_or(0);
}

QString HrPayText::typedAmountError(const QString& text)
{
    // An empty field is not reported as an error, so an empty result does not prove that an amount
    // was entered.
    if (text.trimmed().isEmpty())
        return QString();
    const TypedNumber n = checkTypedNumber(text.trimmed(), NumberRule::Positive);
    return n.ok() ? QString() : n.error();
}

QVariantList HrPayText::methods(const QString& dialog)
{
    // The order of the codes is the order of the choices, and it differs by dialog. An unknown
    // dialog gets the payroll order, but with the general label for bank transfer.
    QStringList codes;
    if (dialog == u"payroll"_s)
        codes = {u"cash"_s, u"bank_transfer"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s};
    else if (dialog == u"wage"_s)
        codes = {u"cash"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s, u"bank_transfer"_s};
    else if (dialog == u"statutory"_s)
        codes = {u"bank_transfer"_s, u"cheque"_s, u"cash"_s};
    else
        codes = {u"cash"_s, u"bank_transfer"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s};
    QVariantList out;
    for (const QString& c : codes) {
        const QString label = dialog == u"payroll"_s && c == u"bank_transfer"_s
            ? tr_(u"ui_hr.payroll.method_bank_transfer"_s)
            : HrMoney::paymentMethodLabel(c);
        out << QVariantMap{{u"code"_s, c}, {u"label"_s, label}};
    }
    return out;
}

QString HrPayText::payrollErrorText(std::exception_ptr error)
{
    // Needed before the rethrow: std::rethrow_exception on a null pointer is undefined behaviour.
    if (!error)
        return tr_(u"ui_hr.errors.failed"_s);
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        const QJsonValue body = e.body();
        if (body.isObject()) {
            const QJsonValue m = body.toObject().value(u"message"_s);
            // The server speaks English: on a page in another language its words are
            // only the detail of the program's own text.
            if (!m.isNull() && !m.isUndefined())
                return Localization::instance().language() == u"en"_s
                    ? JsonRead::textForm(m)
                    : tr_(u"ui_hr.payroll.refused_detail"_s, {{u"detail"_s, JsonRead::textForm(m)}});
        }
        // Offline only when no connection was made; an answer that stalled after the
        // request went out is a plain failure.
        const bool noConnection
            = e.kind() == ApiError::Kind::ConnectionError || e.kind() == ApiError::Kind::ConnectionTimeout;
        // Reached only when the body gave no message, so the server's words win over the offline
        // text. Exceptions other than ApiError end in the general text below.
        if (noConnection && !e.hasResponse())
            return tr_(u"ui_hr.payroll.offline"_s);
    } catch (...) {
    }
    return tr_(u"ui_hr.errors.failed"_s);
}

QString HrPayText::generateErrorText(std::exception_ptr error, int year, int month)
{
    // A second run of a month the server holds already is refused with a conflict.
    try {
        // A null error skips the rethrow and is left to payrollErrorText. An exception_ptr can be
        // rethrown more than once, so that function can examine the same failure again.
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiError& e) {
        if (e.status() == 409)
            return tr_(u"ui_hr.payroll.month_exists"_s,
                {{u"month"_s, monthName(month)}, {u"year"_s, Fmt::localiseDigits(QString::number(year))}});
    } catch (...) {
    }
    return payrollErrorText(error);
}

} // namespace brovan
