// Asking for consent before an AI feature: stored consent goes on at once, the dialog's
// answer decides otherwise, and a declined or abandoned question stores nothing.
#include "core/network/session_test_env.h"

#include "core/ai/ai_consent_prompt.h"
#include "core/ai/ai_consent_store.h"
#include "core/ui/snack_bus.h"
#include "support/qml_harness.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace ai_consent_prompt_test {

class AiConsentPromptTest : public SessionTest {
protected:
    AiConsentPromptTest()
    {
        signIn();
        SnackBus::resetForTests();
        SnackBus::instance().attach(); // a window's snack bar is there
    }
    ~AiConsentPromptTest() override { SnackBus::resetForTests(); }

    // Starts the question and gives the task that waits for its answer.
    QCoro::Task<Outcome<bool>> ask(AiConsentPrompt& prompt, AiConsentScope scope)
    {
        return captureTask(prompt.ensureAiConsent(scope));
    }
};

TEST_F(AiConsentPromptTest, AnswerDecidesAndOnlyAgreeingIsRemembered)
{
    for (const AiConsentScope scope : {AiConsentScope::serverAi, AiConsentScope::voiceAssistant}) {
        AiConsentPrompt prompt;
        auto declined = ask(prompt, scope);
        ASSERT_TRUE(prompt.asking());
        EXPECT_EQ(int(prompt.scope()), int(scope));
        prompt.answer(false);
        EXPECT_EQ(QCoro::waitFor(std::move(declined)).value, false);
        EXPECT_FALSE(AiConsentStore::has(scope));
        EXPECT_EQ(SnackBus::instance().lastText(), AiConsentPrompt::blockedText(scope));

        auto agreed = ask(prompt, scope); // asked again: declining stored nothing
        ASSERT_TRUE(prompt.asking());
        prompt.answer(true);
        EXPECT_EQ(QCoro::waitFor(std::move(agreed)).value, true);
        EXPECT_TRUE(AiConsentStore::has(scope));

        SnackBus::resetForTests();
        SnackBus::instance().attach();
        EXPECT_EQ(run(prompt.ensureAiConsent(scope)).value, true); // stored: no question
        EXPECT_FALSE(prompt.asking());
        EXPECT_TRUE(SnackBus::instance().lastText().isEmpty());
    }
}

// Two features asking at once: the same scope shares one answer; another scope waits,
// is not granted by the first answer, and then gets its own question.
TEST_F(AiConsentPromptTest, ASecondScopeWaitsForItsOwnQuestion)
{
    AiConsentPrompt prompt;
    auto server = ask(prompt, AiConsentScope::serverAi);
    auto serverAgain = ask(prompt, AiConsentScope::serverAi);
    auto voice = ask(prompt, AiConsentScope::voiceAssistant);
    ASSERT_TRUE(prompt.asking());
    EXPECT_EQ(int(prompt.scope()), int(AiConsentScope::serverAi));

    prompt.answer(true);
    EXPECT_EQ(QCoro::waitFor(std::move(server)).value, true);
    EXPECT_EQ(QCoro::waitFor(std::move(serverAgain)).value, true);
    EXPECT_TRUE(AiConsentStore::has(AiConsentScope::serverAi));
    EXPECT_FALSE(AiConsentStore::has(AiConsentScope::voiceAssistant));
    ASSERT_TRUE(prompt.asking()); // the voice question, now its own
    EXPECT_EQ(int(prompt.scope()), int(AiConsentScope::voiceAssistant));

    prompt.answer(false);
    EXPECT_EQ(QCoro::waitFor(std::move(voice)).value, false);
    EXPECT_FALSE(AiConsentStore::has(AiConsentScope::voiceAssistant));
    EXPECT_FALSE(prompt.asking());
}

