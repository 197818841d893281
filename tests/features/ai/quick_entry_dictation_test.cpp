// Dictation on the quick entry screen, opened in a window as the program opens it, with
// the scripted recognizer: the microphone shows only when the recognizer is there, the
// words heard so far show while it listens, the final words join the typed text and are
// never sent, an error or the recognizer's own end only closes the microphone, and a
// recognizer that is missing or goes away leaves the typed line.
#include "core/ai/ai_consent_store.h"
#include "core/l10n/localization.h"
#include "features/ai/providers/quick_entry_controller.h"
#include "features/inventory/catalogue_test_env.h"
#include "platform/speech_recognizer.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace quick_entry_dictation_test {

QString tx(const QString& key)
{
    return Localization::instance().t(key, {});
}

class QuickEntryDictation : public test::CatalogueTest {
protected:
    void SetUp() override
    {
        test::CatalogueTest::SetUp();
        Localization::instance().loadBundled();
        AiConsentStore::grant(AiConsentScope::serverAi);
        recognizer = std::make_shared<FakeSpeechRecognizer>();
        setSpeechRecognizerForTests(recognizer);
    }
    void TearDown() override
    {
        closeScreen();
        setSpeechRecognizerForTests({});
        test::CatalogueTest::TearDown();
    }
    void open()
    {
        engine = test::makeEngine();
        window = test::makeProgramWindow(*engine);
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"QuickEntryScreen"_s));
        ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        view = std::move(load.object);
        screen = qobject_cast<QQuickItem*>(view.get());
        ASSERT_TRUE(screen);
        screen->setParentItem(window->contentItem());
        screen->setSize({900, 700});
        window->resize(900, 700);
        window->show();
        test::spinFor(100);
        ctl = screen->findChild<QuickEntryController*>();
        mic = item("quickEntryMic");
        input = item("quickEntryInput");
        partial = item("quickEntryPartial");
        ASSERT_TRUE(ctl && mic && input && partial);
    }
    void closeScreen()
    {
        view.reset();
        window.reset();
        engine.reset();
        screen = nullptr;
    }
    QQuickItem* item(const char* name) { return test::findItemNamed(screen, QString::fromLatin1(name)); }
    void tapMic() { QMetaObject::invokeMethod(mic, "clicked"); }
    QString field() const { return input->property("text").toString(); }
    QString hint() const { return input->property("placeholderText").toString(); }
    int parses()
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path == "/api/ai/parse-entry" ? 1 : 0;
        return n;
    }

    std::shared_ptr<FakeSpeechRecognizer> recognizer;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;
    QQuickItem* screen = nullptr;
    QuickEntryController* ctl = nullptr;
    QQuickItem* mic = nullptr;
    QQuickItem* input = nullptr;
    QQuickItem* partial = nullptr;
    test::LanguageScope language{u"en"_s};
};

