// The controllers behind the screens over a real encrypted file and the stand-in: the
// rights they check, the amounts they refuse, the folded rows and figures, the to-do
// columns, and the dealer screens' exact balance and single delivery.
#include "deliveries_test_env.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/network/money_write.h"
#include "features/deliveries/data/delivery_repository.h"
#include "features/deliveries/data/distribution_repository.h"
#include "features/deliveries/data/lead_repository.h"
#include "features/deliveries/data/todo_service.h"
#include "features/deliveries/providers/distribution_controllers.h"
#include "features/deliveries/providers/local_records_controllers.h"
#include "features/deliveries/providers/todo_controllers.h"
#include "support/latin_figures.h"
#include "support/picked_row_cases.h"
#include "support/qml_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace deliveries_screens_test {

using test::SyncStandIn;
using test::wait;

class DeliveriesScreensTest : public test::DeliveriesTest {
protected:
    // A table name cannot be bound as a parameter, so it is joined into the statement. It must be
    // a literal from the test.
    int count(const QString& table) { return value(u"SELECT COUNT(*) FROM "_s + table).toInt(); }
};

TEST_F(DeliveriesScreensTest, DeliveryActionsNeedTheirRightAndTheListFoldsRowsAndFigures)
{
    // The controller starts reading as it is built. Waiting for that first read means that the
    // later changes reach it as updates.
    DeliveryListController list;
    ASSERT_TRUE(test::spinUntil([&] { return !list.loading(); }));
    for (const auto& [status, cod] : std::vector<std::pair<QString, double>>{{u"pending"_s, 500}, {u"dispatched"_s, 300},
             {u"delivered"_s, 200}, {u"returned"_s, 100}, {u"cancelled"_s, 50}}) {
        const qint64 id = wait(DeliveryRepository::forCurrentDatabase().createDelivery(
            NewDelivery{u"R "_s + status, {}, u"Road"_s, {}, {}, cod, 0}));
        // The state is set by a second write after the creation, so the list passes through
        // intermediate contents. That is why the wait below looks at the last row's state as well
        // as at the count.
        wait(DeliveryRepository::forCurrentDatabase().setStatus(id, status));
    }
    // Every write has committed; wait for the list to have delivered the last of them.
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 5 && list.row(0).value(u"status"_s) == u"cancelled"_s; }));
    EXPECT_EQ(list.active(), 2);
    // Of the five amounts only the pending 500 and the dispatched 300 count as still to be
    // collected. The same two rows make up the 2 active ones.
    EXPECT_DOUBLE_EQ(list.pendingCod(), 800);
    const QVariantMap newest = list.row(0);
    EXPECT_EQ(newest.value(u"subtitle"_s).toString(), u""_s) << "no phone, area or driver";
    EXPECT_EQ(newest.value(u"tone"_s).toString(), u"destructive"_s);
    const auto pendingChoices = list.statusChoices(u"pending"_s);
    // Five states can be chosen and the row's own is left out, which gives 4. The unknown state
    // further down is not among the five, so there nothing is left out.
    ASSERT_EQ(pendingChoices.size(), 4);
    EXPECT_EQ(pendingChoices[0].toMap().value(u"value"_s).toString(), u"dispatched"_s);
    EXPECT_EQ(list.statusChoices(u"lost_in_transit"_s).size(), 5);

    const qint64 id = newest.value(u"id"_s).toLongLong();
    grantOnly({u"sales.order.view"_s});
    EXPECT_FALSE(list.canManage());
    EXPECT_FALSE(wait(list.removeAsync(id)));
    EXPECT_FALSE(wait(list.assignDriverAsync(id, u"Karim"_s, {})));
    // The removal was refused as well as the change of driver, so the row count is still the one
    // from the start.
    EXPECT_EQ(count(u"deliveries"_s), 5) << "refused without sales.delivery.manage";
    grantOnly({u"sales.delivery.manage"_s});
    EXPECT_TRUE(wait(list.assignDriverAsync(id, u"Karim"_s, u"019"_s)));
    EXPECT_FALSE(wait(list.assignDriverAsync(id, u"   "_s, {}))) << "a blank name saves nothing";
    // The driver's name was the only thing missing from the empty subtitle seen before, so the
    // subtitle is now that text alone.
    ASSERT_TRUE(test::spinUntil([&] { return list.row(0).value(u"subtitle"_s).toString()
            == Localization::instance().t(u"auto.driver_on_tile"_s, {{u"name"_s, u"Karim"_s}}); }));
    EXPECT_TRUE(wait(list.removeAsync(id)));
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 4; }));
}

