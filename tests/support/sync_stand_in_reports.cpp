// The stand-in's financial reports under "/accounting/reports/": the books' reports
// (trial balance, profit and loss, balance sheet, cash book, ledgers, day book, the
// registers, the VAT return and the Mushak forms) are read from the journal
// (sync_stand_in_books.cpp), as are the agings, top customers and the cash flow; the table
// reports are fixed demo figures of a small shop (Bengali
// names, figures partly sent as text, as the server does). Each is replaceable per path
// through `reportAnswers`. The query is echoed in "query" so a test
// can see what was asked.
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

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
    if (name == "product-profit" || name == "invoice-profit" || name == "product-movement"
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
    if (std::optional<ScriptedResponse> book = bookReport(path.substr(20), request.query))
        return book;
    std::optional<QJsonObject> demo = demoReport(path, request.query);
    if (!demo)
        return std::nullopt;
    return ScriptedResponse::json(*demo);
}

} // namespace brovan::test
