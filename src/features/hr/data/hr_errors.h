#pragma once

#include "core/network/keyed_failure.h"

#include <QString>
#include <exception>

namespace brovan {

// A failed HR call with its ready text; an HR screen shows it as it is.
class HrFailure : public KeyedFailure {
public:
    using KeyedFailure::KeyedFailure;
};

// The HR area's words for a failure (translation keys).
FailureTexts hrFailureTexts();

// The one line an HR screen shows for any failure: the server's "message" (a list of
// texts one per line), "ui_hr.errors.offline_write" when no answer came at all, and
// "ui_hr.errors.failed" for everything else: an answer without usable words, or an
// error of the application itself (its own text is for the logs). An HrFailure made
// with a text of its own passes through.
QString hrErrorMessage(std::exception_ptr failure);

} // namespace brovan
