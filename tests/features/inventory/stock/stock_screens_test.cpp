// The stock screens' controllers on the process-wide database and the stand-in server:
// opening stock posted exactly once per box however the posts fail, the kept
// adjustment lines, the entry form's checks, and the batch and warehouse actions.
#include "core/database/db_epoch.h"
#include "core/database/db_seeds.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/business_day.h"
#include "core/utils/typed_number.h"
#include "features/inventory/stock/stock_test_env.h"
#include "features/inventory/providers/batch_provider.h"
#include "features/inventory/providers/opening_stock_controller.h"
#include "features/inventory/providers/opening_stock_poster.h"
#include "features/inventory/providers/product_view_controller.h"
#include "features/inventory/providers/stock_provider.h"
#include "features/inventory/providers/warehouse_provider.h"
#include "support/scoped_time_zone.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <atomic>
#include <memory>
#include <mutex>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace stock_screens_test {

using test::wait;

class StockScreensTest : public test::StockScreenTest {
protected:
    void TearDown() override
    {
        // A save that sent something started a forced sync: it ends before the database goes.
        // A remembered trigger starts the next run right after one ends: idle means idle
        // for a while.
        for (int calm = 0, spins = 0; calm < 30 && spins < 3000; ++spins) {
            test::spinFor(10);
            calm = syncControllerProvider().isSyncing() ? 0 : calm + 1;
        }
        StockScreenTest::TearDown();
    }
    std::vector<QJsonObject> movementsPosted()
    {
        std::vector<QJsonObject> out;
        for (const auto& r : standIn.records("/inventory/stock-movements"))
            out.push_back(r.body);
        return out;
    }
    // A synced warehouse, Godown in Mirpur, listed and opened in the editor (called
    // through ASSERT_NO_FATAL_FAILURE: a list that never shows it ends the test).
    void openGodownEditor(WarehouseListController& list, qint64& id)
    {
        grantOnly({u"inventory.warehouse.manage"_s});
        id = exec(u"INSERT INTO warehouses (name, location, is_default, remote_id, is_synced) "
                  u"VALUES ('Godown', 'Mirpur', 0, 'srv-w', 1)"_s);
        ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
        list.startEdit(id);
    }
    QStringList notices(QSignalSpy& spy)
    {
        QStringList out;
        for (const auto& call : spy)
            out << call.at(0).toString();
        return out;
    }
};

TEST_F(StockScreensTest, OpeningStockLandsEachMovementOnceAfterAFailedPost)
{
    const qint64 a = product(u"Atta"_s, u"srv-a"_s, 0), b = product(u"Bread"_s, u"srv-b"_s, 7.5),
                 c = product(u"Cola"_s, u"srv-c"_s, 0);
    OpeningStockController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    ASSERT_EQ(ctl.rows().size(), 3);
    EXPECT_EQ(ctl.rows().at(1).toMap().value(u"stockText"_s).toString(), u"Current stock: 7.50 Piece"_s);
    EXPECT_EQ(ctl.setQuantity(a, u"2.5"_s), QString());
    ctl.setQuantity(b, u"4"_s);
    ctl.setSearch(u"co"_s); // hidden boxes are still sent
    ctl.setQuantity(c, u"6"_s);

    // The second post fails; then an answer is lost after the server booked it.
    std::atomic<int> posts{0};
    standIn.setFaultPlan([&posts](const test::RecordedRequest& r, const std::string& path) {
        using D = test::SyncStandIn::FaultDecision;
        if (r.method != "POST" || path != "/inventory/stock-movements")
            return D{};
        const int n = ++posts;
        if (n == 2)
            return D{D::Kind::Status, 503, QJsonObject{{u"message"_s, u"busy"_s}}, 0};
        if (n == 4)
            return D{D::Kind::DropAfter, 0, {}, 0};
        return D{};
    });
    QSignalSpy notice(&ctl, &FormController::notice);
    EXPECT_FALSE(wait(ctl.saveAsync()));
    EXPECT_EQ(notices(notice).last(), u"2 sent, 1 failed: Bread"_s);
    ctl.setSearch(QString());
    QVariantList rows = ctl.rows();
    EXPECT_EQ(rows.at(0).toMap().value(u"qtyText"_s).toString(), QString()) << "accepted: emptied";
    EXPECT_TRUE(rows.at(0).toMap().value(u"sent"_s).toBool());
    EXPECT_EQ(rows.at(1).toMap().value(u"qtyText"_s).toString(), u"4"_s) << "failed: kept";
    EXPECT_EQ(movementsPosted().size(), 2u);

    EXPECT_FALSE(wait(ctl.saveAsync())) << "the answer was lost";
    rows = ctl.rows();
    EXPECT_EQ(rows.at(1).toMap().value(u"qtyText"_s).toString(), u"4"_s);
    EXPECT_TRUE(wait(ctl.saveAsync())) << "the retry with the same request id";

    const auto posted = movementsPosted();
    ASSERT_EQ(posted.size(), 3u) << "each movement exactly once";
    QMap<QString, double> byProduct;
    for (const QJsonObject& m : posted) {
        EXPECT_EQ(m.value(u"movementType"_s).toString(), u"opening"_s);
        EXPECT_FALSE(m.value(u"clientRequestId"_s).toString().isEmpty());
        byProduct[m.value(u"productId"_s).toString()] += m.value(u"quantity"_s).toDouble();
    }
    EXPECT_EQ(byProduct, (QMap<QString, double>{{u"srv-a"_s, 2.5}, {u"srv-b"_s, 4}, {u"srv-c"_s, 6}}));
    EXPECT_EQ(posts.load(), 5);
}

