#pragma once

#include "core/network/return_exception.h"
#include "features/purchases/data/purchase_return_models.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brovan {

class ApiClient;

// A purchase return fails with the sales return's exception and mapper, in the purchase
// words of PurchaseReturnRepository::failureTexts.
using PurchaseReturnException = ReturnException;

// Purchase returns (debit notes), online only: a goods received note the server knows is
// looked up by its server id (one percent-encoded path segment), a return is posted
// against it with the caller's client request id, and the past returns are listed.
// Every failure leaves as a PurchaseReturnException with a ready message.
class PurchaseReturnRepository {
public:
    explicit PurchaseReturnRepository(ApiClient& client) : m_client(&client) { }
    static PurchaseReturnRepository& instance();

    QCoro::Task<GrnLookup> lookupGrn(QString grnId);
    // The answer is the return as the server recorded it.
    QCoro::Task<PurchaseReturnRow> postReturn(QString contactId, QList<PurchaseReturnLine> lines, QString note, QString grnId,
        std::optional<QString> warehouseId, QString requestId);
    // The return with the exact body to send (its request id in it).
    QCoro::Task<PurchaseReturnRow> sendReturn(QJsonObject body);
    QCoro::Task<QList<PurchaseReturnRow>> list();

    // The body of a return as sent, without its request id.
    static QJsonObject returnBody(const QString& contactId, const QList<PurchaseReturnLine>& lines,
        const QString& note, const QString& grnId, const std::optional<QString>& warehouseId);
    static ReturnFailureTexts failureTexts();

private:
    QCoro::Task<GrnLookup> lookupUnguarded(QString grnId);
    QCoro::Task<PurchaseReturnRow> postUnguarded(QJsonObject body);
    QCoro::Task<QList<PurchaseReturnRow>> listUnguarded();

    ApiClient* m_client;
};

} // namespace brovan
