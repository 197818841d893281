// The shell's shortcuts fire only with exactly their modifiers.
#include "core/navigation/shell_shortcuts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWindow>
#include <gtest/gtest.h>

using namespace brovan;

// Checks the shell's keyboard shortcuts in two steps. The table of cases calls the static match
// with a key and its modifiers and compares the action, without any events. The last test sends
// real key events to a window and counts the signals that a live ShellShortcuts object emits,
// including while it is disabled.
struct ShortcutCase {
    int key;
    Qt::KeyboardModifiers mods;
    ShellShortcuts::Action action;
};

class ShortcutMatch : public ::testing::TestWithParam<ShortcutCase> { };

TEST_P(ShortcutMatch, ExactModifiers)
{
    EXPECT_EQ(ShellShortcuts::match(GetParam().key, GetParam().mods), GetParam().action);
}

// Shift, Alt and Meta each spoil a match when added, but the keypad modifier is ignored: Ctrl+K
// with it still opens the palette. Ctrl+F alone does nothing, since search needs Shift as well.
INSTANTIATE_TEST_SUITE_P(Cases, ShortcutMatch,
    ::testing::Values(ShortcutCase{Qt::Key_K, Qt::ControlModifier, ShellShortcuts::OpenPalette},
        ShortcutCase{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, ShellShortcuts::None},
        ShortcutCase{Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, ShellShortcuts::None},
        ShortcutCase{Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier, ShellShortcuts::None},
        ShortcutCase{Qt::Key_K, Qt::NoModifier, ShellShortcuts::None},
        ShortcutCase{Qt::Key_K, Qt::ControlModifier | Qt::KeypadModifier, ShellShortcuts::OpenPalette},
        ShortcutCase{Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, ShellShortcuts::OpenSearch},
        ShortcutCase{Qt::Key_F, Qt::ControlModifier, ShellShortcuts::None},
        ShortcutCase{Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, ShellShortcuts::None},
        ShortcutCase{Qt::Key_B, Qt::ControlModifier, ShellShortcuts::ToggleSidebar},
        ShortcutCase{Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, ShellShortcuts::None},
        ShortcutCase{Qt::Key_B, Qt::AltModifier, ShellShortcuts::None}));

TEST(ShellShortcutsTest, FiresFromAnyWindowAndOnRepeat)
{
    ShellShortcuts shortcuts;
    QSignalSpy palette(&shortcuts, &ShellShortcuts::openPalette);
    QSignalSpy toggle(&shortcuts, &ShellShortcuts::toggleSidebar);
    // The window is never handed to the shortcuts object, so the signals show that it sees key
    // events sent anywhere in the application.
    QWindow window;
    QKeyEvent ctrlShiftK(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QGuiApplication::sendEvent(&window, &ctrlShiftK);
    EXPECT_EQ(palette.size(), 0);
    EXPECT_FALSE(ctrlShiftK.isAccepted() && palette.size() > 0);
    QKeyEvent ctrlB(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier);
    // The last argument marks the event as an auto-repeat, which toggles again like a first press.
    QKeyEvent ctrlBRepeat(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, QString(), true);
    QGuiApplication::sendEvent(&window, &ctrlB);
    QGuiApplication::sendEvent(&window, &ctrlBRepeat);
    EXPECT_EQ(toggle.size(), 2);
    shortcuts.setEnabled(false);
    QKeyEvent ctrlK(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QGuiApplication::sendEvent(&window, &ctrlK);
    EXPECT_EQ(palette.size(), 0);
    shortcuts.setEnabled(true);
    QKeyEvent ctrlK2(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QGuiApplication::sendEvent(&window, &ctrlK2);
    // Exactly one: the press made while disabled was dropped, not kept for later.
    EXPECT_EQ(palette.size(), 1);
}
