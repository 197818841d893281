/*
 * Loads a small QML scene with a PermissionGate around a fixed-size rectangle and checks how the
 * gate answers to the saved session profile in its Hide and Disable modes. The scene is built
 * first and the profile saved afterwards, so the checks cover the reaction of an item that already
 * exists.
 */
#include "core/network/session_test_env.h"

#include "support/qml_harness.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class PermissionGateTest : public SessionTest {
protected:
    std::unique_ptr<QObject> make(const QString& mode)
    {
        // Kept in the fixture because the returned object needs its engine after this function
        // ends; the test's local root goes before the fixture does.
        engine = makeEngine();
        QQmlComponent c(engine.get());
        c.setData(uR"(
            import QtQuick
            import Brovan
            Row {
                property alias gate: g
                PermissionGate {
                    id: g
                    permission: "sales.invoice.create"
                    mode: PermissionGate.GateMode.%1
                    Rectangle { objectName: "child"; width: 50; height: 20 }
                }
                Rectangle { width: 10; height: 10 }
            })"_s.arg(mode).toUtf8(),
            QUrl(u"qrc:/gate_test.qml"_s));
        std::unique_ptr<QObject> o(c.create());
        EXPECT_TRUE(o) << qPrintable(c.errorString());
        return o;
    }
    void grant(QStringList keys)
    {
        SessionProfile p;
        p.permissions = QSet<QString>(keys.cbegin(), keys.cend());
        p.fetchedAt = QDateTime::currentDateTime();
        run(SessionProfileStore::save(p));
    }
    QQuickItem* gate(QObject* root) { return root->property("gate").value<QQuickItem*>(); }
    std::unique_ptr<QQmlEngine> engine;
};

TEST_F(PermissionGateTest, HideTakesNoSpaceWithoutPermission)
{
    auto root = make(u"Hide"_s);
    ASSERT_TRUE(root);
    auto* g = gate(root.get());
    // isVisible() also counts the ancestors, so a gate hidden merely by its parent is accepted.
    EXPECT_TRUE(g->isVisible() || !g->parentItem()->isVisible());
    EXPECT_EQ(g->width(), 50); // undecided profile: allowed

    grant({u"other.key"_s});
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(g->implicitWidth(), 0);

    grant({u"sales.invoice.create"_s});
    EXPECT_EQ(g->width(), 50);
}

TEST_F(PermissionGateTest, DisableDimsAndDisablesContent)
{
    auto root = make(u"Disable"_s);
    ASSERT_TRUE(root);
    // An empty list is still a fetched profile: it denies, unlike having no profile.
    grant({});
    auto* g = gate(root.get());
    auto* child = g->findChild<QQuickItem*>(u"child"_s);
    ASSERT_TRUE(child);
    EXPECT_EQ(g->width(), 50);
    EXPECT_FALSE(child->isEnabled());
    // The dimming sits on the container around the child, not on the child.
    EXPECT_DOUBLE_EQ(child->parentItem()->opacity(), 0.4);
}

} // namespace
