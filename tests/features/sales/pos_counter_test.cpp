// The point-of-sale counter against the loopback stand-in: the bodies of a sale and a
// return member by member, the readers (wrapped and bare, lenient amounts, fixed kinds),
// the checkout (a lost answer retried under the same id, a changed cart under a new
// one, a frozen cart), the payment dialog, held carts per database scope, counter
// returns, both Z reports and the sales report's periods.
#include "core/database/company_store.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/database/db_scope.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/l10n/localization.h"
#include "core/network/money_write.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/status/sync_status_controller.h"
#include "core/utils/fmt.h"
#include "features/contacts/providers/party_picker_controller.h"
#include "features/sales/data/held_carts_store.h"
#include "features/sales/data/invoice_online_repository.h"
#include "features/sales/data/pos_online_repository.h"
#include "features/sales/data/returns_known_here.h"
#include "features/sales/process_database_env.h"
#include "features/sales/providers/counter_checkout.h"
#include "features/sales/providers/counter_product_grid.h"
#include "features/sales/providers/fast_billing_controller.h"
#include "features/sales/providers/payment_dialog_controller.h"
#include "features/sales/providers/pos_returns_controller.h"
#include "features/sales/providers/sales_return_controller.h"
#include "features/sales/data/sales_return_models.h"
#include "features/sales/percent_offer.h"
#include "features/sales/providers/sales_report_controller.h"
#include "features/sales/providers/z_report_controller.h"
#include "support/stand_in_faults.h"
#include "support/language_scope.h"
#include "support/scoped_time_zone.h"
#include "support/pdf_readback.h"
#include "support/test_paths.h"
#include "support/worker_gate.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/business_day.h"

#include <QTimeZone>
#include <limits>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace pos_counter_test {

QSet<QString> keysOf(const QJsonObject& o)
{
    const QStringList k = o.keys();
    return QSet<QString>(k.begin(), k.end());
}

QJsonObject parsed(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A past counter sale of these lines, paid in full: what a return may give back in cash.
QJsonObject paidSale(const QString& number, const QJsonArray& items, const QJsonObject& more = {})
{
    double total = 0;
    for (const QJsonValue& v : items) {
        const QJsonObject l = v.toObject();
        total += l.value(u"quantity"_s).toDouble() * l.value(u"unitPrice"_s).toDouble()
            * (1 + l.value(u"vatRate"_s).toDouble() / 100);
    }
    QJsonObject o{{u"invoiceNumber"_s, number}, {u"items"_s, items}, {u"totalAmount"_s, total}, {u"paidAmount"_s, total},
        {u"status"_s, u"paid"_s}};
    for (auto it = more.begin(); it != more.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The cart's pricing with one offer of its own (a percent off one product's line), or
// with one quantity slab and no offer.
class OfferPricing final : public CartPricingSource {
public:
    explicit OfferPricing(qint64 productId, double percent)
        : prepared(PreparedPromotions({percentOffer(u"Rice offer"_s, productId, percent)}))
    {
    }
    static std::unique_ptr<OfferPricing> slab(qint64 productId, double minQty, double price)
    {
        auto pricing = std::make_unique<OfferPricing>();
        PriceListItem s;
        s.productId = productId;
        s.minQty = minQty;
        s.unitPrice = price;
        pricing->slabList = {s};
        return pricing;
    }
    OfferPricing() = default;
    const std::vector<PriceListItem>& slabs() override { return slabList; }
    const PreparedPromotions& promotions() override { return prepared; }
    QString tradeType() override { return u"retail"_s; }
    QDateTime now() override { return QDateTime::currentDateTime(); }

private:
    std::vector<PriceListItem> slabList;
    PreparedPromotions prepared;
};

class PosTest : public ProcessDatabaseTest {
protected:
    void SetUp() override
    {
        ProcessDatabaseTest::SetUp();
        resetCartForTests();
    }
    PosOnlineRepository repo() { return PosOnlineRepository(ApiClient::instance()); }
    // A sale form's sale of one Tea at 120 whose answer is lost: its lines stay in doubt.
    void sendTheFormsTeaSaleAndLoseItsAnswer()
    {
        QuickSaleRequest request;
        request.invoiceDate = u"2026-03-02"_s;
        request.paidAmount = 120;
        request.items.push_back(QuickSaleItem{u"prd-1"_s, u"Tea"_s, 1, 120, 0, 0});
        const InvoiceOnlineRepository invoices = invoiceOnlineRepositoryProvider();
        standIn.inject({"POST", "/accounting/invoices/quick-sale", 0, {}, 0, true, 1});
        EXPECT_ANY_THROW(wait(MoneyWrites::send<QString>(CartNotifier::formSaleKey(),
            InvoiceOnlineRepository::quickSaleBody(request, true),
            [invoices](QJsonObject body) { return invoices.sendQuickSale(std::move(body)); })));
    }
    qint64 productRow(const QString& name, double price, std::optional<QString> remoteId = std::nullopt)
    {
        return sql(u"INSERT INTO products (name, sale_price, remote_id, is_active) VALUES (?, ?, ?, 1)"_s,
            {name, price, remoteId ? QVariant(*remoteId) : QVariant()});
    }
    static Product product(qint64 id, const QString& name, double price, std::optional<QString> remoteId = std::nullopt)
    {
        Product p;
        p.id = id;
        p.name = name;
        p.salePrice = price;
        p.remoteId = remoteId;
        p.isActive = true;
        return p;
    }
    std::vector<RecordedRequest> sales() { return server.requestsTo("POST", "/api/sales/fast-billing"); }
    int posInvoices()
    {
        int n = 0;
        for (const auto& r : standIn.records("/accounting/invoices"))
            n += r.body.value(u"source"_s).toString() == u"pos"_s;
        return n;
    }
};

// --- request bodies -----------------------------------------------------------------

TEST(PosBodies, SaleMembersFollowWhatIsGiven)
{
    FastBillingRequest bare;
    bare.items = {{std::nullopt, u"Tea"_s, 2, 50, 0}};
    const QJsonObject plain = PosOnlineRepository::fastBillingBody(u"id-1"_s, bare);
    EXPECT_EQ(keysOf(plain), (QSet<QString>{u"clientRequestId"_s, u"items"_s}));
    // A line without server id or VAT sends neither.
    EXPECT_EQ(plain.value(u"items"_s).toArray().at(0).toObject(),
        parsed(R"({"description":"Tea","quantity":2,"unitPrice":50})"));

    struct Case {
        std::optional<double> discount;
        bool sent;
    };
    for (const Case c : {Case{0, false}, Case{-5, false}, Case{std::nullopt, false}, Case{12.5, true}}) {
        FastBillingRequest r = bare;
        r.discount = c.discount;
        const QJsonObject body = PosOnlineRepository::fastBillingBody(u"id"_s, r);
        EXPECT_EQ(body.contains(u"discount"_s), c.sent);
        if (c.sent)
            EXPECT_EQ(body.value(u"discount"_s).toDouble(), 12.5);
    }

    FastBillingRequest full = bare;
    full.customerId = u"cus-7"_s;
    full.items = {{u"prd-1"_s, u"Oil"_s, 1, 310, 7.5}};
    full.payments = {{u"cash"_s, 200}, {u"bkash"_s, 150}};
    full.keepExcessAsAdvance = true;
    EXPECT_EQ(PosOnlineRepository::fastBillingBody(u"id-2"_s, full),
        parsed(R"({"clientRequestId":"id-2","customerId":"cus-7",
            "items":[{"productId":"prd-1","description":"Oil","quantity":1,"unitPrice":310,"vatRate":7.5}],
            "payments":[{"method":"cash","amount":200},{"method":"bkash","amount":150}],"keepExcessAsAdvance":true})"));
}

TEST(PosBodies, ReturnMembersFollowWhatIsGiven)
{
    PosReturnRequest r;
    r.paymentMethod = u"cash"_s;
    r.refundMode = u"cash"_s;
    r.note = u""_s;
    EXPECT_EQ(keysOf(PosOnlineRepository::returnBody(u"rid"_s, r)),
        (QSet<QString>{u"clientRequestId"_s, u"paymentMethod"_s, u"refundMode"_s, u"items"_s}));
    r.originalInvoiceNumber = u"POS-00001"_s;
    r.contactId = u"cus-1"_s;
    r.note = u"torn"_s;
    r.items = {{std::nullopt, u"Tea"_s, 1, 100, 15}};
    EXPECT_EQ(PosOnlineRepository::returnBody(u"rid"_s, r),
        parsed(R"({"clientRequestId":"rid","originalInvoiceNumber":"POS-00001","contactId":"cus-1",
            "paymentMethod":"cash","refundMode":"cash","note":"torn",
            "items":[{"description":"Tea","quantity":1,"unitPrice":100,"vatRate":15}]})"));
}

// --- the tiles' search ---------------------------------------------------------------

// The names are searched in one folded text: a search matches inside one name, letter case
// aside, never across the end of one name and the start of the next, and a text that
// grows narrows the matches it had.
TEST(CounterTiles, ASearchMatchesInsideOneNameOnly)
{
    std::vector<CounterProduct> products;
    for (const auto& [id, name] : std::vector<std::pair<qint64, QString>>{
             {1, u"Rice MINIKET"_s}, {2, u"চাল মিনিকেট"_s}, {3, u"Ice Cream"_s}, {4, u"ÄPFEL"_s}, {5, u"Tea"_s}}) {
        CounterProduct p;
        p.id = id;
        p.name = name;
        products.push_back(p);
    }
    CounterProductGrid grid;
    grid.setProducts(&products);
    const auto shown = [&grid] {
        QList<qint64> ids;
        for (int r = 0; r < grid.rowCount(); ++r)
            ids << grid.data(grid.index(r), CounterProductGrid::LocalIdRole).toLongLong();
        return ids;
    };
    const struct {
        QString text;
        QList<qint64> ids;
    } cases[] = {
        {u""_s, {1, 2, 3, 4, 5}},
        {u"ICE"_s, {1, 3}},
        {u"ice c"_s, {3}},
        {u"চাল"_s, {2}},
        {u"äp"_s, {4}},
        // "…MINIKET" then "চাল…", "…Cream" then "ÄPFEL": no match across two names.
        {u"ketচা"_s, {}},
        {u"amä"_s, {}},
        {u"e"_s, {1, 3, 4, 5}},
        {u"ea"_s, {3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        grid.setFilter(c.text);
        EXPECT_EQ(shown(), c.ids);
    }
    std::vector<qint64> matched;
    for (const CounterProduct* p : grid.matchesFor(u"MINI"_s))
        matched.push_back(p->id);
    EXPECT_EQ(matched, (std::vector<qint64>{1}));

    // A new delivery is searched by its own names only, none is searched after the list
    // went away.
    std::vector<CounterProduct> next(products.begin() + 2, products.end());
    next[0].name = u"Sugar"_s;
    grid.setProducts(&next);
    grid.setFilter(u"e"_s);
    EXPECT_EQ(shown(), (QList<qint64>{4, 5}));
    grid.setFilter(u"su"_s);
    EXPECT_EQ(shown(), QList<qint64>{3});
    grid.setProducts(nullptr);
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_TRUE(grid.matchesFor(u"su"_s).empty());
}

// --- readers ------------------------------------------------------------------------

TEST(PosReaders, LenientAmountsDefaultsAndFixedKinds)
{
    const FastBillingResult bare = FastBillingResult::fromJson(parsed(R"({"invoiceNumber":"POS-1","totalAmount":"99.5"})"));
    EXPECT_EQ(bare.invoiceNumber, u"POS-1"_s);
    EXPECT_EQ(bare.totalAmount, 99.5);
    EXPECT_EQ(bare.tendered + bare.change + bare.advance, 0);
    EXPECT_EQ(bare.loyaltyEarned, 0);
    const FastBillingResult full = FastBillingResult::fromJson(
        parsed(R"({"payment":{"tendered":500,"change":"50","advance":null},"loyalty":{"earned":4.9}})"));
    EXPECT_EQ(full.tendered, 500);
    EXPECT_EQ(full.change, 50);
    EXPECT_EQ(full.loyaltyEarned, 4);

    struct RefundCase {
        const char* json;
        double refund;
    };
    for (const RefundCase c : {RefundCase{R"({"refund":30,"cashRefund":20})", 30}, RefundCase{R"({"cashRefund":20})", 20},
             RefundCase{R"({"refund":null,"cashRefund":20})", 20}, RefundCase{R"({})", 0},
             RefundCase{R"({"refund":"12.5"})", 12.5}})
        EXPECT_EQ(PosReturnResult::fromJson(parsed(c.json)).refund, c.refund) << c.json;

    const ZReport z = ZReport::fromJson(parsed(R"({"invoiceCount":3,"totalSales":"1500","paymentBreakdown":{"cash":"100","bkash":50},
        "rows":[{"invoiceNumber":"A","totalAmount":10},7,{"invoiceNumber":"B","customerName":"Rahim"}]})"));
    EXPECT_EQ(z.invoiceCount, 3);
    EXPECT_EQ(z.totalSales, 1500);
    ASSERT_EQ(z.paymentBreakdown.size(), 2);
    EXPECT_EQ(z.paymentBreakdown.at(1), (QPair<QString, double>{u"cash"_s, 100}));
    ASSERT_EQ(z.rows.size(), 2u);
    EXPECT_EQ(z.rows[0].customerName, QString()); // named by the screen, in its language
    EXPECT_EQ(z.rows[1].customerName, u"Rahim"_s);

    const LookedUpSale sale = LookedUpSale::fromJson(parsed(R"({"invoiceNumber":"A","contactId":null,
        "items":[{"description":"Tea","quantitySold":"3","unitPrice":100,"vatRate":15},"x"]})"));
    EXPECT_FALSE(sale.contactId);
    ASSERT_EQ(sale.items.size(), 1u);
    EXPECT_EQ(sale.items[0].quantitySold, 3);

    for (const char* bad : {R"({"invoiceNumber":5})", R"({"payment":"none"})", R"({"loyalty":{"earned":"4"}})", R"({"id":3})"})
        EXPECT_THROW(FastBillingResult::fromJson(parsed(bad)), JsonFormatError) << bad;
    EXPECT_THROW(ZReport::fromJson(parsed(R"({"rows":{}})")), JsonFormatError);
    EXPECT_THROW(LookedUpSale::fromJson(parsed(R"({"contactId":12})")), JsonFormatError);
}

// The full Z report reads the server's count leniently, and a count no day has (a broken
// answer) is held at the largest count, never wrapped into a negative one.
TEST_F(PosTest, TheFullZReportsCountIsReadWithinItsType)
{
    struct CountCase {
        const char* json;
        qint64 count;
    };
    for (const CountCase c : {CountCase{R"({"invoiceCount":3})", 3}, CountCase{R"({"invoiceCount":"4"})", 4},
             CountCase{R"({"invoiceCount":5.9})", 5}, CountCase{R"({})", 0},
             CountCase{R"({"invoiceCount":1e19})", std::numeric_limits<qint64>::max()},
             CountCase{R"({"invoiceCount":-1e30})", std::numeric_limits<qint64>::min()}})
        EXPECT_EQ(ZReportFigures::of(parsed(c.json), {}).invoiceCount, c.count) << c.json;
}

TEST_F(PosTest, WrappedAndBareAnswersReadTheSameAndTheLookUpPathIsOneSegment)
{
    const QJsonObject report = parsed(R"({"invoiceCount":2,"totalSales":300,"totalPaid":250,"totalVat":12,"rows":[]})");
    server.on("GET", "/api/sales/pos/z-report",
        std::vector<ScriptedResponse>{ScriptedResponse::json(QJsonObject{{u"data"_s, report}}), ScriptedResponse::json(report)});
    const ZReport wrapped = wait(repo().fetchZReport(u"2026-12-16"_s));
    const ZReport bare = wait(repo().fetchZReport(u"2026-12-16"_s));
    EXPECT_EQ(wrapped.totalSales, bare.totalSales);
    EXPECT_EQ(wrapped.invoiceCount, 2);
    EXPECT_EQ(server.requestsTo("GET", "/api/sales/pos/z-report").at(0).param("date"), u"2026-12-16"_s);

    server.on("GET", "/api/pos/sale/A%201", ScriptedResponse::json(parsed(R"({"data":{"invoiceNumber":"A 1","items":[]}})")));
    EXPECT_EQ(wait(repo().lookupSale(u" A 1 "_s)).invoiceNumber, u"A 1"_s);
    EXPECT_EQ(server.requests().back().rawPath, "/api/pos/sale/A%201");
    for (const char* refused : {"  ", ".", ".."})
        EXPECT_THROW(wait(repo().lookupSale(QString::fromLatin1(refused))), std::invalid_argument) << refused;

    server.on("POST", "/api/pos/return", ScriptedResponse::json(QJsonArray{}));
    EXPECT_THROW(wait(repo().postReturn(u"r"_s, PosReturnRequest{})), JsonFormatError);
}

// --- checkout -----------------------------------------------------------------------

TEST_F(PosTest, AnAnswerLostAfterTheCommitIsSettledByPayingAgain)
{
    CartNotifier& cart = cartProvider();
    cart.addProduct(product(1, u"Tea"_s, 120, u"prd-1"_s));
    cart.addProduct(product(2, u"Biscuit"_s, 35.5));
    const auto byId = [](qint64 id) { return id == 1 ? std::optional<QString>(u"prd-1"_s) : std::nullopt; };
    const FastBillingRequest request = CounterCheckout::requestFor(cart.state(), byId, {{{u"cash"_s, 200}}, false});
    standIn.inject({"POST", "/sales/fast-billing", 0, {}, 0, true, 1});
    EXPECT_THROW(wait(CounterCheckout::run(&posOnlineRepositoryProvider(), &cart, request)), ApiError);
    EXPECT_EQ(cart.itemCount(), 2);
    EXPECT_FALSE(cart.checkoutRunning());
    EXPECT_TRUE(cart.saleInDoubt());
    EXPECT_EQ(posInvoices(), 1); // the server committed it

    const FastBillingResult done = wait(CounterCheckout::run(&posOnlineRepositoryProvider(), &cart, request)).result;
    EXPECT_EQ(posInvoices(), 1);
    EXPECT_EQ(done.invoiceNumber, u"POS-00001"_s);
    EXPECT_DOUBLE_EQ(done.totalAmount, 155.5);
    EXPECT_DOUBLE_EQ(done.change, 44.5);
    EXPECT_EQ(cart.itemCount(), 0);
    EXPECT_FALSE(cart.saleInDoubt());
    const auto sent = sales();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json().object().value(u"clientRequestId"_s), sent[1].json().object().value(u"clientRequestId"_s));
    const QJsonArray items = sent[0].json().object().value(u"items"_s).toArray();
    EXPECT_EQ(items.at(0).toObject().value(u"productId"_s).toString(), u"prd-1"_s);
    EXPECT_FALSE(items.at(1).toObject().contains(u"productId"_s));
}

// A bill discount is spread over the lines before VAT, by the cart and by the server
// alike: a sale paid at the cart's total is stored paid with nothing due, and the
// change the payment dialog shows for a tender is the change the server stored, to the
// paisa.
TEST_F(PosTest, ASaleWithDiscountAndVatPaidInFullIsStoredPaidAtTheCartsTotal)
{
    LanguageScope en(u"en"_s);
    struct Line {
        double price, vat, qty;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;
        double discount;
        double tendered; // 0: the dialog's start text, the total itself
        double total;    // the cart's and the stored total, to the paisa
        double offer = 0; // percent off the first line's product (a rice-only offer)
    };
    const Case cases[] = {
        {"discount meets VAT", {{100, 15, 1}, {300, 0, 1}}, 40, 0, 373.5},
        {"change to the paisa", {{100, 15, 1}, {300, 0, 1}}, 40, 500, 373.5},
        {"a total of four decimals", {{49.99, 7.5, 2}, {185.5, 15, 1}, {12.25, 0, 3}}, 17.3, 500, 0},
        // The offer lowers its own product's line; the hand discount is spread over all.
        {"a one-product offer beside VAT", {{62.5, 0, 5}, {46.5, 15, 2}}, 0, 500, 0, 8},
        {"an offer and a discount", {{62.5, 5, 5}, {46.5, 15, 2}}, 12.5, 500, 0, 8},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.offer > 0)
            resetCartForTests(std::make_unique<OfferPricing>(1, c.offer));
        else
            resetCartForTests();
        CartNotifier& cart = cartProvider();
        qint64 id = 0;
        for (const Line& l : c.lines) {
            ++id;
            Product p = product(id, u"P%1"_s.arg(id), l.price, u"prd-%1"_s.arg(id));
            p.vatRate = l.vat;
            cart.addProduct(p);
            cart.updateQuantity(id, l.qty);
        }
        cart.setDiscount(c.discount);
        EXPECT_EQ(cart.state().promoDiscount() > 0, c.offer > 0);
        const double cartTotal = Rounding::halfUp(cart.state().grandTotal(), 2);
        if (c.total > 0)
            EXPECT_DOUBLE_EQ(cartTotal, c.total);
        PaymentDialogController dialog;
        dialog.setTotal(cart.state().grandTotal());
        if (c.tendered > 0)
            dialog.setAmountText(0, QString::number(c.tendered, 'f', 2));
        CounterTender tender;
        for (const QVariant& v : dialog.result())
            tender.legs.push_back({v.toMap().value(u"method"_s).toString(), v.toMap().value(u"amount"_s).toDouble()});
        const auto byId = [](qint64 id) { return std::optional<QString>(u"prd-%1"_s.arg(id)); };
        const FastBillingResult done = wait(
            CounterCheckout::run(&posOnlineRepositoryProvider(), &cart, CounterCheckout::requestFor(cart.state(), byId, tender))).result;
        ++n;
        const QJsonObject stored = [&] {
            for (const auto& r : standIn.records("/accounting/invoices"))
                if (r.body.value(u"invoiceNumber"_s).toString() == done.invoiceNumber)
                    return r.body;
            return QJsonObject{};
        }();
        EXPECT_DOUBLE_EQ(stored.value(u"totalAmount"_s).toDouble(), cartTotal);
        EXPECT_EQ(stored.value(u"status"_s).toString(), u"paid"_s);
        EXPECT_NEAR(stored.value(u"totalAmount"_s).toDouble() - stored.value(u"paidAmount"_s).toDouble(), 0, 1e-9);
        EXPECT_DOUBLE_EQ(done.totalAmount, cartTotal);
        EXPECT_EQ(dialog.showChange(), c.tendered > 0);
        if (c.tendered > 0)
            EXPECT_EQ(dialog.changeText(), Fmt::amount(done.change));
        else
            EXPECT_EQ(done.change, 0);
    }
    EXPECT_EQ(posInvoices(), n);
}

// A promotion of one product lowers that product's line alone: the other lines keep
// their whole price as their VAT base, in the cart, in the request (the line carries its
// own discount, the bill only the rest) and in what the server stores.
TEST_F(PosTest, AProductsPromotionLowersOnlyThatLinesVatBase)
{
    resetCartForTests(std::make_unique<OfferPricing>(1, 10));
    CartNotifier& cart = cartProvider();
    Product rice = product(1, u"Miniket rice"_s, 190, u"prd-1"_s);
    Product cleaner = product(2, u"Floor Cleaner"_s, 140, u"prd-2"_s);
    cleaner.vatRate = 15;
    cart.addProduct(rice);
    cart.addProduct(cleaner);
    // Rice 190 less its 10 % (19.00), VAT free; the cleaner 140 at 15 %: 21.00 of VAT.
    EXPECT_DOUBLE_EQ(cart.state().promoDiscount(), 19);
    EXPECT_DOUBLE_EQ(Rounding::halfUp(cart.state().vatAmount(), 2), 21);
    EXPECT_DOUBLE_EQ(Rounding::halfUp(cart.state().grandTotal(), 2), 332);
    const std::vector<double> pct = CartState::lineDiscountPercents(cart.state().items(), cart.state().promoDiscount());
    EXPECT_DOUBLE_EQ(pct.at(0), 10);
    EXPECT_DOUBLE_EQ(pct.at(1), 0);
    // A hand discount beside it is spread over what both lines have left after their own
    // offers (rice 171, the cleaner 140): the cleaner takes 33 x 140 / 311 = 14.8553.
    cart.setDiscount(33);
    EXPECT_NEAR(cart.state().vatAmount(), (140 - 14.8553) * 0.15, 1e-4);
    cart.setDiscount(0);

    const auto byId = [](qint64 id) { return std::optional<QString>(u"prd-%1"_s.arg(id)); };
    const FastBillingRequest request = CounterCheckout::requestFor(cart.state(), byId, CounterTender{{{u"cash"_s, 500}}, false});
    EXPECT_FALSE(request.discount.has_value()) << "the offer goes with its line, not with the bill";
    const QJsonObject body = PosOnlineRepository::fastBillingBody(u"id"_s, request);
    EXPECT_DOUBLE_EQ(body.value(u"items"_s).toArray().at(0).toObject().value(u"discount"_s).toDouble(), 19);
    EXPECT_FALSE(body.value(u"items"_s).toArray().at(1).toObject().contains(u"discount"_s));
    const FastBillingResult done = wait(CounterCheckout::run(&posOnlineRepositoryProvider(), &cart, request)).result;
    EXPECT_DOUBLE_EQ(done.totalAmount, 332);
    for (const auto& r : standIn.records("/accounting/invoices"))
        if (r.body.value(u"invoiceNumber"_s).toString() == done.invoiceNumber)
            EXPECT_DOUBLE_EQ(r.body.value(u"vatAmount"_s).toDouble(), 21);
}

// The day-end report's rows per method are what the drawer and the wallets kept: the
// change handed back comes out of the cash (out of the last tender when none was cash),
// and a purchase of the day is no sale.
TEST_F(PosTest, TheZReportCountsTheMoneyKeptNotTheMoneyHandedOver)
{
    struct Case {
        const char* what;
        std::vector<FastBillingPaymentLeg> legs;
        QList<QPair<QString, double>> kept;
    };
    const Case cases[] = {
        {"cash with change", {{u"cash"_s, 500}}, {{u"cash"_s, 330.4}}},
        {"split with change", {{u"bkash"_s, 200}, {u"cash"_s, 200}}, {{u"bkash"_s, 200}, {u"cash"_s, 130.4}}},
        {"no cash, change off the last", {{u"card"_s, 300}, {u"bkash"_s, 100}}, {{u"bkash"_s, 30.4}, {u"card"_s, 300}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FastBillingRequest sale;
        sale.items.push_back(FastBillingItem{u"prd-1"_s, u"Soap"_s, 1, 330.4, 0});
        sale.payments = c.legs;
        const FastBillingResult done = wait(repo().createFastBilling(u"z-%1"_s.arg(++n), sale));
        ASSERT_DOUBLE_EQ(done.totalAmount, 330.4);
        for (const auto& r : standIn.records("/accounting/invoices"))
            if (r.body.value(u"invoiceNumber"_s).toString() == done.invoiceNumber) {
                QList<QPair<QString, double>> kept;
                const QJsonObject methods = r.body.value(u"payments"_s).toObject();
                for (auto it = methods.begin(); it != methods.end(); ++it)
                    kept.append({it.key(), it.value().toDouble()});
                EXPECT_EQ(kept, c.kept);
            }
    }
    standIn.seedRecord("/accounting/invoices", "pur-z",
        QJsonObject{{u"invoiceType"_s, u"purchase"_s}, {u"invoiceNumber"_s, u"PUR-Z"_s}, {u"totalAmount"_s, 900},
            {u"paidAmount"_s, 900}, {u"status"_s, u"paid"_s}, {u"invoiceDate"_s, BusinessDay::today().toString(Qt::ISODate)}});
    const ZReport z = wait(repo().fetchZReport(BusinessDay::today().toString(Qt::ISODate))); // the shop's today
    EXPECT_EQ(z.invoiceCount, 3);
    EXPECT_DOUBLE_EQ(z.totalSales, 991.2);
    auto all = z.paymentBreakdown;
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].first, u"bkash"_s);
    EXPECT_NEAR(all[0].second, 230.4, 1e-9);
    EXPECT_NEAR(all[1].second, 300, 1e-9);
    EXPECT_NEAR(all[2].second, 460.8, 1e-9) << "the cash kept, not the 700 handed over";
}

// Money kept beyond the total is the customer's advance: the sale is paid at its total
// and the customer's due falls by the rest.
TEST_F(PosTest, AnAdvanceKeptAtTheCounterLowersTheCustomersDue)
{
    standIn.seedRecord("/accounting/contacts", "cus-1", QJsonObject{{u"name"_s, u"Karim"_s}, {u"contactType"_s, u"customer"_s}});
    FastBillingRequest sale;
    sale.customerId = u"cus-1"_s;
    sale.items.push_back(FastBillingItem{u"prd-1"_s, u"Soap"_s, 1, 330.4, 0});
    sale.payments = {{u"cash"_s, 500}};
    sale.keepExcessAsAdvance = true;
    const FastBillingResult done = wait(repo().createFastBilling(u"adv-1"_s, sale));
    EXPECT_NEAR(done.advance, 169.6, 1e-9);
    EXPECT_NEAR(done.change, 0, 1e-9);
    const QJsonObject summary
        = ApiClient::unwrap(wait(ApiClient::instance().getData(u"/accounting/contacts/cus-1/summary"_s))).toObject();
    EXPECT_NEAR(summary.value(u"outstandingBalance"_s).toDouble(), -169.6, 1e-9) << "the advance is nowhere";
}

// A sale whose answer was lost locks the cart: a changed cart or other tenders cannot
// leave it, the retry is the request sent then (id, lines and tenders), the server ends
// with one sale of what was sent, and what the screen shows is what the server stored.
// The next sale of the same lines is a new one.
TEST_F(PosTest, ASaleInDoubtLocksTheCartAndIsRetriedAsItWasSent)
{
    CartNotifier& cart = cartProvider();
    const auto none = [](qint64) { return std::optional<QString>(); };
    struct Fault {
        const char* what;
        SyncStandIn::Fault fault;
        int committed;
    };
    const std::vector<Fault> faults{
        {"answer dropped after the commit", {"POST", "/sales/fast-billing", 0, {}, 0, true, 1}, 1},
        {"503 before anything was done", {"POST", "/sales/fast-billing", 503, QJsonObject{{u"message"_s, u"busy"_s}}, 0, false, 1}, 0},
    };
    int before = 0;
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        cart.addProduct(product(1, u"Tea"_s, 100));
        cart.addProduct(product(3, u"Salt"_s, 300));
        standIn.inject(f.fault);
        EXPECT_THROW(wait(CounterCheckout::run(&posOnlineRepositoryProvider(), &cart,
                         CounterCheckout::requestFor(cart.state(), none, {{{u"cash"_s, 500}}, false}))),
            ApiError);
        EXPECT_EQ(posInvoices(), before + f.committed);
        ASSERT_TRUE(cart.saleInDoubt());
        const int lines = cart.itemCount();
        cart.addProduct(product(2, u"Sugar"_s, 135));
        cart.updateQuantity(1, 5);
        cart.clearCart();
        cart.setDiscount(10);
        EXPECT_EQ(cart.itemCount(), lines);
        EXPECT_EQ(cart.discount(), 0);

        // Paid again by card: the cash first sent is what goes, and what is shown.
        const CounterCheckout::CounterSale done = wait(CounterCheckout::run(&posOnlineRepositoryProvider(), &cart,
            CounterCheckout::requestFor(cart.state(), none, {{{u"card"_s, 400}}, false})));
        EXPECT_TRUE(done.resent);
        EXPECT_FALSE(done.answersAnother);
        EXPECT_EQ(posInvoices(), ++before);
        EXPECT_FALSE(cart.saleInDoubt());
        EXPECT_EQ(cart.itemCount(), 0);
        const QVariantMap shown = FastBillingController::saleMap(done.result);
        EXPECT_DOUBLE_EQ(shown.value(u"tendered"_s).toDouble(), 500);
        EXPECT_DOUBLE_EQ(shown.value(u"change"_s).toDouble(), 500 - done.result.totalAmount);
        const auto sent = sales();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[sent.size() - 1].json().object(), sent[sent.size() - 2].json().object());
    }
    // The one document of each attempt holds what was sent: the cash leg (what it kept
    // of the 500 handed over), Tea and Salt.
    for (const auto& r : standIn.records("/accounting/invoices")) {
        if (r.body.value(u"source"_s).toString() != u"pos"_s)
            continue;
        EXPECT_EQ(r.body.value(u"payments"_s).toObject(),
            (QJsonObject{{u"cash"_s, std::min(500.0, r.body.value(u"totalAmount"_s).toDouble())}}));
        EXPECT_EQ(r.body.value(u"items"_s).toArray().size(), 2);
    }
    // The next customer's sale of the same lines is another sale.
    cart.addProduct(product(1, u"Tea"_s, 100));
    wait(CounterCheckout::run(&posOnlineRepositoryProvider(), &cart,
        CounterCheckout::requestFor(cart.state(), none, {{{u"cash"_s, 100}}, false})));
    EXPECT_EQ(posInvoices(), 3);
    const auto sent = sales();
    EXPECT_NE(sent.back().json().object().value(u"clientRequestId"_s), sent[0].json().object().value(u"clientRequestId"_s));
}

