/*
 * Plays MP3 bytes held in memory through Qt Multimedia. Each piece gets a buffer, an output and a
 * player of its own, which release() tears down before the next piece or at destruction. The
 * player's status and error signals become completed() and failed().
 */
#include "platform/audio_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace brovan {

namespace {

// QMediaPlayer reads from a device; the ".mp3" hint names the format to the backend.
// The player goes before its output and buffer, which it still uses while it stops.
class MediaAudioPlayer final : public AudioPlayer {
public:
    MediaAudioPlayer() = default;
    ~MediaAudioPlayer() override { release(); }

    void play(const QByteArray& mp3) override
    {
        release();
        m_buffer = std::make_unique<QBuffer>();
        // Filled before it is opened, since QBuffer ignores setData() while open; it holds its own
        // share of the bytes.
        m_buffer->setData(mp3);
        m_buffer->open(QIODevice::ReadOnly);
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
        connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia)
                emit completed();
            else if (s == QMediaPlayer::InvalidMedia)
                emit failed(m_player ? m_player->errorString() : QString());
        });
        connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { emit failed(text); });
        m_player->setSourceDevice(m_buffer.get(), QUrl(QStringLiteral("speech.mp3")));
        m_player->play();
    }

    void stop() override
    {
        // Null before the first play(), when there is nothing to stop.
        if (m_player)
            m_player->stop();
    }

private:
    void release()
    {
        if (m_player) {
            // Cut off before stopping, so nothing the old player reports on its way out passes for
            // the next piece's result.
            m_player->disconnect(this);
            m_player->stop();
        }
        m_player.reset();
        m_output.reset();
        m_buffer.reset();
    }

    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};

} // namespace

bool audioOutputAvailable()
{
    // Asked afresh on each call; a null device means there is no default output.
    return !QMediaDevices::defaultAudioOutput().isNull();
}

std::unique_ptr<AudioPlayer> makeAudioPlayer()
{
    return std::make_unique<MediaAudioPlayer>();
}

} // namespace brovan
