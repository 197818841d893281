#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace brovan {

// The pay rules the HR screens and the wage ledger share. None of them throws.
namespace HrMoney {

// The lenient number of every HR answer: absent or null 0, a number itself, anything
// else its text parsed (0 when that is no number; non-finite numbers 0).
double hrNum(const QJsonValue& v);
// A count or a whole figure of an HR answer: its lenient number cut toward zero.
qint64 hrWhole(const QJsonValue& v);
// What an advance still owes: never below 0, to the paisa.
double advanceOutstanding(double amount, double recovered);
double totalOutstanding(const std::vector<std::pair<double, double>>& advances);
// Earnings less withdrawals ("withdrawal" subtracts, every other type adds), to the paisa.
double ledgerBalance(const std::vector<std::pair<double, QString>>& entries);
struct WithdrawalSplit {
    double againstEarnings = 0;
    double asAdvance = 0;
    double balanceAfter = 0;
};
WithdrawalSplit withdrawalSplit(double amount, double balance);
// Daily, weekly and hourly workers (any pay type but none, "" and "monthly").
bool usesWageLedger(const std::optional<QString>& payType);
bool canCancelAdvance(const QString& status, double recovered);

QString advanceStatusLabel(const QString& status);
QString paymentMethodLabel(const std::optional<QString>& method);
QString payTypeLabel(const QString& payType);
QString payRateUnit(const std::optional<QString>& payType);
// A code's label: the translation of the code's key in `table` ({code, key}), else
// `otherwise`.
QString labelOf(const QString& code, std::initializer_list<std::pair<const char16_t*, const char16_t*>> table,
    const QString& otherwise);

// One labelled figure of an answer (a payslip's or a final settlement's line), with its
// label's translation key: a figure kept on screen is named again in the page's language
// when that changes.
struct LabelledAmount {
    double amount = 0;
    QString label;
    QString labelKey;
};
// The figures of `o` under the keys of `table` ({key, label key}), read leniently, in the
// table's order; a key that `o` does not hold is left out, and so is one `keep` refuses.
std::vector<LabelledAmount> labelledAmounts(const QJsonObject& o,
    std::span<const std::pair<const char16_t*, const char16_t*>> table,
    bool (*keep)(const QString& key, double amount) = nullptr);

} // namespace HrMoney

} // namespace brovan
