/*
 * Holds the arithmetic and wording shared by HR code: lenient JSON numbers, advance and ledger
 * balances, and translated labels for stored codes. The functions keep no state and can be called
 * in any order. Money results pass through Rounding::halfUp with two decimals, while a sum stays
 * unrounded until its end. Labels go through one table lookup, and each caller decides what an
 * unknown code shows.
 */
#include "features/hr/data/hr_money.h"

#include "core/l10n/localization.h"
#include "core/network/json_read.h"
#include "core/utils/rounding.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::HrMoney {

double hrNum(const QJsonValue& v)
{
    return JsonRead::number(v);
}

qint64 hrWhole(const QJsonValue& v)
{
    // The fraction is dropped, not rounded: 2.9 gives 2 and -2.9 gives -2.
    return Rounding::truncated(hrNum(v));
}

QString labelOf(const QString& code, std::initializer_list<std::pair<const char16_t*, const char16_t*>> table,
    const QString& otherwise)
{
    // The first matching code wins, and the comparison is exact, so a code in other letter case
    // falls through to `otherwise`.
    for (const auto& [c, key] : table)
        if (code == QString::fromUtf16(c))
            return Localization::instance().t(QString::fromUtf16(key));
    return otherwise;
}

std::vector<LabelledAmount> labelledAmounts(const QJsonObject& o,
    std::span<const std::pair<const char16_t*, const char16_t*>> table, bool (*keep)(const QString& key, double amount))
{
    std::vector<LabelledAmount> out;
    for (const auto& [key, label] : table) {
        const QString k = QString::fromUtf16(key);
        // Presence is what counts here: a key held with null still yields a line with amount 0
        // unless `keep` refuses it.
        if (!o.contains(k))
            continue;
        const double amount = hrNum(o.value(k));
        // Without a `keep` function every figure found is taken.
        if (!keep || keep(k, amount)) {
            const QString labelKey = QString::fromUtf16(label);
            out.push_back({amount, Localization::instance().t(labelKey), labelKey});
        }
    }
    return out;
}

double advanceOutstanding(double amount, double recovered)
{
    const double x = amount - recovered;
    // An advance of 1000 with 1200 recovered owes 0, not -200.
    return Rounding::halfUp(x < 0 ? 0 : x, 2);
}

double totalOutstanding(const std::vector<std::pair<double, double>>& advances)
{
    double sum = 0;
    // Each advance is floored at 0 before it is added, so one recovered in excess cannot reduce
    // another: (1000, 1200) and (500, 100) total 400, not 200.
    for (const auto& [amount, recovered] : advances)
        sum += advanceOutstanding(amount, recovered);
    return Rounding::halfUp(sum, 2);
}

double ledgerBalance(const std::vector<std::pair<double, QString>>& entries)
{
    double sum = 0;
    for (const auto& [amount, type] : entries)
        sum += type == u"withdrawal"_s ? -amount : amount;
    return Rounding::halfUp(sum, 2);
}

WithdrawalSplit withdrawalSplit(double amount, double balance)
{
    // A balance at or below zero covers nothing, so the whole withdrawal becomes an advance. With
    // amount 500 and balance 300, 300 comes from earnings, 200 is an advance and the balance after
    // is -200.
    const double available = balance > 0 ? balance : 0;
    const double fromEarnings = amount < available ? amount : available;
    return {Rounding::halfUp(fromEarnings, 2), Rounding::halfUp(amount - fromEarnings, 2),
        Rounding::halfUp(balance - amount, 2)};
}

bool usesWageLedger(const std::optional<QString>& payType)
{
    return payType && !payType->isEmpty() && *payType != u"monthly"_s;
}

bool canCancelAdvance(const QString& status, double recovered)
{
    // Once any part has been recovered the advance can no longer be cancelled.
    return status == u"active"_s && recovered <= 0;
}

QString advanceStatusLabel(const QString& status)
{
    return labelOf(status,
        {{u"active", u"ui_hr.labels.advance_active"}, {u"settled", u"ui_hr.labels.advance_settled"},
            {u"cancelled", u"ui_hr.labels.advance_cancelled"}},
        status);
}

QString paymentMethodLabel(const std::optional<QString>& method)
{
    if (!method)
        return u""_s;
    return labelOf(*method,
        {{u"cash", u"ui_hr.labels.method_cash"}, {u"bank_transfer", u"ui_hr.labels.method_bank"},
            {u"bkash", u"ui_hr.labels.method_bkash"}, {u"nagad", u"ui_hr.labels.method_nagad"},
            {u"rocket", u"ui_hr.labels.method_rocket"}, {u"cheque", u"ui_hr.labels.method_cheque"}},
        *method);
}

QString payTypeLabel(const QString& payType)
{
    return labelOf(payType,
        {{u"daily", u"ui_hr.labels.pay_daily"}, {u"weekly", u"ui_hr.labels.pay_weekly"},
            {u"hourly", u"ui_hr.labels.pay_hourly"}, {u"monthly", u"ui_hr.labels.pay_monthly"}},
        payType);
}

QString payRateUnit(const std::optional<QString>& payType)
{
    if (!payType)
        return u""_s;
    // An unknown pay type gives no unit at all, unlike payTypeLabel, which shows the code itself.
    return labelOf(*payType,
        {{u"daily", u"ui_hr.labels.per_day"}, {u"weekly", u"ui_hr.labels.per_week"},
            {u"hourly", u"ui_hr.labels.per_hour"}, {u"monthly", u"ui_hr.labels.per_month"}},
        u""_s);
}

} // namespace brovan::HrMoney
