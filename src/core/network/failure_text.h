#pragma once

#include <QString>

#include <exception>

namespace brovan {

// The text a screen shows for a failed call: the API client's ready message for a
// request failure, else the failure's own text.
QString failureText(std::exception_ptr failure);

} // namespace brovan
