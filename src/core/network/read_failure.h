#pragma once

#include <QString>
#include <exception>

namespace brovan {

// A screen's read that failed, in the screen's words: a failed request (no connection,
// or an error status: the screen asks for the connection either way) in the words of
// `connectionKey`, an answer of the wrong shape or any other standard failure in its own
// words. A failure of another kind is not the screen's to word and goes on to the caller.
QString readFailureText(std::exception_ptr failure, const QString& connectionKey);

} // namespace brovan
