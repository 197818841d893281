#include "support/demo_company.h"

#include "support/session_stand_in.h"
#include "support/stand_in_clock.h"
#include "support/sync_stand_in.h"
#include "support/sync_stand_in_electronics.h"
#include "support/sync_stand_in_samity_reports.h"
#include "support/test_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <map>
#include <tuple>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

// A fixed sequence of numbers (a linear congruential generator), so the shop is the
// same on every start and on every machine.
class DemoDice {
public:
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(n));
    }
    double between(double lo, double hi) { return lo + (hi - lo) * below(1000) / 999.0; }

private:
    quint64 m_state = 20261215;
};

QString bengaliDigits(QString text)
{
    for (QChar& ch : text)
        if (ch >= u'0' && ch <= u'9')
            ch = QChar(0x09E6 + (ch.unicode() - u'0'));
    return text;
}

// "5 kg" → "৫ কেজি": the shop's Bengali label writes the units out as well.
QString bengaliSize(const QString& size)
{
    static const std::pair<const char16_t*, const char16_t*> units[] = {{u"kg", u"কেজি"}, {u"g", u"গ্রাম"},
        {u"L", u"লিটার"}, {u"ml", u"মিলি"}, {u"pcs", u"পিস"}, {u"pc", u"পিস"}, {u"pages", u"পাতা"}, {u"pack", u"প্যাক"}};
    QStringList words = size.split(u' ');
    for (QString& w : words)
        for (const auto& [en, bn] : units)
            if (w == QString::fromUtf16(en))
                w = QString::fromUtf16(bn);
    return bengaliDigits(words.join(u' '));
}

// The amount a size label holds in grams, millilitres or pieces (0 when it has none).
double sizeAmount(const QString& size)
{
    const QStringList words = size.split(u' ');
    bool ok = false;
    const double n = words.value(0).toDouble(&ok);
    if (!ok)
        return 0;
    const QString unit = words.value(1);
    return unit == u"kg"_s || unit == u"L"_s ? n * 1000 : n;
}

QString demoId(const char* prefix, int n)
{
    return QString::fromLatin1(prefix) + u'-' + QString::number(n);
}

QString isoDay(const QDate& d, int hour = 10)
{
    return QDateTime(d, QTime(hour, 0), Qt::UTC).toString(Qt::ISODateWithMs);
}

double money(double v)
{
    return std::round(v);
}

struct DemoCategory {
    const char* key;
    const char16_t* nameBn;
    const char16_t* name;
    const char* parent; // key of the parent, or nullptr
};

const DemoCategory demoCategories[] = {
    {"grocery", u"মুদি পণ্য", u"Groceries", nullptr},
    {"rice", u"চাল ও ডাল", u"Rice & Lentils", "grocery"},
    {"oil", u"তেল ও মসলা", u"Oil & Spices", "grocery"},
    {"snacks", u"নাস্তা ও পানীয়", u"Snacks & Drinks", nullptr},
    {"tea", u"চা ও পানীয়", u"Tea & Drinks", "snacks"},
    {"biscuit", u"বিস্কুট ও চানাচুর", u"Biscuits & Savouries", "snacks"},
    {"dairy", u"দুধ ও দুগ্ধজাত", u"Dairy", nullptr},
    {"care", u"প্রসাধনী ও যত্ন", u"Personal Care", nullptr},
    {"home", u"গৃহস্থালি", u"Household", nullptr},
    {"baby", u"শিশু যত্ন", u"Baby Care", "care"},
    {"stationery", u"স্টেশনারি", u"Stationery", nullptr},
    {"clothing", u"পোশাক ও জুতা", u"Clothing & Shoes", nullptr},
};

struct DemoKind {
    const char* category;
    const char16_t* nameBn;
    const char16_t* name;
    const char16_t* unit;
    std::vector<const char16_t*> sizes; // appended to both names; empty: one product
    double basePrice; // of the first size; later sizes scale with their position
    double vatRate;
    bool loose; // sold by the shop's own Bengali name, no brand
    bool batches; // dated stock: batches with expiry dates
    int variants; // 0: none; else sizes × colours of a garment
};

const std::vector<DemoKind>& demoKinds()
{
    static const std::vector<DemoKind> kinds{
        {"rice", u"মিনিকেট চাল", u"Miniket Rice", u"kg", {u"1 kg", u"5 kg", u"25 kg"}, 78, 0, true, false, 0},
        {"rice", u"নাজিরশাইল চাল", u"Nazirshail Rice", u"kg", {u"1 kg", u"5 kg", u"25 kg"}, 86, 0, true, false, 0},
        {"rice", u"চিনিগুঁড়া চাল", u"Chinigura Rice", u"kg", {u"1 kg", u"2 kg"}, 140, 0, true, false, 0},
        {"rice", u"মসুর ডাল", u"Red Lentils", u"kg", {u"500 g", u"1 kg", u"5 kg"}, 65, 0, true, false, 0},
        {"rice", u"মুগ ডাল", u"Mung Dal", u"kg", {u"500 g", u"1 kg"}, 80, 0, true, false, 0},
        {"rice", u"ছোলা", u"Chickpeas", u"kg", {u"500 g", u"1 kg"}, 55, 0, true, false, 0},
        {"rice", u"আটা", u"Atta Flour", u"kg", {u"1 kg", u"2 kg", u"5 kg"}, 60, 0, false, false, 0},
        {"rice", u"সুজি", u"Semolina", u"pcs", {u"500 g", u"1 kg"}, 45, 5, false, false, 0},
        {"oil", u"সয়াবিন তেল", u"Soybean Oil", u"ltr", {u"1 L", u"2 L", u"5 L"}, 175, 5, false, false, 0},
        {"oil", u"সরিষার তেল", u"Mustard Oil", u"ltr", {u"500 ml", u"1 L", u"2 L"}, 120, 5, false, false, 0},
        {"oil", u"হলুদ গুঁড়া", u"Turmeric Powder", u"pcs", {u"100 g", u"200 g", u"500 g"}, 45, 7.5, false, false, 0},
        {"oil", u"মরিচ গুঁড়া", u"Chilli Powder", u"pcs", {u"100 g", u"200 g", u"500 g"}, 50, 7.5, false, false, 0},
        {"oil", u"জিরা", u"Cumin Seeds", u"pcs", {u"50 g", u"100 g"}, 60, 7.5, false, false, 0},
        {"oil", u"ধনিয়া গুঁড়া", u"Coriander Powder", u"pcs", {u"100 g", u"200 g"}, 40, 7.5, false, false, 0},
        {"oil", u"লবণ", u"Iodised Salt", u"pcs", {u"500 g", u"1 kg"}, 25, 0, false, false, 0},
        {"oil", u"চিনি", u"Sugar", u"kg", {u"500 g", u"1 kg"}, 70, 0, true, false, 0},
        {"tea", u"চা পাতা", u"Black Tea", u"pcs", {u"200 g", u"400 g", u"1 kg"}, 110, 15, false, false, 0},
        {"tea", u"ইনস্ট্যান্ট কফি", u"Instant Coffee", u"pcs", {u"50 g", u"100 g", u"200 g"}, 180, 15, false, true, 0},
        {"tea", u"আমের জুস", u"Mango Juice", u"pcs", {u"250 ml", u"1 L"}, 30, 15, false, true, 0},
        {"tea", u"খাবার পানি", u"Drinking Water", u"pcs", {u"500 ml", u"1.5 L", u"5 L"}, 20, 15, false, false, 0},
        {"tea", u"কোমল পানীয়", u"Soft Drink", u"pcs", {u"250 ml", u"500 ml", u"1 L", u"2 L"}, 25, 15, false, true, 0},
        {"biscuit", u"ক্রিম বিস্কুট", u"Cream Biscuit", u"pcs", {u"75 g", u"150 g", u"300 g"}, 20, 15, false, true, 0},
        {"biscuit", u"ড্রাই কেক", u"Dry Cake", u"pcs", {u"200 g", u"350 g"}, 90, 15, false, true, 0},
        {"biscuit", u"চানাচুর", u"Chanachur", u"pcs", {u"150 g", u"300 g", u"500 g"}, 35, 15, false, true, 0},
        {"biscuit", u"আলুর চিপস", u"Potato Chips", u"pcs", {u"25 g", u"50 g", u"100 g"}, 15, 15, false, true, 0},
        {"biscuit", u"ইনস্ট্যান্ট নুডলস", u"Instant Noodles", u"pcs", {u"1 pack", u"4 pack", u"8 pack"}, 22, 15, false, true, 0},
        {"dairy", u"গুঁড়া দুধ", u"Powder Milk", u"pcs", {u"400 g", u"1 kg", u"2.5 kg"}, 420, 5, false, true, 0},
        {"dairy", u"তরল দুধ", u"UHT Milk", u"pcs", {u"500 ml", u"1 L"}, 50, 5, false, true, 0},
        {"dairy", u"ঘি", u"Ghee", u"pcs", {u"200 g", u"400 g", u"900 g"}, 380, 5, false, true, 0},
        {"dairy", u"মিষ্টি দই", u"Sweet Yoghurt", u"pcs", {u"500 g", u"1 kg"}, 120, 5, false, true, 0},
        {"dairy", u"মাখন", u"Butter", u"pcs", {u"100 g", u"200 g"}, 160, 5, false, true, 0},
        {"care", u"গোসলের সাবান", u"Bath Soap", u"pcs", {u"75 g", u"100 g", u"150 g"}, 45, 15, false, false, 0},
        {"care", u"শ্যাম্পু", u"Shampoo", u"pcs", {u"180 ml", u"340 ml", u"650 ml"}, 190, 15, false, false, 0},
        {"care", u"টুথপেস্ট", u"Toothpaste", u"pcs", {u"45 g", u"100 g", u"200 g"}, 60, 15, false, false, 0},
        {"care", u"নারিকেল তেল", u"Coconut Hair Oil", u"pcs", {u"100 ml", u"200 ml", u"500 ml"}, 75, 15, false, false, 0},
        {"care", u"ফেস ওয়াশ", u"Face Wash", u"pcs", {u"50 g", u"100 g"}, 180, 15, false, false, 0},
        {"home", u"ডিটারজেন্ট পাউডার", u"Detergent Powder", u"pcs", {u"500 g", u"1 kg", u"2 kg"}, 110, 15, false, false, 0},
        {"home", u"ডিশওয়াশ বার", u"Dishwash Bar", u"pcs", {u"125 g", u"300 g"}, 15, 15, false, false, 0},
        {"home", u"ফ্লোর ক্লিনার", u"Floor Cleaner", u"pcs", {u"500 ml", u"1 L"}, 140, 15, false, false, 0},
        {"home", u"মশার কয়েল", u"Mosquito Coil", u"pcs", {u"10 pcs", u"20 pcs"}, 60, 15, false, false, 0},
        {"home", u"দিয়াশলাই", u"Matchbox", u"pcs", {u"1 pc", u"10 pcs"}, 2, 15, false, false, 0},
        {"baby", u"বেবি ডায়াপার", u"Baby Diaper", u"pcs", {u"S 40", u"M 36", u"L 32"}, 850, 15, false, true, 0},
        {"baby", u"বেবি লোশন", u"Baby Lotion", u"pcs", {u"100 ml", u"200 ml"}, 220, 15, false, true, 0},
        {"stationery", u"খাতা", u"Exercise Book", u"pcs", {u"80 pages", u"120 pages", u"200 pages"}, 40, 0, false, false, 0},
        {"stationery", u"বলপেন", u"Ball Pen", u"pcs", {u"1 pc", u"10 pcs"}, 10, 0, false, false, 0},
        {"stationery", u"পেন্সিল", u"Pencil", u"pcs", {u"1 pc", u"12 pcs"}, 8, 0, false, false, 0},
        {"clothing", u"সুতি টি-শার্ট", u"Cotton T-Shirt", u"pcs", {}, 350, 7.5, false, false, 1},
        {"clothing", u"চেক লুঙ্গি", u"Check Lungi", u"pcs", {}, 450, 7.5, false, false, 0},
        {"clothing", u"রাবারের স্যান্ডেল", u"Rubber Sandal", u"pcs", {}, 250, 7.5, false, false, 2},
        {"clothing", u"পোলো শার্ট", u"Polo Shirt", u"pcs", {}, 650, 7.5, false, false, 1},
    };
    return kinds;
}