// Longer than the list's first page: the count and the figures are the whole table's,
// the newest rows come first, and a row past the page arrives when the view asks for it.
TEST_F(DeliveriesScreensTest, LongListsCountAndSumEveryRowAndBringLaterRowsWhenAskedFor)
{
    constexpr int kRows = 250;
    // One transaction for the 750 inserts makes them a single commit, so the lists see the tables
    // either empty or full.
    wait(database->transaction([](DbConnection& c) {
        static const char* const states[] = {"pending", "dispatched", "delivered", "returned", "cancelled", "in_transit"};
        for (int i = 1; i <= kRows; ++i) {
            c.execute(u"INSERT INTO deliveries (recipient_name, recipient_phone, recipient_address, cod_amount, status) "
                      u"VALUES (?, '019', 'Road', ?, ?)"_s,
                {u"R%1"_s.arg(i), i, QString::fromLatin1(states[i % 6])});
            // Multiples of 4 are won, those with remainder 1 are lost and the other half is still
            // open, so the summary has to tell three groups apart.
            c.execute(u"INSERT INTO leads (name, stage, estimated_value) VALUES (?, ?, ?)"_s,
                {u"L%1"_s.arg(i), i % 4 == 0 ? u"won"_s : i % 4 == 1 ? u"lost"_s : u"contacted"_s, i});
            c.execute(u"INSERT INTO projects (name, budget, status) VALUES (?, ?, ?)"_s,
                {u"P%1"_s.arg(i), i, i % 3 == 0 ? u"completed"_s : i % 3 == 1 ? u"on_hold"_s : u"active"_s});
        }
    }));
    DeliveryListController deliveries;
    LeadListController leads;
    ProjectListController projects;
    ASSERT_TRUE(test::spinUntil([&] { return deliveries.count() == kRows && leads.count() == kRows && projects.count() == kRows; }));
    // The expected figures come from running the repository's own summary over all rows. If the
    // controller summed just the page it has loaded, the two would differ.
    const DeliverySummary ds = DeliveryRepository::summarise(wait(database->select(DeliveriesTable())));
    EXPECT_EQ(deliveries.active(), ds.active);
    EXPECT_EQ(deliveries.delivered(), ds.delivered);
    EXPECT_DOUBLE_EQ(deliveries.pendingCod(), ds.pendingCod);
    const LeadPipelineSummary ls = LeadRepository::summarise(wait(database->select(LeadsTable())));
    EXPECT_EQ(leads.openCount(), ls.open);
    EXPECT_EQ(leads.wonCount(), ls.won);
    EXPECT_DOUBLE_EQ(leads.openValue(), ls.openValue);
    // Of 250 projects, 83 are completed (i % 3 == 0), 84 on hold and 83 active. The count takes in
    // the ones on hold: 84 + 83 = 167.
    EXPECT_EQ(projects.active(), 167);
    EXPECT_EQ(projects.budget(), ProjectRepository::summarise(wait(database->select(ProjectsTable()))).budget);

    EXPECT_EQ(deliveries.row(0).value(u"name"_s).toString(), u"R250"_s) << "newest first";
    for (LocalListController* list : std::initializer_list<LocalListController*>{&deliveries, &leads, &projects}) {
        // Asking for a row beyond the loaded ones gives an empty map and makes the list widen its
        // window, so the question is repeated until the row has come.
        ASSERT_TRUE(test::spinUntil([&] { return list->row(kRows - 1).value(u"name"_s).toString().endsWith(u"1"_s); }))
            << "the oldest row once the view has asked for it";
        // The wait would also accept R11 or R21. Cutting off the first letter leaves the bare
        // number, which must be 1 for the oldest row in each of the three lists.
        EXPECT_EQ(list->row(kRows - 1).value(u"name"_s).toString().mid(1), u"1"_s);
        // One past the last row gives an empty map and not an error.
        EXPECT_TRUE(list->row(kRows).isEmpty());
    }
    const int revision = deliveries.revision();
    wait(DeliveryRepository::forCurrentDatabase().createDelivery(NewDelivery{u"Newest"_s, u"019"_s, u"Road"_s, {}, {}, 10, 0}));
    ASSERT_TRUE(test::spinUntil([&] { return deliveries.count() == kRows + 1; }));
    EXPECT_GT(deliveries.revision(), revision);
    EXPECT_EQ(deliveries.row(0).value(u"name"_s).toString(), u"Newest"_s);
    // Read once, without waiting: the new delivery pushed R1 from index 249 to 250, and it must
    // still be loaded. Falling back to the first page would give an empty map here.
    EXPECT_EQ(deliveries.row(kRows).value(u"name"_s).toString(), u"R1"_s) << "the widened window is kept";
    // The new delivery is still to be delivered, so its 10 is added to the sum while the other
    // rows count as before.
    EXPECT_DOUBLE_EQ(deliveries.pendingCod(), ds.pendingCod + 10);
}

