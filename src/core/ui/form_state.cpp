/*
 * Holds a form's busy flag and last error; each error setter ends in setError, which compares the
 * words before and after to decide whether to signal.
 */
#include "core/ui/form_state.h"

#include "core/l10n/localization.h"
#include "core/network/keyed_failure.h"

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
    setError(LoadError(text));
}

void FormState::showErrorText(const QString& text)
{
    // Compared before setError replaces the error: setError tells nothing when the words stay the
    // same, so a repeat is signalled here.
    const bool same = m_error == text;
    setError(LoadError(text));
    if (same)
        emit errorTextChanged();
}

void FormState::setError(LoadError error)
{
    // Taken before the move, which overwrites the old error and its words.
    const QString before = m_error.text();
    m_error = std::move(error);
    // An error shown is read again after a switch of language; none, nothing to tell.
    m_language.follow(this, m_error.isEmpty() ? std::function<void()>() : [this] { emit errorTextChanged(); });
    if (m_error.text() != before)
        emit errorTextChanged();
}

void FormState::setErrorKey(const QString& key, const QVariantMap& args)
{
    // Nothing is thrown: the exception only carries the key and arguments to setFailure.
    setFailure(std::make_exception_ptr(keyedText<KeyedFailure>(key, args)));
}

void FormState::setFailure(std::exception_ptr failure, std::function<QString(std::exception_ptr)> words)
{
    LoadError error;
    error.setFailure(std::move(failure), std::move(words));
    setError(std::move(error));
}

QString FormState::t(const QString& key, const QVariantMap& args)
{
    return Localization::instance().t(key, args);
}

} // namespace brovan
