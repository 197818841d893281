// The purchase-order and goods-received-note lists over the process-wide database: rows
// as the views show them, the delete behind its permission with a failure shown, and the
// return action only for a note the server knows.
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/purchases/domain/purchase_status.h"
#include "features/purchases/providers/purchase_list_controllers.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace purchase_screens_test {

// Inserts rows straight into the database with SQL, lets a list controller load them, and compares
// what it reports with the stored data. The lists fill asynchronously, so the tests spin until the
// expected count arrives before they read a row or act on one. Deletes are judged from three
// sides: the notice signal, the rows left in purchase_orders and the entries in the sync queue.
// Permissions are set with grantOnly before the calls that depend on them. The tone test needs
// none of this, since it calls a static function on plain text.
class PurchaseScreensTest : public test::CatalogueTest {
protected:
    qint64 order(const QString& number, const QString& status, std::optional<QString> remoteId = std::nullopt,
        QVariant expected = {})
    {
        // Without a remote id, remote_id is bound as NULL and is_synced as false, so the two
        // columns agree. An omitted expected date is an invalid QVariant and is stored as NULL
        // too. The order date is fixed at 10:00 on 5 March 2025 in the business zone, and the
        // result is used by callers as the row id.
        return exec(u"INSERT INTO purchase_orders (order_no, status, grand_total, remote_id, is_synced, date, expected_date) "
                    u"VALUES (?, ?, 1234.5, ?, ?, ?, ?)"_s,
            {number, status, remoteId ? QVariant(*remoteId) : QVariant(), remoteId.has_value(),
                QDateTime(QDate(2025, 3, 5), QTime(10, 0), BusinessDay::zone()).toSecsSinceEpoch(), expected});
    }
};

TEST(PurchaseOrderTone, ExactStoredTextDecides)
{
    // The comparison is case-sensitive: "approved" gives success while "APPROVED" gives warning,
    // the same tone as a text outside the known statuses such as "on hold".
    const std::vector<std::pair<QString, QString>> cases{{u"approved"_s, u"success"_s}, {u"received"_s, u"success"_s},
        {u"completed"_s, u"success"_s}, {u"cancelled"_s, u"destructive"_s}, {u"APPROVED"_s, u"warning"_s},
        {u"draft"_s, u"warning"_s}, {u"pending"_s, u"warning"_s}, {u"sent"_s, u"warning"_s}, {u"partial"_s, u"warning"_s},
        {u"on hold"_s, u"warning"_s}};
    for (const auto& [status, tone] : cases)
        EXPECT_EQ(PurchaseOrderListController::statusTone(status), tone) << status.toStdString();
}

TEST_F(PurchaseScreensTest, OrderRowsAsTheListShowsThem)
{
    // The upper-case status separates label from tone: the label is still the translated approved
    // one, while the tone is warning.
    order(u"PO-1"_s, u"APPROVED"_s, u"srv-1"_s, QDateTime(QDate(2025, 3, 9), QTime(0, 0)).toSecsSinceEpoch());
    PurchaseOrderListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    const QVariantMap row = list.row(0);
    EXPECT_EQ(row.value(u"dateText"_s).toString(), Fmt::localiseDigits(u"05-03-2025"_s)); // in the interface language's digits
    EXPECT_EQ(row.value(u"expectedText"_s).toString(), Fmt::localiseDigits(u"09-03-2025"_s));
    EXPECT_TRUE(row.value(u"synced"_s).toBool());
    EXPECT_EQ(row.value(u"statusLabel"_s).toString(), Localization::instance().t(u"ui_purchases.po_status_approved"_s));
    EXPECT_EQ(row.value(u"statusTone"_s).toString(), u"warning"_s) << "the colour compares the stored text exactly";
    EXPECT_TRUE(list.confirmText(row.value(u"id"_s).toLongLong()).startsWith(u"PO-1 — "_s));
    // Inserted while the list is already open, so the wait below also proves that it picks up new
    // rows by itself.
    order(u"PO-2"_s, u"pending"_s);
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    // Both orders carry the same date, so the row is found by its number instead of relying on a
    // position.
    const QVariantMap none = list.row(0).value(u"orderNo"_s) == u"PO-2"_s ? list.row(0) : list.row(1);
    EXPECT_EQ(none.value(u"expectedText"_s).toString(), u"—"_s);
    EXPECT_FALSE(none.value(u"synced"_s).toBool());
}