// A tile scrolled past the loaded rows is shown before its row arrives (an empty map):
// tapping it then must not open the actions sheet for no row.
TEST_F(DeliveriesScreensTest, ATileWhoseRowHasNotArrivedOpensNoSheet)
{
    // Enough rows that index 390, jumped to below, lies beyond the first page of each list.
    constexpr int kRows = 400;
    wait(database->transaction([](DbConnection& c) {
        for (int i = 1; i <= kRows; ++i) {
            c.execute(u"INSERT INTO deliveries (recipient_name, recipient_address, status) VALUES (?, 'Road', 'pending')"_s,
                {u"R%1"_s.arg(i)});
            c.execute(u"INSERT INTO leads (name, stage) VALUES (?, 'contacted')"_s, {u"L%1"_s.arg(i)});
            c.execute(u"INSERT INTO projects (name, status) VALUES (?, 'active')"_s, {u"P%1"_s.arg(i)});
        }
    }));
    // The three screens are built alike, so a table of object names lets the same steps run on
    // each of them.
    const struct {
        const char16_t* screen;
        const char16_t* list;
        const char16_t* sheet;
    } screens[] = {{u"DeliveryListScreen", u"deliveryList", u"deliveryActionsSheet"},
        {u"LeadListScreen", u"leadList", u"leadActionsSheet"},
        {u"ProjectListScreen", u"projectList", u"projectActionsSheet"}};
    for (const auto& s : screens) {
        SCOPED_TRACE(QString::fromUtf16(s.screen).toStdString());
        auto engine = test::makeEngine();
        auto window = test::makeProgramWindow(*engine);
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(QString::fromUtf16(s.screen)));
        ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        auto* page = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_TRUE(page);
        page->setParentItem(window->contentItem());
        page->setSize({1000, 700});
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QQuickItem* list = nullptr;
        ASSERT_TRUE(test::spinUntil([&] {
            list = test::findVisibleItem(page, QString::fromUtf16(s.list));
            // The count is the whole table's and reaches 400 while most of the rows are not yet
            // loaded, which is what makes an empty tile possible.
            return list && list->property("count").toInt() == kRows;
        }));
        QObject* sheet = page->findChild<QObject*>(QString::fromUtf16(s.sheet));
        ASSERT_TRUE(sheet);
        // Jump far past the first page without letting the widened page arrive.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, kRows - 10), Q_ARG(int, 0));
        QQuickItem* blank = nullptr;
        // The event loop has not turned since the jump, so the tile exists but its row cannot have
        // arrived. An empty "d" at index 390 marks the tile that is looked for.
        for (QQuickItem* tile : list->property("contentItem").value<QQuickItem*>()->childItems())
            if (tile->property("index").toInt() == kRows - 10 && tile->property("d").toMap().isEmpty())
                blank = tile;
        ASSERT_TRUE(blank) << "the jumped-to tile shows before its row";
        // A real click in the middle of the tile, in window coordinates, so that the tile's own
        // mouse handling is tested and not just a function call.
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
            blank->mapToScene(QPointF(blank->width() / 2, blank->height() / 2)).toPoint());
        test::spinFor(50);
        EXPECT_FALSE(sheet->property("visible").toBool()) << "no sheet for a row not yet read";

        // Once the row has come, the same tile opens the sheet for its row.
        ASSERT_TRUE(test::spinUntil([&] { return !blank->property("d").toMap().isEmpty(); }));
        // The pointer is still the same tile: the test relies on the arriving row filling the
        // existing item rather than replacing it.
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
            blank->mapToScene(QPointF(blank->width() / 2, blank->height() / 2)).toPoint());
        EXPECT_TRUE(test::spinUntil([&] { return sheet->property("visible").toBool(); }));
        // The page goes before its window, and both go before the engine that the QML objects
        // belong to.
        load.object.reset();
        window.reset();
        engine.reset();
    }
}

