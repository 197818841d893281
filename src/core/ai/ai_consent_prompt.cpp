#include "core/ai/ai_consent_prompt.h"

#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"

#include <QCoroSignal>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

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

QQuickItem* AiConsentPrompt::view() const
{
    for (QObject* o = parent(); o; o = o->parent())
        if (auto* item = qobject_cast<QQuickItem*>(o))
            return item;
    return nullptr;
}

bool AiConsentPrompt::viewOnScreen() const
{
    // A prompt made outside any view (C++ callers) has nothing to be hidden by.
    for (QObject* o = parent(); o; o = o->parent())
        if (auto* item = qobject_cast<QQuickItem*>(o))
            return item->isVisible() && item->window() && item->window()->isVisible();
    return true;
}

void AiConsentPrompt::followView()
{
    QQuickItem* item = view();
    if (!item)
        return;
    // The view left the screen while asking: nobody is there to answer.
    auto check = [this] {
        if (m_asking && !viewOnScreen())
            answer(false);
    };
    for (QQuickItem* i = item; i; i = i->parentItem()) {
        m_viewWatch << connect(i, &QQuickItem::visibleChanged, this, check);
        m_viewWatch << connect(i, &QQuickItem::windowChanged, this, check);
    }
    if (QQuickWindow* w = item->window())
        m_viewWatch << connect(w, &QWindow::visibleChanged, this, check);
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
    // A view that is not on screen cannot show the question.
    if (!viewOnScreen())
        co_return false;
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
        followView();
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
    if (snacks.hasHost() && !m_quietDecline)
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
    for (const auto& c : std::as_const(m_viewWatch))
        disconnect(c);
    m_viewWatch.clear();
    const std::shared_ptr<AiConsentAnswer> answer = std::move(m_answer);
    emit askingChanged();
    emit answered(agreed);
    if (answer)
        emit answer->given(agreed);
}

} // namespace brovan
