#pragma once

#include <QObject>
#include <QTimer>
#include <QVariant>

namespace brovan {

// Turns a burst of change notifications into one: the latest value is delivered once
// the source has been quiet for the interval (400 ms), so a flurry of local writes
// recomputes a dashboard figure once. Feed it with `push`; an error passes at once;
// `end` delivers what is pending and closes. Destroying it (the listener cancelling)
// stops the timer, and disconnecting the source is the owner's.
class DebouncedStream : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultIntervalMs = 400;
    explicit DebouncedStream(QObject* parent = nullptr, int intervalMs = defaultIntervalMs);

    bool closed() const { return m_closed; }
    bool hasPending() const { return m_hasPending; }

    // Connects a source signal carrying one value to `push`.
    template <typename Sender, typename Signal> void follow(Sender* source, Signal signal)
    {
        connect(source, signal, this, [this](const auto& v) { push(QVariant::fromValue(v)); });
    }

public slots:
    void push(const QVariant& value);
    void fail(const QString& error);
    void end();
    void cancel();

signals:
    void delivered(const QVariant& value);
    void failed(const QString& error);
    void finished();

private:
    void fire();

    QTimer m_timer;
    QVariant m_pending;
    bool m_hasPending = false;
    bool m_closed = false;
};

} // namespace brovan
