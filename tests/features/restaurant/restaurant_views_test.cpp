// The void sheet in a real window, for what only the view writes: the written-out
// reason's counter and its limit read in the page's digits (Latin on an English page).
#include "restaurant_test_env.h"

#include "support/language_scope.h"
#include "support/qml_harness.h"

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

} // namespace restaurant_views_test
} // namespace brovan::test
