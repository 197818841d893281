/*
 * Rethrows a failed call's exception to learn its type and picks the matching text, "?" for one
 * outside std::exception.
 */
#include "core/network/failure_text.h"

#include "core/network/api_error.h"

namespace brovan {

QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        return error.userMessage();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("?");
}

} // namespace brovan
