// The void and settle sheets in a real window, for what only the view does: the
// written-out reason's counter and its limit read in the page's digits (Latin on an
// English page), a payment line's amount typed key by key into the same box, and the
// reports' range named and opened on its days whatever the machine's zone.
#include "restaurant_test_env.h"

#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/restaurant/providers/settle_sheet_controller.h"

#include "support/language_scope.h"
#include "support/page_day.h"
#include "support/qml_harness.h"
#include "support/scoped_time_zone.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace restaurant_views_test {

TEST_F(RestaurantTest, TheVoidReasonsCounterIsInThePagesDigits)
{
    for (const auto& [lang, counter] : {std::pair{u"bn"_s, u"৫/২০০"_s}, std::pair{u"en"_s, u"5/200"_s}}) {
        SCOPED_TRACE(lang.toStdString());
        LanguageScope language(lang);
        auto engine = makeEngine();
        auto window = makeProgramWindow(*engine);
        window->resize(900, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QmlLoad load = loadQml(*engine, moduleQmlFile(u"VoidReasonSheet"_s),
            {{u"parent"_s, QVariant::fromValue(window->contentItem())},
                {u"reasonKeys"_s, QStringList{u"restaurant.void.reason_wrong_item"_s, u"restaurant.void.reason_other"_s}}});
        ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        QObject* sheet = load.object.get();
        sheet->setProperty("picked", 1);
        QMetaObject::invokeMethod(sheet, "open");
        QQuickItem* other = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (other = findVisibleItem(window->contentItem(), u"voidOther"_s)) != nullptr; }));
        other->setProperty("text", u"Burnt"_s);
        spinFor(20);
        bool shown = false;
        std::vector<QQuickItem*> todo{window->contentItem()};
        QStringList texts;
        while (!todo.empty()) {
            QQuickItem* item = todo.back();
            todo.pop_back();
            if (item->inherits("QQuickText") && item->isVisible()) {
                texts << item->property("text").toString();
                shown = shown || item->property("text").toString() == counter;
            }
            for (QQuickItem* child : item->childItems())
                todo.push_back(child);
        }
        EXPECT_TRUE(shown) << texts.join(u" | "_s).toStdString();
    }
}

// The reports' range on a computer west of UTC: the line under the presets names its
// days and the range calendar opens on them. A day handed to the page as a date alone is
// UTC's midnight, which there is the evening of the day before.
TEST_F(RestaurantTest, TheReportsRangeOpensOnItsDaysWestOfUtc)
{
    const ScopedTimeZone machine("America/Los_Angeles");
    LanguageScope language(u"en"_s);
    auto engine = makeEngine();
    const auto window = makeProgramWindow(*engine);
    QmlLoad load = loadQml(*engine, moduleQmlFile(u"RestaurantReportsScreen"_s),
        {{u"parent"_s, QVariant::fromValue(window->contentItem())}, {u"width"_s, 1200}, {u"height"_s, 800}});
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
    QObject* ctl = nullptr;
    for (QObject* o : load.object->findChildren<QObject*>())
        if (o->inherits("brovan::RestaurantReportsController"))
            ctl = o;
    ASSERT_TRUE(ctl);
    QMetaObject::invokeMethod(ctl, "setCustomRange", Q_ARG(QDate, QDate(2026, 3, 5)), Q_ARG(QDate, QDate(2026, 3, 9)));
    spinFor(20);
    QQuickItem* range = findItemNamed(qobject_cast<QQuickItem*>(load.object.get()), u"rangeText"_s);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->property("text").toString(), Fmt::date(QDate(2026, 3, 5)) + u" \u2014 "_s + Fmt::date(QDate(2026, 3, 9)));
    QMetaObject::invokeMethod(load.object.get(), "openCustomRange");
    QObject* dialog = load.object->findChild<QObject*>(u"rangeDialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(pageDay(*engine, dialog, u"first"_s), "2026-3-5");
    EXPECT_EQ(pageDay(*engine, dialog, u"last"_s), "2026-3-9");
}

// A payment line's box keeps the user's focus while its amount is typed (each key changes
// the lines the rows are drawn from), shows the figure in the page's digits and hands the
// line the typed number, from a Latin keyboard as from a Bengali one.
TEST_F(RestaurantTest, APaymentLinesAmountIsTypedKeyByKeyInThePagesDigits)
{
    for (const auto& [lang, keys, shown] : {std::tuple{u"bn"_s, u"1250.5"_s, u"১২৫০.৫"_s},
             std::tuple{u"bn"_s, u"১২৫০.৫"_s, u"১২৫০.৫"_s}, std::tuple{u"en"_s, u"1250.5"_s, u"1250.5"_s}}) {
        SCOPED_TRACE((lang + u' ' + keys).toStdString());
        LanguageScope language(lang);
        auto engine = makeEngine();
        auto window = makeProgramWindow(*engine);
        window->resize(900, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        SettleSheetController settle;
        settle.setQuote({{u"orderId"_s, 1}, {u"subtotal"_s, 850}, {u"orderType"_s, u"takeaway"_s}});
        QmlLoad load = loadQml(*engine, moduleQmlFile(u"SettleSheet"_s),
            {{u"parent"_s, QVariant::fromValue(window->contentItem())}, {u"controller"_s, QVariant::fromValue(&settle)}});
        ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        QMetaObject::invokeMethod(load.object.get(), "open");
        QQuickItem* box = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (box = findVisibleItem(window->contentItem(), u"legAmount"_s)) != nullptr; }));
        spinFor(50);
        box->forceActiveFocus();
        QMetaObject::invokeMethod(box, "selectAll");
        typeText(window.get(), keys);
        spinFor(20);
        QQuickItem* now = findVisibleItem(window->contentItem(), u"legAmount"_s);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now, box) << "the line's row was made anew while typed into";
        EXPECT_TRUE(now->hasActiveFocus());
        EXPECT_EQ(now->property("text").toString(), shown);
        EXPECT_EQ(readTypedNumber(settle.legs().value(0).toMap().value(u"amountText"_s).toString()), 1250.5);
    }
}

} // namespace restaurant_views_test
} // namespace brovan::test
