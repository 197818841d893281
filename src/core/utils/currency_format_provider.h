#pragma once

#include <QCoroTask>

namespace brovan {

// The company's money format from the server, loaded once per session: the first read
// of a session starts one GET "/settings" and applies its "priceDecimals" and
// "showCurrencySymbol" to Fmt. Every failure is swallowed and leaves the formatting as it
// was; later reads in the same session start nothing. The format is the company's, so a
// session of another company (or server) starts from the program's own format rather
// than keeping the last company's, the same company signed in again keeps its own until
// the answer, and an answer for a session that has ended is not applied. The desktop shell reads it when it is first shown and when
// its session changes (a company switch).
class CurrencyFormatProvider {
public:
    // Starts the load on the first call of a session (not awaited by the caller); later
    // calls of that session do nothing.
    static void ensureLoaded();
    // The load of the session's first call, for callers that want to wait for it.
    static QCoro::Task<> load();
    static bool started();
    static void resetForTests();
};

} // namespace brovan
