/*
 * Holds a sign-in back while an earlier session has unsent changes: startSignIn raises the count,
 * and either answer sets it to zero again.
 */
#include "features/auth/providers/unsent_warning_form.h"

#include "core/utils/assign.h"
#include "features/auth/providers/sign_in_flow.h"

#include <QPointer>

namespace brovan {

void UnsentWarningForm::setUnsentCount(int n)
{
    if (!assignIfChanged(m_unsentCount, n))
        return;
    emit unsentCountChanged();
}

void UnsentWarningForm::confirmUnsent()
{
    setUnsentCount(0);
    signInConfirmed();
}

void UnsentWarningForm::cancelUnsent()
{
    setUnsentCount(0);
}

QCoro::Task<bool> UnsentWarningForm::startSignIn(bool confirmed)
{
    setBusy(true);
    clearError();
    if (confirmed)
        co_return true;
    // The form can be destroyed during the count, so no member is touched after it until the guard
    // is checked.
    QPointer guard{this};
    const int n = co_await SignInFlow::unsentBeforeSignIn();
    if (!guard)
        co_return false;
    if (n > 0) {
        setUnsentCount(n);
        setBusy(false);
        co_return false;
    }
    co_return true;
}

} // namespace brovan
