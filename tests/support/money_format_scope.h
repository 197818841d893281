#pragma once

#include "core/utils/fmt.h"

namespace brovan::test {

// The money format (decimals and the taka sign) for one test's scope, whatever an earlier
// test left set; the one before comes back after it.
class MoneyFormatScope {
public:
    MoneyFormatScope(bool symbol, int decimals) : m_symbol(Fmt::showCurrencySymbol()), m_decimals(Fmt::moneyDecimals())
    {
        Fmt::setShowCurrencySymbol(symbol);
        Fmt::setMoneyDecimals(decimals);
    }
    ~MoneyFormatScope()
    {
        Fmt::setShowCurrencySymbol(m_symbol);
        Fmt::setMoneyDecimals(m_decimals);
    }
    MoneyFormatScope(const MoneyFormatScope&) = delete;
    MoneyFormatScope& operator=(const MoneyFormatScope&) = delete;

private:
    bool m_symbol;
    int m_decimals;
};

} // namespace brovan::test