// A counter sale whose session ends while it is made sure of in the file (a sign-out,
// another sign-in, a switch) never goes under the next session's token: nothing reaches
// the server, the cart keeps its line and is not locked in doubt, and the next Pay is a
// new sale with an id of its own.
TEST_F(PosTest, ASaleWhoseSessionEndsBeforeItGoesIsNotSentAndLeavesTheCartFree)
{
    CartNotifier& cart = cartProvider();
    cart.addProduct(product(1, u"Tea"_s, 120, u"prd-1"_s));
    const auto byId = [](qint64 id) { return id == 1 ? std::optional<QString>(u"prd-1"_s) : std::nullopt; };
    const FastBillingRequest request = CounterCheckout::requestFor(cart.state(), byId, {{{u"cash"_s, 200}}, false});
    auto paying = CounterCheckout::run(&posOnlineRepositoryProvider(), &cart, request);
    ScopeTicket::endSession(); // while the sale is made sure of in the file
    EXPECT_THROW(wait(std::move(paying)), ScopeEnded);
    EXPECT_TRUE(sales().empty());
    EXPECT_EQ(posInvoices(), 0);
    EXPECT_FALSE(cart.checkoutRunning());
    EXPECT_FALSE(cart.saleInDoubt());
    EXPECT_EQ(cart.itemCount(), 1);

    const CounterCheckout::CounterSale done = wait(CounterCheckout::run(&posOnlineRepositoryProvider(), &cart,
        CounterCheckout::requestFor(cart.state(), byId, {{{u"card"_s, 150}}, false})));
    EXPECT_FALSE(done.resent);
    EXPECT_EQ(posInvoices(), 1);
    ASSERT_EQ(sales().size(), 1u);
    EXPECT_EQ(sales()[0].json().object().value(u"payments"_s).toArray().at(0).toObject().value(u"method"_s).toString(),
        u"card"_s);
    EXPECT_EQ(cart.itemCount(), 0);
}

// The same on the counter's Pay: the sale never went, so the counter says nothing of it
// (no "Error: ..." under the next session) and takes the next Pay. Pay reads the cart's
// stock for its expiry first; the gate goes on the worker behind that read, so the sale
// waits at it for the file when the session ends.
TEST_F(PosTest, ThePayWhoseSessionEndsBeforeTheSaleGoesSaysNothing)
{
    productRow(u"Tea"_s, 120, u"prd-1"_s);
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return ctl.productsReady() && ctl.grid()->rowCount() == 1; }));
    ctl.addProduct(ctl.grid()->data(ctl.grid()->index(0), CounterProductGrid::LocalIdRole).toLongLong());
    QStringList told;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { told << text; });
    QList<QVariantMap> completed;
    QObject::connect(&ctl, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { completed << m; });

    auto paying = ctl.payNow({{{u"cash"_s, 120}}, false});
    {
        WorkerGate gate(database);
        ASSERT_TRUE(spinUntil([] { return MoneyWrites::held(CartNotifier::saleKey()).has_value(); }));
        ScopeTicket::endSession();
    }
    EXPECT_NO_THROW(wait(std::move(paying)));
    EXPECT_TRUE(told.isEmpty()) << told.join(u" | "_s).toStdString();
    EXPECT_TRUE(ctl.errorText().isEmpty()) << ctl.errorText().toStdString();
    EXPECT_FALSE(ctl.busy());
    EXPECT_TRUE(sales().empty());
    EXPECT_FALSE(ctl.saleInDoubt());
    EXPECT_TRUE(completed.isEmpty());
    EXPECT_EQ(cartProvider().itemCount(), 1);

    wait(ctl.payNow({{{u"card"_s, 120}}, false}));
    EXPECT_EQ(completed.size(), 1);
    ASSERT_EQ(sales().size(), 1u);
    EXPECT_EQ(sales()[0].json().object().value(u"payments"_s).toArray().at(0).toObject().value(u"method"_s).toString(),
        u"card"_s);
}

TEST_F(PosTest, EveryChangeOfTheCartStartsANewRevisionAndNothingElseDoes)
{
    CartNotifier& cart = cartProvider();
    Customer karim;
    karim.id = 7;
    karim.name = u"Karim"_s;
    struct Step {
        const char* what;
        std::function<void()> act;
        bool newId;
    };
    const std::vector<Step> steps{
        {"a line", [&] { cart.addProduct(product(1, u"Tea"_s, 100)); }, true},
        {"a quantity", [&] { cart.updateQuantity(1, 3); }, true},
        {"the same quantity", [&] { cart.updateQuantity(1, 3); }, false},
        {"a price", [&] { cart.updateUnitPrice(1, 90); }, true},
        {"a customer", [&] { cart.setCustomer(karim); }, true},
        {"the same customer", [&] { cart.setCustomer(karim); }, false},
        {"a discount", [&] { cart.setDiscount(5); }, true},
        {"a line removed", [&] { cart.removeProduct(1); }, true},
        {"cleared", [&] { cart.clearCart(); }, true},
        {"cleared again", [&] { cart.clearCart(); }, true},
        {"a checkout begun and ended", [&] { cart.beginCheckout(); cart.endCheckout(); }, false},
        {"a change refused during a checkout", [&] { cart.beginCheckout(); cart.setDiscount(9); cart.endCheckout(); }, false},
    };
    for (const Step& s : steps) {
        const quint64 revision = cart.revision();
        s.act();
        EXPECT_EQ(cart.revision() != revision, s.newId) << s.what;
    }
}

// Closing the counter keeps the failed sale's id with the cart: the counter opened
// again settles it, one sale on the server.
TEST_F(PosTest, ACounterOpenedAgainRetriesTheFailedSaleUnderItsId)
{
    productRow(u"Tea"_s, 120, u"prd-1"_s);
    QList<QVariantMap> completed;
    {
        FastBillingController first;
        ASSERT_TRUE(spinUntil([&] { return !first.loading() && first.grid()->rowCount() == 1; }));
        first.addProduct(first.grid()->data(first.grid()->index(0), CounterProductGrid::LocalIdRole).toLongLong());
        standIn.inject({"POST", "/sales/fast-billing", 0, {}, 0, true, 1});
        wait(first.payNow({{{u"cash"_s, 120}}, false}));
    }
    EXPECT_EQ(posInvoices(), 1);
    FastBillingController second;
    QObject::connect(&second, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { completed << m; });
    ASSERT_TRUE(spinUntil([&] { return second.productsReady(); })); // Pay waits for the products
    wait(second.payNow({{{u"cash"_s, 200}}, false}));
    EXPECT_EQ(completed.size(), 1);
    EXPECT_EQ(posInvoices(), 1);
    const auto sent = sales();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json().object().value(u"clientRequestId"_s), sent[1].json().object().value(u"clientRequestId"_s));
}

