// The stand-in's financial reports under "/accounting/reports/": every one (trial
// balance, profit and loss, balance sheet, cash book, ledgers, day book, the registers,
// the VAT return, the Mushak forms, the agings, top customers, the cash flow and the
// table reports) is read from the journal and the documents (sync_stand_in_books.cpp).
// Each is replaceable per path through `reportAnswers`.
#include "support/sync_stand_in.h"
#include "support/sync_stand_in_stock_exports.h"

#include <QJsonDocument>

#include <QJsonArray>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

std::optional<ScriptedResponse> SyncStandIn::handleReports(const RecordedRequest& request, const std::string& path)
{
    if (request.method != "GET" || path.compare(0, 20, "/accounting/reports/") != 0)
        return std::nullopt;
    // A report's downloads carry the figures the report itself answers with.
    const bool pdf = path.compare(0, 24, "/accounting/reports/pdf/") == 0;
    const bool sheet = path.size() > 27 && path.substr(path.size() - 7) == "/export";
    if (pdf || sheet) {
        const std::string kind = pdf ? path.substr(24) : path.substr(20, path.size() - 27);
        const auto answer = bookReport(kind, request.query);
        if (!answer || answer->status != 200)
            return answer;
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object();
        return reportDownload(kind, pdf, body.value(u"data"_s).isObject() ? body.value(u"data"_s).toObject() : body);
    }
    auto set = reportAnswers.find(path);
    if (set != reportAnswers.end()) {
        if (set->second.isNull())
            return ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"report failed"_s}});
        return ScriptedResponse::json(set->second.isObject() ? set->second.toObject()
                                                             : QJsonObject{{u"data"_s, set->second}});
    }
    return bookReport(path.substr(20), request.query);
}

} // namespace brovan::test
