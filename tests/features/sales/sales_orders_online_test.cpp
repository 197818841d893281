#include "core/access/access_control_provider.h"
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/utils/business_day.h"
#include "core/constants/app_colors.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/sync/sync_test_env.h"
#include "core/ui/app_theme.h"
#include "features/sales/data/sales_order_online_repository.h"
#include "features/sales/presentation/sales_order_rules.h"
#include "features/sales/providers/delivery_notes_controller.h"
#include "features/sales/providers/order_dialog_controllers.h"
#include "features/sales/providers/sales_order_list_controller.h"
#include "features/sales/providers/sales_order_providers.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QJsonArray>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace sales_orders_online_test {

// Fixture for the cases that need a server. It seeds the one contact the orders refer to and
// offers short ways to seed an order, read the last body sent and catch a task's failure. The
// tables of pure rules further down use TEST instead, as they need none of this.
class SalesOrdersOnlineTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        // A short retry base keeps the cases with failing reads quick. It is a static setting, not
        // a member of the fixture, so TearDown has to put it back.
        RemoteValue::setRetryBaseForTests(1);
        // A request id kept for an unanswered delivery survives the form and even a simulated
        // restart. Without this, an id left by an earlier case for its own "so-1" could be sent
        // again here, and the cases that compare ids would depend on the order they run in.
        MoneyWrites::clearForTests();
        // Orders below carry only contactId "cus-1", so the name "Karim Traders" expected on
        // fetched orders and in the search for "karim" comes from this record.
        standIn.seedRecord("/accounting/contacts", "cus-1", obj(R"({"name":"Karim Traders","phone":"01711000001"})"));
    }
    void TearDown() override
    {
        // The setting is restored before the base tears down, so that later fixtures in the same
        // process get 200 again rather than this fixture's 1.
        RemoteValue::setRetryBaseForTests(200);
        SyncTest::TearDown();
    }
    // A fresh repository on the shared client for each call. Written as
    // wait(repo().fetchOrder(...)), the temporary lives to the end of the full expression, and so
    // for as long as the wait runs; a task that is stored and awaited later would outlive it.
    SalesOrderOnlineRepository repo() { return SalesOrderOnlineRepository(ApiClient::instance()); }
    // An order on the server with two lines: 10 of which 4 delivered, and 2.5 of which 1.
    void seedOrder(const std::string& id, const char* status)
    {
        // What is left on each line drives the numbers in many cases: l1 has 10 - 4 = 6, l2 has
        // 2.5 - 1 = 1.5, and l3 has 3 - 3 = 0, so it gets no field. The total is text on purpose,
        // as the reader must take numbers in that form. No fulfilment status is seeded, so one
        // other than the reader's default came from the server.
        QJsonObject o = obj(R"({"orderNumber":"SO-1","contactId":"cus-1","totalAmount":"1500.5","items":[
            {"id":"l1","description":"Rice","quantity":10,"deliveredQuantity":4,"unitPrice":100},
            {"id":"l2","description":"Oil","quantity":2.5,"deliveredQuantity":1,"unitPrice":200},
            {"id":"l3","description":"Salt","quantity":3,"deliveredQuantity":3,"unitPrice":20}]})");
        o.insert(u"status"_s, QString::fromLatin1(status));
        standIn.seedRecord("/sales/orders", id, o);
    }
    // Gives the body of the latest request with this method and path. When there was no such
    // request it returns an empty object, so an expectation fails with a readable difference
    // instead of calling back() on an empty list.
    QJsonObject lastBody(const std::string& method, const std::string& path)
    {
        const auto rs = server.requestsTo(method, path);
        return rs.empty() ? QJsonObject{} : rs.back().json().object();
    }
    // Runs the task to its end and hands back the exception it threw, or a null pointer when it
    // succeeded. A test can therefore write EXPECT_TRUE(failureOf(...)) without the exception
    // leaving the wait.
    template <class T>
    std::exception_ptr failureOf(QCoro::Task<T> task)
    {
        return QCoro::waitFor(captureSync(std::move(task))).second;
    }
};

TEST_F(SalesOrdersOnlineTest, ReadersTakeDefaultsLenientNumbersAndEveryEnvelope)
{
    // The smallest record that still reads: only the id is needed. A missing status becomes
    // "draft", a null item list becomes an empty one, and a missing contact name stays unset
    // rather than becoming an empty text, which lets the screens put their own "no name" wording
    // there.
    const QJsonObject bare = obj(R"({"id":"so-9","totalAmount":"12.5","items":null})");
    const SalesOrderModel o = SalesOrderModel::fromJson(bare);
    EXPECT_EQ(o.status, u"draft"_s);
    EXPECT_EQ(o.fulfillmentStatus, u"unfulfilled"_s);
    EXPECT_DOUBLE_EQ(o.totalAmount, 12.5);
    EXPECT_TRUE(o.items.isEmpty());
    EXPECT_FALSE(o.contactName.has_value());
    const auto line = SalesOrderLineModel::fromJson(obj(R"({"id":"l","quantity":"3"})"));
    EXPECT_DOUBLE_EQ(line.quantity, 3);
    EXPECT_DOUBLE_EQ(line.deliveredQuantity, 0);

    // Each field is odd in its own way: the count 3.9 is cut to 3 and not rounded to 4, a null
    // quantity reads as 0, and a date that cannot be parsed is left unset instead of failing the
    // record. That matters for reversedAt, since a note with that date set counts as reversed.
    const auto note = DeliveryNoteModel::fromJson(
        obj(R"({"id":"dn","itemCount":3.9,"totalQty":null,"reversedAt":"yesterday","deliveryDate":"2025-03-05T10:00:00Z"})"));
    EXPECT_EQ(note.itemCount, 3);
    EXPECT_DOUBLE_EQ(note.totalQty, 0);
    EXPECT_FALSE(note.reversedAt.has_value());
    EXPECT_TRUE(note.deliveryDate.has_value());

    // A record without a text id, or a line that is not an object, fails the read.
    EXPECT_THROW(SalesOrderModel::fromJson(obj(R"({"id":7})")), JsonFormatError);
    EXPECT_THROW(SalesOrderModel::fromJson(obj(R"({"id":"a","items":[1]})")), JsonFormatError);
    EXPECT_THROW(DeliveryNoteModel::fromJson(obj(R"({"number":"x"})")), JsonFormatError);

    // The list of notes in each envelope gives the same records.
    const char* notes = R"([{"id":"dn-1","deliveryNumber":"DN-1"},{"id":"dn-2","deliveryNumber":"DN-2"}])";
    const QJsonArray list = QJsonDocument::fromJson(notes).array();
    // The same two notes are served as a bare array, under "data" and under "items". Each pass
    // scripts the same route again, so the answer set last is the one in force.
    for (const QJsonValue& answer : {QJsonValue(list), QJsonValue(QJsonObject{{u"data"_s, list}}),
             QJsonValue(QJsonObject{{u"items"_s, list}})}) {
        server.on("GET", "/api/sales/deliveries", ScriptedResponse::json(answer));
        const auto got = wait(repo().fetchDeliveries());
        ASSERT_EQ(got.size(), 2);
        EXPECT_EQ(got[1].deliveryNumber, u"DN-2"_s);
    }
    // A null list means no notes and is no failure, while the array of plain numbers after it must
    // fail the read: entries that are not objects are not skipped silently.
    server.on("GET", "/api/sales/deliveries", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonValue()}}));
    EXPECT_TRUE(wait(repo().fetchDeliveries()).isEmpty());
    server.on("GET", "/api/sales/deliveries", ScriptedResponse::json(QJsonArray{1, 2}));
    EXPECT_TRUE(failureOf(repo().fetchDeliveries()));
}

