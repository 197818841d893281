#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <functional>

namespace brovan {

// The fixed texts (translation keys) by which one area words the failures of its server
// calls. The areas read the same failures and differ only in these words.
struct FailureTexts {
    QString notFoundKey; // a 404 without the server's own words; empty: a 404 is a status like any other
    QString noConnectionKey; // no connection, or none within the connect time-out
    QString statusKey = QStringLiteral("auto.request_failed_status"); // takes statusArg
    QString statusArg = QStringLiteral("status");
};

// A failed server call with its translated message. Its text form is the message.
// Each area derives its own kind (a return, an electronics call, an HR call) so that a
// screen can tell its own failures from others; all of them are settled alike.
class KeyedFailure : public std::exception {
public:
    explicit KeyedFailure(QString message);

    // A failure made from another one is worded when read, by the texts it was made
    // with: it reads in the interface language of the moment, also after a switch since
    // it came; so is one made from a key (keyedText). One made from a text keeps that text.
    QString message() const;
    // The words as the failure came (for logs).
    const char* what() const noexcept override { return m_what.constData(); }
    // The failure this one was made from (none for one made from a text): whether the
    // server answered at all is read from it.
    std::exception_ptr cause() const { return m_cause; }
    void setCause(std::exception_ptr cause) { m_cause = std::move(cause); }
    // Made from the failure, worded by the texts whenever it is read.
    void wordFrom(std::exception_ptr cause, const FailureTexts& texts);
    // Made from the failure, worded by `words` (given the failure) whenever it is read.
    void wordBy(std::exception_ptr cause, std::function<QString(std::exception_ptr)> words);
    // In the program's own words: the key and its arguments, worded whenever it is read.
    void wordKey(const QString& key, const QVariantMap& args = {});

    // The message of any failure, first rule that holds: the server's non-empty text
    // "message" (only that member); a 404, when the texts have a key for it; no
    // connection or a connect time-out; any other request failure (other time-outs,
    // other statuses) by its status code or "—"; anything else by its own text, so a
    // keyed failure passes through unchanged.
    static QString messageOf(std::exception_ptr failure, const FailureTexts& texts);

private:
    QString m_message;
    QByteArray m_what;
    std::exception_ptr m_cause;
    std::function<QString(std::exception_ptr)> m_words; // set: the message is worded when read
};

// The failure as an E (a KeyedFailure kind): an E passes through as it is.
template <class E>
E keyedFailure(std::exception_ptr failure, const FailureTexts& texts)
{
    try {
        std::rethrow_exception(failure);
    } catch (const E& error) {
        return error;
    } catch (...) {
    }
    E made{QString()};
    made.wordFrom(failure, texts);
    return made;
}

// An E (a KeyedFailure kind) in the program's own words: the key and its arguments,
// worded whenever it is read, so it follows a switch of language.
template <class E>
E keyedText(const QString& key, const QVariantMap& args = {})
{
    E made{QString()};
    made.wordKey(key, args);
    return made;
}

// Awaits the call and turns every failure it raises into an E.
template <class E, class T>
QCoro::Task<T> guardKeyed(QCoro::Task<T> task, FailureTexts texts)
{
    std::exception_ptr failure;
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    throw keyedFailure<E>(failure, texts);
}

} // namespace brovan
