#pragma once

#include "core/network/keyed_failure.h"
#include "features/electronics/data/electronics_models.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brovan {

class ApiClient;

// A failed electronics call with its ready, translated message: the server's
// "message", the no-connection text, or the status-code text ("—" without one).
class ElectronicsException : public KeyedFailure {
public:
    using KeyedFailure::KeyedFailure;
    static FailureTexts texts();
    static ElectronicsException from(std::exception_ptr failure) { return keyedFailure<ElectronicsException>(failure, texts()); }
};

// The electronics shop's server resources under "/electronics": serial stock, service
// jobs, the unit look-up, expiring warranties, instalment sales and their collection.
// Online only, nothing kept; every call fails only with ElectronicsException. Ids go
// into paths as one percent-encoded segment, filters into the query.
class ElectronicsRepository {
public:
    explicit ElectronicsRepository(ApiClient& client) : m_client(&client) { }
    static ElectronicsRepository& instance();

    QCoro::Task<QList<EleSerial>> serials(QString q, std::optional<QString> status = std::nullopt);
    QCoro::Task<QList<EleProduct>> products();
    // How many units the server reports as created (or the number sent).
    QCoro::Task<int> addSerials(QString productId, QList<EleSerialInput> serials, QString purchaseRef, std::optional<double> costPrice);
    QCoro::Task<> updateSerial(QString id, QString serialNumber, QString imei, QString notes);
    QCoro::Task<> deleteSerial(QString id);
    QCoro::Task<> returnSerial(QString id);

    QCoro::Task<QList<EleServiceJob>> serviceJobs(std::optional<QString> status);
    struct NewJob {
        std::optional<double> charge;
        std::optional<QString> customerId;
        bool isWarranty = false;
        QString issue;
        QString notes;
        QString productLabel;
        QString receivedDate; // yyyy-MM-dd
        std::optional<QString> saleId;
        std::optional<QString> serialId;
        QString technician;
    };
    static QJsonObject newJobBody(const NewJob& job);
    QCoro::Task<> createServiceJob(NewJob job);
    static QJsonObject jobUpdateBody(std::optional<double> charge, std::optional<QString> deliveredDate, const QString& status,
        const QString& technician);
    QCoro::Task<> updateServiceJob(QString id, std::optional<double> charge, std::optional<QString> deliveredDate, QString status,
        QString technician);
    // The unit a serial number or IMEI names, with its sale; none for a blank query or
    // when nothing matches. A failing sale call fails the look-up.
    QCoro::Task<std::optional<EleWarrantyLookup>> lookupSerial(QString query);
    QCoro::Task<QList<EleWarrantyRow>> warrantyExpiring(int days);

    QCoro::Task<QList<EleSale>> sales(std::optional<QString> status);
    QCoro::Task<EleSaleDetail> saleById(QString id);
    QCoro::Task<QList<EleOverdueRow>> overdue();
    // The collection's body without its client request id.
    static QJsonObject collectBody(const QString& saleId, const QString& scheduleId, double amount, const QString& method,
        const QString& paymentDate);
    // Sends exactly this body (its "clientRequestId" in it).
    QCoro::Task<bool> sendCollect(QJsonObject body);
    QCoro::Task<EleDashboard> dashboard();

private:
    QCoro::Task<QJsonObject> saleObject(QString id);
    ApiClient* m_client;
};

// The EMI contracts under "/emi". Failures reach the caller unwrapped (the HTTP
// client's own, or JsonFormatError for a list of the wrong shape).
namespace EmiApi {
QCoro::Task<EmiDashboard> dashboard();
QCoro::Task<QList<EmiContract>> contracts(std::optional<QString> status);
QCoro::Task<QList<EmiOverdueRow>> overdue();
// The body without its client request id; the schedule id only when given.
QJsonObject paymentBody(const std::optional<QString>& scheduleId, const QDateTime& paymentDate, double amount, const QString& method);
QCoro::Task<bool> sendPayment(QString contractId, QJsonObject body);
// The collect sheet's words for a failed payment: the server's "message", the status
// text for an error object without one, "try again" for everything else.
QString paymentFailureText(std::exception_ptr failure);
} // namespace EmiApi

} // namespace brovan