TEST_F(SalesOrdersOnlineTest, RequestsCarryTheirPathsQueriesAndBodies)
{
    seedOrder("so-1", "confirmed");
    const auto orders = wait(repo().fetchOrders());
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].contactName.value_or(QString()), u"Karim Traders"_s);
    // The seeded record has no fulfilment status and the reader would default to "unfulfilled", so
    // this value shows that the server worked it out from the quantities.
    EXPECT_EQ(orders[0].fulfillmentStatus, u"partially_delivered"_s);
    const auto gets = server.requestsTo("GET", "/api/sales/orders");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].param("limit"), u"200"_s);

    // A delivery made at any hour of the shop's 5 March 2025 is dated that day.
    const QDateTime late(QDate(2025, 3, 5), QTime(23, 50), QTimeZone("Asia/Dhaka"));
    // The two quantities are exactly what is left, 1.5 of l2 and 6 of l1, so the order must read
    // "fulfilled" afterwards. They are given with l2 first, and since JSON arrays compare in
    // order, the body expected below also checks that the caller's order is kept.
    const auto note = wait(repo().createDelivery(late, {{u"l2"_s, 1.5}, {u"l1"_s, 6}}, u"so-1"_s, u"req-1"_s));
    EXPECT_FALSE(note.deliveryNumber.isEmpty());
    EXPECT_EQ(lastBody("POST", "/api/sales/orders/so-1/deliveries"),
        obj(R"({"deliveryDate":"2025-03-05","clientRequestId":"req-1","items":[
            {"salesOrderItemId":"l2","quantity":1.5},{"salesOrderItemId":"l1","quantity":6}]})"));
    EXPECT_EQ(wait(repo().fetchOrder(u"so-1"_s)).fulfillmentStatus, u"fulfilled"_s);

    // No reason is given, so the body has no "reason" key at all. The reversal carries a request
    // id of its own, just as the delivery did.
    wait(repo().reverseDelivery(note.id, std::nullopt, late, u"req-2"_s));
    const std::string reversePath = "/api/sales/deliveries/" + note.id.toStdString() + "/reverse";
    EXPECT_EQ(lastBody("POST", reversePath), obj(R"({"reversalDate":"2025-03-05","clientRequestId":"req-2"})"));
    const auto notes = wait(repo().fetchDeliveries());
    // Reversing removes nothing: the reversed note stays and a row for the reversal is added,
    // which makes two. The quantities do go back to the order, so it returns from "fulfilled" to
    // "partially_delivered" below.
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(server.requestsTo("GET", "/api/sales/deliveries").back().param("limit"), u"200"_s);
    // Newest first: the reversal row, then the reversed note.
    EXPECT_EQ(SalesOrderRules::noteStatus(notes[0]), SalesOrderRules::NoteStatus::ReversalRow);
    EXPECT_EQ(SalesOrderRules::noteStatus(notes[1]), SalesOrderRules::NoteStatus::Reversed);
    EXPECT_EQ(wait(repo().fetchOrder(u"so-1"_s)).fulfillmentStatus, u"partially_delivered"_s);

    // An empty reason is left out as if none were given; a reason travels.
    EXPECT_EQ(SalesOrderOnlineRepository::reversalBody(u""_s, late), obj(R"({"reversalDate":"2025-03-05"})"));
    EXPECT_EQ(SalesOrderOnlineRepository::reversalBody(u"damaged"_s, late),
        obj(R"({"reversalDate":"2025-03-05","reason":"damaged"})"));

    const QJsonObject invoice = wait(repo().invoiceFromOrder(u"so-1"_s, u"req-3"_s));
    EXPECT_TRUE(invoice.value(u"invoiceNumber"_s).toString().startsWith(u"INV-SO-"_s));
    EXPECT_EQ(lastBody("POST", "/api/sales/orders/so-1/convert-to-invoice"), obj(R"({"clientRequestId":"req-3"})"));
    seedOrder("so-2", "draft");
    wait(repo().confirmOrder(u"so-2"_s));
    EXPECT_EQ(lastBody("POST", "/api/sales/orders/so-2/confirm"), QJsonObject{});
    EXPECT_EQ(wait(repo().fetchOrder(u"so-2"_s)).status, u"confirmed"_s);
}

TEST_F(SalesOrdersOnlineTest, IdsTravelAsOneEncodedSegmentAndDotsAreRefused)
{
    standIn.seedRecord("/sales/orders", "A/1?x", obj(R"({"orderNumber":"odd","status":"draft"})"));
    EXPECT_EQ(wait(repo().fetchOrder(u"A/1?x"_s)).orderNumber, u"odd"_s);
    wait(repo().confirmOrder(u"A/1?x"_s));
    const auto rs = server.requests();
    // The raw path is compared because a decoded one would hide the difference. The fetch is
    // second to last and the confirm last, so this also relies on confirmOrder sending one request
    // and no read after it.
    EXPECT_EQ(rs[rs.size() - 2].rawPath, "/api/sales/orders/A%2F1%3Fx");
    EXPECT_EQ(rs.back().rawPath, "/api/sales/orders/A%2F1%3Fx/confirm");
    const int before = int(server.requests().size());
    // An empty id would address the list itself, and "." and ".." are path segments with a meaning
    // of their own that can lead to another address. The unchanged request count shows that each
    // is refused before anything is sent.
    for (const QString& bad : {u""_s, u"."_s, u".."_s})
        EXPECT_TRUE(failureOf(repo().fetchOrder(bad)));
    EXPECT_EQ(int(server.requests().size()), before);
}

TEST_F(SalesOrdersOnlineTest, ALostDeliveryAnswerRetriedLeavesOneDelivery)
{
    seedOrder("so-1", "confirmed");
    CreateDeliveryNoteController form;
    form.setOrder(QVariant::fromValue(wait(repo().fetchOrder(u"so-1"_s))));
    QSignalSpy saved(&form, &FormController::saved);
    // Status 0 with true near the end means that the server stores the delivery but its answer
    // never arrives; the last 1 limits this to a single request, so the retry is answered
    // normally.
    standIn.inject({"POST", "/sales/orders/so-1/deliveries", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(form.runSubmit()));
    // The server committed it: the retry with the same request id is recognised.
    EXPECT_TRUE(wait(form.runSubmit()));
    // Only the attempt that got its answer reports success. The failed first press must not emit
    // saved, or the dialog would close on a delivery the user has not seen confirmed.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(standIn.records("/sales/deliveries").size(), 1u);
    const auto posts = server.requestsTo("POST", "/api/sales/orders/so-1/deliveries");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].json().object().value(u"clientRequestId"_s), posts[1].json().object().value(u"clientRequestId"_s));
    // The next delivery of the same order is a new one.
    form.setOrder(QVariant::fromValue(wait(repo().fetchOrder(u"so-1"_s))));
    // After the success the form can be given the order again, and it lists the three lines anew,
    // including those with nothing left to deliver.
    EXPECT_TRUE(form.lines().size() == 3);
}