TEST_F(QuickEntryDictation, HeardWordsShowAndTheFinalOnesJoinTheFieldUnsent)
{
    open();
    EXPECT_TRUE(ctl->speechAvailable());
    EXPECT_TRUE(mic->isVisible());
    EXPECT_FALSE(item("quickEntryNoSpeech")->isVisible());
    EXPECT_EQ(hint(), tx(u"auto.example_rice_sale"_s));

    tapMic();
    ASSERT_TRUE(ctl->listening());
    EXPECT_TRUE(recognizer->isListening());
    EXPECT_EQ(recognizer->locales, QStringList{u"bn_BD"_s});
    EXPECT_EQ(recognizer->lastPauseMs, 0) << "the recognizer's own limits end an utterance";
    EXPECT_EQ(hint(), tx(u"auto.listening_ellipsis"_s));
    EXPECT_FALSE(partial->isVisible()) << "nothing heard yet";

    // The words so far, above the row; only the microphone button pulses.
    recognizer->emitResult(u"রহিমকে দুই"_s);
    test::spinFor(400);
    EXPECT_TRUE(partial->isVisible());
    EXPECT_EQ(partial->property("text").toString(), u"রহিমকে দুই"_s);
    EXPECT_GT(mic->scale(), 1.0);
    EXPECT_EQ(input->scale(), 1.0);
    EXPECT_EQ(mic->parentItem()->scale(), 1.0);

    // The final words go after the typed text and one space; nothing is sent.
    input->setProperty("text", u"আজ"_s);
    recognizer->emitResult(u"  রহিমকে দুই কেজি চাল বিক্রি  "_s, true);
    EXPECT_EQ(field(), u"আজ রহিমকে দুই কেজি চাল বিক্রি"_s);
    EXPECT_FALSE(ctl->listening());
    EXPECT_FALSE(partial->isVisible());
    EXPECT_EQ(mic->scale(), 1.0);
    EXPECT_EQ(hint(), tx(u"auto.example_rice_sale"_s));

    // Into an empty field the words go alone; a final result of nothing changes nothing.
    input->setProperty("text", QString());
    tapMic();
    recognizer->emitResult(u"চাল"_s, true);
    EXPECT_EQ(field(), u"চাল"_s);
    tapMic();
    recognizer->emitResult(u"   "_s, true);
    EXPECT_EQ(field(), u"চাল"_s);
    EXPECT_FALSE(ctl->listening());

    // Tapped while listening, the microphone closes and the recognizer stops.
    tapMic();
    const int stops = recognizer->stopCalls;
    tapMic();
    EXPECT_EQ(recognizer->stopCalls, stops + 1);
    EXPECT_FALSE(ctl->listening());
    EXPECT_FALSE(recognizer->isListening());

    // The recognizer's error and its own end of listening close the microphone and no
    // more; a status that is no end leaves it open.
    tapMic();
    recognizer->emitStatus(u"listening"_s);
    EXPECT_TRUE(ctl->listening());
    recognizer->emitError(u"error_no_match"_s);
    EXPECT_FALSE(ctl->listening());
    EXPECT_TRUE(mic->isVisible());
    for (const QString& end : {u"done"_s, u"notListening"_s}) {
        tapMic();
        recognizer->emitResult(u"চাল"_s);
        EXPECT_TRUE(partial->isVisible());
        recognizer->emitStatus(end);
        EXPECT_FALSE(ctl->listening()) << end.toStdString();
        EXPECT_FALSE(partial->isVisible());
    }
    EXPECT_EQ(field(), u"চাল"_s);
    EXPECT_TRUE(ctl->messages().isEmpty());
    EXPECT_EQ(parses(), 0);
    EXPECT_EQ(recognizer->locales.size(), 7);

    // Closing the screen while it listens stops the recognizer.
    tapMic();
    const int before = recognizer->stopCalls;
    closeScreen();
    EXPECT_EQ(recognizer->stopCalls, before + 1);
}

TEST_F(QuickEntryDictation, EachDictationTakesTheRecognizerBackFromTheAssistant)
{
    open();
    // The assistant listened in between and left its own handlers in the shared recognizer.
    int assistantStatuses = 0;
    ASSERT_TRUE(test::wait(recognizer->initialize([](const QString&) { }, [&](const QString&) { ++assistantStatuses; })));
    tapMic();
    recognizer->emitStatus(u"done"_s);
    EXPECT_FALSE(ctl->listening());
    EXPECT_EQ(assistantStatuses, 0) << "the screen's end of listening went to the assistant";
}

TEST_F(QuickEntryDictation, WithoutARecognizerTheTypedLineIsOffered)
{
    for (const auto init : {FakeSpeechRecognizer::Init::Unavailable, FakeSpeechRecognizer::Init::Throws}) {
        recognizer->init = init;
        open();
        EXPECT_FALSE(ctl->speechAvailable());
        EXPECT_FALSE(mic->isVisible());
        EXPECT_TRUE(item("quickEntryNoSpeech")->isVisible());
        EXPECT_EQ(hint(), tx(u"auto.example_rice_sale"_s));
        tapMic(); // cannot be reached from the view; even so it opens nothing
        EXPECT_FALSE(ctl->listening());
        EXPECT_TRUE(recognizer->locales.isEmpty());
        closeScreen();
    }

    // There when the screen opened, gone at the tap: the microphone goes, the field
    // takes the keyboard.
    for (const auto init : {FakeSpeechRecognizer::Init::Unavailable, FakeSpeechRecognizer::Init::Throws}) {
        recognizer->init = FakeSpeechRecognizer::Init::Available;
        open();
        ASSERT_TRUE(mic->isVisible());
        recognizer->init = init;
        tapMic();
        EXPECT_FALSE(ctl->listening());
        EXPECT_FALSE(ctl->speechAvailable());
        EXPECT_FALSE(mic->isVisible());
        EXPECT_TRUE(input->hasFocus());
        EXPECT_EQ(hint(), tx(u"auto.example_rice_sale"_s));
        EXPECT_TRUE(recognizer->locales.isEmpty());
        closeScreen();
    }
}

} } // namespace brovan::quick_entry_dictation_test