// The screen closes while its posts run: the rest still go, the sync after them runs,
// and a box whose answer was lost keeps its request id for a screen opened later, so
// the server recognises it instead of booking it twice.
TEST_F(StockScreensTest, OpeningStockPostsOutliveTheirScreen)
{
    const qint64 a = product(u"Atta"_s, u"srv-a"_s, 0), b = product(u"Bread"_s, u"srv-b"_s, 0),
                 c = product(u"Cola"_s, u"srv-c"_s, 0);
    // The server has them too, so the forced sync keeps them.
    for (const char* id : {"srv-a", "srv-b", "srv-c"})
        standIn.seedWrite("/inventory/products", id, QJsonObject{{u"name"_s, QString::fromLatin1(id)}});
    std::atomic<int> posts{0};
    standIn.setFaultPlan([&posts](const test::RecordedRequest& r, const std::string& path) {
        using D = test::SyncStandIn::FaultDecision;
        if (r.method != "POST" || path != "/inventory/stock-movements")
            return D{};
        if (++posts == 2)
            return D{D::Kind::DropAfter, 0, {}, 0}; // booked, the answer lost
        return D{};
    });
    QSignalSpy syncs(&syncControllerProvider(), &SyncController::runFinished);
    auto screen = std::make_unique<OpeningStockController>();
    ASSERT_TRUE(test::spinUntil([&] { return !screen->loading(); }));
    for (const auto& [id, text] : {std::pair{a, u"1"_s}, std::pair{b, u"2"_s}, std::pair{c, u"3"_s}})
        screen->setQuantity(id, text);
    auto save = screen->saveAsync(); // runs up to the first post, whose answer is still to come
    screen.reset();
    wait(std::move(save));
    EXPECT_EQ(posts.load(), 3) << "the posts after the closing went too";
    EXPECT_EQ(movementsPosted().size(), 3u);
    EXPECT_TRUE(test::spinUntil([&] { return syncs.size() > 0; })) << "the forced sync ran";

    OpeningStockController reopened;
    ASSERT_TRUE(test::spinUntil([&] { return !reopened.loading(); }));
    EXPECT_FALSE(reopened.busy());
    reopened.setQuantity(b, u"2"_s);
    QSignalSpy notice(&reopened, &FormController::notice);
    EXPECT_TRUE(wait(reopened.saveAsync())) << notices(notice).join(u" | "_s).toStdString();
    EXPECT_EQ(posts.load(), 4);
    EXPECT_EQ(movementsPosted().size(), 3u) << "the lost answer's movement is not booked twice";
}

// A kept request id names a local product: in another company's file the same id is
// another product, whose post must not pass for the earlier one.
TEST_F(StockScreensTest, OpeningStockRequestIdsGoWithTheDatabase)
{
    OpeningStockPoster& poster = OpeningStockPoster::instance();
    const QString three = poster.requestIdFor(42, u"3"_s);
    EXPECT_EQ(poster.requestIdFor(42, u"3"_s), three);
    const QString four = poster.requestIdFor(42, u"4"_s);
    EXPECT_NE(four, three) << "another quantity is another movement";
    DbEpoch::advance();
    EXPECT_NE(poster.requestIdFor(42, u"4"_s), four);
}

// A sign-out (or another company's file) while the posts run: the box on its way still
// lands, the rest belong to a session that has ended and are not sent, nor do their
// request ids stay behind in the new file's table.
TEST_F(StockScreensTest, OpeningStockPostsStopWhenTheDatabaseChanges)
{
    const qint64 a = product(u"Atta"_s, u"srv-a"_s, 0), b = product(u"Bread"_s, u"srv-b"_s, 0),
                 c = product(u"Cola"_s, u"srv-c"_s, 0);
    std::vector<OpeningStockPost> posts;
    for (const auto& [id, name, remote] : {std::tuple{a, u"Atta"_s, u"srv-a"_s}, std::tuple{b, u"Bread"_s, u"srv-b"_s},
             std::tuple{c, u"Cola"_s, u"srv-c"_s}})
        posts.push_back(OpeningStockPost{id, name, u"2"_s,
            QJsonObject{{u"productId"_s, remote}, {u"movementType"_s, u"opening"_s}, {u"quantity"_s, 2}}});
    // The request ids the server was sent, as the wire carried them.
    auto sentIds = std::make_shared<std::vector<QString>>();
    auto idsLock = std::make_shared<std::mutex>();
    standIn.setFaultPlan([sentIds, idsLock](const test::RecordedRequest& r, const std::string& path) {
        if (r.method == "POST" && path == "/inventory/stock-movements") {
            const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
            const std::lock_guard lock(*idsLock);
            sentIds->push_back(body.value(u"clientRequestId"_s).toString());
        }
        return test::SyncStandIn::FaultDecision{};
    });
    OpeningStockPoster& poster = OpeningStockPoster::instance();
    auto run = poster.post(std::move(posts)); // up to the first post, whose answer is still to come
    DbEpoch::advance();
    const OpeningStockOutcome outcome = wait(std::move(run));
    EXPECT_EQ(outcome.sent, (std::vector<qint64>{a}));
    EXPECT_EQ(outcome.failedNames, (QStringList{u"Bread"_s, u"Cola"_s}));
    const std::vector<QJsonObject> booked = movementsPosted();
    EXPECT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked.empty() ? QString() : booked.front().value(u"productId"_s).toString(), u"srv-a"_s);
    EXPECT_FALSE(poster.busy());
    // The new file's product of the same local id and text gets an id of its own, not one
    // a post of the old file left.
    const QString fresh = poster.requestIdFor(b, u"2"_s);
    const std::lock_guard lock(*idsLock);
    ASSERT_FALSE(sentIds->empty());
    for (const QString& id : *sentIds) {
        EXPECT_FALSE(id.isEmpty());
        EXPECT_NE(id, fresh);
    }
}

// A sign-out while the posts run: the rest would go out under whoever signs in next.
TEST_F(StockScreensTest, OpeningStockPostsStopAtASignOut)
{
    const qint64 a = product(u"Atta"_s, u"srv-a"_s, 0), b = product(u"Bread"_s, u"srv-b"_s, 0);
    std::vector<OpeningStockPost> posts;
    for (const auto& [id, name, remote] : {std::tuple{a, u"Atta"_s, u"srv-a"_s}, std::tuple{b, u"Bread"_s, u"srv-b"_s}})
        posts.push_back(OpeningStockPost{id, name, u"3"_s,
            QJsonObject{{u"productId"_s, remote}, {u"movementType"_s, u"opening"_s}, {u"quantity"_s, 3}}});
    auto run = OpeningStockPoster::instance().post(std::move(posts));
    ScopeTicket::endSession();
    const OpeningStockOutcome outcome = wait(std::move(run));
    EXPECT_EQ(outcome.sent, (std::vector<qint64>{a}));
    EXPECT_EQ(outcome.failedNames, (QStringList{u"Bread"_s}));
    EXPECT_EQ(movementsPosted().size(), 1u);
}

// The boxes are typed against this file's products: another company's file, where the
// same local ids name other products, starts with none, and a save then sends nothing.
TEST_F(StockScreensTest, OpeningStockBoxesGoWithTheirDatabase)
{
    const qint64 a = product(u"Atta"_s, u"srv-a"_s, 0);
    OpeningStockController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    ctl.setQuantity(a, u"5"_s);
    ASSERT_EQ(ctl.rows().at(0).toMap().value(u"qtyText"_s).toString(), u"5"_s);
    DbEpoch::advance();
    EXPECT_EQ(ctl.rows().at(0).toMap().value(u"qtyText"_s).toString(), QString());
    QSignalSpy notice(&ctl, &FormController::notice);
    EXPECT_FALSE(wait(ctl.saveAsync()));
    EXPECT_TRUE(movementsPosted().empty());
    ASSERT_FALSE(notice.isEmpty());
    EXPECT_EQ(notice.last().at(1).toString(), u"error"_s);
}