const char16_t* const demoBrands[] = {u"Shapla Foods", u"Doel", u"Kashful", u"Moyna Agro", u"Bokul", u"Shiuli",
    u"Kadam Dairy", u"Palash", u"Hijol", u"Sarisha", u"Nilgiri", u"Taltola"};

const char16_t* const demoAreas[] = {u"মিরপুর", u"উত্তরা", u"ধানমন্ডি", u"মোহাম্মদপুর", u"বাড্ডা", u"যাত্রাবাড়ী",
    u"কেরানীগঞ্জ", u"সাভার"};

const char16_t* const demoGiven[] = {u"রহিম", u"করিম", u"সুমন", u"নাসরিন", u"ফারহানা", u"জামাল", u"রুবিনা", u"মাহমুদ",
    u"শাহানা", u"তানভীর", u"মিতু", u"হাসান", u"সাবিনা", u"আরিফ", u"লিপি", u"কামরুল", u"শিরিন", u"রাজু"};
const char16_t* const demoFamily[] = {u"উদ্দিন", u"হোসেন", u"আক্তার", u"ইসলাম", u"রহমান", u"বেগম", u"আলম", u"সরকার",
    u"মিয়া", u"খাতুন"};
const char16_t* const demoTrades[] = {u"ট্রেডার্স", u"এন্টারপ্রাইজ", u"স্টোর", u"ডিস্ট্রিবিউশন", u"এজেন্সি"};

const char16_t* const demoSizes[] = {u"S", u"M", u"L", u"XL"};
const char16_t* const demoColours[] = {u"সাদা", u"নীল", u"কালো"};

// An EAN-13 of the in-store range ("20" prefix) with its check digit.
QString demoBarcode(int n)
{
    const QString body = u"20"_s + QString::number(100000000 + n * 7919 % 900000000).rightJustified(10, u'0');
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (body.at(i).unicode() - u'0') * (i % 2 ? 3 : 1);
    return body + QChar(u'0' + (10 - sum % 10) % 10);
}

QJsonObject demoSettings()
{
    return QJsonObject{
        {u"name"_s, u"নতুন বাজার স্টোর"_s},
        // BROVAN_DEMO_BUSINESS_TYPE shows the menus of another trade (the insights group
        // and the dealer hub need "distribution", say); the shop is a grocery otherwise.
        {u"businessType"_s, qEnvironmentVariable("BROVAN_DEMO_BUSINESS_TYPE", u"grocery"_s)},
        {u"tradeType"_s, u"retail"_s},
        {u"phone"_s, u"01700-000000"_s},
        {u"email"_s, QString::fromLatin1(DemoCompany::ownerEmail)},
        {u"address"_s, u"১২ বাজার রোড, মিরপুর, ঢাকা"_s},
        {u"currency"_s, u"BDT"_s},
        {u"dateFormat"_s, u"dd/MM/yyyy"_s},
        {u"timeFormat"_s, u"hh:mm a"_s},
        {u"fiscalYearStartMonth"_s, 7},
        {u"binNumber"_s, u"000000000-0101"_s},
        {u"tinNumber"_s, u"000000000000"_s},
        {u"taxEnabled"_s, true},
        {u"defaultVatRate"_s, 15},
        {u"invoicePrefix"_s, u"INV"_s},
        {u"preventNegativeStock"_s, true},
        {u"lowStockAlertEnabled"_s, true},
        {u"batchTrackingEnabled"_s, true},
        {u"featureFlags"_s, QJsonObject{{u"batchTracking"_s, true}, {u"multiWarehouse"_s, true}, {u"vat"_s, true}}},
        {u"addons"_s, QJsonArray{u"ecommerce"_s, u"samity"_s}},
        {u"onboardingCompletedAt"_s, u"2026-01-05T09:30:00.000Z"_s},
        {u"brandList"_s, QJsonArray{}},
        {u"productSettings"_s, QJsonObject{{u"bilingualNameEnabled"_s, true}, {u"inventoryTrackingEnabled"_s, true},
                                   {u"productTaxEnabled"_s, true}, {u"barcodeEnabled"_s, true}}},
        {u"unitSettings"_s, QJsonObject{{u"units"_s, QJsonArray{u"pcs"_s, u"kg"_s, u"g"_s, u"ltr"_s, u"ml"_s, u"dozen"_s, u"box"_s}},
                                {u"conversions"_s, QJsonArray{QJsonObject{{u"fromUnit"_s, u"dozen"_s}, {u"toUnit"_s, u"pcs"_s}, {u"factor"_s, 12}},
                                                       QJsonObject{{u"fromUnit"_s, u"kg"_s}, {u"toUnit"_s, u"g"_s}, {u"factor"_s, 1000}}}}}},
    };
}

} // namespace

