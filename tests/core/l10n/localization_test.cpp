/*
 * Checks how a text key turns into Bengali or English: lookup with its fallbacks, named
 * placeholders, plural forms, and the redrawing of QML views and Qt's file dialog in the chosen
 * language. Everything runs on the one Localization::instance(), so a table or language set in a
 * test outlives it unless it is put back. Tests on the fixture work with small tables of their own
 * and reload the bundled ones afterwards; the bundled texts are tested after an explicit
 * loadBundled(). Where a view is involved, it is created once and read before and after a switch,
 * so a right answer has to come from its bindings running again.
 */
#include "core/l10n/localization.h"
#include "core/l10n/status_labels.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "support/spin_until.h"
#include "support/test_platform.h"

#include "platform/file_dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

// Swaps small tables into the shared instance for one test and puts the bundled tables and the
// earlier language back afterwards. A test that touches the tables without this fixture has to
// load what it needs itself.
class LocalizationTest : public ::testing::Test {
protected:
    // The tables are uneven on purpose of the lookup test: "only_en" has no Bengali entry, and
    // "blank" is empty in Bengali with no English entry, so each step of the fallback has a key
    // that reaches it.
    void SetUp() override
    {
        auto& l = Localization::instance();
        // Read before the test body can switch, as it is the value TearDown returns to.
        saved = l.language();
        l.setTable(u"en"_s, QJsonObject{{u"auto"_s, QJsonObject{{u"save"_s, u"Save"_s}, {u"only_en"_s, u"English only"_s},
                                                             {u"items"_s, u"{count} items for {name}"_s}}}});
        // The Bengali "items" names {name} before {count}, the reverse of the English, so a
        // filling that went by position instead of by name would give a wrong sentence.
        l.setTable(u"bn"_s, QJsonObject{{u"auto"_s, QJsonObject{{u"save"_s, u"সংরক্ষণ"_s}, {u"items"_s, u"{name}-এর জন্য {count}টি পণ্য"_s},
                                                             {u"blank"_s, u""_s}}}});
    }
    // GoogleTest runs this also when an ASSERT ended the test early, so a failed test does not
    // leave its small tables to the next one.
    void TearDown() override
    {
        auto& l = Localization::instance();
        l.loadBundled();
        l.setLanguage(saved);
    }
    QString saved;
};

// The order of the lookup, traced under Bengali: "auto.save" is found at once, "auto.only_en" is
// taken from the English table, and "auto.blank" passes both tables and comes back as the key
// itself.
TEST_F(LocalizationTest, ResolvesInLanguageThenEnglishThenKey)
{
    auto& l = Localization::instance();
    l.setLanguage(u"bn"_s);
    EXPECT_EQ(l.t(u"auto.save"_s), u"সংরক্ষণ"_s);
    EXPECT_EQ(l.t(u"auto.only_en"_s), u"English only"_s);
    EXPECT_EQ(l.t(u"auto.blank"_s), u"auto.blank"_s) << "an empty text counts as missing";
    EXPECT_EQ(l.t(u"auto.unknown_key"_s), u"auto.unknown_key"_s);
    l.setLanguage(u"en"_s);
    EXPECT_EQ(l.t(u"auto.save"_s), u"Save"_s);
    l.setLanguage(u"fr"_s);
    EXPECT_EQ(l.language(), u"en"_s) << "an unsupported language falls back to English";
}

// One row for the Fill test. The keys of args are the placeholder names without their braces, and
// both texts are UTF-8, since they mix scripts.
struct FillCase {
    const char* text;
    QVariantMap args;
    const char* expected;
};

// Carries nothing but the parameter; the rows come from the INSTANTIATE_TEST_SUITE_P list further
// down, and a new case needs only a new row there.
class Fill : public ::testing::TestWithParam<FillCase> { };

TEST_P(Fill, NamedArguments)
{
    const auto& c = GetParam();
    // The language matters even though no key is looked up: fill() writes numbers in the digits of
    // the current language, so under Bengali the 3 of "3 items" would come out as ৩.
    test::LanguageScope english(u"en"_s);
    EXPECT_EQ(Localization::instance().fill(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.expected));
}

