// The contacts list on screen: a row's action menu acts on the contact the row showed
// when the menu opened, even when the list is read again (another order) while the
// menu is open and another contact now sits on that row; the mark of more rows below
// spins only where it can be seen.
#include "features/contacts/contacts_test_env.h"

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/contacts/providers/party_list_controller.h"
#include "support/qml_harness.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace party_row_actions_view_test {

class PartyRowActionsView : public ContactsTest { };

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

TEST_F(PartyRowActionsView, TheMenuActsOnTheContactItsRowShowedWhenItOpened)
{
    grantOnly({u"accounting.contact.manage"_s});
    const qint64 anwar = storedContact(u"Anwar"_s, u"customer"_s, u"srv-a"_s);
    const qint64 bina = storedContact(u"Bina"_s, u"customer"_s, u"srv-b"_s);

    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    QmlLoad load = loadQml(*engine, moduleQmlFile(u"PartyListScreen"_s));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    page->setSize({1366, 800});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* list = page->findChild<PartyListController*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(spinUntil([&] { return list->rows().size() == 2; }));

    // The first row's menu, opened while Anwar sits on it (names ascending).
    QQuickItem* button = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        QList<QQuickItem*> buttons;
        itemsNamed(page, u"partyActions"_s, buttons);
        for (QQuickItem* b : buttons)
            if (b->isVisible() && localIdOf(b->property("item")) == anwar)
                button = b;
        return button != nullptr;
    }));
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    auto* menu = button->findChild<QObject*>(u"partyActionsMenu"_s);
    ASSERT_NE(menu, nullptr);

    // The list is read again in the other order: Bina now sits on that row.
    list->setSort(u"name"_s);
    ASSERT_TRUE(spinUntil([&] { return list->rows().value(0).toMap().value(u"localId"_s).toLongLong() == bina; }));
    ASSERT_EQ(localIdOf(button->property("item")), bina);

    // Delete from the open menu asks about Anwar, the contact the menu was opened for.
    QObject* del = nullptr;
    for (QObject* child : menu->findChildren<QObject*>())
        if (child->inherits("QQuickMenuItem") && child->property("text").toString() == Localization::instance().t(u"ui_contacts.delete"_s))
            del = child;
    if (!del) { // the items live in the menu's content model, not as its children
        const auto items = menu->property("contentData").value<QQmlListReference>();
        for (qsizetype i = 0; i < items.count(); ++i)
            if (items.at(i)->property("text").toString() == Localization::instance().t(u"ui_contacts.delete"_s))
                del = items.at(i);
    }
    ASSERT_NE(del, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(del, "triggered"));
    QObject* dialog = page->findChild<QObject*>(u"partyDeleteDialog"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(localIdOf(dialog->property("row")), anwar);
}

// While the list or its dues are still being read, the summary cards show that figures
// are coming, never a count or a total of zero that is not the figure.
TEST_F(PartyRowActionsView, TheSummaryShowsNoFigureBeforeTheListAndItsDuesAreIn)
{
    grantOnly({u"accounting.contact.manage"_s});
    storedContact(u"Anwar"_s, u"customer"_s, u"srv-a"_s);
    storedContact(u"Bina"_s, u"customer"_s, u"srv-b"_s);

    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    // Made here without the harness's settling, so the page is seen before its reads come in.
    QQmlComponent component(engine.get(), moduleQmlFile(u"PartyListScreen"_s), QQmlComponent::PreferSynchronous);
    ASSERT_FALSE(component.isError()) << qPrintable(component.errorString());
    std::unique_ptr<QObject> made(component.create());
    auto* page = qobject_cast<QQuickItem*>(made.get());
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    page->setSize({1366, 800});
    auto* list = page->findChild<PartyListController*>();
    ASSERT_NE(list, nullptr);
    const auto values = [&] {
        QList<QQuickItem*> items;
        itemsNamed(page, u"partySummaryValue"_s, items);
        QStringList out;
        for (QQuickItem* item : items)
            out << item->property("text").toString();
        return out;
    };
    ASSERT_TRUE(list->figuresLoading()) << "the list was in before the page was seen: the case is not reached";
    const QStringList first = values();
    ASSERT_FALSE(first.isEmpty());
    for (const QString& v : first)
        EXPECT_EQ(v, u"\u2026"_s);

    // Every state on the way shows either the mark or the figures: the count card's first
    // figure is the count of two.
    QStringList seenCounts;
    QObject::connect(list, &PartyListController::stateChanged, page, [&] {
        const QStringList now = values();
        if (!now.isEmpty() && now.front() != u"\u2026"_s && (seenCounts.isEmpty() || seenCounts.back() != now.front()))
            seenCounts << now.front();
    });
    window->show();
    ASSERT_TRUE(spinUntil([&] { return !list->figuresLoading() && !values().isEmpty() && values().front() != u"\u2026"_s; }));
    ASSERT_FALSE(seenCounts.isEmpty());
    EXPECT_EQ(seenCounts, QStringList{Fmt::count(2)}) << seenCounts.join(u" → "_s).toStdString();
}

// More contacts than the first window of rows: the list ends in the mark of more rows,
// which spins (and keeps the window redrawing) only once it is scrolled into view.
TEST_F(PartyRowActionsView, TheMarkOfMoreRowsSpinsOnlyInView)
{
    grantOnly({u"accounting.contact.manage"_s});
    for (int i = 0; i < 60; ++i)
        storedContact(u"Customer %1"_s.arg(i, 2, 10, QChar(u'0')));

    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    QmlLoad load = loadQml(*engine, moduleQmlFile(u"PartyListScreen"_s));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    page->setSize({1366, 800});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* list = page->findChild<PartyListController*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(spinUntil([&] { return list->rows().size() == 50; }));

    QList<QQuickItem*> spinners;
    ASSERT_TRUE(spinUntil([&] {
        spinners.clear();
        itemsNamed(page, u"moreRowsSpinner"_s, spinners);
        return spinners.size() == 1;
    }));
    EXPECT_FALSE(spinners.front()->property("running").toBool()) << "the mark below the view spins";

    // Scrolled to the end: the rest of the rows are built and the mark goes.
    // The footer sits in the table's content, under the flickable body itself.
    QQuickItem* body = spinners.front()->parentItem();
    while (body && !body->inherits("QQuickFlickable"))
        body = body->parentItem();
    ASSERT_TRUE(body);
    body->setProperty("contentY", body->property("contentHeight").toReal() - body->property("height").toReal());
    ASSERT_TRUE(spinUntil([&] { return list->rows().size() == 60; }));
    ASSERT_TRUE(spinUntil([&] {
        spinners.clear();
        itemsNamed(page, u"moreRowsSpinner"_s, spinners);
        return spinners.isEmpty();
    }));
}

} // namespace party_row_actions_view_test
} // namespace brovan::test
