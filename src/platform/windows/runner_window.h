#pragma once

// The runner's main window is found by these two texts: the single-instance check of a
// second start looks for the first start's window by them, and the file dialogs look
// for their owner the same way. Plain C++, no Windows headers: the Linux tests read it too.

namespace brovan::win32 {

// The window class the host program registers for its main window.
inline constexpr wchar_t runnerWindowClassName[] = L"BrovanBusinessRunnerWindow";
// The main window's title.
inline constexpr wchar_t runnerWindowTitle[] = L"Brovan Business";

} // namespace brovan::win32