// Under Bengali a number given as an argument is written in Bengali digits (counts once
// showed "3টি" beside Bengali words); a text argument stays as given.
TEST(FillInBengali, NumbersTakeBengaliDigitsTextsStayAsGiven)
{
    test::LanguageScope bengali(u"bn"_s);
    auto& l = Localization::instance();
    EXPECT_EQ(l.fill(u"{count}টি পণ্য"_s, {{u"count"_s, 12}}), u"১২টি পণ্য"_s);
    EXPECT_EQ(l.fill(u"{amount} বাকি"_s, {{u"amount"_s, 2.5}}), u"২.৫ বাকি"_s);
    // The type of the argument decides, not its characters: "INV-0012" is a string, so its digits
    // stay Latin, while the int 12 and the double 2.5 above are converted.
    EXPECT_EQ(l.fill(u"{number} খোলা"_s, {{u"number"_s, u"INV-0012"_s}}), u"INV-0012 খোলা"_s);
}

// The rules of filling: a name used twice is replaced twice, a name with no argument keeps its
// braces, an empty argument map leaves the text alone, and blanks inside the braces make it
// ordinary text. The amount is a string, so its Bengali digits survive in an English text.
INSTANTIATE_TEST_SUITE_P(Cases, Fill,
    ::testing::Values(FillCase{"{count} items", {{u"count"_s, 3}}, "3 items"},
        FillCase{"{name} owes {amount}", {{u"name"_s, u"রহিম"_s}, {u"amount"_s, u"৳১,২০০.০০"_s}}, "রহিম owes ৳১,২০০.০০"},
        FillCase{"{count} and {count}", {{u"count"_s, 2}}, "2 and 2"},
        FillCase{"kept {missing} as written", {{u"count"_s, 1}}, "kept {missing} as written"},
        FillCase{"no braces", {{u"count"_s, 1}}, "no braces"},
        FillCase{"{count}", {}, "{count}"},
        FillCase{"{ count } is not a placeholder", {{u"count"_s, 1}}, "{ count } is not a placeholder"}));

TEST_F(LocalizationTest, LanguageSwitchRedrawsQsTrBindings)
{
    auto& l = Localization::instance();
    // qsTr is given the key as its source text; after install() Qt's translation lookup answers
    // such a key from the tables. Without it the bindings would show "auto.save".
    l.install();
    l.setLanguage(u"bn"_s);
    auto engine = test::makeEngine();
    QQmlComponent c(engine.get());
    // Two kinds of text are bound here: a plain qsTr, and one whose template is looked up first
    // and filled second. The filled one must change in both template and digits: "২টি" becomes "2
    // items", with the name at the other end.
    c.setData(R"(import QtQuick
        import Brovan
        Item {
            property string plain: qsTr("auto.save")
            property string withArgs: I18n.fill(qsTr("auto.items"), {count: 2, name: "Karim"})
            property real scale: I18n.textScale
        })", QUrl(u"inline.qml"_s));
    std::unique_ptr<QObject> o(c.create());
    ASSERT_TRUE(o) << c.errorString().toStdString();
    EXPECT_EQ(o->property("plain").toString(), u"সংরক্ষণ"_s);
    EXPECT_EQ(o->property("withArgs").toString(), u"Karim-এর জন্য ২টি পণ্য"_s);
    EXPECT_DOUBLE_EQ(o->property("scale").toDouble(), 1.12);
    // The object is not created again, so the values below can be right only if the switch made
    // the existing bindings run once more.
    l.setLanguage(u"en"_s);
    EXPECT_EQ(o->property("plain").toString(), u"Save"_s);
    EXPECT_EQ(o->property("withArgs").toString(), u"2 items for Karim"_s);
    EXPECT_DOUBLE_EQ(o->property("scale").toDouble(), 1.0);
}

