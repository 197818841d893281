// The product view's figures and units as a shopkeeper reads them, in either language:
// the page's number rule (whole numbers plain, others with two decimals, plain digits)
// and unit codes by their names in the interface's language.
#include "core/l10n/localization.h"
#include "features/inventory/providers/product_view_controller.h"
#include "support/scoped_time_zone.h"

#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

struct ViewTexts {
    const char* language;
    const char* piece; // the name of "pcs"
};

class ProductViewTexts : public ::testing::TestWithParam<ViewTexts> {
protected:
    void SetUp() override
    {
        before = Localization::instance().language();
        Localization::instance().setLanguage(QString::fromLatin1(GetParam().language));
    }
    void TearDown() override { Localization::instance().setLanguage(before); }
    QString before;
};

TEST_P(ProductViewTexts, FiguresByThePagesRuleAndUnitsByName)
{
    const ViewTexts& c = GetParam();
    Product p;
    p.name = u"Cotton Panjabi"_s;
    p.unit = u"pcs"_s;
    p.purchaseUnit = u"pcs"_s;
    p.saleUnit = u"dozen"_s;
    p.currentStock = 9;
    p.reorderLevel = 3;
    p.vatRate = 7.5;
    p.costPrice = 1450;
    p.salePrice = 2200;
    const QVariantMap v = ProductViewController::describe(p, QString());
    const QString piece = QString::fromUtf8(c.piece);
    EXPECT_EQ(v.value(u"stockText"_s).toString(), u"9 "_s + piece);
    EXPECT_EQ(v.value(u"reorderText"_s).toString(), u"3 "_s + piece);
    EXPECT_EQ(v.value(u"vatText"_s).toString(), u"7.50%"_s);
    EXPECT_EQ(v.value(u"marginText"_s).toString(), u"34.1%"_s);
    EXPECT_EQ(v.value(u"purchaseUnit"_s).toString(), piece);

    StockMovement m;
    m.movementType = u"in"_s;
    m.referenceType = u"grn"_s;
    m.referenceNo = u"GRN-0412"_s;
    m.quantity = 10;
    m.stockBefore = 3;
    m.stockAfter = 13;
    m.date = QDateTime::fromSecsSinceEpoch(1765790000, QTimeZone::utc()); // 15-12-2025
    const auto ledger = ProductViewController::ledger({m}, std::nullopt, 12.5);
    ASSERT_EQ(ledger.rows.size(), 1);
    const QVariantMap row = ledger.rows.first().toMap();
    EXPECT_EQ(row.value(u"date"_s).toString(), u"15-12-2025"_s);
    EXPECT_EQ(row.value(u"qty"_s).toString(), u"+10"_s);
    EXPECT_EQ(row.value(u"balance"_s).toString(), u"12.50"_s);
    EXPECT_EQ(row.value(u"type"_s).toString(), u"GRN"_s);
    EXPECT_EQ(row.value(u"reference"_s).toString(), u"GRN-0412"_s);
    EXPECT_TRUE(ledger.deviceOnly);
    EXPECT_DOUBLE_EQ(ledger.in, 10);
    EXPECT_DOUBLE_EQ(ledger.out, 0);
    EXPECT_DOUBLE_EQ(ledger.opening, 2.5);
}

// The margin is rounded half up to its one decimal as every shown figure is, not by the
// binary form of the quotient: cost 79.95 on a sale price of 100 is a 20.05 % margin,
// which shows as 20.1 %.
TEST(ProductViewMargin, IsRoundedHalfUpToOneDecimal)
{
    struct Case {
        double cost, sale;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{
             {79.95, 100, "20.1%"}, {80, 100, "20.0%"}, {50, 0, "0.0%"}, {120, 100, "-20.0%"}, {100.05, 100, "-0.1%"},
             {100.04, 100, "0.0%"}}) {
        Product p;
        p.costPrice = c.cost;
        p.salePrice = c.sale;
        EXPECT_EQ(ProductViewController::describe(p, QString()).value(u"marginText"_s).toString().toStdString(), c.shown)
            << c.cost << " on " << c.sale;
    }
}

// A movement the server has taken (it carries the server's id) but that the server's
// list fetched earlier does not hold yet stays in the ledger; one the list holds is
// shown once, as the server's row.
TEST(ProductViewLedger, ALinkedMovementMissingFromTheServersListStays)
{
    const auto movement = [](const char* remoteId, double qty) {
        StockMovement m;
        m.movementType = u"in"_s;
        m.referenceType = u"adjustment"_s;
        m.quantity = qty;
        m.stockBefore = 0;
        m.stockAfter = qty;
        m.remoteId = QString::fromLatin1(remoteId);
        m.date = QDateTime::fromSecsSinceEpoch(1765790000, QTimeZone::utc());
        return m;
    };
    StockMovementRow listed;
    listed.id = u"srv-m1"_s;
    listed.movementType = u"purchase"_s;
    listed.quantity = 4;
    listed.movementDate = QDateTime::fromSecsSinceEpoch(1765700000, QTimeZone::utc());
    const auto ledger = ProductViewController::ledger(
        {movement("srv-m9", 6), movement("srv-m1", 4)}, QList<StockMovementRow>{listed}, 10);
    ASSERT_EQ(ledger.rows.size(), 2);
    EXPECT_EQ(ledger.rows[0].toMap().value(u"qty"_s).toString(), u"+6"_s);
    EXPECT_FALSE(ledger.rows[0].toMap().value(u"pending"_s).toBool());
    EXPECT_EQ(ledger.rows[1].toMap().value(u"qty"_s).toString(), u"+4"_s);
    EXPECT_DOUBLE_EQ(ledger.in, 10);
}

