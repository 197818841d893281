#pragma once

#include <QString>

#include <exception>

namespace brovan {

// Client request ids of online writes that create a document or move money. A write is
// named by a key of its action and its target ("order-delivery|" + order id), never by
// what it sends: after a lost answer the user may change the note, the day or the
// method before pressing again, and that press is still the write the server may have
// done. An id whose answer is in doubt (sending, or its answer lost) is kept in the
// preference store under the database scope until the write succeeds, so a retry from
// a reopened dialog or after a restart carries it too; a success lets the next write of
// the same target have a new id, and an id that only ever met the server's refusal
// (nothing was made with it) is let go at once.
namespace PendingRequestIds {

// An attempt of the write: the id to send, kept (and stored) until the attempt ends.
QString begin(const QString& key);
// The attempt succeeded: the write's next occurrence is a new write.
void succeeded(const QString& key, const QString& id);
// The attempt failed. A lost answer (no answer, a time-out, a server error, an answer
// that could not be read) leaves the id in doubt: it stays until a success. A refusal
// by the server (a 4xx status) lets it go unless an earlier answer of it was lost.
void failed(const QString& key, const QString& id, std::exception_ptr failure);
// Whether a failure leaves open that the server did the write (see `failed`).
bool answerMayBeLost(std::exception_ptr failure);

// The id kept for the write, a new one (kept until `settle`) when none is.
QString idFor(const QString& key);
// The write succeeded: its next occurrence is a new write.
void settle(const QString& key);
bool holds(const QString& key);

// Drops every id of one scope (its digest), in memory and in the store.
void wipeScope(const QString& scopeDigest);
// The same for the scope a database file belongs to (its name carries the digest; the
// unscoped legacy file belongs to the scope in force).
void wipeScopeOfDatabase(const QString& databaseFile);

void clearForTests();
// Forgets what is held in memory as a restart would; the store keeps its ids.
void restartForTests();

} // namespace PendingRequestIds

} // namespace brovan