QStringList DemoCompany::ownerPermissions()
{
    return {
        u"accounting.account.view"_s, u"accounting.contact.manage"_s, u"accounting.expense.manage"_s,
        u"accounting.expense.view"_s, u"accounting.invoice.create"_s, u"accounting.invoice.delete"_s,
        u"accounting.invoice.view"_s, u"accounting.journal.post"_s, u"accounting.journal.view"_s,
        u"accounting.payment.create"_s, u"accounting.payment.view"_s, u"banking.account.view"_s,
        u"banking.transaction.create"_s, u"budget.view"_s, u"banking.transaction.reconcile"_s, u"ecommerce.order.fulfil"_s,
        u"ecommerce.order.view"_s, u"ecommerce.product.publish"_s, u"ecommerce.store.manage"_s,
        u"electronics.installment.collect"_s, u"electronics.product.manage"_s, u"electronics.sale.create"_s,
        u"electronics.serial.manage"_s, u"fixedassets.asset.view"_s, u"hr.attendance.manage"_s,
        u"hr.employee.manage"_s, u"hr.employee.view"_s, u"hr.leave.approve"_s, u"hr.leave.request"_s,
        u"hr.payroll.run"_s, u"hr.statutory.balances"_s, u"inventory.adjustment.create"_s,
        u"inventory.category.manage"_s, u"inventory.product.update"_s, u"inventory.product.view"_s,
        u"inventory.stock.adjust"_s, u"inventory.stock.move"_s, u"inventory.stock.view"_s,
        u"inventory.warehouse.manage"_s, u"loans.loan.view"_s, u"manufacturing.bom.manage"_s,
        u"manufacturing.order.complete"_s, u"manufacturing.order.create"_s, u"manufacturing.order.view"_s,
        u"pharmacy.batch.manage"_s, u"pharmacy.return.manage"_s, u"pharmacy.sale.create"_s, u"pos.sale.create"_s,
        u"pos.session.manage"_s, u"purchasing.grn.create"_s, u"purchasing.grn.view"_s, u"purchasing.po.create"_s,
        u"purchasing.po.view"_s, u"purchasing.purchase.create"_s, u"purchasing.purchase.update"_s,
        u"reports.financial.view"_s, u"reports.hr.view"_s, u"reports.inventory.view"_s, u"reports.sales.view"_s,
        u"restaurant.kot.manage"_s, u"restaurant.menu.manage"_s, u"restaurant.order.create"_s, u"restaurant.settle"_s,
        u"sales.delivery.manage"_s, u"sales.invoice.create"_s, u"sales.order.create"_s, u"sales.order.view"_s,
        u"sales.quotation.manage"_s, u"samity.loan.approve"_s, u"samity.loan.collect"_s, u"samity.loan.manage"_s,
        u"samity.loan.view"_s, u"samity.member.manage"_s, u"samity.member.view"_s, u"samity.report.view"_s,
        u"samity.savings.manage"_s, u"samity.savings.transact"_s, u"samity.savings.view"_s,
        u"showroom.bike.manage"_s, u"showroom.installment.collect"_s, u"showroom.sale.create"_s,
        u"settings.manage"_s, u"settings.view"_s, u"users.role.manage"_s, u"users.user.manage"_s,
    };
}

void DemoCompany::serveIdleChangeStream(TestServer& server, const SyncStandIn* sync)
{
    if (!sync) {
        ScriptedResponse stream;
        stream.contentType = "text/event-stream";
        stream.chunks = {"event: connected\ndata: {}\n\n"};
        stream.holdOpen = true;
        server.on("GET", "/api/sync/stream", stream);
        return;
    }
    // Each connection notes the change log's head when it opens and tells every growth.
    server.on("GET", "/api/sync/stream", [sync](const RecordedRequest&) {
        ScriptedResponse stream;
        stream.contentType = "text/event-stream";
        stream.chunks = {"event: connected\ndata: {}\n\n"};
        stream.holdOpen = true;
        auto seen = std::make_shared<qint64>(sync->headSeq());
        stream.more = [sync, seen]() -> std::vector<std::string> {
            const qint64 head = sync->headSeq();
            if (head == *seen)
                return {};
            *seen = head;
            return {"data: {\"type\":\"changed\",\"seq\":" + std::to_string(head) + "}\n\n"};
        };
        return stream;
    });
}

// Quotations of each status and two sales orders (one without a delivery date), for
// the quotation list and the order screens.
static void seedDemoQuotations(SyncStandIn& sync, QDate today)
{
    struct Quote {
        const char* id;
        int daysAgo;
        const char* status;
        int customer;
        std::vector<std::tuple<int, const char16_t*, double, double>> lines;
    };
    const Quote quotes[] = {
        {"quo-1", 12, "accepted", 2, {{1, u"মিনিকেট চাল 25 kg", 4, 1850}, {9, u"সয়াবিন তেল 5 L", 6, 870}}},
        {"quo-2", 6, "sent", 5, {{4, u"মসুর ডাল 5 kg", 10, 320}}},
        {"quo-3", 3, "rejected", 8, {{2, u"নাজিরশাইল চাল 25 kg", 2, 2100}}},
        {"quo-4", 1, "draft", 3, {{10, u"সরিষার তেল 1 L", 12, 120}, {7, u"আটা 5 kg", 5, 290}}},
        {"quo-5", 0, "Draft", 11, {{6, u"ছোলা 1 kg", 20, 55}}},
    };
    int n = 0;
    for (const Quote& q : quotes) {
        QJsonArray items;
        double sub = 0;
        for (const auto& [product, name, qty, price] : q.lines) {
            items.append(QJsonObject{{u"productId"_s, demoId("prd", product)}, {u"description"_s, QString::fromUtf16(name)},
                {u"quantity"_s, qty}, {u"unitPrice"_s, price}});
            sub += qty * price;
        }
        const double tax = money(sub * 0.05);
        sync.seedWrite("/sales/quotations", q.id,
            QJsonObject{{u"quotationNumber"_s, u"QUO-DM-%1"_s.arg(4100 + ++n)}, {u"contactId"_s, demoId("cus", q.customer)},
                {u"quoteDate"_s, isoDay(today.addDays(-q.daysAgo), 12)}, {u"validUntil"_s, isoDay(today.addDays(30 - q.daysAgo), 12)},
                {u"items"_s, items}, {u"subTotal"_s, sub}, {u"discount"_s, 0}, {u"tax"_s, tax}, {u"grandTotal"_s, sub + tax},
                {u"status"_s, QString::fromLatin1(q.status)}});
    }
    sync.seedWrite("/sales/orders", "so-1",
        QJsonObject{{u"orderNumber"_s, u"SO-DM-2201"_s}, {u"contactId"_s, demoId("cus", 2)},
            {u"orderDate"_s, isoDay(today.addDays(-4), 11)}, {u"deliveryDate"_s, isoDay(today.addDays(3), 11)},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, demoId("prd", 1)}, {u"description"_s, u"মিনিকেট চাল 25 kg"_s},
                             {u"quantity"_s, 4}, {u"unitPrice"_s, 1850}}}},
            {u"subTotal"_s, 7400}, {u"discount"_s, 100}, {u"tax"_s, 0}, {u"grandTotal"_s, 7300}, {u"status"_s, u"pending"_s}});
    sync.seedWrite("/sales/orders", "so-2",
        QJsonObject{{u"orderNumber"_s, u"SO-DM-2202"_s}, {u"contactId"_s, demoId("cus", 7)},
            {u"orderDate"_s, isoDay(today.addDays(-1), 15)},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, demoId("prd", 9)}, {u"description"_s, u"সয়াবিন তেল 5 L"_s},
                             {u"quantity"_s, 10}, {u"unitPrice"_s, 870}}}},
            {u"subTotal"_s, 8700}, {u"discount"_s, 0}, {u"tax"_s, 435}, {u"grandTotal"_s, 9135}, {u"status"_s, u"pending"_s}});
}

QDate DemoCompany::today()
{
    return companyToday(QTimeZone(timeZone));
}

QDateTime DemoCompany::at(QDate day, QTime time)
{
    return QDateTime(day, time, QTimeZone(timeZone));
}

