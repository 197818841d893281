// A record's rows keep their order across push runs: a row refused for good, or one
// that waits for a record that cannot be sent, holds the later rows of its record
// (shown as blocked) until a forced sync sends them in order.

#include "core/sync/push/push_rules.h"
#include "support/language_scope.h"
#include "core/sync/status/sync_controller.h"
#include "pull_test_env.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace record_order_test {

class RecordOrderTest : public PullControllerTest { };

struct LaterRowCase {
    const char* name;
    const char* laterOp; // what the user does after the refused edit
    const char* finalName; // the server's name at the end (empty: the record is gone)
};

TEST_F(RecordOrderTest, ARefusedEditHoldsItsRecordsLaterRowsAcrossRuns)
{
    // The panel's texts read in English here; the Bengali ones are the same rows.
    brovan::test::LanguageScope english(u"en"_s);
    for (const LaterRowCase k : {LaterRowCase{"newer edit", "UPDATE", "Oil 2L"}, LaterRowCase{"delete", "DELETE", ""}}) {
        SCOPED_TRACE(k.name);
        makeController();
        const std::string sid = std::string("p-") + k.laterOp;
        standIn.seedRecord("/inventory/products", sid, {{u"name"_s, u"Oil"_s}});
        const qint64 oil = exec(u"INSERT INTO products (name, remote_id) VALUES ('Oil', ?)"_s, {QString::fromStdString(sid)});
        const qint64 older = queue(u"UPDATE"_s, u"Product"_s, oil, {{u"name"_s, u"Oil 1L"_s}});
        standIn.inject({"PATCH", "/inventory/products", 422, QJsonObject{{u"message"_s, u"name taken"_s}}});
        wait(controller->pushNow());
        ASSERT_EQ(outboxRow(older).status, u"failed"_s);
        // Out of tries rather than refused (a refused edit is carried by the next edit
        // and withdrawn by a delete): the server may hold it, so it keeps its place.
        exec(u"UPDATE sync_queues SET retry_count = ? WHERE id = ?"_s, {PushRules::retryLimit, older});

        // A later run meets the newer row: it must not overtake the refused one.
        const qint64 later = QString::fromLatin1(k.laterOp) == u"UPDATE"_s
            ? queue(u"UPDATE"_s, u"Product"_s, oil, {{u"name"_s, u"Oil 2L"_s}})
            : queue(u"DELETE"_s, u"Product"_s, oil, {});
        server.clearRequests();
        wait(controller->pushNow());
        EXPECT_TRUE(pushes().empty());
        EXPECT_EQ(outboxRow(later).status, u"pending"_s);
        EXPECT_EQ(controller->failedRowCount(), 1);
        ASSERT_EQ(controller->blockedRowCount(), 1);
        EXPECT_EQ(controller->stuckRows()[1],
            u"Product #"_s + QString::number(oil) + u" ("_s + QString::fromLatin1(k.laterOp) + u") waits for Product #"_s
                + QString::number(oil) + u" (UPDATE): The server refused it: name taken (422)"_s);

        // A forced sync sends both, the older first: the newer one wins.
        wait(controller->syncNow(true));
        EXPECT_EQ(wait(service->pendingCount()), 0);
        EXPECT_TRUE(controller->stuckRows().isEmpty());
        const auto server = standIn.record(sid);
        if (*k.finalName)
            ASSERT_TRUE(server && server->body.value(u"name"_s).toString() == QString::fromLatin1(k.finalName));
        else
            EXPECT_FALSE(server);
        controller.reset();
    }
}

TEST_F(RecordOrderTest, AnEditThatWaitsForARefusedRecordHoldsTheNewerEdit)
{
    // The older edit of an invoice adds a line of a product the server refuses, so it
    // waits; the newer edit changes only the notes. Sent first, the newer one would be
    // overwritten by the older one when the product finally goes.
    makeController();
    const qint64 soap = exec(u"INSERT INTO products (name) VALUES ('Soap')"_s);
    queue(u"CREATE"_s, u"Product"_s, soap, {{u"name"_s, u"Soap"_s}});
    standIn.inject({"POST", "/inventory/products", 422, QJsonObject{{u"message"_s, u"no unit"_s}}});
    standIn.seedRecord("/accounting/invoices", "i-1", {{u"invoiceNumber"_s, u"I-1"_s}});
    const qint64 invoice
        = exec(u"INSERT INTO invoices (invoice_number, remote_id, sub_total, grand_total) VALUES ('I-1', 'i-1', 5, 5)"_s);
    exec(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
         u"VALUES (?, ?, 'Soap', 1, 5, 5)"_s,
        {invoice, soap});
    const QJsonArray items{QJsonObject{{u"description"_s, u"Soap"_s}, {u"quantity"_s, 1}}};
    queue(u"UPDATE"_s, u"Invoice"_s, invoice, {{u"items"_s, items}, {u"notes"_s, u"older"_s}});
    const qint64 newer = queue(u"UPDATE"_s, u"Invoice"_s, invoice, {{u"notes"_s, u"newer"_s}});

    wait(controller->pushNow());
    EXPECT_EQ(outboxRow(newer).status, u"pending"_s);
    EXPECT_EQ(standIn.record("i-1")->body.value(u"notes"_s).toString(), QString());
    EXPECT_EQ(controller->failedRowCount(), 1);
    EXPECT_EQ(controller->blockedRowCount(), 2);
    wait(controller->pushNow());
    EXPECT_EQ(outboxRow(newer).status, u"pending"_s);
    EXPECT_EQ(controller->blockedRowCount(), 2);

    wait(controller->syncNow(true));
    EXPECT_EQ(wait(service->pendingCount()), 0);
    EXPECT_EQ(standIn.record("i-1")->body.value(u"notes"_s).toString(), u"newer"_s);
}

} // namespace record_order_test
} // namespace brovan::test
