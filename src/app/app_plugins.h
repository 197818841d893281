#pragma once

// The desktop facilities the application module reaches, made ready in one fixed order
// before the first view loads, on every system. Each facility is asked of `Platform`,
// which makes it on first use; a facility this program has no use for, or that the
// system cannot serve, is listed with the reason and makes nothing.
#include <vector>

namespace brovan {

struct AppPlugin {
    int order; // 1 to 14
    const char* name;
    // False: nothing was made, for the reason below.
    bool registered;
    const char* reason;
};

// Makes the facilities in their order and says what each step did.
std::vector<AppPlugin> registerAppPlugins();

// The assistant's audio playback (1: made by the assistant itself, so nothing here) and
// speech recognition (11: the process's one recognizer).
bool registerAudioPlayerPlugin();
bool registerSpeechRecognizerPlugin();

} // namespace brovan