DemoCompany::Counts DemoCompany::seed(SyncStandIn& sync, SessionStandIn& session, QDate today)
{
    Counts counts;
    DemoDice dice;
    // Collections whose records the program reads through the change log and export.
    sync.mapCollection("/accounting/contacts/areas", "customer_areas");
    sync.mapCollection("/inventory/batches", "product_batches");
    sync.mapCollection("/inventory/stock-movements", "stock_movements");

    session.addUser(SessionStandIn::User{u"usr-1"_s, QString::fromLatin1(ownerEmail), QString::fromLatin1(ownerPassword),
        u"আনোয়ার হোসেন"_s, QString::fromLatin1(tenantSlug), u"নতুন বাজার স্টোর"_s, u"Owner"_s, u"মালিক"_s,
        ownerPermissions()});
    seedTeam(sync, session);

    QJsonObject settings = demoSettings();
    QJsonArray brandList;
    for (const char16_t* b : demoBrands)
        brandList.append(QString::fromUtf16(b));
    settings.insert(u"brandList"_s, brandList);
    sync.setSettings(settings);

    sync.seedWrite("/inventory/warehouses", "wh-1",
        QJsonObject{{u"name"_s, u"প্রধান গুদাম"_s}, {u"location"_s, u"মিরপুর ১০"_s}, {u"isDefault"_s, true}, {u"isActive"_s, true}});
    sync.seedWrite("/inventory/warehouses", "wh-2",
        QJsonObject{{u"name"_s, u"দোকান"_s}, {u"location"_s, u"বাজার রোড"_s}, {u"isDefault"_s, false}, {u"isActive"_s, true}});

    std::map<std::string, QString> categoryIds;
    int position = 0;
    for (const DemoCategory& c : demoCategories) {
        const QString id = demoId("cat", ++position);
        categoryIds[c.key] = id;
        QJsonObject body{{u"name"_s, QString::fromUtf16(c.name)}, {u"nameBn"_s, QString::fromUtf16(c.nameBn)},
            {u"isActive"_s, true}, {u"position"_s, position}, {u"depth"_s, c.parent ? 1 : 0}};
        body.insert(u"parentId"_s, c.parent ? QJsonValue(categoryIds.at(c.parent)) : QJsonValue(QJsonValue::Null));
        // The ids from the top down to this one, as the server keeps a category's place.
        body.insert(u"path"_s, c.parent ? categoryIds.at(c.parent) + u'/' + id : id);
        sync.seedRecord("/inventory/categories", id.toStdString(), body);
        ++counts.categories;
    }

    QStringList areaIds;
    for (const char16_t* a : demoAreas) {
        const QString id = demoId("area", int(areaIds.size()) + 1);
        areaIds << id;
        sync.seedWrite("/accounting/contacts/areas", id.toStdString(), QJsonObject{{u"name"_s, QString::fromUtf16(a)}, {u"isActive"_s, true}});
        ++counts.areas;
    }
    const auto phone = [&](int n) { return u"01%1-%2"_s.arg(3 + n % 7).arg(100000 + (n * 48271) % 900000); };
    QStringList supplierIds;
    for (int i = 0; i < 70; ++i) {
        const bool supplier = i >= 50;
        const int area = dice.below(int(areaIds.size()));
        const QString person = QString::fromUtf16(demoGiven[i % std::size(demoGiven)]) + u' '
            + QString::fromUtf16(demoFamily[(i * 7) % std::size(demoFamily)]);
        QJsonObject body{{u"contactType"_s, supplier ? u"supplier"_s : u"customer"_s},
            {u"phone"_s, phone(i + 1)}, {u"area"_s, QString::fromUtf16(demoAreas[area])}, {u"areaId"_s, areaIds.at(area)},
            {u"address"_s, bengaliDigits(u"বাড়ি %1, রোড %2, "_s.arg(dice.below(90) + 1).arg(dice.below(20) + 1))
                    + QString::fromUtf16(demoAreas[area])}};
        if (supplier) {
            const QString brand = QString::fromUtf16(demoBrands[(i - 50) % std::size(demoBrands)]);
            body.insert(u"name"_s, i - 50 < int(std::size(demoBrands)) ? brand + u" Distribution"_s
                                                                       : person + u' ' + QString::fromUtf16(demoTrades[i % std::size(demoTrades)]));
            body.insert(u"paymentTerms"_s, u"net_30"_s);
            body.insert(u"taxId"_s, u"BIN-%1"_s.arg(500000 + i * 37));
            // What the shop owed the supplier when it started keeping its books here: a
            // supplier's balance above 0 is money the shop owes.
            body.insert(u"openingBalance"_s, money(dice.between(0, 60000)));
            body.insert(u"bankName"_s, u"Shapla Sanchay Bank"_s);
        } else {
            body.insert(u"name"_s, person);
            body.insert(u"creditLimit"_s, i % 3 == 0 ? 20000 : 5000);
            body.insert(u"openingBalance"_s, i % 4 == 0 ? money(dice.between(200, 8000)) : 0);
            body.insert(u"customerTier"_s, i % 10 == 0 ? u"gold"_s : u"regular"_s);
            if (i % 5 == 0)
                body.insert(u"email"_s, u"customer%1@example.com"_s.arg(i + 1));
            // Parties: most customers have a collection day, and three carry their area as
            // typed by hand on another device (a near spelling without an area id), which
            // the area tidy-up gathers with the proper name.
            static const char* const days[] = {"saturday", "sunday", "monday", "tuesday", "wednesday", "thursday", "friday"};
            if (i % 3 != 2)
                body.insert(u"collectionDay"_s, QString::fromLatin1(days[i % 7]));
            // One day as a server may spell it: no day filter lists it, and it shows as stored.
            if (i == 1)
                body.insert(u"collectionDay"_s, u"Sunday"_s);
            if (i == 4 || i == 9 || i == 14) {
                body.insert(u"area"_s, i == 14 ? u"যাত্রাবাড়ি"_s : u"মীরপুর"_s);
                body.remove(u"areaId"_s);
            }
        }
        const QString id = demoId(supplier ? "sup" : "cus", supplier ? i - 49 : i + 1);
        if (supplier)
            supplierIds << id;
        sync.seedWrite("/accounting/contacts", id.toStdString(), body);
        supplier ? ++counts.suppliers : ++counts.customers;
    }

    // Products: each kind in each of its sizes, from one or two brands, until 200.
    int n = 0;
    int movement = 0;
    int batch = 0;
    QJsonObject stockSample; // the first batch-kept product, for the stock-control rows below
    constexpr double sampleExpiredQty = 6, sampleRecalledQty = 10;
    const int productTarget = 200;
    for (int round = 0; round < 2 && n < productTarget; ++round) {
        for (size_t k = 0; k < demoKinds().size() && n < productTarget; ++k) {
            const DemoKind& kind = demoKinds()[k];
            const std::vector<const char16_t*> sizes = kind.sizes.empty() ? std::vector<const char16_t*>{nullptr} : kind.sizes;
            // The second round adds a second brand of the packaged kinds only.
            if (round == 1 && (kind.loose || kind.variants))
                continue;
            for (size_t s = 0; s < sizes.size() && n < productTarget; ++s) {
                ++n;
                const QString id = demoId("prd", n);
                const QString brand = kind.loose ? QString() : QString::fromUtf16(demoBrands[(k * 5 + s + size_t(round) * 7) % std::size(demoBrands)]);
                const QString size = sizes[s] ? QString::fromUtf16(sizes[s]) : QString();
                QString name = QString::fromUtf16(kind.name);
                QString nameBn = QString::fromUtf16(kind.nameBn);
                if (!size.isEmpty()) {
                    name += u' ' + size;
                    nameBn += u' ' + bengaliSize(size);
                }
                // The second brand's pack is told apart in both languages.
                if (!brand.isEmpty() && round == 1) {
                    name = brand + u' ' + name;
                    nameBn = brand + u' ' + nameBn;
                }
                // Larger packs cost more, a little less than in proportion.
                const double first = sizes[0] ? sizeAmount(QString::fromUtf16(sizes[0])) : 0;
                const double amount = size.isEmpty() ? 0 : sizeAmount(size);
                const double scale = first > 0 && amount > 0 ? std::pow(amount / first, 0.93) : 1 + double(s) * 0.6;
                const double price = money(kind.basePrice * scale * (round == 1 ? 1.08 : 1));
                const double reorder = kind.variants ? 5 : 10 + 5 * dice.below(3);
                // Every ninth product is sold out, every seventh runs low.
                double stock = n % 9 == 0 ? 0 : n % 7 == 0 ? std::floor(reorder / 2) : 15 + dice.below(120);
                QJsonObject body{{u"name"_s, kind.loose ? nameBn : name}, {u"nameBn"_s, nameBn},
                    {u"sku"_s, u"%1-%2"_s.arg(QString::fromLatin1(kind.category).left(3).toUpper()).arg(n, 4, 10, QChar(u'0'))},
                    {u"barcode"_s, demoBarcode(n)}, {u"categoryId"_s, categoryIds.at(kind.category)},
                    {u"unit"_s, QString::fromUtf16(kind.unit)}, {u"baseUnit"_s, QString::fromUtf16(kind.unit)},
                    {u"costPrice"_s, money(price * 0.82)}, {u"salePrice"_s, price}, {u"wholesalePrice"_s, money(price * 0.92)},
                    {u"vatRate"_s, kind.vatRate}, {u"trackInventory"_s, true}, {u"reorderLevel"_s, reorder},
                    {u"productType"_s, u"goods"_s}, {u"isActive"_s, true}, {u"hasVariants"_s, kind.variants > 0}};
                if (!brand.isEmpty())
                    body.insert(u"brand"_s, brand);

                // The product screen asks every product for its variants: most have none.
                sync.declareList("/inventory/products/" + id.toStdString() + "/variants");
                if (kind.variants) {
                    stock = 0;
                    int v = 0;
                    for (size_t si = 0; si < std::size(demoSizes); ++si) {
                        for (size_t ci = 0; ci < (kind.variants == 2 ? 1u : std::size(demoColours)); ++ci) {
                            const QString vid = id + u"-v"_s + QString::number(++v);
                            const double vstock = (si + ci) % 5 == 4 ? 0 : 2 + dice.below(12);
                            stock += vstock;
                            QJsonObject attrs{{u"size"_s, kind.variants == 2 ? QString::number(6 + si) : QString::fromUtf16(demoSizes[si])}};
                            if (kind.variants == 1)
                                attrs.insert(u"colour"_s, QString::fromUtf16(demoColours[ci]));
                            sync.seedRecord("/inventory/products/" + id.toStdString() + "/variants", vid.toStdString(),
                                QJsonObject{{u"productId"_s, id}, {u"sku"_s, body.value(u"sku"_s).toString() + u"-"_s + QString::number(v)},
                                    {u"attributes"_s, attrs}, {u"salePrice"_s, price + (si >= 3 ? 50 : 0)},
                                    {u"costPrice"_s, money(price * 0.8)}, {u"currentStock"_s, vstock}, {u"isActive"_s, true}});
                            ++counts.variants;
                        }
                    }
                }
                body.insert(u"currentStock"_s, stock);
                sync.seedWrite("/inventory/products", id.toStdString(), body);
                ++counts.products;

                // The ledger that leads to today's stock: the opening count, booked at
                // cost against the owner's capital, then the rows of the documents seeded
                // below that bought or sold the product (moveSeededStock sets the count so
                // the last row lands on the stock above). The count is taken the day
                // before the oldest of those documents (the long account's first sale,
                // 60 days back), so no row sells what the shop did not hold yet. A delivery or a sale has its
                // row only with its document: one without would move the stock and not
                // the books.
                const double purchased = kind.variants ? 0 : 24 + 12 * dice.below(4);
                const int sales = 1 + dice.below(3);
                // (The draws of the delivery and the sales stay, so every later figure of
                // the shop is the one it always was.)
                const int openingHour = 9 + dice.below(9);
                if (purchased > 0) {
                    dice.below(20);
                    dice.below(9);
                }
                double sold = std::max(0.0, stock + sales * 3 - purchased) + purchased - stock;
                for (int i = 0; i < sales && sold > 0; ++i) {
                    sold -= i + 1 == sales ? sold : std::min(sold, std::floor(sold / 2) + 1);
                    dice.below(9);
                }
                sync.seedWrite("/inventory/stock-movements", demoId("mv", ++movement).toStdString(),
                    QJsonObject{{u"productId"_s, id}, {u"productName"_s, body.value(u"name"_s)}, {u"movementType"_s, u"opening"_s},
                        {u"quantity"_s, stock}, {u"unitCost"_s, body.value(u"costPrice"_s)}, {u"runningBalance"_s, stock},
                        {u"movementDate"_s, isoDay(today.addDays(-61), openingHour)}, {u"warehouseName"_s, u"প্রধান গুদাম"_s},
                        {u"referenceType"_s, u"opening"_s}, {u"referenceNo"_s, u"OPEN-%1"_s.arg(n)}, {u"refNumber"_s, u"OPEN-%1"_s.arg(n)}});
                ++counts.movements;

                // The first batch-kept product also holds a batch past its date and a
                // recalled one (below): they are part of its stock, so its two batches
                // here hold what is left of it.
                double keptApart = 0;
                if (kind.batches && stock > sampleExpiredQty + sampleRecalledQty && stockSample.isEmpty()) {
                    stockSample = QJsonObject{{u"id"_s, id}, {u"name"_s, body.value(u"name"_s)}, {u"cost"_s, body.value(u"costPrice"_s)}};
                    keptApart = sampleExpiredQty + sampleRecalledQty;
                }
                if (kind.batches && stock > 0) {
                    // Two batches: the older one near its date, the newer one months away.
                    const double inBatches = stock - keptApart;
                    const double older = std::floor(inBatches / 3);
                    const int supplier = dice.below(int(supplierIds.size()));
                    for (int b = 0; b < 2; ++b) {
                        const double qty = b == 0 ? older : inBatches - older;
                        if (qty <= 0)
                            continue;
                        ++batch;
                        sync.seedWrite("/inventory/batches", demoId("bat", batch).toStdString(),
                            QJsonObject{{u"productId"_s, id}, {u"productName"_s, body.value(u"name"_s)},
                                {u"batchNumber"_s, u"B%1-%2"_s.arg(today.year() % 100).arg(batch, 4, 10, QChar(u'0'))},
                                {u"manufactureDate"_s, today.addDays(b == 0 ? -150 : -20).toString(Qt::ISODate)},
                                {u"expiryDate"_s, today.addDays(b == 0 ? 10 + dice.below(40) : 120 + dice.below(200)).toString(Qt::ISODate)},
                                {u"receivedQty"_s, qty + (b == 0 ? sales : 0)}, {u"currentQty"_s, qty},
                                {u"purchaseRate"_s, body.value(u"costPrice"_s)}, {u"supplierId"_s, supplierIds.at(supplier)},
                                {u"status"_s, u"active"_s}});
                        ++counts.batches;
                    }
                }
            }
        }
    }

    const int catalogue = n; // the products counted low and out of stock
    // For the stock report and the label screen: gift wrap, which counts no stock (the
    // report leaves it out, and the server keeps no figure for it, so the dashboard's
    // stock value and the report's are one), and loose sugar under a Bengali SKU, which
    // Code 128 cannot carry (the label screen refuses it and says why).
    const struct {
        const char16_t *name, *nameBn, *sku, *unit, *type;
        double price, stock, reorder;
        bool tracked;
    } demoExtras[] = {{u"Gift Wrap", u"গিফট র‍্যাপ", u"GFT-WRAP", u"pcs", u"goods", 20, 0, 0, false},
        {u"খোলা চিনি", u"খোলা চিনি", u"চিনি-খোলা", u"kg", u"goods", 135, 18, 10, true}};
    for (const auto& x : demoExtras) {
        const QString id = demoId("prd", ++n);
        sync.declareList("/inventory/products/" + id.toStdString() + "/variants");
        sync.seedWrite("/inventory/products", id.toStdString(),
            QJsonObject{{u"name"_s, QString::fromUtf16(x.name)}, {u"nameBn"_s, QString::fromUtf16(x.nameBn)},
                {u"sku"_s, QString::fromUtf16(x.sku)}, {u"categoryId"_s, categoryIds.at("grocery")},
                {u"unit"_s, QString::fromUtf16(x.unit)}, {u"baseUnit"_s, QString::fromUtf16(x.unit)},
                {u"costPrice"_s, money(x.price * 0.82)}, {u"salePrice"_s, x.price}, {u"wholesalePrice"_s, x.price},
                {u"vatRate"_s, 0}, {u"trackInventory"_s, x.tracked}, {u"reorderLevel"_s, x.reorder},
                {u"currentStock"_s, x.stock}, {u"productType"_s, QString::fromUtf16(x.type)}, {u"isActive"_s, true},
                {u"hasVariants"_s, false}});
        ++counts.products;
        // A product that counts its stock shows in its ledger where that stock came from.
        if (x.tracked && x.stock > 0) {
            sync.seedWrite("/inventory/stock-movements", demoId("mv", ++movement).toStdString(),
                QJsonObject{{u"productId"_s, id}, {u"productName"_s, QString::fromUtf16(x.name)}, {u"movementType"_s, u"opening"_s},
                    {u"quantity"_s, x.stock}, {u"unitCost"_s, money(x.price * 0.82)}, {u"runningBalance"_s, x.stock},
                    {u"movementDate"_s, isoDay(today.addDays(-61))}, {u"warehouseName"_s, u"প্রধান গুদাম"_s},
                    {u"referenceType"_s, u"opening"_s}, {u"referenceNo"_s, u"OPEN-%1"_s.arg(n)}, {u"refNumber"_s, u"OPEN-%1"_s.arg(n)}});
            ++counts.movements;
        }
    }
    seedPricing(sync, today);
    // Stock control: a batch past its date and a recalled one (the list's red and grey
    // rows beside the amber and green ones above), and two adjustments with their lines.
    if (!stockSample.isEmpty()) {
        const QJsonValue pid = stockSample.value(u"id"_s), pname = stockSample.value(u"name"_s);
        const auto extraBatch = [&](const char* id, const QString& number, int expiresIn, const char* status, double qty) {
            sync.seedWrite("/inventory/batches", id,
                QJsonObject{{u"productId"_s, pid}, {u"productName"_s, pname}, {u"batchNumber"_s, number},
                    {u"manufactureDate"_s, today.addDays(-300).toString(Qt::ISODate)},
                    {u"expiryDate"_s, today.addDays(expiresIn).toString(Qt::ISODate)}, {u"receivedQty"_s, qty},
                    {u"currentQty"_s, qty}, {u"purchaseRate"_s, stockSample.value(u"cost"_s)},
                    {u"status"_s, QString::fromLatin1(status)}});
            ++counts.batches;
        };
        extraBatch("bat-old-1", u"B%1-OLD1"_s.arg(today.year() % 100 - 1), -12, "active", sampleExpiredQty);
        extraBatch("bat-rcl-1", u"B%1-RCL1"_s.arg(today.year() % 100), 200, "recalled", sampleRecalledQty);
        const auto adjustment = [&](const char* id, const QString& number, int daysAgo, const char* reason, double system,
                                    double counted) {
            sync.seedWrite("/inventory/stock-adjustments", id,
                QJsonObject{{u"adjustmentNumber"_s, number}, {u"reason"_s, QString::fromLatin1(reason)},
                    {u"adjustmentDate"_s, isoDay(today.addDays(-daysAgo), 11)},
                    {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, pid}, {u"productName"_s, pname},
                                     {u"systemQty"_s, system}, {u"countedQty"_s, counted}}}}});
        };
        adjustment("adj-1", u"ADJ-NB-40211"_s, 14, "damage", 12, 10);
        adjustment("adj-2", u"ADJ-NB-40378"_s, 3, "correction", 8, 9);
    }
    seedTargetSales(sync, today);
    seedPurchases(sync, today);
    seedLastCosts(sync, today);
    seedPurchaseReturns(sync, today);
    seedQuickSales(sync, today);
    seedDemoQuotations(sync, today);
    seedCounterSales(sync, today);
    seedOrders(sync, today);
    seedReceiptSale(sync, today);
    seedPurchaseBills(sync, today);
    sync.seedDataServicesDemo(today);
    seedExchangeRates(sync, today);
    seedAccounting(sync, today);
    seedExpenses(sync, today);
    seedBanking(sync, today);
    seedProfiles(sync, today);
    ++counts.customers; // the profile pages' customer with the long account
    seedSettings(sync);
    seedBankingBooks(sync, today);
    seedElectronicsDemo(&sync, today);
    seedSamityReportsDemo(&sync, today);
    seedStore(sync, today);
    seedRestaurant(sync);
    seedTradeVerticals(sync, today);
    seedHr(sync, today);
    seedHrPay(sync, today);
    seedDeliveries(sync, today);
    seedSamity(sync, today);
    sync.recordSeededPayments();
    counts.movements += sync.moveSeededStock();
    // A product the documents brought more than it was seeded with ends on what they
    // leave it: the catalogue's low and sold-out products are counted where they end.
    counts.lowStock = counts.outOfStock = 0;
    for (int i = 1; i <= catalogue; ++i) {
        const QJsonObject p = sync.record(demoId("prd", i).toStdString()).value_or(SyncStandIn::Record{}).body;
        const double stock = p.value(u"currentStock"_s).toDouble();
        if (stock == 0)
            ++counts.outOfStock;
        else if (stock <= p.value(u"reorderLevel"_s).toDouble())
            ++counts.lowStock;
    }
    sync.settleBankAccounts();
    sync.postsJournal = true;
    sync.postJournal();
    return counts;
}