// The request id goes with the order's delivery, not with what is sent: after a lost
// answer the user may change the day and the quantities, close the dialog, open it
// again and press once more; a refusal in between says nothing of the lost answer. Once
// a delivery has succeeded, the same delivery again is a second one.
TEST_F(SalesOrdersOnlineTest, ADeliveryInDoubtKeepsItsIdThroughEditsAndReopeningUntilItSucceeds)
{
    seedOrder("so-1", "confirmed");
    // Opens the dialog's controller on the order as the server has it at that moment, so the
    // quantities it starts from shift as deliveries are stored. The form is held by pointer so
    // that leaving a block closes the dialog for real; whatever the next one knows of the lost
    // answer must then come from outside the form.
    const auto openDialog = [&] {
        auto form = std::make_unique<CreateDeliveryNoteController>();
        form->setOrder(QVariant::fromValue(wait(repo().fetchOrder(u"so-1"_s))));
        return form;
    };
    const auto deliveries = [&] { return standIn.records("/sales/deliveries").size(); };
    // Collects the ids in the order they were sent, failed attempts included, so positions in the
    // list match the presses made in this test.
    const auto postedIds = [&] {
        QStringList ids;
        for (const auto& r : server.requestsTo("POST", "/api/sales/orders/so-1/deliveries"))
            ids << r.json().object().value(u"clientRequestId"_s).toString();
        return ids;
    };
    {
        auto form = openDialog();
        // Only l1 is changed, so l2 goes along with its starting 1.5. The stored delivery
        // therefore holds 2 of l1 and 1.5 of l2, after which l2 has nothing left.
        form->setQuantityText(u"l1"_s, u"2"_s);
        standIn.inject({"POST", "/sales/orders/so-1/deliveries", 0, {}, 0, true, 1});
        EXPECT_FALSE(wait(form->runSubmit()));
        ASSERT_EQ(deliveries(), 1u); // the server made it; the answer never came
        // Day and quantity both change between the attempts. If the id were derived from the
        // content, this press would get a new one and the server would make a second delivery.
        form->setDeliveryDate(Platform::clock().now().addDays(-1));
        form->setQuantityText(u"l1"_s, u"3"_s);
        // Here the server answers but stores nothing. Neither this 503 nor the 401 after it says
        // what became of the first attempt, so neither may end the doubt and release the id.
        standIn.inject({"POST", "/sales/orders/so-1/deliveries", 503, obj(R"({"message":"busy"})"), 0, false, 1});
        EXPECT_FALSE(wait(form->runSubmit()));
        standIn.inject({"POST", "/sales/orders/so-1/deliveries", 401, obj(R"({"message":"expired"})"), 0, false, 1});
        EXPECT_FALSE(wait(form->runSubmit()));
    }
    {
        auto form = openDialog(); // reopened: the order as the server has it now
        form->setQuantityText(u"l1"_s, u"1"_s);
        QSignalSpy saved(form.get(), &FormController::saved);
        // The server knows the id and answers with the delivery it already made, which is why the
        // press succeeds while the count below stays at 1, although this form asked for a
        // different quantity.
        EXPECT_TRUE(wait(form->runSubmit()));
        ASSERT_EQ(saved.size(), 1);
    }
    EXPECT_EQ(deliveries(), 1u);
    QStringList ids = postedIds();
    // Four presses gave four posts: lost, 503, 401 and success. The exact count also shows that a
    // failed post is not repeated behind the user's back.
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(ids.count(ids[0]), 4) << qPrintable(ids.join(u' '));

    // A second delivery of one piece, the same day, on purpose: a document of its own.
    for (int i = 0; i < 2; ++i) {
        // With the doubt settled, each press is a delivery of its own. The two are alike in day
        // and quantity, so only a new id per success keeps the server from taking the second for a
        // repeat; the count goes from 1 to 3.
        auto form = openDialog();
        form->setQuantityText(u"l1"_s, u"1"_s);
        form->setQuantityText(u"l2"_s, u"0"_s);
        EXPECT_TRUE(wait(form->runSubmit()));
    }
    EXPECT_EQ(deliveries(), 3u);
    ids = postedIds();
    ASSERT_EQ(ids.size(), 6);
    EXPECT_NE(ids[4], ids[0]);
    // Comparing the two new ids with each other matters as much as comparing with the old one: the
    // first of these deliveries succeeded, so its id must not be used for the next.
    EXPECT_NE(ids[5], ids[4]);
}

// A restart after a lost answer: the retry from the program started anew carries the id.
TEST_F(SalesOrdersOnlineTest, ALostDeliveryAnswerIsRetriedWithItsIdAfterARestart)
{
    seedOrder("so-1", "confirmed");
    {
        CreateDeliveryNoteController form;
        form.setOrder(QVariant::fromValue(wait(repo().fetchOrder(u"so-1"_s))));
        form.setQuantityText(u"l1"_s, u"1"_s);
        standIn.inject({"POST", "/sales/orders/so-1/deliveries", 0, {}, 0, true, 1});
        EXPECT_FALSE(wait(form.runSubmit()));
    }
    // Stands for a new start of the program. The form is already gone at the end of the block
    // above, and unlike the clearing in SetUp this must leave the id of the unanswered delivery to
    // be found again.
    MoneyWrites::restartForTests();
    CreateDeliveryNoteController form;
    form.setOrder(QVariant::fromValue(wait(repo().fetchOrder(u"so-1"_s))));
    // The new form sends other quantities than the lost one did: l1 now starts at the 5 still left
    // and l2 has been delivered in full. The id still matches, so the server keeps the single
    // delivery.
    EXPECT_TRUE(wait(form.runSubmit()));
    EXPECT_EQ(standIn.records("/sales/deliveries").size(), 1u);
    const auto posts = server.requestsTo("POST", "/api/sales/orders/so-1/deliveries");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].json().object().value(u"clientRequestId"_s), posts[1].json().object().value(u"clientRequestId"_s));
}

// A long order in the dialog: a row scrolled out of the list is made anew when it comes
// back, and its field shows what was typed, which is what the dialog sends.
TEST_F(SalesOrdersOnlineTest, ADeliveryFieldScrolledAwayAndBackShowsWhatIsSent)
{
    QJsonArray items;
    // Thirty lines are more than the list keeps as live rows in a window 900 high, so the second
    // row can really be scrolled out and destroyed. Each starts at 5, which makes the one edited
    // line stand out in what is sent.
    for (int i = 1; i <= 30; ++i)
        items.append(QJsonObject{{u"id"_s, u"l%1"_s.arg(i)}, {u"description"_s, u"Item %1"_s.arg(i)}, {u"quantity"_s, 5},
            {u"deliveredQuantity"_s, 0}, {u"unitPrice"_s, 10}});
    standIn.seedRecord("/sales/orders", "so-long",
        QJsonObject{{u"orderNumber"_s, u"SO-L"_s}, {u"status"_s, u"confirmed"_s}, {u"contactId"_s, u"cus-1"_s}, {u"items"_s, items}});
    const SalesOrderModel order = wait(repo().fetchOrder(u"so-long"_s));

    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    window->resize(1000, 900);
    QmlLoad load = loadQml(*engine, moduleQmlFile(u"CreateDeliveryNoteDialog"_s), {{u"order"_s, QVariant::fromValue(order)}});
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    QObject* dialog = load.object.get();
    // A dialog loaded on its own has no place to appear. It gets the window's content item as its
    // parent before it is opened, and the window must be exposed before focus and key presses can
    // reach the field.
    dialog->setProperty("parent", QVariant::fromValue(window->contentItem()));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(spinUntil([&] { return dialog->property("opened").toBool(); }));
    // The controller is created by the dialog itself, so the test looks it up there. Reading the
    // same object the fields write to lets it compare the shown text with the kept one.
    auto* form = dialog->findChild<CreateDeliveryNoteController*>();
    ASSERT_NE(form, nullptr);
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    const auto find = [](QQuickItem* at, const QString& name) { return findItemNamed(at, name); };
    QQuickItem* list = find(content, u"deliveryLines"_s);
    ASSERT_NE(list, nullptr);
    // The second row: the list keeps its current row (the first) made at all times.
    QPointer<QQuickItem> field = find(content, u"qty_l2"_s);
    // The pointer becomes null when the item is destroyed, which is what the scroll below waits
    // for. A plain pointer would dangle at that moment.
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("text").toString(), Fmt::localiseDigits(u"5"_s));

    field->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_2); // the field selects all as it takes focus
    // The controller holds the text "2" in Latin digits, while the field may show it in Bengali
    // ones; hence the comparisons with the field's text go through localiseDigits and this one
    // does not.
    ASSERT_EQ(form->quantityText(u"l2"_s), u"2"_s);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    // A released row is deleted later: qWaitFor lets deferred deletions run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.isNull(); }, 30000)) << "the row was not scrolled out of the list";
    ASSERT_TRUE(find(content, u"qty_l30"_s));
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    // The row is a new item now, so it has to be looked up again by name. If its field were filled
    // from the quantity left instead of the kept text, it would show 5 here while the controller
    // still held 2.
    ASSERT_TRUE(spinUntil([&] { return find(content, u"qty_l2"_s) != nullptr; }));
    EXPECT_EQ(find(content, u"qty_l2"_s)->property("text").toString(), Fmt::localiseDigits(u"2"_s));

    // What is shown is what goes: the second line with 2, every other with what is left.
    QSignalSpy saved(form, &FormController::saved);
    QMetaObject::invokeMethod(find(content, u"createDeliveryButton"_s), "clicked");
    ASSERT_TRUE(spinUntil([&] { return saved.size() == 1; }));
    const QJsonArray sent = lastBody("POST", "/api/sales/orders/so-long/deliveries").value(u"items"_s).toArray();
    // Every line goes out, also those whose rows were not on screen, because the body is built
    // from the controller's lines and not from the fields that happen to exist.
    ASSERT_EQ(sent.size(), 30);
    EXPECT_EQ(sent[0].toObject(), obj(R"({"salesOrderItemId":"l1","quantity":5})"));
    EXPECT_EQ(sent[1].toObject(), obj(R"({"salesOrderItemId":"l2","quantity":2})"));
    EXPECT_EQ(sent[29].toObject(), obj(R"({"salesOrderItemId":"l30","quantity":5})"));
}