// A counter sale in doubt after a restart: the cart is empty, and the banner names what
// went (lines and tenders); Retry now settles it, one sale.
TEST_F(PosTest, AfterARestartTheCounterNamesTheSaleInDoubtAndRetryNowSettlesIt)
{
    productRow(u"Tea"_s, 120, u"prd-1"_s);
    productRow(u"Salt"_s, 45, u"prd-2"_s);
    {
        FastBillingController first;
        ASSERT_TRUE(spinUntil([&] { return !first.loading() && first.grid()->rowCount() == 2; }));
        for (int i = 0; i < 2; ++i)
            first.addProduct(first.grid()->data(first.grid()->index(i), CounterProductGrid::LocalIdRole).toLongLong());
        standIn.inject({"POST", "/sales/fast-billing", 0, {}, 0, true, 1});
        wait(first.payNow({{{u"cash"_s, 200}}, false}));
        ASSERT_TRUE(first.saleInDoubt());
    }
    MoneyWrites::restartForTests();
    resetCartForTests();
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(cartProvider().itemCount(), 0);
    EXPECT_TRUE(ctl.saleInDoubt());
    EXPECT_TRUE(ctl.cartLocked());
    const QString text = ctl.doubtText();
    EXPECT_TRUE(text.contains(u"Tea"_s) && text.contains(u"Salt"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(Fmt::money(200))) << qPrintable(text);
    QList<QVariantMap> completed;
    QObject::connect(&ctl, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { completed << m; });
    ctl.retryNow();
    ASSERT_TRUE(spinUntil([&] { return completed.size() == 1; }));
    EXPECT_FALSE(ctl.saleInDoubt());
    EXPECT_EQ(posInvoices(), 1);
    EXPECT_DOUBLE_EQ(completed[0].value(u"tendered"_s).toDouble(), 200);
}

// The receipt of a sale in doubt settled after a restart names the goods that went with
// it, though the cart has none by then: its lines add up to what the server charged.
TEST_F(PosTest, TheReceiptOfASaleSettledAfterARestartListsWhatWasSold)
{
    const qint64 tea = productRow(u"Tea"_s, 120, u"prd-1"_s);
    const qint64 salt = productRow(u"Salt"_s, 45, u"prd-2"_s);
    CartNotifier& cart = cartProvider();
    cart.addItemWithDetails(product(tea, u"Tea"_s, 120, u"prd-1"_s), 2, 120);
    cart.addProduct(product(salt, u"Salt"_s, 45, u"prd-2"_s));
    const auto byId = [tea](qint64 id) { return std::optional<QString>(id == tea ? u"prd-1"_s : u"prd-2"_s); };
    standIn.inject({"POST", "/sales/fast-billing", 0, {}, 0, true, 1});
    EXPECT_ANY_THROW(wait(CounterCheckout::run(&posOnlineRepositoryProvider(), &cart,
        CounterCheckout::requestFor(cart.state(), byId, {{{u"cash"_s, 300}}, false}))));
    MoneyWrites::restartForTests();
    resetCartForTests();
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return ctl.productsReady(); }));
    ASSERT_TRUE(ctl.saleInDoubt());
    ASSERT_EQ(cartProvider().itemCount(), 0);
    QList<QVariantMap> completed;
    QObject::connect(&ctl, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { completed << m; });
    ctl.retryNow();
    ASSERT_TRUE(spinUntil([&] { return completed.size() == 1; }));
    const QVariantList lines = completed[0].value(u"lines"_s).toList();
    ASSERT_EQ(lines.size(), 2);
    double sum = 0;
    QStringList names;
    for (const QVariant& v : lines) {
        names << v.toMap().value(u"name"_s).toString();
        sum += v.toMap().value(u"total"_s).toDouble();
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Salt"_s, u"Tea"_s}));
    EXPECT_DOUBLE_EQ(sum, 285);
    EXPECT_DOUBLE_EQ(completed[0].value(u"total"_s).toDouble(), 285);
    const auto rows = FastBillingController::receiptRows(completed[0]);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.first.startsWith(u"Tea x"_s); }));
}

// The shared cart holds the lines of a sale sent from the sale form whose answer was
// lost: the counter locks it and says why, Pay does not sell those lines a second time,
// and Retry now settles that sale as it went.
TEST_F(PosTest, TheCounterLocksAndSettlesTheSaleFormsSaleInDoubt)
{
    const qint64 tea = productRow(u"Tea"_s, 120, u"prd-1"_s);
    CartNotifier& cart = cartProvider();
    cart.addProduct(product(tea, u"Tea"_s, 120, u"prd-1"_s));
    sendTheFormsTeaSaleAndLoseItsAnswer();
    ASSERT_TRUE(MoneyWrites::inDoubt(CartNotifier::formSaleKey()));

    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    EXPECT_TRUE(ctl.formSaleInDoubt());
    EXPECT_TRUE(ctl.cartLocked());
    EXPECT_TRUE(ctl.doubtText().contains(u"Tea"_s)) << qPrintable(ctl.doubtText());
    QStringList notices;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { notices << text; });
    wait(ctl.payNow({{{u"cash"_s, 120}}, false}));
    EXPECT_TRUE(sales().empty()) << "the form's lines are not sold again at the counter";
    EXPECT_FALSE(notices.isEmpty());

    ctl.retryNow();
    ASSERT_TRUE(spinUntil([&] { return !MoneyWrites::inDoubt(CartNotifier::formSaleKey()) && !ctl.busy(); }));
    EXPECT_FALSE(ctl.cartLocked());
    EXPECT_EQ(cart.itemCount(), 0);
    const auto sent = server.requestsTo("POST", "/api/accounting/invoices/quick-sale");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json().object(), sent[1].json().object());
    int quick = 0;
    for (const auto& r : standIn.records("/accounting/invoices"))
        quick += r.body.value(u"source"_s).toString() != u"pos"_s;
    EXPECT_EQ(quick, 1);
}

// While the counter holds the lines of a sale form's sale in doubt, hold and recall do
// nothing: the held sales stay as they were and the lines stay in hand (parked as well,
// they could be recalled and sold twice; a recall would drop its held sale for nothing).
TEST_F(PosTest, HoldAndRecallLeaveTheHeldSalesAloneWhileTheFormsSaleIsInDoubt)
{
    const qint64 tea = productRow(u"Tea"_s, 120, u"prd-1"_s);
    const qint64 salt = productRow(u"Salt"_s, 30, u"prd-2"_s);
    CartNotifier& cart = cartProvider();
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return ctl.productsReady(); }));
    cart.addProduct(product(salt, u"Salt"_s, 30, u"prd-2"_s));
    ctl.hold();
    const QVariantList held = ctl.heldSales();
    ASSERT_EQ(held.size(), 1);
    const QString key = held[0].toMap().value(u"key"_s).toString();

    cart.addProduct(product(tea, u"Tea"_s, 120, u"prd-1"_s));
    sendTheFormsTeaSaleAndLoseItsAnswer();
    ASSERT_TRUE(ctl.formSaleInDoubt());

    ctl.hold();
    ctl.recall(key);
    const HeldCartsStore::Loaded after = HeldCartsStore::load();
    ASSERT_EQ(after.carts.size(), 1u);
    EXPECT_EQ(after.carts[0].key, key);
    ASSERT_EQ(cart.state().items().size(), 1u);
    EXPECT_EQ(cart.state().items()[0].name, u"Tea"_s);
}

// The counter never sells past the expiry date by itself: stock batches and the
// pharmacy's medicine batches expiring yesterday and today are expired, tomorrow's is
// not; only when the shop's settings allow it does such a sale go, with a warning.
TEST_F(PosTest, TheCounterRefusesStockPastItsExpiryUnlessTheShopAllowsIt)
{
    // A batch sells through the end of its expiry day: today's is in date.
    const QDate today = BusinessDay::dayOf(Platform::clock().now());
    const auto at = [&](int days) { return QDateTime(today.addDays(days), QTime(0, 0)).toSecsSinceEpoch(); };
    struct Stock {
        const char* table; // "batches" or "pharmacy_batches"
        int days;
        double qty;
    };
    struct Case {
        const char* name;
        std::vector<Stock> stock;
        double sold;
        bool allowed;
        const char* named; // the batch the refusal or the warning names, or empty
        bool sent;
    };
    const Case cases[] = {
        {"tomorrow_covers", {{"batches", -1, 5}, {"batches", 1, 5}}, 2, false, "", true},
        {"today_still_sells", {{"batches", -1, 5}, {"batches", 0, 5}}, 5, false, "", true},
        {"more_than_today_holds", {{"batches", -1, 5}, {"batches", 0, 5}}, 6, false, "B-1", false},
        {"more_than_tomorrow_holds", {{"batches", -1, 5}, {"batches", 1, 1}}, 2, false, "B-1", false},
        {"medicine_expired_yesterday", {{"pharmacy_batches", -1, 10}}, 1, false, "B-1", false},
        {"medicine_tomorrow", {{"pharmacy_batches", -1, 10}, {"pharmacy_batches", 1, 10}}, 3, false, "", true},
        {"shop_sells_expired", {{"batches", -1, 5}}, 1, true, "B-1", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString remote = u"prd-x%1"_s.arg(++n);
        const qint64 napa = productRow(u"Napa"_s, 10, remote);
        for (const Stock& s : c.stock) {
            const QString number = u"B%1"_s.arg(s.days);
            if (QByteArray(s.table) == "batches")
                sql(u"INSERT INTO batches (product_id, batch_number, expiry_date, received_qty, current_qty) VALUES (?, ?, ?, ?, ?)"_s,
                    {napa, number, at(s.days), s.qty, s.qty});
            else
                sql(u"INSERT INTO pharmacy_batches (product_id, product_name, batch_number, expiry_date, quantity, received_quantity) "
                    u"VALUES (?, 'Napa', ?, ?, ?, ?)"_s,
                    {napa, number, at(s.days), s.qty, s.qty});
        }
        standIn.setSettings(QJsonObject{{u"transactionSettings"_s, QJsonObject{{u"allowExpiredSale"_s, c.allowed}}}});
        FastBillingController ctl;
        ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
        CartNotifier& cart = cartProvider();
        cart.clearCart();
        cart.addProduct(product(napa, u"Napa"_s, 10, remote));
        cart.updateQuantity(napa, c.sold);
        QStringList notices;
        QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { notices << text; });
        const size_t before = sales().size();
        wait(ctl.payNow({{{u"cash"_s, 10 * c.sold}}, false}));
        EXPECT_EQ(sales().size() - before, c.sent ? 1u : 0u) << c.name;
        const QString named = QString::fromLatin1(c.named);
        if (named.isEmpty()) {
            EXPECT_TRUE(notices.filter(u"B-"_s).isEmpty() && notices.filter(u"B0"_s).isEmpty()) << c.name;
        } else {
            ASSERT_FALSE(notices.isEmpty()) << c.name;
            EXPECT_TRUE(notices.first().contains(named)) << c.name << ": " << notices.first().toStdString();
        }
        EXPECT_EQ(cart.itemCount(), c.sent ? 0 : 1) << c.name << ": a refused sale keeps its cart";
        if (!c.sent)
            EXPECT_FALSE(ctl.busy()) << c.name << ": the counter is free again";
        cart.clearCart();
    }
}

// With the server's settings out of reach, in-date stock sells without asking for them,
// and expired stock is refused with the reason (the shop's leave to sell it unknown).
TEST_F(PosTest, WithoutTheShopsSettingsInDateStockSellsAndExpiredStockIsRefused)
{
    const QDate today = Platform::clock().now().date();
    const auto at = [&](int days) { return QDateTime(today.addDays(days), QTime(0, 0)).toSecsSinceEpoch(); };
    standIn.inject({"GET", "/settings", 503, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 1000});
    struct Case {
        int days;
        bool sent;
    } cases[] = {{1, true}, {-1, false}};
    int n = 0;
    for (const Case& c : cases) {
        const QString remote = u"prd-away%1"_s.arg(++n);
        const qint64 napa = productRow(u"Napa"_s, 10, remote);
        sql(u"INSERT INTO batches (product_id, batch_number, expiry_date, received_qty, current_qty) VALUES (?, 'LOT-7', ?, 5, 5)"_s,
            {napa, at(c.days)});
        FastBillingController ctl;
        ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
        CartNotifier& cart = cartProvider();
        cart.clearCart();
        cart.addProduct(product(napa, u"Napa"_s, 10, remote));
        QStringList notices;
        QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { notices << text; });
        const size_t before = sales().size();
        const size_t asked = server.requestsTo("GET", "/api/settings").size();
        wait(ctl.payNow({{{u"cash"_s, 10}}, false}));
        EXPECT_EQ(sales().size() - before, c.sent ? 1u : 0u) << c.days;
        if (c.sent) {
            EXPECT_EQ(server.requestsTo("GET", "/api/settings").size(), asked) << "in-date stock waits on no settings";
        } else {
            ASSERT_FALSE(notices.isEmpty());
            EXPECT_TRUE(notices.first().contains(u"LOT-7"_s)) << notices.first().toStdString();
            EXPECT_FALSE(ctl.busy());
        }
        cart.clearCart();
    }
}

// The receipt of a finished sale names the shop and the time and lists the lines sold
// with their VAT, beside the stored figures; the printed summary carries the same.
TEST_F(PosTest, TheReceiptOfASaleShowsTheShopTheLinesAndTheirVat)
{
    LanguageScope en(u"en"_s);
    sql(u"UPDATE app_settings SET company_name = 'Karim Store' WHERE id = 1"_s);
    const qint64 tea = productRow(u"Tea"_s, 120, u"prd-1"_s);
    productRow(u"Salt"_s, 40, u"prd-2"_s);
    sql(u"UPDATE products SET vat_rate = 5 WHERE id = ?"_s, {tea});
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    QList<QVariantMap> completed;
    QObject::connect(&ctl, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { completed << m; });
    ctl.setSearchText(u"tea"_s);
    ASSERT_TRUE(ctl.submitSearch());
    ctl.setSearchText(u"salt"_s);
    ASSERT_TRUE(ctl.submitSearch());
    ctl.increase(tea);
    wait(ctl.payNow({{{u"cash"_s, 500}}, false}));
    ASSERT_EQ(completed.size(), 1);
    const QVariantMap sale = completed[0];
    EXPECT_EQ(sale.value(u"shop"_s).toString(), u"Karim Store"_s);
    EXPECT_FALSE(sale.value(u"dateText"_s).toString().isEmpty());
    const QVariantList lines = sale.value(u"lines"_s).toList();
    ASSERT_EQ(lines.size(), 2);
    double linesTotal = 0;
    for (const QVariant& l : lines)
        linesTotal += l.toMap().value(u"total"_s).toDouble();
    EXPECT_EQ(lines[0].toMap().value(u"name"_s).toString(), u"Tea"_s);
    EXPECT_DOUBLE_EQ(lines[0].toMap().value(u"quantity"_s).toDouble(), 2);
    EXPECT_DOUBLE_EQ(sale.value(u"vat"_s).toDouble(), 12);
    // The lines and their VAT add up to what the server stored.
    EXPECT_DOUBLE_EQ(linesTotal + sale.value(u"vat"_s).toDouble(), sale.value(u"total"_s).toDouble());
    const auto rows = FastBillingController::receiptRows(sale);
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0].first, u"Karim Store"_s);
    EXPECT_EQ(rows[1], (QPair<QString, QString>{u"Tea x 2"_s, u"240.00"_s}));
    EXPECT_EQ(rows[2], (QPair<QString, QString>{u"Salt x 1"_s, u"40.00"_s}));
    EXPECT_EQ(rows[3], (QPair<QString, QString>{u"VAT"_s, u"12.00"_s}));
    EXPECT_EQ(rows[4], (QPair<QString, QString>{u"Total"_s, u"292.00"_s}));
    EXPECT_EQ(rows[5], (QPair<QString, QString>{u"Tendered (Cash)"_s, u"500.00"_s})) << "one method: named beside it";
    EXPECT_EQ(rows[6], (QPair<QString, QString>{u"Change"_s, u"208.00"_s}));
}

// The printed receipt's time is the company's wall time, as the preview shows it: on a
// machine in UTC a sale at 18:30 UTC on the 17th is at 00:30 on the 18th in Dhaka.
TEST(CounterReceipt, PrintsTheCompanysDayAndTime)
{
    const test::ScopedTimeZone machine("UTC");
    LanguageScope en(u"en"_s);
    const QVariantMap sale{{u"shop"_s, u"Karim Store"_s}, {u"at"_s, QDateTime(QDate(2026, 12, 17), QTime(18, 30), Qt::UTC)},
        {u"lines"_s, QVariantList{}}, {u"total"_s, 0}};
    EXPECT_EQ(FastBillingController::receiptRows(sale).value(0), (QPair<QString, QString>{u"Karim Store"_s, u"18-12-2026 00:30"_s}));
}

// The printed receipt speaks the page's language in the page's digits, and a split
// tender lists each of its methods.
TEST(CounterReceipt, SpeaksThePagesLanguageAndNamesEachTender)
{
    const QVariantMap sale{{u"shop"_s, u"নতুন বাজার স্টোর"_s}, {u"at"_s, QDateTime(QDate(2026, 12, 17), QTime(10, 5), QTimeZone("Asia/Dhaka"))},
        {u"lines"_s, QVariantList{QVariantMap{{u"name"_s, u"চা পাতা 200 g"_s}, {u"quantity"_s, 2}, {u"total"_s, 220}}}},
        {u"discount"_s, 20}, {u"vat"_s, 30}, {u"total"_s, 1230}, {u"tendered"_s, 1300}, {u"change"_s, 70},
        {u"payments"_s, QVariantList{QVariantMap{{u"method"_s, u"cash"_s}, {u"amount"_s, 500}},
                            QVariantMap{{u"method"_s, u"bkash"_s}, {u"amount"_s, 800}}}}};
    {
        LanguageScope bn(u"bn"_s);
        const auto rows = FastBillingController::receiptRows(sale);
        EXPECT_EQ(rows, (QList<QPair<QString, QString>>{{u"নতুন বাজার স্টোর"_s, u"১৭-১২-২০২৬ ১০:০৫"_s},
                            {u"চা পাতা 200 g x ২"_s, u"২২০.০০"_s}, {u"ছাড়"_s, u"২০.০০"_s}, {u"ভ্যাট"_s, u"৩০.০০"_s},
                            {u"মোট"_s, u"১,২৩০.০০"_s}, {Localization::instance().t(u"ui_sales.pm_cash"_s), u"৫০০.০০"_s},
                            {Localization::instance().t(u"ui_sales.pm_bkash"_s), u"৮০০.০০"_s}, {u"প্রদত্ত"_s, u"১,৩০০.০০"_s},
                            {u"ফেরত"_s, u"৭০.০০"_s}}));
    }
    LanguageScope en(u"en"_s);
    const auto rows = FastBillingController::receiptRows(sale);
    EXPECT_EQ(rows.at(5), (QPair<QString, QString>{u"Cash"_s, u"500.00"_s}));
    EXPECT_EQ(rows.at(6), (QPair<QString, QString>{u"bKash"_s, u"800.00"_s}));
    EXPECT_EQ(rows.at(7), (QPair<QString, QString>{u"Tendered"_s, u"1,300.00"_s}));
}

TEST_F(PosTest, TheCounterControllerCompletesASaleAndShowsTheFailureOtherwise)
{
    productRow(u"Tea"_s, 120, u"prd-1"_s);
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    ctl.setSearchText(u"tea"_s);
    EXPECT_TRUE(ctl.submitSearch());
    EXPECT_EQ(ctl.searchText(), QString());
    QList<QVariantMap> completed;
    QStringList notices;
    QObject::connect(&ctl, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { completed << m; });
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { notices << text; });
    standIn.inject({"POST", "/sales/fast-billing", 500, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 1});
    wait(ctl.payNow({{{u"cash"_s, 200}}, false}));
    EXPECT_TRUE(completed.isEmpty());
    EXPECT_FALSE(notices.isEmpty());
    EXPECT_FALSE(ctl.busy());
    wait(ctl.payNow({{{u"cash"_s, 200}}, false}));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].value(u"change"_s).toDouble(), 80);
    EXPECT_TRUE(ctl.busy()); // until the dialog closes
    ctl.saleDialogClosed();
    EXPECT_FALSE(ctl.busy());
    EXPECT_EQ(cartProvider().itemCount(), 0);

    // The one-page summary: the thermal receipt's figures (two decimals, grouped, no
    // sign), rounded as every other output, on the paper the dialog gave.
    LanguageScope en(u"en"_s);
    wait(ctl.printReceiptNow(completed[0]));
    ASSERT_EQ(platform->printer->jobs.size(), 1);
    EXPECT_TRUE(platform->printer->jobs[0].pdf.startsWith("%PDF"));
    const auto rows = FastBillingController::receiptRows(
        {{u"total"_s, 1500}, {u"tendered"_s, 1500.5}, {u"change"_s, 0.5}});
    EXPECT_EQ(rows, (QList<QPair<QString, QString>>{{u"Total"_s, u"1,500.00"_s}, {u"Tendered"_s, u"1,500.50"_s},
                        {u"Change"_s, u"0.50"_s}}));
    const auto halves = FastBillingController::receiptRows(
        {{u"total"_s, 49.995}, {u"tendered"_s, 51}, {u"change"_s, 1.005}});
    EXPECT_EQ(halves, (QList<QPair<QString, QString>>{{u"Total"_s, u"50.00"_s}, {u"Tendered"_s, u"51.00"_s},
                          {u"Change"_s, u"1.01"_s}}));
}

