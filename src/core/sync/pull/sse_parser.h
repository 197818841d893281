#pragma once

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

// Turns decoded text/event-stream text, chunk by chunk, into events. A line may end
// with LF, CR or CRLF; a CRLF split between two chunks is one line end, not two.
class SseParser {
public:
    std::vector<SseEvent> addChunk(const QString& chunk);

private:
    void handleLine(const QString& line, std::vector<SseEvent>& out);

    QString m_pending;
    QString m_event;
    QString m_data;
    bool m_hasData = false;
    // The previous chunk ended with CR: an LF that opens this one belongs to it.
    bool m_afterCr = false;
};

} // namespace brovan