TEST_F(DeliveriesScreensTest, FormsRefuseAmountsThatAreNoNumbersUnderTheirField)
{
    DeliveryFormController form;
    QSignalSpy saved(&form, &FormController::saved);
    QSignalSpy notices(&form, &FormController::notice);
    form.setProperty("recipientName", u"Rahim"_s);
    form.setProperty("recipientPhone", u"017"_s);
    EXPECT_FALSE(wait(form.saveAsync()));
    // The name and the phone are filled in and the address is not, so the notice must be the one
    // about the address.
    EXPECT_EQ(notices.takeLast().at(0).toString(), Localization::instance().t(u"auto.enter_delivery_address"_s));
    form.setProperty("recipientAddress", u"Road 4"_s);
    form.setProperty("codAmount", u"abc"_s);
    EXPECT_FALSE(wait(form.saveAsync()));
    EXPECT_FALSE(form.codError().isEmpty());
    EXPECT_EQ(count(u"deliveries"_s), 0) << "letters are refused, not saved as 0";
    // Bengali digits with a grouping comma are read as 1200.5, the value checked in the table.
    form.setProperty("codAmount", u"১,২০০.৫"_s);
    EXPECT_TRUE(wait(form.saveAsync()));
    EXPECT_TRUE(form.codError().isEmpty());
    // The two refused attempts sent no saved signal, so the count is 1 after the third.
    EXPECT_EQ(saved.size(), 1);
    EXPECT_DOUBLE_EQ(value(u"SELECT cod_amount FROM deliveries"_s).toDouble(), 1200.5);

    LeadFormController lead;
    lead.setProperty("name", u"  "_s);
    EXPECT_FALSE(wait(lead.saveAsync()));
    lead.setProperty("name", u"Nasir"_s);
    // The name is valid by now, so it is the negative amount that has to be refused, with its
    // message under the value field.
    lead.setProperty("estimatedValue", u"-5"_s);
    EXPECT_FALSE(wait(lead.saveAsync()));
    EXPECT_FALSE(lead.valueError().isEmpty());
    lead.setProperty("estimatedValue", u"12.5"_s);
    EXPECT_TRUE(wait(lead.saveAsync()));
    EXPECT_DOUBLE_EQ(value(u"SELECT estimated_value FROM leads"_s).toDouble(), 12.5);

    ProjectFormController project;
    project.setProperty("name", u"Fit-out"_s);
    project.setProperty("budget", u"2,500.75"_s);
    EXPECT_TRUE(wait(project.saveAsync()));
    EXPECT_DOUBLE_EQ(value(u"SELECT budget FROM projects"_s).toDouble(), 2500.75);
    EXPECT_EQ(project.dayText(QDateTime(QDate(2026, 3, 5), QTime(0, 0))), Fmt::date(QDate(2026, 3, 5)));
    ProjectListController projects;
    ASSERT_TRUE(test::spinUntil([&] { return projects.count() == 1; }));
    // For the list row 2500.75 is rounded to 2501 and put into the page's digits. The total below
    // it keeps the fraction.
    EXPECT_EQ(projects.row(0).value(u"budgetWhole"_s).toString(), Fmt::localiseDigits(u"2501"_s)) << "whole taka";
    EXPECT_DOUBLE_EQ(projects.budget(), 2500.75);
}

// A project's client and a to-do's assignee are chosen by local id: once the database
// is emptied or replaced, the id names another row there, so the choice goes and the
// record is saved without one rather than with a stranger.
TEST_F(DeliveriesScreensTest, AChoiceMadeInAFileThatWentIsNotSavedIntoTheNextOne)
{
    // The ids are given explicitly so that the refilled tables can use the same ones for other
    // people.
    wait(database->run([](DbConnection& c) {
        c.execute(u"INSERT INTO customers (id, name, contact_type) VALUES (7, 'Meghna Builders', 'customer')"_s);
        c.execute(u"INSERT INTO employees (id, employee_number, full_name, status) VALUES (5, 'E5', 'Rina', 'active')"_s);
    }));
    ProjectFormController project;
    project.setProperty("name", u"Warehouse"_s);
    project.setProperty("customerId", qint64(7));
    TodoFormController todo;
    ASSERT_TRUE(test::spinUntil([&] { return !todo.loading(); }));
    todo.setProperty("title", u"Count stock"_s);
    todo.setProperty("assignee", qint64(5));
    // Set up after the fields were filled, so the spies count just the change that the new epoch
    // causes.
    QSignalSpy projectInput(&project, &ProjectFormController::inputChanged);
    QSignalSpy todoInput(&todo, &TodoFormController::inputChanged);

    // The file is emptied and refilled: the same ids name others now.
    wait(database->run([](DbConnection& c) {
        c.execute(u"DELETE FROM customers"_s);
        c.execute(u"DELETE FROM employees"_s);
        c.execute(u"INSERT INTO customers (id, name, contact_type) VALUES (7, 'Padma Traders', 'customer')"_s);
        c.execute(u"INSERT INTO employees (id, employee_number, full_name, status) VALUES (5, 'E5', 'Karim', 'active')"_s);
    }));
    // Changing the rows does not by itself tell the forms that the file is another one. Advancing
    // the epoch does, and both choices fall back to 0, meaning none, before the call returns.
    DbEpoch::advance();
    EXPECT_EQ(project.property("customerId").toLongLong(), 0);
    EXPECT_EQ(todo.property("assignee").toLongLong(), 0);
    // One signal for each form, so that the fields bound to it show the cleared choice.
    EXPECT_EQ(projectInput.size(), 1);
    EXPECT_EQ(todoInput.size(), 1);

    EXPECT_TRUE(wait(project.saveAsync()));
    // No choice is stored as NULL and not as the id 0, and the name typed before the change is
    // still saved.
    EXPECT_TRUE(value(u"SELECT customer_id FROM projects WHERE name = 'Warehouse'"_s).isNull());
    EXPECT_TRUE(wait(todo.saveAsync()));
    EXPECT_TRUE(value(u"SELECT assigned_to_id FROM todos WHERE title = 'Count stock'"_s).isNull());

    // A choice made afterwards, in the file open now, is kept.
    project.setProperty("name", u"Shop fit-out"_s);
    project.setProperty("customerId", qint64(7));
    EXPECT_TRUE(wait(project.saveAsync()));
    // The same id 7 is accepted now, because what counts is when the choice was made and not its
    // number.
    EXPECT_EQ(value(u"SELECT customer_id FROM projects WHERE name = 'Shop fit-out'"_s).toLongLong(), 7);
}