// A save whose posts are on their way when the file changes: what the old file's posts
// did is not shown on the new file's rows of the same local ids, nor told as a notice
// that would name the old file's products.
TEST_F(StockScreensTest, AnOpeningStockSaveThatOutlivesItsDatabaseMarksNothingAfterIt)
{
    const qint64 a = product(u"Atta"_s, u"srv-a"_s, 0), b = product(u"Bread"_s, u"srv-b"_s, 0);
    OpeningStockController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    ctl.setQuantity(a, u"2"_s);
    ctl.setQuantity(b, u"3"_s);
    QSignalSpy notice(&ctl, &FormController::notice);
    auto save = ctl.saveAsync(); // up to the first post, whose answer is still to come
    DbEpoch::advance();
    EXPECT_FALSE(wait(std::move(save)));
    EXPECT_EQ(movementsPosted().size(), 1u);
    for (const QVariant& row : ctl.rows()) {
        EXPECT_FALSE(row.toMap().value(u"sent"_s).toBool()) << row.toMap().value(u"name"_s).toString().toStdString();
        EXPECT_EQ(row.toMap().value(u"qtyText"_s).toString(), QString());
    }
    EXPECT_TRUE(notice.isEmpty()) << notices(notice).join(u" | "_s).toStdString();
}

// The boxes go in the order their rows were first listed, whatever order they were
// typed in; a row first listed under a search comes before the rows listed after it.
TEST_F(StockScreensTest, OpeningStockPostsInTheOrderRowsWereFirstListed)
{
    const qint64 a = product(u"Atta"_s, u"srv-a"_s, 0), b = product(u"Bread"_s, u"srv-b"_s, 0),
                 c = product(u"Cola"_s, u"srv-c"_s, 0);
    OpeningStockController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    ctl.setSearch(u"co"_s);
    ASSERT_EQ(ctl.rows().size(), 1);
    ctl.setSearch(QString());
    ASSERT_EQ(ctl.rows().size(), 3);
    ctl.setQuantity(b, u"2"_s);
    ctl.setQuantity(a, u"1"_s);
    ctl.setQuantity(c, u"3"_s);
    ASSERT_TRUE(wait(ctl.saveAsync()));
    QStringList order;
    for (const QJsonObject& m : movementsPosted())
        order << m.value(u"productId"_s).toString();
    EXPECT_EQ(order, (QStringList{u"srv-c"_s, u"srv-a"_s, u"srv-b"_s}));
}

TEST_F(StockScreensTest, OpeningStockRefusesBeforeSendingAnything)
{
    const qint64 a = product(u"Atta"_s, u"srv-a"_s, 0), local = product(u"Local"_s, std::nullopt, 0);
    OpeningStockController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    QSignalSpy notice(&ctl, &FormController::notice);
    ctl.setQuantity(a, u"0"_s);
    EXPECT_FALSE(wait(ctl.saveAsync()));
    EXPECT_EQ(notices(notice).last(), u"Enter a quantity for at least one product"_s);
    ctl.setQuantity(a, u"3"_s);
    ctl.setQuantity(local, u"1"_s);
    EXPECT_FALSE(wait(ctl.saveAsync()));
    EXPECT_EQ(notices(notice).last(), u"1 product(s) are not synced yet: sync first"_s);
    EXPECT_TRUE(movementsPosted().empty());
}

// Quantities typed in Bengali digits (and with thousands separators) are read as typed.
TEST_F(StockScreensTest, AdjustmentQuantitiesReadBengaliDigits)
{
    const qint64 soap = product(u"Soap"_s, u"srv-s"_s, 2);
    CreateStockAdjustmentController form;
    form.addProduct({{u"id"_s, soap}, {u"name"_s, u"Soap"_s}, {u"currentStock"_s, 2}});
    for (const auto& [typed, qty] : {std::pair{u"৫"_s, 5.0}, std::pair{u"১,২০০.৫"_s, 1200.5}, std::pair{u"7"_s, 7.0}}) {
        form.setQuantity(soap, typed);
        ASSERT_EQ(StockAdjustmentNotifier::instance().items().size(), 1u);
        EXPECT_DOUBLE_EQ(StockAdjustmentNotifier::instance().items()[0].qty, qty) << typed.toStdString();
    }
    form.setQuantity(soap, u"৫x"_s);
    EXPECT_DOUBLE_EQ(StockAdjustmentNotifier::instance().items()[0].qty, 7) << "a refused text keeps the figure";
    StockAdjustmentNotifier::instance().clear();
}

// A kept line's field, filled again when the screen opens, shows the quantity the save
// books: 0.4 kg is neither shown as 0 nor 0.5 kg as 1 while the store takes 0.4 and 0.5.
TEST_F(StockScreensTest, AKeptAdjustmentLineReopensWithTheQuantityItBooks)
{
    const qint64 rice = product(u"Rice"_s, u"srv-r"_s, 10);
    grantOnly({u"inventory.stock.adjust"_s});
    for (const auto& [typed, shown] : {std::pair{u"0.4"_s, u"0.4"_s}, std::pair{u"০.৫"_s, u"0.5"_s},
             std::pair{u"2.25"_s, u"2.25"_s}, std::pair{u"0.001"_s, u"0.001"_s}, std::pair{u"1,200"_s, u"1200"_s}}) {
        SCOPED_TRACE(typed.toStdString());
        {
            CreateStockAdjustmentController form;
            form.addProduct({{u"id"_s, rice}, {u"name"_s, u"Rice"_s}, {u"currentStock"_s, 10}});
            form.setQuantity(rice, typed);
        }
        CreateStockAdjustmentController reopened;
        ASSERT_EQ(reopened.lines().size(), 1);
        const QString text = reopened.lines().at(0).toMap().value(u"qtyText"_s).toString();
        EXPECT_EQ(text, shown);
        EXPECT_DOUBLE_EQ(StockAdjustmentNotifier::instance().items()[0].qty, readTypedNumber(text).value_or(-1))
            << "the field reads back as the quantity booked";
        StockAdjustmentNotifier::instance().clear();
    }
}

