#include "core/ui/form_controller.h"

#include "core/network/api_error.h"

#include "core/access/access_control_provider.h"
#include "core/database/scope_ticket.h"
#include "core/sync/sync_provider.h"
#include "core/sync/status/sync_controller.h"

namespace brovan {

QString FormController::errorTextOf(std::exception_ptr error)
{
    return failureText(error);
}

bool FormController::refuseWithout(const QString& permission)
{
    if (AccessControlProvider::instance().can(permission))
        return false;
    showError(t(QStringLiteral("auto.no_permission")));
    return true;
}

std::optional<double> FormController::typedOrShown(
    const QString& text, NumberRule rule, const QString& fieldName, std::optional<double> emptyValue)
{
    const TypedNumber n = checkTypedNumber(text, rule, emptyValue);
    if (!n.ok())
        showError(n.error(fieldName));
    return n.value;
}

QCoro::Task<bool> FormController::runWriteSteps(
    std::function<QCoro::Task<std::optional<QString>>()> write, WriteEnd end)
{
    QPointer<FormController> guard(this);
    // The session the write goes out in: its answer is that session's alone.
    const SessionTicket session;
    setBusy(true);
    std::optional<QString> refusal;
    std::exception_ptr failure;
    try {
        refusal = co_await write();
    } catch (...) {
        failure = std::current_exception();
    }
    const bool ok = !failure && !refusal;
    if (ok) {
        if (end.afterSuccess)
            end.afterSuccess();
        // The sync there is now belongs to whoever works on now: a write of an ended
        // session waits in its outbox for its own company's next sync.
        if (end.syncNow && session)
            syncControllerProvider().syncNowFromView();
    }
    if (!guard)
        co_return ok;
    // Signed out, another company or another sign-in meanwhile: whoever works on now
    // hears nothing of it, and the page neither follows it up nor closes with it.
    if (!session) {
        setBusy(false);
        co_return false;
    }
    if (!ok || !end.keepBusy)
        setBusy(false);
    if (!ok) {
        QString words = refusal ? *refusal : (end.wordFailure ? end.wordFailure(failure) : errorTextOf(failure));
        // A failure always says something: one without words of its own is never a
        // blank notice.
        if (words.trimmed().isEmpty())
            words = t(QStringLiteral("app.failed_without_reason"));
        if (!end.failureKey.isEmpty() && !refusal)
            words = t(end.failureKey, {{QStringLiteral("error"), words}});
        showError(words);
        co_return false;
    }
    if (!end.success.isEmpty())
        showSuccess(end.success);
    if (end.done)
        end.done();
    if (guard && end.saved)
        emit saved(*end.saved);
    co_return true;
}

} // namespace brovan