// With the server taken away a Pay is refused before anything reaches it: the counter
// says the sale was not sent, nothing is in doubt and the cart stays free; Pay goes as
// a new sale once the server is back, and the server holds that one sale.
TEST_F(PosTest, ARefusedConnectionLeavesTheSaleNotSentAndTheCartFree)
{
    productRow(u"Tea"_s, 120, u"prd-1"_s);
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    ctl.setSearchText(u"tea"_s);
    ASSERT_TRUE(ctl.submitSearch());
    QList<QVariantMap> completed;
    QStringList notices;
    QObject::connect(&ctl, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { completed << m; });
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { notices << text; });

    ASSERT_TRUE(server.goAway());
    wait(ctl.payNow({{{u"cash"_s, 200}}, false}));
    EXPECT_TRUE(completed.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    const QString said = notices.first();
    EXPECT_TRUE(said.contains(Localization::instance().t(u"ui_sales.sale_not_sent"_s))) << said.toStdString();
    EXPECT_FALSE(said.contains(Localization::instance().t(u"ui_sales.sale_kept_in_doubt"_s))) << said.toStdString();
    EXPECT_TRUE(said.contains(Localization::instance().t(u"auto.no_internet_connection"_s))) << said.toStdString();
    EXPECT_FALSE(ctl.saleInDoubt());
    EXPECT_FALSE(cartProvider().saleInDoubt());
    EXPECT_FALSE(MoneyWrites::held(CartNotifier::saleKey())) << "nothing held to be sent again";
    EXPECT_FALSE(ctl.busy());
    EXPECT_EQ(cartProvider().itemCount(), 1) << "the cart keeps its line";
    ctl.setSearchText(u"tea"_s);
    EXPECT_TRUE(ctl.submitSearch()) << "and can still be changed";
    EXPECT_EQ(cartProvider().state().items().front().quantity, 2);

    ASSERT_TRUE(server.comeBack());
    wait(ctl.payNow({{{u"cash"_s, 300}}, false}));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].value(u"change"_s).toDouble(), 60);
    EXPECT_EQ(sales().size(), 1u) << "the refused Pay never reached the server";
    EXPECT_EQ(posInvoices(), 1);
    ctl.saleDialogClosed();
}

// A Pay refused at the connection is enough for the sync row to say offline (no sync run
// needs to meet the refusal first), a switch of language keeps it, and the next answer
// of the server ends it.
TEST_F(PosTest, ARefusedPayTurnsTheSyncRowOfflineUntilTheServerAnswers)
{
    productRow(u"Tea"_s, 120, u"prd-1"_s);
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    SyncController sync([this]() -> SyncService& { return *service; });
    SyncStatusController status([&]() -> SyncController& { return sync; }, [this]() -> SyncService& { return *service; },
        [] { return true; });
    sync.reportStartFailure(u"earlier words"_s);
    const QString offline = Localization::instance().t(u"sync_status.offline"_s);
    EXPECT_FALSE(status.offline());
    EXPECT_FALSE(status.summary().contains(offline)) << status.summary().toStdString();

    ctl.setSearchText(u"tea"_s);
    ASSERT_TRUE(ctl.submitSearch());
    ASSERT_TRUE(server.goAway());
    wait(ctl.payNow({{{u"cash"_s, 200}}, false}));
    EXPECT_TRUE(status.offline());
    EXPECT_TRUE(status.summary().contains(offline)) << status.summary().toStdString();
    {
        LanguageScope bn(u"bn"_s);
        EXPECT_TRUE(status.offline()) << "the switch of language drops the words, not the state";
        EXPECT_TRUE(status.summary().contains(Localization::instance().t(u"sync_status.offline"_s)));
    }

    ASSERT_TRUE(server.comeBack());
    QList<QVariantMap> completed;
    QObject::connect(&ctl, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { completed << m; });
    wait(ctl.payNow({{{u"cash"_s, 200}}, false}));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_FALSE(status.offline());
    EXPECT_FALSE(status.summary().contains(offline)) << status.summary().toStdString();
    ctl.saleDialogClosed();
}

// The one-page summary at a printer's resolution: the invoice number at 18 points and
// the rows at 11, whatever the dots per inch (at 600 a size taken twice is 8 times it).
TEST_F(PosTest, TheReceiptSummaryHasTheSameSizeAtEveryPrinterResolution)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    LanguageScope en(u"en"_s);
    FastBillingController ctl;
    const QVariantMap sale{{u"invoiceNumber"_s, u"POS-00042"_s}, {u"total"_s, 1500}, {u"tendered"_s, 2000}, {u"change"_s, 500}};
    // Kept beside the other test output to be looked at.
    const QString dir = testOutputDir();
    QDir().mkpath(dir);
    static const QRegularExpression word(
        u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"_s);
    for (const int dpi : {72, 300, 600, 1200}) {
        platform->printer->jobs.clear();
        platform->printer->resolution = dpi;
        wait(ctl.printReceiptNow(sale));
        ASSERT_EQ(platform->printer->jobs.size(), 1) << dpi;
        const QString path = dir + u"/counter_receipt_%1dpi.pdf"_s.arg(dpi);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(platform->printer->jobs[0].pdf);
        f.close();
        QProcess tool;
        tool.start(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s});
        ASSERT_TRUE(tool.waitForFinished(20000));
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        QHash<QString, QRectF> boxes;
        for (auto it = word.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            boxes.insert(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
        }
        ASSERT_TRUE(boxes.contains(u"POS-00042"_s)) << dpi << qPrintable(out);
        ASSERT_TRUE(boxes.contains(u"Total"_s) && boxes.contains(u"500.00"_s)) << dpi;
        // A word's box is its font's full height: about 1.36 times the size in points.
        EXPECT_NEAR(boxes[u"POS-00042"_s].height() / 1.36, 18, 2) << dpi;
        EXPECT_NEAR(boxes[u"Total"_s].height() / 1.36, 11, 1.5) << dpi;
        // Inside the A5 page's margins (10 points), amounts at the right margin.
        EXPECT_NEAR(boxes[u"POS-00042"_s].left(), 10, 2) << dpi;
        EXPECT_NEAR(boxes[u"500.00"_s].right(), 419.53 - 10, 3) << dpi;
    }
}

// On a roll of 58 or 80 mm a long Bengali product name sold by the thousand stays left
// of its amount in crores: the amount is read whole, never printed over.
TEST_F(PosTest, ALongNameOnANarrowRollLeavesItsAmountReadable)
{
    if (!havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    LanguageScope en(u"en"_s);
    FastBillingController ctl;
    const QString name = u"প্রিমিয়াম মিনিকেট সিদ্ধ চাল পঁচিশ কেজির বস্তা"_s;
    const QVariantMap sale{{u"invoiceNumber"_s, u"POS-00043"_s}, {u"total"_s, 123456780.0},
        {u"tendered"_s, 123456780.0}, {u"change"_s, 0},
        {u"lines"_s, QVariantList{QVariantMap{{u"name"_s, name}, {u"quantity"_s, 1000.5}, {u"total"_s, 123456780.0}}}},
        {u"payments"_s, QVariantList{QVariantMap{{u"method"_s, u"cash"_s}, {u"amount"_s, 123456780.0}}}}};
    static const QRegularExpression word(
        u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"_s);
    for (const double widthMm : {58.0, 80.0}) {
        SCOPED_TRACE(widthMm);
        platform->printer->jobs.clear();
        platform->printer->resolution = 203;
        platform->printer->pageLayout = QPageLayout(QPageSize(QSizeF(widthMm, 200), QPageSize::Millimeter),
            QPageLayout::Portrait, QMarginsF(6, 6, 6, 6), QPageLayout::Point);
        wait(ctl.printReceiptNow(sale));
        ASSERT_EQ(platform->printer->jobs.size(), 1);
        const QString out = pdfTool(u"pdftotext"_s, {u"-bbox"_s}, platform->printer->jobs[0].pdf);
        std::vector<std::pair<QString, QRectF>> words;
        for (auto it = word.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            words.emplace_back(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
        }
        // The line's amount and the total's are the same figure: both rows are checked.
        int amounts = 0;
        for (const auto& [text, box] : words) {
            if (text != u"12,34,56,780.00"_s)
                continue;
            ++amounts;
            for (const auto& [other, otherBox] : words) {
                const bool sameRow = otherBox.top() < box.bottom() - 1 && otherBox.bottom() > box.top() + 1;
                if (&other != &text && sameRow)
                    EXPECT_LE(otherBox.right(), box.left() + 0.5) << other.toStdString() << " runs into the amount";
            }
        }
        EXPECT_GE(amounts, 2) << qPrintable(out);
    }
}

// Saved to a PDF from the print dialog, the summary gives its words back to a reader
// in either language: the labels and figures each on its line, as drawn (Bengali
// labels had lost their vowel signs and conjuncts: "মাট" for "মোট", "দ (নগদ)").
TEST_F(PosTest, TheReceiptSummaryReadsBackInEitherLanguage)
{
    if (!havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    FastBillingController ctl;
    const QVariantMap sale{{u"invoiceNumber"_s, u"POS-00042"_s}, {u"total"_s, 1500}, {u"tendered"_s, 2000},
        {u"change"_s, 500}, {u"payments"_s, QVariantList{QVariantMap{{u"method"_s, u"cash"_s}, {u"amount"_s, 2000}}}}};
    for (const QString& language : {u"en"_s, u"bn"_s}) {
        LanguageScope scope(language);
        platform->printer->jobs.clear();
        platform->printer->resolution = 300;
        wait(ctl.printReceiptNow(sale));
        ASSERT_EQ(platform->printer->jobs.size(), 1) << language.toStdString();
        QStringList lines;
        for (const QString& l : pdfToText(platform->printer->jobs[0].pdf).split(u'\n'))
            if (!l.trimmed().isEmpty())
                lines << l.trimmed();
        QStringList wanted{u"POS-00042"_s};
        for (const auto& [label, amount] : FastBillingController::receiptRows(sale))
            wanted << label << amount;
        EXPECT_EQ(lines, wanted) << language.toStdString() << ": " << lines.join(u" | "_s).toStdString();
    }
}

// A basket longer than the paper holds goes on over as many pages as it needs: every
// line, the total and what was tendered reach the paper, none is painted below its edge.
// On an A5 sheet and on a 58 mm roll cut every 100 mm alike.
TEST_F(PosTest, AReceiptLongerThanItsPaperGoesOnToTheNextPage)
{
    if (!havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    LanguageScope en(u"en"_s);
    FastBillingController ctl;
    QVariantList lines;
    for (int i = 1; i <= 70; ++i)
        lines << QVariantMap{{u"name"_s, u"Item%1"_s.arg(i, 2, 10, QLatin1Char('0'))}, {u"quantity"_s, 1}, {u"total"_s, 10}};
    const QVariantMap sale{{u"invoiceNumber"_s, u"POS-00044"_s}, {u"total"_s, 700}, {u"tendered"_s, 1000},
        {u"change"_s, 300}, {u"lines"_s, lines},
        {u"payments"_s, QVariantList{QVariantMap{{u"method"_s, u"cash"_s}, {u"amount"_s, 1000}}}}};
    const QPageLayout a5 = platform->printer->pageLayout;
    const QPageLayout roll(QPageSize(QSizeF(58, 100), QPageSize::Millimeter), QPageLayout::Portrait,
        QMarginsF(6, 6, 6, 6), QPageLayout::Point);
    for (const QPageLayout& paper : {a5, roll}) {
        SCOPED_TRACE(paper.pageSize().name().toStdString());
        platform->printer->jobs.clear();
        platform->printer->resolution = 300;
        platform->printer->pageLayout = paper;
        wait(ctl.printReceiptNow(sale));
        ASSERT_EQ(platform->printer->jobs.size(), 1);
        // pdftotext keeps what lies on a page and drops what was painted past its edge.
        const QString text = pdfToText(platform->printer->jobs[0].pdf);
        for (int i = 1; i <= 70; ++i)
            EXPECT_TRUE(text.contains(u"Item%1"_s.arg(i, 2, 10, QLatin1Char('0')))) << "line " << i << " is lost";
        for (const QString& word : {u"Total"_s, u"Tendered"_s, u"Change"_s, u"300.00"_s})
            EXPECT_TRUE(text.contains(word)) << word.toStdString() << " is lost";
        EXPECT_GT(text.count(u'\f'), 1) << "more than one page";
    }
    platform->printer->pageLayout = a5;
}

// --- payment dialog -----------------------------------------------------------------

TEST(PosPayment, OpensWithTheExactTotalAndAddsUpTheLegs)
{
    LanguageScope en(u"en"_s);
    PaymentDialogController d;
    d.setTotal(500);
    EXPECT_EQ(d.legs().at(0).toMap().value(u"amountText"_s).toString(), u"500.00"_s);
    EXPECT_TRUE(d.canConfirm());
    EXPECT_EQ(d.change(), 0);
    EXPECT_FALSE(d.showShort());
    EXPECT_EQ(d.result(), (QVariantList{QVariantMap{{u"method"_s, u"cash"_s}, {u"amount"_s, 500.0}}}));
    EXPECT_FALSE(d.keepExcess());

    d.setTotal(123.45);
    EXPECT_EQ(d.legs().at(0).toMap().value(u"amountText"_s).toString(), u"123.45"_s);
    EXPECT_FALSE(d.showShort());
    EXPECT_EQ(d.result().at(0).toMap().value(u"amount"_s).toDouble(), 123.45);

    d.setTotal(500);
    d.setAmountText(0, u"300"_s);
    d.addLeg();
    d.setMethod(1, u"bkash"_s);
    d.setAmountText(1, u"250"_s);
    EXPECT_EQ(d.change(), 50);
    EXPECT_EQ(d.changeText(), u"50.00"_s); // to the paisa, as the sale is stored
    d.setKeepExcess(true);
    EXPECT_EQ(d.result().size(), 2);
    EXPECT_TRUE(d.keepExcess());
    d.addLeg(); // empty: left out
    EXPECT_EQ(d.result().size(), 2);
    d.removeLeg(2);
    d.removeLeg(1);
    d.removeLeg(0); // the only leg stays
    EXPECT_EQ(d.legs().size(), 1);
    EXPECT_TRUE(d.showShort());
    EXPECT_EQ(d.shortText(), u"200.00"_s);
    for (const QString& text : {u""_s, u"abc"_s, u"-5"_s}) {
        d.setAmountText(0, text);
        EXPECT_FALSE(d.canConfirm()) << qPrintable(text);
    }
    EXPECT_FALSE(d.amountError().isEmpty()); // "-5" is refused with a reason
    d.setTotal(100);
    d.setAmountText(0, u"99.995"_s);
    EXPECT_FALSE(d.showShort()); // 0.005 short is no shortfall

    // A total of four decimals opens at two: paid exactly, neither change nor advance.
    struct Case {
        double total;
        const char* typed; // nullptr: the start text
        bool change, shortfall;
    };
    for (const Case c : {Case{107.4893, nullptr, false, false}, Case{107.4851, nullptr, false, false},
             Case{100, "100.005", false, false}, Case{100, "100.01", true, false}, Case{100, "99.99", false, true}}) {
        d.setTotal(c.total);
        if (c.typed)
            d.setAmountText(0, QString::fromLatin1(c.typed));
        else
            EXPECT_EQ(d.legs().at(0).toMap().value(u"amountText"_s).toString(),
                QString::number(std::round(c.total * 100) / 100, 'f', 2));
        EXPECT_EQ(d.showChange(), c.change) << c.total << " " << (c.typed ? c.typed : "");
        EXPECT_EQ(d.showShort(), c.shortfall) << c.total << " " << (c.typed ? c.typed : "");
    }
}

// In Bengali the amount field opens in Bengali digits, as the total above it, and the
// amount it holds is read back to the paisa.
TEST(PosPayment, OpensInTheInterfacesDigits)
{
    LanguageScope bn(u"bn"_s);
    PaymentDialogController d;
    d.setTotal(422.13);
    EXPECT_EQ(d.legs().at(0).toMap().value(u"amountText"_s).toString(), u"৪২২.১৩"_s);
    EXPECT_TRUE(d.canConfirm());
    EXPECT_FALSE(d.showChange());
    EXPECT_FALSE(d.showShort());
    EXPECT_EQ(d.result().at(0).toMap().value(u"amount"_s).toDouble(), 422.13);
}

// The line editor reads Bengali and Latin digits alike; a field that is no acceptable
// number is refused with its reason and changes nothing: neither a free line nor a
// removed one.
TEST_F(PosTest, TheLineEditorRefusesWhatIsNoNumberAndReadsBengaliDigits)
{
    LanguageScope en(u"en"_s);
    const qint64 tea = productRow(u"Tea"_s, 100);
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.grid()->rowCount() == 1; }));
    ctl.addProduct(tea);
    QStringList errors;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { errors << text; });
    struct Case {
        QString quantity, price;
        bool saved;
        double quantityAfter, priceAfter; // the line after the attempt
    };
    for (const Case& c : {Case{u"২"_s, u"১২.৫"_s, true, 2, 12.5}, Case{u"3"_s, u"abc"_s, false, 2, 12.5},
             Case{u"3"_s, u""_s, false, 2, 12.5}, Case{u"3"_s, u"-1"_s, false, 2, 12.5},
             Case{u"3"_s, u"inf"_s, false, 2, 12.5}, Case{u"3"_s, u"1e999"_s, false, 2, 12.5},
             Case{u"abc"_s, u"10"_s, false, 2, 12.5}, Case{u"0"_s, u"10"_s, false, 2, 12.5},
             Case{u"-2"_s, u"10"_s, false, 2, 12.5}, Case{u"1,000"_s, u"0"_s, true, 1000, 0}}) {
        SCOPED_TRACE(qPrintable(c.quantity + u" / "_s + c.price));
        errors.clear();
        EXPECT_EQ(ctl.lineError(c.quantity, c.price).isEmpty(), c.saved);
        EXPECT_EQ(ctl.saveLine(tea, c.quantity, c.price), c.saved);
        EXPECT_EQ(errors.isEmpty(), c.saved); // a refusal says why
        ASSERT_EQ(cartProvider().itemCount(), 1);
        EXPECT_EQ(cartProvider().state().items()[0].quantity, c.quantityAfter);
        EXPECT_EQ(cartProvider().state().items()[0].unitPrice, c.priceAfter);
    }
    EXPECT_EQ(ctl.lineError(u"abc"_s, u"10"_s), u"Quantity: This is not a number"_s);
    // A part of a unit is kept and shown as it is, not rounded to a whole one.
    EXPECT_TRUE(ctl.saveLine(tea, u"০.৫"_s, u"10"_s));
    EXPECT_EQ(ctl.lines().at(0).toMap().value(u"qtyText"_s).toString(), u"0.5"_s);
    EXPECT_EQ(ctl.lineTotalText(u"২"_s, u"৫০"_s), Fmt::money(100));
}

// The line editor opens on the line as it is: a weighed 0.125 kg and a piece priced as
// a twelfth of a box are shown to their last digit, so OK pressed on a dialog opened
// only to look changes neither, and a line of 0.001 does not open refused as "0.00".
TEST_F(PosTest, TheLineEditorLeftAsItOpenedKeepsTheLine)
{
    LanguageScope en(u"en"_s);
    const qint64 tea = productRow(u"Tea"_s, 100);
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.grid()->rowCount() == 1; }));
    ctl.addProduct(tea);
    struct Case {
        double quantity, price;
        QString quantityText, priceText;
    };
    for (const Case& c : {Case{0.125, 100.0 / 12, u"0.125"_s, u"8.333333333333334"_s}, Case{0.001, 12.345, u"0.001"_s, u"12.345"_s},
             Case{2.5, 12.5, u"2.50"_s, u"12.50"_s}, Case{12, 40, u"12"_s, u"40.00"_s}, Case{0.1 + 0.2, 0.1 + 0.2, u"0.30"_s, u"0.30"_s},
             Case{1234.5, 1234567.891, u"1234.50"_s, u"1234567.891"_s}}) {
        SCOPED_TRACE(c.quantityText.toStdString());
        cartProvider().updateQuantity(tea, c.quantity);
        cartProvider().updateUnitPrice(tea, c.price);
        const QString quantityText = ctl.quantityEditText(c.quantity);
        const QString priceText = ctl.priceEditText(c.price);
        EXPECT_EQ(quantityText, c.quantityText);
        EXPECT_EQ(priceText, c.priceText);
        EXPECT_TRUE(ctl.lineError(quantityText, priceText).isEmpty());
        ASSERT_TRUE(ctl.saveLine(tea, quantityText, priceText));
        const InvoiceItemData& line = cartProvider().state().items()[0];
        EXPECT_NEAR(line.quantity, c.quantity, 1e-12);
        EXPECT_NEAR(line.unitPrice, c.price, 1e-12);
    }
    // Twelve pieces at a twelfth of the box's 100 still cost the box's 100.
    cartProvider().updateQuantity(tea, 12);
    cartProvider().updateUnitPrice(tea, 100.0 / 12);
    ASSERT_TRUE(ctl.saveLine(tea, ctl.quantityEditText(12), ctl.priceEditText(100.0 / 12)));
    EXPECT_EQ(Fmt::money(cartProvider().state().items()[0].total), Fmt::money(100));
}

