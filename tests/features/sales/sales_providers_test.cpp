// The pricing and invoice providers over the process-wide database: the repository's
// queries in their orders, one object per provider, the day of the invoices and of the
// promotions in force, and a retry that runs a query again.
#include "core/utils/business_day.h"
#include "core/database/shared_watch.h"
#include "features/sales/process_database_env.h"
#include "features/sales/providers/invoice_providers.h"
#include "features/sales/providers/pricing_providers.h"

#include <QTimeZone>
#include <QSignalSpy>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace sales_providers_test {

template <class T>
const T& loaded(LiveQuery<T>* q)
{
    EXPECT_TRUE(spinUntil([q] { return q->isReady(); }));
    return q->value();
}

class SalesProvidersTest : public ProcessDatabaseTest {
protected:
    PricingRepository repo() { return PricingRepository(*database); }
    qint64 invoiceAt(const QDateTime& at)
    {
        InvoicesCompanion h = InvoiceService::header(u"INV-"_s + at.toString(Qt::ISODate), std::nullopt, 1, 0, 1);
        h.createdAt = at;
        return wait(InvoiceRepository(*database).createInvoiceWithItems(h, {}));
    }
    static std::vector<qint64> idsOf(const std::vector<Invoice>& rows)
    {
        std::vector<qint64> ids;
        for (const Invoice& i : rows)
            ids.push_back(i.id);
        return ids;
    }
};

TEST_F(SalesProvidersTest, PricingStreamsInTheirOrders)
{
    const qint64 wholesale = wait(repo().createPriceList(false, u"Wholesale"_s, std::nullopt));
    wait(repo().createPriceList(false, u"Eid"_s, std::nullopt));
    wait(repo().createPriceList(false, u"Retail"_s, std::nullopt));
    for (double min : {10.0, 1.0, 5.0})
        wait(repo().addSlab(wholesale, 7, u"Tea"_s, min, 100 - min));
    std::vector<qint64> promotionIds;
    for (const char* name : {"One", "Two", "Three"})
        promotionIds.push_back(wait(repo().createPromotion(QString::fromLatin1(name), u"flat"_s, 0, 0, 0, 5)));
    for (const char* month : {"2025-01", "2025-03", "2025-02"})
        wait(repo().setTarget(QString::fromLatin1(month), u""_s, 1000));

    auto* lists = PricingProviders::priceListsStreamProvider();
    EXPECT_EQ(PricingProviders::priceListsStreamProvider(), lists);
    QStringList names;
    for (const PriceList& l : loaded(lists))
        names << l.name;
    EXPECT_EQ(names, (QStringList{u"Eid"_s, u"Retail"_s, u"Wholesale"_s}));

    std::vector<double> mins;
    for (const PriceListItem& s : loaded(PricingProviders::priceListItemsProvider(wholesale)))
        mins.push_back(s.minQty);
    EXPECT_EQ(mins, (std::vector<double>{1, 5, 10}));

    std::vector<qint64> ids;
    for (const Promotion& p : loaded(PricingProviders::promotionsStreamProvider()))
        ids.push_back(p.id);
    std::reverse(promotionIds.begin(), promotionIds.end());
    EXPECT_EQ(ids, promotionIds);

    QStringList months;
    for (const SalesTarget& t : loaded(PricingProviders::salesTargetsStreamProvider()))
        months << t.periodMonth;
    EXPECT_EQ(months, (QStringList{u"2025-03"_s, u"2025-02"_s, u"2025-01"_s}));

    // The default list's slabs follow the flag.
    EXPECT_TRUE(loaded(PricingProviders::defaultSlabsProvider()).empty());
    wait(repo().setDefault(wait(database->selectOne(database->priceLists(), u"WHERE id = ?"_s, {wholesale}))));
    EXPECT_TRUE(spinUntil([] { return PricingProviders::defaultSlabsProvider()->value().size() == 3; }));
}

// A retry runs the query again (and so clears a failure); a provider nobody made is not
// made by it.
TEST_F(SalesProvidersTest, InvalidateRunsTheSharedQueryAgain)
{
    PricingProviders::invalidatePriceListsStream();
    InvoiceProviders::invalidateInvoicesStream();
    EXPECT_EQ(findSharedQuery(*database, u"priceLists"_s), nullptr);
    EXPECT_EQ(findSharedQuery(*database, u"invoices"_s), nullptr);

    const std::vector<std::pair<LiveQueryBase*, void (*)()>> retries{
        {PricingProviders::priceListsStreamProvider(), &PricingProviders::invalidatePriceListsStream},
        {PricingProviders::promotionsStreamProvider(), &PricingProviders::invalidatePromotionsStream},
        {PricingProviders::salesTargetsStreamProvider(), &PricingProviders::invalidateSalesTargetsStream},
        {PricingProviders::defaultSlabsProvider(), &PricingProviders::invalidateDefaultSlabs},
        {PricingProviders::activePromotionsProvider(), &PricingProviders::invalidateActivePromotions},
        {InvoiceProviders::invoicesStreamProvider(), &InvoiceProviders::invalidateInvoicesStream},
    };
    for (const auto& [query, invalidate] : retries) {
        ASSERT_TRUE(spinUntil([q = query] { return q->isReady(); }));
        QSignalSpy ran(query, &LiveQueryBase::changed);
        invalidate();
        EXPECT_TRUE(ran.wait(20000)) << query->objectName().toStdString();
    }
    // Two moments of the shop's 1 January, whatever zone the machine is in.
    const QTimeZone dhaka("Asia/Dhaka");
    auto* day = InvoiceProviders::invoicesOnDayProvider(QDateTime(QDate(2025, 1, 1), QTime(9, 0), dhaka));
    ASSERT_TRUE(spinUntil([day] { return day->isReady(); }));
    QSignalSpy ran(day, &LiveQueryBase::changed);
    InvoiceProviders::invalidateInvoicesOnDay(QDateTime(QDate(2025, 1, 1), QTime(18, 0), dhaka));
    EXPECT_TRUE(ran.wait(20000));
}

