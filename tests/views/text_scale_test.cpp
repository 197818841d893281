// Bengali text is drawn 1.12 times as large, and the switch is live: every text a view
// draws (labels, fields, dialog titles, table cells) grows by the factor when the
// language becomes Bengali and shrinks back in English, as inside the program's window.
#include "core/l10n/localization.h"
#include "core/ui/fonts.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFont>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace text_scale_test {

// The size a text item draws at, in logical pixels (a font given in points is converted).
double drawnPixels(const QObject* text)
{
    const QFont f = text->property("font").value<QFont>();
    return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
}

bool isTextItem(const QObject* o)
{
    return o->inherits("QQuickText") || o->inherits("QQuickTextInput") || o->inherits("QQuickTextEdit");
}

// Icons are glyphs of the icon font, sized to their square, not text.
bool isIcon(const QObject* o)
{
    return o->property("font").value<QFont>().family() == u"Material Icons"_s;
}

void collect(QQuickItem* item, QHash<QObject*, double>& out)
{
    if (!item)
        return;
    if (isTextItem(item) && !isIcon(item))
        out.insert(item, drawnPixels(item));
    for (QQuickItem* child : item->childItems())
        collect(child, out);
}

QHash<QObject*, double> textSizes(QQuickWindow& window)
{
    QHash<QObject*, double> out;
    // From the window's root: the open popups sit in its overlay, beside the content.
    QQuickItem* root = window.contentItem();
    while (root->parentItem())
        root = root->parentItem();
    collect(root, out);
    return out;
}

QString describe(QObject* o)
{
    QString text = o->property("text").toString();
    if (text.size() > 40)
        text = text.left(40) + u"…"_s;
    return u"%1 \"%2\""_s.arg(QString::fromLatin1(o->metaObject()->className()), text);
}

class LanguageGuard {
public:
    LanguageGuard() : m_was(Localization::instance().language()) { }
    ~LanguageGuard() { Localization::instance().setLanguage(m_was); }

private:
    QString m_was;
};

// Compares the sizes in English, then Bengali, then English again, of the texts present
// throughout; returns the mismatches.
QStringList scaleMismatches(QQuickWindow& window)
{
    auto& l = Localization::instance();
    const double factor = 1.12;
    l.setLanguage(u"en"_s);
    const auto english = textSizes(window);
    l.setLanguage(u"bn"_s);
    const auto bengali = textSizes(window);
    l.setLanguage(u"en"_s);
    const auto back = textSizes(window);
    QStringList out;
    for (auto it = english.begin(); it != english.end(); ++it) {
        if (!bengali.contains(it.key()) || !back.contains(it.key()))
            continue;
        const double en = it.value();
        const double bn = bengali.value(it.key());
        // Pixel sizes are whole numbers: within half a pixel (and a little) of the factor.
        if (std::abs(bn - en * factor) > 0.6)
            out << u"%1: %2 px in English, %3 px in Bengali (expected %4)"_s.arg(describe(it.key()))
                       .arg(en).arg(bn).arg(en * factor);
        if (back.value(it.key()) != en)
            out << u"%1: %2 px back in English, was %3"_s.arg(describe(it.key())).arg(back.value(it.key())).arg(en);
    }
    return out;
}

std::unique_ptr<QObject> createIn(QQmlEngine& engine, QQuickWindow& window, const QByteArray& qml)
{
    QQmlComponent c(&engine);
    c.setData(qml, QUrl(u"page.qml"_s));
    std::unique_ptr<QObject> o(c.create());
    EXPECT_TRUE(o) << c.errorString().toStdString();
    if (auto* item = qobject_cast<QQuickItem*>(o.get())) {
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
    }
    return o;
}