// A status shown through the label table is drawn again when the language changes,
// as a qsTr text is: the badge of "on_hold" once kept its Bengali label in English.
TEST_F(LocalizationTest, LanguageSwitchRedrawsStatusLabels)
{
    auto& l = Localization::instance();
    l.setTable(u"en"_s, QJsonObject{{u"status"_s, QJsonObject{{u"on_hold"_s, u"On hold"_s}, {u"partial"_s, u"Partly paid"_s}}}});
    l.setTable(u"bn"_s, QJsonObject{{u"status"_s, QJsonObject{{u"on_hold"_s, u"স্থগিত"_s}, {u"partial"_s, u"আংশিক"_s}}}});
    l.install();
    l.setLanguage(u"bn"_s);
    auto engine = test::makeEngine();
    QQmlComponent c(engine.get());
    // A QML binding runs again when a property it read changes, and a method call such as text()
    // need not read one. The expression therefore also reads StatusLabel.redraw, which adds no
    // characters, as the exact comparisons below require. The badge is given "PARTIAL" while the
    // table's key is "partial", so its lookup must not depend on case.
    c.setData(R"(import QtQuick
        import Brovan
        Item {
            property string direct: StatusLabel.text("on_hold") + StatusLabel.redraw
            property string badge: pill.label
            StatusBadge { id: pill; code: "PARTIAL" }
        })", QUrl(u"inline.qml"_s));
    std::unique_ptr<QObject> o(c.create());
    ASSERT_TRUE(o) << c.errorString().toStdString();
    EXPECT_EQ(o->property("direct").toString(), u"স্থগিত"_s);
    EXPECT_EQ(o->property("badge").toString(), u"আংশিক"_s);
    l.setLanguage(u"en"_s);
    EXPECT_EQ(o->property("direct").toString(), u"On hold"_s);
    EXPECT_EQ(o->property("badge").toString(), u"Partly paid"_s);
    // What the table knows, read as its key is ("On-Hold" is on_hold); a shop's own
    // word is no status.
    EXPECT_TRUE(StatusLabels::knows(u" On-Hold "_s));
    // Free text and a null string both have to answer no; a caller can thus tell a status code
    // from words somebody typed.
    EXPECT_FALSE(StatusLabels::knows(u"box torn"_s));
    EXPECT_FALSE(StatusLabels::knows(QString()));
}

// The language the user chose comes back at the next start; a first start, or a stored
// code the program does not know, starts in Bengali.
TEST_F(LocalizationTest, ChosenLanguageIsRestoredAtStart)
{
    // Supplies the preferences in which the choice is stored, so it has to exist before
    // restoreChosen() reads them. Nothing is stored yet, which makes the first restore a first
    // start.
    test::TestPlatform platform;
    auto& l = Localization::instance();
    l.restoreChosen();
    EXPECT_EQ(l.language(), u"bn"_s);

    // chooseLanguage() switches and also stores the code. setLanguage() below only switches: the
    // stored "en" survives it, which is why the second restore gives English again.
    l.chooseLanguage(u"en"_s);
    EXPECT_EQ(platform.preferences->getString(u"language"_s), u"en"_s);
    l.setLanguage(u"bn"_s); // the next process starts at the start language...
    l.restoreChosen();      // ...and takes the choice back
    EXPECT_EQ(l.language(), u"en"_s);

    // The unknown code is handled differently here than in setLanguage(), where "fr" gives
    // English: a restore falls back to Bengali. The language is English just before, so the result
    // cannot be a leftover.
    platform.preferences->setString(u"language"_s, u"fr"_s);
    l.restoreChosen();
    EXPECT_EQ(l.language(), u"bn"_s);

    // A view that switches writes the property, which keeps the choice.
    auto engine = test::makeEngine();
    QQmlComponent c(engine.get());
    // The stored code is still "fr" at this point, so finding "en" afterwards shows that the write
    // from QML reached the preferences and did not merely switch the language.
    c.setData("import QtQuick\nimport Brovan\nItem { Component.onCompleted: I18n.language = \"en\" }", QUrl(u"inline.qml"_s));
    std::unique_ptr<QObject> o(c.create());
    ASSERT_TRUE(o) << c.errorString().toStdString();
    EXPECT_EQ(platform.preferences->getString(u"language"_s), u"en"_s);
}

