#pragma once

#include <QCoroTask>

namespace brovan {

// The company's money format from the server, loaded once per process: the first read
// starts one GET "/settings" and applies its "priceDecimals" and "showCurrencySymbol"
// to Fmt. Every failure is swallowed and leaves the formatting as it was; later reads
// start nothing. The desktop shell reads it when it is first shown.
class CurrencyFormatProvider {
public:
    // Starts the load on the first call (not awaited by the caller); later calls do
    // nothing.
    static void ensureLoaded();
    // The load of the first call, for callers that want to wait for it.
    static QCoro::Task<> load();
    static bool started();
    static void resetForTests();
};

} // namespace brovan
