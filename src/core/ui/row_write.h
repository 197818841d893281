#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>

namespace brovan {

class FormController;

// A write pressed on a list's row (a status, a stage, a delete): awaited without holding
// the page busy, so the other rows stay usable. Its failure is shown in the words of
// `failureKey` (the failure as {error}), or in the failure's own words when the key is
// empty, while the page is there and the session and file it began under are still
// open; false when it failed, whatever its words.
// `wordFailure` gives the failure's own words (an area's own errors); the server's or
// the exception's words when not set. A failure that comes after its session ended is
// not shown.
QCoro::Task<bool> writeFromRow(FormController* page, QString failureKey, std::function<QCoro::Task<>()> write,
    std::function<QString(std::exception_ptr)> wordFailure = {});

} // namespace brovan
