// The party field and its chooser in a real window on a real encrypted file: "add" from
// the chooser shows the contact form above everything (the modal chooser steps aside)
// and brings the chooser back, its search empty, when the form is left; a field on a
// page of a stack finds that stack by itself; with no stack at all there is no add
// button that would do nothing.
#include "features/contacts/contacts_test_env.h"

#include "support/qml_harness.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace party_picker_view_test {

class PartyPickerView : public ContactsTest {
protected:
    void TearDown() override
    {
        root.reset();
        window.reset();
        engine.reset();
        ContactsTest::TearDown();
    }
    void show(const QByteArray& qml)
    {
        QFile f(dir.filePath(u"Scene.qml"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("import QtQuick\nimport QtQuick.Controls\nimport Brovan\n" + qml);
        f.close();
        engine = makeEngine();
        QObject::connect(engine.get(), &QQmlEngine::warnings, engine.get(), [this](const QList<QQmlError>& list) {
            for (const auto& e : list)
                problems << e.toString();
        });
        window = std::make_unique<QQuickWindow>();
        QQmlComponent component(engine.get(), QUrl::fromLocalFile(f.fileName()), QQmlComponent::PreferSynchronous);
        root.reset(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* item = qobject_cast<QQuickItem*>(root.get());
        item->setParentItem(window->contentItem());
        item->setSize({1000, 760});
        window->resize(1000, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        spinFor(50);
    }
    QQuickItem* named(const QString& name) { return root->findChild<QQuickItem*>(name); }
    QObject* stackTop()
    {
        auto* stack = named(u"pages"_s);
        return stack ? stack->property("currentItem").value<QObject*>() : nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> root;
    QStringList problems;
};

// The field sits on a page of a stack and names no stack of its own.
const QByteArray kFieldOnAPage = R"(Item {
    function popPage() { pages.pop() }
    StackView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        initialItem: Page {
            objectName: "documentPage"
            PartyField { objectName: "field"; partyType: "customer" }
        }
    }
})";

TEST_F(PartyPickerView, AddFromTheChooserShowsTheFormAboveAndComesBackEmpty)
{
    storedContact(u"Rahim Traders"_s);
    show(kFieldOnAPage);
    auto* field = named(u"field"_s);
    ASSERT_TRUE(field);
    QObject* chooser = root->findChild<QObject*>(u"partyChooser"_s);
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(field->property("effectiveStack").value<QObject*>()) << "the field found no stack";
    EXPECT_EQ(field->property("effectiveStack").value<QObject*>(), named(u"pages"_s));

    QMetaObject::invokeMethod(chooser, "open");
    ASSERT_TRUE(spinUntil([&] { return chooser->property("opened").toBool(); }));
    auto* search = chooser->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(search);
    auto* addButton = search->findChild<QQuickItem*>(u"pickerAddButton"_s);
    ASSERT_TRUE(addButton);
    EXPECT_TRUE(addButton->isVisible());
    auto* searchField = search->findChild<QQuickItem*>(u"pickerSearch"_s);
    if (searchField)
        searchField->setProperty("text", u"Rah"_s);

    QMetaObject::invokeMethod(addButton, "clicked");
    ASSERT_TRUE(spinUntil([&] { return !chooser->property("visible").toBool(); }))
        << "the modal chooser still covers the form";
    QObject* form = stackTop();
    ASSERT_TRUE(form);
    EXPECT_NE(form->objectName(), u"documentPage"_s);
    EXPECT_EQ(form->property("initialType").toString(), u"customer"_s);

    // Leaving the form (its back button pops it) brings the chooser back, search empty.
    QMetaObject::invokeMethod(root.get(), "popPage");
    ASSERT_TRUE(spinUntil([&] { return chooser->property("opened").toBool(); })) << "the chooser did not come back";
    EXPECT_EQ(stackTop()->objectName(), u"documentPage"_s);
    if (searchField)
        EXPECT_TRUE(searchField->property("text").toString().isEmpty());
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(u'\n'));
}

TEST_F(PartyPickerView, WithoutAStackThereIsNoAddButton)
{
    show(R"(Item { PartyField { objectName: "field"; partyType: "supplier" } })");
    auto* field = named(u"field"_s);
    ASSERT_TRUE(field);
    EXPECT_FALSE(field->property("effectiveStack").value<QObject*>());
    QObject* chooser = root->findChild<QObject*>(u"partyChooser"_s);
    ASSERT_TRUE(chooser);
    QMetaObject::invokeMethod(chooser, "open");
    ASSERT_TRUE(spinUntil([&] { return chooser->property("opened").toBool(); }));
    auto* addButton = chooser->property("contentItem").value<QQuickItem*>()->findChild<QQuickItem*>(u"pickerAddButton"_s);
    ASSERT_TRUE(addButton);
    EXPECT_FALSE(addButton->isVisible());
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(u'\n'));
}

} // namespace party_picker_view_test
} // namespace brovan::test
