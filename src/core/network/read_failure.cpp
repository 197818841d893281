#include "core/network/read_failure.h"

#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/network/keyed_failure.h"

namespace brovan {

QString readFailureText(std::exception_ptr failure, const QString& connectionKey)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError&) {
        return Localization::instance().t(connectionKey);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Read whenever the screen shows its error, so nothing may escape from here.
        return KeyedFailure::messageOf(failure, {.noConnectionKey = connectionKey});
    }
}

} // namespace brovan