void DemoCompany::seedPricing(SyncStandIn& sync, QDate today)
{
    // Price lists (the wholesale one is the default), promotions of each type and the
    // shop's targets for this month and the last; quantity slabs stay on devices.
    sync.seedWrite("/sales/price-lists", "pl-1",
        QJsonObject{{u"name"_s, u"পাইকারি দর"_s}, {u"nameBn"_s, u"পাইকারি দর"_s}, {u"notes"_s, u"দোকানদার ও ডিলারদের জন্য"_s},
            {u"isDefault"_s, true}, {u"isActive"_s, true}});
    sync.seedWrite("/sales/price-lists", "pl-2",
        QJsonObject{{u"name"_s, u"Eid offer"_s}, {u"isDefault"_s, false}, {u"isActive"_s, true}});
    const QString monthStart = QDate(today.year(), today.month(), 1).toString(Qt::ISODate);
    const QString monthEnd = QDate(today.year(), today.month(), today.daysInMonth()).toString(Qt::ISODate);
    // The tea promotion is on the shop's first pack of tea leaves.
    QString tea;
    for (int n = 1; tea.isEmpty() && sync.record(demoId("prd", n).toStdString()); ++n)
        if (sync.record(demoId("prd", n).toStdString())->body.value(u"name"_s).toString().startsWith(u"Black Tea"_s))
            tea = demoId("prd", n);
    sync.seedWrite("/sales/promotions", "promo-1",
        QJsonObject{{u"name"_s, u"10% off tea"_s}, {u"nameBn"_s, u"চায়ে ১০% ছাড়"_s}, {u"type"_s, u"percent"_s},
            {u"productId"_s, tea},
            {u"value"_s, 10}, {u"startDate"_s, monthStart}, {u"endDate"_s, monthEnd}, {u"isActive"_s, true}});
    sync.seedWrite("/sales/promotions", "promo-2",
        QJsonObject{{u"name"_s, u"Buy 2, get 1 free"_s}, {u"nameBn"_s, u"২টি কিনলে ১টি ফ্রি"_s}, {u"type"_s, u"buy_x_get_y"_s}, {u"productId"_s, demoId("prd", 2)},
            {u"buyQty"_s, 2}, {u"getQty"_s, 1}, {u"isActive"_s, true}});
    sync.seedWrite("/sales/promotions", "promo-3",
        QJsonObject{{u"name"_s, u"৳50 off a ৳1,000 basket"_s}, {u"nameBn"_s, u"১০০০ টাকার বাজারে ৫০ টাকা ছাড়"_s}, {u"type"_s, u"flat"_s}, {u"value"_s, 50},
            {u"minAmount"_s, 1000}, {u"isActive"_s, true}});
    sync.seedWrite("/sales/promotions", "promo-4",
        QJsonObject{{u"name"_s, u"Winter sale (ended)"_s}, {u"type"_s, u"percent"_s}, {u"value"_s, 15},
            {u"isActive"_s, false}});
    const auto month = [](QDate d) { return d.toString(u"yyyy-MM"_s); };
    sync.seedWrite("/sales/targets", "tgt-1",
        QJsonObject{{u"periodMonth"_s, month(today)}, {u"targetAmount"_s, 500000}, {u"salespersonName"_s, u""_s}});
    sync.seedWrite("/sales/targets", "tgt-2",
        QJsonObject{{u"periodMonth"_s, month(today.addMonths(-1))}, {u"targetAmount"_s, 450000}, {u"salespersonName"_s, u""_s}});
}

