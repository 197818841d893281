#pragma once

#include <QString>

namespace brovan {

// The reason an outbox row did not go, in the interface's language. The engine stores a
// row's reason as it found it (`sync_queues.last_error`: its own wording, the server's
// message with its status, a network failure), which the logs and the diagnostics keep;
// the user is shown this text instead. Reasons the engine words itself are matched and
// worded anew; a server's message is shown as the server's, with its status; a text
// already in the user's words (a translated refusal) is shown as it stands.
QString stuckReasonText(const QString& stored);

// A record type as the outbox names it ("BankAccount"), in the interface's language; a
// type with no text of its own keeps the outbox's name.
QString stuckTypeName(const QString& entityType);

} // namespace brovan
