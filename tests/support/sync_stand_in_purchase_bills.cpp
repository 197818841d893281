// The stand-in's purchase bills: the server's invoices of type purchase, listed by
// status, and the approval of a draft (".../send" makes it "sent"). Bills are ordinary
// records of "/accounting/invoices", so an approval also reaches devices through the
// change log like any other write.
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

// Splitting comes before decoding, so an encoded slash stays inside its segment: "a%2Fb" gives the
// one segment "a/b". Empty parts are dropped, so a doubled or trailing slash adds none.
std::vector<std::string> billRouteSegments(const std::string& rawPath)
{
    std::vector<std::string> out;
    for (const QString& s : QString::fromStdString(rawPath).split(u'/', Qt::SkipEmptyParts))
        out.push_back(QUrl::fromPercentEncoding(s.toUtf8()).toStdString());
    return out;
}

} // namespace

// Returns nullopt when the request is neither the list nor an approval; a matched approval that
// fails gets a 404 or 409 instead.
std::optional<ScriptedResponse> SyncStandIn::handlePurchaseBills(const RecordedRequest& request, const std::string& path)
{
    const auto ok = [](const QJsonValue& data) { return ScriptedResponse::json(200, QJsonObject{{u"data"_s, data}}); };
    if (request.method == "GET" && path == "/accounting/invoices" && request.param("invoiceType") == u"purchase"_s) {
        const QString status = request.param("status");
        QJsonArray list;
        for (const auto& [id, rec] : m_records) {
            if (rec.collection != "/accounting/invoices" || rec.body.value(u"invoiceType"_s).toString() != u"purchase"_s)
                continue;
            // A bill stored without a status counts as a draft, and the approval below uses the
            // same default, so a bill listed under "draft" can also be approved.
            const QString billStatus = rec.body.value(u"status"_s).toString(u"draft"_s);
            if (!status.isEmpty() && billStatus != status)
                continue;
            // The row is shaped on a copy: adding the id and dropping the lines must not alter the
            // stored record.
            QJsonObject bill = rec.body;
            bill.insert(u"id"_s, QString::fromStdString(id));
            bill.remove(u"items"_s);
            const QString contactId = rec.body.value(u"contactId"_s).toString();
            if (const auto c = m_records.find(contactId.toStdString()); c != m_records.end())
                bill.insert(u"contact"_s, QJsonObject{{u"id"_s, contactId}, {u"name"_s, c->second.body.value(u"name"_s)}});
            // A stored balance wins; otherwise a total of 500 with 200 paid gives 300, a missing
            // amount counting as 0.
            if (!bill.contains(u"balanceDue"_s))
                bill.insert(u"balanceDue"_s,
                    rec.body.value(u"totalAmount"_s).toDouble() - rec.body.value(u"paidAmount"_s).toDouble());
            list.append(bill);
        }
        return ok(list);
    }
    const std::vector<std::string> seg = billRouteSegments(path);
    // The size test comes first, so the indexes after it stay in range.
    if (request.method != "POST" || seg.size() != 4 || seg[0] != "accounting" || seg[1] != "invoices" || seg[3] != "send")
        return std::nullopt;
    const auto bill = m_records.find(seg[2]);
    if (bill == m_records.end() || bill->second.collection != "/accounting/invoices")
        return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"not found"_s}});
    if (bill->second.body.value(u"status"_s).toString(u"draft"_s) != u"draft"_s)
        return ScriptedResponse::json(409, QJsonObject{{u"message"_s, u"only a draft bill can be approved"_s}});
    // The status changes before recordWrite, so the body passed on already says "sent"; a second
    // approval then gets the 409.
    bill->second.body.insert(u"status"_s, u"sent"_s);
    recordWrite("/accounting/invoices", seg[2], bill->second.body, false);
    return ok(bill->second.body);
}

} // namespace brovan::test
