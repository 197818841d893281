#include "core/ui/form_state.h"

#include "core/l10n/localization.h"
#include "core/utils/assign.h"

namespace brovan {

void FormState::setBusy(bool b)
{
    if (!assignIfChanged(m_busy, b))
        return;
    emit busyChanged();
}

void FormState::setErrorText(const QString& text)
{
    if (!assignIfChanged(m_errorText, text))
        return;
    emit errorTextChanged();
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
