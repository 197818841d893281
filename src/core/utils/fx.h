#pragma once

#include <QString>
#include <optional>

namespace brovan {

// Base-currency rules: whether a document row is foreign, which rate converts it to
// taka, how a foreign amount is shown, and the same rate rule as SQL for aggregates.
class Fx {
public:
    static constexpr auto baseCode = "BDT";

    static QString code(const std::optional<QString>& currency);
    static bool isForeign(const std::optional<QString>& currency);
    // The stored rate when the currency is foreign and the rate is a number above 0;
    // 1.0 otherwise.
    static double rate(const std::optional<QString>& currency, std::optional<double> exchangeRate);
    static QString money(double amount, const std::optional<QString>& currency);
    // SQL expression of `rate` for one row of a query. The alias comes from the
    // program's own query text only. Blanks around the code are trimmed as `rate`
    // trims them, so the dashboard's sums and the screens agree.
    static QString sqlRate(const QString& alias = {});
};

// Base amounts of the document rows that carry `currency` and `exchangeRate`
// (invoices, purchases, goods received notes, customer and supplier payments).
// The products are plain doubles, without rounding.
namespace FxRow {
inline std::optional<QString> currencyOf(const std::optional<QString>& c) { return c; }
inline std::optional<QString> currencyOf(const QString& c) { return c; }
inline std::optional<double> rateOf(const std::optional<double>& r) { return r; }
inline std::optional<double> rateOf(double r) { return r; }

template <class Row> double fxRate(const Row& row)
{
    return Fx::rate(currencyOf(row.currency), rateOf(row.exchangeRate));
}
template <class Row> bool isForeign(const Row& row) { return Fx::isForeign(currencyOf(row.currency)); }
} // namespace FxRow

struct InvoiceFx {
    template <class Row> static bool isForeign(const Row& r) { return FxRow::isForeign(r); }
    template <class Row> static double fxRate(const Row& r) { return FxRow::fxRate(r); }
    template <class Row> static double grandTotalBase(const Row& r) { return r.grandTotal * FxRow::fxRate(r); }
    template <class Row> static double paidAmountBase(const Row& r) { return r.paidAmount * FxRow::fxRate(r); }
};
using PurchaseFx = InvoiceFx;
struct GrnFx {
    template <class Row> static double fxRate(const Row& r) { return FxRow::fxRate(r); }
    template <class Row> static double totalAmountBase(const Row& r) { return r.totalAmount * FxRow::fxRate(r); }
    template <class Row> static double paidAmountBase(const Row& r) { return r.paidAmount * FxRow::fxRate(r); }
};
struct PaymentFx {
    template <class Row> static double amountBase(const Row& r) { return r.amount * FxRow::fxRate(r); }
};
using CustomerPaymentFx = PaymentFx;
using SupplierPaymentFx = PaymentFx;

} // namespace brovan