// An actions sheet holds its row's local id from the file the list was read from: an
// action pressed after that file was put away (a switch, a reset) names another
// company's row there, or none, and touches nothing; nor does one pressed on a row the
// sheet did not open on. Only the row the sheet opened on is acted on.
TEST_F(DeliveriesScreensTest, ASheetActionAfterTheFileChangedTouchesNothing)
{
    grantOnly({u"sales.delivery.manage"_s});
    qint64 d[2], l[2], p[2];
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        d[i] = wait(DeliveryRepository::forCurrentDatabase().createDelivery(NewDelivery{u"R"_s + n, {}, u"Road"_s, {}, {}, 0, 0}));
        l[i] = wait(LeadRepository::forCurrentDatabase().createLead(NewLead{.name = u"L"_s + n, .phone = u"017"_s + n}));
        p[i] = wait(ProjectRepository::forCurrentDatabase().createProject(NewProject{.name = u"P"_s + n}));
    }
    DeliveryListController deliveries;
    LeadListController leads;
    ProjectListController projects;
    ASSERT_TRUE(test::spinUntil([&] { return deliveries.count() == 2 && leads.count() == 2 && projects.count() == 2; }));
    // Joins the state and the driver into one text, so that one query shows both a change of state
    // and a change of driver. A deleted row reads "gone" instead of giving no result.
    const QString delivery = u"SELECT coalesce((SELECT status || '|' || coalesce(driver_name, '') FROM deliveries WHERE id = ?), 'gone')"_s;
    const QString lead = u"SELECT coalesce((SELECT stage FROM leads WHERE id = ?), 'gone')"_s; // a conversion wins it
    const QString project = u"SELECT coalesce((SELECT status FROM projects WHERE id = ?), 'gone')"_s;
    // Each case has an action, a query that shows its effect, the row the sheet opens on and a
    // second row that must stay untouched. The cases share two rows per list and run in order, so
    // each list's deletion stands last: a row deleted earlier could not serve the following cases.
    const struct {
        const char* action;
        LocalListController* list;
        std::function<void(qint64)> act;
        QString state;
        qint64 picked, other;
    } cases[] = {
        {"delivery status", &deliveries, [&](qint64 id) { deliveries.setStatus(id, u"dispatched"_s); }, delivery, d[0], d[1]},
        {"delivery driver", &deliveries, [&](qint64 id) { deliveries.assignDriver(id, u"Karim"_s, {}); }, delivery, d[0], d[1]},
        {"delivery delete", &deliveries, [&](qint64 id) { deliveries.remove(id); }, delivery, d[1], d[0]},
        {"lead stage", &leads, [&](qint64 id) { leads.setStage(id, u"proposal"_s); }, lead, l[0], l[1]},
        {"lead conversion", &leads, [&](qint64 id) { leads.convert(id); }, lead, l[1], l[0]},
        {"lead delete", &leads, [&](qint64 id) { leads.remove(id); }, lead, l[0], l[1]},
        {"project status", &projects, [&](qint64 id) { projects.setStatus(id, u"completed"_s); }, project, p[0], p[1]},
        {"project delete", &projects, [&](qint64 id) { projects.remove(id); }, project, p[1], p[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The helper is given ways to open the sheet on a row, to act on a row and to read a row's
        // state, so the same check covers all three lists.
        test::expectOnlyThePickedRowActedOn([&](qint64 id) { c.list->pick(id); }, c.act,
            [&](qint64 id) { return value(c.state, {id}).toString().toStdString(); }, c.picked, c.other);
    }
}

TEST_F(DeliveriesScreensTest, LeadConversionSaysWhetherTheContactWasMade)
{
    NewLead l;
    l.name = u"Hena"_s;
    l.phone = u"01999"_s;
    wait(LeadRepository::forCurrentDatabase().createLead(l));
    LeadListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    QSignalSpy notices(&list, &FormController::notice);
    const qint64 id = list.row(0).value(u"id"_s).toLongLong();
    // Converting twice succeeds both times. The first run adds the contact and the second finds it
    // there, and only the notice tells the two apart.
    EXPECT_TRUE(wait(list.convertAsync(id)));
    EXPECT_TRUE(wait(list.convertAsync(id)));
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0].at(0).toString(), Localization::instance().t(u"auto.customer_added"_s, {{u"name"_s, u"Hena"_s}}));
    EXPECT_EQ(notices[1].at(0).toString(),
        Localization::instance().t(u"auto.customer_already_exists"_s, {{u"name"_s, u"Hena"_s}}));
    // Two conversions of one lead still count as one lead won.
    ASSERT_TRUE(test::spinUntil([&] { return list.wonCount() == 1; }));
    EXPECT_EQ(list.stageChoices(u"proposal"_s).size(), 4);
    EXPECT_FALSE(wait(list.convertAsync(9999))) << "a lead that is gone fails, shown";
}