// A box that holds no opening quantity is refused by name and stops the save; it is
// never read as another number ("-5" once went out as 0.005). Bengali digits read.
TEST_F(StockScreensTest, OpeningStockRefusesATextThatIsNoQuantity)
{
    const qint64 a = product(u"Atta"_s, u"srv-a"_s, 0), b = product(u"Bread"_s, u"srv-b"_s, 0);
    OpeningStockController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    QSignalSpy notice(&ctl, &FormController::notice);
    ctl.setQuantity(b, u"4"_s);
    const std::pair<const char*, const char*> refused[] = {{"-5", "This cannot be negative"}, {"abc", "This is not a number"},
        {"2.5.1", "This is not a number"}, {"1e5", "This is not a number"}};
    for (const auto& [typed, reason] : refused) {
        EXPECT_EQ(ctl.setQuantity(a, QString::fromUtf8(typed)), QString::fromUtf8(reason)) << typed;
        EXPECT_EQ(ctl.rows().at(0).toMap().value(u"qtyText"_s).toString(), QString::fromUtf8(typed)) << "kept as typed";
        EXPECT_FALSE(wait(ctl.saveAsync())) << typed;
        EXPECT_EQ(notices(notice).last(), u"Atta: "_s + QString::fromUtf8(reason)) << typed;
    }
    EXPECT_TRUE(movementsPosted().empty()) << "nothing sent while a box is wrong";

    EXPECT_EQ(ctl.setQuantity(a, u"১২.৫"_s), QString());
    ASSERT_TRUE(wait(ctl.saveAsync()));
    QMap<QString, double> byProduct;
    for (const QJsonObject& m : movementsPosted())
        byProduct[m.value(u"productId"_s).toString()] += m.value(u"quantity"_s).toDouble();
    EXPECT_EQ(byProduct, (QMap<QString, double>{{u"srv-a"_s, 12.5}, {u"srv-b"_s, 4}}));
}

TEST_F(StockScreensTest, AdjustmentFormChecksThenSavesAndEmptiesItsLines)
{
    const qint64 soap = product(u"Soap"_s, u"srv-s"_s, 2), oil = product(u"Oil"_s, u"srv-o"_s, 9);
    CreateStockAdjustmentController form;
    QSignalSpy notice(&form, &FormController::notice);
    EXPECT_EQ(form.check().value(u"state"_s), u"empty"_s);
    form.addProduct({{u"id"_s, soap}, {u"name"_s, u"Soap"_s}, {u"currentStock"_s, 2}});
    form.addProduct({{u"id"_s, soap}, {u"name"_s, u"Soap"_s}, {u"currentStock"_s, 2}});
    form.addProduct({{u"id"_s, oil}, {u"name"_s, u"Oil"_s}, {u"currentStock"_s, 9}});
    ASSERT_EQ(form.lines().size(), 2) << "one line per product";
    EXPECT_EQ(form.check().value(u"state"_s), u"noQuantity"_s);
    form.setQuantity(soap, u"5"_s);
    form.setType(soap, u"decrease"_s);
    // A quantity that is no number is refused with a reason (it was taken as 0).
    const qsizetype before = notice.size();
    form.setQuantity(oil, u"abc"_s);
    ASSERT_EQ(notice.size(), before + 1);
    EXPECT_EQ(notice.last()[1].toString(), u"error"_s);
    const QVariantMap verdict = form.check();
    EXPECT_EQ(verdict.value(u"state"_s), u"confirm"_s);
    EXPECT_TRUE(verdict.value(u"text"_s).toString().startsWith(u"Soap: decreasing by 5 while the stock is 2"_s));

    // Closed and opened again (a new form), the lines are there; the reason is not.
    form.setReason(u"damage"_s);
    CreateStockAdjustmentController reopened;
    EXPECT_EQ(reopened.lines().size(), 2);
    EXPECT_EQ(reopened.reason(), u"correction"_s);

    grantOnly({u"inventory.stock.view"_s});
    EXPECT_FALSE(wait(reopened.submitAsync(u" x "_s)));
    EXPECT_EQ(value(u"SELECT count(*) FROM stock_adjustments"_s).toInt(), 0);
    grantOnly({u"inventory.stock.adjust"_s});
    ASSERT_TRUE(wait(reopened.submitAsync(u"  counted twice  "_s)));
    EXPECT_TRUE(reopened.lines().isEmpty());
    EXPECT_EQ(value(u"SELECT notes FROM stock_adjustments"_s).toString(), u"counted twice"_s);
    EXPECT_EQ(value(u"SELECT count(*) FROM stock_adjustment_items"_s).toInt(), 1) << "the line of 0 stays out";
    EXPECT_DOUBLE_EQ(value(u"SELECT current_stock FROM products WHERE id = ?"_s, {soap}).toDouble(), 0);
}

TEST_F(StockScreensTest, AScreenClosedDuringTheSaveLeavesNoLinesToBookTwice)
{
    const qint64 soap = product(u"Soap"_s, u"srv-s"_s, 2);
    grantOnly({u"inventory.stock.adjust"_s});
    auto form = std::make_unique<CreateStockAdjustmentController>();
    form->addProduct({{u"id"_s, soap}, {u"name"_s, u"Soap"_s}, {u"currentStock"_s, 2}});
    form->setQuantity(soap, u"3"_s);
    auto save = form->submitAsync(QString());
    form.reset(); // the screen goes while the save runs
    wait(std::move(save));
    EXPECT_EQ(value(u"SELECT count(*) FROM stock_adjustments"_s).toInt(), 1);
    CreateStockAdjustmentController reopened;
    EXPECT_TRUE(reopened.lines().isEmpty()) << "the booked lines are not offered again";
}