// "From 5 at 95 instead of 100": a quantity typed in the line editor prices the line as a
// tap would, unless a price was typed beside it; the price field left as it opened is no
// price typed in, and the editor's line total says so before OK.
TEST_F(PosTest, TheLineEditorsQuantityTakesTheSlabUnlessAPriceIsTyped)
{
    LanguageScope en(u"en"_s);
    const qint64 tea = productRow(u"Tea"_s, 100);
    resetCartForTests(OfferPricing::slab(tea, 5, 95));
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.grid()->rowCount() == 1; }));
    struct Case {
        const char* what;
        double startQuantity;
        QString quantityText;
        std::optional<QString> typedPrice; // none: the price field as it opened
        double quantity, price;
    };
    const Case cases[] = {
        {"typed into the slab", 1, u"5"_s, std::nullopt, 5, 95},
        {"typed past the slab's minimum", 1, u"7.125"_s, std::nullopt, 7.125, 95},
        {"typed out of the slab", 5, u"4"_s, std::nullopt, 4, 100},
        {"into the slab at a typed price", 1, u"5"_s, u"90"_s, 5, 90},
        {"a typed price in the slab", 6, u"6"_s, u"80"_s, 6, 80},
        {"nothing changed in the slab", 6, u"6"_s, std::nullopt, 6, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cartProvider().clearCart();
        ctl.addProduct(tea);
        cartProvider().updateQuantity(tea, c.startQuantity);
        const QString priceText = c.typedPrice.value_or(ctl.priceEditText(cartProvider().state().items().at(0).unitPrice));
        // The editor's line total is the one OK leaves.
        const QString shown = ctl.lineTotalFor(tea, c.quantityText, priceText);
        ASSERT_TRUE(ctl.saveLine(tea, c.quantityText, priceText));
        const InvoiceItemData& line = cartProvider().state().items().at(0);
        EXPECT_DOUBLE_EQ(line.quantity, c.quantity);
        EXPECT_DOUBLE_EQ(line.unitPrice, c.price);
        EXPECT_DOUBLE_EQ(line.total, c.quantity * c.price);
        EXPECT_EQ(shown, Fmt::money(c.quantity * c.price));
    }
}

// Enter in the search box adds the one product a code or a name names; a name shared by
// several adds nothing; a scanned code adds its product or says none was found.
TEST_F(PosTest, TheCounterSearchAndTheScannerAddTheProductTheyName)
{
    LanguageScope en(u"en"_s);
    const qint64 rice = sql(u"INSERT INTO products (name, sale_price, sku, barcode, is_active) VALUES ('Rice', 100, 'R-1', '8901', 1)"_s);
    sql(u"INSERT INTO products (name, sale_price, is_active) VALUES ('Rice flour', 60, 1)"_s);
    sql(u"INSERT INTO products (name, sale_price, barcode, is_active) VALUES ('Tea', 40, '8902', 0)"_s); // inactive
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return ctl.productsReady(); }));
    QStringList said;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { said << text; });
    QObject::connect(&ctl, &FastBillingController::nothingFound, [&](const QString& text) { said << text; });
    const auto riceQty = [&] {
        for (const InvoiceItemData& l : cartProvider().state().items())
            if (l.productId == rice)
                return l.quantity;
        return 0.0;
    };
    struct Step {
        const char* what;
        bool scan;
        QString text;
        double riceAfter;
        int lines;
        bool told;
    };
    const Step steps[] = {
        {"a name two products share", false, u"rice"_s, 0, 0, false},
        {"a barcode", false, u"8901"_s, 1, 1, false},
        {"a SKU", false, u"R-1"_s, 2, 1, false},
        {"a name only one product has", false, u"FLOUR"_s, 2, 2, false},
        {"nothing", false, u"xyz"_s, 2, 2, true},
        {"a scanned barcode", true, u"8901"_s, 3, 2, false},
        {"a scanned unknown code", true, u"0000"_s, 3, 2, true},
        {"an inactive product's code", true, u"8902"_s, 3, 2, true},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        said.clear();
        if (st.scan) {
            ctl.scanned(st.text);
        } else {
            ctl.setSearchText(st.text);
            ctl.submitSearch();
        }
        EXPECT_EQ(riceQty(), st.riceAfter);
        EXPECT_EQ(int(cartProvider().state().items().size()), st.lines);
        EXPECT_EQ(!said.isEmpty(), st.told);
    }
}

// The customer field of the counter opens the party chooser: the row it gives is the
// sale's customer, and the counter's own form of the choice names it again.
TEST_F(PosTest, TheCustomerTheChooserGivesIsTheSalesCustomer)
{
    const qint64 karim = sql(u"INSERT INTO customers (name, phone, contact_type) VALUES ('করিম মিয়া', '01812345678', 'customer')"_s);
    FastBillingController ctl;
    PartyPickerController chooser;
    ASSERT_TRUE(spinUntil([&] { return !chooser.loading() && chooser.rows().size() == 1; }));
    const QVariantMap picked = chooser.rowAt(0);
    ASSERT_TRUE(spinUntil([&] {
        ctl.chooseCustomer(picked);
        return cartProvider().state().selectedCustomer().has_value();
    })) << "the chosen customer is not the sale's";
    EXPECT_EQ(cartProvider().state().selectedCustomer()->id, karim);
    EXPECT_EQ(ctl.customer().toMap().value(u"name"_s).toString(), u"করিম মিয়া"_s);

    const QVariant shown = ctl.customer();
    ctl.clearCustomer();
    ctl.chooseCustomer(shown);
    ASSERT_TRUE(cartProvider().state().selectedCustomer().has_value());
    EXPECT_EQ(cartProvider().state().selectedCustomer()->id, karim);
}

// The tile and the line price a product alike for every customer: a blank tier is no
// tier, so it follows the shop's trade type on both.
TEST_F(PosTest, TheWholesaleTilePriceIsThePriceTheLineGets)
{
    const qint64 rice = sql(u"INSERT INTO products (name, sale_price, wholesale_price, is_active) VALUES ('Rice', 100, 80, 1)"_s);
    struct Case {
        const char* what;
        const char* trade;
        std::optional<QString> tier; // none: walk-in
        bool blankColumn;            // the customer's tier column is NULL
        double price;
    };
    const Case cases[] = {
        {"walk-in, retail shop", "retail", std::nullopt, false, 100},
        {"walk-in, wholesale shop", "wholesale", std::nullopt, false, 80},
        {"blank tier, wholesale shop", "wholesale", u""_s, false, 80},
        {"no tier, wholesale shop", "wholesale", u""_s, true, 80},
        {"retail customer, wholesale shop", "wholesale", u"retail"_s, false, 100},
        {"wholesale customer, retail shop", "retail", u"wholesale"_s, false, 80},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCartForTests();
        sql(u"UPDATE app_settings SET trade_type = ? WHERE id = 1"_s, {QString::fromLatin1(c.trade)});
        ASSERT_TRUE(spinUntil([&] {
            auto* st = settingsStreamProvider();
            return st->isReady() && st->value() && st->value()->tradeType == QString::fromLatin1(c.trade);
        }));
        FastBillingController ctl;
        ASSERT_TRUE(spinUntil([&] { return ctl.productsReady() && ctl.grid()->rowCount() == 1; }));
        if (c.tier) {
            const qint64 id = sql(u"INSERT INTO customers (name, contact_type, tier) VALUES (?, 'customer', ?)"_s,
                {u"C%1"_s.arg(++n), c.blankColumn ? QVariant() : QVariant(*c.tier)});
            ASSERT_TRUE(spinUntil([&] {
                ctl.chooseCustomer(QVariantMap{{u"localId"_s, id}});
                return cartProvider().state().selectedCustomer().has_value();
            }));
        }
        ASSERT_NE(ctl.grid()->productById(rice), nullptr);
        const double tile = ctl.grid()->shownPrice(*ctl.grid()->productById(rice));
        EXPECT_EQ(ctl.grid()->data(ctl.grid()->index(0), CounterProductGrid::PriceRole).toString(), Fmt::money(c.price));
        ctl.addProduct(rice);
        ASSERT_EQ(cartProvider().state().items().size(), 1u);
        EXPECT_EQ(tile, c.price);
        EXPECT_EQ(cartProvider().state().items()[0].unitPrice, c.price);
    }
}

// A cart kept from before the counter opened is not paid for until the products are
// loaded: the lines go out named by their products' server ids, or not at all.
TEST_F(PosTest, PayWaitsForTheProductsSoEveryLineCarriesItsProductId)
{
    const qint64 tea = productRow(u"Tea"_s, 120, u"prd-1"_s);
    cartProvider().addProduct(product(tea, u"Tea"_s, 120, u"prd-1"_s));
    FastBillingController ctl;
    EXPECT_FALSE(ctl.productsReady());
    wait(ctl.payNow({{{u"cash"_s, 120}}, false}));
    EXPECT_TRUE(sales().empty());
    EXPECT_EQ(cartProvider().itemCount(), 1);
    ASSERT_TRUE(spinUntil([&] { return ctl.productsReady(); }));
    wait(ctl.payNow({{{u"cash"_s, 120}}, false}));
    ASSERT_EQ(sales().size(), 1u);
    EXPECT_EQ(sales()[0].json().object().value(u"items"_s).toArray().at(0).toObject().value(u"productId"_s).toString(),
        u"prd-1"_s);
}

// The payment dialog reads Bengali digits and refuses what is no amount with a reason;
// its change is to the paisa, in the interface's digits.
TEST(PosPayment, BengaliDigitsTenderAndTheChangeIsToThePaisa)
{
    LanguageScope en(u"en"_s);
    PaymentDialogController d;
    d.setTotal(422.1275);
    d.setAmountText(0, u"৫০০"_s);
    EXPECT_TRUE(d.canConfirm());
    EXPECT_TRUE(d.amountError().isEmpty());
    EXPECT_DOUBLE_EQ(d.tendered(), 500);
    EXPECT_EQ(d.changeText(), u"77.87"_s); // not 78: the receipt says 77.87
    EXPECT_EQ(d.result(), (QVariantList{QVariantMap{{u"method"_s, u"cash"_s}, {u"amount"_s, 500.0}}}));
    d.addLeg();
    d.setAmountText(1, u"৫০x"_s);
    EXPECT_FALSE(d.canConfirm());
    EXPECT_EQ(d.amountError(), u"This is not a number"_s);
    d.setAmountText(1, u"১,০০০"_s);
    EXPECT_TRUE(d.canConfirm());
    EXPECT_EQ(d.changeText(), u"1,077.87"_s);
    LanguageScope bn(u"bn"_s);
    EXPECT_EQ(d.changeText(), u"১,০৭৭.৮৭"_s);
}

// --- held carts ---------------------------------------------------------------------

// A held sale one of whose products was deactivated since: the recall first says which
// line cannot come back and that the basket in hand would go, and the held sale stays
// until the user goes on; then the lines that can come back do, and the counter says
// which did not.
TEST_F(PosTest, ARecallSaysWhichLinesCannotComeBackAndAsksBeforeReplacingTheCart)
{
    LanguageScope en(u"en"_s);
    const qint64 tea = productRow(u"Tea"_s, 100);
    const qint64 soap = productRow(u"Soap"_s, 40);
    const qint64 salt = productRow(u"Salt"_s, 30);
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.grid()->rowCount() == 3; }));
    QStringList said;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { said << text; });
    CartNotifier& cart = cartProvider();
    ctl.addProduct(tea);
    ctl.addProduct(soap);
    ctl.hold();
    ASSERT_EQ(ctl.heldSales().size(), 1);
    const QString key = ctl.heldSales().at(0).toMap().value(u"key"_s).toString();
    EXPECT_EQ(ctl.recallQuestion(key), QString()) << "every line comes back into an empty cart: nothing to ask";

    sql(u"UPDATE products SET is_active = 0 WHERE id = ?"_s, {soap});
    ASSERT_TRUE(spinUntil([&] { return !ctl.grid()->productById(soap); }));
    ctl.addProduct(salt);
    const QString question = ctl.recallQuestion(key);
    EXPECT_TRUE(question.contains(u"Soap"_s)) << question.toStdString();
    EXPECT_FALSE(question.contains(u"Tea"_s)) << question.toStdString();
    EXPECT_TRUE(question.contains(u"The 1 line(s) in the cart now will be replaced"_s)) << question.toStdString();
    EXPECT_EQ(ctl.heldCount(), 1) << "kept until the user goes on";
    ASSERT_EQ(cart.itemCount(), 1);
    EXPECT_EQ(cart.state().items()[0].name, u"Salt"_s) << "the basket in hand untouched by the asking";

    ctl.recall(key);
    ASSERT_EQ(cart.itemCount(), 1);
    EXPECT_EQ(cart.state().items()[0].name, u"Tea"_s);
    EXPECT_EQ(ctl.heldCount(), 0);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said.back(), u"Recalled without: Soap (no longer on sale)"_s);
}

// While the counter's products are still being read, no line of a held sale can be told
// gone: the recall claims none lost, leaves the held sale and the cart as they are and
// says to try again; once the products are read, both lines come back.
TEST_F(PosTest, ARecallBeforeTheProductsAreReadLosesNoLine)
{
    LanguageScope en(u"en"_s);
    const qint64 tea = productRow(u"Tea"_s, 100);
    const qint64 soap = productRow(u"Soap"_s, 40);
    QString key;
    {
        FastBillingController first;
        ASSERT_TRUE(spinUntil([&] { return !first.loading() && first.grid()->rowCount() == 2; }));
        first.addProduct(tea);
        first.addProduct(soap);
        first.hold();
        ASSERT_EQ(first.heldSales().size(), 1);
        key = first.heldSales().at(0).toMap().value(u"key"_s).toString();
    }
    CartNotifier& cart = cartProvider();
    ASSERT_EQ(cart.itemCount(), 0);
    FastBillingController ctl;
    ASSERT_TRUE(ctl.loading());
    QStringList said;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { said << text; });
    EXPECT_FALSE(ctl.recallQuestion(key).contains(u"Tea"_s)) << "no line is known gone yet";
    ctl.recall(key);
    EXPECT_EQ(cart.itemCount(), 0);
    EXPECT_EQ(ctl.heldCount(), 1) << "the held sale stays";
    EXPECT_EQ(said, QStringList{u"The products are still being read: the held sale stays, recall it again in a moment"_s});

    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.grid()->rowCount() == 2; }));
    ctl.recall(key);
    EXPECT_EQ(cart.itemCount(), 2);
    EXPECT_EQ(ctl.heldCount(), 0);
}

// A customer's held sale recalled while the counter is still reading its customers (a
// shop of many) is not turned into a walk-in sale: the recall waits with a word and the
// held sale stays; once they are read it comes back with its customer.
TEST_F(PosTest, AHeldSaleOfACustomerIsNotRecalledAsWalkInWhileTheCustomersAreRead)
{
    const qint64 tea = productRow(u"Tea"_s, 100);
    const qint64 rahim = sql(u"INSERT INTO customers (name, contact_type) VALUES ('Rahim', 'customer')"_s);
    sql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
        "INSERT INTO customers (name, contact_type, phone, address) SELECT 'Customer ' || i, 'customer', "
        "'017' || i, 'House ' || i || ', Road 7, Mirpur, Dhaka' FROM n"_s);
    CartNotifier& cart = cartProvider();
    QString key;
    {
        FastBillingController first;
        ASSERT_TRUE(spinUntil([&] { return first.productsReady(); }));
        first.addProduct(tea);
        Customer c;
        c.id = rahim;
        c.name = u"Rahim"_s;
        cart.setCustomer(c);
        first.hold();
        const QVariantList held = first.heldSales();
        ASSERT_EQ(held.size(), 1);
        key = held[0].toMap().value(u"key"_s).toString();
    }
    FastBillingController ctl;
    QStringList infos;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { infos << text; });
    ASSERT_TRUE(spinUntil([&] { return ctl.productsReady(); }));
    ctl.recall(key);
    if (cart.itemCount() == 1) {
        ASSERT_TRUE(cart.state().selectedCustomer()) << "the held customer's sale came back as a walk-in sale";
        EXPECT_EQ(cart.state().selectedCustomer()->id, rahim);
        return; // the customers were read first on this machine: nothing to wait for
    }
    EXPECT_EQ(ctl.heldCount(), 1) << "the held sale stays";
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0], Localization::instance().t(u"ui_sales.recall_customers_not_read"_s));
    EXPECT_TRUE(ctl.recallQuestion(key).isEmpty()) << "nothing is known gone yet";
    ASSERT_TRUE(spinUntil([&] {
        ctl.recall(key);
        return cart.itemCount() == 1;
    }, 20000));
    ASSERT_TRUE(cart.state().selectedCustomer());
    EXPECT_EQ(cart.state().selectedCustomer()->id, rahim);
    EXPECT_EQ(ctl.heldCount(), 0);
}

TEST_F(PosTest, HeldCartsComeBackByLocalIdsPerScopeAndABadStoreIsReported)
{
    const qint64 tea = productRow(u"Tea"_s, 100);
    const qint64 salt = productRow(u"Salt"_s, 40);
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.grid()->rowCount() == 2; }));
    QStringList errors;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString& kind) {
        if (kind == u"error"_s)
            errors << text;
    });
    CartNotifier& cart = cartProvider();
    ctl.addProduct(tea);
    cart.updateUnitPrice(tea, 95);
    cart.setDiscount(50);
    platform->clock->set(QDateTime(QDate(2026, 12, 16), QTime(9, 5), QTimeZone("Asia/Dhaka")));
    ctl.hold();
    EXPECT_EQ(cart.itemCount(), 0);
    ctl.addProduct(salt);
    platform->clock->set(QDateTime(QDate(2026, 12, 16), QTime(9, 40), QTimeZone("Asia/Dhaka")));
    ctl.hold();
    EXPECT_EQ(ctl.heldCount(), 2);
    const QVariantList held = ctl.heldSales();
    ASSERT_EQ(held.size(), 2);
    EXPECT_TRUE(held[0].toMap().value(u"subtitle"_s).toString().contains(u"09:05"_s));
    EXPECT_TRUE(held[1].toMap().value(u"subtitle"_s).toString().contains(u"09:40"_s));

    sql(u"UPDATE products SET name = 'Green tea', sale_price = 100 WHERE id = ?"_s, {tea});
    ASSERT_TRUE(spinUntil([&] { return ctl.grid()->productById(tea)->name == u"Green tea"_s; }));
    ctl.addProduct(salt); // replaced by the recall, not held
    ctl.recall(held[0].toMap().value(u"key"_s).toString());
    ASSERT_EQ(cart.itemCount(), 1);
    EXPECT_EQ(cart.state().items()[0].name, u"Green tea"_s);
    EXPECT_EQ(cart.state().items()[0].unitPrice, 95);
    EXPECT_EQ(cart.discount(), 50);
    EXPECT_EQ(ctl.heldCount(), 1);

    // Another company's scope sees none of these; back in this one they are there.
    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"other-shop"_s}; });
    EXPECT_TRUE(HeldCartsStore::load().carts.empty());
    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"shop"_s}; });
    EXPECT_EQ(HeldCartsStore::load().carts.size(), 1u);

    // A bad element is skipped and reported; a value that is no list stops holding, loudly.
    QJsonArray stored = QJsonDocument::fromJson(companyStore().getString(HeldCartsStore::storeKey())->toUtf8()).array();
    stored.append(7);
    stored.append(QJsonObject{{u"key"_s, 3}});
    companyStore().setString(HeldCartsStore::storeKey(), QString::fromUtf8(QJsonDocument(stored).toJson()));
    EXPECT_EQ(ctl.heldSales().size(), 1);
    EXPECT_EQ(errors.size(), 1);
    companyStore().setString(HeldCartsStore::storeKey(), u"{\"not\": \"a list\"}"_s);
    const int lines = cart.itemCount();
    ctl.hold();
    EXPECT_EQ(cart.itemCount(), lines);
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(ctl.heldCount(), 0);
    companyStore().failWrites = true;
    companyStore().remove(HeldCartsStore::storeKey());
    companyStore().failWrites = false;
    companyStore().remove(HeldCartsStore::storeKey());
    companyStore().failWrites = true;
    ctl.hold();
    EXPECT_EQ(cart.itemCount(), lines);
    EXPECT_EQ(errors.size(), 3);
    companyStore().failWrites = false;

    // A reset of the database wipes the scope's held sales.
    ctl.hold();
    EXPECT_EQ(HeldCartsStore::load().carts.size(), 1u);
    keepCartPricingLoaded(*database);
    wait(database->resetForLogin());
    EXPECT_TRUE(HeldCartsStore::load().carts.empty());

    // A sign-out forgets the tenant before the company's file is emptied: the file still
    // names whose held sales go, and another company's stay.
    const auto parked = [](const char* key) {
        HeldCart held;
        held.key = QString::fromLatin1(key);
        held.createdAt = QDateTime::currentDateTime();
        held.items.push_back(HeldCart::Item{1, u"Tea"_s, 1, 100, 0});
        return held;
    };
    HeldCartsStore::hold(parked("hold_1"));
    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"other-shop"_s}; });
    HeldCartsStore::hold(parked("hold_2"));
    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, std::nullopt}; });
    HeldCartsStore::wipeScopeOfDatabase(u"/data/"_s + DbScope(u"http://sync.test"_s, u"shop"_s).fileName());
    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"other-shop"_s}; });
    EXPECT_EQ(HeldCartsStore::load().carts.size(), 1u);
    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"shop"_s}; });
    EXPECT_TRUE(HeldCartsStore::load().carts.empty());
}

