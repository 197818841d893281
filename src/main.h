#pragma once

class QApplication;
class QQmlEngine;

namespace brovan {

// Process settings that must be in place before the application object and any thread
// exist; the host program calls it first.
void prepareProcess();

// The application module's entry point. The host program creates the QApplication
// (with the process's arguments, which the application does not read) and hands it
// over; the return value is the process's exit code.
int appMain(QApplication& app);

// Settings that every process of the program shares (names, style, fonts, the
// localisation tables); also called by tests and tools that show views.
void prepareApplication();

// Sets up a QML engine as the program's own: the module's views find each other by
// type name, and the language switch re-evaluates their texts.
void prepareEngine(QQmlEngine& engine);

} // namespace brovan
