// The lists that change as the user types: the type-ahead pickers (the sale's products
// and customers, the purchase's supplier), the product picker, the counter's grid and
// the command palette. A list view builds the rows past its edge ahead of time, over the
// next frames; a keystroke that left fewer matches than the row being built made Qt
// cancel that row by its old place, and the log filled with "DelegateModel::cancel:
// index out range" over a day at the counter. Here each of those views shows a model
// that shrinks on a keystroke, and nothing is built until the test lets it, so a row
// built ahead would be half made when the matches shrink.
#include "core/network/session_test_env.h"
#include "support/qml_harness.h"

#include <QAbstractListModel>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds nothing asynchronously until asked.
class HeldIncubation : public QQmlIncubationController {
public:
    void release() { incubateFor(2000); }
};

// Matches as the pickers' models give them: the whole list replaced at each keystroke.
class Matches : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex& index, int) const override { return index.row(); }
    void narrowTo(int count)
    {
        beginResetModel();
        m_count = count;
        endResetModel();
    }

private:
    int m_count = 60;
};

QStringList g_warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << message;
}

struct TypedView {
    const char* type;
    const char* list;
    friend void PrintTo(const TypedView& v, std::ostream* out) { *out << v.type; }
};

class TypedLists : public ::testing::TestWithParam<TypedView> { };

TEST_P(TypedLists, ShrinkWithoutCancellingARowBuiltAhead)
{
    TestPlatform platform;
    auto engine = makeEngine();
    HeldIncubation held;
    engine->setIncubationController(&held);
    QObject owner;
    const QString type = QString::fromLatin1(GetParam().type);
    auto load = loadQml(*engine, moduleQmlFile(type), fixtureFor(type, &owner));
    ASSERT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
    auto window = makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    window->resize(1100, 760);
    if (auto* page = qobject_cast<QQuickItem*>(load.object.get())) {
        page->setParentItem(window->contentItem());
        page->setSize({1100, 760});
    } else { // a popup
        load.object->setProperty("parent", QVariant::fromValue(window->contentItem()));
        QMetaObject::invokeMethod(load.object.get(), "open");
    }
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* list = load.object->findChild<QQuickItem*>(QString::fromLatin1(GetParam().list));
    ASSERT_TRUE(list) << GetParam().list;

    // The view as it is set up, over rows that need nothing of a delegate's roles.
    Matches matches;
    QQmlComponent row(engine.get());
    row.setData("import QtQuick\nComponent { Text { width: 200; height: 20; text: index } }", QUrl(u"row.qml"_s));
    std::unique_ptr<QObject> delegate(row.create());
    ASSERT_TRUE(delegate) << row.errorString().toStdString();
    list->setProperty("delegate", QVariant::fromValue(delegate.get()));
    list->setProperty("model", QVariant::fromValue(static_cast<QObject*>(&matches)));
    // Open where it is a popup's (the type-ahead's list), and shown small wherever the
    // screen put it, so that rows lie past its edge.
    for (QObject* popup : load.object->findChildren<QObject*>())
        if (popup->inherits("QQuickPopup") && popup->findChildren<QQuickItem*>().contains(list))
            QMetaObject::invokeMethod(popup, "open");
    spin(100);
    list->setVisible(true);
    list->setSize({200, 60});
    for (QQuickItem* p = list->parentItem(); p; p = p->parentItem())
        p->setVisible(true);
    spin(400);

    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    matches.narrowTo(3);
    spin(50);
    held.release();
    spin(200);
    list->setProperty("model", QVariant());
    load.object.reset();
    qInstallMessageHandler(previous);
    for (const QString& w : std::as_const(g_warnings))
        EXPECT_FALSE(w.contains(u"DelegateModel::cancel"_s)) << w.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Views, TypedLists,
    ::testing::Values(TypedView{"TypeAheadField", "typeAheadList"}, TypedView{"ShellCommandPalette", "paletteList"},
        TypedView{"ProductPicker", "productPickerList"}, TypedView{"DesktopFastBillingScreen", "productGrid"}),
    [](const ::testing::TestParamInfo<TypedView>& info) { return std::string(info.param.type); });

} // namespace