// A delivery line's ordered and remaining quantities are written in the page's digits:
// Bengali on a Bengali page, Latin on an English one; the box holds what is left.
TEST_F(SalesOrdersOnlineTest, ADeliveryLinesQuantitiesShowThePagesDigits)
{
    // The quantities cover both ways of writing: the ordered 20 is whole and shows no decimals,
    // while what is left, 20 - 15.5 = 4.5, shows four.
    standIn.seedRecord("/sales/orders", "so-q",
        QJsonObject{{u"orderNumber"_s, u"SO-Q"_s}, {u"status"_s, u"confirmed"_s}, {u"contactId"_s, u"cus-1"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"id"_s, u"l1"_s}, {u"description"_s, u"Rice"_s}, {u"quantity"_s, 20},
                             {u"deliveredQuantity"_s, 15.5}, {u"unitPrice"_s, 10}}}}});
    const SalesOrderModel order = wait(repo().fetchOrder(u"so-q"_s));
    for (const auto& [lang, ordered, remaining] :
        {std::tuple{u"bn"_s, u"২০"_s, u"৪.৫০০০"_s}, std::tuple{u"en"_s, u"20"_s, u"4.5000"_s}}) {
        SCOPED_TRACE(lang.toStdString());
        // Declared before the engine and window, so those are destroyed first and the language is
        // switched back only when no page is left to react to it.
        const LanguageScope scope(lang);
        auto engine = makeEngine();
        auto window = makeProgramWindow(*engine);
        window->resize(1000, 900);
        QmlLoad load = loadQml(*engine, moduleQmlFile(u"CreateDeliveryNoteDialog"_s), {{u"order"_s, QVariant::fromValue(order)}});
        ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
        QObject* dialog = load.object.get();
        dialog->setProperty("parent", QVariant::fromValue(window->contentItem()));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QMetaObject::invokeMethod(dialog, "open");
        ASSERT_TRUE(spinUntil([&] { return dialog->property("opened").toBool(); }));
        auto* content = dialog->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(content, nullptr);
        QStringList texts;
        // Walks the visible item tree with a stack of its own and collects the texts on show. The
        // labels are searched by content because only the quantity box is looked up by name;
        // hidden texts are skipped so that they cannot satisfy the check.
        std::vector<QQuickItem*> todo{content};
        while (!todo.empty()) {
            QQuickItem* item = todo.back();
            todo.pop_back();
            if (item->inherits("QQuickText") && item->isVisible())
                texts << item->property("text").toString();
            for (QQuickItem* child : item->childItems())
                todo.push_back(child);
        }
        EXPECT_TRUE(texts.contains(ordered)) << texts.join(u" | "_s).toStdString();
        EXPECT_TRUE(texts.contains(remaining)) << texts.join(u" | "_s).toStdString();
        QQuickItem* box = findItemNamed(content, u"qty_l1"_s);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->property("text").toString(), remaining);
    }
}

// The pills of the orders and notes take every colour role from the theme in force.
TEST_F(SalesOrdersOnlineTest, OrderPillColoursFollowTheTheme)
{
    auto engine = makeEngine();
    QmlLoad load = loadQml(*engine, moduleQmlFile(u"OrderPill"_s), {{u"label"_s, u"Confirmed"_s}});
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    QObject* pill = load.object.get();
    auto& colors = AppColors::instance();
    const auto& theme = AppTheme::instance();
    // The expected colours are functions and not values, because the theme changes inside the loop
    // below: a colour read here would be the light one in the dark pass as well. The last entry
    // shows that an unknown role falls back to the muted colour.
    const std::vector<std::pair<QString, std::function<QColor()>>> roles = {
        {u"accent"_s, [&] { return theme.toneAccent(); }}, {u"purple"_s, [&] { return theme.tonePurple(); }},
        {u"cyan"_s, [&] { return theme.toneCyan(); }}, {u"lightBlue"_s, [&] { return theme.toneLightBlue(); }},
        {u"success"_s, [&] { return colors.success(); }}, {u"destructive"_s, [&] { return colors.destructive(); }},
        {u"warning"_s, [&] { return colors.warning(); }}, {u"muted"_s, [&] { return colors.mutedForeground(); }},
        {u"no such role"_s, [&] { return colors.mutedForeground(); }},
    };
    for (bool dark : {false, true}) {
        colors.use(dark);
        for (const auto& [role, expected] : roles) {
            // The same pill is used throughout, so this also checks that its tone follows a change
            // of role and of theme after it was created.
            pill->setProperty("toneName", role);
            EXPECT_EQ(pill->property("tone").value<QColor>(), expected()) << qPrintable(role) << (dark ? " dark" : " light");
        }
    }
    // The colours are one shared object for the whole program, so the light theme is put back for
    // the tests that follow.
    colors.use(false);
}

TEST_F(SalesOrdersOnlineTest, TheDeliveryDialogStartsAtWhatIsLeftAndSendsWhatIsEntered)
{
    seedOrder("so-1", "confirmed");
    CreateDeliveryNoteController form;
    form.setOrder(QVariant::fromValue(wait(repo().fetchOrder(u"so-1"_s))));
    const QVariantList lines = form.lines();
    ASSERT_EQ(lines.size(), 3);
    // The starting texts are the quantities left: 10 - 4 = 6 is written whole, 2.5 - 1 = 1.5 with
    // four decimals. The same form is used for the ordered quantity below.
    EXPECT_EQ(form.quantityText(u"l1"_s), u"6"_s);
    EXPECT_EQ(form.quantityText(u"l2"_s), u"1.5000"_s);
    EXPECT_EQ(lines[1].toMap().value(u"ordered"_s).toString(), u"2.5000"_s);
    EXPECT_FALSE(lines[2].toMap().value(u"editable"_s).toBool()); // delivered in full: "—"
    EXPECT_EQ(form.dateText(), Fmt::date(Platform::clock().now()));

    QSignalSpy notices(&form, &FormController::notice);
    // Three inputs with three outcomes: a blank text means none of this line, "abc" is refused
    // outright, and a text for l3 is dropped because that line has nothing left and no field.
    // Taking "abc" as none would quietly leave out a line the user meant to send.
    form.setQuantityText(u"l1"_s, u" "_s);
    form.setQuantityText(u"l2"_s, u"abc"_s);
    form.setQuantityText(u"l3"_s, u"5"_s); // no field: ignored
    EXPECT_FALSE(wait(form.runSubmit())); // a text that is no number is refused, not taken as none
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][1].toString(), u"error"_s);
    EXPECT_FALSE(form.refusedQuantity().isEmpty());
    // Now both fields are blank. That is valid line by line, but it leaves nothing to deliver, so
    // the refusal has its own message, and still no delivery is stored.
    form.setQuantityText(u"l2"_s, u""_s);
    EXPECT_FALSE(wait(form.runSubmit()));
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1][0].toString(), Localization::instance().t(u"auto.enter_at_least_one_delivery_qty"_s));
    EXPECT_EQ(standIn.records("/sales/deliveries").size(), 0u);
    // Bengali digits read as the number they are.
    form.setQuantityText(u"l2"_s, u"১.৫"_s);
    // Only l2 is kept: l1 is still blank from above and l3 never had a field.
    ASSERT_EQ(form.keptLines().size(), 1);
    EXPECT_DOUBLE_EQ(form.keptLines().at(0).quantity, 1.5);

    // One field cleared, one above what is left: sent as entered; the server refuses.
    form.setQuantityText(u"l2"_s, u"9"_s);
    EXPECT_FALSE(wait(form.runSubmit()));
    const auto posts = server.requestsTo("POST", "/api/sales/orders/so-1/deliveries");
    // One post in total, so the two refusals above sent nothing. The form does not hold back 9
    // where 1.5 is left: the order may have changed since it was read, and the server decides.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].json().object().value(u"items"_s).toArray(),
        QJsonDocument::fromJson(R"([{"salesOrderItemId":"l2","quantity":9}])").array());
    EXPECT_EQ(notices.back()[1].toString(), u"error"_s);
    // A refused attempt must release the form, or the user could not correct the quantity and
    // press again.
    EXPECT_FALSE(form.busy());
}