// A line shows the product's name and its stock in the page's language and digits; the
// line keeps the product's name as it is stored.
TEST_F(StockScreensTest, AdjustmentLinesShowTheNameAndStockOfThePage)
{
    const QString before = Localization::instance().language();
    const qint64 soap = product(u"Soap"_s, u"srv-s"_s, 123);
    const qint64 salt = product(u"Salt"_s, u"srv-t"_s, 22);
    CreateStockAdjustmentController form;
    QSignalSpy changes(&form, &CreateStockAdjustmentController::linesChanged);
    form.addProduct({{u"id"_s, soap}, {u"name"_s, u"Soap"_s}, {u"nameBn"_s, u"\u09B8\u09BE\u09AC\u09BE\u09A8"_s}, {u"currentStock"_s, 123}});
    form.addProduct({{u"id"_s, salt}, {u"name"_s, u"Salt"_s}, {u"currentStock"_s, 22}});
    const struct {
        const char* language;
        QStringList names, stock;
    } cases[] = {{"en", {u"Soap"_s, u"Salt"_s}, {u"123"_s, u"22"_s}},
        {"bn", {u"\u09B8\u09BE\u09AC\u09BE\u09A8"_s, u"Salt"_s}, {u"\u09E7\u09E8\u09E9"_s, u"\u09E8\u09E8"_s}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        changes.clear();
        Localization::instance().setLanguage(QString::fromLatin1(c.language));
        if (before != QString::fromLatin1(c.language))
            EXPECT_GE(changes.count(), 1) << "the lines follow the language";
        const QVariantList lines = form.lines();
        ASSERT_EQ(lines.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(lines[i].toMap().value(u"name"_s).toString(), c.names[i]);
            EXPECT_EQ(lines[i].toMap().value(u"currentQty"_s).toString(), c.stock[i]);
        }
        EXPECT_EQ(StockAdjustmentNotifier::instance().items()[0].name, u"Soap"_s);
        EXPECT_DOUBLE_EQ(StockAdjustmentNotifier::instance().items()[0].currentQty, 123);
    }
    Localization::instance().setLanguage(before);
    StockAdjustmentNotifier::instance().clear();
}

TEST_F(StockScreensTest, KeptLinesGoWithTheirDatabase)
{
    const qint64 soap = product(u"Soap"_s, u"srv-s"_s, 2);
    CreateStockAdjustmentController form;
    form.addProduct({{u"id"_s, soap}, {u"name"_s, u"Soap"_s}, {u"currentStock"_s, 2}});
    ASSERT_EQ(form.lines().size(), 1);
    wait(database->resetForLogin(std::nullopt));
    EXPECT_TRUE(form.lines().isEmpty()) << "a reset voids the local ids";

    form.addProduct({{u"id"_s, soap}, {u"name"_s, u"Soap"_s}, {u"currentStock"_s, 2}});
    ASSERT_EQ(form.lines().size(), 1);
    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"another-shop"_s}; });
    EXPECT_TRUE(form.lines().isEmpty()) << "another company's file";
}

TEST_F(StockScreensTest, MovementLooksAndTheFilter)
{
    const auto move = [](const char* type, double before, double after) {
        StockMovement m;
        m.movementType = QString::fromLatin1(type);
        m.stockBefore = before;
        m.stockAfter = after;
        return m;
    };
    using L = std::pair<QString, QString>;
    EXPECT_EQ(StockMovementListController::look(move("out", 10, 7)), (L{u"-"_s, u"down"_s}));
    EXPECT_EQ(StockMovementListController::look(move("adjustment", 0, 0)), (L{u"±"_s, u"adjust"_s}));
    EXPECT_EQ(StockMovementListController::look(move("adjustment", 1, 4)), (L{u"+"_s, u"up"_s}));
    EXPECT_EQ(StockMovementListController::look(move("in", 3, 3)), (L{u"+"_s, u"muted"_s}));
    EXPECT_EQ(StockMovementListController::look(move("out", 3, 3)), (L{u"-"_s, u"muted"_s}));

    // One the change log brought without the stock around it (0 and 0) goes the way the
    // server's rule for its type says, as the product page counts it: a purchase or an
    // opening count adds, a sale takes away, an adjustment by its quantity's sign.
    const auto pulled = [&move](const char* type, double quantity) {
        StockMovement m = move(type, 0, 0);
        m.remoteId = u"srv-x"_s;
        m.quantity = quantity;
        return m;
    };
    struct Pulled {
        const char* type;
        double quantity;
        const char* sign;
    };
    for (const Pulled& c : std::vector<Pulled>{{"purchase", 5, "+"}, {"opening", 2, "+"}, {"transfer_in", 1, "+"},
             {"in", 4, "+"}, {"sale", 3, "-"}, {"transfer_out", 1, "-"}, {"adjustment", -2, "-"}, {"adjustment", 2, "+"}})
        EXPECT_EQ(StockMovementListController::look(pulled(c.type, c.quantity)).first, QString::fromLatin1(c.sign))
            << c.type << " " << c.quantity;

    const qint64 p = product(u"Soap"_s, u"srv-s"_s, 0);
    exec(u"INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, reference_no, quantity, "
         u"stock_before, stock_after, date) VALUES (?, 'Lux Soap', 'out', 'invoice', 'INV-77', 3, 10, 7, ?), "
         u"(?, 'Oil', 'adjustment', 'adjustment', 'ADJ-XX-123', 1, 0, 0, ?)"_s,
        {p, QDateTime(QDate(2025, 3, 5), QTime(9, 7), BusinessDay::zone()).toSecsSinceEpoch(), p, QDateTime(QDate(2025, 3, 6), QTime(9, 7), BusinessDay::zone()).toSecsSinceEpoch()});
    // One the change log brought: it carries no stock before and after.
    exec(u"INSERT INTO stock_movements (remote_id, product_id, product_name, movement_type, reference_type, reference_no, "
         u"quantity, stock_before, stock_after, date) VALUES ('srv-m1', ?, 'Rice', 'in', 'grn', 'GRN-5', 4, 0, 0, ?)"_s,
        {p, QDateTime(QDate(2025, 3, 4), QTime(9, 7), BusinessDay::zone()).toSecsSinceEpoch()});
    StockMovementListController ctl;
    std::vector<bool> loadingHeard; // what a view bound to "loading" reads at each change
    QObject::connect(&ctl, &StockMovementListController::rowsChanged, &ctl, [&] { loadingHeard.push_back(ctl.loading()); });
    ASSERT_TRUE(test::spinUntil([&] { return ctl.total() == 3 && !loadingHeard.empty() && !loadingHeard.back(); }))
        << "the view hears that loading ended";
    ctl.search(u"  lux "_s);
    ASSERT_EQ(ctl.count(), 1);
    const QVariantMap row = ctl.row(0);
    EXPECT_EQ(row.value(u"reference"_s).toString(), u"Sale: INV-77"_s);
    EXPECT_EQ(row.value(u"date"_s).toString(), u"05-03-2025 9:07"_s);
    EXPECT_EQ(row.value(u"quantity"_s).toString(), u"-3"_s);
    EXPECT_EQ(row.value(u"before"_s).toString(), u"10"_s);
    ctl.search(u"adj-xx"_s);
    ASSERT_EQ(ctl.count(), 1);
    EXPECT_EQ(ctl.row(0).value(u"after"_s).toString(), u"0"_s) << "made here: a real 0";
    ctl.search(u"adj-xxz"_s);
    EXPECT_EQ(ctl.count(), 0);
    ctl.search(u"grn-5"_s);
    ASSERT_EQ(ctl.count(), 1);
    EXPECT_EQ(ctl.row(0).value(u"before"_s).toString(), u"—"_s) << "pulled: no figure, not 0";
    EXPECT_EQ(ctl.row(0).value(u"after"_s).toString(), u"—"_s);
    ctl.search(QString());
    EXPECT_EQ(ctl.count(), 3);
}

