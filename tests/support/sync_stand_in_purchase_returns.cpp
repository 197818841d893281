// The stand-in's purchase returns: a goods received note looked up by its server id (one
// percent-encoded segment), the posting of a return against it and the list of past
// returns. A return honours its client request id (a repeat gets the first answer and
// makes nothing), so an answer dropped after the commit and retried books one return.
// Faults come from SyncStandIn::inject as for every route.
#include "support/sync_stand_in.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

const std::string standInGrns = "/purchasing/grn";
const std::string standInPurchaseReturns = "/purchasing/returns";

ScriptedResponse purchaseReturnRefusal(int status, const QString& message)
{
    return ScriptedResponse::json(status, QJsonObject{{u"message"_s, message}});
}

} // namespace

std::optional<ScriptedResponse> SyncStandIn::handlePurchaseReturns(const RecordedRequest& request, const std::string& path)
{
    std::vector<std::string> parts;
    for (const QString& s : QString::fromStdString(path).split(u'/', Qt::SkipEmptyParts))
        parts.push_back(QUrl::fromPercentEncoding(s.toUtf8()).toStdString());
    if (parts.size() < 2 || parts[0] != "purchasing")
        return std::nullopt;

    // GET /purchasing/grn/{id}: the note with its received lines as stored.
    if (parts[1] == "grn" && parts.size() == 3 && request.method == "GET") {
        const auto it = m_records.find(parts[2]);
        if (it == m_records.end() || it->second.collection != standInGrns)
            return ScriptedResponse::json(404, QJsonObject{{u"error"_s, u"not_found"_s}});
        QJsonObject note = it->second.body;
        note.insert(u"id"_s, QString::fromStdString(it->first));
        return ScriptedResponse::json(QJsonObject{{u"data"_s, note}});
    }
    if (parts[1] != "returns" || parts.size() != 2)
        return std::nullopt;

    if (request.method == "GET") {
        // Newest first.
        std::vector<const Record*> found;
        for (const auto& [id, rec] : m_records)
            if (rec.collection == standInPurchaseReturns)
                found.push_back(&rec);
        std::sort(found.begin(), found.end(),
            [](const Record* a, const Record* b) {
                const QString da = a->body.value(u"receivedDate"_s).toString(), db = b->body.value(u"receivedDate"_s).toString();
                return da != db ? da > db : idOrdinal(a->id) > idOrdinal(b->id);
            });
        QJsonArray data;
        for (const Record* rec : found)
            data.append(rec->body);
        return ScriptedResponse::json(QJsonObject{{u"data"_s, data}});
    }
    if (request.method != "POST")
        return std::nullopt;

    const QJsonObject body = request.json().object();
    const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
    if (!requestId.empty()) {
        const auto seen = m_byRequestId.find(requestId);
        if (seen != m_byRequestId.end())
            return seen->second;
    }
    const auto grn = m_records.find(body.value(u"originalGrnId"_s).toString().toStdString());
    if (grn == m_records.end() || grn->second.collection != standInGrns)
        return purchaseReturnRefusal(404, u"Original GRN not found"_s);
    const QString contactId = body.value(u"contactId"_s).toString();
    if (contactId.isEmpty())
        return purchaseReturnRefusal(400, u"contactId is required"_s);
    const QJsonArray items = body.value(u"items"_s).toArray();
    if (items.isEmpty())
        return purchaseReturnRefusal(400, u"items are required"_s);
    // What earlier returns of this note sent back of a product (by product id, else by
    // description); a server takes back no more than was received less that.
    const auto lineKey = [](const QJsonObject& line) {
        const QString product = line.value(u"productId"_s).toString();
        if (!product.isEmpty())
            return u"p|"_s + product;
        const QJsonValue d = line.value(u"description"_s);
        return u"d|"_s + (d.isString() ? d.toString() : line.value(u"productName"_s).toString());
    };
    const auto sameLine = [lineKey](const QJsonObject& a, const QJsonObject& b) { return lineKey(a) == lineKey(b); };
    const auto returnedOf = [&](const QJsonObject& line) {
        double returned = 0;
        for (const auto& [rid, rec] : m_records)
            if (rec.collection == standInPurchaseReturns && rec.body.value(u"originalGrnId"_s) == body.value(u"originalGrnId"_s))
                for (const QJsonValue& r : rec.body.value(u"items"_s).toArray())
                    if (sameLine(line, r.toObject()))
                        returned += r.toObject().value(u"quantity"_s).toDouble();
        return returned;
    };
    double total = 0;
    for (const QJsonValue& v : items) {
        const QJsonObject line = v.toObject();
        const double q = line.value(u"quantity"_s).toDouble();
        if (!(q > 0))
            return purchaseReturnRefusal(422, u"Every returned quantity must be above 0"_s);
        double received = 0;
        for (const QJsonValue& g : grn->second.body.value(u"items"_s).toArray())
            if (sameLine(line, g.toObject()))
                received += g.toObject().value(u"quantityReceived"_s).toDouble();
        if (q > received - returnedOf(line) + 1e-9)
            return purchaseReturnRefusal(422, u"The quantity is more than is left to return"_s);
        total += q * line.value(u"unitCost"_s).toDouble() * (1 + line.value(u"vatRate"_s).toDouble() / 100);
    }
    ++m_createAttempts;
    const int n = m_nextId++;
    const std::string id = "pr-" + std::to_string(n);
    const auto contact = m_records.find(contactId.toStdString());
    // A debit note lowers what is owed to the supplier: the server keeps its total negative.
    QJsonObject stored = body;
    stored.remove(u"clientRequestId"_s);
    stored.insert(u"id"_s, QString::fromStdString(id));
    stored.insert(u"grnNumber"_s, u"PR-SRV-%1"_s.arg(n));
    stored.insert(u"receivedDate"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    stored.insert(u"totalAmount"_s, -total);
    if (contact != m_records.end())
        stored.insert(u"supplierName"_s, contact->second.body.value(u"name"_s));
    m_records[id] = Record{id, standInPurchaseReturns, stored};
    recordWrite(standInPurchaseReturns, id, stored, false);
    // The note says what its returns took back, as a server's note does.
    QJsonArray grnItems = grn->second.body.value(u"items"_s).toArray();
    for (qsizetype i = 0; i < grnItems.size(); ++i) {
        QJsonObject g = grnItems.at(i).toObject();
        g.insert(u"returnedQuantity"_s, returnedOf(g));
        grnItems.replace(i, g);
    }
    grn->second.body.insert(u"items"_s, grnItems);
    bookLines(items, -1, u"quantity"_s,
        StockRef{u"purchase_return"_s, u"purchase_return"_s, stored.value(u"grnNumber"_s).toString(), stored.value(u"receivedDate"_s).toString()});
    ScriptedResponse answer = ScriptedResponse::json(201, QJsonObject{{u"data"_s, stored}});
    if (!requestId.empty())
        m_byRequestId[requestId] = answer;
    return answer;
}

} // namespace brovan::test