// An order delivered in small steps: the server's sum of the deliveries carries binary
// dust (ten of 0.1 make 0.9999999999999999, 0.1 then 0.2 make 0.30000000000000004). A
// line delivered in full is no field of "0.0000" or "-0.0000" left to type into.
TEST_F(SalesOrdersOnlineTest, ALineDeliveredInStepsIsDeliveredInFull)
{
    // Added up at run time just as small deliveries would be. The rest comes out a hair above zero
    // for "ten" and a hair below zero for "two", so a plain test for greater than zero or equal to
    // zero would get one of them wrong.
    double tenSteps = 0;
    for (int i = 0; i < 10; ++i)
        tenSteps += 0.1;
    const double twoSteps = 0.1 + 0.2;
    // These guard the case itself: if the sums came out exact, the checks below would pass without
    // meeting the rounding they are about.
    ASSERT_NE(tenSteps, 1.0);
    ASSERT_NE(twoSteps, 0.3);
    const auto line = [](const char* id, double ordered, double delivered) {
        return QJsonObject{{u"id"_s, QString::fromLatin1(id)}, {u"description"_s, u"Sugar"_s}, {u"quantity"_s, ordered},
            {u"deliveredQuantity"_s, delivered}, {u"unitPrice"_s, 120}};
    };
    standIn.seedRecord("/sales/orders", "so-d",
        QJsonObject{{u"orderNumber"_s, u"SO-D"_s}, {u"status"_s, u"partially_delivered"_s}, {u"contactId"_s, u"cus-1"_s},
            {u"items"_s, QJsonArray{line("ten", 1, tenSteps), line("two", 0.3, twoSteps), line("left", 1, 0.7)}}});
    CreateDeliveryNoteController form;
    form.setOrder(QVariant::fromValue(wait(repo().fetchOrder(u"so-d"_s))));
    const QVariantList lines = form.lines();
    ASSERT_EQ(lines.size(), 3);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(lines[i].toMap().value(u"editable"_s).toBool());
        // The rest is written as a plain "0", not as the four decimals a fraction gets, so the
        // tiny remainder is dropped before the text is made and not merely hidden by rounding.
        EXPECT_EQ(lines[i].toMap().value(u"remaining"_s).toString(), u"0"_s);
    }
    // A real rest stays a field, started at what is left.
    EXPECT_TRUE(lines[2].toMap().value(u"editable"_s).toBool());
    // 1 - 0.7 is not exactly 0.3 in binary either, yet this rest is real and must stay. The
    // tolerance has to swallow the dust of the other two lines without touching this one.
    EXPECT_EQ(form.quantityText(u"left"_s), u"0.3000"_s);
    EXPECT_TRUE(form.quantityText(u"ten"_s).isEmpty());
}

TEST_F(SalesOrdersOnlineTest, TheInvoiceDialogKeepsItsErrorUntilTheNextAttempt)
{
    seedOrder("so-1", "draft");
    InvoiceFromOrderController form;
    SalesOrderModel order = wait(repo().fetchOrder(u"so-1"_s));
    // The name is removed from the copy held here, not from the server, to see the headline fall
    // back to the "no name" wording.
    order.contactName.reset();
    form.setOrder(QVariant::fromValue(order));
    EXPECT_EQ(form.headline(), u"SO-1 — "_s + Localization::instance().t(u"auto.no_name"_s));
    QSignalSpy saved(&form, &FormController::saved);
    EXPECT_FALSE(wait(form.runSubmit()));
    // A Bengali page: the server's English words are the detail line under the
    // program's own text for the refusal.
    EXPECT_TRUE(form.errorText().endsWith(u"\n"_s + Localization::instance().t(u"auto.server_said_detail"_s,
        {{u"message"_s, QString()}, {u"detail"_s, u"Only a confirmed order can be invoiced"_s}}).section(u'\n', 1)))
        << form.errorText().toStdString();
    EXPECT_FALSE(form.errorText().startsWith(u"Only"_s));
    EXPECT_FALSE(form.busy());
    // The order is confirmed on the server only; the form still holds the copy it read as a draft.
    // Its next attempts must reach the server all the same, so the controller may not judge by the
    // status it was given.
    wait(repo().confirmOrder(u"so-1"_s));
    // A lost answer: the retry carries the same request id and makes one invoice.
    standIn.inject({"POST", "/sales/orders/so-1/convert-to-invoice", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(form.runSubmit()));
    // The spy starts after the lost answer, so it counts only changes made by the attempt that
    // succeeds. The empty text afterwards together with at least one signal shows that the old
    // error was cleared and the view told about it.
    QSignalSpy errors(&form, &FormController::errorTextChanged);
    EXPECT_TRUE(wait(form.runSubmit()));
    EXPECT_GE(errors.size(), 1); // cleared as the attempt started
    EXPECT_TRUE(form.errorText().isEmpty());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0][0].toMap().value(u"invoiceNumber"_s).toString().startsWith(u"INV-SO-"_s));
    // Counts the invoices stored for this order. The lost attempt had already made one on the
    // server, so a retry under a new request id would bring this to 2.
    int invoices = 0;
    for (const auto& r : standIn.records("/accounting/invoices"))
        invoices += r.body.value(u"salesOrderId"_s) == u"so-1"_s ? 1 : 0;
    EXPECT_EQ(invoices, 1);
}

// The invoice dialog's error line reads in the language of the moment: the failure
// shown after a switch is worded as one that came in the new language (the program's
// own text with the server's words as its detail on a Bengali page, the server's words
// on an English one), and back again. A later attempt that goes through clears it.
TEST_F(SalesOrdersOnlineTest, TheInvoiceDialogsErrorLineFollowsASwitchOfLanguage)
{
    seedOrder("so-1", "draft");
    const SalesOrderModel order = wait(repo().fetchOrder(u"so-1"_s));
    // The test takes whichever language is set when it starts and switches to the other one, so it
    // does not depend on the default.
    const QString here = Localization::instance().language();
    const QString other = here == u"bn"_s ? u"en"_s : u"bn"_s;
    // Produces the reference wording: a new form fails in the given language and its text is kept.
    // The scope is declared first, so the form is gone before the language is switched back.
    const auto failedIn = [&](const QString& language) {
        LanguageScope scope(language);
        InvoiceFromOrderController fresh;
        fresh.setOrder(QVariant::fromValue(order));
        EXPECT_FALSE(wait(fresh.runSubmit()));
        return fresh.errorText();
    };
    const QString wordedHere = failedIn(here);
    const QString wordedThere = failedIn(other);
    ASSERT_FALSE(wordedHere.isEmpty());
    // If both languages gave the same words, the comparisons after the switch would pass even for
    // a text that never changed.
    ASSERT_NE(wordedHere, wordedThere);

    InvoiceFromOrderController form;
    form.setOrder(QVariant::fromValue(order));
    QSignalSpy saved(&form, &FormController::saved);
    EXPECT_FALSE(wait(form.runSubmit()));
    EXPECT_EQ(form.errorText(), wordedHere);
    QSignalSpy told(&form, &FormController::errorTextChanged);
    {
        LanguageScope switched(other);
        // No new attempt is made here, so the form has to keep the failure itself and word it
        // again on demand, not just keep the finished sentence. The signal checked next is what
        // makes a bound label read it again.
        EXPECT_EQ(form.errorText().toStdString(), wordedThere.toStdString());
        EXPECT_GE(told.count(), 1);
    }
    EXPECT_EQ(form.errorText().toStdString(), wordedHere.toStdString());

    wait(repo().confirmOrder(u"so-1"_s));
    EXPECT_TRUE(wait(form.runSubmit()));
    EXPECT_TRUE(form.errorText().isEmpty());
    ASSERT_EQ(saved.size(), 1);
    // A switch after the success must not bring the old failure back, which would happen if only
    // the shown text had been cleared and not the failure behind it.
    LanguageScope switched(other);
    EXPECT_TRUE(form.errorText().isEmpty());
}

// One row of the table below: an order's two states, the actions its menu offers in that order,
// and the colour role of each pill. An empty action list means that the order offers none.
struct ActionCase {
    const char* status;
    const char* fulfillment;
    QStringList actions;
    const char* statusTone;
    const char* fulfillmentTone;
};

