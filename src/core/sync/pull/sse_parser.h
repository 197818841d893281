#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace brovan {

// One server-sent event: its name (empty when the server sent none) and its data
// (several data lines joined with "\n").
struct SseEvent {
    QString event;
    QString data;

    QString toString() const { return QStringLiteral("SseEvent(event: ") + event + QStringLiteral(", data: ") + data + u')'; }
    bool operator==(const SseEvent&) const = default;
};

// Turns a text/event-stream, chunk by chunk of its bytes, into events. A line may end
// with LF, CR or CRLF; a CRLF split between two chunks is one line end, not two. Each
// line is decoded from UTF-8 whole, once it is complete: how the bytes were cut into
// chunks never changes what is read (a decoder kept across chunks can lose the byte
// after a broken sequence that ends a chunk).
class SseParser {
public:
    std::vector<SseEvent> addChunk(const QByteArray& chunk);

private:
    void handleLine(const QString& line, std::vector<SseEvent>& out);

    QByteArray m_pending;
    QString m_event;
    QString m_data;
    bool m_hasData = false;
    // The previous chunk ended with CR: an LF that opens this one belongs to it.
    bool m_afterCr = false;
};

} // namespace brovan
