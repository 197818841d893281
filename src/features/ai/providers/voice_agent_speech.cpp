#include "features/ai/providers/voice_agent_service.h"

#include "core/network/api_error.h"
#include "features/ai/data/agent_http_client.h"
#include "features/ai/data/ai_settings_repository.h"
#include "features/ai/providers/voice_agent_detail.h"
#include "platform/audio_player.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace voice_agent_detail;

// ---- speech ----

void GeminiAgentService::initTts()
{
    connect(m_player.get(), &AudioPlayer::completed, this, [this] {
        m_state.isSpeaking = false;
        publish();
    });
    // A piece that fails to play ends its wait like one that completed, counted first
    // so the wait knows it failed.
    connect(m_player.get(), &AudioPlayer::failed, this, [this] { ++m_playbackFailures; });
    connect(m_player.get(), &AudioPlayer::failed, m_player.get(), &AudioPlayer::completed);
}

QCoro::Task<void> GeminiAgentService::speak(QString text)
{
    QPointer<GeminiAgentService> self(this);
    const quint64 epoch = m_epoch;
    addTranscript(false, text);
    co_await speakOnce(text);
    if (self && epoch == m_epoch)
        maybeContinueListening();
}

QCoro::Task<bool> GeminiAgentService::waitForPlayback()
{
    // True when the piece played to its end; false after a failure or the time-out.
    const quint64 failures = m_playbackFailures;
    const auto done = co_await qCoro(m_player.get(), &AudioPlayer::completed, std::chrono::milliseconds(playbackWaitMs));
    co_return done.has_value() && failures == m_playbackFailures;
}

QCoro::Task<bool> GeminiAgentService::speakCloud(QString text)
{
    QPointer<GeminiAgentService> self(this);
    const quint64 epoch = m_epoch;
    std::optional<QString> key;
    try {
        key = co_await AiSettingsRepository::getGoogleCloudTtsApiKey();
    } catch (...) {
    }
    // Nor is its text sent to the voice service once the session has ended.
    if (!self || epoch != m_epoch)
        co_return true;
    if (!key || key->isEmpty())
        co_return false;
    QUrl url = AgentHttpClient::cloudVoiceBase();
    url.setPath(url.path() + u"/v1/text:synthesize"_s);
    url.setQuery(QUrlQuery{{u"key"_s, *key}});
    const QByteArray body = QJsonDocument(QJsonObject{{u"input"_s, QJsonObject{{u"text"_s, text}}},
                                              {u"voice"_s, QJsonObject{{u"languageCode"_s, u"bn-IN"_s}, {u"name"_s, u"bn-IN-Wavenet-A"_s}}},
                                              {u"audioConfig"_s, QJsonObject{{u"audioEncoding"_s, u"MP3"_s}}}})
                                .toJson(QJsonDocument::Compact);
    QByteArray audio;
    try {
        const ApiResponse r = co_await m_http->send("POST", url, {{"Content-Type", "application/json"}}, body);
        if (r.status == 200)
            audio = QByteArray::fromBase64(r.body.toObject().value(u"audioContent").toString().toLatin1());
    } catch (...) {
    }
    // An answer of the session that ended meanwhile is not played to the next one.
    if (!self || epoch != m_epoch)
        co_return true;
    if (audio.isEmpty())
        co_return false;
    m_player->stop();
    m_player->play(audio);
    co_await waitForPlayback();
    co_return true;
}

QCoro::Task<void> GeminiAgentService::speakOnce(QString text)
{
    QPointer<GeminiAgentService> self(this);
    // A change of company or user while the answer is fetched or played ends it: the
    // rest is neither asked for nor played, and the next session's state is left alone.
    const quint64 epoch = m_epoch;
    m_state.isSpeaking = true;
    m_state.agentResponse = text;
    publish();
    if (AiConsentStore::has(AiConsentScope::voiceAssistant)) {
        const bool spoken = co_await speakCloud(text);
        if (!self || epoch != m_epoch)
            co_return;
        if (!spoken) {
            for (const QString& chunk : AgentRules::chunkText(text)) {
                QUrl url = AgentHttpClient::webVoiceBase();
                url.setPath(url.path() + u"/translate_tts"_s);
                url.setQuery(QUrlQuery{{u"ie"_s, u"UTF-8"_s}, {u"client"_s, u"tw-ob"_s}, {u"tl"_s, u"bn"_s}, {u"q"_s, chunk}});
                QByteArray audio;
                bool stop = false;
                try {
                    const ApiResponse r = co_await m_http->send("GET", url, {{"User-Agent", "Mozilla/5.0"}}, {}, false);
                    if (r.status == 200)
                        audio = r.raw;
                } catch (const ApiError& e) {
                    // Another status skips the piece; a network failure ends the answer.
                    stop = e.kind() != ApiError::Kind::BadResponse;
                } catch (...) {
                    stop = true;
                }
                if (!self || epoch != m_epoch)
                    co_return;
                if (stop)
                    break;
                if (audio.isEmpty())
                    continue;
                m_player->stop();
                m_player->play(audio);
                const bool played = co_await waitForPlayback();
                if (!self || epoch != m_epoch)
                    co_return;
                if (!played)
                    break; // a piece that failed or never ended: the rest stays unspoken
            }
        }
    }
    m_state.isSpeaking = false;
    publish();
}

void GeminiAgentService::maybeContinueListening()
{
    if (!m_state.continuousMode || m_state.isProcessing)
        return;
    QTimer::singleShot(continueDelayMs, this, [this] {
        if (m_state.continuousMode && !m_state.isProcessing && !m_state.isListening && !m_state.isSpeaking)
            startListening();
    });
}

} // namespace brovan