// Movements the change log brought without the stock around them read the same on the
// movement list and on the product page: a negative adjustment takes away, a positive
// one adds, a sale takes away, a purchase adds, and a row without a type of its own
// ("in") adds. Worked out by hand: the page's stock 10 walks back through +5, -4, +3,
// -2 and +1 to 7 brought forward; in 9, out 6.
TEST_F(StockScreensTest, APulledMovementReadsTheSameOnTheListAndTheProductPage)
{
    const qint64 p = product(u"Dal"_s, u"srv-dal"_s, 10);
    struct Pulled {
        const char* type;
        double quantity;
        const char* shown; // on both screens
        const char* balance; // the product page's, after the row
    };
    const std::vector<Pulled> cases{{"purchase", 5, "+5", "10"}, {"sale", 4, "-4", "5"}, {"adjustment", 3, "+3", "9"},
        {"adjustment", -2, "-2", "6"}, {"in", 1, "+1", "8"}};
    for (size_t i = 0; i < cases.size(); ++i)
        exec(u"INSERT INTO stock_movements (remote_id, product_id, product_name, movement_type, reference_type, reference_no, "
             u"quantity, stock_before, stock_after, date) VALUES (?, ?, 'Dal', ?, 'x', ?, ?, 0, 0, ?)"_s,
            {u"srv-m%1"_s.arg(i), p, QString::fromLatin1(cases[i].type), u"REF-%1"_s.arg(i), cases[i].quantity,
                QDateTime(QDate(2025, 3, 10 - int(i)), QTime(12, 0)).toSecsSinceEpoch()});

    StockMovementListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.total() == int(cases.size()) && !list.loading(); }));
    const std::vector<StockMovement> rows =
        wait(database->select(StockMovementsTable(), u"WHERE product_id = ? ORDER BY date DESC"_s, {p}));
    ASSERT_EQ(rows.size(), cases.size());
    const auto page = ProductViewController::ledger(rows, std::nullopt, 10);
    ASSERT_EQ(page.rows.size(), qsizetype(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].type) + " " + std::to_string(cases[i].quantity));
        list.search(u"REF-%1"_s.arg(i));
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.row(0).value(u"quantity"_s).toString(), QString::fromLatin1(cases[i].shown));
        const QVariantMap line = page.rows[qsizetype(i)].toMap();
        EXPECT_EQ(line.value(u"qty"_s).toString(), QString::fromLatin1(cases[i].shown));
        EXPECT_EQ(line.value(u"balance"_s).toString(), QString::fromLatin1(cases[i].balance));
    }
    EXPECT_DOUBLE_EQ(page.in, 9);
    EXPECT_DOUBLE_EQ(page.out, 6);
    EXPECT_DOUBLE_EQ(page.opening, 7);
}

// A movement is dated in the shop's wall time (Dhaka, UTC+6) on a computer whose clock
// runs in another zone: 20:30 UTC on 5 March is already 02:30 on 6 March at the shop,
// and the adjustment list beside it dates the same moment by the shop's day.
TEST_F(StockScreensTest, AMovementShowsTheShopsTimeOnAMachineInAnotherZone)
{
    const test::ScopedTimeZone machine("UTC");
    const qint64 p = product(u"Soap"_s, u"srv-s"_s, 0);
    const qint64 late = QDateTime(QDate(2025, 3, 5), QTime(20, 30), Qt::UTC).toSecsSinceEpoch();
    const qint64 morning = QDateTime(QDate(2025, 3, 5), QTime(3, 5), Qt::UTC).toSecsSinceEpoch();
    exec(u"INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, reference_no, quantity, "
         u"stock_before, stock_after, date) VALUES (?, 'Soap', 'out', 'invoice', 'INV-1', 1, 5, 4, ?), "
         u"(?, 'Soap', 'out', 'invoice', 'INV-2', 1, 4, 3, ?)"_s,
        {p, late, p, morning});
    StockMovementListController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return ctl.total() == 2; }));
    const struct {
        const char16_t* reference;
        const char16_t* date;
    } cases[] = {{u"inv-1", u"06-03-2025 2:30"}, {u"inv-2", u"05-03-2025 9:05"}};
    for (const auto& c : cases) {
        ctl.search(QString::fromUtf16(c.reference));
        ASSERT_EQ(ctl.count(), 1) << QString::fromUtf16(c.reference).toStdString();
        EXPECT_EQ(ctl.row(0).value(u"date"_s).toString(), QString::fromUtf16(c.date));
    }
}