TEST_F(DeliveriesScreensTest, TodoBoardSplitsByStateAndNamesOnlyActiveEmployees)
{
    wait(database->run([](DbConnection& c) {
        c.execute(u"INSERT INTO employees (id, employee_number, full_name, status) VALUES (5, 'E5', 'Rina', 'active')"_s);
        c.execute(u"INSERT INTO employees (id, employee_number, full_name, status) VALUES (6, 'E6', 'Gone', 'resigned')"_s);
    }));
    TodoFormController form;
    ASSERT_TRUE(test::spinUntil([&] { return !form.loading(); }));
    // Of the two employees only Rina is active, so she is the only one offered.
    ASSERT_EQ(form.choices().size(), 1);
    form.setProperty("title", u"  "_s);
    EXPECT_FALSE(wait(form.saveAsync()));
    form.setProperty("title", u"Count stock"_s);
    // A description of blanks has to be stored as NULL. The second to-do has the text "x", so the
    // count of NULL descriptions below is 1.
    form.setProperty("description", u"   "_s);
    form.setProperty("assignee", qint64(5));
    EXPECT_TRUE(wait(form.saveAsync()));
    // Written through the service, because the form does not offer an employee who has resigned.
    // This gives the board an assignee whom it must not name.
    wait(TodoService::forCurrentDatabase().createTodo(u"Old task"_s, u"x"_s, u"low"_s, qint64(6)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM todos WHERE description IS NULL"_s).toInt(), 1);

    TodoBoardController board;
    ASSERT_TRUE(test::spinUntil([&] { return board.total() == 2 && !board.loading(); }));
    ASSERT_EQ(board.pending().size(), 2);
    QVariantMap rina, old;
    for (const QVariant& v : board.pending())
        (v.toMap().value(u"title"_s).toString() == u"Count stock"_s ? rina : old) = v.toMap();
    EXPECT_EQ(rina.value(u"assignee"_s).toString(), u"Rina"_s);
    EXPECT_EQ(old.value(u"assignee"_s).toString(), u""_s) << "no longer active";
    EXPECT_TRUE(wait(board.toggleAsync(rina.value(u"id"_s).toLongLong(), true)));
    ASSERT_TRUE(test::spinUntil([&] { return board.completed().size() == 1; }));
    // Neither creating nor completing a to-do queues anything for the server.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM sync_queues"_s).toInt(), 0);
}

// On a Bengali page the board's column counts are in Bengali digits.
TEST_F(DeliveriesScreensTest, TodoBoardCountsAreInThePageDigits)
{
    const QString before = Localization::instance().language();
    // Set before the engine and the page are made, so that the texts are in Bengali from the
    // start.
    Localization::instance().setLanguage(u"bn"_s);
    wait(TodoService::forCurrentDatabase().createTodo(u"Count stock"_s, u"x"_s, u"low"_s, std::nullopt));
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"TodoListScreen"_s));
    ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_TRUE(page);
    page->setParentItem(window->contentItem());
    page->setSize({1000, 700});
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(test::spinUntil([&] { return test::findVisibleItem(page, u"pendingColumn"_s) != nullptr; }));
    // Gives the column headings time to take up the counts after the column has become visible.
    test::spinFor(50);
    // Collects the texts on the page that still show Latin digits. An empty list is the pass, and
    // otherwise the failure message prints them.
    const QStringList latin = test::latinFigures(page);
    EXPECT_TRUE(latin.isEmpty()) << latin.join(u'\n').toStdString();
    load.object.reset();
    Localization::instance().setLanguage(before);
}