// The texts the style sizes by itself, and those the views size from the type scale:
// a field, a dialog's title, a heading, a button and a plain label, live across switches.
TEST(TextScale, FieldsDialogTitlesAndLabelsGrowUnderBengaliAndShrinkBack)
{
    test::TestPlatform platform;
    LanguageGuard guard;
    auto& l = Localization::instance();
    l.setLanguage(u"en"_s);
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    auto page = createIn(*engine, *window, R"(import QtQuick
        import QtQuick.Controls
        import Brovan
        Item {
            property alias field: field
            property alias dialog: dialog
            property alias heading: heading
            property alias button: button
            property alias plain: plain
            Column {
                Label { id: heading; text: qsTr("auto.products"); font.pixelSize: AppTheme.titleSize }
                Label { id: plain; text: qsTr("auto.save") }
                SearchField { id: field; placeholderText: qsTr("auto.search") }
                Button { id: button; text: qsTr("auto.save") }
            }
            TitledDialog { id: dialog; title: qsTr("auto.confirm"); Label { text: qsTr("auto.save") } }
            Component.onCompleted: dialog.open()
        })");
    ASSERT_TRUE(page);
    auto pixels = [&](const char* name) {
        QObject* o = page->property(name).value<QObject*>();
        if (QString::fromLatin1(name) == u"dialog"_s)
            o = o->property("header").value<QObject*>(); // the style's title label
        return o->property("font").value<QFont>().pixelSize();
    };
    const std::vector<std::pair<const char*, int>> english{
        {"field", 16}, {"dialog", 16}, {"heading", 18}, {"button", 14}, {"plain", 14}};
    for (const auto& [name, px] : english)
        EXPECT_EQ(pixels(name), px) << name << " in English";
    l.setLanguage(u"bn"_s);
    for (const auto& [name, px] : english)
        EXPECT_EQ(pixels(name), qRound(px * 1.12)) << name << " in Bengali";
    l.setLanguage(u"en"_s);
    for (const auto& [name, px] : english)
        EXPECT_EQ(pixels(name), px) << name << " back in English";
}

// The check below must see a text that keeps a fixed size, or it would pass every view.
TEST(TextScale, TheCheckFindsATextOfFixedSize)
{
    test::TestPlatform platform;
    LanguageGuard guard;
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    auto page = createIn(*engine, *window, R"(import QtQuick
        import QtQuick.Controls
        import Brovan
        Column {
            Label { text: "scaled"; font.pixelSize: AppTheme.bodySize }
            Label { text: "fixed"; font.pixelSize: 13 }
            Text { text: "application font" }
            TextField { text: "style size" }
        })");
    ASSERT_TRUE(page);
    const QStringList found = scaleMismatches(*window);
    for (const QString& text : {u"\"fixed\""_s, u"\"application font\""_s, u"\"style size\""_s})
        EXPECT_EQ(found.filter(text).size(), 1) << qPrintable(text) << '\n' << qPrintable(found.join(u'\n'));
    EXPECT_TRUE(found.filter(u"\"scaled\""_s).isEmpty());
}

// What the test below cannot open (dialogs and menus made later, by a Loader or a click)
// is held to the rules in the source: a dialog with a title is a TitledDialog (the
// style's own title label stays at 16), a menu says its size, and no text size is a
// number.
QStringList sizeRuleBreaches(const QString& source)
{
    static const QRegularExpression plainDialog(uR"((^|[^A-Za-z.])Dialog\s*\{)"_s);
    static const QRegularExpression menu(uR"((^|[^A-Za-z.])Menu\s*\{)"_s);
    static const QRegularExpression numericSize(uR"(\b(pixelSize|pointSize)\s*:\s*[0-9])"_s);
    QStringList out;
    const QStringList lines = source.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.trimmed().startsWith(u"//"_s))
            continue;
        if (plainDialog.match(line).hasMatch())
            out << u"line %1: a plain Dialog (use TitledDialog)"_s.arg(i + 1);
        if (numericSize.match(line).hasMatch())
            out << u"line %1: a text size given as a number"_s.arg(i + 1);
        if (menu.match(line).hasMatch()) {
            bool sized = false;
            for (qsizetype j = i + 1; j < qMin(i + 6, lines.size()) && !sized; ++j)
                sized = lines.at(j).contains(u"font.pixelSize: AppTheme."_s);
            if (!sized)
                out << u"line %1: a Menu without font.pixelSize from AppTheme"_s.arg(i + 1);
        }
    }
    return out;
}

TEST(TextScale, TheSourceRuleFindsPlainDialogsUnsizedMenusAndNumericSizes)
{
    const QString bad = uR"(Item {
        Dialog { title: "t" }
        Menu {
            MenuItem { text: "a" }
        }
        Label { font.pixelSize: 13 }
        // Dialog { } in a comment is fine
        TitledDialog { title: "t" }
        FileDialog { }
        Menu {
            font.pixelSize: AppTheme.fieldSize
        }
    })"_s;
    const QStringList found = sizeRuleBreaches(bad);
    EXPECT_EQ(found, (QStringList{u"line 2: a plain Dialog (use TitledDialog)"_s,
                         u"line 3: a Menu without font.pixelSize from AppTheme"_s,
                         u"line 6: a text size given as a number"_s}));
}

