// The stand-in's financial reports under "/accounting/reports/": fixed demo figures of a
// small shop (Bengali names, figures partly sent as text, as the server does), each
// replaceable per path through `reportAnswers`. The query is echoed in "query" so a test
// can see what was asked.
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

QJsonObject demoParty(const char16_t* nameBn, const char16_t* name, double cur, double d30, double d60, double d90,
    double over)
{
    return QJsonObject{{u"nameBn"_s, QString::fromUtf16(nameBn)}, {u"name"_s, QString::fromUtf16(name)},
        {u"current"_s, cur}, {u"days1to30"_s, QString::number(d30, 'f', 2)}, {u"days31to60"_s, d60},
        {u"days61to90"_s, d90}, {u"over90"_s, over}, {u"total"_s, cur + d30 + d60 + d90 + over}};
}

QJsonArray many(int n, const std::function<QJsonObject(int)>& row)
{
    QJsonArray out;
    for (int i = 1; i <= n; ++i)
        out.append(row(i));
    return out;
}

const char16_t* const kDemoNames[] = {u"রহিম স্টোর", u"করিম ট্রেডার্স", u"Green Valley Foods", u"মায়ের দোয়া এন্টারপ্রাইজ",
    u"Dhaka Wholesale", u"সোনালী বস্ত্রালয়"};

QString demoName(int i) { return QString::fromUtf16(kDemoNames[i % 6]); }

} // namespace