TEST(SalesOrderRulesTest, ActionsAndColoursPerStatusAndFulfilment)
{
    // An invoice is offered for confirmed, invoiced and fulfilled orders; a delivery only while
    // goods are still to go, so "invoiced" with "partially_delivered" has both and "invoiced" with
    // "fulfilled" just the invoice. The last row holds states the program does not know: they
    // offer no action and get the muted and warning roles instead of failing.
    const std::vector<ActionCase> cases = {
        {"draft", "unfulfilled", {u"confirm"_s}, "muted", "warning"},
        {"confirmed", "unfulfilled", {u"delivery"_s, u"invoice"_s}, "accent", "warning"},
        {"confirmed", "fulfilled", {u"invoice"_s}, "accent", "success"},
        {"invoiced", "partially_delivered", {u"delivery"_s, u"invoice"_s}, "purple", "cyan"},
        {"invoiced", "fulfilled", {u"invoice"_s}, "purple", "success"},
        {"fulfilled", "fulfilled", {u"invoice"_s}, "success", "success"},
        {"cancelled", "unfulfilled", {}, "destructive", "warning"},
        {"on_hold", "backordered", {}, "muted", "warning"},
    };
    for (const ActionCase& c : cases) {
        const QString s = QString::fromLatin1(c.status), f = QString::fromLatin1(c.fulfillment);
        EXPECT_EQ(SalesOrderRules::actionsFor(s, f), c.actions) << c.status << " " << c.fulfillment;
        EXPECT_EQ(SalesOrderRules::statusTone(s), QString::fromLatin1(c.statusTone)) << c.status;
        EXPECT_EQ(SalesOrderRules::fulfillmentTone(f), QString::fromLatin1(c.fulfillmentTone)) << c.fulfillment;
    }
    EXPECT_EQ(SalesOrderRules::statusLabelKey(u"fulfilled"_s), u"auto.status_delivered"_s);
    // A state without a label of its own gives back its own name, so a status new on the server is
    // shown as it came and not as a blank pill.
    EXPECT_EQ(SalesOrderRules::statusLabelKey(u"on_hold"_s), u"on_hold"_s);
    EXPECT_EQ(SalesOrderRules::fulfillmentLabelKey(u"unfulfilled"_s), u"auto.status_reserved"_s);
    EXPECT_EQ(SalesOrderRules::fulfillmentLabelKey(u"backordered"_s), u"backordered"_s);
    // Whole numbers lose their decimals in both forms. A fraction gets four decimals on a delivery
    // line but two in a note's total, so 2.5 reads "2.5000" in the one and 12.5 reads "12.50" in
    // the other.
    EXPECT_EQ(SalesOrderRules::deliveryQtyText(5), u"5"_s);
    EXPECT_EQ(SalesOrderRules::deliveryQtyText(2.5), u"2.5000"_s);
    EXPECT_EQ(SalesOrderRules::totalQtyText(12), u"12"_s);
    EXPECT_EQ(SalesOrderRules::totalQtyText(12.5), u"12.50"_s);
}

TEST(SalesOrderRulesTest, SearchesAndNoteStatus)
{
    QList<SalesOrderModel> orders;
    for (auto [number, name, status] : {std::tuple{"SO-101", "Karim Traders", "draft"}, {"SO-102", "", "confirmed"},
             std::tuple{"so-103", "Rahima Store", "confirmed"}}) {
        SalesOrderModel o;
        o.id = QString::fromLatin1(number);
        o.orderNumber = QString::fromLatin1(number);
        // An empty name leaves the contact name unset, as the reader does for a record without
        // one. The search must cope with such an order and still find it by its number.
        if (*name)
            o.contactName = QString::fromLatin1(name);
        o.status = QString::fromLatin1(status);
        o.contactPhone = u"01711"_s;
        orders << o;
    }
    const auto ids = [](const auto& list) {
        QStringList out;
        for (const auto& o : list)
            out << o.id;
        return out;
    };
    EXPECT_EQ(ids(SalesOrderRules::filterOrders(orders, u"  KARIM "_s, u"all"_s)), QStringList{u"SO-101"_s});
    // Search and status must both match. "so-10" is found in all three numbers whatever their
    // case, and the status then drops the draft SO-101; the two that remain keep the order of the
    // list.
    EXPECT_EQ(ids(SalesOrderRules::filterOrders(orders, u"so-10"_s, u"confirmed"_s)), (QStringList{u"SO-102"_s, u"so-103"_s}));
    EXPECT_TRUE(SalesOrderRules::filterOrders(orders, u"01711"_s, u"all"_s).isEmpty()); // the phone is not searched

    QList<DeliveryNoteModel> notes(3);
    // Each note is findable by a different field: the first by its order number, the second by its
    // contact, the third by its delivery number. They also cover the three states: no mark, a link
    // to the note it reverses, and a date of reversal.
    notes[0].id = u"a"_s, notes[0].deliveryNumber = u"DN-1"_s, notes[0].orderNumber = u"SO-ABC"_s;
    notes[1].id = u"b"_s, notes[1].deliveryNumber = u"DN-2"_s, notes[1].reversalOfId = u"a"_s, notes[1].contactName = u"Karim"_s;
    notes[2].id = u"c"_s, notes[2].deliveryNumber = u"DN-3"_s, notes[2].reversedAt = QDateTime::currentDateTime();
    EXPECT_EQ(ids(SalesOrderRules::filterNotes(notes, u"   "_s)).size(), 3);
    EXPECT_EQ(ids(SalesOrderRules::filterNotes(notes, u"abc"_s)), QStringList{u"a"_s});
    EXPECT_EQ(ids(SalesOrderRules::filterNotes(notes, u"karim"_s)), QStringList{u"b"_s});
    EXPECT_EQ(ids(SalesOrderRules::filterNotes(notes, u"dn-3"_s)), QStringList{u"c"_s});
    EXPECT_EQ(SalesOrderRules::noteStatus(notes[0]), SalesOrderRules::NoteStatus::Active);
    EXPECT_EQ(SalesOrderRules::noteStatus(notes[1]), SalesOrderRules::NoteStatus::ReversalRow);
    EXPECT_EQ(SalesOrderRules::noteStatus(notes[2]), SalesOrderRules::NoteStatus::Reversed);
    // Only an active note can be reversed. A reversal row and a note already reversed are both
    // refused, or the same goods could be given back to the order twice.
    EXPECT_TRUE(SalesOrderRules::canReverse(notes[0]));
    EXPECT_FALSE(SalesOrderRules::canReverse(notes[1]));
    EXPECT_FALSE(SalesOrderRules::canReverse(notes[2]));
}

