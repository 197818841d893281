#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brovan {

class ApiClient;

struct Bom {
    QString name;
    static Bom fromJson(const QJsonObject& o);
};

// One production order as the server lists it.
struct MfgOrder {
    QString id;
    QString orderNumber;
    QString finishedProductName;
    double quantity = 0;
    QString status;
    std::optional<QString> orderDate;
    static MfgOrder fromJson(const QJsonObject& o);
    // Only open orders can be completed.
    bool completable() const { return status == QStringLiteral("draft") || status == QStringLiteral("in_progress"); }
};

// The bills of materials and production orders on the server ("/manufacturing"). Calls
// are not wrapped: a failure is the client's ApiError, or JsonFormatError for an answer
// of the wrong shape.
class ManufacturingRepository {
public:
    explicit ManufacturingRepository(ApiClient& api) : m_api(&api) { }
    static ManufacturingRepository shared();

    QCoro::Task<QList<Bom>> boms() const;
    QCoro::Task<QList<MfgOrder>> orders(std::optional<QString> status) const;
    QCoro::Task<> completeOrder(QString id) const;

    // The texts the hub shows for a failed list and a failed completion.
    static QString listFailureText(std::exception_ptr failure);
    static QString completeFailureText(std::exception_ptr failure);

private:
    ApiClient* m_api;
};

} // namespace brovan