// Controls that draw in the style's control font (a button, a dialog's own font) take the
// Bengali text scale through the window's font, and go back to the style's sizes in English.
// (Fields and dialog titles, which the style sizes apart: tests/views/text_scale_test.cpp.)
TEST_F(LocalizationTest, BengaliScalesTheControlsOfTheWindow)
{
    auto& l = Localization::instance();
    // The window is created in English so that the style's own sizes can be measured as the
    // baseline for the checks after the switch.
    l.setLanguage(u"en"_s);
    auto engine = test::makeEngine();
    QQmlComponent c(engine.get());
    // Only the window's font is bound to I18n.controlFont; the controls inside inherit from it and
    // set none themselves. The aliases make them reachable from C++ as properties of the window.
    c.setData(R"(import QtQuick
        import QtQuick.Controls
        import Brovan
        ApplicationWindow {
            font: I18n.controlFont
            property alias button: b
            property alias field: f
            property alias dialog: d
            Button { id: b; text: "x" }
            TextField { id: f }
            Dialog { id: d; title: "t" }
        })", QUrl(u"inline.qml"_s));
    std::unique_ptr<QObject> w(c.create());
    ASSERT_TRUE(w) << c.errorString().toStdString();
    // Goes through the alias to the control and reads the font it ended up with after inheritance.
    // The name has to be one of the window's aliases, since the object found is used straight
    // away.
    auto pixels = [&](const char* name) {
        return w->property(name).value<QObject*>()->property("font").value<QFont>().pixelSize();
    };
    const int englishButton = pixels("button");
    const int englishField = pixels("field");
    l.setLanguage(u"bn"_s);
    // Font pixel sizes are whole numbers, so the scaled size is rounded: a style size of 14, for
    // example, would give 15.68 and so 16.
    const int scaled = qRound(Localization::styleControlPixelSize * 1.12);
    EXPECT_EQ(pixels("button"), scaled);
    EXPECT_EQ(pixels("dialog"), scaled);
    // At least the scaled size, not exactly it, because the style may give a field a larger size
    // than a button.
    EXPECT_GE(pixels("field"), scaled);
    EXPECT_GT(pixels("button"), englishButton);
    // Back to the measured baseline, which shows the factor is applied to the style's size and
    // does not pile up over repeated switches.
    l.setLanguage(u"en"_s);
    EXPECT_EQ(pixels("button"), englishButton);
    EXPECT_EQ(pixels("field"), englishField);
}

// A text that differs by number is a group of forms: the count (a number, or a figure in
// either script as Fmt gives it) picks "one" or "other"; a language with one form keeps
// a plain text; qsTr picks by its n.
TEST_F(LocalizationTest, PluralFormsFollowTheCount)
{
    auto& l = Localization::instance();
    l.setTable(u"en"_s, QJsonObject{{u"auto"_s, QJsonObject{{u"expired"_s,
        QJsonObject{{u"one"_s, u"{count} batch has expired"_s}, {u"other"_s, u"{count} batches have expired"_s}}}}}});
    // The same key holds a plain string here and an object of forms in the English table; a lookup
    // has to accept either shape, language by language.
    l.setTable(u"bn"_s, QJsonObject{{u"auto"_s, QJsonObject{{u"expired"_s, u"{count}টি ব্যাচের মেয়াদ শেষ"_s}}}});
    // How a count is read: 1, 1.0 and the text "1" are all one; "1,001" is read past its grouping
    // comma and is not one; 1.5 and a text that is no number take "other". A textual count appears
    // in the sentence just as it was given.
    const struct {
        const char* language;
        QVariant count;
        const char* expected;
    } cases[] = {
        {"en", 1, "1 batch has expired"},
        {"en", 1.0, "1 batch has expired"},
        {"en", u"1"_s, "1 batch has expired"},
        {"en", 0, "0 batches have expired"},
        {"en", 2, "2 batches have expired"},
        {"en", u"1,001"_s, "1,001 batches have expired"},
        {"en", 1.5, "1.5 batches have expired"},
        {"en", u"many"_s, "many batches have expired"},
        {"bn", 1, "১টি ব্যাচের মেয়াদ শেষ"},
        {"bn", u"১"_s, "১টি ব্যাচের মেয়াদ শেষ"},
    };
    for (const auto& c : cases) {
        test::LanguageScope lang(QString::fromLatin1(c.language));
        EXPECT_EQ(l.t(u"auto.expired"_s, {{u"count"_s, c.count}}), QString::fromUtf8(c.expected))
            << c.language << " " << c.count.toString().toStdString();
    }
    test::LanguageScope english(u"en"_s);
    EXPECT_EQ(l.t(u"auto.expired"_s), u"{count} batches have expired"_s) << "no count: the other form";
    l.install();
    // The last argument is Qt's n, which picks the form. {count} stays in the result because Qt
    // itself replaces only %n; filling it is a separate step, as with I18n.fill in QML.
    EXPECT_EQ(QCoreApplication::translate("x", "auto.expired", nullptr, 1), u"{count} batch has expired"_s);
    EXPECT_EQ(QCoreApplication::translate("x", "auto.expired", nullptr, 3), u"{count} batches have expired"_s);

    // The dashboard's banners, as bundled.
    ASSERT_TRUE(l.loadBundled());
    EXPECT_EQ(l.t(u"auto.batch_expired"_s, {{u"count"_s, u"1"_s}}), u"1 batch has expired"_s);
    // Two figures are passed but the one called "count" picks the form: 500.00 as the amount does
    // not turn "1 received cheque" into a plural.
    EXPECT_EQ(l.t(u"auto.cheque_deposit_due"_s, {{u"count"_s, u"1"_s}, {u"amount"_s, u"৳500.00"_s}}),
        u"1 received cheque to deposit this week (৳500.00)"_s);
    EXPECT_EQ(l.t(u"auto.batch_expired"_s, {{u"count"_s, u"3"_s}}), u"3 batches have expired"_s);
}

