/*
 * Keeps the process's recognizer in one slot, filled on first use with the unavailable one.
 */
#include "platform/speech_recognizer.h"

namespace brovan {

namespace {
std::shared_ptr<SpeechRecognizer>& recognizerSlot()
{
    static std::shared_ptr<SpeechRecognizer> r;
    return r;
}
} // namespace

SpeechRecognizer& speechRecognizer()
{
    auto& r = recognizerSlot();
    if (!r)
        r = std::make_shared<UnavailableSpeechRecognizer>();
    return *r;
}

// Passing null brings that default back at the next speechRecognizer() call.
void setSpeechRecognizerForTests(std::shared_ptr<SpeechRecognizer> r)
{
    recognizerSlot() = std::move(r);
}

} // namespace brovan