// A held sale comes back at the moment it was held, however that moment was given (the
// clock's moment in the company's zone, in UTC, the machine's own), on a machine in
// another zone than the company's.
TEST(HeldCarts, AHeldCartComesBackAtTheMomentItWasHeld)
{
    const test::ScopedTimeZone machine("America/Los_Angeles");
    const QDate day(2026, 12, 16);
    const QTime time(11, 39, 5, 250);
    for (const QDateTime& at : {QDateTime(day, time, QTimeZone("Asia/Dhaka")), QDateTime(day, time, Qt::UTC),
             QDateTime(day, time)}) {
        SCOPED_TRACE(at.toString(Qt::ISODateWithMs).toStdString());
        HeldCart cart;
        cart.key = u"hold_1"_s;
        cart.createdAt = at;
        cart.items.push_back(HeldCart::Item{1, u"Tea"_s, 1, 100, 0});
        const HeldCart back = HeldCart::fromJson(cart.toJson());
        EXPECT_EQ(back.createdAt.toMSecsSinceEpoch(), at.toMSecsSinceEpoch());
    }
}

// Ids in a damaged store that no id type holds (1e300) are read without undefined
// behaviour: the cart naming such a customer is skipped and reported, a line naming such
// a product is kept as one no product matches.
TEST_F(PosTest, HeldCartIdsPastTheirTypeAreReadSafely)
{
    const QJsonArray stored{QJsonObject{{u"key"_s, u"a"_s}, {u"customerId"_s, 1e300}, {u"items"_s, QJsonArray{}}},
        QJsonObject{{u"key"_s, u"b"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, -1e300}, {u"name"_s, u"x"_s}, {u"qty"_s, 1}, {u"price"_s, 1}}}}}};
    companyStore().setString(HeldCartsStore::storeKey(), QString::fromUtf8(QJsonDocument(stored).toJson()));
    const HeldCartsStore::Loaded loaded = HeldCartsStore::load();
    EXPECT_EQ(loaded.skipped, 1);
    ASSERT_EQ(loaded.carts.size(), 1u);
    EXPECT_EQ(loaded.carts[0].key, u"b"_s);
    ASSERT_EQ(loaded.carts[0].items.size(), 1u);
    EXPECT_EQ(loaded.carts[0].items[0].productId, std::numeric_limits<qint64>::min());
}

// What cannot be read stays in the store as it was: a hold and a delete rewrite the
// list around it.
TEST_F(PosTest, HeldCartsKeepTheElementsTheyCannotRead)
{
    const qint64 tea = productRow(u"Tea"_s, 100);
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.grid()->rowCount() == 1; }));
    const QJsonValue newer = QJsonObject{{u"key"_s, u"hold_1"_s}, {u"customerId"_s, u"c-9"_s}, {u"items"_s, QJsonArray{}}};
    companyStore().setString(HeldCartsStore::storeKey(),
        QString::fromUtf8(QJsonDocument(QJsonArray{7, newer}).toJson(QJsonDocument::Compact)));
    const auto stored = [&] {
        return QJsonDocument::fromJson(companyStore().getString(HeldCartsStore::storeKey())->toUtf8()).array();
    };
    ctl.addProduct(tea);
    ctl.hold();
    ASSERT_EQ(stored().size(), 3);
    EXPECT_EQ(stored().at(0), QJsonValue(7));
    EXPECT_EQ(stored().at(1), newer);
    const QVariantList held = ctl.heldSales();
    ASSERT_EQ(held.size(), 1);
    EXPECT_FALSE(ctl.heldStoreFailed());
    // Deleting by a key an unreadable element also carries leaves that element alone.
    ctl.deleteHeld(u"hold_1"_s);
    EXPECT_EQ(stored().size(), 3);
    ctl.deleteHeld(held[0].toMap().value(u"key"_s).toString());
    EXPECT_EQ(stored(), (QJsonArray{7, newer}));

    companyStore().setString(HeldCartsStore::storeKey(), u"[oops"_s);
    EXPECT_TRUE(ctl.heldSales().isEmpty());
    EXPECT_TRUE(ctl.heldStoreFailed());
}

// --- counter returns ----------------------------------------------------------------

TEST_F(PosTest, ACounterReturnClampsSumsAndCreditsOnlyAContact)
{
    standIn.seedRecord("/accounting/contacts", "cus-1", QJsonObject{{u"name"_s, u"Karim"_s}});
    const QJsonArray items{QJsonObject{{u"description"_s, u"Tea"_s}, {u"quantity"_s, 2}, {u"unitPrice"_s, 100}, {u"vatRate"_s, 15}},
        QJsonObject{{u"productId"_s, u"prd-2"_s}, {u"description"_s, u"Salt"_s}, {u"quantity"_s, 3}, {u"unitPrice"_s, 50}}};
    standIn.seedRecord("/accounting/invoices", "inv-1", paidSale(u"POS-7"_s, items));
    standIn.seedRecord("/accounting/invoices", "inv-2",
        paidSale(u"POS-8"_s, items, {{u"contactId"_s, u"cus-1"_s}}));

    PosReturnsController ctl;
    wait(ctl.lookupNow(u"  "_s));
    EXPECT_TRUE(server.requests().empty());
    wait(ctl.lookupNow(u" POS-7 "_s));
    ASSERT_TRUE(ctl.hasSale());
    EXPECT_FALSE(ctl.saleHasContact());
    ctl.setRefundMode(u"credit"_s);
    EXPECT_EQ(ctl.refundMode(), u"cash"_s);
    // Kept to what was sold; a text that is no quantity (or a negative one) is refused
    // with its reason and returns nothing, and the return cannot be sent until mended.
    struct Typed {
        QString text;
        double stored;
        bool refused;
    };
    for (const Typed& t : {Typed{u"5"_s, 3, false}, Typed{u"-1"_s, 0, true}, Typed{u"abc"_s, 0, true},
             Typed{u""_s, 0, false}, Typed{u"২"_s, 2, false}, Typed{u"1"_s, 1, false}}) {
        ctl.setReturnQuantity(0, u"1"_s);
        ctl.setReturnQuantity(1, t.text);
        EXPECT_EQ(ctl.storedQuantity(1), t.stored) << qPrintable(t.text);
        EXPECT_EQ(!ctl.quantityError().isEmpty(), t.refused) << qPrintable(t.text);
        EXPECT_EQ(ctl.canSubmit(), !t.refused) << qPrintable(t.text);
    }
    ctl.setReturnQuantity(0, u"২"_s);
    EXPECT_DOUBLE_EQ(ctl.refundTotal(), 280);

    // Credit for a sale with a contact; a later sale without one goes back to cash.
    wait(ctl.lookupNow(u"POS-8"_s));
    EXPECT_EQ(ctl.heading(), u"Karim"_s);
    ctl.setRefundMode(u"credit"_s);
    EXPECT_EQ(ctl.refundMode(), u"credit"_s);
    ctl.setReturnQuantity(0, u"1"_s);
    standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
    wait(ctl.submitNow(u"  "_s));
    EXPECT_TRUE(ctl.hasSale()); // kept for the retry
    wait(ctl.submitNow(u""_s));
    EXPECT_FALSE(ctl.hasSale());
    EXPECT_EQ(ctl.clearedCount(), 1);
    const auto posted = server.requestsTo("POST", "/api/pos/return");
    ASSERT_EQ(posted.size(), 2u);
    const QJsonObject body = posted[1].json().object();
    EXPECT_EQ(posted[0].json().object().value(u"clientRequestId"_s), body.value(u"clientRequestId"_s));
    EXPECT_EQ(standIn.records("/pos/return").size(), 1u);
    EXPECT_EQ(body.value(u"originalInvoiceNumber"_s).toString(), u"POS-8"_s);
    EXPECT_EQ(body.value(u"refundMode"_s).toString(), u"credit"_s);
    EXPECT_FALSE(body.contains(u"note"_s));
    EXPECT_EQ(body.value(u"items"_s).toArray().size(), 1);

    wait(ctl.lookupNow(u"POS-7"_s));
    EXPECT_EQ(ctl.refundMode(), u"cash"_s);
    wait(ctl.lookupNow(u"NOPE"_s));
    EXPECT_FALSE(ctl.hasSale());
}

// A return of part of a unit: the sold quantity reads as stored (2.5, not 3) and the
// refund the screen reports is the one the server booked, to the paisa, in the
// interface's digits (18.75, not 19).
TEST_F(PosTest, AReturnOfPartOfAUnitReportsTheRefundToThePaisa)
{
    const QJsonArray items{QJsonObject{{u"description"_s, u"Rice"_s}, {u"quantity"_s, 2.5}, {u"unitPrice"_s, 12.5}}};
    for (const char* n : {"9", "10"})
        standIn.seedRecord("/accounting/invoices", std::string("inv-") + n,
            paidSale(u"POS-"_s + QLatin1String(n), items));
    struct Case {
        const char* lang;
        QString sale, typed, sold, said;
    };
    const Case cases[] = {
        {"en", u"POS-9"_s, u"1.5"_s, u"Sold: 2.5"_s, u"Return processed: ৳18.75 refunded"_s},
        {"bn", u"POS-10"_s, u"১.৫"_s, u"বিক্রি: ২.৫"_s, u"ফেরত সম্পন্ন: ৳১৮.৭৫ ফেরত দেওয়া হয়েছে"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        LanguageScope lang(QString::fromLatin1(c.lang));
        PosReturnsController ctl;
        QStringList said;
        QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { said << text; });
        wait(ctl.lookupNow(c.sale));
        ASSERT_TRUE(ctl.hasSale());
        EXPECT_EQ(ctl.items().at(0).toMap().value(u"soldText"_s).toString(), c.sold);
        ctl.setReturnQuantity(0, c.typed);
        EXPECT_DOUBLE_EQ(ctl.refundTotal(), 18.75);
        wait(ctl.submitNow(u""_s));
        EXPECT_FALSE(ctl.hasSale());
        EXPECT_EQ(said, QStringList{c.said});
    }
}

// A return is held in doubt by its sale and its lines, whichever screen sent it: an edit
// of note or method after a lost answer, the screen opened anew, or the sales-return
// screen all send the request sent then, and the server refunds once. A different
// return of the sale after it is settled is its own return, booked and reported with
// its own refund.
TEST_F(PosTest, AReturnIsOneWriteAcrossScreensAndAnotherReturnIsBookedAsItsOwn)
{
    const QJsonArray items{QJsonObject{{u"description"_s, u"Tea"_s}, {u"quantity"_s, 2}, {u"unitPrice"_s, 100}},
        QJsonObject{{u"description"_s, u"Salt"_s}, {u"quantity"_s, 5}, {u"unitPrice"_s, 50}}};
    standIn.seedRecord("/accounting/invoices", "inv-1", paidSale(u"POS-7"_s, items));
    QString key;
    QStringList notices;
    const auto counter = [&](int line, const QString& qty, const QString& note, const QString& method) {
        PosReturnsController ctl;
        QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { notices << text; });
        wait(ctl.lookupNow(u"POS-7"_s));
        EXPECT_TRUE(ctl.hasSale());
        ctl.setReturnQuantity(line, qty);
        ctl.setRefundMethod(method);
        key = PosReturnsController::writeKeyFor(*ctl.currentRequest(note));
        wait(ctl.submitNow(note));
        return !ctl.hasSale(); // emptied after a success
    };
    standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
    EXPECT_FALSE(counter(0, u"1"_s, u"torn"_s, u"cash"_s));
    const QString teaKey = key;
    EXPECT_TRUE(MoneyWrites::inDoubt(teaKey));

    // The lost Tea retried from the sales-return screen, with another method: the same
    // request, refunded once.
    SalesReturnController screen;
    screen.setInvoiceNumber(u"POS-7"_s);
    wait(screen.runLookup());
    screen.increase(0);
    screen.setRefundMethod(u"bkash"_s);
    EXPECT_EQ(saleReturnWriteKey(u"POS-7"_s, screen.returnLines()), teaKey);
    EXPECT_TRUE(wait(screen.runSubmit()));
    EXPECT_EQ(standIn.records("/pos/return").size(), 1u);
    EXPECT_FALSE(MoneyWrites::inDoubt(teaKey));
    const auto posted = server.requestsTo("POST", "/api/pos/return");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].json().object(), posted[0].json().object());

    // Days later, 3 Salt: another return, refunded 150, under a new id.
    EXPECT_TRUE(counter(1, u"3"_s, QString(), u"cash"_s));
    EXPECT_EQ(notices.back(), Localization::instance().t(u"auto.return_processed"_s, {{u"amount"_s, Fmt::amount(150)}}));
    EXPECT_EQ(standIn.records("/pos/return").size(), 2u);
    const auto salt = server.requestsTo("POST", "/api/pos/return");
    ASSERT_EQ(salt.size(), 3u);
    EXPECT_NE(salt[2].json().object().value(u"clientRequestId"_s), salt[0].json().object().value(u"clientRequestId"_s));

    // After the success the same lines again are a new return.
    EXPECT_TRUE(counter(0, u"1"_s, QString(), u"cash"_s));
    EXPECT_EQ(standIn.records("/pos/return").size(), 3u);
}

// A return of 1 Tea whose answer was lost, then changed to 2 Tea (another key): the
// press sends the held 1 Tea as it went, the 2 Tea waits and the screen says so; were
// both sent, a booked first return would stand beside the second. The next press books
// the 2 Tea as its own return, on either return screen.
TEST_F(PosTest, AReturnInDoubtGoesFirstBeforeAnotherReturnOfTheSameSale)
{
    const QJsonArray items{QJsonObject{{u"description"_s, u"Tea"_s}, {u"quantity"_s, 5}, {u"unitPrice"_s, 100.25}}};
    standIn.seedRecord("/accounting/invoices", "inv-1", paidSale(u"POS-7"_s, items));
    QStringList notices;
    PosReturnsController ctl;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { notices << text; });
    wait(ctl.lookupNow(u"POS-7"_s));
    ctl.setReturnQuantity(0, u"1"_s);
    standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
    wait(ctl.submitNow(u""_s));
    ASSERT_EQ(standIn.records("/pos/return").size(), 1u); // booked, its answer lost

    ctl.setReturnQuantity(0, u"2"_s);
    wait(ctl.submitNow(u""_s));
    EXPECT_EQ(standIn.records("/pos/return").size(), 1u);
    const auto posted = server.requestsTo("POST", "/api/pos/return");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].json().object(), posted[0].json().object());
    EXPECT_EQ(notices.back(),
        Localization::instance().t(u"auto.earlier_return_sent_first"_s, {{u"amount"_s, Fmt::amount(100.25)}}));
    EXPECT_TRUE(spinUntil([&] { return ctl.hasSale(); })); // looked up anew
    EXPECT_FALSE(MoneyWrites::heldUnder(saleReturnWritePrefix(u"POS-7"_s)));

    ctl.setReturnQuantity(0, u"2"_s);
    wait(ctl.submitNow(u""_s));
    EXPECT_FALSE(ctl.hasSale());
    EXPECT_EQ(standIn.records("/pos/return").size(), 2u);
    const auto second = server.requestsTo("POST", "/api/pos/return");
    ASSERT_EQ(second.size(), 3u);
    EXPECT_NE(second[2].json().object().value(u"clientRequestId"_s), posted[0].json().object().value(u"clientRequestId"_s));
    EXPECT_EQ(second[2].json().object().value(u"items"_s).toArray().at(0).toObject().value(u"quantity"_s).toDouble(), 2);

    // The same on the sales-return screen: 1 Tea lost, 3 Tea pressed.
    SalesReturnController screen;
    screen.setInvoiceNumber(u"POS-7"_s);
    wait(screen.runLookup());
    screen.increase(0);
    standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
    EXPECT_FALSE(wait(screen.runSubmit()));
    ASSERT_EQ(standIn.records("/pos/return").size(), 3u);
    screen.increase(0);
    screen.increase(0);
    EXPECT_FALSE(wait(screen.runSubmit()));
    EXPECT_EQ(standIn.records("/pos/return").size(), 3u);
    EXPECT_FALSE(MoneyWrites::heldUnder(saleReturnWritePrefix(u"POS-7"_s)));
}

// The counter takes back no more than is left: sold less what earlier returns took, as
// the server's sale says it or, where it does not, as the returns made here (on either
// return screen) say it.
TEST_F(PosTest, ACounterReturnIsCappedAtWhatIsLeftToReturn)
{
    const QJsonArray items{QJsonObject{{u"description"_s, u"Tea"_s}, {u"quantity"_s, 5}, {u"unitPrice"_s, 100}},
        QJsonObject{{u"productId"_s, u"prd-2"_s}, {u"description"_s, u"Salt"_s}, {u"quantity"_s, 3}, {u"unitPrice"_s, 50}}};
    for (const bool serverSays : {true, false}) {
        SCOPED_TRACE(serverSays ? "the server's sale says" : "the returns made here say");
        standIn.saleLookupGivesReturned = serverSays;
        const QString number = serverSays ? u"POS-1"_s : u"POS-2"_s;
        standIn.seedRecord("/accounting/invoices", "inv-" + number.toStdString(),
            paidSale(number, items));
        // 2 Tea back at the counter, 1 Salt on the sales-return screen.
        {
            PosReturnsController first;
            wait(first.lookupNow(number));
            first.setReturnQuantity(0, u"2"_s);
            wait(first.submitNow(QString()));
            ASSERT_FALSE(first.hasSale());
            SalesReturnController screen;
            screen.setInvoiceNumber(number);
            wait(screen.runLookup());
            screen.increase(1);
            ASSERT_TRUE(wait(screen.runSubmit()));
        }
        PosReturnsController ctl;
        wait(ctl.lookupNow(number));
        ctl.setReturnQuantity(0, u"5"_s);
        ctl.setReturnQuantity(1, u"৩"_s);
        EXPECT_EQ(ctl.storedQuantity(0), 3);
        EXPECT_EQ(ctl.storedQuantity(1), 2);
        wait(ctl.submitNow(QString()));
        EXPECT_FALSE(ctl.hasSale());
        // All of it is back: nothing is left to take.
        wait(ctl.lookupNow(number));
        ctl.setReturnQuantity(0, u"1"_s);
        ctl.setReturnQuantity(1, u"1"_s);
        EXPECT_EQ(ctl.refundTotal(), 0);
        EXPECT_FALSE(ctl.canSubmit());
    }
    EXPECT_EQ(standIn.records("/pos/return").size(), 6u);
}

// A sale of one product on two lines: what its returns took back is the product's, so
// once the first line is back whole the counter still takes the other line's, no more.
TEST_F(PosTest, ACounterReturnSharesWhatAProductsReturnsTookBackAcrossItsLines)
{
    const QJsonArray items{QJsonObject{{u"productId"_s, u"prd-2"_s}, {u"description"_s, u"Salt"_s}, {u"quantity"_s, 5}, {u"unitPrice"_s, 50}},
        QJsonObject{{u"productId"_s, u"prd-2"_s}, {u"description"_s, u"Salt"_s}, {u"quantity"_s, 3}, {u"unitPrice"_s, 50}}};
    for (const bool serverSays : {true, false}) {
        SCOPED_TRACE(serverSays ? "the server's sale says" : "the returns made here say");
        standIn.saleLookupGivesReturned = serverSays;
        ReturnsKnownHere::sales().clear();
        const QString number = serverSays ? u"POS-41"_s : u"POS-42"_s;
        standIn.seedRecord("/accounting/invoices", "inv-" + number.toStdString(), paidSale(number, items));
        {
            PosReturnsController first;
            wait(first.lookupNow(number));
            first.setReturnQuantity(0, u"5"_s);
            EXPECT_EQ(first.storedQuantity(0), 5);
            wait(first.submitNow(QString()));
            ASSERT_FALSE(first.hasSale());
        }
        // 8 sold, 5 back: the first line has nothing left, the other its 3.
        PosReturnsController ctl;
        wait(ctl.lookupNow(number));
        for (const auto& [line, typed, kept] : {std::tuple{0, u"1"_s, 0.0}, std::tuple{1, u"4"_s, 3.0}}) {
            ctl.setReturnQuantity(line, typed);
            EXPECT_EQ(ctl.storedQuantity(line), kept) << line;
        }
        EXPECT_DOUBLE_EQ(ctl.refundTotal(), 150);
        wait(ctl.submitNow(QString()));
        EXPECT_FALSE(ctl.hasSale());
        // All 8 back: the sales-return screen finds nothing left on either line.
        SalesReturnController screen;
        screen.setInvoiceNumber(number);
        wait(screen.runLookup());
        ASSERT_TRUE(screen.hasSale());
        for (int line : {0, 1}) {
            screen.increase(line);
            EXPECT_FALSE(screen.items()[line].toMap().value(u"canIncrease"_s).toBool()) << line;
        }
        EXPECT_TRUE(screen.returnLines().isEmpty());
    }
    EXPECT_EQ(standIn.records("/pos/return").size(), 4u);
}

