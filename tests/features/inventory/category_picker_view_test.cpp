// The category picker in a real window: Escape closes its list while the search field
// holds the keys, and the choice stays as it was.
#include "support/qml_harness.h"
#include "support/test_platform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test { namespace category_picker_view_test {

TEST(CategoryPickerView, EscapeClosesTheListAndKeepsTheChoice)
{
    // Declared first and so destroyed last: the engine, window, component and root below all go
    // before it.
    TestPlatform platform;
    auto engine = makeEngine();
    QQuickWindow window;
    // PreferSynchronous has the component ready on return where possible, as creating the root
    // straight afterwards needs.
    QQmlComponent component(engine.get(), moduleQmlFile(u"CategoryTreePicker"_s), QQmlComponent::PreferSynchronous);
    const QVariantList categories{QVariantMap{{u"id"_s, u"c1"_s}, {u"label"_s, u"চাল"_s}, {u"search"_s, u"চাল rice"_s}},
        QVariantMap{{u"id"_s, u"c2"_s}, {u"label"_s, u"ডাল"_s}, {u"search"_s, u"ডাল lentil"_s}}};
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({{u"categories"_s, categories}, {u"selectedId"_s, u"c2"_s}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(root.get());
    // This sets the visual parent, without which the item is neither drawn nor clickable.
    // Ownership stays with root, which is declared after the window and so goes first.
    item->setParentItem(window.contentItem());
    item->setWidth(400);
    window.resize(500, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* face = root->findChild<QQuickItem*>(u"categoryFace"_s);
    auto* list = root->findChild<QObject*>(u"categoryList"_s);
    ASSERT_TRUE(face && list);
    QTest::mouseClick(&window, Qt::LeftButton, {}, face->mapToScene(QPointF(face->width() / 2, face->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("opened").toBool(); }, 20000));
    // "ri" occurs in the search text of c1 ("rice") but not in that of c2, the chosen one. If
    // typing or closing took the match as the choice, selectedId would turn into c1 and the checks
    // at the end would fail.
    QTest::keyClick(&window, Qt::Key_R);
    QTest::keyClick(&window, Qt::Key_I);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->property("visible").toBool(); }, 30000)) << "Escape closes the list";
    EXPECT_EQ(root->property("selectedId").toString(), u"c2"_s);
    EXPECT_EQ(root->property("selectedLabel").toString(), u"ডাল"_s);
}

} } // namespace brovan::test::category_picker_view_test
