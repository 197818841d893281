#include "features/auth/providers/auth_form_controller.h"

#include "core/l10n/localization.h"

namespace brovan {

void AuthFormController::setBusy(bool b)
{
    if (m_busy == b)
        return;
    m_busy = b;
    emit busyChanged();
}

void AuthFormController::showError(const QString& text)
{
    m_errorText = text;
    emit errorTextChanged();
    emit notice(text, false);
}

void AuthFormController::showSuccess(const QString& text)
{
    emit notice(text, true);
}

void AuthFormController::clearError()
{
    if (m_errorText.isEmpty())
        return;
    m_errorText.clear();
    emit errorTextChanged();
}

QString AuthFormController::t(const QString& key, const QVariantMap& args)
{
    return Localization::instance().t(key, args);
}

} // namespace brovan