// The summary cards over the delivery, lead, project and dealer lists count in the page's
// digits: "২" on a Bengali page, never the "2" of the number as the controller holds it.
TEST_F(DeliveriesScreensTest, TheListsSummaryCountsAreInThePageDigits)
{
    const QString before = Localization::instance().language();
    Localization::instance().setLanguage(u"bn"_s);
    wait(database->transaction([](DbConnection& c) {
        // Two open rows and one finished one in each of the first two tables make the two cards of
        // a screen show different numbers, ২ and ১, so swapped cards would be noticed.
        for (const char16_t* status : {u"pending", u"pending", u"delivered"})
            c.execute(u"INSERT INTO deliveries (recipient_name, recipient_address, status) VALUES ('R', 'Road', ?)"_s,
                {QString::fromUtf16(status)});
        for (const char16_t* stage : {u"contacted", u"contacted", u"won"})
            c.execute(u"INSERT INTO leads (name, stage) VALUES ('L', ?)"_s, {QString::fromUtf16(stage)});
        for (int i = 0; i < 2; ++i)
            c.execute(u"INSERT INTO projects (name, status) VALUES ('P', 'active')"_s);
    }));
    standIn.withDistribution([](SyncStandIn::DistributionBook& b) {
        b.dealers = QJsonArray{QJsonObject{{u"id"_s, u"dl-1"_s}, {u"name"_s, u"Rahman"_s}, {u"currentBalance"_s, 10}}};
        b.orders = QJsonArray{QJsonObject{{u"id"_s, u"o-1"_s}, {u"status"_s, u"pending"_s}, {u"totalAmount"_s, 10}}};
    });
    const struct {
        const char16_t* screen;
        QList<std::pair<const char16_t*, const char16_t*>> cards; // objectName, the count shown
    } screens[] = {{u"DeliveryListScreen", {{u"activeCard", u"২"}, {u"deliveredCard", u"১"}}},
        {u"LeadListScreen", {{u"openCard", u"২"}, {u"wonCard", u"১"}}},
        {u"ProjectListScreen", {{u"activeCard", u"২"}}},
        {u"DistributionHubScreen", {{u"activeDealers", u"১"}, {u"pendingOrders", u"১"}}}};
    for (const auto& s : screens) {
        SCOPED_TRACE(QString::fromUtf16(s.screen).toStdString());
        auto engine = test::makeEngine();
        auto window = test::makeProgramWindow(*engine);
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(QString::fromUtf16(s.screen)));
        ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        auto* page = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_TRUE(page);
        page->setParentItem(window->contentItem());
        page->setSize({1000, 700});
        window->resize(1000, 700);
        window->show();
        for (const auto& [name, shown] : s.cards) {
            QQuickItem* card = nullptr;
            // The item is looked up anew on each try, since the card may not exist or may still
            // show its starting value. Failing here does not end the test, so the remaining cards
            // are still checked.
            EXPECT_TRUE(test::spinUntil([&] {
                card = test::findVisibleItem(page, QString::fromUtf16(name));
                return card && card->property("value").toString() == QString::fromUtf16(shown);
            })) << QString::fromUtf16(name).toStdString() << ": " << (card ? card->property("value").toString().toStdString() : "none");
            // The card is still null if it was not found, and its texts can be examined only when
            // there is one.
            if (card)
                EXPECT_TRUE(test::latinFigures(card).isEmpty()) << test::latinFigures(card).join(u'\n').toStdString();
        }
        load.object.reset();
        window.reset();
        engine.reset();
    }
    Localization::instance().setLanguage(before);
}

TEST_F(DeliveriesScreensTest, DealerScreensCollectTheExactBalanceAndDeliverOnce)
{
    standIn.withDistribution([](SyncStandIn::DistributionBook& b) {
        b.dealers = QJsonArray{QJsonObject{{u"id"_s, u"dl-1"_s}, {u"name"_s, u"Rahman"_s}, {u"currentBalance"_s, 1234.56}}};
        b.orders = QJsonArray{QJsonObject{{u"id"_s, u"o-1"_s}, {u"status"_s, u"pending"_s}, {u"totalAmount"_s, 10}}};
    });
    DistributionHubController hub;
    DistReceivablesController dues;
    ASSERT_TRUE(test::spinUntil([&] { return !dues.loading() && !hub.loading(); }));
    ASSERT_EQ(dues.dealers().size(), 1);
    const double balance = dues.dealers()[0].toMap().value(u"balance"_s).toDouble();
    // This text is what the next collections send. If it were rounded to 1235, the payment would
    // no longer equal the balance of 1234.56.
    EXPECT_EQ(dues.amountTextFor(balance), u"1234.56"_s) << "not rounded to whole taka";
    // An amount of 0 is refused with a message under the field.
    EXPECT_FALSE(wait(dues.collectAsync(u"dl-1"_s, u"0"_s, u"cash"_s)));
    EXPECT_FALSE(dues.amountError().isEmpty());
    grantOnly({u"sales.order.view"_s});
    // The amount is right this time, so the refusal comes from the missing payment right.
    EXPECT_FALSE(wait(dues.collectAsync(u"dl-1"_s, dues.amountTextFor(balance), u"cash"_s)));
    // The payment right is for collecting and the delivery right is for handing over the order
    // further down.
    grantOnly({u"accounting.payment.create"_s, u"sales.delivery.manage"_s});
    QSignalSpy collected(&dues, &DistReceivablesController::collected);
    EXPECT_TRUE(wait(dues.collectAsync(u"dl-1"_s, dues.amountTextFor(balance), u"cash"_s)));
    EXPECT_EQ(collected.size(), 1);
    standIn.withDistribution([](SyncStandIn::DistributionBook& b) {
        // Three attempts were made and one reached the books, so the two refused ones sent no
        // payment.
        ASSERT_EQ(b.payments.size(), 1);
        EXPECT_DOUBLE_EQ(b.payments[0].toObject().value(u"amount"_s).toDouble(), 1234.56);
    });
    // The hub beneath reads the dashboard again.
    ASSERT_TRUE(test::spinUntil([&] { return !hub.loading() && hub.totalReceivable() < 0.001; }));

    DistOrdersController orders;
    ASSERT_TRUE(test::spinUntil([&] { return !orders.loading(); }));
    ASSERT_EQ(orders.orders().size(), 1);
    // Started but not waited for, so that the second call meets it while it is still under way.
    auto first = orders.deliverAsync(u"o-1"_s);
    EXPECT_FALSE(wait(orders.deliverAsync(u"o-1"_s))) << "the second click sends nothing";
    EXPECT_TRUE(wait(std::move(first)));
    int delivers = 0;
    // Counts the requests the server received, which shows that the second call was stopped before
    // sending and not merely turned down by the server.
    for (const auto& r : server.requests())
        delivers += r.method == "POST" && r.path.find("/deliver") != std::string::npos ? 1 : 0;
    EXPECT_EQ(delivers, 1);
    // The list shows pending orders, so the delivered one leaves it once the list has been read
    // again.
    ASSERT_TRUE(test::spinUntil([&] { return !orders.loading() && orders.orders().isEmpty(); }));
}