// Paid sales of this month and the last, so the shop's targets show their progress:
// last month's is reached, this month's is part of the way; one draft does not count.
void DemoCompany::seedTargetSales(SyncStandIn& sync, QDate today)
{
    struct Sale {
        int monthsBack;
        int day;
        double total;
        const char* status;
    };
    static const Sale sales[] = {{1, 3, 98500, "paid"}, {1, 9, 121000, "paid"}, {1, 16, 87500, "paid"},
        {1, 24, 161500, "paid"}, {0, 1, 104000, "paid"}, {0, 2, 136250, "partial"}, {0, 3, 75000, "draft"}};
    int n = 0;
    for (const Sale& s : sales) {
        const QDate month = today.addMonths(-s.monthsBack);
        const QDate day(month.year(), month.month(), std::min(s.day, s.monthsBack == 0 ? today.day() : 28));
        const QString number = u"INV-T"_s + QString::number(++n).rightJustified(3, u'0');
        // A wholesale lot of one product: the goods leave the stock and their cost the books
        // (a sale of no goods would be all profit). The lot is the number of units nearest
        // the total at the list price that splits the total into whole paisa.
        const QString productId = demoId("prd", 3 + 5 * n);
        const QJsonObject product = sync.record(productId.toStdString()).value_or(SyncStandIn::Record{}).body;
        const qint64 paisa = qRound64(s.total * 100);
        qint64 lot = std::max<qint64>(1, qRound64(s.total / product.value(u"salePrice"_s).toDouble(s.total)));
        for (qint64 d = 0; d < lot; ++d)
            if (paisa % (lot + d) == 0 || (lot - d > 0 && paisa % (lot - d) == 0)) {
                lot = paisa % (lot + d) == 0 ? lot + d : lot - d;
                break;
            }
        const QJsonArray items{QJsonObject{{u"productId"_s, productId}, {u"description"_s, product.value(u"name"_s)},
            {u"quantity"_s, double(lot)}, {u"unitPrice"_s, double(paisa / lot) / 100}, {u"total"_s, s.total}}};
        QJsonObject body{{u"invoiceNumber"_s, number}, {u"subtotal"_s, s.total}, {u"taxAmount"_s, 0}, {u"totalAmount"_s, s.total},
            {u"paidAmount"_s, QString::fromLatin1(s.status) == u"paid"_s ? s.total : s.total / 2},
            {u"status"_s, QString::fromLatin1(s.status)}, {u"items"_s, items},
            {u"invoiceDate"_s, DemoCompany::at(day, QTime(11, 30)).toUTC().toString(Qt::ISODateWithMs)}};
        // A sale left part-paid is a customer's: what is still owed is on their account.
        if (QString::fromLatin1(s.status) == u"partial"_s)
            body.insert(u"contactId"_s, demoId("cus", 5));
        sync.seedWrite("/accounting/invoices", "tinv-" + std::to_string(n), body);
    }
}

