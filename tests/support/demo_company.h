#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace brovan::test {

class SessionStandIn;
class SyncStandIn;
class TestServer;

// A made-up retail shop to try the program against: one tenant, its owner, the shop's
// settings (batches and VAT on), a catalogue in Bengali and English with categories,
// brands, variants and stock that runs low or out, customers and suppliers in their
// areas, batches and a stock ledger. Generated here, the same on every start; dates
// are counted back from `today` so that the ledger and the expiry dates look current.
class DemoCompany {
public:
    static constexpr auto ownerEmail = "owner@demo.brovan.test";
    static constexpr auto ownerPassword = "demo-owner-2026";
    static constexpr auto tenantSlug = "notun-bazar-demo";
    // The company's zone (its settings' "timezone"): the demo's days and hours are the
    // shop's, on a machine in any zone.
    static constexpr auto timeZone = "Asia/Dhaka";
    // The company's day now, by the stand-in's clock.
    static QDate today();
    // A wall time of the shop on a day.
    static QDateTime at(QDate day, QTime time);

    struct Counts {
        int categories = 0;
        int products = 0;
        int variants = 0;
        int lowStock = 0; // above zero, at or below the reorder level
        int outOfStock = 0;
        int areas = 0;
        int customers = 0;
        int suppliers = 0;
        int batches = 0;
        int movements = 0;
    };

    // Fills both stand-ins; call once, before the first request.
    static Counts seed(SyncStandIn& sync, SessionStandIn& session, QDate today = DemoCompany::today());
    // Price lists, promotions and monthly targets (part of seed).
    static void seedPricing(SyncStandIn& sync, QDate today);
    // Sales invoices of this month and the last that count towards the targets.
    static void seedTargetSales(SyncStandIn& sync, QDate today);
    // Purchase orders and goods received notes (part of seed).
    static void seedPurchases(SyncStandIn& sync, QDate today);
    // What the first suppliers were paid last per product, for the new purchase's hints
    // (part of seed; after the catalogue and the parties).
    static void seedLastCosts(SyncStandIn& sync, QDate today);
    // A goods received note of several lines (VAT on one, a warehouse on the later ones)
    // to raise a return against, and two past purchase returns (part of seed).
    static void seedPurchaseReturns(SyncStandIn& sync, QDate today);
    // The transaction warnings switched on and two quick sales of today (items, a bKash
    // payment, an invoice with two payments for the delete flow) (part of seed).
    static void seedQuickSales(SyncStandIn& sync, QDate today);
    // Counter sales of the morning (part of seed).
    static void seedCounterSales(SyncStandIn& sync, QDate today);
    // Server sales orders in every state, their delivery notes and two sales to return
    // against (part of seed; after the catalogue and the parties).
    static void seedOrders(SyncStandIn& sync, QDate today);
    // A customer's sale with lines, VAT, a discount and a part payment: what the receipt
    // view, its A4 invoice and the thermal receipt show.
    static void seedReceiptSale(SyncStandIn& sync, QDate today);
    // Purchases recorded on the server, one bill in each status (part of seed; after the
    // catalogue and the parties).
    static void seedPurchaseBills(SyncStandIn& sync, QDate today);
    // The company's exchange rates (demo_company_ledger.cpp).
    static void seedExchangeRates(SyncStandIn& sync, QDate today);
    // A chart of accounts of every type, manual and generated journal entries in each
    // state, and payments from the payment screens (part of seed; after the parties).
    static void seedAccounting(SyncStandIn& sync, QDate today);
    // The cash, bank and expense accounts with their server ids, and recurring bills
    // (part of seed; after the parties).
    static void seedExpenses(SyncStandIn& sync, QDate today);
    // Three bank accounts with a month of movements, the balances following them (part of seed).
    static void seedBanking(SyncStandIn& sync, QDate today);
    // A customer with a long account (thirty lines of statement) under a Bengali name
    // (demo_company_profiles.cpp; part of seed, after the parties).
    static void seedProfiles(SyncStandIn& sync, QDate today);
    // The settings pages' keys of the tenant document: regional and tax values, reward
    // points, custom fields, notifications and a fixed voucher date (part of seed).
    static void seedSettings(SyncStandIn& sync);
    // The online store: orders in every status, coupons, brands, reviews, affiliates,
    // commissions and withdrawals (demo_company_store.cpp; part of seed, after the
    // catalogue and the store's setup).
    static void seedStore(SyncStandIn& sync, QDate today);
    // Users, roles, branches and the owner's second company (demo_company_team.cpp).
    static void seedTeam(SyncStandIn& sync, SessionStandIn& session);
    static void seedBankingBooks(SyncStandIn& sync, QDate today);
    // The restaurant floor (demo_company_restaurant.cpp): tables, running orders and
    // their dishes, the service-charge rate.
    static void seedRestaurant(SyncStandIn& sync);
    // Runs the demo as another trade ("restaurant" shows the floor's menu entry).
    static void useBusinessType(SyncStandIn& sync, const QString& businessType);
    // The trade verticals: bike sales on instalments, pharmacy batches near expiry, and
    // the online job cards, LPG trips and production orders (demo_company_trade.cpp).
    static void seedTradeVerticals(SyncStandIn& sync, QDate today);
    // Staff: departments, employees, the week's attendance, leave, pay records and the
    // appraisal, recruitment and training lists (demo_company_hr.cpp).
    static void seedHr(SyncStandIn& sync, QDate today);
    // Payroll periods, a daily worker's wage ledger, statutory balances (demo_company_hrpay.cpp).
    static void seedHrPay(SyncStandIn& sync, QDate today);
    static void seedSamity(SyncStandIn& sync, QDate today);
    // Deliveries, leads, projects and the dealer hub's book (demo_company_deliveries.cpp).
    static void seedDeliveries(SyncStandIn& sync, QDate today);
    // The parties', products', areas' and warehouses' names, areas, notes, descriptions
    // and addresses made to hold markup: bold, a link and an image whose address is the
    // loopback listener at `listener` ("http://127.0.0.1:port"); every tag carries the
    // class "walk-markup". A screen that draws a record as markup shows it bold or
    // fetches the image from the listener (demo_company_markup.cpp; after seed).
    static void useMarkupTexts(SyncStandIn& sync, const QString& listener);
    // Every permission key of the server's catalogue: the owner holds them all.
    static QStringList ownerPermissions();
    // The real-time stream the signed-in program keeps open: it says "connected" and
    // then stays quiet (the program pulls on its own schedule); given the stand-in, it
    // says "changed" whenever the stand-in's change log has grown, as a server's does.
    static void serveIdleChangeStream(TestServer& server, const SyncStandIn* sync = nullptr);
};

} // namespace brovan::test