TEST_F(PurchaseScreensTest, DeleteNeedsTheCreateKeyAndAFailureIsShown)
{
    const qint64 id = order(u"PO-1"_s, u"pending"_s, u"srv-1"_s);
    PurchaseOrderListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    QSignalSpy notice(&list, &FormController::notice);

    grantOnly({u"purchasing.po.view"_s});
    EXPECT_FALSE(list.canDelete());
    EXPECT_FALSE(list.canCreate());
    // Calls the delete directly, past canDelete, to show that the action checks the permission
    // itself: one error notice, the row kept and nothing queued.
    EXPECT_FALSE(test::wait(list.deleteOrderAsync(id)));
    ASSERT_EQ(notice.size(), 1);
    EXPECT_EQ(notice.at(0).at(1).toString(), u"error"_s);
    EXPECT_EQ(value(u"SELECT count(*) FROM purchase_orders"_s).toInt(), 1);
    EXPECT_TRUE(queue().empty());

    grantOnly({u"purchasing.po.view"_s, u"purchasing.po.create"_s});
    EXPECT_TRUE(list.canDelete());
    // Makes each insert into the sync queue abort, so the delete fails at queueing and must take
    // the removal of the order back with it. A TEMP trigger exists only on the connection that
    // created it.
    exec(u"CREATE TEMP TRIGGER refuse_outbox BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    // Drops the notice of the refused attempt, so the count of one below belongs to this failure
    // alone.
    notice.clear();
    EXPECT_FALSE(test::wait(list.deleteOrderAsync(id)));
    ASSERT_EQ(notice.size(), 1);
    EXPECT_TRUE(notice.at(0).at(0).toString().contains(u"disk full"_s));
    EXPECT_EQ(value(u"SELECT count(*) FROM purchase_orders"_s).toInt(), 1) << "the order stays with its DELETE unqueued";

    exec(u"DROP TRIGGER refuse_outbox"_s);
    EXPECT_TRUE(test::wait(list.deleteOrderAsync(id)));
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 0; }));
    // Exactly one entry shows that the two failed attempts left nothing behind. Its payload
    // carries the remote id, which can no longer be read from the deleted row.
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(payloadOf(queue()[0]).value(u"remoteId"_s).toString(), u"srv-1"_s);
}

// The delete dialog holds a local id of the file the list was read from: confirmed after
// that file was put away (a switch, a reset), it names another order there and deletes
// nothing; only the order the dialog opened on goes.
TEST_F(PurchaseScreensTest, ADeleteConfirmedAfterTheFileChangedDeletesNothing)
{
    const qint64 kept = order(u"PO-1"_s, u"pending"_s, u"srv-1"_s);
    const qint64 other = order(u"PO-2"_s, u"pending"_s, u"srv-2"_s);
    grantOnly({u"purchasing.po.view"_s, u"purchasing.po.create"_s});
    PurchaseOrderListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    const auto stored = [&](qint64 id) { return value(u"SELECT count(*) FROM purchase_orders WHERE id = ?"_s, {id}).toInt(); };

    list.pickForDelete(kept);
    // Ends the scope without replacing the database, so the picked order is still there and a
    // delete wrongly let through would show up in the counts below.
    ScopeTicket::endScope();
    list.deleteOrder(kept);
    list.pickForDelete(kept);
    list.deleteOrder(other); // not the order the dialog opened on
    // A fresh pick after the scope ended, confirmed with the same id, is the one combination that
    // deletes.
    list.pickForDelete(other);
    list.deleteOrder(other);
    // deleteOrder is not awaited here, so the test spins until the row is gone. The single queue
    // entry for srv-2 then rules out the two earlier calls.
    ASSERT_TRUE(test::spinUntil([&] { return stored(other) == 0; }));
    EXPECT_EQ(stored(kept), 1);
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(payloadOf(queue()[0]).value(u"remoteId"_s).toString(), u"srv-2"_s);
}

TEST_F(PurchaseScreensTest, AReturnOpensOnlyForANoteTheServerKnows)
{
    const qint64 vendor = exec(u"INSERT INTO customers (name, contact_type) VALUES ('K', 'supplier')"_s);
    // GRN-1 has no remote id and the later created_at, 100 against 50, so it is expected in row 0.
    // GRN-2 is inserted without a status and is expected to show the received label.
    exec(u"INSERT INTO goods_received_notes (grn_no, supplier_id, status, created_at) VALUES ('GRN-1', ?, 'complete', 100)"_s,
        {vendor});
    exec(u"INSERT INTO goods_received_notes (grn_no, supplier_id, remote_id, created_at) VALUES ('GRN-2', ?, 'srv/9', 50)"_s,
        {vendor});
    GrnListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    EXPECT_EQ(list.row(0).value(u"grnNo"_s).toString(), u"GRN-1"_s);
    EXPECT_EQ(list.row(0).value(u"statusLabel"_s).toString(), Localization::instance().t(u"status.complete"_s));
    EXPECT_EQ(list.row(1).value(u"statusLabel"_s).toString(), purchaseStatusLabel(u"received"_s));
    QSignalSpy notice(&list, &FormController::notice);
    EXPECT_TRUE(list.returnScreen(list.row(0)).isEmpty());
    ASSERT_EQ(notice.size(), 1);
    EXPECT_EQ(notice.at(0).at(0).toString(), Localization::instance().t(u"auto.sync_required_before_return"_s));
    // The note with a remote id yields a screen url, and the notice count stays at one because
    // this call adds no message.
    const QVariantMap open = list.returnScreen(list.row(1));
    EXPECT_FALSE(open.value(u"url"_s).toUrl().isEmpty());
    EXPECT_EQ(notice.size(), 1);

    grantOnly({u"purchasing.grn.view"_s});
    EXPECT_FALSE(list.canCreate());
    // The create key is enough without the view key, just as the view key alone was not.
    grantOnly({u"purchasing.grn.create"_s});
    EXPECT_TRUE(list.canCreate());
}

} } // namespace brovan::purchase_screens_test
