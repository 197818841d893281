// The products list on screen: a row's action menu acts on the product the row showed
// when the menu opened, even when the list is read again (another order) while the
// menu is open and another product now sits on that row.
#include "features/inventory/catalogue_test_env.h"

#include "features/inventory/providers/product_list_controller.h"
#include "support/qml_harness.h"

#include <QJSValue>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace product_row_actions_view_test {

class ProductRowActionsView : public CatalogueTest { };

// Every item under root with that object name (a list's delegates are items, not
// QObject children).
void itemsNamed(QQuickItem* root, const QString& name, QList<QQuickItem*>& out)
{
    if (root->objectName() == name)
        out << root;
    for (QQuickItem* child : root->childItems())
        itemsNamed(child, name, out);
}

qint64 localIdOf(const QVariant& v)
{
    const QVariant plain = v.canConvert<QJSValue>() ? v.value<QJSValue>().toVariant() : v;
    return plain.toMap().value(u"localId"_s).toLongLong();
}

TEST_F(ProductRowActionsView, TheMenuActsOnTheProductItsRowShowedWhenItOpened)
{
    grantOnly({QString::fromLatin1(ProductListController::deletePermission)});
    const qint64 atta = product(u"Atta"_s, u"srv-atta"_s, 5);
    const qint64 biscuit = product(u"Biscuit"_s, u"srv-bis"_s, 5);

    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    QmlLoad load = loadQml(*engine, moduleQmlFile(u"ProductListScreen"_s));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    page->setSize({1366, 800});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* list = page->findChild<ProductListController*>();
    ASSERT_NE(list, nullptr);
    list->setSort(u"name:asc"_s);
    ASSERT_TRUE(spinUntil([&] {
        return list->rows().size() == 2 && localIdOf(list->rows().value(0)) == atta;
    }));

    // The first row's menu, opened while Atta sits on it.
    QQuickItem* button = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        QList<QQuickItem*> buttons;
        itemsNamed(page, u"productActions"_s, buttons);
        for (QQuickItem* b : buttons)
            if (b->isVisible() && localIdOf(b->property("item")) == atta)
                button = b;
        return button != nullptr;
    }));
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    auto* menu = button->findChild<QObject*>(u"productActionsMenu"_s);
    ASSERT_NE(menu, nullptr);

    // The list is read again in the other order: Biscuit now sits on that row.
    list->setSort(u"name:desc"_s);
    ASSERT_TRUE(spinUntil([&] { return localIdOf(button->property("item")) == biscuit; }));

    // Delete from the open menu asks about Atta, the product the menu was opened for.
    QObject* del = menu->findChild<QObject*>(u"productDelete"_s);
    ASSERT_NE(del, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(del, "triggered"));
    QObject* dialog = page->findChild<QObject*>(u"productDeleteDialog"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("productId").toLongLong(), atta);
}

} // namespace product_row_actions_view_test
} // namespace brovan::test
