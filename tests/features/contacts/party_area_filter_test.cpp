// The party list's area box over a shop with many areas: typing narrows its menu, the
// menu stays within 320 high however many areas there are, and a choice shows in the box.
#include "features/contacts/contacts_test_env.h"

#include "core/l10n/localization.h"
#include "features/contacts/providers/party_list_controller.h"
#include "support/qml_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace party_area_filter_test {

class PartyAreaFilter : public ContactsTest { };

TEST_F(PartyAreaFilter, TypingNarrowsAMenuAtMost320High)
{
    for (int i = 0; i < 40; ++i)
        storedArea(u"Area %1"_s.arg(i, 2, 10, QChar(u'0')));
    storedArea(u"Kali Bazar"_s);
    storedArea(u"Notun Bazar"_s);
    storedContact(u"Karim"_s);
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return list.areaOptions().size() == 42; }));

    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    QmlLoad load = loadQml(*engine, moduleQmlFile(u"PartyAreaFilter"_s),
        {{u"controller"_s, QVariant::fromValue<QObject*>(&list)}, {u"allLabel"_s, u"All areas"_s}});
    ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
    auto* box = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_TRUE(box);
    box->setParentItem(window->contentItem());
    box->setWidth(170);
    window->resize(600, 700);
    window->show();
    spinFor(50);
    EXPECT_EQ(box->property("text").toString(), u"All areas"_s);

    QObject* menu = box->property("menu").value<QObject*>();
    ASSERT_TRUE(menu);
    const auto entries = [&] { return box->property("entries").toList().size(); };
    // Opened on all of them ("all areas" first): the menu scrolls within its cap.
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(spinUntil([&] { return menu->property("opened").toBool(); }));
    EXPECT_EQ(entries(), 43);
    EXPECT_LE(menu->property("height").toDouble(), 320.0);
    EXPECT_GT(menu->property("height").toDouble(), 200.0);

    // Typing narrows the entries; the menu shrinks to them.
    box->setProperty("text", u"bazar"_s);
    QMetaObject::invokeMethod(box, "textEdited");
    ASSERT_TRUE(spinUntil([&] { return entries() == 3; }));
    spinFor(50);
    EXPECT_LT(menu->property("height").toDouble(), 200.0);

    // A choice closes the menu and shows the area in the box.
    QMetaObject::invokeMethod(box, "choose", Q_ARG(QVariant, QVariant(u"Kali Bazar"_s)));
    spinFor(50);
    EXPECT_FALSE(menu->property("opened").toBool());
    EXPECT_EQ(box->property("text").toString(), u"Kali Bazar"_s);
}

} // namespace party_area_filter_test
} // namespace brovan::test
