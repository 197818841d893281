#include "core/ui/load_slot.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"

#include <QPointer>

namespace brovan {

QCoro::Task<> runLoad(QObject* owner, LoadSlot* slot, LoadSteps steps)
{
    QPointer<QObject> guard(owner);
    const int run = ++slot->run;
    slot->loading = true;
    slot->error.clear();
    if (steps.changed)
        steps.changed();
    QString error;
    if (!steps.permission.isEmpty() && !AccessControlProvider::instance().can(steps.permission)) {
        error = Localization::instance().t(QStringLiteral("auto.no_permission"));
    } else {
        try {
            co_await steps.fetch();
        } catch (...) {
            error = steps.wordError ? steps.wordError(std::current_exception()) : failureText(std::current_exception());
            // A failure is never taken for an answer, nor shown blank, for want of words.
            if (error.trimmed().isEmpty())
                error = Localization::instance().t(QStringLiteral("app.failed_without_reason"));
        }
    }
    // The slot lives in the owner: it is read only once the owner is known to be there.
    if (!guard || run != slot->run)
        co_return;
    slot->loading = false;
    slot->error = error;
    if (steps.store)
        steps.store(error.isEmpty());
    if (steps.changed)
        steps.changed();
}

} // namespace brovan
