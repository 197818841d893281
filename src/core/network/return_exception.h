#pragma once

#include "core/network/keyed_failure.h"

namespace brovan {

// The sales return and the purchase return word their failures with a 404 text of
// their own (the original document was not found).
using ReturnFailureTexts = FailureTexts;

// A failed return call with its ready, translated message.
class ReturnException : public KeyedFailure {
public:
    using KeyedFailure::KeyedFailure;

    static ReturnException from(std::exception_ptr failure, const ReturnFailureTexts& texts)
    {
        return keyedFailure<ReturnException>(failure, texts);
    }
};

// Awaits the call and turns every failure it raises into ReturnException::from.
template <class T>
QCoro::Task<T> guardReturn(QCoro::Task<T> task, ReturnFailureTexts texts)
{
    return guardKeyed<ReturnException, T>(std::move(task), std::move(texts));
}

} // namespace brovan