TEST_F(AiConsentPromptTest, AQuestionWhoseViewIsGoneAnswersFalse)
{
    auto prompt = std::make_unique<AiConsentPrompt>();
    auto pending = ask(*prompt, AiConsentScope::serverAi);
    ASSERT_TRUE(prompt->asking());
    prompt.reset();
    EXPECT_EQ(QCoro::waitFor(std::move(pending)).value, false);
    EXPECT_FALSE(AiConsentStore::has(AiConsentScope::serverAi));
    EXPECT_TRUE(SnackBus::instance().lastText().isEmpty());
}

// The view that asks is no longer on screen (hidden, taken out of its window, or its
// window hidden): no question is shown, and one that is open is answered false.
TEST_F(AiConsentPromptTest, AQuestionWhoseViewIsOffScreenAnswersFalse)
{
    enum class Away { HiddenBefore, HiddenWhileAsking, OutOfWindowWhileAsking, WindowHiddenWhileAsking };
    for (const Away away : {Away::HiddenBefore, Away::HiddenWhileAsking, Away::OutOfWindowWhileAsking,
             Away::WindowHiddenWhileAsking}) {
        QQuickWindow window;
        window.resize(200, 200);
        window.show();
        QQuickItem view(window.contentItem());
        AiConsentPrompt prompt(&view);
        if (away == Away::HiddenBefore)
            view.setVisible(false);
        auto pending = ask(prompt, AiConsentScope::serverAi);
        if (away != Away::HiddenBefore) {
            ASSERT_TRUE(prompt.asking()) << int(away);
            if (away == Away::HiddenWhileAsking)
                view.setVisible(false);
            else if (away == Away::OutOfWindowWhileAsking)
                view.setParentItem(nullptr);
            else
                window.hide();
        }
        EXPECT_FALSE(prompt.asking()) << int(away);
        EXPECT_EQ(QCoro::waitFor(std::move(pending)).value, false) << int(away);
        EXPECT_FALSE(AiConsentStore::has(AiConsentScope::serverAi));
    }
    // On screen, the question waits for its answer.
    QQuickWindow window;
    window.show();
    QQuickItem view(window.contentItem());
    AiConsentPrompt prompt(&view);
    auto pending = ask(prompt, AiConsentScope::serverAi);
    EXPECT_TRUE(prompt.asking());
    prompt.answer(true);
    EXPECT_EQ(QCoro::waitFor(std::move(pending)).value, true);
}

// The dialog opens for the question with the scope's texts, and its agree button answers.
TEST_F(AiConsentPromptTest, DialogShowsTheScopesServicesAndAnswers)
{
    auto engine = makeEngine();
    QQmlComponent c(engine.get());
    c.setData(R"(import QtQuick
        import QtQuick.Controls
        import Brovan
        ApplicationWindow {
            width: 900; height: 700
            property alias prompt: p
            property alias dialog: d
            AiConsentPrompt { id: p }
            AiConsentDialog { id: d; prompt: p }
        })", QUrl(u"inline.qml"_s));
    std::unique_ptr<QObject> window(c.create());
    ASSERT_TRUE(window) << c.errorString().toStdString();
    qobject_cast<QQuickWindow*>(window.get())->show(); // a question is asked only on screen
    auto* prompt = window->property("prompt").value<AiConsentPrompt*>();
    auto* dialog = window->property("dialog").value<QObject*>();
    QSignalSpy decided(prompt, &AiConsentPrompt::decided);
    prompt->request(AiConsentPrompt::VoiceAssistant);
    spinUntil([&] { return dialog->property("opened").toBool() || dialog->property("visible").toBool(); });
    EXPECT_TRUE(dialog->property("opened").toBool() || dialog->property("visible").toBool());
    EXPECT_TRUE(dialog->property("voice").toBool());
    QMetaObject::invokeMethod(dialog, "closeWith", Q_ARG(QVariant, QVariant(true)));
    ASSERT_TRUE(decided.wait(30000));
    EXPECT_TRUE(decided.at(0).at(0).toBool());
    EXPECT_TRUE(AiConsentStore::has(AiConsentScope::voiceAssistant));
}

} // namespace ai_consent_prompt_test
