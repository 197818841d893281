#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace brovan {

// The fixed texts of one return screen's failures (translation keys). The sales return
// and the purchase return read the same failures and differ only in these words.
struct ReturnFailureTexts {
    QString notFoundKey; // a 404 without the server's own words
    QString noConnectionKey; // no connection, or none within the connect time-out
    QString statusKey = QStringLiteral("auto.request_failed_status"); // takes "status"
};

// A failed return call with its ready, translated message. Its text form is the message.
class ReturnException : public std::exception {
public:
    explicit ReturnException(QString message);

    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }
    // The failure that `from` made this one of (none for one made from a text): whether
    // the server answered at all is read from it.
    std::exception_ptr cause() const { return m_cause; }

    // The message of any failure, first rule that holds: the server's non-empty text
    // "message"; a 404; no connection or a connect time-out; any other request failure
    // (other time-outs, other statuses) by its status code or "—"; anything else by its
    // own text, so a ReturnException passes through unchanged.
    static ReturnException from(std::exception_ptr failure, const ReturnFailureTexts& texts);

private:
    static ReturnException fromOther(std::exception_ptr failure, const ReturnFailureTexts& texts);

    QString m_message;
    QByteArray m_what;
    std::exception_ptr m_cause;
};

// Awaits the call and turns every failure it raises into ReturnException::from.
template <class T>
QCoro::Task<T> guardReturn(QCoro::Task<T> task, ReturnFailureTexts texts)
{
    std::exception_ptr failure;
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    throw ReturnException::from(failure, texts);
}

} // namespace brovan
