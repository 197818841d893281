#pragma once

#include "core/network/keyed_failure.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace brovan {

class ApiClient;

// Every failure of a service-centre call, worded with the service centre's own keys.
class ServiceException : public KeyedFailure {
public:
    using KeyedFailure::KeyedFailure;
    static const FailureTexts& texts();
    static ServiceException from(std::exception_ptr failure) { return keyedFailure<ServiceException>(failure, texts()); }
};

// One job card as the server lists it.
struct ServiceJob {
    QString id;
    QString jobNumber;
    QString customerName;
    std::optional<QString> customerPhone;
    QString itemType;
    std::optional<QString> itemBrand;
    std::optional<QString> itemModel;
    QString problemDescription;
    std::optional<QString> technicianName;
    QString status;
    double quotedAmount = 0;
    double finalAmount = 0;
    double advancePaid = 0;
    QString receivedDate;
    std::optional<QString> promisedDate;

    static ServiceJob fromJson(const QJsonObject& o);
    QString itemLabel() const;
};

struct ServiceDashboard {
    qint64 active = 0;
    qint64 ready = 0;
    qint64 todayDelivered = 0;
    static ServiceDashboard fromJson(const QJsonValue& v);
};

// The job statuses in the order of the filter chips, with their label keys, colour
// roles and the next statuses a card offers: one table, read by the screen and its
// controller alike.
struct ServiceStatus {
    QString code;
    QString labelKey;
    QString colourRole; // "primary", "warning", "success", "mutedForeground", "destructive"
    QStringList next;
};
const QList<ServiceStatus>& serviceStatuses();
// The status's row; an unknown status is its own untranslated label, primary, no next.
ServiceStatus serviceStatusOf(const QString& code);

// The service centre's job cards on the server ("/service-jobs"); nothing is kept here.
class ServiceRepository {
public:
    explicit ServiceRepository(ApiClient& api) : m_api(&api) { }
    static ServiceRepository shared();

    QCoro::Task<QList<ServiceJob>> jobs(std::optional<QString> status) const;
    QCoro::Task<ServiceDashboard> dashboard() const;
    QCoro::Task<> create(QJsonObject body) const;
    QCoro::Task<> updateStatus(QString id, QString status, std::optional<QString> completedDate,
        std::optional<double> finalAmount) const;
    // The status move with its body as built (a final bill carries its "clientRequestId").
    QCoro::Task<> sendStatus(QString id, QJsonObject body) const;

    // The new-job body from the sheet's inputs (trimmed; blanks and unreadable amounts left out).
    static QJsonObject newJobBody(const QString& customerName, const QString& phone, const QString& item,
        const QString& brand, const QString& problem, const QString& estimate, const QString& advance,
        const QString& technician, const QDate& today);
    // The status body: "status", then "completedDate" and "finalAmount" when given.
    static QJsonObject statusBody(const QString& status, const std::optional<QString>& completedDate,
        const std::optional<double>& finalAmount);

private:
    ApiClient* m_api;
};

} // namespace brovan
