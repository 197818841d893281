// Dictation on the quick entry screen, opened in a window as the program opens it, with
// the scripted recognizer: the microphone shows only when the recognizer is there, the
// words heard so far show while it listens, the final words join the typed text and are
// never sent, an error or the recognizer's own end only closes the microphone, and a
// recognizer that is missing or goes away leaves the typed line. Beside it, the field
// and the ways a sentence goes from the screen: typed, an example chip, a draft.
#include "core/ai/ai_consent_store.h"
#include "core/l10n/localization.h"
#include "core/network/api_config.h"
#include "features/ai/data/quick_entry_repository.h"
#include "features/ai/providers/quick_entry_controller.h"
#include "features/inventory/catalogue_test_env.h"
#include "platform/speech_recognizer.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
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
    static void collect(QQuickItem* at, const QString& name, QList<QQuickItem*>& out)
    {
        if (at->objectName() == name)
            out << at;
        for (QQuickItem* child : at->childItems())
            collect(child, name, out);
    }
    QList<QQuickItem*> items(const char* name)
    {
        QList<QQuickItem*> out;
        collect(screen, QString::fromLatin1(name), out);
        return out;
    }
    // The sentence of the last parse request.
    QString lastParsed()
    {
        QString text;
        for (const auto& r : server.requests())
            if (r.path == "/api/ai/parse-entry")
                text = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value(u"text"_s).toString();
        return text;
    }
    std::vector<QuickEntryDraft> drafts() { return test::wait(database->select(database->quickEntryDrafts())); }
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

// A chip sends its own example sentence, a draft its text; after consent the field
// empties whichever way the sentence came, and while one is out nothing goes and the
// typed text stays.
TEST_F(QuickEntryDictation, ChipsAndDraftsSendTheirSentenceAndEmptyTheField)
{
    // An example is a sentence to send, not a field's hint ("e.g. ..."): in each language
    // none starts with the hint's leading word.
    for (const QString& lang : {u"en"_s, u"bn"_s}) {
        test::LanguageScope in(lang);
        const QString hintWord = tx(u"auto.example_rice_sale"_s).section(u' ', 0, 0);
        QuickEntryController probe;
        ASSERT_EQ(probe.examples().size(), 3);
        for (const QString& example : probe.examples())
            EXPECT_FALSE(example.startsWith(hintWord)) << lang.toStdString() << ": " << example.toStdString();
    }

    open();
    const QList<QQuickItem*> chips = items("exampleChip");
    ASSERT_EQ(chips.size(), 3);
    input->setProperty("text", u"half typed"_s);
    QMetaObject::invokeMethod(chips.at(1), "clicked");
    ASSERT_TRUE(test::spinUntil([&] { return parses() == 1 && !ctl->busy(); }));
    EXPECT_EQ(lastParsed(), tx(u"auto.example_shop_rent"_s));
    EXPECT_EQ(field(), QString());

    // A sentence is out: a chip or a draft sends nothing and the typed text stays.
    test::wait(QuickEntryRepository::forCurrentDatabase().saveDraft(u"Received 500 taka from Karim"_s));
    ASSERT_TRUE(test::spinUntil([&] { return item("draftResend") != nullptr; }));
    standIn.inject({"POST", "/ai/parse-entry", 0, {}, 600, false, 1});
    ctl->send(u"Hello"_s);
    ASSERT_TRUE(ctl->busy());
    input->setProperty("text", u"keep me"_s);
    QMetaObject::invokeMethod(items("exampleChip").at(0), "clicked");
    QMetaObject::invokeMethod(item("draftResend"), "clicked");
    test::spinFor(50);
    EXPECT_EQ(field(), u"keep me"_s);
    ASSERT_TRUE(test::spinUntil([&] { return !ctl->busy(); }));
    EXPECT_EQ(parses(), 2) << "only the sentence already out went";
    EXPECT_EQ(drafts().size(), 1u);

    // Unreachable, the resent draft stays the one draft and the chat says it is kept.
    const QString url = ApiConfig::serverUrl();
    ApiConfig::setServerUrl(u"http://127.0.0.1:9"_s);
    QMetaObject::invokeMethod(item("draftResend"), "clicked");
    const QString kept = u"📡 "_s + tx(u"auto.offline_saved_as_draft"_s);
    ASSERT_TRUE(test::spinUntil([&] { return !ctl->busy() && ctl->messages().last().toMap().value(u"text"_s) == kept; }));
    ApiConfig::setServerUrl(url);
    EXPECT_EQ(field(), QString()) << "a draft's sentence empties the field as a typed one does";
    EXPECT_EQ(drafts().size(), 1u);

    // Answered, the draft goes.
    input->setProperty("text", u"typed again"_s);
    QMetaObject::invokeMethod(item("draftResend"), "clicked");
    ASSERT_TRUE(test::spinUntil([&] { return parses() == 3 && !ctl->busy(); }));
    EXPECT_EQ(lastParsed(), u"Received 500 taka from Karim"_s);
    EXPECT_EQ(field(), QString());
    EXPECT_TRUE(drafts().empty());
}

// A new message adds its row and leaves the rows already there: a card the user is
// editing stays the same card, with what was typed in it.
TEST_F(QuickEntryDictation, ANewMessageLeavesTheCardBeingEdited)
{
    open();
    // Every row holds a card item; only a card's row gives it its controller.
    const auto shownCard = [&]() -> QQuickItem* {
        for (QQuickItem* c : items("entryConfirmCard"))
            if (c->property("ctl").value<EntryCardController*>())
                return c;
        return nullptr;
    };
    ctl->send(u"Sold rice to Rahim for 120 taka"_s);
    ASSERT_TRUE(test::spinUntil([&] { return !ctl->busy() && shownCard() != nullptr; }));
    QPointer<QQuickItem> card = shownCard();
    auto* cardCtl = card->property("ctl").value<EntryCardController*>();
    cardCtl->setAmount(u"100"_s);
    const int rows = ctl->messageModel()->rowCount();

    ctl->send(u"How much is due?"_s);
    ASSERT_TRUE(test::spinUntil([&] { return !ctl->busy() && ctl->messageModel()->rowCount() == rows + 2; }));
    test::spinFor(100);
    ASSERT_FALSE(card.isNull()) << "the card's row was made again";
    EXPECT_EQ(shownCard(), card.data());
    EXPECT_EQ(cardCtl->amountText(), u"100"_s);
}

} } // namespace brovan::quick_entry_dictation_test
