#include "support/stand_in_faults.h"

#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

bool standInCountsAsWrite(const RecordedRequest& r)
{
    const bool writeMethod = r.method == "POST" || r.method == "PUT" || r.method == "PATCH" || r.method == "DELETE";
    return writeMethod && r.path.rfind("/api/auth/", 0) != 0 && r.path != "/api/sync/devices";
}

} // namespace

Middleware withPeriodicFaults(PeriodicFaults faults, Middleware inner,
    std::function<void(const char* fault, const RecordedRequest&, int status)> onFault)
{
    auto writes = std::make_shared<std::atomic<long>>(0);
    return [=](const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
        const bool write = standInCountsAsWrite(r);
        const long n = write ? ++*writes : 0;
        const auto handled = [&] { return inner ? inner(r, next) : next(); };
        ScriptedResponse out;
        if (n > 0 && faults.failEveryNthWrite > 0 && n % faults.failEveryNthWrite == 0) {
            out = ScriptedResponse::json(503, QJsonObject{{u"message"_s, u"Service unavailable (injected)"_s}});
            if (onFault)
                onFault("503", r, out.status);
        } else {
            out = handled();
            if (n > 0 && faults.dropEveryNthWrite > 0 && n % faults.dropEveryNthWrite == 0) {
                out.drop = true;
                if (onFault)
                    onFault("drop", r, out.status);
            }
        }
        out.delayMs = std::max(out.delayMs, faults.delayMs);
        return out;
    };
}

} // namespace brovan::test
