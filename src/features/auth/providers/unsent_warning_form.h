#pragma once

#include "features/auth/providers/auth_form_controller.h"

#include <QCoroTask>

namespace brovan {

// A form that signs a user in (the login, the signup): changes of an earlier session
// that were never sent would go with the next company's data, so before the sign-in the
// user is warned and decides. While the warning is up, `unsentCount` says how many
// changes wait.
class UnsentWarningForm : public AuthFormController {
    Q_OBJECT
    Q_PROPERTY(int unsentCount READ unsentCount NOTIFY unsentCountChanged)
public:
    using AuthFormController::AuthFormController;

    int unsentCount() const { return m_unsentCount; }
    // The answer to the warning: the sign-in goes ahead without asking again, or not.
    Q_INVOKABLE void confirmUnsent();
    Q_INVOKABLE void cancelUnsent();

signals:
    void unsentCountChanged();

protected:
    // The sign-in the warning held back, asked again as confirmed.
    virtual void signInConfirmed() = 0;
    void setUnsentCount(int n);
    // The start of a sign-in: busy on and the last error cleared, then, unless
    // `confirmed`, the unsent changes counted. False when the sign-in must wait for the
    // user's answer (the warning is then up and busy off again) or the page has closed
    // meanwhile.
    QCoro::Task<bool> startSignIn(bool confirmed);

private:
    int m_unsentCount = 0;
};

} // namespace brovan
