/*
 * Cuts the byte stream into lines and gathers their fields until a blank line completes an event.
 * An unfinished line and a half-built event are kept in the members between calls, so one parser
 * must see one stream's chunks in order.
 */
#include "core/sync/pull/sse_parser.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::vector<SseEvent> SseParser::addChunk(const QByteArray& chunk)
{
    std::vector<SseEvent> out;
    qsizetype start = 0;
    // For "event: a\r" followed by "\ndata: 1", the line already ended at the CR. Without the
    // skip, the LF would count as a blank line and send the event without its data.
    if (m_afterCr && chunk.startsWith('\n'))
        start = 1;
    m_afterCr = false;
    // CR and LF are never part of a multi-byte UTF-8 sequence, so lines are cut in bytes.
    QByteArray text = m_pending + chunk.mid(start);
    m_pending.clear();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text.at(i);
        if (ch != '\n' && ch != '\r')
            continue;
        handleLine(QString::fromUtf8(text.constData() + lineStart, i - lineStart), out);
        if (ch == '\r') {
            if (i + 1 < text.size()) {
                if (text.at(i + 1) == '\n')
                    ++i;
            } else {
                m_afterCr = true;
            }
        }
        lineStart = i + 1;
    }
    // The unfinished tail waits for its line end; if the stream stops first, it is never read.
    m_pending = text.mid(lineStart);
    return out;
}

void SseParser::handleLine(const QString& line, std::vector<SseEvent>& out)
{
    if (line.isEmpty()) {
        // m_hasData tells an empty data line from none: "data:" and a blank line give an event
        // with empty data.
        if (m_hasData || !m_event.isEmpty())
            out.push_back(SseEvent{m_event, m_data});
        m_event.clear();
        m_data.clear();
        m_hasData = false;
        return;
    }
    // A line that opens with a colon is a comment in this format, often sent to keep the
    // connection alive.
    if (line.startsWith(u':'))
        return;
    const qsizetype colon = line.indexOf(u':');
    const QString field = colon < 0 ? line : line.left(colon);
    QString value = colon < 0 ? QString() : line.mid(colon + 1);
    // Only one space is dropped: "data:  x" keeps " x". A line without a colon is a field with an
    // empty value.
    if (value.startsWith(u' '))
        value.remove(0, 1);
    if (field == u"event"_s) {
        m_event = value;
    } else if (field == u"data"_s) {
        if (m_hasData)
            m_data += u'\n';
        m_data += value;
        m_hasData = true;
    }
}

} // namespace brovan
