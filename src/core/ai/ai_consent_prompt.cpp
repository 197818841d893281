#include "core/ai/ai_consent_prompt.h"

#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"

#include <QCoroSignal>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

AiConsentPrompt::AiConsentPrompt(QObject* parent)
    : QObject(parent)
{
}

AiConsentPrompt::~AiConsentPrompt()
{
    m_gone = true;
    if (m_asking && m_answer)
        emit m_answer->given(false);
}

QString AiConsentPrompt::blockedText(AiConsentScope scope)
{
    return Localization::instance().t(
        scope == AiConsentScope::voiceAssistant ? u"ai_consent.blocked_voice"_s : u"ai_consent.blocked_server"_s);
}

QCoro::Task<bool> AiConsentPrompt::ensureAiConsent(AiConsentScope scope)
{
    if (AiConsentStore::has(scope))
        co_return true;
    QPointer guard{this};
    // One question at a time. A feature that asks for another scope meanwhile waits
    // for that answer (which grants only its own scope), then asks its own question.
    while (m_asking && m_scope != scope) {
        const std::shared_ptr<AiConsentAnswer> other = m_answer;
        co_await qCoro(other.get(), &AiConsentAnswer::given);
        if (!guard || m_gone)
            co_return false;
        if (AiConsentStore::has(scope))
            co_return true;
    }
    if (!m_asking) {
        m_scope = scope;
        m_asking = true;
        m_answer = std::make_shared<AiConsentAnswer>();
        emit askingChanged();
    }
    // A second feature that asks for the same scope meanwhile waits for the same answer.
    const std::shared_ptr<AiConsentAnswer> answer = m_answer;
    const bool agreed = co_await qCoro(answer.get(), &AiConsentAnswer::given);
    if (!guard || m_gone)
        co_return false;
    if (agreed) {
        AiConsentStore::grant(scope);
        co_return true;
    }
    auto& snacks = SnackBus::instance();
    if (snacks.hasHost())
        snacks.show(blockedText(scope));
    co_return false;
}

void AiConsentPrompt::request(Scope scope)
{
    [](QPointer<AiConsentPrompt> self, AiConsentScope s) -> QCoro::Task<> {
        const bool allowed = co_await self->ensureAiConsent(s);
        if (self)
            emit self->decided(allowed);
    }(this, AiConsentScope(int(scope)));
}

void AiConsentPrompt::answer(bool agreed)
{
    if (!m_asking)
        return;
    m_asking = false;
    const std::shared_ptr<AiConsentAnswer> answer = std::move(m_answer);
    emit askingChanged();
    emit answered(agreed);
    if (answer)
        emit answer->given(agreed);
}

} // namespace brovan