// The questions that count the changes not sent yet read as English for one change too.
TEST(BundledTranslations, CountsOfUnsentChangesAgreeWithTheirNumber)
{
    auto& l = Localization::instance();
    // This test has no fixture to prepare the tables, so it loads the bundled ones itself and
    // stops if that fails, as the lookups would then only return keys.
    ASSERT_TRUE(l.loadBundled());
    test::LanguageScope english(u"en"_s);
    // Whole sentences are compared because more than the noun changes with the number: "is" and
    // "are", "it goes" and "they go", "deletes it" and "deletes them". The {count} placeholder
    // alone could not bring that about.
    const struct {
        const char* key;
        const char* one;
        const char* three;
    } cases[] = {
        {"sync_status.quit_unsent", "1 change is not sent to the server yet; it goes when the program next connects.",
            "3 changes are not sent to the server yet; they go when the program next connects."},
        {"sync_status.quit_refused", "1 change was refused by the server and waits for you.",
            "3 changes were refused by the server and wait for you."},
        {"auto.reset_refused_unsent", "1 change on this device is not sent yet. Sync first, then reset.",
            "3 changes on this device are not sent yet. Sync first, then reset."},
        {"auto.logout_sets_aside",
            "1 change has not reached the server yet. Logging out sends what it can first; the rest is set aside in a "
            "file on this computer, and after signing in to this company again you can put it back from the sync panel.",
            "3 changes have not reached the server yet. Logging out sends what it can first; the rest is set aside in a "
            "file on this computer, and after signing in to this company again you can put it back from the sync panel."},
        {"app_lock_unreadable.pending_body", "1 change on this computer has not reached the server. Signing in again deletes it.",
            "3 changes on this computer have not reached the server. Signing in again deletes them."},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // One is passed as a number and three as text, so both ways of giving a count are
        // exercised on the bundled sentences.
        EXPECT_EQ(l.t(key, {{u"count"_s, 1}}), QString::fromUtf8(c.one)) << c.key;
        EXPECT_EQ(l.t(key, {{u"count"_s, u"3"_s}}), QString::fromUtf8(c.three)) << c.key;
    }
    EXPECT_TRUE(l.t(u"auto.unsent_changes_sign_in_body"_s, {{u"count"_s, 1}}).startsWith(u"1 change of the previous session has"_s));
}

TEST(BundledTranslations, BothLocalesLoadAndAgreeOnKeys)
{
    auto& l = Localization::instance();
    ASSERT_TRUE(l.loadBundled());
    // Asked per language: t() under Bengali would answer with the English text if the Bengali one
    // were missing, and so hide the gap.
    EXPECT_TRUE(l.has(u"auto.no_internet_connection"_s, u"bn"_s));
    EXPECT_TRUE(l.has(u"auto.no_internet_connection"_s, u"en"_s));
}

