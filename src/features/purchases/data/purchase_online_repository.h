#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brovan {

class ApiClient;

// One line of a new purchase as the server takes it.
struct PurchaseLineItem {
    std::optional<QString> productId; // the product's server id
    double quantity = 0;
    double unitCost = 0;
    double vatRate = 0;
    // "productId" only when known, "vatRate" only above 0.
    QJsonObject toJson() const;
};

// Everything a new purchase sends; amounts as computed, never rounded.
struct PurchaseRequest {
    std::optional<QString> contactId; // the supplier's server id
    QString purchaseDate; // yyyy-MM-dd
    double discount = 0;
    double paidAmount = 0;
    QString paymentMethod = QStringLiteral("cash");
    QString notes; // trimmed by the caller; left out when empty
    std::vector<PurchaseLineItem> items;
    // Kept with the purchase cart until the server has taken the purchase, so a send
    // repeated after a lost answer is one purchase.
    QString clientRequestId;
};

// The purchase the server answers with.
struct PurchaseModel {
    QString id;
    std::optional<QString> supplierName;
    double grandTotal = 0;
    double paidAmount = 0;
    std::optional<QDateTime> receivedDate;
};

// What a supplier was paid last for one product.
struct LastCost {
    double unitCost = 0;
    QString date;
    QString grnNo;
    bool operator==(const LastCost&) const = default;
};

// The server side of the new purchase: its create and the supplier's last costs. Both
// are online calls through the shared client; nothing is written locally. HTTP failures
// reach the caller unchanged (ApiError); an answer of the wrong shape is a
// JsonFormatError.
class PurchaseOnlineRepository {
public:
    explicit PurchaseOnlineRepository(ApiClient& api) : m_api(&api) { }

    QCoro::Task<PurchaseModel> createPurchase(PurchaseRequest request) const;
    // The create with the exact body to send (its client request id in it).
    QCoro::Task<PurchaseModel> sendPurchase(QJsonObject body) const;
    // An edit of a stored purchase: PATCH with only the members to change.
    QCoro::Task<void> updatePurchase(QString purchaseId, QJsonObject changes) const;
    // Product server id → last cost; no ids: no request and an empty map.
    QCoro::Task<QHash<QString, LastCost>> fetchLastCosts(QString contactId, QStringList productIds) const;

    // The body and the readers, for the tests as much as for the calls.
    static QJsonObject purchaseBody(const PurchaseRequest& request);
    // What an edit of the purchase stored as `sent` sends for the values in `now`: the
    // header members that differ (paid, method, notes, date); a note cleared goes as "".
    // Lines, supplier and discount are not among them: they stay as stored.
    static QJsonObject editBody(const QJsonObject& sent, const QJsonObject& now);
    static PurchaseModel purchaseFrom(const QJsonValue& unwrapped);
    static QHash<QString, LastCost> lastCostsFrom(const QJsonValue& unwrapped);

private:
    ApiClient* m_api;
};

// The process-wide repository over the process-wide API client.
PurchaseOnlineRepository purchaseOnlineRepositoryProvider();

} // namespace brovan
