#pragma once

#include <QString>

namespace brovan {

// Client request ids of online writes that create a document or move money, kept until
// the call succeeds: the same write sent again (after a lost answer, a time-out, a
// reopened dialog) carries the same id, so the server recognises it instead of doing it
// twice. A write is named by a key that holds its action, its target and its content;
// ids are kept per database scope, so another company never reuses one.
namespace PendingRequestIds {

// The id kept for the write, a new UUID when none is kept.
QString idFor(const QString& key);
// The write succeeded: its next occurrence is a new write.
void settle(const QString& key);
bool holds(const QString& key);
void clearForTests();

} // namespace PendingRequestIds

} // namespace brovan
