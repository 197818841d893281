#pragma once

#include "core/database/scope_ticket.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace brovan {

// One attempt of a money write (a sale, a return, a purchase, a delivery, a conversion):
// the key it is held under, its client request id and the exact body sent, the id in
// it as "clientRequestId".
struct MoneyAttempt {
    QString key;
    QString id;
    QJsonObject body;
    // The request held from an earlier attempt whose answer was lost, sent again.
    bool resend = false;
    // (On a resend.) The body the form would send now differs from the held one: the
    // user's changes waited and were not sent.
    bool changed = false;
    // The digest of the database scope it was begun in: it is settled there, whatever
    // session or company is in force when its answer comes.
    QString scope;
};

// A money write's answer with the attempt it answers.
template <class T> struct MoneyOutcome {
    T answer;
    MoneyAttempt attempt;
};

// What a money write's answer recorded (or what the form sent), to tell an answer of
// another request from the answer of this one.
struct MoneyFigures {
    double total = 0; // compared by its size: a debit note's total may come back negative
    std::optional<int> lines; // unknown when the answer does not carry its lines
    std::optional<double> tendered; // what the customer handed over, where the write has it
};

// Money writes in doubt. A write is named by a key of its action and its target ("the
// counter's cart", "the return of sale X with these lines", "a delivery of order Y"),
// never by what it sends. When its answer is lost (no answer, a time-out, a server
// error, an answer that cannot be read) the server may have done it, so the write is in
// doubt: its id and its exact body are kept in the company's database under the database
// scope (surviving a restart, wiped with the scope), and until it is settled every
// attempt of the key sends that same request again, whatever the form holds now. It is
// settled by an answer: a success or a refusal (4xx); a refused connection took nothing
// to the server and leaves a write that was not in doubt free. A form asks `inDoubt` to lock what the write
// covers and to say why.
namespace MoneyWrites {

// The request held for the key, if one is in doubt (or on its way).
std::optional<MoneyAttempt> held(const QString& key);
bool inDoubt(const QString& key);
// A request held under any key that starts with `prefix` ("the return of sale X, with
// whatever lines"), if one is: a form whose own key differs sends it first, as it went.
std::optional<MoneyAttempt> heldUnder(const QString& prefix);
// A request held under a key that does not start with `prefix`, if one is.
std::optional<MoneyAttempt> heldOutside(const QString& prefix);
// The keys a bulk upload (an import's file) is held under begin so: the quit question
// names them apart from sales and payments.
inline const QString uploadKeyPrefix = QStringLiteral("upload|");

// An attempt of the write with the body the form has now (without an id). When a
// request of the key is in doubt it is the attempt (`resend`, same id and body, and
// `changed` when `body` differs); otherwise a new id, kept with the body before it is
// sent (a process that ends before the answer has lost it).
MoneyAttempt begin(const QString& key, QJsonObject body);
// Waits until what `begin` kept is in the company's database file: awaited before the
// request is sent.
QCoro::Task<> untilKept();
// The server took it: the key is free, its next write a new one.
void succeeded(const MoneyAttempt& attempt);
// The attempt failed; true when the write stays in doubt (see above). No failure (null)
// means the attempt was never sent: a write that was not in doubt is free again. A refusal (4xx)
// settles it even after a lost answer: a resend refused so is settled by re-reading the
// record (`isRefusal` with `attempt.resend`), since an earlier attempt may have done it.
bool failed(const MoneyAttempt& attempt, std::exception_ptr failure);
// Whether a failure leaves open that the server did the write: anything but a refusal
// (a 4xx status), also when a keyed failure was made from one.
bool answerMayBeLost(std::exception_ptr failure);
// Whether the failure is the server's refusal of the write (a 4xx status other than 401,
// 408 and 429), also inside a keyed failure.
bool isRefusal(std::exception_ptr failure);

// Sends the write through `post` (which sends exactly the body it is given) and settles
// it by the answer; a failure is rethrown after it is booked. A session that ends while
// the write is made sure of in the file (a sign-out, another sign-in, a company switch)
// sends nothing under the next session's token: the attempt fails with ScopeEnded, a
// write held from before stays held for its own company, and a new one is dropped, so
// the next write of the key is a new one too.
template <class T>
QCoro::Task<MoneyOutcome<T>> send(QString key, QJsonObject body, std::function<QCoro::Task<T>(QJsonObject)> post)
{
    const SessionTicket session;
    const MoneyAttempt attempt = begin(key, std::move(body));
    co_await untilKept();
    if (!session) {
        failed(attempt, nullptr);
        throw ScopeEnded();
    }
    std::optional<T> answer;
    try {
        answer = co_await post(attempt.body);
    } catch (...) {
        failed(attempt, std::current_exception());
        throw;
    }
    succeeded(attempt);
    co_return MoneyOutcome<T>{std::move(*answer), attempt};
}

// A held request goes with its target to another key (a parked cart takes its sale in
// doubt along, and brings it back when recalled). Nothing happens when none is held.
void move(const QString& from, const QString& to);

// Whether the server's answer is that of another request than the one sent: only a
// request that was in doubt when sent can meet one (its id was given before), and it
// shows as figures other than those sent (the server rounds the total, the form sums
// unrounded: half a paisa is no difference).
bool answersAnotherRequest(bool wasInDoubt, const MoneyFigures& sent, const MoneyFigures& answered);

// A short stable text of a list of lines for a key ("the return of these lines").
QString linesKey(const QStringList& lines);

// Drops every write of one scope (its digest), in memory and in the store.
void wipeScope(const QString& scopeDigest);
// The same for the scope a database file belongs to.
void wipeScopeOfDatabase(const QString& databaseFile);

void clearForTests();
// Forgets what is held in memory as a restart would; the store keeps its writes.
void restartForTests();

} // namespace MoneyWrites

} // namespace brovan
