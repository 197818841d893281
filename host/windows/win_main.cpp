// The Windows program: a GUI program (no console of its own) whose entry runs the host:
// the console, COM, the main window over Qt, and the loop.
#include "main.h"
#include "windows/host_program.h"
#include "windows/qt_engine.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    brovan::prepareProcess();
    brovan::QtEngine engine;
    return brovan::RunHostProgram(engine);
}