// A kilo of sugar brought back in steps of 0.7, 0.2 and 0.1 is all back, though the sum
// of the steps is 0.9999999999999999: neither screen offers the 1.1e-16 "left", so no
// return of nothing is sent and no field starts at "1.1e-16".
TEST_F(PosTest, GoodsReturnedInStepsLeaveNothingToReturn)
{
    const QJsonArray items{QJsonObject{{u"description"_s, u"Sugar"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 80}}};
    for (const bool serverSays : {true, false}) {
        SCOPED_TRACE(serverSays ? "the server's sale says" : "the returns made here say");
        standIn.saleLookupGivesReturned = serverSays;
        const QString number = serverSays ? u"POS-31"_s : u"POS-32"_s;
        standIn.seedRecord("/accounting/invoices", "inv-" + number.toStdString(), paidSale(number, items));
        for (const QString& step : {u"0.7"_s, u"0.2"_s, u"0.1"_s}) {
            PosReturnsController first;
            wait(first.lookupNow(number));
            first.setReturnQuantity(0, step);
            wait(first.submitNow(QString()));
            ASSERT_FALSE(first.hasSale()) << qPrintable(step);
        }
        PosReturnsController ctl;
        wait(ctl.lookupNow(number));
        ctl.setReturnQuantity(0, u"1"_s);
        EXPECT_EQ(ctl.storedQuantity(0), 0);
        EXPECT_TRUE(ctl.returnQuantityText(0).isEmpty()) << qPrintable(ctl.returnQuantityText(0));
        EXPECT_TRUE(ctl.currentRequest(QString())->items.empty());
        SalesReturnController screen;
        screen.setInvoiceNumber(number);
        wait(screen.runLookup());
        ASSERT_TRUE(screen.hasSale());
        EXPECT_FALSE(screen.items()[0].toMap().value(u"canIncrease"_s).toBool());
        screen.increase(0);
        EXPECT_TRUE(screen.returnLines().isEmpty());
    }
}

// A return whose answer was lost is already counted by the server's look-up, so nothing
// is left to type for it: the screen says a return of the sale is in doubt and the
// press sends that return again as it went (not the method changed since); the server
// refunds once and the sale has nothing left.
TEST_F(PosTest, AReturnInDoubtIsRetriedPastTheCapAndSettlesOnce)
{
    const QJsonArray items{QJsonObject{{u"description"_s, u"Tea"_s}, {u"quantity"_s, 2}, {u"unitPrice"_s, 100}}};
    standIn.seedRecord("/accounting/invoices", "inv-1", paidSale(u"POS-7"_s, items));
    {
        PosReturnsController first;
        wait(first.lookupNow(u"POS-7"_s));
        first.setReturnQuantity(0, u"2"_s);
        standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
        wait(first.submitNow(u"torn"_s));
        ASSERT_EQ(standIn.records("/pos/return").size(), 1u); // booked, its answer lost
        EXPECT_TRUE(first.returnInDoubt());
    }
    QStringList notices;
    PosReturnsController ctl;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { notices << text; });
    wait(ctl.lookupNow(u"POS-7"_s));
    EXPECT_TRUE(ctl.returnInDoubt());
    ctl.setReturnQuantity(0, u"2"_s);
    EXPECT_EQ(ctl.storedQuantity(0), 0); // the server counts the lost return
    EXPECT_TRUE(ctl.canSubmit());
    ctl.setRefundMethod(u"bkash"_s);
    wait(ctl.submitNow(QString()));
    EXPECT_FALSE(ctl.hasSale());
    EXPECT_EQ(standIn.records("/pos/return").size(), 1u);
    const auto posted = server.requestsTo("POST", "/api/pos/return");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].json().object(), posted[0].json().object());
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back(), Localization::instance().t(u"auto.return_in_doubt_settled"_s, {{u"amount"_s, Fmt::amount(200)}}));
    EXPECT_FALSE(MoneyWrites::heldUnder(saleReturnWritePrefix(u"POS-7"_s)));

    // Settled: nothing is in doubt and nothing is left, so the press sends nothing.
    wait(ctl.lookupNow(u"POS-7"_s));
    EXPECT_FALSE(ctl.returnInDoubt());
    EXPECT_FALSE(ctl.canSubmit());
    wait(ctl.submitNow(QString()));
    EXPECT_EQ(server.requestsTo("POST", "/api/pos/return").size(), 2u);
}

// What the returns made here took back outlives a restart (the database opened anew),
// belongs to its own company and goes when that company's database is emptied.
TEST_F(PosTest, ReturnsMadeHereAreKeptAcrossARestartForTheirCompanyAlone)
{
    standIn.saleLookupGivesReturned = false;
    const QJsonArray items{QJsonObject{{u"description"_s, u"Tea"_s}, {u"quantity"_s, 3}, {u"unitPrice"_s, 100}}};
    standIn.seedRecord("/accounting/invoices", "inv-1", paidSale(u"POS-7"_s, items));
    {
        PosReturnsController first;
        wait(first.lookupNow(u"POS-7"_s));
        first.setReturnQuantity(0, u"2"_s);
        wait(first.submitNow(QString()));
        ASSERT_FALSE(first.hasSale());
    }
    const auto left = [&] {
        PosReturnsController ctl;
        wait(ctl.lookupNow(u"POS-7"_s));
        ctl.setReturnQuantity(0, u"3"_s);
        return ctl.storedQuantity(0);
    };
    MoneyWrites::restartForTests();
    DbEpoch::advance();
    EXPECT_EQ(left(), 1);
    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"other-shop"_s}; });
    EXPECT_EQ(left(), 3);
    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"shop"_s}; });
    EXPECT_EQ(left(), 1);
    ReturnsKnownHere::sales().wipeScopeOfDatabase(u"/data/"_s + DbScope(u"http://sync.test"_s, u"shop"_s).fileName());
    EXPECT_EQ(left(), 3);
}

// Either return screen keeps a looked-up sale for the session and the company file it
// was found in: an answer that comes after the session ended shows nothing, another
// company's file opening lets the sale and what was chosen of it go, and a post on its
// way at that moment keeps it only until it fails. After each, the press sends nothing
// of the first company's sale (its customer, its products) to the other's server.
TEST_F(PosTest, EitherReturnScreensSaleGoesWithItsSessionAndItsFile)
{
    standIn.seedRecord("/accounting/contacts", "cus-1", QJsonObject{{u"name"_s, u"Karim"_s}});
    const QJsonArray items{
        QJsonObject{{u"productId"_s, u"prd-2"_s}, {u"description"_s, u"Salt"_s}, {u"quantity"_s, 3}, {u"unitPrice"_s, 50}}};
    standIn.seedRecord("/accounting/invoices", "inv-1", paidSale(u"POS-7"_s, items, {{u"contactId"_s, u"cus-1"_s}}));
    PosReturnsController counter;
    SalesReturnController screen;
    screen.setInvoiceNumber(u"POS-7"_s);
    struct Screen {
        const char* name;
        std::function<QCoro::Task<>()> lookUp;
        std::function<void()> chooseOne;
        std::function<QCoro::Task<>()> post;
        std::function<bool()> hasSale;
        std::function<double()> refund;
    };
    const Screen screens[] = {
        {"counter", [&] { return counter.lookupNow(u"POS-7"_s); }, [&] { counter.setReturnQuantity(0, u"1"_s); },
            [&] { return counter.submitNow(QString()); }, [&] { return counter.hasSale(); },
            [&] { return counter.refundTotal(); }},
        {"sales return", [&] { return screen.runLookup(); }, [&] { screen.increase(0); },
            [&]() -> QCoro::Task<> { co_await screen.runSubmit(); }, [&] { return screen.hasSale(); },
            [&] { return screen.refundTotal(); }},
    };
    const auto returnsPosted = [&] { return server.requestsTo("POST", "/api/pos/return").size(); };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        auto lookup = s.lookUp();
        ScopeTicket::endScope();
        wait(std::move(lookup));
        EXPECT_FALSE(s.hasSale());

        wait(s.lookUp());
        ASSERT_TRUE(s.hasSale());
        s.chooseOne();
        DbEpoch::advance();
        EXPECT_FALSE(s.hasSale());
        EXPECT_DOUBLE_EQ(s.refund(), 0);

        wait(s.lookUp());
        ASSERT_TRUE(s.hasSale());
        s.chooseOne();
        const size_t before = returnsPosted();
        standIn.inject({"POST", "/pos/return", 422, QJsonObject{{u"message"_s, u"refused"_s}}, 0, false, 1});
        auto post = s.post();
        DbEpoch::advance();
        EXPECT_TRUE(s.hasSale()); // the post on its way keeps it
        wait(std::move(post));
        EXPECT_FALSE(s.hasSale());
        wait(s.post());
        EXPECT_EQ(returnsPosted(), before + 1);
        EXPECT_TRUE(standIn.records("/pos/return").empty());
    }
}

// Both return screens over two paid sales of five salt (the counter's POS-7, the sales
// return's POS-8), each driven the same way: look the sale up, choose one salt
// (chooseOne) or, after that, two (chooseTwo), post, and read whether it holds the sale.
struct EitherReturnScreen {
    const char* name;
    QString number;
    std::function<QCoro::Task<>()> lookUp;
    std::function<void()> chooseOne;
    std::function<void()> chooseTwo;
    std::function<QCoro::Task<>()> post;
    std::function<bool()> hasSale;
    std::function<bool()> lookingUp;
};
class EitherReturnScreens {
public:
    explicit EitherReturnScreens(SyncStandIn& standIn) : m_standIn(standIn)
    {
        const QJsonArray items{QJsonObject{
            {u"productId"_s, u"prd-2"_s}, {u"description"_s, u"Salt"_s}, {u"quantity"_s, 5}, {u"unitPrice"_s, 50}}};
        standIn.seedRecord("/accounting/invoices", "inv-1", paidSale(u"POS-7"_s, items));
        standIn.seedRecord("/accounting/invoices", "inv-2", paidSale(u"POS-8"_s, items));
        m_screen.setInvoiceNumber(u"POS-8"_s);
    }
    std::vector<EitherReturnScreen> screens()
    {
        return {{"counter", u"POS-7"_s, [this] { return m_counter.lookupNow(u"POS-7"_s); },
                    [this] { m_counter.setReturnQuantity(0, u"1"_s); }, [this] { m_counter.setReturnQuantity(0, u"2"_s); },
                    [this] { return m_counter.submitNow(QString()); }, [this] { return m_counter.hasSale(); },
                    [this] { return m_counter.lookingUp(); }},
            {"sales return", u"POS-8"_s, [this] { return m_screen.runLookup(); }, [this] { m_screen.increase(0); },
                [this] { m_screen.increase(0); }, [this]() -> QCoro::Task<> { co_await m_screen.runSubmit(); },
                [this] { return m_screen.hasSale(); }, [this] { return m_screen.lookingUp(); }}};
    }

    // Looks the sale up, chooses one salt and posts it: the server books the return and
    // its answer is lost. `booked` is how many returns the server held before.
    void postOneLost(const EitherReturnScreen& s, size_t& booked)
    {
        wait(s.lookUp());
        ASSERT_TRUE(s.hasSale());
        s.chooseOne();
        booked = m_standIn.records("/pos/return").size();
        m_standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
        wait(s.post());
        ASSERT_EQ(m_standIn.records("/pos/return").size(), booked + 1); // booked, its answer lost
    }
    // Posts as another company's file opens, answered after: the held return went again
    // (nothing more booked than `booked` and it), and the sale is neither held, looked up
    // again nor counted against in the file open now.
    void postAcrossASwitch(const EitherReturnScreen& s, size_t booked)
    {
        auto post = s.post();
        DbEpoch::advance();
        wait(std::move(post));
        EXPECT_EQ(m_standIn.records("/pos/return").size(), booked + 1); // the held one went again
        EXPECT_FALSE(MoneyWrites::heldUnder(saleReturnWritePrefix(s.number)));
        EXPECT_FALSE(s.lookingUp());
        EXPECT_FALSE(spinUntil([&] { return s.hasSale(); }, 300));
        EXPECT_DOUBLE_EQ(ReturnsKnownHere::sales().returned(s.number, ReturnsKnownHere::lineKey(u"prd-2"_s, u"Salt"_s)), 0);
    }

private:
    SyncStandIn& m_standIn;
    PosReturnsController m_counter;
    SalesReturnController m_screen;
};

// A return posted as another company's file opens, answered after: here the answer is
// that of an earlier return of the sale, sent first. The invoice number is not looked up
// again (on the other company's server it names another sale, which would show under the
// first company's return), and what the server booked does not count against that
// number in the file open now (the other company's invoice of the same number would
// show less left to return).
TEST_F(PosTest, EitherReturnScreensPostAnsweredAfterASwitchLooksNothingUpNorCountsTheReturn)
{
    ReturnsKnownHere::sales().clear(); // what earlier tests returned on this process
    EitherReturnScreens either(standIn);
    for (const EitherReturnScreen& s : either.screens()) {
        SCOPED_TRACE(s.name);
        size_t booked = 0;
        ASSERT_NO_FATAL_FAILURE(either.postOneLost(s, booked));
        ASSERT_TRUE(s.hasSale());

        s.chooseTwo();
        either.postAcrossASwitch(s, booked);
    }
}

// The other answers a return posted as another company's file opens can get: the
// return in doubt sent again on its own (nothing chosen) and settled, or the held request
// answered with another return than this one. Either way the invoice number is not
// looked up again in the file open now, and what the server booked does not count
// against that number there.
TEST_F(PosTest, EitherReturnScreensSettledOrAnotherAnswerAfterASwitchLooksNothingUpNorCountsTheReturn)
{
    EitherReturnScreens either(standIn);
    const struct Path {
        const char* name;
        bool settle; // nothing chosen: the held return goes on its own
    } paths[] = {{"settled", true}, {"another return", false}};
    for (const Path& p : paths) {
        ReturnsKnownHere::sales().clear(); // each path's counts its own
        for (const EitherReturnScreen& s : either.screens()) {
            SCOPED_TRACE(std::string(p.name) + ", " + s.name);
            size_t booked = 0;
            ASSERT_NO_FATAL_FAILURE(either.postOneLost(s, booked));
            if (p.settle) {
                wait(s.lookUp()); // read anew: nothing chosen, the return in doubt
                ASSERT_TRUE(s.hasSale());
            } else {
                standIn.inject({"POST", "/pos/return", 201, QJsonObject{{u"refund"_s, 999}, {u"cashRefund"_s, 999}}, 0,
                    false, 1});
            }
            const auto lookUps = [&] { return server.requestsTo("GET", "/api/pos/sale/" + s.number.toStdString()).size(); };
            const size_t lookedUp = lookUps();
            ASSERT_GE(lookedUp, 1u);
            either.postAcrossASwitch(s, booked);
            EXPECT_EQ(lookUps(), lookedUp);
        }
    }
}

// --- Z reports ----------------------------------------------------------------------

class PosZReportTest : public PosTest {
protected:
    void invoice(const QString& number, double total, double paid, const QDateTime& at, const QString& currency = u"BDT"_s,
        double rate = 1, const QString& status = u"paid"_s)
    {
        sql(u"INSERT INTO invoices (invoice_number, sub_total, grand_total, paid_amount, status, currency, exchange_rate, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {number, total, total, paid, status, currency, rate, at.toSecsSinceEpoch()});
    }
    void offlineDay()
    {
        // The shop's times: its day is the same on a machine in any zone.
        const QTimeZone shop("Asia/Dhaka");
        platform->clock->set(QDateTime(QDate(2026, 12, 16), QTime(15, 0), shop));
        invoice(u"L-1"_s, 100, 100, QDateTime(QDate(2026, 12, 16), QTime(0, 0), shop));
        invoice(u"L-2"_s, 10, 5, QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59), shop), u"USD"_s, 110);
        invoice(u"L-0"_s, 999, 999, QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59), shop));
        // A voided and a draft invoice of the day are no sales, as the online report and
        // the sales report hold: the day's total does not change with the network.
        invoice(u"L-V"_s, 900, 900, QDateTime(QDate(2026, 12, 16), QTime(9, 0), shop), u"BDT"_s, 1, u"voided"_s);
        invoice(u"L-D"_s, 70, 0, QDateTime(QDate(2026, 12, 16), QTime(9, 30), shop), u"BDT"_s, 1, u"DRAFT"_s);
        standIn.inject({"GET", "/sales/pos/z-report", 503, QJsonObject{}, 0, false, 5});
        ZReportController ctl;
        // The refusal and the day's local rows arrive apart (the rows from the database
        // worker, later under load): the figures are the day's once both are in.
        ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.offline() && ctl.invoiceCount() > 0; }));
        EXPECT_EQ(ctl.invoiceCount(), 2);
        EXPECT_DOUBLE_EQ(ctl.figures().totalSales, 1200);
        EXPECT_DOUBLE_EQ(ctl.figures().totalPaid, 650);
        ASSERT_EQ(ctl.figures().lines.size(), 2u);
        EXPECT_EQ(ctl.figures().lines[0].invoiceNumber, u"L-2"_s);
        EXPECT_EQ(ctl.figures().lines[0].customer, u"—"_s);
        EXPECT_DOUBLE_EQ(ctl.figures().lines[0].total, 1100);
        const QVariantMap doc = ctl.document();
        // The day as the page writes every date (its digits and its order), not ISO.
        EXPECT_TRUE(doc.value(u"subtitle"_s).toString().startsWith(Fmt::date(QDate(2026, 12, 16)) + u" · "_s))
            << doc.value(u"subtitle"_s).toString().toStdString();
        EXPECT_EQ(ctl.dateText(), Fmt::date(QDate(2026, 12, 16)));
        EXPECT_EQ(doc.value(u"rows"_s).toList().size(), 2);
    }
};

TEST_F(PosZReportTest, DoubleWrappedAndPlainAnswersGiveTheSameFigures)
{
    const QJsonObject report = parsed(R"({"invoiceCount":2,"totalSales":"500","totalPaid":450,
        "paymentBreakdown":{"cash":"300","bank_transfer":150,"voucher":50},"rows":[{"invoiceNumber":"A","totalAmount":100,"paidAmount":99.995}]})");
    server.on("GET", "/api/sales/pos/z-report",
        std::vector<ScriptedResponse>{ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"data"_s, report}}}}),
            ScriptedResponse::json(QJsonObject{{u"data"_s, report}})});
    ZReportController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    const double first = ctl.figures().totalSales;
    ctl.load();
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(first, 500);
    EXPECT_EQ(ctl.figures().totalSales, 500);
    EXPECT_FALSE(ctl.offline());
    EXPECT_EQ(ctl.lines().at(0).toMap().value(u"dueText"_s).toString(), QString());
    // A sale without a customer is named in the interface language, not as a code.
    EXPECT_EQ(ctl.lines().at(0).toMap().value(u"title"_s).toString(), u"A · "_s + Localization::instance().t(u"auto.walk_in"_s));
    QStringList labels;
    for (const QVariant& v : ctl.breakdown())
        labels << v.toMap().value(u"label"_s).toString();
    EXPECT_TRUE(labels.contains(u"voucher"_s));
    EXPECT_FALSE(labels.contains(u"bank_transfer"_s));
}

// The day's due is the sales report's figure, to the paisa: not rounded to whole taka.
TEST_F(PosZReportTest, TheDueIsToThePaisaAsTheSalesReportGivesIt)
{
    const QJsonObject report = parsed(R"({"invoiceCount":2,"totalSales":1023.5,"totalPaid":500,
        "rows":[{"invoiceNumber":"A","totalAmount":523.5,"paidAmount":0},{"invoiceNumber":"B","totalAmount":500,"paidAmount":500}]})");
    server.on("GET", "/api/sales/pos/z-report", ScriptedResponse::json(QJsonObject{{u"data"_s, report}}));
    const LanguageScope english(u"en"_s);
    ZReportController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(ctl.receivedDueText(), u"Received \u09F3500.00 \u00B7 Due \u09F3523.50"_s);
    EXPECT_EQ(ctl.lines().at(0).toMap().value(u"dueText"_s).toString(), u"Due \u09F3523.50"_s);
}

