#include "support/stand_in_faults.h"

#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

Middleware withPeriodicFaults(PeriodicFaults faults, Middleware inner,
    std::function<void(const char* fault, const RecordedRequest&)> onFault)
{
    auto writes = std::make_shared<std::atomic<long>>(0);
    return [=](const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
        const bool write = r.method != "GET" && r.method != "OPTIONS" && r.path.rfind("/api/auth/", 0) != 0;
        const long n = write ? ++*writes : 0;
        const auto handled = [&] { return inner ? inner(r, next) : next(); };
        ScriptedResponse out;
        if (n > 0 && faults.failEveryNthWrite > 0 && n % faults.failEveryNthWrite == 0) {
            out = ScriptedResponse::json(503, QJsonObject{{u"message"_s, u"Service unavailable (injected)"_s}});
            if (onFault)
                onFault("503", r);
        } else {
            out = handled();
            if (n > 0 && faults.dropEveryNthWrite > 0 && n % faults.dropEveryNthWrite == 0) {
                out.drop = true;
                if (onFault)
                    onFault("drop", r);
            }
        }
        out.delayMs = std::max(out.delayMs, faults.delayMs);
        return out;
    };
}

} // namespace brovan::test