TEST(TextScale, EveryViewSourceKeepsTheSizeRules)
{
    QStringList breaches;
    for (const QUrl& url : test::moduleQmlFiles()) {
        if (url.path().endsWith(u"/TitledDialog.qml"_s))
            continue; // the one dialog of the style, sized
        QFile f(u":"_s + url.path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(url.toString());
        for (const QString& b : sizeRuleBreaches(QString::fromUtf8(f.readAll())))
            breaches << url.path() + u": "_s + b;
    }
    EXPECT_TRUE(breaches.isEmpty()) << qPrintable(breaches.join(u'\n'));
}

// Texts outside the views (the tray's menu, a message box) draw in the application
// font: it takes the scale too, live, while the controls of a view keep theirs (no
// text is scaled twice).
TEST(TextScale, TheApplicationFontFollowsTheLanguageAndViewsAreNotScaledTwice)
{
    test::TestPlatform platform;
    LanguageGuard guard;
    auto& l = Localization::instance();
    l.setLanguage(u"en"_s);
    Fonts::followLanguage();
    QMenu menu;
    menu.addAction(u"Open"_s);
    const std::vector<std::pair<const char*, double>> languages{{"en", 10.0}, {"bn", 11.2}, {"en", 10.0}};
    for (const auto& [code, points] : languages) {
        l.setLanguage(QString::fromLatin1(code));
        QCoreApplication::processEvents();
        EXPECT_NEAR(QGuiApplication::font().pointSizeF(), points, 0.01) << code;
        EXPECT_NEAR(menu.font().pointSizeF(), points, 0.01) << code;
    }

    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    auto page = createIn(*engine, *window, R"(import QtQuick
        import QtQuick.Controls
        import Brovan
        Column {
            property alias button: button
            property alias field: field
            Button { id: button; text: "b" }
            TextField { id: field; text: "f"; font.pixelSize: AppTheme.fieldSize }
        })");
    ASSERT_TRUE(page);
    const QStringList mismatches = scaleMismatches(*window);
    EXPECT_TRUE(mismatches.isEmpty()) << qPrintable(mismatches.join(u'\n'));
    l.setLanguage(u"bn"_s);
    EXPECT_EQ(page->property("button").value<QObject*>()->property("font").value<QFont>().pixelSize(), 16);
    EXPECT_EQ(page->property("field").value<QObject*>()->property("font").value<QFont>().pixelSize(), 18);
    l.setLanguage(u"en"_s);
}

class EveryViewText : public ::testing::TestWithParam<QUrl> { };

TEST_P(EveryViewText, FollowsTheBengaliScale)
{
    test::TestPlatform platform;
    LanguageGuard guard;
    Localization::instance().setLanguage(u"en"_s);
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    QObject owner;
    const QString type = QFileInfo(GetParam().path()).completeBaseName();
    auto load = test::loadQml(*engine, GetParam(), test::fixtureFor(type, &owner));
    ASSERT_TRUE(load.object) << qPrintable(load.problems.join(u'\n'));
    QObject* view = load.object.get();
    // A window (the program's root window) is measured as it is: its own font is the one
    // every page inside it inherits.
    if (auto* own = qobject_cast<QQuickWindow*>(view)) {
        const QStringList mismatches = scaleMismatches(*own);
        EXPECT_TRUE(mismatches.isEmpty()) << qPrintable(type) << ":\n" << qPrintable(mismatches.join(u'\n'));
        return;
    }
    auto* item = qobject_cast<QQuickItem*>(view);
    const bool popup = view->inherits("QQuickPopup");
    if (!item && !popup)
        GTEST_SKIP() << "neither an item nor a popup: " << qPrintable(type);
    if (popup) {
        // A dialog or sheet is looked at open, as its user sees it.
        view->setProperty("parent", QVariant::fromValue(window->contentItem()));
        QMetaObject::invokeMethod(view, "open");
    } else {
        item->setParentItem(window->contentItem());
        item->setSize(window->size());
    }
    const QStringList mismatches = scaleMismatches(*window);
    if (popup)
        QMetaObject::invokeMethod(view, "close");
    else
        item->setParentItem(nullptr);
    EXPECT_TRUE(mismatches.isEmpty()) << qPrintable(type) << ":\n" << qPrintable(mismatches.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Module, EveryViewText, ::testing::ValuesIn(test::moduleQmlFiles()),
    [](const ::testing::TestParamInfo<QUrl>& info) {
        return QFileInfo(info.param.path()).completeBaseName().toStdString();
    });

} } // namespace brovan::text_scale_test
