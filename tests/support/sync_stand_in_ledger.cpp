// The stand-in's ledger services beyond the records: the mobile-banking gateways (which
// of bKash and Nagad are set up, a payment link for an invoice, a bKash payment's
// state). Exchange rates are plain records of "/accounting/exchange-rates": the list
// gives them, a create stores the posted rate with its id and answers it.
#include "support/sync_stand_in.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

std::optional<ScriptedResponse> SyncStandIn::handleLedger(const RecordedRequest& request, const std::string& path)
{
    if (path.compare(0, 10, "/payments/") != 0)
        return std::nullopt;
    const QJsonObject body = request.json().object();
    if (request.method == "GET" && path == "/payments/mobile-banking/status")
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"bkash"_s, true}, {u"nagad"_s, true}}}});
    if (request.method != "POST")
        return std::nullopt;
    const bool bkash = path == "/payments/bkash/create";
    if (bkash || path == "/payments/nagad/create") {
        const QString invoice = body.value(u"invoiceId"_s).toString();
        if (invoice.isEmpty())
            return ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"invoiceId is required"_s}});
        const QString n = QString::number(m_nextId++);
        if (bkash)
            return ScriptedResponse::json(QJsonObject{{u"data"_s,
                QJsonObject{{u"bkashUrl"_s, u"https://sandbox.payment.bkash.com/?paymentId=BK"_s + n},
                    {u"paymentId"_s, u"BK"_s + n}}}});
        return ScriptedResponse::json(QJsonObject{{u"data"_s,
            QJsonObject{{u"callUrl"_s, u"https://sandbox.mynagad.com/check-out/NG"_s + n}, {u"orderId"_s, u"NG"_s + n}}}});
    }
    if (path == "/payments/bkash/query") {
        if (body.value(u"paymentId"_s).toString().isEmpty())
            return ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"paymentId is required"_s}});
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"transactionStatus"_s, u"Initiated"_s}}}});
    }
    return std::nullopt;
}

} // namespace brovan::test
