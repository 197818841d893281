// The view walk's checks of what a screen shows: texts in the other script than the
// interface language (record data and allowed words aside) and figures cut by their
// own box. Each case is a small window the check must pass or fail.
#include "support/qml_harness.h"
#include "support/test_platform.h"
#include "support/view_checks.h"
#include "core/ui/software_fills.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Holds one snippet of QML in a window that is really shown, because the checks read laid-out
// items and ReadCheck also takes a picture. Members are destroyed in reverse order, so the root
// goes first, then the window, and the engine last. Keep that order: QML objects must not outlive
// the engine that made them.
struct Shown {
    std::unique_ptr<QQmlEngine> engine = makeEngine();
    QQuickWindow window;
    // Sole owner of the created object. The constructor gives the item only a visual parent, which
    // in Qt Quick does not pass ownership, so the window does not delete it a second time.
    std::unique_ptr<QObject> root;

    // EXPECT is used because gtest's ASSERT macros return from the function and cannot stand in a
    // constructor. A snippet that does not load is therefore reported, but the test body still
    // runs, over an empty window.
    explicit Shown(const QByteArray& qml)
    {
        QQmlComponent c(engine.get());
        c.setData("import QtQuick\nimport QtQuick.Controls\n" + qml, QUrl(u"file:///check.qml"_s));
        root.reset(c.create());
        EXPECT_TRUE(root) << c.errorString().toStdString();
        // Only below the content item is the item drawn and reachable from where the checks start.
        // A failed load leaves the root null; the cast then gives null too and the step is
        // skipped.
        if (auto* item = qobject_cast<QQuickItem*>(root.get()))
            item->setParentItem(window.contentItem());
        // Sized before it is shown, so the first layout already has the final size. ReadCheck's
        // white ground is written as 600 by 300 to match; change both together, or its picture
        // gets a strip of another ground.
        window.resize(600, 300);
        window.show();
        // Showing a window only asks the platform for it. Waiting for the exposure means the
        // checks do not start on a window that has yet to appear.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

// One row of the table below: a snippet, the language its page is judged in, and the verdict
// expected of the check.
struct LanguageCase {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique there and hold only ASCII letters, digits and underscores, or gtest refuses
    // it.
    const char* name;
    // Passed to the check as the page's language, "en" or "bn". The test does not switch the
    // program's own language, so a snippet has to spell out its text in the script it wants
    // judged.
    const char* language;
    const char* qml;
    // Says only whether the check reports something at all. Neither the number of faults nor their
    // wording is compared, so a snippet should hold a single reason to fail.
    bool faulty;
};

// Carries the parameter and nothing else. The plain TESTs further down use the same suite name
// without a clash, since the instantiated suite is called Texts/LanguageCheck.
class LanguageCheck : public ::testing::TestWithParam<LanguageCase> { };

// Runs once for each row of the table: shows the snippet, gathers one fixed set of record words,
// and compares whether faults were found with what the row expects.
TEST_P(LanguageCheck, FindsTextsInTheOtherScript)
{
    // Declared before the window so that it is set up first and, locals being destroyed in reverse
    // order, outlives the window and its engine.
    TestPlatform platform;
    Shown s(GetParam().qml);
    // The same records serve every row, so a value changed for one case can turn another. A
    // snippet's text counts as record data only through what is added here.
    RecordWords records;
    // The values are picked for their length and form. The shelf "12" may stand alone but not in
    // 'তাক 12'; the amount "12000" is a fault inside a line while the longer cheque number
    // "552190" is not; "on_hold" sits under a status key and must still be reported. The narration
    // supplies INV-NB-1001, so INV-NB-1002 stays a fault, and the nested items list supplies a
    // product name one level down.
    records.addJson(QJsonObject{{u"name"_s, u"আটা ১ কেজি"_s}, {u"invoiceNumber"_s, u"INV-Q00901"_s},
        {u"orderDate"_s, u"2026-12-18"_s}, {u"status"_s, u"on_hold"_s}, {u"phone"_s, u"01711000000"_s}, {u"shelf"_s, u"12"_s}, {u"version"_s, u"1.5.9+45"_s}, {u"chequeNumber"_s, u"552190"_s}, {u"amount"_s, u"12000"_s}, {u"packing"_s, u"24 pcs"_s}, {u"narration"_s, u"Sale INV-NB-1001"_s}, {u"items"_s, QJsonArray{QJsonObject{{u"productName"_s, u"Mustard oil 5L"_s}}}}});
    // The last argument is the list of words allowed on a page of either language. It holds bKash
    // alone, which the AllowedWordInBengali row relies on.
    const QStringList faults = languageFaults(s.window.contentItem(), QString::fromLatin1(GetParam().language), records, {u"bKash"_s});
    // Both sides are booleans: a row marked false that yields one fault compares true with false
    // and fails, printing the faults found. A row marked true that yields none prints an empty
    // message, so look at its snippet.
    EXPECT_EQ(!faults.isEmpty(), GetParam().faulty) << faults.join(u'\n').toStdString();
}

// Many rows differ from a neighbour in one property, so read them in groups. The walkTyped
// property marks a field's text as entered by the user. Typed '1120' passes in a plain field, is a
// fault once inputMethodHints make it a number box, and a typed '1234' passes again where echoMode
// masks it. Without walkTyped the same kind of figure is the program's own text and a fault. When
// adding a rule, add both the row that fails and its nearest neighbour that passes.
INSTANTIATE_TEST_SUITE_P(Texts, LanguageCheck,
    ::testing::Values(LanguageCase{"EnglishLabel", "en", "Text { text: 'Welcome back' }", false},
        LanguageCase{"BengaliLabelInEnglish", "en", "Text { text: 'মালিক' }", true},
        LanguageCase{"BengaliDigitsInEnglish", "en", "Text { text: 'Total ১২৩' }", true},
        LanguageCase{"UploadLineInEnglish", "en", "Text { text: '↑ 1 আপলোড' }", true},
        LanguageCase{"BengaliRecordInEnglish", "en", "Text { text: 'আটা ১ কেজি × 2' }", false},
        LanguageCase{"EnglishLabelInBengali", "bn", "Text { text: 'Welcome Back!' }", true},
        LanguageCase{"RawStatusInBengali", "bn", "Text { text: 'on_hold' }", true},
        LanguageCase{"LatinCountInBengali", "bn", "Text { text: 'চালান 15' }", true},
        LanguageCase{"RecordCodeInBengali", "bn", "Text { text: 'INV-Q00901 · ৳১২০' }", false},
        LanguageCase{"RecordDayInLatinDigitsInBengali", "bn", "Text { text: 'INV-Q00901 · 2026-12-18' }", true},
        // A record's Bengali name in its own box of a two-name editor, on an English page.
        LanguageCase{"BengaliNameBoxOfATwoNameEditorInEnglish", "en", "TextField { property string textLanguage: 'bn'; width: 200; text: 'বাজার রোড' }", false},
        LanguageCase{"EnglishTextInTheBengaliNameBox", "en", "TextField { property string textLanguage: 'bn'; width: 200; text: 'Bazar road' }", true},
        LanguageCase{"BengaliNameInAPlainBoxInEnglish", "en", "TextField { width: 200; text: 'বাজার রোড' }", true},
        LanguageCase{"DocumentNumberOfANarrationBesideItsWordInBengali", "bn", "Text { text: 'বিক্রয় INV-NB-1001' }", false},
        LanguageCase{"DocumentNumberNoRecordHoldsInBengali", "bn", "Text { text: 'বিক্রয় INV-NB-1002' }", true},
        LanguageCase{"RecordDayInBengali", "bn", "Text { text: 'INV-Q00901 · ১৮-১২-২০২৬' }", false},
        LanguageCase{"RecordDayInEnglish", "en", "Text { text: 'INV-Q00901 · 18-12-2026' }", false},
        LanguageCase{"RecordNameInBengali", "bn", "Label { text: 'Mustard oil 5L' }", false},
        LanguageCase{"AllowedWordInBengali", "bn", "Text { text: 'bKash দিয়ে' }", false},
        LanguageCase{"BengaliLabel", "bn", "Text { text: 'স্বাগতম' }", false},
        LanguageCase{"RichTextTagsAreNoWords", "bn", "Text { textFormat: Text.StyledText; text: '<b>মোট</b>' }", false},
        LanguageCase{"HiddenTextIsNotShown", "bn", "Text { visible: false; text: 'VAT' }", false},
        LanguageCase{"TransparentTextIsNotShown", "bn", "Item { opacity: 0; Text { text: 'VAT' } }", false},
        LanguageCase{"IconLigatureIsNoWord", "bn", "Text { font.family: 'Material Icons'; text: 'chevron_left' }", false},
        LanguageCase{"TypedTextIsTheUsers", "bn", "TextField { property bool walkTyped: true; width: 200; text: 'typed by hand' }", false},
        // What the program fills into a field open to typing is its own text, not the user's.
        LanguageCase{"FilledWordsInATypableField", "bn", "TextField { width: 300; text: 'Walk-in customer' }", true},
        LanguageCase{"FilledTimeInATypableField", "bn", "TextField { width: 200; text: '09:00' }", true},
        LanguageCase{"FilledDayInATypableField", "bn", "TextField { width: 200; text: '2026-12-18' }", true},
        LanguageCase{"FilledRecordNameInATypableField", "bn", "TextField { width: 300; text: 'Mustard oil 5L' }", false},
        LanguageCase{"SuggestedAmountInLatinDigits", "bn", "TextField { width: 200; text: '1120.00' }", true},
        LanguageCase{"SuggestedAmountInBengaliDigits", "bn", "TextField { width: 200; text: '১,১২০.০০' }", false},
        LanguageCase{"AmountTypedByHand", "bn", "TextField { property bool walkTyped: true; width: 200; text: '1120' }", false},
        LanguageCase{"AmountTypedIntoANumberBox", "bn",
            "TextField { property bool walkTyped: true; inputMethodHints: Qt.ImhFormattedNumbersOnly; width: 200; text: '1120' }", true},
        LanguageCase{"BengaliAmountTypedIntoANumberBox", "bn",
            "TextField { property bool walkTyped: true; inputMethodHints: Qt.ImhDigitsOnly; width: 200; text: '১১২০' }", false},
        LanguageCase{"WordTypedIntoANumberBox", "bn",
            "TextField { property bool walkTyped: true; inputMethodHints: Qt.ImhDigitsOnly; width: 200; text: 'two' }", false},
        LanguageCase{"WordFilledIntoANumberBox", "bn", "TextField { inputMethodHints: Qt.ImhDigitsOnly; width: 200; text: 'two' }", true},
        LanguageCase{"RecordFigureInANumberBox", "bn",
            "TextField { inputMethodHints: Qt.ImhFormattedNumbersOnly; width: 200; text: '00901' }", true},
        LanguageCase{"RecordPhoneInATextBox", "bn", "TextField { width: 200; text: '01711000000' }", false},
        LanguageCase{"PartOfARecordCodeInATextBox", "bn", "TextField { width: 200; text: '00901' }", true},
        LanguageCase{"RecordPhoneInALine", "bn", "Text { text: 'রহিম · 01711000000' }", false},
        LanguageCase{"DigitsMatchingPartOfARecordCode", "bn", "Text { text: 'চালান 00901' }", true},
        LanguageCase{"DigitsMatchingPartOfARecordPhone", "bn", "Text { text: 'মোট 0171' }", true},
        LanguageCase{"RecordChequeNumberInALine", "bn", "Text { text: '552190 — ৳৯,৮০০.০০' }", false},
        LanguageCase{"FiveDigitRecordFigureInALine", "bn", "Text { text: 'মোট 12000' }", true},
        LanguageCase{"ShortRecordFigureAlone", "bn", "Text { text: '12' }", false},
        // A record's word starts with "1", but a lone digit is a count, not an initial.
        LanguageCase{"LoneLatinCountInBengali", "bn", "Text { text: '1' }", true},
        LanguageCase{"ShortRecordFigureInALine", "bn", "Text { text: 'তাক 12' }", true},
        LanguageCase{"VersionAfterItsLetter", "bn", "Text { text: 'v1.5.9+45' }", false},
        LanguageCase{"PaperSizeInBengali", "bn", "Text { text: 'A4 শিট' }", false},
        LanguageCase{"FunctionKeyInBengali", "bn", "Text { text: 'F9' }", false},
        LanguageCase{"PinTypedIntoAMaskedBox", "bn",
            "TextField { property bool walkTyped: true; inputMethodHints: Qt.ImhDigitsOnly; echoMode: TextInput.Password; width: 200; text: '1234' }", false},
        // A figure the program writes with its sign or unit is as much its text as a bare one.
        LanguageCase{"FilledAmountWithItsSignInLatinDigits", "bn", "TextField { width: 200; text: '৳ 500' }", true},
        LanguageCase{"FilledAmountWithTheSignAfterInLatinDigits", "bn", "TextField { width: 200; text: '500.00 ৳' }", true},
        LanguageCase{"FilledCountWithAnEnglishUnit", "bn", "TextField { width: 200; text: '১২ kg' }", true},
        LanguageCase{"FilledCountWithAUnitInLatinDigits", "bn", "TextField { width: 200; text: '12 পিস' }", true},
        LanguageCase{"FilledAmountWithItsSignInBengaliDigits", "bn", "TextField { width: 200; text: '৳ ১,২০০' }", false},
        LanguageCase{"FilledCountWithAUnitInBengali", "bn", "TextField { width: 200; text: '১২ পিস' }", false},
        LanguageCase{"FilledAmountWithItsSignInBengaliDigitsInEnglish", "en", "TextField { width: 200; text: '৳ ১,২০০' }", true},
        LanguageCase{"FilledAmountWithItsSignInEnglish", "en", "TextField { width: 200; text: '500.00 ৳' }", false},
        LanguageCase{"RecordValueWithAUnitInAField", "bn", "TextField { width: 200; text: '24 pcs' }", false},
        LanguageCase{"ShortRecordFigureWithAUnitInAField", "bn", "TextField { width: 200; text: '12 পিস' }", true},
        LanguageCase{"CountWithAUnitTypedByHand", "bn", "TextField { property bool walkTyped: true; width: 200; text: '12 pcs' }", false},
        LanguageCase{"AmountWithItsSignTypedIntoANumberBox", "bn",
            "TextField { property bool walkTyped: true; inputMethodHints: Qt.ImhFormattedNumbersOnly; width: 200; text: '৳ 500' }", true},
        // The program's figure in a field is no typing that lets a label repeat it.
        LanguageCase{"LabelRepeatingAFilledAmountWithItsSign", "bn",
            "Column { TextField { width: 200; text: '৳ 500' } Text { text: 'মোট 500' } }", true},
        // A field no one types into (read-only, a plain choice box's text) shows the
        // program's text or a record's, words and figures alike.
        LanguageCase{"EnglishChoiceInBengali", "bn", "ComboBox { width: 300; model: ['All customers'] }", true},
        LanguageCase{"BengaliChoiceInEnglish", "en", "ComboBox { width: 300; model: ['সব গ্রাহক'] }", true},
        LanguageCase{"RecordChoiceInBengali", "bn", "ComboBox { width: 300; model: ['Mustard oil 5L'] }", false},
        LanguageCase{"EnglishReadOnlyFieldInBengali", "bn", "TextField { width: 300; readOnly: true; text: 'Total due' }", true},
        LanguageCase{"EnglishInADisabledField", "bn", "TextField { width: 300; enabled: false; text: 'Walk-in customer' }", true},
        LanguageCase{"TypedIntoAFieldSinceDisabled", "bn",
            "TextField { property bool walkTyped: true; width: 300; enabled: false; text: 'typed by hand' }", false},
        LanguageCase{"LatinFigureInAReadOnlyArea", "bn", "TextArea { width: 300; readOnly: true; text: 'প্রিয় গ্রাহক, বাকি 500' }", true},
        LanguageCase{"SuggestedAmountInEnglish", "en", "TextField { width: 200; text: '1120.00' }", false},
        LanguageCase{"BengaliAmountInEnglish", "en", "TextField { width: 200; text: '১১২০.০০' }", true},
        LanguageCase{"PlaceholderIsOurs", "bn", "TextField { width: 200; placeholderText: 'Search products' }", true},
        LanguageCase{"TypedTextRepeatedInAMessage", "bn",
            "Column { TextField { property bool walkTyped: true; width: 200; text: 'meghna' }"
            " Text { text: '\"meghna\" এর সাথে কোনো ক্রয় মেলেনি' } }", false},
        // What the program put into a field (an edited record's name, a filled line) is
        // no typing: it excuses none of its words or digits elsewhere on the page.
        LanguageCase{"FilledTextRepeatedInAMessage", "bn",
            "Column { TextField { width: 200; text: 'meghna' } Text { text: '\"meghna\" এর সাথে কোনো ক্রয় মেলেনি' } }", true},
        LanguageCase{"FilledDigitsRepeatedInALine", "bn",
            "Column { TextField { width: 200; text: 'Bill 00555' } Text { text: 'চালান 00555' } }", true},
        LanguageCase{"FilledBengaliNameRepeatedInEnglish", "en",
            "Column { TextField { width: 200; text: 'বেতন খরচ' } Text { text: 'Paid from বেতন' } }", true},
        LanguageCase{"TypedDigitsRepeatedInALine", "bn",
            "Column { TextField { property bool walkTyped: true; width: 200; text: 'Bill 00555' } Text { text: 'চালান 00555' } }", false},
        LanguageCase{"WordTypedNowhereInAMessage", "bn", "Text { text: '\"meghna\" এর সাথে কোনো ক্রয় মেলেনি' }", true},
        LanguageCase{"SampleAddressInBengali", "bn", "TextField { width: 200; placeholderText: 'name@example.com' }", false},
        LanguageCase{"WordsBesideAnAddressInBengali", "bn", "Text { text: 'Write to name@example.com' }", true},
        LanguageCase{"InitialOfARecordName", "en", "Text { text: 'আ' }", false},
        LanguageCase{"LetterOfNoRecord", "en", "Text { text: 'ম' }", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A name kept in both languages is shown in the page's language: its twin in the other
// script is a fault there, while a name without a twin is a record word on every page.
TEST(LanguageCheck, TwinNamesCountOnlyOnTheirOwnLanguagesPages)
{
    // Holds the three shapes of a named record: a pair under fullName, the same keys with a null
    // twin, and a pair under name.
    RecordWords records;
    // The null twin is the telling entry: its key is present but gives no Bengali name, so the
    // English one must still pass on a Bengali page.
    records.addJson(QJsonArray{QJsonObject{{u"fullName"_s, u"Rina Akter"_s}, {u"fullNameBn"_s, u"রিনা আক্তার"_s}},
        QJsonObject{{u"fullName"_s, u"Kamal Hossain"_s}, {u"fullNameBn"_s, QJsonValue()}},
        QJsonObject{{u"name"_s, u"Shop rent"_s}, {u"nameBn"_s, u"দোকান ভাড়া"_s}}});
    // A second set, kept apart so that its verdicts rest on its own entries and cannot be carried
    // by the words in the first.
    RecordWords accounts;
    // The pair from the array above, now as a bare object, so the pairing must not depend on the
    // record standing in a list.
    accounts.addJson(QJsonObject{{u"name"_s, u"Shop rent"_s}, {u"nameBn"_s, u"দোকান ভাড়া"_s}});
    // Gives a pair directly, without JSON. The empty second name has to act like a null twin: the
    // table expects "Petty cash" to pass on a Bengali page.
    accounts.addTwins(u"Petty cash"_s, u""_s);
    // Whatever answer brings a named record, nested at any depth: a report's lines (the
    // profit and loss), a sync page's rows (their columns' spelling), a parsed entry's
    // account, a menu's labels.
    RecordWords answers;
    // One pair sits on the section and another on a line inside it. Both are looked up in the
    // table, so reading must go on below an object that has already given a pair of its own.
    answers.addJson(QJsonObject{{u"sections"_s,
        QJsonArray{QJsonObject{{u"name"_s, u"Income"_s}, {u"nameBn"_s, u"আয়"_s},
            {u"lines"_s, QJsonArray{QJsonObject{{u"code"_s, u"4000"_s}, {u"name"_s, u"Sales"_s}, {u"nameBn"_s, u"বিক্রয়"_s}, {u"amount"_s, 1200}}}}}}}});
    // Two pairs share one object here, in the spelling with underscores. Each name must be matched
    // with its own twin: full_name with full_name_bn, not with name_bn.
    answers.addJson(QJsonObject{{u"changes"_s, QJsonArray{QJsonObject{{u"entity"_s, u"accounts"_s},
        {u"data"_s, QJsonObject{{u"name"_s, u"Salaries"_s}, {u"name_bn"_s, u"বেতন"_s}, {u"full_name"_s, u"Rahim Uddin"_s},
            {u"full_name_bn"_s, u"রহিম উদ্দিন"_s}}}}}}});
    // Objects inside objects with no array between them, so the descent has to follow plain
    // members as well as list entries.
    answers.addJson(QJsonObject{{u"entry"_s, QJsonObject{{u"account"_s, QJsonObject{{u"name"_s, u"Transport"_s}, {u"nameBn"_s, u"যাতায়াত"_s}}}}}});
    // With labelEn and labelBn both keys carry a language ending, unlike name and nameBn where
    // only the Bengali one does. The second entry repeats the null twin in the underscore
    // spelling.
    answers.addJson(QJsonArray{QJsonObject{{u"labelEn"_s, u"Day book"_s}, {u"labelBn"_s, u"দৈনিক খাতা"_s}},
        QJsonObject{{u"name"_s, u"Bank charges"_s}, {u"name_bn"_s, QJsonValue()}}});
    // Each row names the record set to ask, the page's language, the text shown and whether that
    // is a fault. Names are tried on both pages where possible, because a check that accepted or
    // refused a word everywhere would satisfy one direction only.
    const struct {
        // A reference to one of the three sets above, so they must be declared before the table
        // and filled before the loop runs.
        const RecordWords& records;
        const char16_t* lang;
        // UTF-16 literals, turned into a QString only in the loop.
        const char16_t* text;
        bool faulty;
    } cases[] = {
        {records, u"bn", u"রিনা আক্তার", false}, {records, u"bn", u"Rina Akter", true}, {records, u"en", u"Rina Akter", false},
        {records, u"en", u"রিনা আক্তার", true}, {records, u"bn", u"Kamal Hossain", false},
        {records, u"bn", u"Shop rent", true},
        {accounts, u"bn", u"Shop rent", true}, {accounts, u"en", u"দোকান ভাড়া", true},
        {accounts, u"en", u"Shop rent", false}, {accounts, u"bn", u"Petty cash", false},
        // The profit and loss with its lines' Bengali names on an English page.
        {answers, u"en", u"বিক্রয়", true}, {answers, u"en", u"আয়", true}, {answers, u"bn", u"বিক্রয়", false},
        {answers, u"bn", u"Sales", true}, {answers, u"en", u"Sales", false},
        {answers, u"en", u"বেতন", true}, {answers, u"bn", u"Salaries", true}, {answers, u"bn", u"বেতন", false},
        {answers, u"bn", u"Rahim Uddin", true}, {answers, u"en", u"রহিম উদ্দিন", true},
        {answers, u"en", u"যাতায়াত", true}, {answers, u"bn", u"Transport", true},
        {answers, u"bn", u"Day book", true}, {answers, u"en", u"দৈনিক খাতা", true}, {answers, u"en", u"Day book", false},
        {answers, u"bn", u"Bank charges", false}, // no Bengali twin: the record's name on every page
    };
    // The allowed words are left empty, so nothing but the record set can excuse a text. The rows
    // have no names; the message therefore prints the text and the language to show which one
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(!textFaults({QString::fromUtf16(c.text)}, QString::fromUtf16(c.lang), c.records, {}).isEmpty(), c.faulty)
            << QString::fromUtf16(c.text).toStdString() << " on " << QString::fromUtf16(c.lang).toStdString();
}

// What the walk takes from the local database and the server as record text: the outbox's
// payloads (JSON keys and all), its errors and the sync client's state are never shown as
// a record; a name beside its Bengali twin, in whatever spelling, is named in the page's language.
TEST(LanguageCheck, RecordSourcesLeaveOutTheOutboxAndPairProductNames)
{
    // Asked by table and column name, so no database is needed here.
    EXPECT_FALSE(RecordWords::shownColumn(u"sync_queues"_s, u"payload"_s));
    EXPECT_FALSE(RecordWords::shownColumn(u"sync_queues"_s, u"last_error"_s));
    EXPECT_FALSE(RecordWords::shownColumn(u"sync_client_state"_s, u"value"_s));
    // Even a column of plain words is shut out for this table, not just the payload and the error
    // text.
    EXPECT_FALSE(RecordWords::shownColumn(u"sync_queues"_s, u"entity_type"_s));
    // The counterweight to the four refusals above: an answer of false for everything would pass
    // those and fail here.
    EXPECT_TRUE(RecordWords::shownColumn(u"customers"_s, u"name"_s));
    using Pairs = QList<std::pair<QString, QString>>;
    // The plain key comes first in a pair and the Bengali one second. Keys without a twin, such as
    // id and phone, are left out. QList compares in order, so the pairs are also expected in the
    // order in which their plain names appear.
    EXPECT_EQ(RecordWords::twinKeys({u"id"_s, u"name"_s, u"name_bn"_s, u"full_name"_s, u"full_name_bn"_s, u"phone"_s}),
        (Pairs{{u"name"_s, u"name_bn"_s}, {u"full_name"_s, u"full_name_bn"_s}}));
    // The Bengali label is listed first on purpose: the pair must still come out with the English
    // key in front. A lone nameBn, with no name beside it, makes no pair.
    EXPECT_EQ(RecordWords::twinKeys({u"labelBn"_s, u"labelEn"_s, u"nameBn"_s}), (Pairs{{u"labelEn"_s, u"labelBn"_s}}));
    // A key that is nothing but the ending has no name before it to look up, so it must not be
    // paired with a neighbour.
    EXPECT_EQ(RecordWords::twinKeys({u"name"_s, u"phone"_s, u"bn"_s}), Pairs());

    // A product's name in English on a Bengali page that has its Bengali name is the
    // wrong language, its digits too; on the English page it is the record's own.
    RecordWords records;
    // One product with a twin and one whose twin is null; both names mix letters and digits, so
    // the figures in a name are tested along with its words.
    records.addJson(QJsonArray{QJsonObject{{u"name"_s, u"Mustard oil 5L"_s}, {u"nameBn"_s, u"সরিষার তেল ৫ লি"_s}},
                        QJsonObject{{u"name"_s, u"Soap 100g"_s}, {u"nameBn"_s, QJsonValue()}}});
    // Exactly one fault is expected for the whole text, although each of its three words is in the
    // wrong language.
    EXPECT_EQ(textFaults({u"Mustard oil 5L"_s}, u"bn"_s, records, {}).size(), 1);
    // A piece of the name is no better than the whole: being part of a record's name does not
    // excuse "5L" on a page that has the Bengali name.
    EXPECT_EQ(textFaults({u"5L"_s}, u"bn"_s, records, {}).size(), 1);
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // faults themselves.
    EXPECT_EQ(textFaults({u"সরিষার তেল ৫ লি"_s}, u"bn"_s, records, {}), QStringList());
    EXPECT_EQ(textFaults({u"Mustard oil 5L"_s}, u"en"_s, records, {}), QStringList());
    EXPECT_EQ(textFaults({u"সরিষার তেল ৫ লি"_s}, u"en"_s, records, {}).size(), 1);
    // With no twin to show instead, the name passes on the Bengali page together with its Latin
    // digits.
    EXPECT_EQ(textFaults({u"Soap 100g"_s}, u"bn"_s, records, {}), QStringList());
}

// A field named like a code holds a code to translate; a service job's item type is
// written by the desk, so it is the record's own word.
TEST(LanguageCheck, CodeFieldsAreNoRecordWordsButFreeTextIs)
{
    // Filled with two keys that both end in Type and are treated differently, so the ending alone
    // cannot decide what is a code.
    RecordWords records;
    records.addJson(QJsonObject{{u"itemType"_s, u"Microwave"_s}, {u"itemBrand"_s, u"LG"_s}, {u"paymentType"_s, u"installment"_s},
        {u"status"_s, u"waiting_parts"_s}});
    // Words from two fields of the record are joined in one text, as a line on a page may do, and
    // are still excused.
    EXPECT_EQ(textFaults({u"Microwave LG"_s}, u"bn"_s, records, {}), QStringList());
    // Both codes below are in the record set as values, yet must be reported: having been in the
    // data does not make a code fit to show.
    EXPECT_EQ(textFaults({u"installment"_s}, u"bn"_s, records, {}).size(), 1);
    EXPECT_EQ(textFaults({u"waiting_parts"_s}, u"bn"_s, records, {}).size(), 1);
}

// The printed page's rows go through the same check: a Bengali receipt with English
// labels or Latin figures is faulty, one in Bengali throughout (its records aside) is not.
TEST(LanguageCheck, FindsPrintedRowsInTheOtherScript)
{
    // Calls the text check on plain strings. No window or item is needed, since a printed row has
    // no control to look at.
    RecordWords records;
    // Text added without a JSON key has no twin, so the name is excused on a page of either
    // language.
    records.addText(u"Mustard oil 5L"_s);
    // The row with the count also holds a lone x that no record supplies; it must pass between a
    // record's name and Bengali digits.
    EXPECT_EQ(textFaults({u"মোট"_s, u"৳১,২৩০.০০"_s, u"Mustard oil 5L x ২"_s}, u"bn"_s, records, {}), QStringList());
    // Only the label is wrong here. The count of 1 shows that the correct figure beside it is not
    // reported along with it.
    EXPECT_EQ(textFaults({u"Total"_s, u"১,২৩০.০০"_s}, u"bn"_s, records, {}).size(), 1);
    // The reverse: a correct label with a Latin figure. It counts as one fault, not as one for
    // each group of digits.
    EXPECT_EQ(textFaults({u"মোট"_s, u"1,230.00"_s}, u"bn"_s, records, {}).size(), 1);
    EXPECT_EQ(textFaults({u"Total"_s, u"1,230.00"_s, u"Cash"_s}, u"en"_s, records, {}), QStringList());
    // The same check from the English side, so that the rule is not tested for Bengali pages
    // alone.
    EXPECT_EQ(textFaults({u"নগদ"_s}, u"en"_s, records, {}).size(), 1);
}

// A label is judged by its text's own colour: a share of its box drawn apart from the
// ground, not one stray or anti-aliased pixel, nor an icon beside the text.
TEST(ContrastCheck, JudgesTheTextsStrokesNotOnePixel)
{
    // Paints its pictures by hand, so that the number and colour of the text's pixels are known
    // exactly and no font has a say in the result.
    const QRect button(0, 0, 60, 24);
    // The box is 40 by 12, that is 480 pixels, and lies wholly inside the button. The counts of
    // strokes below are shares of it: 48 is a tenth of the box and 16 about a thirtieth.
    const QRect label(10, 6, 40, 12);
    // Ink gives the strokes their colour and edge that of two corner pixels. The default edge is
    // white like the ground, so a case that does not name one has no stray pixels.
    const auto picture = [&](int strokes, QRgb ink, QRgb edge = qRgb(255, 255, 255)) {
        QImage p(button.size(), QImage::Format_RGB32);
        p.fill(qRgb(255, 255, 255));
        // Numbers the box's pixels from 0 to 479, row by row. Each tenth one is a candidate, 48 in
        // all, and the first so many of them are inked. With 16 strokes these are pixels 0, 10 and
        // so on to 150, which all lie in the first four rows.
        int n = 0;
        // QRect's bottom and right are the last coordinates inside the box, 17 and 49 here, so the
        // loops must include them.
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x, ++n)
                if (n % 10 == 0 && n / 10 < strokes)
                    p.setPixel(x, y, ink);
        // An icon's pixel or an anti-aliased edge at the label's corner.
        p.setPixel(label.left(), label.bottom(), edge);
        // The corners are painted after the strokes and so replace them. The left one is pixel
        // 440, itself a stroke when 48 are asked for, which leaves 47 in the ink's colour; the
        // right one, pixel 479, is never a stroke.
        p.setPixel(label.right(), label.bottom(), edge);
        return p;
    };
    // In the two unreadable cases only the corner pixels are dark: the strokes are white on white,
    // or a grey of 235 that reaches roughly 1.2 to 1 against white by the WCAG formula. Judging by
    // the darkest pixel would pass both. ThinDarkText guards the other side: few strokes, but
    // truly dark ones.
    const struct {
        const char* name;
        QImage picture;
        bool readable;
    } cases[] = {
        {"DarkText", picture(48, qRgb(0, 0, 0)), true},
        {"WhiteOnWhiteWithAStrayDarkPixel", picture(48, qRgb(255, 255, 255), qRgb(0, 0, 0)), false},
        {"PaleTextWithAnIconPixel", picture(48, qRgb(235, 235, 235), qRgb(20, 20, 20)), false},
        {"ThinDarkText", picture(16, qRgb(30, 30, 30)), true},
    };
    // 3.0 is the line between readable and not in this test; only the side on which a ratio falls
    // is compared, not its value.
    for (const auto& c : cases)
        EXPECT_EQ(drawnContrast(c.picture, button, label).ratio >= 3.0, c.readable) << c.name;
}

// Every kind of control that shows a text to read is judged in the picture, as a button
// is: the label drawn in its own ground's colour is a fault, whatever draws it.
struct ReadCase {
    // Ends up in the test's name, under the same limits as in the language table.
    const char* name;
    // Placed inside the white rectangle that the test writes around it. It may therefore hold
    // several objects side by side, such as a menu and the timer that opens it.
    const char* qml;
    // True where at least one control should be reported as unreadable.
    bool faulty;
};

class ReadCheck : public ::testing::TestWithParam<ReadCase> { };

// Shows the snippet on a known white ground, lets it settle, and hands the check both the items
// and a picture of them.
TEST_P(ReadCheck, FindsTextsDrawnInTheirGroundsColour)
{
    TestPlatform platform;
    // The Material import makes Material.foreground and Material.accent available, with which many
    // rows give a label its ground's colour. The line break before the closing brace keeps it
    // apart from the end of the snippet.
    Shown s("import QtQuick.Controls.Material\nimport Brovan\nRectangle { width: 600; height: 300; color: '#FFFFFF'\n"
        + QByteArray(GetParam().qml) + "\n}");
    // Past the controls' colour transitions and an opening popup, its fill drawn as the
    // program draws it under the software renderer.
    QTest::qWait(400);
    // Done after the wait and before the picture: a popup opened by a row's timer has to exist
    // before its fill can be changed, and the picture must show the changed fills.
    brovan::SoftwareFills::flatten(s.window.contentItem());
    // Lets the event loop run once more, so that updates caused by the changed fills are dealt
    // with before the window is grabbed.
    QTest::qWait(50);
    // The items tell which controls to judge and where they are, the picture what was really drawn
    // there. Both must be of the same moment, so nothing should move or close between the wait and
    // this call.
    const QStringList faults = unreadableControls(s.window.contentItem(), s.window.grabWindow());
    EXPECT_EQ(!faults.isEmpty(), GetParam().faulty) << faults.join(u'\n').toStdString();
}

// Rows ending in OnItsColour repeat a control with its label made invisible. Timers fire after 10
// ms, well within the 400 ms wait, so their menus and dialogs are open when judged. BadgeOnItsTint
// is the subtle one: orange at 0.14 over white gives about (254, 237, 219), on which the orange
// text has roughly 2.4 to 1 by the WCAG formula. Other rows are pale and still expected to pass:
// disabled or faded controls, one behind a modal dialog, a dash for no value.
INSTANTIATE_TEST_SUITE_P(Controls, ReadCheck,
    ::testing::Values(ReadCase{"FlatButton", "Button { flat: true; text: 'Save' }", false},
        ReadCase{"FlatButtonOnItsColour", "Button { flat: true; Material.foreground: '#FFFFFF'; text: 'Save' }", true},
        ReadCase{"Chip", "Rectangle { width: 120; height: 32; radius: 16; color: '#1565C0'; "
                         "Text { anchors.centerIn: parent; text: 'Paid'; color: '#FFFFFF' } MouseArea { anchors.fill: parent } }",
            false},
        ReadCase{"ChipOnItsColour", "Rectangle { width: 120; height: 32; radius: 16; color: '#1565C0'; "
                                    "Text { anchors.centerIn: parent; text: 'Paid'; color: '#1565C0' } MouseArea { anchors.fill: parent } }",
            true},
        ReadCase{"ToggleTappedOnItsColour", "Rectangle { width: 120; height: 32; color: '#E3F2FD'; "
                                            "Text { anchors.centerIn: parent; text: 'Monthly'; color: '#E3F2FD' } TapHandler { } }",
            true},
        ReadCase{"ChoiceBox", "ComboBox { flat: true; width: 200; model: ['Cash', 'bKash'] }", false},
        ReadCase{"ChoiceBoxOnItsColour", "ComboBox { flat: true; width: 200; Material.foreground: '#FFFFFF'; model: ['Cash', 'bKash'] }", true},
        ReadCase{"Tabs", "TabBar { width: 300; TabButton { text: 'Sales' } TabButton { text: 'Stock' } }", false},
        ReadCase{"TabsOnTheirColour", "TabBar { width: 300; Material.accent: '#FFFFFF'; Material.foreground: '#FFFFFF'; "
                                      "TabButton { text: 'Sales' } TabButton { text: 'Stock' } }",
            true},
        ReadCase{"CheckBox", "CheckBox { text: 'Remember me' }", false},
        ReadCase{"CheckBoxOnItsColour", "CheckBox { Material.foreground: '#FFFFFF'; text: 'Remember me' }", true},
        ReadCase{"SwitchOnItsColour", "Switch { Material.foreground: '#FFFFFF'; text: 'Online orders' }", true},
        ReadCase{"OpenMenu", "Menu { id: m; MenuItem { text: 'Delete' } } Timer { running: true; interval: 10; onTriggered: m.open() }", false},
        ReadCase{"OpenMenuItemOnItsColour", "Menu { id: m; MenuItem { Material.foreground: '#FFFFFF'; text: 'Delete' } } "
                                            "Timer { running: true; interval: 10; onTriggered: m.open() }",
            true},
        ReadCase{"SnackBar", "Rectangle { objectName: 'snackBar'; width: 300; height: 48; color: '#1B2A4A'; "
                             "Text { anchors.centerIn: parent; text: 'Saved'; color: '#FFFFFF' } }",
            false},
        ReadCase{"SnackBarOnItsColour", "Rectangle { objectName: 'snackBar'; width: 300; height: 48; color: '#1B2A4A'; "
                                        "Text { anchors.centerIn: parent; text: 'Saved'; color: '#1B2A4A' } }",
            true},
        // The program's snack bars are drawn on the overlay, above an open dialog.
        ReadCase{"SnackBarOverADialogOnItsColour",
            "Dialog { id: d; modal: true; width: 200; height: 100; Label { text: 'Delete?' } } "
            "Item { id: host; anchors.fill: parent; z: 1000; Rectangle { objectName: 'snackBar'; y: 200; width: 300; height: 48; "
            "color: '#1B2A4A'; Text { anchors.centerIn: parent; text: 'Saved'; color: '#1B2A4A' } } } "
            "Timer { running: true; interval: 10; onTriggered: { host.parent = host.Overlay.overlay; d.open() } }",
            true},
        ReadCase{"ButtonBehindADialog", "Button { flat: true; Material.foreground: '#FFFFFF'; text: 'Save' } "
                                        "Dialog { id: d; modal: true; width: 200; height: 100; Label { text: 'Delete?' } } "
                                        "Timer { running: true; interval: 10; onTriggered: d.open() }",
            false},
        ReadCase{"Field", "TextField { width: 200; text: 'Rahim Traders' }", false},
        ReadCase{"FieldOnItsColour", "TextField { width: 200; color: '#FFFFFF'; text: 'Rahim Traders' }", true},
        // The cursor beside the text is no stroke of it.
        ReadCase{"FocusedFieldOnItsColour", "TextField { width: 200; focus: true; color: '#FFFFFF'; text: 'Rahim Traders' }", true},
        ReadCase{"MaskedFieldOnItsColour", "TextField { width: 200; echoMode: TextInput.Password; color: '#FFFFFF'; text: '4321' }", true},
        ReadCase{"TextArea", "TextArea { width: 200; text: 'Deliver after five' }", false},
        ReadCase{"TextAreaOnItsColour", "TextArea { width: 200; color: '#FFFFFF'; text: 'Deliver after five' }", true},
        // A hint is drawn lighter than a typed text on purpose.
        ReadCase{"Placeholder", "TextField { width: 200; placeholderText: 'Search products' }", false},
        ReadCase{"PlaceholderOnItsColour", "TextField { width: 200; placeholderTextColor: '#FFFFFF'; placeholderText: 'Search products' }", true},
        ReadCase{"ChipThatTakesNoPress", "Rectangle { width: 36; height: 36; Text { anchors.centerIn: parent; text: '5'; color: '#E5E5EA' } "
                                         "MouseArea { anchors.fill: parent; enabled: false } }",
            false},
        // A status pill takes no press but is read all the same, on its own tint.
        ReadCase{"Badge", "Rectangle { width: 80; height: 22; radius: 11; color: Qt.rgba(0.96, 0.49, 0, 0.14); "
                          "Text { anchors.centerIn: parent; text: 'Pending'; color: '#7A3E00' } }",
            false},
        ReadCase{"BadgeOnItsTint", "Rectangle { width: 80; height: 22; radius: 11; color: Qt.rgba(0.96, 0.49, 0, 0.14); "
                                   "Text { anchors.centerIn: parent; text: 'Pending'; color: '#F57C00' } }",
            true},
        ReadCase{"CountBadgeOnItsColour", "Rectangle { width: 36; height: 22; radius: 11; color: '#E53935'; "
                                          "Text { anchors.centerIn: parent; text: '12'; font.pixelSize: 12; color: '#E53935' } }",
            true},
        ReadCase{"FadedBadgeIsNotJudged", "Item { opacity: 0.6; width: 120; height: 40; Rectangle { width: 36; height: 22; radius: 11; "
                                          "color: '#3B7DE8'; Text { anchors.centerIn: parent; text: '×2'; font.pixelSize: 12; color: '#FFFFFF' } } }",
            false},
        // A row of texts on a rounded card is no badge.
        ReadCase{"CardIsNoBadge", "Rectangle { width: 200; height: 36; radius: 8; color: '#F7F7FA'; "
                                  "Row { Text { text: 'Rice'; color: '#E5E5EA' } Text { text: '12 kg'; color: '#E5E5EA' } } }",
            false},
        ReadCase{"PaleDashForNone", "Text { text: '—'; color: '#D0D0D4'; MouseArea { anchors.fill: parent } }", false},
        ReadCase{"DisabledIsNotJudged", "CheckBox { enabled: false; Material.foreground: '#FFFFFF'; text: 'Remember me' }", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One snippet with a figure or a word in a box, and whether the check should call it cut.
struct ClipCase {
    const char* name;
    const char* qml;
    // A text may be cut and still be marked false: only the loss of a figure counts, as a
    // shortened amount can be read as another amount.
    bool faulty;
};

class ClipCheck : public ::testing::TestWithParam<ClipCase> { };

// Needs no picture and no extra wait: the check is given the items alone, and they are laid out by
// the time the window is exposed.
TEST_P(ClipCheck, FindsFiguresCutByTheirBox)
{
    TestPlatform platform;
    Shown s(GetParam().qml);
    const QStringList faults = clippedFigures(s.window.contentItem());
    EXPECT_EQ(!faults.isEmpty(), GetParam().faulty) << faults.join(u'\n').toStdString();
}

// Widths are chosen far from the limit, so that a slightly different font does not turn a verdict.
// In the padding rows the field is 90 wide with 50 taken on the left, leaving at most 40 for
// '422.13'; at 160 wide up to 110 remain. An elided name passes even with a digit in it, while an
// elided amount fails whichever end is dropped.
INSTANTIATE_TEST_SUITE_P(Figures, ClipCheck,
    ::testing::Values(ClipCase{"FigureThatFits", "Text { text: '422.13' }", false},
        ClipCase{"FigureCut", "Text { width: 20; text: '422.13' }", true},
        ClipCase{"FigureElided", "Text { width: 20; elide: Text.ElideRight; text: '৳১,৫৩৪.০০' }", true},
        ClipCase{"FigureElidedAtItsStart", "Text { width: 40; elide: Text.ElideLeft; text: '৳1,187.50' }", true},
        ClipCase{"NameWithFigureElided", "Text { width: 40; elide: Text.ElideRight; text: 'Mustard oil 5L' }", false},
        ClipCase{"FigureWithRoomToElide", "Text { width: 200; elide: Text.ElideRight; text: '৳১,৫৩৪.০০' }", false},
        ClipCase{"WordsCutWithoutFigure", "Text { width: 20; text: 'Complete' }", false},
        ClipCase{"WrappedFigureFits", "Text { width: 60; wrapMode: Text.WordWrap; text: '12 34 56 78 90' }", false},
        ClipCase{"WrappedFigureTooLong", "Text { width: 30; wrapMode: Text.WordWrap; text: '1234567890123' }", true},
        ClipCase{"FieldFits", "TextField { width: 200; text: '422.13' }", false},
        ClipCase{"FieldCut", "TextField { width: 40; text: '1234567.89' }", true},
        // The payment field's currency sign sits in its left padding.
        ClipCase{"FieldCutByItsPadding", "TextField { width: 90; leftPadding: 50; text: '422.13' }", true},
        ClipCase{"FieldWithRoomBesideItsPadding", "TextField { width: 160; leftPadding: 50; text: '422.13' }", false},
        ClipCase{"HiddenIsNotShown", "Text { visible: false; width: 10; text: '422.13' }", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One control, and whether it should be reported for accepting text without a limit on its length.
struct LengthCase {
    const char* name;
    const char* qml;
    bool faulty;
};

class LengthCheck : public ::testing::TestWithParam<LengthCase> { };

// Looks at the control's properties, not at its content; the fields in the table are empty.
TEST_P(LengthCheck, FindsFieldsThatTakeAnyLength)
{
    TestPlatform platform;
    Shown s(GetParam().qml);
    const QStringList faults = unboundedFields(s.window.contentItem());
    EXPECT_EQ(!faults.isEmpty(), GetParam().faulty) << faults.join(u'\n').toStdString();
}

// Qt gives an unset maximumLength the value 32767, so a missing limit does not show as zero or as
// an absent property. Fields that cannot be typed into, being read-only or hidden, are left alone.
// A choice box counts only when it is editable, since it then holds a text field of its own.
INSTANTIATE_TEST_SUITE_P(Fields, LengthCheck,
    ::testing::Values(LengthCase{"FieldWithoutLimit", "TextField { width: 200 }", true},
        LengthCase{"FieldWithLimit", "TextField { width: 200; maximumLength: 100 }", false},
        LengthCase{"ReadOnlyField", "TextField { width: 200; readOnly: true }", false},
        LengthCase{"HiddenField", "TextField { visible: false }", false},
        LengthCase{"ChoiceBoxIsNoField", "ComboBox { model: ['a', 'b'] }", false},
        LengthCase{"TypedIntoChoiceBox", "ComboBox { editable: true; model: ['a', 'b'] }", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptWords, SplitsRunsOfEachScript)
{
    // A word ends at a change between letters and digits as well as at a sign: Q00901 gives Q and
    // 00901, and 5L gives 5 and L. The hyphen, colon, currency sign and brackets are dropped. The
    // order of the text is kept, and the list comparison insists on it.
    EXPECT_EQ(scriptWords(u"INV-Q00901 মোট: ৳১২০ (5L)"_s),
        (QStringList{u"INV"_s, u"Q"_s, u"00901"_s, u"মোট"_s, u"১২০"_s, u"5"_s, u"L"_s}));
    // Two of this word's four characters are vowel signs, which Unicode classes as marks and not
    // letters. Splitting at whatever is not a letter would break the word into pieces that match
    // no record.
    EXPECT_EQ(scriptWords(u"কেজি"_s), (QStringList{u"কেজি"_s}));
}

} // namespace
