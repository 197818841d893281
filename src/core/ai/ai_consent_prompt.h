#pragma once

#include "core/ai/ai_consent_store.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickItem;

namespace brovan {

// The answer to one open question; it outlives the prompt that asked, so that a
// question whose view has gone is still answered (false).
class AiConsentAnswer final : public QObject {
    Q_OBJECT
signals:
    void given(bool agreed);
};

// Asks for consent before an AI feature starts (`ensureAiConsent`): true at once when it
// is stored for the scope; otherwise the consent dialog that the owning view shows
// (`AiConsentDialog`, bound to `asking`) decides. Agreeing stores the consent; declining
// stores nothing, says why the feature stays off, and the dialog comes again next time.
// A prompt whose view has gone, or is not on screen (hidden, out of its window), answers
// false: the view is the nearest item among the prompt's owners.
class AiConsentPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
    Q_PROPERTY(Scope scope READ scope NOTIFY askingChanged)
    // A view that asks only because the user turned consent on says nothing on a decline.
    Q_PROPERTY(bool quietDecline MEMBER m_quietDecline)
public:
    enum Scope { ServerAi = int(AiConsentScope::serverAi), VoiceAssistant = int(AiConsentScope::voiceAssistant) };
    Q_ENUM(Scope)

    explicit AiConsentPrompt(QObject* parent = nullptr);
    // A question still open when the view goes is answered false.
    ~AiConsentPrompt() override;

    bool asking() const { return m_asking; }
    Scope scope() const { return Scope(int(m_scope)); }

    // True when the feature may go on.
    QCoro::Task<bool> ensureAiConsent(AiConsentScope scope);
    // For views: the same, answered through `decided`.
    Q_INVOKABLE void request(Scope scope);
    // The dialog's answer: true for "agree"; any other way of closing it is false.
    Q_INVOKABLE void answer(bool agreed);

    // The "blocked" text of the scope, shown when consent is declined.
    static QString blockedText(AiConsentScope scope);

signals:
    void askingChanged();
    void answered(bool agreed);
    void decided(bool allowed);

private:
    QQuickItem* view() const;
    bool viewOnScreen() const;
    // Answers false when the view leaves the screen while the question is open.
    void followView();

    bool m_asking = false;
    QList<QMetaObject::Connection> m_viewWatch;
    bool m_gone = false;
    std::shared_ptr<AiConsentAnswer> m_answer; // of the open question
    AiConsentScope m_scope = AiConsentScope::serverAi;
    bool m_quietDecline = false;
};

} // namespace brovan
