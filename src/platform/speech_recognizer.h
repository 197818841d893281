#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace brovan {

// The platform's speech recognition: initialise with error and status callbacks, then
// listen in a locale with partial results until a pause ends the utterance. Statuses
// are the recognizer's words ("listening", "notListening", "done").
class SpeechRecognizer {
public:
    using ErrorCallback = std::function<void(const QString& errorText)>;
    using StatusCallback = std::function<void(const QString& status)>;
    using ResultCallback = std::function<void(const QString& words, bool isFinal)>;

    virtual ~SpeechRecognizer() = default;
    // True when the recognizer can listen; may throw when the facility fails outright.
    // A later call replaces the callbacks (the agent and quick entry take turns).
    virtual QCoro::Task<bool> initialize(ErrorCallback onError, StatusCallback onStatus) = 0;
    // Starts listening; results arrive through the callback. A pause of 0 leaves the end
    // of an utterance to the recognizer's own limits.
    virtual void listen(ResultCallback onResult, QString localeId, int pauseForMs) = 0;
    virtual void stop() = 0;
    virtual bool isListening() const = 0;
    // False where the platform has no recogniser at all: there is nothing to try.
    virtual bool present() const { return true; }
};

// No desktop speech service is reachable here (Linux, Windows): the recognizer says so,
// and the assistant offers typed input instead.
class UnavailableSpeechRecognizer final : public SpeechRecognizer {
public:
    QCoro::Task<bool> initialize(ErrorCallback, StatusCallback) override { co_return false; }
    void listen(ResultCallback, QString, int) override { }
    void stop() override { }
    bool isListening() const override { return false; }
    bool present() const override { return false; }
};

// Test double: fails or throws in initialise as told, records each listen and stop, and
// emits results, statuses and errors when the test cues them.
class FakeSpeechRecognizer final : public SpeechRecognizer {
public:
    enum class Init { Available, Unavailable, Throws };
    QCoro::Task<bool> initialize(ErrorCallback onError, StatusCallback onStatus) override
    {
        ++initializeCalls;
        if (init == Init::Throws)
            throw std::runtime_error("speech service failed");
        m_onError = std::move(onError);
        m_onStatus = std::move(onStatus);
        co_return init == Init::Available;
    }
    void listen(ResultCallback onResult, QString localeId, int pauseForMs) override
    {
        m_onResult = std::move(onResult);
        locales << localeId;
        lastPauseMs = pauseForMs;
        m_listening = true;
    }
    void stop() override
    {
        ++stopCalls;
        m_listening = false;
    }
    bool isListening() const override { return m_listening; }

    void emitResult(const QString& words, bool isFinal = false)
    {
        if (m_onResult)
            m_onResult(words, isFinal);
    }
    void emitStatus(const QString& status)
    {
        if (status == QLatin1String("done") || status == QLatin1String("notListening"))
            m_listening = false;
        if (m_onStatus)
            m_onStatus(status);
    }
    void emitError(const QString& text)
    {
        m_listening = false;
        if (m_onError)
            m_onError(text);
    }

    Init init = Init::Available;
    int initializeCalls = 0;
    int stopCalls = 0;
    int lastPauseMs = 0;
    QStringList locales;

private:
    ErrorCallback m_onError;
    StatusCallback m_onStatus;
    ResultCallback m_onResult;
    bool m_listening = false;
};

// The one recognizer of the process, shared by the assistant and quick entry.
SpeechRecognizer& speechRecognizer();
void setSpeechRecognizerForTests(std::shared_ptr<SpeechRecognizer> r);

} // namespace brovan
