#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>

namespace brovan {

// One read that a screen shows while it runs: the number of its latest run (a newer run
// makes an older one's answer stale), whether it runs, and the error of the last run.
struct LoadSlot {
    int run = 0;
    bool loading = false;
    QString error;
};

// What one load of a slot needs. The lambdas that touch the owner (`store`, `changed`)
// run only while the owner is there; `fetch` may fill a local of the caller, who awaits
// the load.
struct LoadSteps {
    // The key the user needs; none when empty. Without it the load fails with the shared
    // "no permission" text and nothing is fetched.
    QString permission;
    // The read itself.
    std::function<QCoro::Task<>()> fetch;
    // The failure's words; the shared failure text when not set.
    std::function<QString(std::exception_ptr)> wordError;
    // Takes the answer (ok) or drops what was held (a failure), as the screen keeps it.
    std::function<void(bool ok)> store;
    // The owner's signal: emitted as the load starts and once as it ends.
    std::function<void()> changed;
};

// Runs one load into `slot`, a member of `owner`: loading on and the error cleared, the
// permission checked, the fetch awaited and its failure worded. An answer whose owner
// has gone, or that a newer load of the same slot has overtaken, is dropped; otherwise
// loading goes off, the error is kept, `store` takes the outcome and `changed` is
// emitted. A load whose company's database was put away meanwhile (a switch, a reset)
// ends as nothing read: `store(false)`, no error.
QCoro::Task<> runLoad(QObject* owner, LoadSlot* slot, LoadSteps steps);

} // namespace brovan