std::optional<QJsonObject> SyncStandIn::demoReport(
    const std::string& path, const std::multimap<std::string, std::string>& query)
{
    const std::string base = "/accounting/reports/";
    if (path.compare(0, base.size(), base) != 0)
        return std::nullopt;
    const std::string name = path.substr(base.size());
    auto q = [&](const std::string& k) {
        auto it = query.find(k);
        return it == query.end() ? QString() : QString::fromStdString(it->second);
    };
    const QString from = q("fromDate").isEmpty() ? u"2026-12-01"_s : q("fromDate");
    QJsonObject d;
    if (name == "trial-balance") {
        d = {{u"rows"_s, QJsonArray{QJsonObject{{u"code"_s, u"1110"_s}, {u"balance"_s, u"48250.00"_s}},
                             QJsonObject{{u"code"_s, u"1200"_s}, {u"balance"_s, 31500}},
                             QJsonObject{{u"code"_s, u"1300"_s}, {u"balance"_s, 86000}},
                             QJsonObject{{u"code"_s, u"2100"_s}, {u"balance"_s, -40750}},
                             QJsonObject{{u"code"_s, u"3100"_s}, {u"balance"_s, -100000}},
                             QJsonObject{{u"code"_s, u"4100"_s}, {u"balance"_s, -62000}},
                             QJsonObject{{u"code"_s, u"5100"_s}, {u"balance"_s, 29000}},
                             QJsonObject{{u"code"_s, u"6100"_s}, {u"balance"_s, 8000}}}}};
    } else if (name == "profit-loss") {
        d = {{u"rows"_s,
                 QJsonArray{QJsonObject{{u"accountType"_s, u"revenue"_s}, {u"nameBn"_s, u"পণ্য বিক্রয়"_s},
                                {u"name"_s, u"Sales"_s}, {u"amount"_s, u"58000"_s}},
                     QJsonObject{{u"accountType"_s, u"revenue"_s}, {u"name"_s, u"Service income"_s}, {u"amount"_s, 4000}},
                     QJsonObject{{u"accountType"_s, u"cost_of_goods_sold"_s}, {u"nameBn"_s, u"বিক্রীত পণ্যের ব্যয়"_s},
                         {u"amount"_s, 29000}},
                     QJsonObject{{u"accountType"_s, u"expense"_s}, {u"nameBn"_s, u"দোকান ভাড়া"_s}, {u"amount"_s, 6000}},
                     QJsonObject{{u"accountType"_s, u"expense"_s}, {u"nameBn"_s, u"বিদ্যুৎ বিল"_s}, {u"amount"_s, 2000}}}},
            {u"revenue"_s, 62000}, {u"cogs"_s, 29000}, {u"expenses"_s, 8000}, {u"grossProfit"_s, 33000},
            {u"netProfit"_s, 25000}};
    } else if (name == "balance-sheet") {
        auto row = [](const char16_t* type, const char16_t* normal, const char16_t* bn, double b) {
            return QJsonObject{{u"accountType"_s, QString::fromUtf16(type)}, {u"normalBalance"_s, QString::fromUtf16(normal)},
                {u"nameBn"_s, QString::fromUtf16(bn)}, {u"balance"_s, b}};
        };
        d = {{u"rows"_s,
                 QJsonArray{row(u"asset", u"debit", u"নগদ তহবিল", 48250), row(u"asset", u"debit", u"ব্যাংক হিসাব", 31500),
                     row(u"asset", u"debit", u"মজুদ পণ্য", 86000), row(u"contra_asset", u"credit", u"অবচয় সঞ্চিতি", -5000),
                     row(u"liability", u"credit", u"সরবরাহকারীর পাওনা", -40750),
                     row(u"equity", u"credit", u"মালিকের মূলধন", -95000), row(u"equity", u"credit", u"চলতি মুনাফা", -25000)}},
            {u"assets"_s, 160750}, {u"liabilities"_s, 40750}, {u"equity"_s, 120000}, {u"isBalanced"_s, true}};
    } else if (name == "cash-book") {
        d = {{u"opening"_s, 12000}, {u"totalIn"_s, u"41250"_s}, {u"totalOut"_s, 5000}, {u"closing"_s, 48250},
            {u"lines"_s, many(14, [&](int i) {
                 return QJsonObject{{u"date"_s, from + u"T10:%1:00Z"_s.arg(i, 2, 10, QChar(u'0'))},
                     {u"voucherNo"_s, u"RV-%1"_s.arg(100 + i)},
                     {u"description"_s, i % 3 == 0 ? u"দোকান ভাড়া পরিশোধ"_s : u"নগদ বিক্রয় "_s + demoName(i)},
                     {u"debit"_s, i % 3 == 0 ? 0 : 3750}, {u"credit"_s, i % 3 == 0 ? 1000 : 0}};
             })}};
    } else if (name == "day-book" || name == "sales-register" || name == "purchase-register") {
        const bool sales = name == "sales-register";
        d = {{u"rows"_s, many(24, [&](int i) {
                  return QJsonObject{{u"voucherNo"_s, u"JV-%1"_s.arg(2000 + i)},
                      {u"invoiceNumber"_s, (sales ? u"INV-%1"_s : u"PB-%1"_s).arg(500 + i)},
                      {u"date"_s, from + u"T09:15:00.000Z"_s}, {u"type"_s, i % 2 ? u"sale"_s : u"receipt"_s},
                      {u"party"_s, i % 5 == 0 ? QJsonValue() : QJsonValue(demoName(i))},
                      {u"description"_s, u"ভাউচার "_s + QString::number(i)}, {u"status"_s, i % 4 ? u"paid"_s : u"unpaid"_s},
                      {u"amount"_s, i % 2 ? QJsonValue(1234.5 * i) : QJsonValue(QString::number(810.25 * i, 'f', 2))}};
              })},
            {u"total"_s, u"52340.75"_s}, {u"count"_s, 24}, {u"truncated"_s, false}, {u"rowLimit"_s, 500}};
    } else if (name == "top-customers") {
        d = {{u"rows"_s, many(6, [&](int i) {
                  return QJsonObject{{u"customer"_s, demoName(i)}, {u"invoiceCount"_s, 20 - i}, {u"revenue"_s, 90000 / i}};
              })},
            {u"total"_s, 220500}, {u"count"_s, 6}};
    } else if (name == "ar-aging" || name == "ap-aging") {
        const bool ar = name == "ar-aging";
        QJsonArray rows{demoParty(u"রহিম স্টোর", u"Rahim Store", 5000, 2500, 0, 0, 0),
            demoParty(u"করিম ট্রেডার্স", u"Karim Traders", 0, 1200, 3400, 800, ar ? 6500 : 0),
            QJsonObject{{u"name"_s, u"Green Valley Foods"_s}, {u"current"_s, 900}, {u"total"_s, 900}}};
        d = {{u"rows"_s, rows},
            {u"totals"_s, QJsonObject{{u"current"_s, 5900}, {u"days1to30"_s, 3700}, {u"days31to60"_s, 3400},
                              {u"days61to90"_s, 800}, {u"over90"_s, ar ? 6500 : 0}, {u"total"_s, ar ? 20300 : 13800}}}};
    } else if (name == "vat-return") {
        d = {{u"totalOutputVat"_s, u"18450.50"_s}, {u"totalInputVat"_s, 9200}, {u"netVatPayable"_s, 9250.5},
            {u"salesRows"_s, many(60, [&](int i) {
                 return QJsonObject{{u"invoiceNumber"_s, u"INV-%1"_s.arg(700 + i)},
                     {u"invoiceDate"_s, from + u"T00:00:00Z"_s}, {u"customerNameBn"_s, demoName(i)},
                     {u"customerName"_s, u"Customer %1"_s.arg(i)}, {u"customerBin"_s, u"00%1-0101"_s.arg(1000 + i)},
                     {u"subtotal"_s, 2000 + i}, {u"discountAmount"_s, 50}, {u"outputVat"_s, u"292.50"_s},
                     {u"totalAmount"_s, 2242.5 + i}};
             })},
            {u"purchaseRows"_s, many(30, [&](int i) {
                 return QJsonObject{{u"invoiceNumber"_s, u"PB-%1"_s.arg(300 + i)}, {u"invoiceDate"_s, from},
                     {u"vendorNameBn"_s, demoName(i + 1)}, {u"vendorBin"_s, u"00%1-0202"_s.arg(2000 + i)},
                     {u"subtotal"_s, 2000}, {u"inputVat"_s, 300}, {u"totalAmount"_s, 2300}};
             })}};
    } else if (name == "mushak-6-1" || name == "mushak-6-2") {
        const bool purchase = name == "mushak-6-1";
        const QString vat = purchase ? u"inputVat"_s : u"outputVat"_s;
        d = {{u"rows"_s, many(40, [&](int i) {
                  QJsonObject r{{u"serial"_s, i}, {u"invoiceNumber"_s, u"INV-%1"_s.arg(900 + i)},
                      {u"invoiceDate"_s, from + u"T10:15:00Z"_s}, {u"netTaxable"_s, 1000 * i}, {vat, 150 * i},
                      {u"totalAmount"_s, 1150 * i}};
                  r.insert(purchase ? u"vendorName"_s : u"customerName"_s, demoName(i));
                  // No BIN for a walk-in buyer or an unregistered supplier.
                  r.insert(purchase ? u"vendorBin"_s : u"customerBin"_s,
                      i % 4 == 0 ? QJsonValue() : QJsonValue(u"00%1-0303"_s.arg(3000 + i)));
                  return r;
              })},
            {u"totals"_s, QJsonObject{{u"netTaxable"_s, 820000}, {vat, 123000}, {u"totalAmount"_s, 943000}}}};
    } else if (name == "cash-flow") {
        d = {{u"operating"_s, 25400}, {u"investing"_s, -12000}, {u"financing"_s, u"5000"_s}, {u"netCash"_s, 18400}};
    } else if (name.compare(0, 11, "mushak-6-3/") == 0) {
        const bool vds = name.find("vds") != std::string::npos;
        d = {{u"sellerNameBn"_s, u"ব্রোভান ডেমো দোকান"_s}, {u"sellerName"_s, u"Brovan Demo Shop"_s},
            {u"sellerBin"_s, u"000123456-0101"_s}, {u"sellerTin"_s, u"123456789012"_s},
            {u"sellerAddress"_s, u"১২ মতিঝিল, ঢাকা ১০০০"_s}, {u"buyerNameBn"_s, u""_s},
            {u"buyerName"_s, u"Karim Traders"_s}, {u"buyerBin"_s, u"000987654-0202"_s}, {u"buyerAddress"_s, u""_s},
            {u"invoiceNumber"_s, u"INV-0042"_s}, {u"invoiceDate"_s, u"2026-12-10T11:30:00Z"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"lineNumber"_s, 1}, {u"descriptionBn"_s, u"চিনিগুঁড়া চাল ৫ কেজি"_s},
                                        {u"description"_s, u"Rice 5kg"_s}, {u"quantity"_s, 2}, {u"unitPrice"_s, u"650"_s},
                                        {u"discountPct"_s, 0}, {u"vatRate"_s, 15}, {u"lineTotal"_s, 1495}},
                             QJsonObject{{u"lineNumber"_s, 2}, {u"descriptionBn"_s, u""_s}, {u"description"_s, u"Soybean oil 1L"_s},
                                 {u"quantity"_s, 3}, {u"unitPrice"_s, 190}, {u"discountPct"_s, 5}, {u"vatRate"_s, 15},
                                 {u"lineTotal"_s, 622.73}}}},
            {u"subtotal"_s, 1870}, {u"discountAmount"_s, 28.5}, {u"vatAmount"_s, 276.23},
            {u"vdsAmount"_s, vds ? 138.1 : 0}, {u"totalAmount"_s, vds ? 1979.63 : 2117.73}};
    } else if (name.compare(0, 13, "party-ledger/") == 0 || name == "general-ledger") {
        d = {{u"opening"_s, 4500},
            {u"lines"_s, many(10, [&](int i) {
                 return QJsonObject{{u"entryDate"_s, from + u"T08:00:00Z"_s}, {u"entryNumber"_s, u"JE-%1"_s.arg(40 + i)},
                     {u"lineDescription"_s, i % 2 ? u"বিক্রয় চালান"_s : u"আদায়"_s},
                     {u"debitAmount"_s, i % 2 ? 1500 : 0}, {u"creditAmount"_s, i % 2 ? 0 : 500},
                     {u"runningBalance"_s, 4500 + 500 * i}};
             })}};
    } else if (name == "product-profit" || name == "invoice-profit" || name == "product-movement"
        || name == "purchase-breakdown" || name == "purchase-returns" || name == "expiry") {
        d = {{u"rows"_s, many(12, [&](int i) {
                  return QJsonObject{{u"label"_s, demoName(i)}, {u"product"_s, demoName(i)}, {u"quantity"_s, 3.5 * i},
                      {u"revenue"_s, 1200 * i}, {u"profit"_s, 240 * i}, {u"date"_s, from}, {u"lastSold"_s, from},
                      {u"docCount"_s, i}, {u"amount"_s, 800 * i}, {u"documentNo"_s, u"PR-%1"_s.arg(i)},
                      {u"supplier"_s, demoName(i + 2)}, {u"daysLeft"_s, 10 * i}, {u"value"_s, 500 * i}};
              })},
            {u"totals"_s, QJsonObject{{u"revenue"_s, 93600}, {u"cost"_s, 74880}, {u"profit"_s, 18720}, {u"amount"_s, 62400}}},
            {u"total"_s, 62400}};
    } else {
        return std::nullopt;
    }
    return QJsonObject{{u"data"_s, d}};
}

std::optional<ScriptedResponse> SyncStandIn::handleReports(const RecordedRequest& request, const std::string& path)
{
    if (request.method != "GET" || path.compare(0, 20, "/accounting/reports/") != 0
        || path.compare(0, 24, "/accounting/reports/pdf/") == 0 || (path.size() > 7 && path.substr(path.size() - 7) == "/export"))
        return std::nullopt;
    auto set = reportAnswers.find(path);
    if (set != reportAnswers.end()) {
        if (set->second.isNull())
            return ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"report failed"_s}});
        return ScriptedResponse::json(set->second.isObject() ? set->second.toObject()
                                                             : QJsonObject{{u"data"_s, set->second}});
    }
    std::optional<QJsonObject> demo = demoReport(path, request.query);
    if (!demo)
        return std::nullopt;
    return ScriptedResponse::json(*demo);
}

} // namespace brovan::test