TEST_F(StockScreensTest, BatchActionsNeedTheirPermissionAndShowFailures)
{
    const qint64 p = product(u"Napa"_s, u"srv-n"_s, 0);
    const qint64 batch = wait(BatchRepository(*database).createBatch(NewBatch{p, u"Napa"_s, u"B-1"_s, {}, {}, 4, 0, {}}));
    BatchListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    QSignalSpy notice(&list, &FormController::notice);
    grantOnly({u"inventory.stock.view"_s});
    EXPECT_FALSE(list.canManage());
    EXPECT_FALSE(wait(list.setStatusAsync(batch, u"recalled"_s)));
    EXPECT_EQ(value(u"SELECT status FROM batches"_s).toString(), u"active"_s);
    grantOnly({u"pharmacy.batch.manage"_s});
    EXPECT_TRUE(list.canManage());
    EXPECT_TRUE(wait(list.setStatusAsync(batch, u"recalled"_s)));
    ASSERT_TRUE(test::spinUntil([&] { return list.row(0).value(u"status"_s) == u"recalled"_s; }));
    EXPECT_EQ(list.row(0).value(u"tone"_s).toString(), u"muted"_s);
    EXPECT_FALSE(list.row(0).value(u"canRecall"_s).toBool());

    exec(u"UPDATE batches SET remote_id = 'srv-b'"_s); // so the delete queues a row
    exec(u"CREATE TEMP TRIGGER refuse_outbox BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    notice.clear();
    EXPECT_FALSE(wait(list.deleteBatchAsync(batch)));
    ASSERT_EQ(notice.size(), 1);
    EXPECT_TRUE(notice.at(0).at(0).toString().contains(u"disk full"_s));
    EXPECT_EQ(value(u"SELECT count(*) FROM batches"_s).toInt(), 1) << "the delete rolled back with its outbox row";
}

// A list whose first read fails stops loading and says why, as its screen shows it;
// it did not, and the screen spun for ever.
TEST_F(StockScreensTest, AListWhoseFirstReadFailsShowsTheFailure)
{
    exec(u"DROP TABLE warehouses"_s);
    exec(u"DROP TABLE batches"_s);
    WarehouseListController warehouses;
    BatchListController batches;
    QSignalSpy told(&warehouses, &WarehouseListController::rowsChanged);
    QSignalSpy batchesTold(&batches, &BatchListController::rowsChanged);
    ASSERT_TRUE(test::spinUntil([&] { return !warehouses.loading() && !batches.loading(); }));
    EXPECT_TRUE(warehouses.loadError().contains(u"warehouses"_s)) << warehouses.loadError().toStdString();
    EXPECT_TRUE(batches.loadError().contains(u"batches"_s)) << batches.loadError().toStdString();
    EXPECT_EQ(warehouses.count(), 0);
    EXPECT_EQ(batches.count(), 0);
    EXPECT_GE(told.size(), 1);
    EXPECT_GE(batchesTold.size(), 1) << "the batch screen is told of its error";
}

// The batch sheet holds a local id of the file the list was read from: an action taken
// after that file was put away changes nothing there; only the batch it opened on moves.
TEST_F(StockScreensTest, ABatchActionAfterTheFileChangedTouchesNothing)
{
    grantOnly({u"inventory.stock.adjust"_s});
    const qint64 p = product(u"Napa"_s, u"srv-n"_s, 0);
    const qint64 first = wait(BatchRepository(*database).createBatch(NewBatch{p, u"Napa"_s, u"B-1"_s, {}, {}, 4, 0, {}}));
    const qint64 second = wait(BatchRepository(*database).createBatch(NewBatch{p, u"Napa"_s, u"B-2"_s, {}, {}, 4, 0, {}}));
    BatchListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    const auto status = [&](qint64 id) { return value(u"SELECT status FROM batches WHERE id = ?"_s, {id}).toString(); };
    const auto stored = [&](qint64 id) { return value(u"SELECT count(*) FROM batches WHERE id = ?"_s, {id}).toInt(); };

    list.pickBatch(first);
    ScopeTicket::endScope();
    list.setStatus(first, u"recalled"_s);
    list.pickBatch(first);
    ScopeTicket::endScope();
    list.deleteBatch(first);
    list.pickBatch(first);
    list.deleteBatch(second); // not the batch the sheet opened on
    list.pickBatch(second);
    list.setStatus(second, u"recalled"_s);
    ASSERT_TRUE(test::spinUntil([&] { return status(second) == u"recalled"_s; }));
    list.pickBatch(second);
    list.deleteBatch(second);
    ASSERT_TRUE(test::spinUntil([&] { return stored(second) == 0; }));
    EXPECT_EQ(stored(first), 1);
    EXPECT_EQ(status(first), u"active"_s);
}

// A batch past its expiry date reads expired wherever it is shown, though the stored
// status still says active until someone marks it; it can still be marked expired.
TEST_F(StockScreensTest, AnActiveBatchPastItsDateReadsExpired)
{
    const qint64 p = product(u"Napa"_s, u"srv-n"_s, 0);
    const QDate today = BusinessDay::dayOf(Platform::clock().now());
    wait(BatchRepository(*database).createBatch(NewBatch{p, u"Napa"_s, u"B-OLD"_s, {}, today.addDays(-3), 4, 0, {}}));
    wait(BatchRepository(*database).createBatch(NewBatch{p, u"Napa"_s, u"B-NEW"_s, {}, today.addDays(200), 4, 0, {}}));
    BatchListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    ASSERT_EQ(list.row(0).value(u"batchNumber"_s).toString(), u"B-OLD"_s);
    EXPECT_EQ(value(u"SELECT status FROM batches WHERE batch_number = 'B-OLD'"_s).toString(), u"active"_s);
    EXPECT_EQ(list.row(0).value(u"status"_s).toString(), u"expired"_s);
    EXPECT_EQ(list.row(0).value(u"statusLabel"_s).toString(), BatchListController::statusLabel(u"expired"_s));
    EXPECT_NE(list.row(0).value(u"statusLabel"_s).toString(), BatchListController::statusLabel(u"active"_s));
    EXPECT_EQ(list.row(0).value(u"tone"_s).toString(), u"expired"_s);
    EXPECT_TRUE(list.row(0).value(u"canExpire"_s).toBool());
    EXPECT_EQ(list.row(1).value(u"status"_s).toString(), u"active"_s);
    EXPECT_EQ(list.expired(), 1);
}

// On a Bengali page the batch actions' quantity and the batch form's example number are
// in Bengali digits; the batch number is the record's own and keeps its digits.
TEST_F(StockScreensTest, BatchFiguresAndTheFormsExampleAreInThePageDigits)
{
    const QString before = Localization::instance().language();
    Localization::instance().setLanguage(u"bn"_s);
    const qint64 p = product(u"Napa"_s, u"srv-n"_s, 0);
    wait(BatchRepository(*database).createBatch(NewBatch{p, u"Napa"_s, u"B-1"_s, {}, {}, 6, 0, {}}));
    BatchListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    EXPECT_EQ(list.row(0).value(u"qtyWhole"_s).toString(), u"৬"_s);
    EXPECT_FALSE(list.row(0).value(u"qtyText"_s).toString().contains(QRegularExpression(u"[0-9]"_s)));
    EXPECT_EQ(list.row(0).value(u"batchNumber"_s).toString(), u"B-1"_s);
    EXPECT_EQ(value(u"SELECT current_qty FROM batches"_s).toDouble(), 6.0);
    const QString hint = Localization::instance().t(u"auto.batch_number_hint"_s);
    EXPECT_TRUE(hint.contains(u"২০২৫"_s)) << hint.toStdString();
    EXPECT_FALSE(hint.contains(QRegularExpression(u"[0-9]"_s))) << hint.toStdString();
    Localization::instance().setLanguage(before);
}

TEST_F(StockScreensTest, BatchFormChecks)
{
    const qint64 p = product(u"Napa"_s, u"srv-n"_s, 0);
    CreateBatchController form;
    QSignalSpy notice(&form, &FormController::notice);
    const QVariantMap napa{{u"id"_s, p}, {u"name"_s, u"Napa"_s}};
    EXPECT_FALSE(wait(form.submitAsync({}, u"B"_s, u"1"_s, {}, {}, {}, {})));
    EXPECT_FALSE(wait(form.submitAsync(napa, u"  "_s, u"1"_s, {}, {}, {}, {})));
    for (const char* bad : {"0", "-2", "abc", ""})
        EXPECT_FALSE(wait(form.submitAsync(napa, u"B"_s, QString::fromLatin1(bad), {}, {}, {}, {})));
    EXPECT_EQ(notices(notice), (QStringList{u"Select a product"_s, u"Enter the batch number"_s, u"Enter a valid quantity"_s,
                                   u"Enter a valid quantity"_s, u"Enter a valid quantity"_s, u"Enter a valid quantity"_s}));
    notice.clear();
    EXPECT_FALSE(wait(form.submitAsync(napa, u"B"_s, u"1"_s, u"-2.5"_s, {}, {}, {})));
    EXPECT_EQ(notices(notice), QStringList{u"Enter a purchase rate of 0 or more"_s}) << "stored here, never sent";
    grantOnly({u"inventory.stock.view"_s});
    EXPECT_FALSE(wait(form.submitAsync(napa, u"B"_s, u"1"_s, {}, {}, {}, {})));
    EXPECT_EQ(value(u"SELECT count(*) FROM batches"_s).toInt(), 0);
    grantOnly({u"pharmacy.batch.manage"_s});
    EXPECT_TRUE(wait(form.submitAsync(napa, u" B-7 "_s, u"12"_s, u"x"_s, u"  "_s, {}, QDate(2027, 5, 1))));
    EXPECT_EQ(value(u"SELECT batch_number || '|' || received_qty || '|' || purchase_rate || '|' || notes FROM batches"_s).toString(),
        u"B-7|12.0|0.0|"_s);
}

// The page holds its product by the local id the picker gave. When the file it was
// picked from goes (another company's file, a reset that empties it), the same id names
// another product there, or none: the page lets the product go and books no batch on it
// until a product is picked again.
TEST_F(StockScreensTest, ABatchFormLetsItsProductGoWhenTheFileChanges)
{
    const qint64 p = product(u"Napa"_s, u"srv-n"_s, 0);
    grantOnly({u"pharmacy.batch.manage"_s});
    CreateBatchController form;
    QSignalSpy dropped(&form, &CreateBatchController::choiceDropped);
    QSignalSpy notice(&form, &FormController::notice);
    const QVariantMap napa{{u"id"_s, p}, {u"name"_s, u"Napa"_s}};
    form.choose();
    DbEpoch::advance();
    EXPECT_EQ(dropped.size(), 1);
    EXPECT_FALSE(wait(form.submitAsync(napa, u"B-1"_s, u"5"_s, {}, {}, {}, {})));
    EXPECT_EQ(notices(notice), QStringList{u"Select a product"_s});
    EXPECT_EQ(value(u"SELECT count(*) FROM batches"_s).toInt(), 0);

    form.choose();
    EXPECT_TRUE(wait(form.submitAsync(napa, u"B-1"_s, u"5"_s, {}, {}, {}, {})));
    EXPECT_EQ(value(u"SELECT count(*) FROM batches WHERE product_id = ?"_s, {p}).toInt(), 1);
}

TEST_F(StockScreensTest, WarehouseSaveShowsAFailureAndKeepsTheDefault)
{
    WarehouseListController list;
    ASSERT_TRUE(wait(list.saveAsync(0, u" Main "_s, u""_s, true)));
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    EXPECT_EQ(list.row(0).value(u"locationText"_s).toString(), u"—"_s);
    EXPECT_EQ(list.row(0).value(u"name"_s).toString(), u"Main"_s);
    EXPECT_FALSE(wait(list.saveAsync(0, u"   "_s, u""_s, true))) << "a blank name saves nothing";

    exec(u"CREATE TEMP TRIGGER refuse_outbox BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    QSignalSpy notice(&list, &FormController::notice);
    QSignalSpy saved(&list, &FormController::saved);
    EXPECT_FALSE(wait(list.saveAsync(0, u"Godown"_s, u"Mirpur"_s, true)));
    EXPECT_EQ(saved.size(), 0);
    ASSERT_EQ(notice.size(), 1);
    EXPECT_EQ(value(u"SELECT group_concat(name || ':' || is_default) FROM warehouses"_s).toString(), u"Main:1"_s);

    grantOnly({u"inventory.stock.view"_s});
    EXPECT_FALSE(list.canManage());
}

// The editor opened on a warehouse of the file the list was read from: saved after that
// file was put away (a switch, a reset), its local id names another warehouse there,
// which keeps its own name, and nothing is queued; the save says so and the editor stays.
TEST_F(StockScreensTest, AWarehouseEditSavedAfterTheFileChangedWritesNothing)
{
    WarehouseListController list;
    qint64 id = 0;
    ASSERT_NO_FATAL_FAILURE(openGodownEditor(list, id));
    ScopeTicket::endScope();
    QSignalSpy notice(&list, &FormController::notice);
    QSignalSpy saved(&list, &FormController::saved);
    EXPECT_FALSE(wait(list.saveAsync(id, u"Godown South"_s, u"Mirpur 12"_s, false)));
    EXPECT_EQ(value(u"SELECT name || '|' || location FROM warehouses WHERE id = ?"_s, {id}).toString(), u"Godown|Mirpur"_s);
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(saved.size(), 0);
    ASSERT_EQ(notice.size(), 1);
    EXPECT_EQ(notice.at(0).at(1).toString(), u"error"_s);
    EXPECT_EQ(notice.at(0).at(0).toString(), Localization::instance().t(u"ui_inventory.edit_of_another_file"_s));
    EXPECT_FALSE(notice.at(0).at(0).toString().contains(u"edit_of_another_file"_s)) << "said in words, not by its key";

    list.startEdit(id); // opened again on the file open now
    EXPECT_TRUE(wait(list.saveAsync(id, u"Godown South"_s, u"Mirpur"_s, false)));
    EXPECT_EQ(value(u"SELECT name FROM warehouses WHERE id = ?"_s, {id}).toString(), u"Godown South"_s);
}

// The editor's copy is taken when it opens; a pull renames the warehouse before the
// save, which changes only the address: the server's name stays, and the UPDATE
// carries the address alone.
TEST_F(StockScreensTest, AWarehouseEditWritesOnlyWhatTheEditorChanged)
{
    WarehouseListController list;
    qint64 id = 0;
    ASSERT_NO_FATAL_FAILURE(openGodownEditor(list, id));
    exec(u"UPDATE warehouses SET name = 'Godown North', is_default = 1 WHERE id = ?"_s, {id}); // a pull
    ASSERT_TRUE(wait(list.saveAsync(id, u"Godown"_s, u"Mirpur 12"_s, false)));
    EXPECT_EQ(value(u"SELECT name || '|' || location || '|' || is_default || '|' || remote_id || '|' || is_synced "
                    u"FROM warehouses WHERE id = ?"_s,
                  {id})
                  .toString(),
        u"Godown North|Mirpur 12|1|srv-w|1"_s);
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(payloadOf(rows[0]), (QJsonObject{{u"location"_s, u"Mirpur 12"_s}, {u"remoteId"_s, u"srv-w"_s}}));
    // Saved again unchanged from the same editor: nothing more is written or queued.
    ASSERT_TRUE(wait(list.saveAsync(id, u"Godown"_s, u"Mirpur 12"_s, false)));
    EXPECT_EQ(queue().size(), 1u);
}

} } // namespace brovan::stock_screens_test
