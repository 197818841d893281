#pragma once

#include <QString>
#include <exception>

namespace brovan {

// A failure's own words (what() of a standard exception); the fallback for anything else.
inline QString exceptionText(const std::exception_ptr& error, const QString& fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return fallback;
}

} // namespace brovan