// This device's opening stock against the server's rows: the request id or the server
// id of the write that made it decide where the row names them; the document's text only
// where it names neither.
TEST(ProductViewLedger, AMovementIsMatchedByItsSourceBeforeItsText)
{
    LocalStockMovement opening;
    opening.row.movementType = u"in"_s;
    opening.row.referenceType = u"opening"_s;
    opening.row.referenceNo = u"OPENING"_s;
    opening.row.quantity = 5;
    opening.row.stockAfter = 5;
    opening.sourceServerId = u"srv-p"_s;
    opening.sourceRequestId = u"req-1"_s;
    struct Case {
        const char* what;
        std::optional<QString> requestId, referenceId, refNumber;
        bool same;
    };
    const Case cases[] = {
        {"its request id, another number", u"req-1"_s, std::nullopt, u"OB-77"_s, true},
        {"another request id, the same number", u"req-2"_s, std::nullopt, u"OPENING"_s, false},
        {"its product's server id", std::nullopt, u"srv-p"_s, std::nullopt, true},
        {"another record's id, the same number", std::nullopt, u"srv-q"_s, u"OPENING"_s, false},
        {"the number kept as its reference", std::nullopt, u"opening"_s, std::nullopt, true},
        {"no ids, the same number", std::nullopt, std::nullopt, u"opening"_s, true},
        {"no ids, another number", std::nullopt, std::nullopt, u"OB-77"_s, false},
    };
    for (const Case& c : cases) {
        StockMovementRow r;
        r.id = u"srv-m"_s;
        r.movementType = u"opening"_s;
        r.referenceType = u"opening"_s;
        r.quantity = 5;
        r.clientRequestId = c.requestId;
        r.referenceId = c.referenceId;
        r.refNumber = c.refNumber;
        EXPECT_EQ(ProductViewController::sameMovement(opening, r), c.same) << c.what;
        // Matched, the server's row stands for it; unmatched, both show.
        const auto ledger = ProductViewController::ledger(std::vector<LocalStockMovement>{opening}, QList<StockMovementRow>{r}, 10);
        EXPECT_EQ(ledger.rows.size(), c.same ? 1 : 2) << c.what;
    }
    // Without known sources the text decides, as before.
    LocalStockMovement plain = opening;
    plain.sourceServerId.reset();
    plain.sourceRequestId.reset();
    StockMovementRow other;
    other.referenceType = u"opening"_s;
    other.clientRequestId = u"req-2"_s;
    other.refNumber = u"OPENING"_s;
    EXPECT_TRUE(ProductViewController::sameMovement(plain, other));
}

// The server's ledger rows on a computer whose clock runs in UTC, for a shop in Dhaka
// (UTC+6): a time written without an offset is the shop's wall time and stays on its
// day; one with an offset is a moment, dated by the shop's day.
TEST(ProductViewLedger, AServerRowIsDatedByTheShopsDayOnAMachineInAnotherZone)
{
    const ScopedTimeZone machine("UTC");
    const struct {
        const char* sent;
        const char* shown;
    } cases[] = {
        {"2025-03-05T23:30:00", "05-03-2025"},
        {"2025-03-05T23:30:00.000", "05-03-2025"},
        {"2025-03-05T23:30:00Z", "06-03-2025"},
        {"2025-03-05T17:30:00+06:00", "05-03-2025"},
        {"2025-03-05", "05-03-2025"},
    };
    for (const auto& c : cases) {
        const StockMovementRow r = StockMovementRow::fromJson(QJsonObject{{u"id"_s, u"m1"_s},
            {u"movementType"_s, u"purchase"_s}, {u"quantity"_s, 2}, {u"movementDate"_s, QString::fromLatin1(c.sent)}});
        const auto ledger = ProductViewController::ledger(std::vector<StockMovement>{}, QList<StockMovementRow>{r}, 2);
        ASSERT_EQ(ledger.rows.size(), 1) << c.sent;
        EXPECT_EQ(ledger.rows.first().toMap().value(u"date"_s).toString(), QString::fromLatin1(c.shown)) << c.sent;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ProductViewTexts,
    ::testing::Values(ViewTexts{"en", "Piece"}, ViewTexts{"bn", "\u09AA\u09BF\u09B8"}),
    [](const ::testing::TestParamInfo<ViewTexts>& info) { return std::string(info.param.language); });

} // namespace
} // namespace brovan::test
