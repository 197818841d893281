#include "core/ui/form_state.h"

#include "core/l10n/localization.h"

namespace brovan {

void FormState::setBusy(bool b)
{
    if (m_busy == b)
        return;
    m_busy = b;
    emit busyChanged();
}

void FormState::setErrorText(const QString& text)
{
    if (m_errorText != text)
        showErrorText(text);
}

void FormState::showErrorText(const QString& text)
{
    m_errorText = text;
    emit errorTextChanged();
}

QString FormState::t(const QString& key, const QVariantMap& args)
{
    return Localization::instance().t(key, args);
}

} // namespace brovan
