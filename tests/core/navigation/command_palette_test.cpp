// The command palette: which rows it offers, how the query filters them, and the keys.
#include "core/navigation/command_palette_model.h"
#include "core/navigation/menu_registry.h"
#include "menu_support.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWindow>
#include <gtest/gtest.h>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {
// Rows are read in model order through idAt, so a comparison with this list checks the order of
// the rows as well as which ones are there.
QStringList ids(const CommandPaletteModel& m)
{
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.idAt(i);
    return out;
}

class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fields of an item are id, Bengali label, English label, icon, then the group's
        // Bengali and English labels. Dashboard and settings have no group, so only their own
        // labels can match.
        model.setItems({{u"dashboard"_s, u"ড্যাশবোর্ড"_s, u"Dashboard"_s, u"dashboard"_s, {}, {}},
            {u"sales.invoices"_s, u"বিক্রি ও চালান"_s, u"Sales & Invoices"_s, {}, u"বিক্রয়"_s, u"Sales"_s},
            {u"sales.orders"_s, u"বিক্রয় অর্ডার"_s, u"Sales Orders"_s, {}, u"বিক্রয়"_s, u"Sales"_s},
            {u"stock.products"_s, u"পণ্য ও স্টক"_s, u"Products & Stock"_s, {}, u"স্টক"_s, u"Stock"_s},
            {u"settings"_s, u"সেটিংস"_s, u"Settings"_s, {}, {}, {}}});
    }
    CommandPaletteModel model;
    // Must stay declared after model: it takes the model's address, and members are built in this
    // order and destroyed in reverse. In Fatal mode a broken model rule, such as a wrong row
    // signal during setItems or setQuery, aborts the run.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};
} // namespace

TEST_F(PaletteTest, QueryFiltersByLabelsOfBothLanguagesAndTheGroup)
{
    struct Case {
        QString query;
        QStringList expected;
    };
    // The cases run in turn on one model, so each query must start from the full list. "sales" has
    // to bring back two rows after the Bengali query before it left one. Surrounding spaces and
    // letter case don't count, and a blank query lists everything in its given order.
    const std::vector<Case> cases{
        {u"   "_s, {u"dashboard"_s, u"sales.invoices"_s, u"sales.orders"_s, u"stock.products"_s, u"settings"_s}},
        {u"  ORDERS "_s, {u"sales.orders"_s}},
        {u"অর্ডার"_s, {u"sales.orders"_s}},
        {u"sales"_s, {u"sales.invoices"_s, u"sales.orders"_s}},     // the group's label
        {u"বিক্রয়"_s, {u"sales.invoices"_s, u"sales.orders"_s}},
        {u"st"_s, {u"stock.products"_s}},                           // "Stock", not the id "settings"
        {u"products."_s, {}},                                       // ids are not searched
        {u"zzz"_s, {}},
    };
    for (const auto& c : cases) {
        model.setQuery(c.query);
        EXPECT_EQ(ids(model), c.expected) << qPrintable(c.query);
    }
}

TEST_F(PaletteTest, ArrowsWrapAroundAndEnterOpensTheHighlightedRow)
{
    QSignalSpy chosen(&model, &CommandPaletteModel::chosen);
    EXPECT_EQ(model.highlighted(), 0);
    EXPECT_TRUE(model.handleKey(Qt::Key_Up, 0));
    EXPECT_EQ(model.highlighted(), 4); // from the first row to the last
    EXPECT_TRUE(model.handleKey(Qt::Key_Down, 0));
    EXPECT_EQ(model.highlighted(), 0); // and back round
    // Two presses lead from row 0 to row 2. That is not an end row, so a repeat that moved the
    // highlight would show up as row 3.
    model.handleKey(Qt::Key_Down, 0);
    model.handleKey(Qt::Key_Down, 0);
    EXPECT_FALSE(model.handleKey(Qt::Key_Down, 0, true)); // repeats pass on
    EXPECT_EQ(model.highlighted(), 2);
    EXPECT_FALSE(model.handleKey(Qt::Key_A, 0)); // letters reach the field

    // Any change of the query starts again at the first match.
    model.setQuery(u"s"_s);
    // "s" occurs in all five English labels, so row 2 still exists here; the highlight returns to
    // 0 because the query changed, not because its row went away.
    EXPECT_EQ(model.highlighted(), 0);
    // Enter on the number pad carries KeypadModifier, which must not keep it from choosing.
    EXPECT_TRUE(model.handleKey(Qt::Key_Enter, Qt::KeypadModifier));
    // Fatal on failure, because the next line reads the first recorded signal.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), ids(model).constFirst());
}

