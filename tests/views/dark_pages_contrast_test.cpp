// The sign-in, sign-up and lock pages stay dark in both themes: every button's label
// must stand out from what it is drawn on (its own fill laid over the page), in both
// languages, as the enabled button a user is meant to press.
#include "core/l10n/localization.h"
#include "core/ui/app_theme.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"

#include <QColor>
#include <QFont>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace dark_pages_contrast_test {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    double x = luminance(a);
    double y = luminance(b);
    if (x < y)
        std::swap(x, y);
    return (x + 0.05) / (y + 0.05);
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

class DarkPage : public ::testing::TestWithParam<const char*> { };

TEST_P(DarkPage, EveryButtonLabelStandsOut)
{
    test::TestPlatform platform;
    auto& l10n = Localization::instance();
    const QString was = l10n.language();
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    const QString type = QString::fromLatin1(GetParam());
    QObject owner;
    auto load = test::loadQml(*engine, test::moduleQmlFile(type), test::fixtureFor(type, &owner));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_TRUE(page) << qPrintable(load.problems.join(u'\n'));
    page->setParentItem(window->contentItem());
    page->setSize(window->size());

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
    l10n.setLanguage(was);
}

INSTANTIATE_TEST_SUITE_P(Pages, DarkPage,
    ::testing::Values("LoginScreen", "SignupScreen", "LockScreen", "LockStateUnreadableScreen"),
    [](const auto& info) { return std::string(info.param); });

} } // namespace brovan::dark_pages_contrast_test
