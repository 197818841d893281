#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

namespace brovan {

// Runs one export job and tells the user how it went through the window's snack bar:
// "export.preparing" while it runs (up to 60 s), then "export.saved_to" with the path
// (5 s, success colour) or the failure's message (5 s, destructive colour). A dismissed
// save dialog ends it silently, and so does a failure that comes after the session it
// was started in has ended. Never raises.
QCoro::Task<> runExport(std::function<QCoro::Task<QString>()> job);

} // namespace brovan
