#include "core/ui/form_controller.h"

#include "core/network/api_error.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"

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

void FormController::setBusy(bool b)
{
    if (m_busy == b)
        return;
    m_busy = b;
    emit busyChanged();
}

void FormController::setErrorText(const QString& text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

QString FormController::t(const QString& key, const QVariantMap& args)
{
    return Localization::instance().t(key, args);
}

} // namespace brovan
