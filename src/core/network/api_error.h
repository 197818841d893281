#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QNetworkReply>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace brovan {

// One answer of the company server: status, headers and the decoded body (JSON when
// the server sent JSON, else the text, null when there was no body).
struct ApiResponse {
    int status = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    QJsonValue body;
    QByteArray raw; // the bytes as received (downloads read these)

    QByteArray header(const QByteArray& name) const;
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

// A failed request of the API client: the failure kind and, when the server answered,
// its response. userMessage() gives the ready text that screens show.
class ApiError : public std::exception {
public:
    enum class Kind {
        ConnectionTimeout, // no connection within the connect time-out
        SendTimeout,
        ReceiveTimeout, // connected, but the answer stalled
        BadResponse, // the server answered with a status outside 200-299
        Cancelled, // stopped before or while sending (also: refused by a guard)
        ConnectionError, // refused, unreachable, dropped, TLS failure
        Unknown,
    };

    ApiError(Kind kind, QString description, std::optional<ApiResponse> response = std::nullopt);

    Kind kind() const { return m_kind; }
    bool hasResponse() const { return m_response.has_value(); }
    const std::optional<ApiResponse>& response() const { return m_response; }
    // The response's status code, or none without a response.
    std::optional<int> status() const;
    QJsonValue body() const { return m_response ? m_response->body : QJsonValue(); }
    // A connection error or any time-out: the server could not be reached in time.
    bool isConnectivity() const;
    // The connection was refused or the host not found: no byte of the request reached
    // the server, so a write that failed so was not done there.
    bool nothingReachedServer() const;
    // The server answered with a 4xx status: it turned the request down as it was sent.
    bool isClientError() const;
    // A 4xx other than an expired sign-in (401), a time-out (408) or a rate limit (429):
    // the same request can never succeed.
    bool isFinalRefusal() const;
    void setNetworkError(QNetworkReply::NetworkError error) { m_networkError = error; }

    // An error that caused this failure (the AI consent guard puts its refusal here).
    std::shared_ptr<std::exception> inner() const { return m_inner; }
    void setInner(std::shared_ptr<std::exception> inner) { m_inner = std::move(inner); }

    // The server's own words: "message", else "error" when "message" is missing or
    // null; a text as it is, a list by its first element. Empty when there is none.
    QString serverMessage() const;

    // The ready user text: an inner error's message (AI consent), the server's own
    // words, "auto.no_internet_connection" for a connection error or time-out, else
    // "auto.request_failed_status" with the status code (or "—").
    // On a page that is not in English, a server text in English letters becomes the
    // detail line under kindMessage() ("auto.server_said_detail").
    QString userMessage() const;
    // The server's own words as a page shows them: as they are on an English page or
    // when written in Bengali; on another page the detail line under `headline`
    // (kindMessage() when empty).
    QString pageWords(const QString& server, const QString& headline = QString()) const;
    // The program's own text for the kind of failure: by the status class (refused
    // data, signed out, not permitted, not found, a conflict, too many requests, server
    // trouble), "auto.no_internet_connection" without a connection, else
    // "auto.request_failed_status".
    QString kindMessage() const;

    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_description;
    std::optional<ApiResponse> m_response;
    std::shared_ptr<std::exception> m_inner;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
    QByteArray m_what;
};

// The text of one member of a server answer as the message rules read it: a non-empty
// text as it is, a non-empty list by the text form of its first element, else empty.
QString messageText(const QJsonValue& value);

// A status code as a failure text shows it: in the page's digits like every other
// figure, "—" without one.
QString failureStatus(std::optional<int> status);

// Whether a failed call never reached the server (see ApiError::nothingReachedServer).
bool nothingReachedServer(std::exception_ptr failure);

// The status of the answer a failed call got (ApiError::status); none for no failure, a
// failure that is no ApiError, or one without an answer.
std::optional<int> answerStatusOf(std::exception_ptr failure);

// The text a screen shows for a failed call: the client's ready message for an ApiError,
// else the exception's own words.
QString failureText(std::exception_ptr error);

} // namespace brovan