// Qt's own file dialog, as the program opens it, in the page's language: its labels,
// buttons, tool tips, menu entries, column headings and a folder's type. On a Bengali page
// no English word is left (the folder and filter names are the caller's); the English page
// keeps Qt's own texts.
TEST(QtFileDialog, SpeaksThePagesLanguage)
{
    auto& l = Localization::instance();
    ASSERT_TRUE(l.loadBundled());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"২০২৬"_s));
    // Filled anew by each call of shown(), from the file list's columns after the name, so the
    // checks on it must come before the next call. The name column is left out because it holds
    // the folder's own name.
    QStringList cells;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // Opens the dialog in the given language and returns the texts it shows. The open call holds
    // up this function until the dialog closes, so the reading is done by a timer callback that
    // runs meanwhile and then closes the dialog.
    const auto shown = [&](const QString& lang, bool many = false) {
        test::LanguageScope page(lang);
        QStringList texts;
        bool seen = false;
        cells.clear();
        // A std::function because it has to schedule itself again. It and the lists are captured
        // by reference, which holds as long as shown() does not return before the dialog has been
        // read.
        std::function<void()> look = [&] {
            // Null until the dialog is up, so the callback tries again every 20 ms and does the
            // reading once.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(20, look);
                return;
            }
            // The temporary directory holds exactly one folder, so the list has one row; the
            // checks for a single date cell rely on that.
            dialog->setDirectory(dir.path());
            mode = dialog->fileMode();
            auto* model = dialog->findChild<QFileSystemModel*>();
            auto* view = dialog->findChild<QTreeView*>(u"treeView"_s);
            // Column 2 of QFileSystemModel is the type, the text that reads "Folder" in English.
            const QModelIndex folder = model ? model->index(QDir(dir.path()).filePath(u"২০২৬"_s), 2) : QModelIndex();
            // The model reads directories in the background, so the row may not exist at first.
            // Reading before the type is there would collect empty cells.
            test::spinUntil([&] { return !model || !model->data(folder).toString().isEmpty(); });
            seen = true;
            for (auto* w : dialog->findChildren<QLabel*>())
                if (w->isVisibleTo(dialog))
                    texts << w->text();
            for (auto* w : dialog->findChildren<QAbstractButton*>())
                if (w->isVisibleTo(dialog))
                    texts << w->text() << w->toolTip();
            // The "look in" box is skipped because its entries are places on the machine running
            // the test, not words of the dialog.
            for (auto* w : dialog->findChildren<QComboBox*>())
                if (w->isVisibleTo(dialog) && w->objectName() != u"lookInCombo"_s)
                    for (int i = 0; i < w->count(); ++i)
                        texts << w->itemText(i);
            // Actions are taken without a visibility check, as context menu entries are not on
            // screen until the menu is opened.
            for (auto* a : dialog->findChildren<QAction*>())
                texts << a->text();
            if (view && view->model())
                for (int c = 0; c < view->model()->columnCount(); ++c)
                    texts << view->model()->headerData(c, Qt::Horizontal).toString();
            if (model)
                texts << model->data(folder).toString();
            // The list's own cells: the folder's type and the date it was changed.
            if (view && view->model())
                for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                    for (int c = 1; c < view->model()->columnCount(view->rootIndex()); ++c)
                        cells << view->model()->index(r, c, view->rootIndex()).data().toString();
            // Ends the modal dialog as a cancel would; without it the open call would wait for a
            // user.
            dialog->reject();
        };
        // Has to be scheduled before the dialog is opened, since the lines after the open call run
        // only once it has closed.
        QTimer::singleShot(20, look);
        WidgetFileDialogs dialogs;
        // The caption and the filter are given in the page's language too; an English filter name
        // would otherwise be found by the search for leftover English words.
        if (many) {
            auto asked = dialogs.openFiles(lang == u"bn"_s ? u"ছবি যোগ করুন"_s : u"Add image"_s,
                {lang == u"bn"_s ? u"ছবি (*.png *.webp)"_s : u"Images (*.png *.webp)"_s});
        } else {
            auto asked = dialogs.openFile(lang == u"bn"_s ? u"ছবি বেছে নিন"_s : u"Choose a picture"_s,
                {lang == u"bn"_s ? u"ছবি (*.png)"_s : u"Pictures (*.png)"_s});
        }
        EXPECT_TRUE(seen) << "the dialog was shown";
        texts.removeAll(QString());
        // The ampersand marks a keyboard shortcut: "&Open" has to become "Open" to match the plain
        // words looked for below.
        for (QString& t : texts)
            t.remove(u'&');
        return texts;
    };
    const QStringList bn = shown(u"bn"_s);
    ASSERT_FALSE(bn.isEmpty());
    // Two or more Latin letters in a row count as a word; a single letter does not.
    static const QRegularExpression english(u"[A-Za-z]{2,}"_s);
    QStringList left;
    for (const QString& text : bn) {
        QString words = text;
        // A file pattern is Latin in any language: "ছবি (*.png)" is cut to "ছবি " before the
        // search, or "png" would be reported.
        words.remove(QRegularExpression(u"\\(\\*[^)]*\\)"_s)); // a filter's pattern
        if (words.contains(english))
            left << text;
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(u" | "_s).toStdString();
    ASSERT_FALSE(cells.isEmpty());
    for (const QString& cell : cells)
        EXPECT_FALSE(cell.contains(english) || cell.contains(QRegularExpression(u"[0-9]"_s))) << cell.toStdString();
    // One folder and one date column give exactly one cell that begins with day, month and year in
    // Bengali digits, followed by the time.
    EXPECT_TRUE(cells.filter(QRegularExpression(u"^[০-৯]{2}-[০-৯]{2}-[০-৯]{4} "_s)).size() == 1) << cells.join(u" | "_s).toStdString();
    for (const char* text : {"এখানে দেখুন:", "ফাইলের ধরন:", "খুলুন", "বাতিল", "নাম", "বদলের তারিখ", "ফোল্ডার"})
        EXPECT_TRUE(bn.contains(QString::fromUtf8(text))) << text << " in " << bn.join(u" | "_s).toStdString();

    // This call replaces the contents of cells, so the date check after it is about the English
    // page, with the same order of day, month and year in Latin digits.
    const QStringList en = shown(u"en"_s);
    for (const char* text : {"Look in:", "Files of type:", "Open", "Cancel", "Name", "Date Modified", "Folder"})
        EXPECT_TRUE(en.contains(QString::fromLatin1(text))) << text << " in " << en.join(u" | "_s).toStdString();
    EXPECT_TRUE(cells.filter(QRegularExpression(u"^[0-9]{2}-[0-9]{2}-[0-9]{4} "_s)).size() == 1) << cells.join(u" | "_s).toStdString();

    // The several-files dialog (the product form's images) is the same dialog in the
    // same language, with its dates and sizes through the same page locale.
    const QStringList bnMany = shown(u"bn"_s, true);
    // The mode was recorded by the latest call, so this shows that openFiles() really opened a
    // dialog for several files before its texts are compared.
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    ASSERT_FALSE(bnMany.isEmpty());
    // The list is shared with the first Bengali check and is emptied so that a leftover word is
    // reported for the dialog it came from.
    left.clear();
    for (const QString& text : bnMany) {
        QString words = text;
        words.remove(QRegularExpression(u"\\(\\*[^)]*\\)"_s));
        if (words.contains(english))
            left << text;
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(u" | "_s).toStdString();
    ASSERT_FALSE(cells.isEmpty());
    for (const QString& cell : cells)
        EXPECT_FALSE(cell.contains(english) || cell.contains(QRegularExpression(u"[0-9]"_s))) << cell.toStdString();
    for (const char* text : {"এখানে দেখুন:", "ফাইলের ধরন:", "খুলুন", "বাতিল", "নাম", "বদলের তারিখ", "ফোল্ডার"})
        EXPECT_TRUE(bnMany.contains(QString::fromUtf8(text))) << text << " in " << bnMany.join(u" | "_s).toStdString();
}

} // namespace