// A line shows its due when the total exceeds what was paid by more than a paisa, as
// the figures read in paisa: one paisa short is no due on any invoice, whatever binary
// dust its subtraction leaves (100.01 - 100 is a little above 0.01, 0.03 - 0.02 below).
TEST_F(PosZReportTest, ALineOnePaisaShortShowsNoDueWhateverItsBinaryDust)
{
    ASSERT_GT(100.01 - 100.0, 0.01);
    ASSERT_LT(0.03 - 0.02, 0.01);
    const QJsonObject report = parsed(R"({"invoiceCount":4,"totalSales":200.08,"totalPaid":200.02,
        "rows":[{"invoiceNumber":"A","totalAmount":100.01,"paidAmount":100},
                {"invoiceNumber":"B","totalAmount":0.03,"paidAmount":0.02},
                {"invoiceNumber":"C","totalAmount":100.02,"paidAmount":100},
                {"invoiceNumber":"D","totalAmount":0.02,"paidAmount":0}]})");
    server.on("GET", "/api/sales/pos/z-report", ScriptedResponse::json(QJsonObject{{u"data"_s, report}}));
    const LanguageScope english(u"en"_s);
    ZReportController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    const QStringList expected{QString(), QString(), u"Due \u09F30.02"_s, u"Due \u09F30.02"_s};
    ASSERT_EQ(ctl.lines().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ctl.lines().at(i).toMap().value(u"dueText"_s).toString(), expected[i]) << i;
}

// The summary card's count of the day's invoices reads in the interface's language for
// one invoice as for more: a new shop's first day has one ("1 invoice", not "1 invoices").
TEST_F(PosZReportTest, TheDaysInvoiceCountReadsRightForOneAsForMore)
{
    const struct {
        int count;
        const char* language;
        QString expected;
    } cases[] = {{1, "en", u"1 invoice"_s}, {2, "en", u"2 invoices"_s}, {1, "bn", u"১টি চালান"_s},
        {2, "bn", u"২টি চালান"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + c.language);
        server.on("GET", "/api/sales/pos/z-report",
            ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"invoiceCount"_s, c.count}, {u"totalSales"_s, 100},
                                                                {u"totalPaid"_s, 100}, {u"rows"_s, QJsonArray{}}}}}));
        const LanguageScope language(QString::fromLatin1(c.language));
        ZReportController ctl;
        ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
        EXPECT_EQ(ctl.countText(), c.expected);
    }
}

// The screen's count of a broken answer is held at the largest it can show, not wrapped.
TEST_F(PosZReportTest, TheScreensCountOfABrokenAnswerIsNotWrapped)
{
    server.on("GET", "/api/sales/pos/z-report",
        ScriptedResponse::json(QJsonObject{{u"data"_s, parsed(R"({"invoiceCount":1e19,"totalSales":0,"rows":[]})")}}));
    ZReportController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(ctl.invoiceCount(), std::numeric_limits<int>::max());
}

TEST_F(PosZReportTest, OfflineItSumsTheDaysLocalInvoicesInTaka)
{
    offlineDay();
}

TEST_F(PosZReportTest, OfflineUnderAnotherZone)
{
    ScopedTimeZone zone("America/New_York");
    offlineDay();
}

TEST_F(PosZReportTest, AnAnswerOlderThanTheLatestLoadIsDropped)
{
    // The shop's today and yesterday, whatever zone the machine is in.
    const QString today = BusinessDay::today().toString(Qt::ISODate);
    const QString yesterday = BusinessDay::today().addDays(-1).toString(Qt::ISODate);
    platform->clock->set(QDateTime::currentDateTime());
    standIn.seedRecord("/accounting/invoices", "i-1",
        QJsonObject{{u"invoiceNumber"_s, u"T"_s}, {u"totalAmount"_s, 10}, {u"invoiceDate"_s, today + u"T10:00:00"_s}});
    for (const char* id : {"i-2", "i-3"})
        standIn.seedRecord("/accounting/invoices", id,
            QJsonObject{{u"invoiceNumber"_s, u"Y"_s}, {u"totalAmount"_s, 20}, {u"invoiceDate"_s, yesterday + u"T10:00:00"_s}});
    standIn.inject({"GET", "/sales/pos/z-report", 0, {}, 400, false, 1});
    ZReportController ctl;
    ctl.pickDay(BusinessDay::pickerValue(BusinessDay::today().addDays(-1)));
    ASSERT_TRUE(spinUntil([&] { return server.count("GET", "/api/sales/pos/z-report") == 2 && !ctl.loading(); }));
    spinFor(600);
    EXPECT_EQ(ctl.invoiceCount(), 2);
    EXPECT_DOUBLE_EQ(ctl.figures().totalSales, 40);

    // The counter's report is fetched at each opening, never kept from an earlier one.
    CounterZReportController first;
    ASSERT_TRUE(spinUntil([&] { return !first.loading(); }));
    {
        // The count in the page's digits.
        LanguageScope bn(u"bn"_s);
        EXPECT_EQ(first.countText(), u"১"_s);
    }
    LanguageScope en(u"en"_s);
    EXPECT_EQ(first.countText(), u"1"_s);
    standIn.seedRecord("/accounting/invoices", "i-4",
        QJsonObject{{u"invoiceNumber"_s, u"T2"_s}, {u"totalAmount"_s, 5}, {u"invoiceDate"_s, today + u"T11:00:00"_s}});
    CounterZReportController second;
    ASSERT_TRUE(spinUntil([&] { return !second.loading(); }));
    EXPECT_EQ(second.countText(), u"2"_s);
    standIn.inject({"GET", "/sales/pos/z-report", 500, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 3});
    DbEpoch::advance();
    ASSERT_TRUE(spinUntil([&] { return !first.loading(); }));
    EXPECT_FALSE(first.report());
    EXPECT_FALSE(first.loadError().isEmpty());
}

// A switch of company or a reset ends the file's scope as it begins, and tells the screens
// (which then ask again) only once the next file is open: the counter's report answered
// in between is the company's that was left, and is not shown.
TEST_F(PosZReportTest, TheCountersReportAnsweredWhileItsFileIsPutAwayIsNotShown)
{
    ScriptedResponse slow = ScriptedResponse::json(
        QJsonObject{{u"data"_s, parsed(R"({"invoiceCount":3,"totalSales":500,"totalPaid":500,"rows":[]})")}});
    slow.delayMs = 300;
    server.on("GET", "/api/sales/pos/z-report", slow);
    CounterZReportController counter;
    spinFor(50);
    ASSERT_TRUE(counter.loading());
    ScopeTicket::endScope();
    ASSERT_TRUE(spinUntil([&] { return !counter.loading(); }));
    EXPECT_FALSE(counter.report());
    EXPECT_TRUE(counter.countText().isEmpty());
    EXPECT_TRUE(counter.loadError().isEmpty());
}

// --- sales report -------------------------------------------------------------------

TEST(PosSalesReport, PeriodsStartAtLocalMidnightsAndDraftsCountNowhere)
{
    const auto inv = [](const QString& status, const QDateTime& at, double total, double paid, const QString& currency = u"BDT"_s,
                         double rate = 1) {
        Invoice i;
        i.invoiceNumber = status;
        i.status = status;
        i.createdAt = at;
        i.grandTotal = total;
        i.paidAmount = paid;
        i.currency = currency;
        i.exchangeRate = rate;
        return i;
    };
    // Moments at the shop's wall times, whatever zone the machine is in.
    const QTimeZone dhaka("Asia/Dhaka");
    const QDate today(2026, 3, 15);
    const std::vector<Invoice> all{inv(u"Paid"_s, QDateTime(today, QTime(0, 0), dhaka), 100, 100),
        inv(u"partial"_s, QDateTime(today.addDays(-1), QTime(23, 59, 59), dhaka), 200, 50),
        inv(u"pending"_s, QDateTime(QDate(2026, 3, 1), QTime(0, 0), dhaka), 10, 0, u"USD"_s, 110),
        inv(u"returned"_s, QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59), dhaka), 40, 0),
        inv(u"draft"_s, QDateTime(today, QTime(9, 0), dhaka), 1000, 0), inv(u"VOIDED"_s, QDateTime(today, QTime(9, 0), dhaka), 1000, 0),
        inv(u"paid"_s, QDateTime(today.addDays(3), QTime(9, 0), dhaka), 1, 1)};
    const QDateTime now(today, QTime(10, 0), dhaka);
    struct Case {
        const char* period;
        int rows;
        double sales;
        int paid, pending, partial;
    };
    for (const Case c : {Case{"today", 2, 101, 2, 0, 0}, Case{"month", 4, 1401, 2, 1, 1}, Case{"all", 5, 1441, 2, 1, 1}}) {
        const auto f = SalesReportFigures::of(all, QString::fromLatin1(c.period), now);
        EXPECT_EQ(int(f.rows.size()), c.rows) << c.period;
        EXPECT_DOUBLE_EQ(f.totalSales, c.sales) << c.period;
        EXPECT_EQ(f.paidCount, c.paid) << c.period;
        EXPECT_EQ(f.pendingCount, c.pending) << c.period;
        EXPECT_EQ(f.partialCount, c.partial) << c.period;
        EXPECT_EQ(f.document(QString::fromLatin1(c.period)).rows.size(), c.rows);
        EXPECT_EQ(f.document(QString::fromLatin1(c.period)).summary.size(), 4);
    }
    // On the first of the month yesterday is last month.
    EXPECT_EQ(SalesReportFigures::of(all, u"month"_s, QDateTime(QDate(2026, 3, 1), QTime(8, 0), dhaka)).rows.size(), 4u);
    EXPECT_EQ(SalesReportFigures::of({inv(u"paid"_s, QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59), dhaka), 1, 1)}, u"month"_s,
                  QDateTime(QDate(2026, 3, 1), QTime(8, 0), dhaka))
                  .rows.size(),
        0u);
    EXPECT_EQ(SalesReportFigures::statusTone(u"Paid"_s), u"success"_s);
    EXPECT_EQ(SalesReportFigures::statusTone(u"returned"_s), u"warning"_s);
    const ReportDoc empty = SalesReportFigures::of({}, u"today"_s, now).document(u"today"_s);
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_EQ(empty.summary.size(), 4);
}

// The report's rows are dated on the company's day, the day its period counts them in:
// on a machine in UTC a sale at 18:30 UTC on 14 March is on the 15th in Dhaka.
TEST(PosSalesReport, RowsAreDatedOnTheCompanysDay)
{
    const test::ScopedTimeZone machine("UTC");
    Invoice i;
    i.invoiceNumber = u"INV-1"_s;
    i.status = u"paid"_s;
    i.createdAt = QDateTime(QDate(2026, 3, 14), QTime(18, 30), Qt::UTC);
    i.grandTotal = 100;
    i.paidAmount = 100;
    const auto f = SalesReportFigures::of({i}, u"today"_s, QDateTime(QDate(2026, 3, 14), QTime(19, 0), Qt::UTC));
    ASSERT_EQ(f.rows.size(), 1u);
    const ReportDoc doc = f.document(u"today"_s);
    ASSERT_EQ(doc.rows.size(), 1);
    EXPECT_EQ(doc.rows[0].value(1), u"15-03-2026"_s);
}

// Left open over midnight, the report moves to the new day at midnight itself.
TEST_F(PosTest, TheSalesReportMovesToTheNewDayAtMidnight)
{
    const QDate day(2026, 12, 16);
    const QTimeZone dhaka("Asia/Dhaka"); // the shop's midnight, whatever zone the machine is in
    platform->clock->set(QDateTime(day, QTime(23, 59, 59, 700), dhaka));
    sql(u"INSERT INTO invoices (invoice_number, sub_total, grand_total, paid_amount, status, created_at) "
        "VALUES ('S-1', 100, 100, 100, 'paid', ?)"_s,
        {QDateTime(day, QTime(10, 0), dhaka).toSecsSinceEpoch()});
    SalesReportController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.invoiceCount() == 1; }));
    EXPECT_LE(ctl.msecsToNextMidnight(), 400);
    platform->clock->set(QDateTime(day.addDays(1), QTime(0, 0, 0, 100), dhaka));
    // No invoice changes: only the midnight can empty "today".
    EXPECT_TRUE(spinUntil([&] { return ctl.invoiceCount() == 0; }));
    EXPECT_GT(ctl.msecsToNextMidnight(), 23 * 3600 * 1000);
}

// --- soak ---------------------------------------------------------------------------

// The counter against a server that cuts answers after committing and answers 503 without
// handling, with sales, returns, holds, recalls and clears in random order. Once every
// write left in doubt is settled (faults off, each sent again as it went), whatever the
// screen reported done exists once on the server with the tenders it showed, and nothing
// else exists. CI runs the seeds here; BROVAN_SOAK_SEEDS (count) and BROVAN_SOAK_STEPS run
// longer sequences by hand, their figures printed.
TEST_F(PosTest, ASoakWithDropsAnd503sLeavesOnTheServerExactlyWhatTheScreenReported)
{
    const int seedCount = qEnvironmentVariableIsSet("BROVAN_SOAK_SEEDS") ? qEnvironmentVariableIntValue("BROVAN_SOAK_SEEDS") : 3;
    const int steps = qEnvironmentVariableIsSet("BROVAN_SOAK_STEPS") ? qEnvironmentVariableIntValue("BROVAN_SOAK_STEPS") : 60;
    productRow(u"Tea"_s, 120, u"prd-1"_s);
    productRow(u"Salt"_s, 45.5, u"prd-2"_s);
    productRow(u"Sugar"_s, 135, u"prd-3"_s);
    FastBillingController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading() && ctl.grid()->rowCount() == 3; }));
    std::vector<qint64> tiles;
    for (int i = 0; i < 3; ++i)
        tiles.push_back(ctl.grid()->data(ctl.grid()->index(i), CounterProductGrid::LocalIdRole).toLongLong());

    QHash<QString, double> reportedSales; // invoice number -> tendered less the change shown
    QSet<QString> reportedReturns; // invoice numbers returned against
    QSet<QString> returnsInDoubt;
    int lostOrRefused = 0, holds = 0, recalls = 0, clears = 0;
    QObject::connect(&ctl, &FastBillingController::saleCompleted, [&](const QVariantMap& sale) {
        const QString number = sale.value(u"invoiceNumber"_s).toString();
        EXPECT_FALSE(reportedSales.contains(number)) << qPrintable(number) << " reported twice";
        reportedSales.insert(number, sale.value(u"tendered"_s).toDouble() - sale.value(u"change"_s).toDouble());
        ctl.saleDialogClosed();
    });
    const auto pay = [&](const CounterTender& tender) {
        const int before = int(reportedSales.size());
        wait(ctl.payNow(tender));
        if (int(reportedSales.size()) == before)
            ++lostOrRefused;
    };
    const auto returnOne = [&](const QString& number) {
        PosReturnsController r;
        wait(r.lookupNow(number));
        if (!r.hasSale())
            return;
        r.setReturnQuantity(0, u"1"_s);
        wait(r.submitNow(QString()));
        if (!r.hasSale()) {
            EXPECT_FALSE(reportedReturns.contains(number)) << qPrintable(number) << " returned twice";
            reportedReturns.insert(number);
            returnsInDoubt.remove(number);
        } else {
            returnsInDoubt.insert(number);
        }
    };

    for (int seed = 1; seed <= seedCount; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng{unsigned(seed)};
        const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        server.setMiddleware(withPeriodicFaults(PeriodicFaults{5 + pick(3), 3 + pick(3), 0}));
        for (int step = 0; step < steps; ++step) {
            const int op = pick(12);
            if (op < 4) {
                ctl.addProduct(tiles[size_t(pick(3))]);
            } else if (op == 4) {
                if (!cartProvider().state().items().empty())
                    ctl.decrease(cartProvider().state().items().front().productId);
            } else if (op < 8) {
                if (ctl.saleInDoubt()) {
                    pay({});
                } else if (cartProvider().itemCount() > 0) {
                    const double total = cartProvider().grandTotal();
                    CounterTender tender;
                    if (pick(2) == 0)
                        tender.legs = {{u"cash"_s, std::ceil(total / 100) * 100}};
                    else
                        tender.legs = {{u"card"_s, std::floor(total / 2)}, {u"cash"_s, total - std::floor(total / 2)}};
                    pay(tender);
                }
            } else if (op == 8) {
                ++holds;
                ctl.hold();
            } else if (op == 9) {
                const QVariantList held = ctl.heldSales();
                if (!held.isEmpty()) {
                    ++recalls;
                    ctl.recall(held.at(pick(int(held.size()))).toMap().value(u"key"_s).toString());
                }
            } else if (op == 10) {
                ++clears;
                ctl.clearAll();
            } else if (!reportedSales.isEmpty()) {
                const QStringList numbers = reportedSales.keys();
                const QString number = numbers.at(pick(int(numbers.size())));
                if (!reportedReturns.contains(number))
                    returnOne(number);
            }
        }
        // Settled without faults: each write in doubt sent again as it went.
        server.setMiddleware({});
        for (int round = 0; round < 50; ++round) {
            if (ctl.saleInDoubt()) {
                pay({});
                continue;
            }
            bool recalled = false;
            for (const QVariant& v : ctl.heldSales())
                if (v.toMap().value(u"inDoubt"_s).toBool()) {
                    ctl.recall(v.toMap().value(u"key"_s).toString());
                    recalled = true;
                    break;
                }
            if (!recalled)
                break;
        }
        EXPECT_FALSE(ctl.saleInDoubt());
        for (const QString& number : QStringList(returnsInDoubt.begin(), returnsInDoubt.end()))
            returnOne(number);
        EXPECT_TRUE(returnsInDoubt.isEmpty());
    }

    // The server holds exactly what the screen reported, each once, with what its
    // tenders kept (the change handed back is not the shop's).
    QHash<QString, int> stored;
    for (const auto& r : standIn.records("/accounting/invoices")) {
        if (r.body.value(u"source"_s).toString() != u"pos"_s)
            continue;
        const QString number = r.body.value(u"invoiceNumber"_s).toString();
        ++stored[number];
        double tendered = 0;
        const QJsonObject methods = r.body.value(u"payments"_s).toObject();
        for (auto it = methods.begin(); it != methods.end(); ++it)
            tendered += it.value().toDouble();
        ASSERT_TRUE(reportedSales.contains(number)) << qPrintable(number) << " on the server, never reported";
        EXPECT_NEAR(tendered, reportedSales.value(number), 0.005) << qPrintable(number);
    }
    EXPECT_EQ(stored.size(), reportedSales.size());
    for (auto it = stored.begin(); it != stored.end(); ++it)
        EXPECT_EQ(it.value(), 1) << qPrintable(it.key());
    QHash<QString, int> returned;
    for (const auto& r : standIn.records("/pos/return"))
        ++returned[r.body.value(u"originalInvoiceNumber"_s).toString()];
    EXPECT_EQ(returned.size(), reportedReturns.size());
    for (auto it = returned.begin(); it != returned.end(); ++it) {
        EXPECT_EQ(it.value(), 1) << qPrintable(it.key());
        EXPECT_TRUE(reportedReturns.contains(it.key())) << qPrintable(it.key());
    }
    std::printf("soak: %d seeds x %d steps: %d sales, %d returns reported and stored once; %d presses lost or refused "
                "on the way, %d holds, %d recalls, %d clears\n",
        seedCount, steps, int(reportedSales.size()), int(reportedReturns.size()), lostOrRefused, holds, recalls, clears);
}

// A product is found by its local id whether the list comes ordered by id (the
// counter's own read) or in any other order, and an id not in the list finds none.
TEST(CounterProductGridLookUp, FindsEachIdInEitherOrder)
{
    for (const bool ordered : {true, false}) {
        std::vector<CounterProduct> products;
        for (const qint64 id : ordered ? std::vector<qint64>{2, 5, 9, 40} : std::vector<qint64>{9, 2, 40, 5}) {
            CounterProduct p;
            p.id = id;
            p.name = u"P"_s + QString::number(id);
            products.push_back(p);
        }
        CounterProductGrid grid;
        grid.setProducts(&products);
        for (const qint64 id : {2, 5, 9, 40}) {
            const CounterProduct* found = grid.productById(id);
            ASSERT_NE(found, nullptr) << id << (ordered ? " ordered" : " unordered");
            EXPECT_EQ(found->name, u"P"_s + QString::number(id));
        }
        for (const qint64 id : {0, 1, 3, 41, -2})
            EXPECT_EQ(grid.productById(id), nullptr) << id << (ordered ? " ordered" : " unordered");
        grid.setProducts(nullptr);
        EXPECT_EQ(grid.productById(2), nullptr);
    }
}

} // namespace pos_counter_test
} // namespace brovan::test