TEST_F(PaletteTest, WithoutMatchesKeysAreConsumedAndDoNothing)
{
    QSignalSpy chosen(&model, &CommandPaletteModel::chosen);
    model.setQuery(u"nothing like it"_s);
    EXPECT_EQ(model.rowCount(), 0);
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Enter})
        EXPECT_TRUE(model.handleKey(key, 0));
    EXPECT_EQ(chosen.size(), 0);
    // The highlight is 0 even with no rows, so it is a valid row only while rowCount() is above 0.
    EXPECT_EQ(model.highlighted(), 0);
}

TEST(PaletteItems, PermittedLeavesWithTheirGroups)
{
    const auto items = CommandPaletteModel::itemsFor(buildMenu(), accessFor({u"hr.leave.request"_s, u"settings.view"_s,
        u"sales.invoice.create"_s}, u"general"_s));
    // Each item becomes "id|group", so one comparison covers order, permission and group. A
    // top-level entry has nothing after the bar.
    QStringList got;
    for (const auto& i : items)
        got << i.id + u"|"_s + i.groupEn;
    // No group rows; the voice entry and the settings entry are there.
    EXPECT_EQ(got, (QStringList{u"dashboard|"_s, u"quick_entry|"_s, u"sales.invoices|Sales"_s, u"sales.pricing|Sales"_s,
                       u"hr.leaves|Staff & Payroll"_s, u"settings|"_s}));
}

TEST(PaletteKeys, ThePaletteSeesKeysBeforeTheFocusedField)
{
    CommandPaletteModel model;
    model.setItems({{u"a"_s, u"ক"_s, u"A"_s, {}, {}, {}}, {u"b"_s, u"খ"_s, u"B"_s, {}, {}, {}}});
    // The window has no link to the model, so the highlight can move only if the model watches the
    // application's events. sendEvent delivers before it returns, so no event loop is needed.
    QWindow window;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QGuiApplication::sendEvent(&window, &down);
    EXPECT_EQ(model.highlighted(), 0); // not active yet
    model.setActive(true);
    QKeyEvent down2(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QGuiApplication::sendEvent(&window, &down2);
    EXPECT_EQ(model.highlighted(), 1);
    QSignalSpy chosen(&model, &CommandPaletteModel::chosen);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QGuiApplication::sendEvent(&window, &enter);
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_FALSE(model.isActive()); // choosing closes the palette's handler
}

TEST(PaletteSpeed, FilteringAHundredEntriesFitsInAFrame)
{
    CommandPaletteModel model;
    QList<PaletteItem> items;
    // A top-level leaf is wrapped in a list of one and so gets its own labels as its group's too.
    for (const auto& e : buildMenu())
        for (const auto& c : e.isGroup() ? e.children : QList<MenuEntry>{e})
            items << PaletteItem{c.id, c.labelBn, c.labelEn, c.icon, e.labelBn, e.labelEn};
    // Copies of the first item fill the list up to 100, so ids repeat here. The menu must yield at
    // least one item for constFirst().
    while (items.size() < 100)
        items << items.constFirst();
    model.setItems(items);
    const QStringList typed{u"s"_s, u"sa"_s, u"sal"_s, u"sale"_s, u"sales"_s, u"বি"_s, u"বিক্র"_s, u""_s};
    QElapsedTimer t;
    t.start();
    for (int round = 0; round < 10; ++round)
        for (const auto& q : typed)
            model.setQuery(q);
    // Nanoseconds become milliseconds, divided by 10 rounds of 8 queries: 80 calls may take just
    // under 1280 ms together. This is a mean, so one slow call can hide in it. A frame at 60 Hz
    // lasts about 16.7 ms.
    EXPECT_LT(double(t.nsecsElapsed()) / 1e6 / (10 * typed.size()), 16.0);
}
