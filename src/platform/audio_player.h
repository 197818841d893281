#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

namespace brovan {

// Plays one piece of in-memory MP3 audio at a time; a new piece or stop() cuts off the
// one playing. `completed` is sent when a piece has played to its end.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioPlayer() override = default;
    virtual void play(const QByteArray& mp3) = 0;
    virtual void stop() = 0;

signals:
    void completed();
    // Decoding or output failed; nothing more of the piece plays.
    void failed(const QString& reason);
};

// The real player: Qt Multimedia over a memory buffer.
std::unique_ptr<AudioPlayer> makeAudioPlayer();
// Whether the system offers an audio output device at all.
bool audioOutputAvailable();

// Test double: records each piece and stop; completes at once or when told.
class FakeAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    using AudioPlayer::AudioPlayer;
    void play(const QByteArray& mp3) override
    {
        played.append(mp3);
        if (failPlayback)
            QMetaObject::invokeMethod(this, [this] { emit failed(QStringLiteral("scripted failure")); }, Qt::QueuedConnection);
        else if (completeAtOnce)
            QMetaObject::invokeMethod(this, &AudioPlayer::completed, Qt::QueuedConnection);
    }
    void stop() override { ++stops; }
    void complete() { emit completed(); }

    QList<QByteArray> played;
    int stops = 0;
    bool completeAtOnce = true;
    bool failPlayback = false; // each piece reports a failure instead of completing
};

} // namespace brovan