// A dealer payment whose answer was lost goes again as it went, whatever amount is typed
// next: the notice of its success names the amount the server was sent.
TEST_F(DeliveriesScreensTest, ADealerPaymentSentAgainIsNoticedWithTheAmountSent)
{
    standIn.withDistribution([](SyncStandIn::DistributionBook& b) {
        b.dealers = QJsonArray{QJsonObject{{u"id"_s, u"dl-1"_s}, {u"name"_s, u"Rahman"_s}, {u"currentBalance"_s, 1000}}};
    });
    grantOnly({u"accounting.payment.create"_s});
    DistReceivablesController dues;
    ASSERT_TRUE(test::spinUntil([&] { return !dues.loading(); }));
    QStringList done;
    // The first attempt may give a notice of its own. Only those of kind success are collected, so
    // the single entry checked below belongs to the second attempt.
    QObject::connect(&dues, &FormController::notice, [&](const QString& text, const QString& kind) {
        if (kind == u"success"_s)
            done << text;
    });
    // Set for one request: the first payment fails for want of an answer, and the second attempt
    // gets through.
    standIn.inject({"POST", "/distribution/payments", 0, QJsonValue(), 0, true, 1});
    EXPECT_FALSE(wait(dues.collectAsync(u"dl-1"_s, u"400"_s, u"cash"_s)));
    // The write is remembered as in doubt under a key made from the dealer's id, which is how the
    // next payment for the same dealer finds it.
    ASSERT_TRUE(MoneyWrites::inDoubt(DistributionRepository::paymentKey(u"dl-1"_s)));
    EXPECT_TRUE(wait(dues.collectAsync(u"dl-1"_s, u"650"_s, u"cash"_s)));
    standIn.withDistribution([](SyncStandIn::DistributionBook& b) {
        // The books hold one payment of 400 after attempts with 400 and 650, so the second attempt
        // repeated the first one and did not add another.
        ASSERT_EQ(b.payments.size(), 1);
        EXPECT_DOUBLE_EQ(b.payments[0].toObject().value(u"amount"_s).toDouble(), 400);
    });
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0], Localization::instance().t(u"auto.collected_amount"_s, {{u"amount"_s, Fmt::money(400)}}));
}

TEST_F(DeliveriesScreensTest, AnOrderDeliveredUnderOneFilterLeavesNoOtherFilterShowingItPending)
{
    standIn.withDistribution([](SyncStandIn::DistributionBook& b) {
        b.orders = QJsonArray{QJsonObject{{u"id"_s, u"o-1"_s}, {u"status"_s, u"pending"_s}, {u"totalAmount"_s, 10}}};
    });
    grantOnly({u"sales.delivery.manage"_s});
    DistOrdersController orders;
    ASSERT_TRUE(test::spinUntil([&] { return !orders.loading(); }));
    ASSERT_EQ(orders.orders().size(), 1) << "pending, read and kept";
    // An empty filter lists the orders of every state. The pending list read before is kept, and
    // it is this kept list that the test is about.
    orders.setFilter(QString());
    ASSERT_TRUE(test::spinUntil([&] { return !orders.loading() && orders.orders().size() == 1; }));
    // Delivered while the unfiltered list is shown, so the pending list in store is not the one on
    // screen when the order changes.
    EXPECT_TRUE(wait(orders.deliverAsync(u"o-1"_s)));
    ASSERT_TRUE(test::spinUntil([&] { return !orders.loading(); }));
    // Going back must not bring out the list kept from before the delivery, in which the order is
    // still pending.
    orders.setFilter(u"pending"_s);
    ASSERT_TRUE(test::spinUntil([&] { return !orders.loading(); }));
    EXPECT_TRUE(orders.orders().isEmpty()) << "the kept pending list would offer to deliver it again";
}

} // namespace deliveries_screens_test
} // namespace brovan
