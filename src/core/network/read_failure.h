#pragma once

#include <QString>
#include <exception>

namespace brovan {

// A screen's read that failed, in the screen's words: a failed request (no connection,
// or an error status: the screen asks for the connection either way) in the words of
// `connectionKey`, an answer of the wrong shape or any other standard failure in its own
// words, a failure of any other kind as a request that failed. The screen reads it each
// time it shows the error, so nothing escapes from here.
QString readFailureText(std::exception_ptr failure, const QString& connectionKey);

} // namespace brovan
