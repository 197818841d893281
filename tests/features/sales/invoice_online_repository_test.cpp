// The invoice server calls: the quick sale's body leaves out what is not set, an edit
// never says "invoiceType", the payments list in its envelopes and its lenient amounts,
// the transaction settings' flags, and ids that travel as one encoded path segment.
#include "core/sync/sync_test_env.h"
#include "features/sales/data/invoice_online_repository.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace invoice_online_repository_test {

TEST(InvoiceOnlineBodies, OnlyWhatIsSet)
{
    QuickSaleRequest r;
    r.invoiceDate = u"2026-03-01"_s;
    r.dueDate = QString();
    r.items.push_back({std::nullopt, u"Tea"_s, 2, 50, 0, 0});
    r.paymentMethod = u"cash"_s;
    QJsonObject body = InvoiceOnlineRepository::quickSaleBody(r, true);
    QStringList keys = body.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{u"invoiceDate"_s, u"invoiceType"_s, u"items"_s, u"paidAmount"_s, u"paymentMethod"_s}));
    EXPECT_EQ(body.value(u"paidAmount"_s).toDouble(-1), 0); // 0 is still sent
    EXPECT_EQ(body.value(u"items"_s).toArray().at(0).toObject().keys(),
        (QStringList{u"description"_s, u"quantity"_s, u"unitPrice"_s}));

    r.contactId = u"c-1"_s;
    r.dueDate = u"2026-03-09"_s;
    r.notes = u"x"_s;
    r.keepExcessAsAdvance = true;
    r.items[0].discountPct = 10;
    r.items[0].vatRate = 5;
    body = InvoiceOnlineRepository::quickSaleBody(r, true);
    EXPECT_EQ(body.value(u"keepExcessAsAdvance"_s), QJsonValue(true));
    // The request id is the money-write holder's to add, with the body it keeps.
    EXPECT_FALSE(body.contains(u"clientRequestId"_s));
    EXPECT_EQ(body.value(u"items"_s).toArray().at(0).toObject().value(u"vatRate"_s).toDouble(), 5);
    const QJsonObject edit = InvoiceOnlineRepository::quickSaleBody(r, false);
    EXPECT_FALSE(edit.contains(u"invoiceType"_s));
    EXPECT_FALSE(edit.contains(u"clientRequestId"_s));

    // An edit that empties the notes and makes the sale walk-in says both, for the
    // server keeps any member an edit leaves out; a new sale still leaves them out.
    r.notes.clear();
    r.contactId.reset();
    r.clearContact = true;
    const QJsonObject cleared = InvoiceOnlineRepository::quickSaleBody(r, false);
    EXPECT_EQ(cleared.value(u"notes"_s), QJsonValue(QString()));
    ASSERT_TRUE(cleared.contains(u"contactId"_s));
    EXPECT_TRUE(cleared.value(u"contactId"_s).isNull());
    const QJsonObject created = InvoiceOnlineRepository::quickSaleBody(r, true);
    EXPECT_FALSE(created.contains(u"notes"_s));
    EXPECT_FALSE(created.contains(u"contactId"_s));
}

TEST(InvoiceOnlineReaders, EnvelopesAndLenientAmounts)
{
    const QJsonObject items{{u"items"_s, QJsonArray{QJsonObject{{u"id"_s, 1}, {u"amount"_s, u"50"_s}}, 7,
                                             QJsonObject{{u"id"_s, u"p2"_s}, {u"amount"_s, 25}}}}};
    const auto payments = InvoiceOnlineRepository::paymentsFrom(items);
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0].id, u"1"_s);
    EXPECT_DOUBLE_EQ(InvoiceOnlineRepository::tenderedTotalFrom(items), 75);
    EXPECT_TRUE(InvoiceOnlineRepository::paymentsFrom(QJsonValue()).empty());
    EXPECT_THROW(InvoiceOnlineRepository::paymentsFrom(QJsonValue(u"x"_s)), JsonFormatError);
    EXPECT_THROW(InvoiceOnlineRepository::sameDayFrom(QJsonArray{QJsonObject{{u"id"_s, 4}}}), JsonFormatError);
    EXPECT_THROW(InvoiceOnlineRepository::invoiceIdFrom(QJsonObject{}), JsonFormatError);

    const auto settings = InvoiceOnlineRepository::settingsFrom(
        QJsonObject{{u"data"_s, QJsonObject{{u"transactionSettings"_s, QJsonObject{{u"warnBelowCost"_s, true}}}}}});
    EXPECT_TRUE(settings.warnBelowCost);
    EXPECT_FALSE(settings.warnCreditLimit);
    EXPECT_FALSE(settings.warnDuplicateVoucher);
    EXPECT_TRUE(settings.conversions.isEmpty());
    EXPECT_THROW(InvoiceOnlineRepository::settingsFrom(
                     QJsonObject{{u"transactionSettings"_s, QJsonObject{{u"warnCreditLimit"_s, u"yes"_s}}}}),
        JsonFormatError);
}

class InvoiceOnlineServerTest : public SyncTest { };

TEST_F(InvoiceOnlineServerTest, IdsAreOneEncodedSegmentAndFailuresAreKeptApart)
{
    standIn.seedRecord("/accounting/contacts", "c/1", QJsonObject{{u"openingBalance"_s, 40}});
    const InvoiceOnlineRepository repo(ApiClient::instance());
    EXPECT_DOUBLE_EQ(wait(repo.fetchCustomerSummary(u"c/1"_s)).outstandingBalance, 40);
    EXPECT_EQ(server.requests().back().rawPath, "/api/accounting/contacts/c%2F1/summary");
    EXPECT_TRUE(wait(repo.fetchSameDayInvoices(QString(), u"2026-03-01"_s)).empty());
    const int before = int(server.requests().size());
    EXPECT_THROW(wait(repo.fetchCustomerSummary(QString())), std::invalid_argument);
    EXPECT_EQ(int(server.requests().size()), before); // nothing sent for an empty id
    standIn.inject({"GET", "/accounting/invoices/x/payments", 500, QJsonObject{}, 0, false, 1});
    EXPECT_FALSE(wait(repo.fetchTenderedTotal(u"x"_s)).has_value()); // a failure yields none
}

} // namespace invoice_online_repository_test
} // namespace brovan::test
