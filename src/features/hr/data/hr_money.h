#pragma once

#include <QJsonValue>
#include <QString>
#include <initializer_list>
#include <optional>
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

} // namespace HrMoney

} // namespace brovan