// All invoices newest first, and the day's from the company's midnight to the next, on a
// machine in the shop's zone and in another. A day picked on the calendar (the machine's
// midnight of it) and a moment of the day give the same list.
class InvoiceDayZones : public SalesProvidersTest, public ::testing::WithParamInterface<const char*> {
protected:
    ScopedTimeZone zone{GetParam()};
};

TEST_P(InvoiceDayZones, OneDayFromMidnightToMidnight)
{
    const QTimeZone shop("Asia/Dhaka");
    const qint64 first = invoiceAt(QDateTime(QDate(2024, 12, 31), QTime(0, 0), shop));
    const qint64 last = invoiceAt(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), shop));
    const qint64 next = invoiceAt(QDateTime(QDate(2025, 1, 1), QTime(0, 0), shop));
    const qint64 before = invoiceAt(QDateTime(QDate(2024, 12, 30), QTime(23, 59, 59), shop));

    EXPECT_EQ(idsOf(loaded(InvoiceProviders::invoicesStreamProvider())), (std::vector<qint64>{next, last, first, before}));
    auto* eve = InvoiceProviders::invoicesOnDayProvider(QDateTime(QDate(2024, 12, 31), QTime(15, 0), shop));
    EXPECT_EQ(InvoiceProviders::invoicesOnDayProvider(QDateTime(QDate(2024, 12, 31), QTime(0, 0))), eve);
    EXPECT_EQ(idsOf(loaded(eve)), (std::vector<qint64>{last, first}));
    auto* newYear = InvoiceProviders::invoicesOnDayProvider(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    EXPECT_NE(newYear, eve);
    EXPECT_EQ(idsOf(loaded(newYear)), (std::vector<qint64>{next}));

    // A new sale of the day reaches the day's list.
    const qint64 late = invoiceAt(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 500), shop));
    EXPECT_TRUE(spinUntil([eve] { return eve->value().size() == 3; }));
    EXPECT_EQ(idsOf(eve->value()).size(), 3u);
    Q_UNUSED(late);
}

INSTANTIATE_TEST_SUITE_P(Zones, InvoiceDayZones, ::testing::Values("Asia/Dhaka", "America/New_York"));

// The promotions in force are those of the shop's today, and they change at its midnight
// without any write.
TEST_F(SalesProvidersTest, PromotionsInForceFollowTheDay)
{
    const QTimeZone dhaka("Asia/Dhaka"); // the shop's days and clock, whatever zone the machine is in
    const QDate today(2025, 3, 15);
    platform->clock->set(QDateTime(today, QTime(23, 59, 59, 800), dhaka));
    const auto promotion = [this, dhaka](const QString& name, std::optional<QDate> start, std::optional<QDate> end) {
        const qint64 id = wait(repo().createPromotion(name, u"flat"_s, 0, 0, 0, 5));
        sql(u"UPDATE promotions SET start_date = ?, end_date = ? WHERE id = ?"_s,
            {start ? QVariant(QDateTime(*start, QTime(12, 0), dhaka).toSecsSinceEpoch()) : QVariant(),
                end ? QVariant(QDateTime(*end, QTime(12, 0), dhaka).toSecsSinceEpoch()) : QVariant(), id});
        return id;
    };
    promotion(u"Open"_s, std::nullopt, std::nullopt);
    promotion(u"Ends today"_s, std::nullopt, today);
    promotion(u"Starts tomorrow"_s, today.addDays(1), std::nullopt);
    promotion(u"Ended yesterday"_s, std::nullopt, today.addDays(-1));
    const qint64 off = promotion(u"Off"_s, std::nullopt, std::nullopt);
    sql(u"UPDATE promotions SET is_active = 0 WHERE id = ?"_s, {off});

    auto* inForce = PricingProviders::activePromotionsProvider();
    const auto names = [inForce] {
        QStringList out;
        for (const Promotion& p : inForce->value())
            out << p.name;
        out.sort();
        return out;
    };
    ASSERT_TRUE(spinUntil([&] { return inForce->isReady() && names() == QStringList{u"Ends today"_s, u"Open"_s}; }))
        << names().join(u", "_s).toStdString();

    platform->clock->set(QDateTime(today.addDays(1), QTime(0, 0, 0, 100), dhaka));
    EXPECT_TRUE(spinUntil([&] { return names() == QStringList{u"Open"_s, u"Starts tomorrow"_s}; }))
        << names().join(u", "_s).toStdString();
}

} // namespace sales_providers_test
} // namespace brovan::test
