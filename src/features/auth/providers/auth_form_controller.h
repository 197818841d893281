#pragma once

#include "core/ui/form_state.h"

#include <QCoroTask>
#include <QString>
#include <functional>

namespace brovan {

// What every form of the sign-in screens shares: one server step at a time (`busy`
// refuses a second submit, Enter included), the error of the last step, and the
// messages the page shows as snack bars.
class AuthFormController : public FormState {
    Q_OBJECT
public:
    using FormState::FormState;

    // The primary action of the form's current step.
    Q_INVOKABLE virtual void submit() = 0;

signals:
    // A message for the page: an error, or a success (`success` true).
    void notice(const QString& text, bool success);
    // The form reached its goal (signed in, company created, set-up finished).
    void saved();

protected:
    void showError(const QString& text);
    void showSuccess(const QString& text);
    void clearError() { setErrorText(QString()); }
    // A code asked for by text message to the phone as typed (trimmed), as one step;
    // `sent` runs once it went out. A number with fewer than 11 digits (spaces, dashes
    // and a "+" aside) is no number a code can go to: its error is shown instead.
    QCoro::Task<> sendCode(QString typedPhone, QCoro::Task<> (*request)(QString phone), std::function<void()> sent);
    // A server step awaited: then, unless the page has closed meanwhile, the failure's
    // message is shown or `done` runs. The caller awaits it, so the step may fill the
    // caller's locals.
    QCoro::Task<> awaitStep(std::function<QCoro::Task<>()> step, std::function<void()> done);
    // The same as the whole of a form's step: busy on and the last error cleared first,
    // busy off last.
    QCoro::Task<> runStep(std::function<QCoro::Task<>()> step, std::function<void()> done);
};

} // namespace brovan
