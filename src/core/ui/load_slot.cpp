#include "core/ui/load_slot.h"

#include "core/access/access_control_provider.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"

#include <QPointer>

namespace brovan {

QCoro::Task<> runLoad(QObject* owner, LoadSlot* slot, LoadSteps steps)
{
    QPointer<QObject> guard(owner);
    // The company's database this read began under: another company's answer never
    // reaches a screen that now shows the next one.
    const ScopeTicket scope(owner);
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
    // Begun under a database that has been put away since: what was read is dropped
    // and what the screen held is cleared, as for a failure, without an error to show.
    const bool sameScope = scope.holdsScope();
    slot->loading = false;
    slot->error = sameScope ? error : QString();
    if (steps.store)
        steps.store(sameScope && error.isEmpty());
    if (steps.changed)
        steps.changed();
}

} // namespace brovan
