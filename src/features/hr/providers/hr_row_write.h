#pragma once

#include "core/ui/form_controller.h"
#include "features/hr/data/hr_errors.h"

#include <QCoroTask>
#include <QPointer>
#include <exception>

namespace brovan::hr_row_write {

// A write started from a row of a list (a decision, a status, a delete) that holds the
// page in no busy state: its failure is shown in the HR words while the page is still
// there, and the result says whether it went through. `write` gives the request's task.
template <class Write>
QCoro::Task<bool> showingFailure(QPointer<FormController> page, Write write)
{
    QString error;
    try {
        co_await write();
    } catch (...) {
        error = hrErrorMessage(std::current_exception());
    }
    if (page && !error.isEmpty())
        emit page->notice(error, QStringLiteral("error"));
    co_return error.isEmpty();
}

} // namespace brovan::hr_row_write