TEST_F(SalesOrdersOnlineTest, TheOrderListFiltersCountsAndFetchesAgainAfterEachAction)
{
    seedOrder("so-1", "draft");
    seedOrder("so-2", "confirmed");
    // This order has no contact, so its row must show the "no name" wording, and as a cancelled
    // one it offers no action.
    standIn.seedRecord("/sales/orders", "so-3", obj(R"({"orderNumber":"SO-3","status":"cancelled"})"));
    SalesOrderListController list;
    // The controller starts its first read by itself when it is made; the single request counted
    // below is that one.
    ASSERT_TRUE(spinUntil([&] { return list.hasList(); }));
    EXPECT_EQ(list.totalCount(), 3);
    const auto gets = [&] { return int(server.requestsTo("GET", "/api/sales/orders").size()); };
    EXPECT_EQ(gets(), 1);
    // Finds a shown row by order id and returns an empty map when it is not listed. It reads the
    // rows afresh at each call, which the waits below depend on while the list changes.
    const auto rowOf = [&](const QString& id) {
        for (const QVariant& r : list.rows())
            if (r.toMap().value(u"id"_s) == id)
                return r.toMap();
        return QVariantMap{};
    };
    EXPECT_EQ(rowOf(u"so-1"_s).value(u"actions"_s).toStringList(), QStringList{u"confirm"_s});
    EXPECT_TRUE(rowOf(u"so-3"_s).value(u"actions"_s).toStringList().isEmpty());
    EXPECT_EQ(rowOf(u"so-3"_s).value(u"customer"_s).toString(), Localization::instance().t(u"auto.no_name"_s));

    list.setStatusFilter(u"confirmed"_s);
    EXPECT_EQ(list.listedCount(), 1);
    list.setSearchQuery(u"karim"_s);
    EXPECT_EQ(list.listedCount(), 1);
    list.setSearchQuery(u"nobody"_s);
    EXPECT_EQ(list.listedCount(), 0);
    // The total counts the orders read, not those listed, so a search without hits leaves it at 3.
    // The filters work on the rows in memory: no further request has gone out when the confirm
    // below expects the count to reach 2.
    EXPECT_EQ(list.totalCount(), 3);
    list.reset();
    EXPECT_EQ(list.listedCount(), 3);
    EXPECT_EQ(list.statusFilter(), u"all"_s);

    // Confirm: the order is busy while it runs, and the orders are fetched again.
    QSignalSpy notices(&list, &FormController::notice);
    // The task runs up to its first suspension as soon as it is called, so the order is already
    // busy before anything waits for it. The task is kept in a variable so that this moment can be
    // looked at.
    auto confirming = list.runConfirm(u"so-1"_s);
    EXPECT_TRUE(list.isBusy(u"so-1"_s));
    EXPECT_TRUE(rowOf(u"so-1"_s).value(u"busy"_s).toBool());
    wait(std::move(confirming));
    EXPECT_FALSE(list.isBusy(u"so-1"_s));
    ASSERT_TRUE(spinUntil([&] { return gets() == 2 && !list.loading(); }));
    ASSERT_TRUE(spinUntil([&] { return rowOf(u"so-1"_s).value(u"status"_s) == u"confirmed"_s; }));
    EXPECT_EQ(notices.back()[0].toString(), Localization::instance().t(u"auto.order_confirmed_stock_reserved"_s));

    // A refused confirm shows the server's words and fetches nothing.
    wait(list.runConfirm(u"so-1"_s));
    EXPECT_EQ(notices.back()[1].toString(), u"error"_s);
    EXPECT_TRUE(notices.back()[0].toString().contains(u"Only a draft order can be confirmed"_s));
    // Nothing can be waited for when nothing should happen, so the event loop runs for a moment to
    // give an unwanted refetch the chance to show up in the count.
    spinFor(50);
    EXPECT_EQ(gets(), 2);

    // Delivery: the order is loaded in full, then the dialog is asked for.
    QSignalSpy asked(&list, &SalesOrderListController::deliveryDialogRequested);
    wait(list.runOpenDelivery(u"so-2"_s));
    ASSERT_EQ(asked.size(), 1);
    // The dialog receives the order with its three lines, read from the server for this purpose.
    // That read goes to the order's own path and is not part of the list requests counted by
    // gets().
    EXPECT_EQ(asked[0][0].value<SalesOrderModel>().items.size(), 3);
    const int noteGetsBefore = int(server.requestsTo("GET", "/api/sales/deliveries").size());
    DeliveryNotesController notes; // the notes screen is open beside it
    ASSERT_TRUE(spinUntil([&] { return notes.hasList(); }));
    list.deliveryDialogClosed(QVariantMap{{u"deliveryNumber"_s, u"DN-9"_s}});
    ASSERT_TRUE(spinUntil([&] { return gets() == 3; }));
    // Two more reads of the notes are expected: one when the notes controller was made, and one
    // because a delivery made from the order list refreshes the open notes screen too.
    ASSERT_TRUE(spinUntil([&] { return int(server.requestsTo("GET", "/api/sales/deliveries").size()) == noteGetsBefore + 2; }));
    list.deliveryDialogClosed(QVariant());
    list.invoiceDialogClosed(QVariant());
    spinFor(50);
    EXPECT_EQ(gets(), 3); // closed without a result: nothing fetched
    list.invoiceDialogClosed(QVariantMap{{u"invoiceNumber"_s, u"INV-7"_s}});
    ASSERT_TRUE(spinUntil([&] { return gets() == 4; }));
    EXPECT_EQ(notices.back()[0].toString(), Localization::instance().t(u"auto.invoice_created"_s, {{u"number"_s, u"INV-7"_s}}));
    // An order that cannot be loaded gives the message and no dialog.
    wait(list.runOpenDelivery(u"so-404"_s));
    // The count stays at 1 from the earlier request, so no dialog was asked for. The busy mark is
    // cleared on failure as well, or the row would stay locked.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(list.isBusy(u"so-404"_s));
}

TEST_F(SalesOrdersOnlineTest, OneActionPerOrderButSeveralOrdersAtOnce)
{
    seedOrder("so-1", "draft");
    seedOrder("so-2", "confirmed");
    SalesOrderListController list;
    ASSERT_TRUE(spinUntil([&] { return list.hasList(); }));
    // The injected 300 delays the confirm, so it is still under way while the other calls are
    // made. Without the delay the second confirm could come after the first had ended and would be
    // a valid new request.
    standIn.inject({"POST", "/sales/orders/so-1/confirm", 0, {}, 300, false, 1});
    auto first = list.runConfirm(u"so-1"_s);
    // Busy is kept per order: so-1 being confirmed does not block the delivery of so-2, and both
    // are marked at the same time.
    auto other = list.runOpenDelivery(u"so-2"_s);
    EXPECT_TRUE(list.isBusy(u"so-1"_s));
    EXPECT_TRUE(list.isBusy(u"so-2"_s));
    // The same order again while its confirm runs: nothing is sent.
    wait(list.runConfirm(u"so-1"_s));
    wait(std::move(other));
    wait(std::move(first));
    // Two confirms were asked for and one was sent. The repeated call returned without a request,
    // and it did not clear the busy mark's way for a second one.
    EXPECT_EQ(server.requestsTo("POST", "/api/sales/orders/so-1/confirm").size(), 1u);
    EXPECT_FALSE(list.isBusy(u"so-1"_s));
    EXPECT_FALSE(list.isBusy(u"so-2"_s));
}

// The row menu acts on the order its row showed when the menu opened: a list read again
// meanwhile (another device made an order, one went) puts another order on that row,
// and Confirm still confirms the order the menu was opened for.
TEST_F(SalesOrdersOnlineTest, TheRowMenuActsOnTheOrderItWasOpenedFor)
{
    seedOrder("so-1", "draft");
    seedOrder("so-2", "draft");
    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    QmlLoad load = loadQml(*engine, moduleQmlFile(u"SalesOrderListScreen"_s));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    page->setSize(QSizeF(1366, 800));
    window->resize(1366, 800);
    window->show();
    auto* list = page->findChild<SalesOrderListController*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(spinUntil([&] { return list->hasList() && findItemNamed(page, u"orderMenu_so-2"_s); }));
    // The later seeded order comes first, so so-2 sits on row 0. That row must change hands below,
    // so the case rests on this order.
    ASSERT_EQ(list->rows().at(0).toMap().value(u"id"_s).toString(), u"so-2"_s); // newest first

    // Held by QPointer, as the reload may destroy the rows. The check after the reload can then
    // tell a reused row from a new one instead of touching a deleted item.
    QPointer<QQuickItem> button = findItemNamed(page, u"orderMenu_so-2"_s);
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    QPointer<QObject> menu = button->findChild<QObject*>(u"orderActionsMenu"_s);
    ASSERT_TRUE(menu);
    // A draft offers a single action, so the menu's one entry, at index 0, is Confirm.
    ASSERT_TRUE(spinUntil([&] { return menu->property("count").toInt() == 1; }));
    QQuickItem* confirmItem = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, confirmItem), Q_ARG(int, 0)));
    QPointer<QQuickItem> confirm = confirmItem;
    ASSERT_TRUE(confirm);

    // While the menu is open: a newer order arrives and so-1 goes; read again, the first
    // row (and the menu's button) shows so-3.
    standIn.seedRecord("/sales/orders", "so-3", obj(R"({"orderNumber":"SO-3","status":"draft","contactId":"cus-1"})"));
    // so-1 is removed through the client as another device would do it, without the list
    // controller knowing. The list still has two rows afterwards, now so-3 and so-2, so row 0 is
    // taken over by another order and no row needs to be remade.
    wait(ApiClient::instance().deleteData(u"/sales/orders/so-1"_s));
    list->retry();
    ASSERT_TRUE(spinUntil([&] {
        return !list->loading() && list->rows().size() == 2 && list->rows().at(0).toMap().value(u"id"_s) == u"so-3"_s;
    }));
    ASSERT_TRUE(button && confirm) << "the row was made anew: the case is not reached";
    // The same button item now belongs to so-3, while its menu was opened for so-2. An action that
    // read the row's current order when triggered would confirm so-3.
    EXPECT_EQ(button->objectName(), u"orderMenu_so-3"_s);

    ASSERT_TRUE(QMetaObject::invokeMethod(confirm, "triggered"));
    ASSERT_TRUE(spinUntil([&] { return !list->isBusy(u"so-2"_s) && !list->isBusy(u"so-3"_s); }));
    spinFor(50);
    EXPECT_EQ(server.requestsTo("POST", "/api/sales/orders/so-2/confirm").size(), 1u);
    EXPECT_TRUE(server.requestsTo("POST", "/api/sales/orders/so-3/confirm").empty());
}