// Purchase orders in each state the list colours, one with an expected date, and goods
// received notes from the server (their return action opens at once).
void DemoCompany::seedPurchases(SyncStandIn& sync, QDate today)
{
    struct Order {
        const char* id;
        int daysAgo;
        int expectedIn; // 0: no expected date
        const char* status;
        int supplier;
        double qty;
        double price;
    };
    static const Order orders[] = {{"po-1", 20, 0, "completed", 1, 40, 118}, {"po-2", 9, 3, "approved", 2, 24, 255.5},
        {"po-3", 6, 0, "cancelled", 3, 10, 90}, {"po-4", 2, 7, "pending", 1, 60, 42.25}, {"po-5", 1, 10, "draft", 4, 12, 610}};
    int n = 0;
    for (const Order& o : orders) {
        ++n;
        const double total = o.qty * o.price;
        QJsonObject body{{u"orderNumber"_s, u"PO-NB-%1"_s.arg(3100 + n * 7)}, {u"contactId"_s, demoId("sup", o.supplier)},
            {u"orderDate"_s, isoDay(today.addDays(-o.daysAgo))}, {u"subtotal"_s, total}, {u"discountAmount"_s, 0},
            {u"taxAmount"_s, 0}, {u"totalAmount"_s, total}, {u"status"_s, QString::fromLatin1(o.status)},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, demoId("prd", n)}, {u"description"_s, u"Item %1"_s.arg(n)},
                             {u"quantity"_s, o.qty}, {u"unitPrice"_s, o.price}}}}};
        if (o.expectedIn > 0)
            body.insert(u"expectedDeliveryDate"_s, isoDay(today.addDays(o.expectedIn)));
        sync.seedWrite("/purchasing/purchase-orders", o.id, body);
    }
    static const char* const grnStatuses[] = {"received", "complete", "received"};
    // Received at the products' cost prices, as the stock report values them.
    const auto costOf = [&](int product) {
        return sync.record(demoId("prd", product).toStdString()).value_or(SyncStandIn::Record{}).body.value(u"costPrice"_s).toDouble();
    };
    for (int g = 0; g < 3; ++g) {
        const double qty = 12 + 6 * g, cost = costOf(g + 6);
        sync.seedWrite("/purchasing/grn", "grn-" + std::to_string(g + 1),
            QJsonObject{{u"grnNumber"_s, u"GRN-NB-%1"_s.arg(5200 + g * 11)}, {u"contactId"_s, demoId("sup", g + 1)},
                {u"receivedDate"_s, isoDay(today.addDays(-(12 - 4 * g)))}, {u"status"_s, QString::fromLatin1(grnStatuses[g])},
                {u"totalAmount"_s, qty * cost}, {u"paidAmount"_s, 0},
                {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, demoId("prd", g + 6)}, {u"description"_s, u"Item"_s},
                                 {u"quantityReceived"_s, qty}, {u"unitCost"_s, cost}}}}});
    }
}

void DemoCompany::seedPurchaseReturns(SyncStandIn& sync, QDate today)
{
    const auto productName = [&](int n) {
        return sync.record(demoId("prd", n).toStdString()).value_or(SyncStandIn::Record{}).body.value(u"name"_s).toString();
    };
    struct Line {
        int product;
        double qty;
        double cost;
        double vat; // 0: none sent
        bool inWarehouse;
    };
    // At the products' cost prices (the lines' own figures are kept where a product is
    // missing). A note's VAT is no input VAT (the VAT return reads bills only), so it is
    // part of what the goods cost: a line with VAT is at the cost price less its VAT, and
    // the note holds the cost price.
    static const Line lines[] = {{2, 10, 100, 15, false}, {4, 24, 55.5, 0, true}, {7, 6, 420, 0, true}};
    const auto costOf = [&](const Line& l) {
        return sync.record(demoId("prd", l.product).toStdString()).value_or(SyncStandIn::Record{}).body.value(u"costPrice"_s).toDouble(l.cost);
    };
    QJsonArray items;
    double total = 0;
    for (Line l : lines) {
        const double cost = costOf(l);
        l.cost = std::round(cost * 100 / (1 + l.vat / 100)) / 100;
        QJsonObject item{{u"productId"_s, demoId("prd", l.product)}, {u"description"_s, productName(l.product)},
            {u"quantityReceived"_s, l.qty}, {u"unitCost"_s, l.cost}};
        if (l.vat > 0)
            item.insert(u"vatRate"_s, l.vat);
        if (l.inWarehouse)
            item.insert(u"warehouseId"_s, u"wh-1"_s);
        items.append(item);
        total += l.qty * cost;
    }
    sync.seedWrite("/purchasing/grn", "grn-r1",
        QJsonObject{{u"grnNumber"_s, u"GRN-NB-5301"_s}, {u"contactId"_s, demoId("sup", 2)},
            {u"receivedDate"_s, isoDay(today.addDays(-2))}, {u"status"_s, u"received"_s}, {u"totalAmount"_s, total},
            {u"paidAmount"_s, 0}, {u"items"_s, items}});
    const auto supplierName = [&](int n) {
        return sync.record(demoId("sup", n).toStdString()).value_or(SyncStandIn::Record{}).body.value(u"name"_s);
    };
    // Returns of part of the notes "grn-1" (3 of its 12) and "grn-2" (5 of its 18), after
    // them, at the cost the goods came in at: what goes back leaves the stock and the books.
    const auto giveBack = [&](const char* id, const char* number, const char* grn, int supplier, int daysAgo, double qty) {
        const QJsonObject line = sync.record(grn).value_or(SyncStandIn::Record{}).body.value(u"items"_s).toArray().at(0).toObject();
        const double cost = line.value(u"unitCost"_s).toDouble();
        sync.seedWrite("/purchasing/returns", id,
            QJsonObject{{u"id"_s, QString::fromLatin1(id)}, {u"grnNumber"_s, QString::fromLatin1(number)},
                {u"originalGrnId"_s, QString::fromLatin1(grn)}, {u"contactId"_s, demoId("sup", supplier)},
                {u"supplierName"_s, supplierName(supplier)}, {u"receivedDate"_s, isoDay(today.addDays(-daysAgo))},
                {u"totalAmount"_s, -qty * cost},
                {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, line.value(u"productId"_s)},
                                 {u"description"_s, line.value(u"description"_s)}, {u"quantity"_s, qty}, {u"unitCost"_s, cost}}}}});
        // The note says what its returns took back, as the server's own return route
        // writes it, so what is left to return is what the note offers.
        SyncStandIn::Record note = sync.record(grn).value_or(SyncStandIn::Record{});
        QJsonArray noteLines = note.body.value(u"items"_s).toArray();
        QJsonObject first = noteLines.at(0).toObject();
        first.insert(u"returnedQuantity"_s, first.value(u"returnedQuantity"_s).toDouble() + qty);
        noteLines.replace(0, first);
        note.body.insert(u"items"_s, noteLines);
        sync.seedRecord(note.collection, grn, note.body);
    };
    giveBack("pr-demo-1", "PR-NB-0912", "grn-1", 1, 9, 3);
    giveBack("pr-demo-2", "PR-NB-0927", "grn-2", 2, 4, 5);
}

