// The sign-in, sign-up and lock pages stay dark in both themes, and the set-up wizard
// that follows them sits on the navy too: every button's label must stand out from what
// it is drawn on (its own fill laid over the page), in both languages, as the enabled
// button a user is meant to press.
#include "core/l10n/localization.h"
#include "core/ui/app_theme.h"
#include "core/ui/theme_controller.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"
#include "support/view_checks.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace dark_pages_contrast_test {

double contrast(const QColor& a, const QColor& b)
{
    return contrastRatio(a, b);
}

std::optional<QColor> colourOf(const QObject* o)
{
    if (!o)
        return std::nullopt;
    const QVariant v = o->property("color");
    if (!v.isValid() || !v.canConvert<QColor>())
        return std::nullopt;
    return v.value<QColor>();
}

// What the button is drawn on: the nearest opaque colour among its ancestors (the
// brand's navy when the page draws a picture), with the translucent ones between laid over.
QColor backdropOf(QQuickItem* button)
{
    QList<QColor> translucent;
    QColor base = AppTheme::instance().darkTokens().inkNavy;
    for (QQuickItem* p = button->parentItem(); p; p = p->parentItem()) {
        // A fill: a rectangle, or a control's background rectangle (a field's "color"
        // is its text).
        std::optional<QColor> c;
        if (p->inherits("QQuickRectangle"))
            c = colourOf(p);
        else if (auto* bg = p->property("background").value<QQuickItem*>(); bg && bg->inherits("QQuickRectangle"))
            c = colourOf(bg);
        if (!c || c->alpha() == 0)
            continue;
        if (c->alpha() == 255) {
            base = *c;
            break;
        }
        translucent.prepend(*c);
    }
    for (const QColor& c : std::as_const(translucent))
        base = overlay(c, base);
    return base;
}

// A text a user reads: icons are glyphs of the icon font and are judged as graphics.
bool isText(const QObject* o)
{
    return (o->inherits("QQuickText") || o->inherits("QQuickIconLabel"))
        && o->property("font").value<QFont>().family() != u"Material Icons"_s;
}

QQuickItem* labelOf(QQuickItem* item)
{
    if (!item)
        return nullptr;
    if (isText(item) && !item->property("text").toString().isEmpty())
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = labelOf(child))
            return found;
    return nullptr;
}

// Hidden ones too: those of the other modes (code entry, the second factor) count.
void buttonsUnder(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item)
        return;
    if (item->inherits("QQuickAbstractButton"))
        out << item;
    for (QQuickItem* child : item->childItems())
        buttonsUnder(child, out);
}

// The page in the program's window, with its test fixture; the language is put back after.
class DarkPage : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        engine = test::makeEngine();
        window = test::makeProgramWindow(*engine);
        ASSERT_TRUE(window);
        load = test::loadQml(*engine, test::moduleQmlFile(type), test::fixtureFor(type, &owner));
        page = qobject_cast<QQuickItem*>(load.object.get());
        problems = load.problems.join(u'\n');
        if (!page)
            return;
        page->setParentItem(window->contentItem());
        page->setSize(window->size());
    }
    void TearDown() override { Localization::instance().setLanguage(was); }

    test::TestPlatform platform;
    const QString was = Localization::instance().language();
    const QString type = QString::fromLatin1(GetParam());
    QObject owner;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    test::QmlLoad load;
    QQuickItem* page = nullptr;
    QString problems;
};

TEST_P(DarkPage, EveryButtonLabelStandsOut)
{
    ASSERT_TRUE(page) << qPrintable(problems);
    auto& l10n = Localization::instance();

    QList<QQuickItem*> buttons;
    buttonsUnder(page, buttons);
    ASSERT_FALSE(buttons.isEmpty());
    for (QQuickItem* b : std::as_const(buttons))
        b->setEnabled(true); // as it looks when it can be pressed
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        l10n.setLanguage(lang);
        int measured = 0;
        for (QQuickItem* b : std::as_const(buttons)) {
            QQuickItem* label = labelOf(b->property("contentItem").value<QQuickItem*>());
            if (!label)
                continue; // an icon alone
            QColor ground = backdropOf(b);
            // A flat or tool button's background is the press ripple, unseen at rest.
            QObject* background = b->property("background").value<QObject*>();
            if (auto fill = colourOf(background); fill && fill->alpha() > 0 && !background->inherits("QQuickMaterialRipple"))
                ground = overlay(*fill, ground);
            const QColor text = overlay(*colourOf(label), ground);
            const double ratio = contrast(text, ground);
            ++measured;
            // 4.5 : 1 for text of ordinary size.
            EXPECT_GE(ratio, 4.5) << qPrintable(type) << " " << qPrintable(lang) << ": \""
                                  << qPrintable(label->property("text").toString()) << "\" "
                                  << qPrintable(text.name()) << " on " << qPrintable(ground.name());
            if (qEnvironmentVariableIsSet("BROVAN_PRINT_CONTRAST"))
                qWarning("%s %s \"%s\" %s on %s: %.2f", qPrintable(type), qPrintable(lang),
                    qPrintable(label->property("text").toString()), qPrintable(text.name()), qPrintable(ground.name()),
                    ratio);
        }
        EXPECT_GT(measured, 0) << qPrintable(type);
    }
}

