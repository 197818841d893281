#pragma once

#include "core/ui/form_state.h"
#include "core/utils/typed_number.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <optional>

namespace brovan {

// How a write ends, once its request is back: what its success shows and what follows.
struct WriteEnd {
    // Shown on success; nothing is shown when empty.
    QString success;
    // A local write: the sync is asked to send it now once it went through, also when the
    // page has closed meanwhile (its outbox row is queued either way), though not once
    // the write's session has ended.
    bool syncNow = false;
    // A translation key that words the failure as {error} (as "auto.save_failed" does);
    // the failure's own words when empty.
    QString failureKey;
    // The failure's own words; errorTextOf when not set.
    std::function<QString(std::exception_ptr)> wordFailure;
    // Busy stays on after a success: the page closes with it, and nothing may be sent
    // twice meanwhile.
    bool keepBusy = false;
    // Runs once the write went through, whether the page is still there or not: what
    // other screens hold of it (a cache to drop). It must not touch the controller.
    std::function<void()> afterSuccess;
    // Emitted as `saved(result)` on success, while the page is still there.
    std::optional<QVariant> saved;
    // Runs last on success, while the page is still there (before `saved`).
    std::function<void()> done;
};

// What every screen controller shares: one write at a time (`busy` refuses a second
// submit), the error of the last step, and the messages the page shows as snack bars
// (`notice` with the kind "success", "error" or "default"). A controller whose page
// has closed is gone with it, so nothing is shown after the page.
class FormController : public FormState {
    Q_OBJECT
    QML_ANONYMOUS
public:
    using FormState::FormState;

signals:
    void notice(const QString& text, const QString& kind);
    // The form reached its goal; the page closes with this result.
    void saved(const QVariant& result);

protected:
    void showError(const QString& text) { emit notice(text, QStringLiteral("error")); }
    void showSuccess(const QString& text) { emit notice(text, QStringLiteral("success")); }
    void showInfo(const QString& text) { emit notice(text, QStringLiteral("default")); }
    // True, with the shared refusal shown, when the signed-in user lacks the key: a
    // write checks it here as well as in its view, so what the server would refuse is
    // never sent nor reported as done.
    bool refuseWithout(const QString& permission);
    // The number typed in a field, checked against `rule` (an empty text stands for
    // `emptyValue`, and is refused when there is none); when it is refused, none, with the
    // reason shown as an error that names the field by `fieldName` (already in the
    // interface's language).
    std::optional<double> typedOrShown(const QString& text, NumberRule rule, const QString& fieldName,
        std::optional<double> emptyValue = std::nullopt);
    // The ready text of a failure: the server's or the connection's words for an
    // ApiError, the message of any other exception.
    static QString errorTextOf(std::exception_ptr error);

    // The write every form shares: busy on, the write awaited, its failure caught. Once
    // it is back, `end.afterSuccess` and the sync (`end.syncNow`) follow a success; then
    // a controller gone meanwhile (its page closed) is left alone, and the write's own
    // outcome is returned. Otherwise busy goes off (on a success, unless `end.keepBusy`)
    // and the failure is shown (worded by `end`, never blank) and false returned, or the
    // success is shown, `end.done` runs, `saved` is emitted when `end.saved` holds a
    // result, and true is returned. A lambda that fills a local of the caller is safe:
    // the caller awaits this. `write` gives the request's task (its result is dropped).
    // A write whose session ended on its way (a sign-out, another company, another
    // sign-in) shows nothing and runs neither `end.done` nor `saved`: busy goes off and
    // false is returned, so its caller follows nothing up in the session there is now.
    template <class Write>
    QCoro::Task<bool> runWrite(Write write, WriteEnd end)
    {
        return runWriteSteps(
            [write = std::move(write)]() mutable -> QCoro::Task<std::optional<QString>> {
                co_await write();
                co_return std::nullopt;
            },
            std::move(end));
    }
    // The same for a write that is refused in words of its own instead of throwing (its
    // task gives std::optional<QString>): a refusal's text is shown as it is, and counts
    // as a failure.
    template <class Write>
    QCoro::Task<bool> runRefusableWrite(Write write, WriteEnd end)
    {
        return runWriteSteps(std::move(write), std::move(end));
    }
    // A write's follow-up notice (a re-read that failed after it went through), if any.
    void showFollowUp(const std::optional<QString>& text)
    {
        if (text)
            showInfo(*text);
    }

private:
    QCoro::Task<bool> runWriteSteps(std::function<QCoro::Task<std::optional<QString>>()> write, WriteEnd end);
};

} // namespace brovan