// The invoice dialog refuses in its controller when the right to make invoices went
// while it was open (the profile was read again): the list screen shows that refusal as
// it shows the delivery dialog's, instead of a press that does nothing at all.
TEST_F(SalesOrdersOnlineTest, TheInvoiceDialogsRefusalReachesTheListsSnackBar)
{
    seedOrder("so-1", "confirmed");
    const ShownView view = showView(u"SalesOrderListScreen"_s);
    QQuickItem* page = view.page;
    ASSERT_NE(page, nullptr) << qPrintable(view.load.problems.join(u'\n'));
    auto* list = page->findChild<SalesOrderListController*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(spinUntil([&] { return list->hasList(); }));
    list->openInvoice(u"so-1"_s);
    auto* dialog = page->property("lastDialog").value<QObject*>();
    // The page exposes the dialog it opened last, which gives the test a handle on the invoice
    // dialog without searching the overlay.
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(spinUntil([&] { return dialog->property("opened").toBool(); }));

    // The narrower profile is this test's alone: the tests after it keep every right.
    const auto restore = qScopeGuard([] {
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
    });
    // The new profile may view orders but not make invoices. It is saved while the dialog is
    // already open, so the button is still there to press and the refusal has to come from the
    // controller. The ASSERT below makes sure the right is really gone.
    const auto profile = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 7}}},
        {u"permissions"_s, QJsonArray{u"sales.order.view"_s}}});
    ASSERT_TRUE(profile.has_value());
    wait(SessionProfileStore::save(*profile));
    ASSERT_FALSE(AccessControlProvider::instance().can(u"sales.invoice.create"_s));

    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    QQuickItem* create = findItemNamed(content, u"createInvoiceButton"_s);
    ASSERT_NE(create, nullptr);
    QMetaObject::invokeMethod(create, "clicked");
    QObject* snack = nullptr;
    // QML adds a suffix to the class name of a type defined in a QML file, so the snack bar is
    // found by the start of its name and not by the whole of it.
    for (QQuickItem* item : page->findChildren<QQuickItem*>())
        if (QString::fromLatin1(item->metaObject()->className()).startsWith(u"SnackBarHost"_s))
            snack = item;
    ASSERT_NE(snack, nullptr);
    EXPECT_TRUE(spinUntil([&] { return !snack->property("text").toString().isEmpty(); }, 2000));
    EXPECT_EQ(snack->property("text").toString(), Localization::instance().t(u"auto.no_permission"_s));
    EXPECT_EQ(snack->property("kind").toString(), u"error"_s);
    // The refusal comes before anything is sent: the user sees the message and the server gets no
    // request for an invoice.
    EXPECT_TRUE(server.requestsTo("POST", "/api/sales/orders/so-1/convert-to-invoice").empty());
}

// At 1366×800 the actions column is wide enough for its heading in both languages.
TEST_F(SalesOrdersOnlineTest, TheActionsHeadingIsWholeAt1366InBothLanguages)
{
    seedOrder("so-1", "draft");
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        const LanguageScope scope(lang);
        auto engine = makeEngine();
        auto window = makeProgramWindow(*engine);
        QmlLoad load = loadQml(*engine, moduleQmlFile(u"SalesOrderListScreen"_s));
        ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
        auto* page = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_NE(page, nullptr);
        page->setParentItem(window->contentItem());
        page->setSize(QSizeF(1366, 800));
        window->resize(1366, 800);
        window->show();
        auto* list = page->findChild<SalesOrderListController*>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(spinUntil([&] { return list->hasList() && findItemNamed(page, u"orderMenu_so-1"_s); }));
        const QString heading = Localization::instance().t(u"auto.action"_s);
        QList<QQuickItem*> shown;
        // Held in a std::function because the walk calls itself for the children, which a plain
        // lambda stored with auto cannot do by name. It collects every visible text equal to the
        // heading.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->inherits("QQuickText") && item->isVisible() && item->property("text").toString() == heading)
                shown << item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(page);
        // Without a match the loop below would check nothing and the test would pass, for example
        // if the heading's wording changed.
        ASSERT_FALSE(shown.isEmpty()) << lang.toStdString();
        // A text reports itself truncated when it was cut short to fit its width. The message
        // gives the width it had and the width it wanted, which tells how much the column lacks.
        for (QQuickItem* text : shown)
            EXPECT_FALSE(text->property("truncated").toBool()) << lang.toStdString() << ": " << heading.toStdString() << " in "
                                                               << text->width() << " px of " << text->implicitWidth();
    }
}

TEST_F(SalesOrdersOnlineTest, TheListShowsItsLoadFailureAndRetries)
{
    // The failure is repeated up to 100 times, so reads tried again by the program fail as well
    // and the error stays until it is checked. The short retry base from SetUp keeps this quick.
    standIn.inject({"GET", "/sales/orders", 500, QJsonObject{}, 0, false, 100});
    SalesOrderListController list;
    ASSERT_TRUE(spinUntil([&] { return !list.loadError().isEmpty(); }));
    EXPECT_FALSE(list.hasList());
    // The status in the message is written in the digits of the current language, so the expected
    // text converts "500" in the same way.
    EXPECT_EQ(list.loadError(), Localization::instance().t(u"auto.request_failed_status"_s, {{u"status"_s, Fmt::localiseDigits(u"500"_s)}}));
}

TEST_F(SalesOrdersOnlineTest, ReversingANoteSendsTheTrimmedReasonAndRefreshesBothLists)
{
    seedOrder("so-1", "confirmed");
    // The delivery is made before either controller exists, so both lists start out with it and
    // the request counts taken below are free of it.
    const auto made = wait(repo().createDelivery(QDateTime::currentDateTime(), {{u"l1"_s, 2}}, u"so-1"_s, u"r-1"_s));
    DeliveryNotesController notes;
    SalesOrderListController orders;
    ASSERT_TRUE(spinUntil([&] { return notes.hasList() && orders.hasList(); }));
    ASSERT_EQ(notes.totalCount(), 1);
    EXPECT_TRUE(notes.rows()[0].toMap().value(u"canReverse"_s).toBool());
    // Both lists have finished their first read at this point, so these counts are a firm base for
    // the single extra read expected of each after the reversal.
    const int orderGets = int(server.requestsTo("GET", "/api/sales/orders").size());
    const int noteGets = int(server.requestsTo("GET", "/api/sales/deliveries").size());
    // The blanks around the reason test the trimming. The task is kept unfinished for a moment, so
    // that the note can be seen as being reversed before the answer comes.
    auto running = notes.runReverse(made.id, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), u"  damaged box  "_s);
    EXPECT_TRUE(notes.isReversing(made.id));
    EXPECT_TRUE(wait(std::move(running)));
    EXPECT_FALSE(notes.isReversing(made.id));
    EXPECT_EQ(lastBody("POST", "/api/sales/deliveries/" + made.id.toStdString() + "/reverse").value(u"reason"_s),
        u"damaged box"_s);
    // One reversal refreshes two lists: the notes, which gain the reversal row and go from 1 to 2,
    // and the orders, whose fulfilment changed with it. Exactly one read of each is expected.
    ASSERT_TRUE(spinUntil([&] {
        return int(server.requestsTo("GET", "/api/sales/orders").size()) == orderGets + 1
            && int(server.requestsTo("GET", "/api/sales/deliveries").size()) == noteGets + 1 && notes.totalCount() == 2;
    }));
    // Neither the reversed note nor its reversal can be reversed again.
    for (const QVariant& r : notes.rows())
        EXPECT_FALSE(r.toMap().value(u"canReverse"_s).toBool());
    // Newest first, so the reversal row is on top and the note it reversed is below; each state
    // has a colour of its own.
    EXPECT_EQ(notes.rows()[0].toMap().value(u"statusTone"_s).toString(), u"lightBlue"_s);
    EXPECT_EQ(notes.rows()[1].toMap().value(u"statusTone"_s).toString(), u"destructive"_s);
    // A refusal says so and fetches nothing.
    QSignalSpy notices(&notes, &FormController::notice);
    // The note has already been reversed, so this attempt fails and is reported as an error notice
    // while the two rows stay as they are.
    EXPECT_FALSE(wait(notes.runReverse(made.id, QDateTime::currentDateTime(), QString())));
    EXPECT_EQ(notices.back()[1].toString(), u"error"_s);
    notes.setSearchQuery(u"zzz"_s);
    EXPECT_EQ(notes.listedCount(), 0);
    EXPECT_EQ(notes.totalCount(), 2);
}

} // namespace sales_orders_online_test
} // namespace brovan::test
