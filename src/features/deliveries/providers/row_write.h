#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

namespace brovan {

class FormController;

// A write pressed on a list's row (a status, a stage, a delete): awaited without holding
// the page busy, so the other rows stay usable. Its failure is shown in the words of
// `failureKey` (the failure as {error}) while the page is there; false when it failed.
QCoro::Task<bool> writeFromRow(FormController* page, QString failureKey, std::function<QCoro::Task<>()> write);

} // namespace brovan
