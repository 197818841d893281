#include "core/ui/load_slot.h"

#include "core/access/access_control_provider.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"

#include <QPointer>

#include <stdexcept>

namespace brovan {

void LoadError::setFailure(std::exception_ptr failure, std::function<QString(std::exception_ptr)> words)
{
    m_text.clear();
    m_failure = std::move(failure);
    m_words = std::move(words);
}

QString LoadError::text() const
{
    if (!m_failure)
        return m_text;
    const QString words = m_words ? m_words(m_failure) : failureText(m_failure);
    // A failure is never taken for an answer, nor shown blank, for want of words.
    if (words.trimmed().isEmpty())
        return Localization::instance().t(QStringLiteral("app.failed_without_reason"));
    return words;
}

LanguageFollow::~LanguageFollow()
{
    QObject::disconnect(m_connection);
}

void LanguageFollow::follow(QObject* owner, std::function<void()> changed)
{
    QObject::disconnect(m_connection);
    if (changed)
        m_connection = QObject::connect(&Localization::instance(), &Localization::languageChanged, owner, std::move(changed));
}

QCoro::Task<> runLoad(QObject* owner, LoadSlot* slot, LoadSteps steps)
{
    QPointer<QObject> guard(owner);
    // The company's database this read began under: another company's answer never
    // reaches a screen that now shows the next one.
    const ScopeTicket scope(owner);
    const int run = ++slot->run;
    slot->loading = true;
    slot->error.clear();
    if (steps.changed)
        steps.changed();
    // Kept as what happened and worded when read, so it follows a switch of language.
    LoadError error;
    if (!steps.permission.isEmpty() && !AccessControlProvider::instance().can(steps.permission)) {
        error.setFailure(std::make_exception_ptr(std::runtime_error("no permission")),
            [](std::exception_ptr) { return Localization::instance().t(QStringLiteral("auto.no_permission")); });
    } else {
        try {
            co_await steps.fetch();
        } catch (...) {
            error.setFailure(std::current_exception(), steps.wordError);
        }
    }
    // The slot lives in the owner: it is read only once the owner is known to be there.
    if (!guard || run != slot->run)
        co_return;
    // Begun under a database that has been put away since: what was read is dropped
    // and what the screen held is cleared, as for a failure, without an error to show.
    const bool sameScope = scope.holdsScope();
    slot->loading = false;
    slot->error = sameScope ? error : LoadError();
    // An error shown is read again after a switch of language; none, nothing to tell.
    slot->language.follow(owner, slot->error.isEmpty() ? std::function<void()>() : steps.changed);
    if (steps.store)
        steps.store(sameScope && error.isEmpty());
    if (steps.changed)
        steps.changed();
}

} // namespace brovan
