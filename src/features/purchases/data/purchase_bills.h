#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace brovan {

class ApiClient;

// One purchase bill as the list shows it: the server's invoice of type purchase.
struct PurchaseBill {
    QString id;
    QString number;
    std::optional<QString> partyName;
    QString date; // as the server sent it
    QString status; // "draft" when the server says nothing
    double total = 0; // "totalAmount", else "grandTotal"
    double due = 0; // "balanceDue", else "totalAmount"
    // The bill's own currency and its rate to taka: both figures above are in it.
    std::optional<QString> currency;
    std::optional<double> exchangeRate;

    static PurchaseBill fromJson(const QJsonObject& o);
    // The date up to its first "T" (the whole text when it has none).
    QString dayText() const;
    bool isDraft() const { return status == QLatin1String("draft"); }
};

// The purchase bills of the server: nothing of them is kept in the database.
class PurchaseBillsRepository {
public:
    explicit PurchaseBillsRepository(ApiClient& client) : m_client(&client) { }
    static PurchaseBillsRepository& instance();

    // GET "/accounting/invoices" with "invoiceType" purchase and, when not empty, the
    // status, both as query parameters.
    QCoro::Task<QList<PurchaseBill>> fetchBills(QString status);
    // POST ".../{id}/send" with an empty object: a draft becomes "sent" (approved).
    QCoro::Task<> approve(QString billId);

    // The bills of an answer's payload: the payload itself when it is a list, or its
    // "data" member when that is a list; none (null) is an empty list; anything else
    // fails with JsonFormatError. Members that are not objects are skipped.
    static QList<PurchaseBill> billsOf(const QJsonValue& payload);

private:
    ApiClient* m_client;
};

namespace PurchaseBillRules {
// The sum of the dues of the bills that are neither paid nor voided, in taka: a
// foreign bill's due at its own rate.
double outstanding(const QList<PurchaseBill>& bills);
// The label key of a status, empty for a status the table does not know.
QString statusLabelKey(const QString& status);
// "success", "destructive", "muted", "warning" or "primary".
QString statusTone(const QString& status);
// The statuses of the filter chips, in order.
QStringList statuses();
} // namespace PurchaseBillRules

} // namespace brovan

Q_DECLARE_METATYPE(QList<brovan::PurchaseBill>)
