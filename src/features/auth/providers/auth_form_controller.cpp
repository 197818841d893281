/*
 * Runs a form's server step and turns its outcome into what the page shows. A code request passes
 * its digit check, then goes through runStep, which sets the busy state around awaitStep, where
 * the exception or the success is sorted out. Nothing here tests busy, so the caller does that
 * before it starts a step.
 */
#include "features/auth/providers/auth_form_controller.h"

#include "core/utils/fmt.h"

#include <QPointer>
#include <exception>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

void AuthFormController::showError(const QString& text)
{
    showErrorText(text);
    emit notice(text, false);
}

void AuthFormController::showSuccess(const QString& text)
{
    emit notice(text, true);
}

QCoro::Task<> AuthFormController::sendCode(
    QString typedPhone, QCoro::Task<> (*request)(QString phone), std::function<void()> sent)
{
    // Typed on a Bengali keyboard the number is the same number: it is counted and
    // sent in ASCII digits, as the server reads it.
    const QString phone = Fmt::latinDigits(typedPhone.trimmed());
    int digits = 0;
    // For example, "01712-34567" has 10 digits and is refused, while "+880 1712-345678" has 13 and
    // passes. Counting leaves the phone itself as it is.
    for (const QChar c : phone)
        if (c >= u'0' && c <= u'9')
            ++digits;
    if (digits < 11) {
        showError(t(u"auto.signup_phone_invalid"_s));
        co_return;
    }
    co_await runStep([request, phone] { return request(phone); }, std::move(sent));
}

QCoro::Task<> AuthFormController::awaitStep(std::function<QCoro::Task<>()> step, std::function<void()> done)
{
    QPointer guard{this};
    std::optional<QString> failure;
    try {
        co_await step();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The form may have been destroyed during the await, so no member is touched, and done, which
    // may capture the form, is not called before this test.
    if (!guard)
        co_return;
    if (failure)
        showError(*failure);
    else
        done();
}

QCoro::Task<> AuthFormController::runStep(std::function<QCoro::Task<>()> step, std::function<void()> done)
{
    QPointer guard{this};
    setBusy(true);
    clearError();
    co_await awaitStep(std::move(step), std::move(done));
    if (guard)
        setBusy(false);
}

} // namespace brovan