// The colours a button says it has are not always what is drawn: the style's raised
// fill is an effect that some renderers leave out, and the label is then drawn on the
// bare page. So each visible button is also judged in a picture of the window, under
// the renderer in force (test::drawnContrast).
test::DrawnContrast drawnContrast(const QImage& picture, QQuickItem* button, QQuickItem* label)
{
    const auto box = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect(); };
    return test::drawnContrast(picture, box(button), box(label));
}

bool shownOnScreen(QQuickItem* item)
{
    for (QQuickItem* p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() == 0)
            return false;
    return item->width() > 0 && item->height() > 0;
}

TEST_P(DarkPage, EveryVisibleButtonLabelStandsOutInThePicture)
{
    ASSERT_TRUE(page) << qPrintable(problems);
    auto& l10n = Localization::instance();
    window->show();

    QList<QQuickItem*> buttons;
    buttonsUnder(page, buttons);
    for (QQuickItem* b : std::as_const(buttons))
        b->setEnabled(true);
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        l10n.setLanguage(lang);
        // Past the buttons' colour transitions.
        QTest::qWait(450);
        const QImage picture = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        int measured = 0;
        for (QQuickItem* b : std::as_const(buttons)) {
            QQuickItem* label = labelOf(b->property("contentItem").value<QQuickItem*>());
            if (!label || !shownOnScreen(b) || !shownOnScreen(label))
                continue;
            const test::DrawnContrast drawn = drawnContrast(picture, b, label);
            ++measured;
            EXPECT_GE(drawn.ratio, 4.5) << qPrintable(type) << " " << qPrintable(lang) << ": \""
                                        << qPrintable(label->property("text").toString()) << "\" drawn "
                                        << qPrintable(drawn.text.name()) << " on " << qPrintable(drawn.ground.name());
        }
        EXPECT_GT(measured, 0) << qPrintable(type);
    }
}

// The sign-in pages' messages (the missing keyring among them) are white on the
// destructive or the success colour, in either theme.
TEST(AuthSnackBar, MessagesStandOutFromTheirFillInEitherTheme)
{
    test::TestPlatform platform;
    auto engine = test::makeEngine();
    for (const bool dark : {false, true}) {
        ThemeController::instance().set(dark ? ThemeController::Dark : ThemeController::Light);
        auto window = test::makeProgramWindow(*engine);
        ASSERT_TRUE(window);
        auto load = test::loadQml(*engine, test::moduleQmlFile(u"AuthSnackBar"_s));
        auto* host = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_TRUE(host) << qPrintable(load.problems.join(u'\n'));
        host->setParentItem(window->contentItem());
        host->setSize(window->size());
        window->show();
        for (const bool success : {false, true}) {
            QMetaObject::invokeMethod(host, "show", Q_ARG(QVariant, u"The credential store is missing"_s),
                Q_ARG(QVariant, success));
            QObject* bar = nullptr;
            for (QObject* o : host->children())
                if (o->inherits("QQuickPopup"))
                    bar = o;
            ASSERT_TRUE(bar && bar->inherits("QQuickPopup"));
            // Measured once the bar's opening fade has ended: on a busy machine a fixed
            // wait catches the text half faded in.
            ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->property("opened").toBool(); }, 30000));
            QTest::qWait(100);
            auto* background = bar->property("background").value<QQuickItem*>();
            auto* label = bar->property("contentItem").value<QQuickItem*>();
            ASSERT_TRUE(background && label);
            const QImage picture = window->grabWindow().convertToFormat(QImage::Format_RGB32);
            const test::DrawnContrast drawn = drawnContrast(picture, background, label);
            EXPECT_GE(drawn.ratio, 4.5) << (dark ? "dark" : "light") << (success ? " success " : " error ")
                                        << qPrintable(drawn.text.name()) << " on " << qPrintable(drawn.ground.name());
            QMetaObject::invokeMethod(bar, "close");
            QTest::qWait(300);
        }
    }
    ThemeController::instance().resetForTests();
}

// The pages before the sign-in are read in the interface's language too; only the
// product's and its maker's names, the example phone number (typed as shown) and the
// program's version stay as they are written.
TEST_P(DarkPage, EveryTextIsInTheInterfaceLanguage)
{
    ASSERT_TRUE(page) << qPrintable(problems);
    auto& l10n = Localization::instance();
    window->show();
    const QSet<QString> names{u"Brovan"_s, u"Business"_s, u"Technologies"_s, u"01712345678"_s};
    const QRegularExpression version(uR"(in "v\d+(\.\d+)*(\+\d+)?")"_s);
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        l10n.setLanguage(lang);
        QTest::qWait(50);
        QStringList faults = test::languageFaults(page, lang, {}, names);
        faults.removeIf([&](const QString& f) { return version.match(f).hasMatch(); });
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(type) << " " << qPrintable(lang) << ":\n"
                                      << qPrintable(faults.join(u'\n'));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, DarkPage,
    ::testing::Values("LoginScreen", "SignupScreen", "LockScreen", "LockStateUnreadableScreen", "OnboardingScreen"),
    [](const auto& info) { return std::string(info.param); });

} } // namespace brovan::dark_pages_contrast_test
