#include "app/app_plugins.h"

#include "platform/platform.h"
#include "platform/speech_recognizer.h"

namespace brovan {

bool registerAudioPlayerPlugin()
{
    // The assistant makes a player of its own for the voice it plays, when it first
    // speaks; making the media back end before the first view would only slow the start.
    return false;
}

bool registerSpeechRecognizerPlugin()
{
    // The one recognizer of the process. It reports itself unavailable here and on
    // Windows: the system's recognizer there is a WinRT interface, which this build
    // cannot reach.
    speechRecognizer();
    return true;
}

std::vector<AppPlugin> registerAppPlugins()
{
    std::vector<AppPlugin> steps;
    const auto made = [&](int order, const char* name) { steps.push_back({order, name, true, ""}); };
    const auto skipped = [&](int order, const char* name, const char* reason) {
        steps.push_back({order, name, false, reason});
    };

    if (registerAudioPlayerPlugin())
        made(1, "audio player");
    else
        skipped(1, "audio player", "made by the assistant when it first speaks");
    Platform::connectivity();
    made(2, "connectivity");
    Platform::fileDialogs();
    made(3, "file selector");
    skipped(4, "cloud services core", "nothing in the program uses it");
    Platform::secureStorage();
    made(5, "secure storage");
    skipped(6, "geolocation", "waits for the staff check-in that asks for it");
    // Unavailable on every system this program runs on (the prompt reports so).
    Platform::localAuth();
    made(7, "local authentication");
    skipped(8, "Bluetooth thermal printer", "receipts go through the spooler or the network");
    Platform::printService();
    Platform::rawPrinter();
    made(9, "printing");
    skipped(10, "screen information", "Qt's screens answer it");
    if (registerSpeechRecognizerPlugin())
        made(11, "speech recognition");
    else
        skipped(11, "speech recognition", "no recognizer could be made");
    // A Windows toast is the tray's message too.
    Platform::tray();
    Platform::notifier();
    made(12, "tray");
    Platform::urlLauncher();
    made(13, "URL launcher");
    // The window facility is the start-up's DesktopWindow, made with the root window;
    // on Windows it acts on the host's runner window.
    Platform::lifecycle();
    made(14, "window manager");
    return steps;
}

} // namespace brovan