// Quick sales of today as the server holds them after the new-sale form sent them:
// lines of the catalogue, the totals, and payments of their own.
void DemoCompany::seedQuickSales(SyncStandIn& sync, QDate today)
{
    QJsonObject settings = sync.settings();
    settings.insert(u"transactionSettings"_s,
        QJsonObject{{u"warnBelowCost"_s, true}, {u"warnCreditLimit"_s, true}, {u"warnDuplicateVoucher"_s, true}});
    sync.setSettings(settings);
    const auto line = [&](int n, double qty) {
        const QJsonObject p = sync.record(demoId("prd", n).toStdString()).value_or(SyncStandIn::Record{}).body;
        const double price = p.value(u"salePrice"_s).toDouble(100);
        return std::make_pair(QJsonObject{{u"productId"_s, demoId("prd", n)}, {u"description"_s, p.value(u"name"_s)},
                                  {u"quantity"_s, qty}, {u"unitPrice"_s, price}},
            qty * price);
    };
    struct Sale {
        const char* id;
        const char* number;
        int customer;
        std::vector<std::pair<int, double>> lines;
        std::vector<std::pair<const char*, double>> payments; // method, share of the total
    };
    const Sale sales[] = {{"qs-1", "INV-Q00901", 1, {{1, 2}, {3, 1}}, {{"bkash", 1.0}}},
        {"qs-2", "INV-Q00902", 2, {{2, 3}}, {{"cash", 0.5}, {"nagad", 0.25}}}};
    int pay = 0;
    for (const Sale& s : sales) {
        QJsonArray items;
        double total = 0;
        for (const auto& [n, qty] : s.lines) {
            const auto [item, amount] = line(n, qty);
            items.append(item);
            total += amount;
        }
        std::vector<double> amounts;
        double paid = 0;
        for (const auto& [method, share] : s.payments) {
            amounts.push_back(std::round(total * share * 100) / 100);
            paid += amounts.back();
        }
        // The sale is made first, then the payments taken on it, as the form sends them:
        // a day's books list them in the order they were made.
        sync.seedWrite("/accounting/invoices", s.id,
            QJsonObject{{u"invoiceType"_s, u"sales"_s}, {u"invoiceNumber"_s, QString::fromLatin1(s.number)},
                {u"invoiceDate"_s, today.toString(Qt::ISODate)}, {u"contactId"_s, demoId("cus", s.customer)},
                {u"items"_s, items}, {u"subtotal"_s, total}, {u"taxAmount"_s, 0}, {u"totalAmount"_s, total}, {u"paidAmount"_s, paid},
                {u"status"_s, paid >= total - 0.005 ? u"paid"_s : u"partial"_s}});
        for (size_t k = 0; k < s.payments.size(); ++k) {
            const std::string pid = "qpay-" + std::to_string(++pay);
            sync.seedWrite("/accounting/payments", pid,
                QJsonObject{{u"invoiceId"_s, QString::fromLatin1(s.id)}, {u"paymentNumber"_s, u"PAY-Q%1"_s.arg(pay, 4, 10, QLatin1Char('0'))},
                    {u"amount"_s, amounts[k]}, {u"paymentMethod"_s, QString::fromLatin1(s.payments[k].first)},
                    {u"paymentDate"_s, today.toString(Qt::ISODate)}, {u"status"_s, u"confirmed"_s}});
        }
    }
}

// This morning's counter sales (walk-in and a known customer, cash, bKash and a
// split tender), so the day-end reports show a day under way and a sale can be
// looked up and returned against at the counter.
void DemoCompany::seedCounterSales(SyncStandIn& sync, QDate today)
{
    struct Line {
        int product;
        double qty;
    };
    struct CounterSale {
        int hour;
        int customer; // 0: walk-in
        std::vector<Line> lines;
        QJsonObject payments;
    };
    const std::vector<CounterSale> sales = {
        {9, 0, {{1, 2}, {5, 1}}, {{u"cash"_s, 0.0}}},
        {10, 3, {{2, 3}}, {{u"bkash"_s, 0.0}}},
        {11, 0, {{7, 2}, {3, 2}}, {{u"cash"_s, 300.0}, {u"nagad"_s, 0.0}}},
    };
    int n = 0;
    for (const CounterSale& s : sales) {
        QJsonArray items;
        double total = 0;
        for (const Line& l : s.lines) {
            const QString pid = demoId("prd", l.product);
            const auto product = sync.record(pid.toStdString());
            if (!product)
                continue;
            const double price = product->body.value(u"salePrice"_s).toDouble();
            items.append(QJsonObject{{u"productId"_s, pid}, {u"description"_s, product->body.value(u"name"_s)},
                {u"quantity"_s, l.qty}, {u"unitPrice"_s, price}, {u"total"_s, l.qty * price}});
            total += l.qty * price;
        }
        // The last leg takes what the others leave.
        QJsonObject payments = s.payments;
        double others = 0;
        const QStringList methods = payments.keys();
        for (const QString& m : methods)
            others += payments.value(m).toDouble();
        for (const QString& m : methods)
            if (payments.value(m).toDouble() == 0)
                payments.insert(m, total - others);
        QJsonObject body{{u"invoiceNumber"_s, u"POS-%1"_s.arg(QString::number(++n).rightJustified(5, u'0'))}, {u"subtotal"_s, total},
            {u"taxAmount"_s, 0}, {u"totalAmount"_s, total}, {u"paidAmount"_s, total}, {u"status"_s, u"paid"_s},
            {u"invoiceDate"_s, DemoCompany::at(today, QTime(s.hour, 15)).toUTC().toString(Qt::ISODateWithMs)}, {u"items"_s, items},
            {u"payments"_s, payments}, {u"source"_s, u"pos"_s}};
        if (s.customer > 0)
            body.insert(u"contactId"_s, demoId("cus", s.customer));
        sync.seedWrite("/accounting/invoices", "pos-inv-" + std::to_string(n), body);
    }
}

// A part-paid sale with three Bengali lines, for the receipt views.
void DemoCompany::seedReceiptSale(SyncStandIn& sync, QDate today)
{
    struct Line {
        int product;
        const char16_t* name;
        double qty, price;
    };
    static const Line lines[] = {{1, u"চা পাতা (৪০০ গ্রাম)", 2, 185}, {2, u"মিনিকেট চাল ৫ কেজি", 1, 420}, {3, u"সয়াবিন তেল ১ লিটার", 2.5, 178}};
    QJsonArray items;
    double subtotal = 0;
    for (const Line& l : lines) {
        const double total = l.qty * l.price;
        subtotal += total;
        items.append(QJsonObject{{u"productId"_s, demoId("prd", l.product)}, {u"productName"_s, QString::fromUtf16(l.name)},
            {u"description"_s, QString::fromUtf16(l.name)}, {u"quantity"_s, l.qty}, {u"unitPrice"_s, l.price}, {u"total"_s, total}});
    }
    const double discount = 35;
    const double vat = 62.5;
    const double total = subtotal - discount + vat;
    sync.seedWrite("/accounting/invoices", "rinv-1",
        QJsonObject{{u"invoiceNumber"_s, u"INV-NB-50021"_s}, {u"contactId"_s, demoId("cus", 2)}, {u"subtotal"_s, subtotal},
            {u"discountAmount"_s, discount}, {u"taxAmount"_s, vat}, {u"totalAmount"_s, total}, {u"paidAmount"_s, 1000},
            {u"status"_s, u"partial"_s},
            {u"invoiceDate"_s, DemoCompany::at(today, QTime(10, 5)).toUTC().toString(Qt::ISODateWithMs)}, {u"items"_s, items}});
}

} // namespace brovan::test
