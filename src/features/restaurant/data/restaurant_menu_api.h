#pragma once

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QTime>
#include <exception>
#include <optional>
#include <vector>

namespace brovan {

class ApiClient;

// A dish's menu facts as the server keeps them, keyed by the product's server id. A
// dish the server has no row for is in stock, not vegetarian, with no preparation time.
struct MenuMeta {
    QString productId;
    bool isVeg = false;
    bool available = true;
    // Free text as typed (minutes, usually); never parsed. None when blank.
    std::optional<QString> prepTime;

    static MenuMeta fromJson(const QJsonObject& o);
};

// Only the given values are sent.
struct MenuMetaChange {
    std::optional<bool> available;
    std::optional<bool> isVeg;
    std::optional<QString> prepTime;
    QJsonObject toJson() const;
};

// The server's modifier catalogue as the administration screen shows it (the order
// screen reads its own local copy instead).
struct AdminModifierOption {
    QString id;
    QString name;
    double price = 0;
    static AdminModifierOption fromJson(const QJsonObject& o);
};

struct AdminModifierGroup {
    QString id;
    QString name;
    QString selectionType = QStringLiteral("single");
    bool required = false;
    std::vector<AdminModifierOption> options;
    // The dishes (products' server ids) that offer the group; none named: every dish.
    std::vector<QString> productIds;
    // Anything but exactly "multiple" is a single choice.
    bool isSingle() const { return selectionType != QStringLiteral("multiple"); }
    static AdminModifierGroup fromJson(const QJsonObject& o);
};

// The answer shapes the restaurant's server calls share.
namespace restaurant_envelope {
// The body, its "data", or its "data"'s "data".
QJsonValue inner(const QJsonValue& body);
// The map elements of a list (null is empty); anything but a list or null throws
// JsonFormatError.
QList<QJsonObject> asRows(const QJsonValue& value);
// A number, or a text read as one; anything unreadable is 0.
double num(const QJsonValue& value);
} // namespace restaurant_envelope

// The restaurant's sales over a range of days, as the server computes them. Every list
// keeps the server's order.
struct RestaurantSalesReport {
    struct TypeRow {
        QString orderType;
        int count = 0;
        double total = 0;
    };
    struct DayRow {
        QString date; // the server's text as it came
        int count = 0;
        double total = 0;
    };
    struct ItemRow {
        QString name;
        double qty = 0;
        double total = 0;
    };
    double salesTotal = 0;
    int orderCount = 0;
    double avgOrder = 0;
    std::vector<TypeRow> byType;
    std::vector<DayRow> byDay;
    std::vector<ItemRow> topItems;

    // A list member that is neither a list nor null throws JsonFormatError.
    static RestaurantSalesReport fromJson(const QJsonObject& o);
};

// One waiter's sales over the range ("অজানা" when the server names nobody).
struct WaiterRow {
    QString waiterName;
    // No name came: the screen words it in the user's language.
    bool unnamed = false;
    int orderCount = 0;
    double totalSales = 0;
    static WaiterRow fromJson(const QJsonObject& o);
};

// The menu's server side: dish facts and the modifier catalogue, over the shared API
// client. Keeps nothing; failures reach the caller as they come.
class RestaurantMenuApi {
public:
    explicit RestaurantMenuApi(ApiClient& client) : m_client(&client) { }
    virtual ~RestaurantMenuApi() = default;

    virtual QCoro::Task<QMap<QString, MenuMeta>> menuMeta();
    virtual QCoro::Task<MenuMeta> saveMenuMeta(QString productRemoteId, MenuMetaChange change);
    virtual QCoro::Task<std::vector<AdminModifierGroup>> modifiers();
    virtual QCoro::Task<> createGroup(QString name, bool required, QString selectionType);
    virtual QCoro::Task<> updateGroup(QString groupId, QString name, bool required, QString selectionType);
    virtual QCoro::Task<> deleteGroup(QString groupId);
    virtual QCoro::Task<> createOption(QString groupId, QString name, double price);
    virtual QCoro::Task<> updateOption(QString optionId, QString name, double price);
    virtual QCoro::Task<> deleteOption(QString optionId);
    virtual QCoro::Task<RestaurantSalesReport> salesReport(QDate from, QDate to);
    virtual QCoro::Task<std::vector<WaiterRow>> waiterReport(QDate from, QDate to);

    static QMap<QString, MenuMeta> menuMetaOf(const QJsonValue& body);
    static std::vector<AdminModifierGroup> modifiersOf(const QJsonValue& body);
    static MenuMeta savedMetaOf(const QJsonValue& body);
    static QJsonObject groupBody(const QString& name, bool required, const QString& selectionType);
    static QJsonObject optionBody(const QString& name, double price);
    static RestaurantSalesReport salesReportOf(const QJsonValue& body);
    static std::vector<WaiterRow> waiterReportOf(const QJsonValue& body);
    // The report range's query: "from" and "to" as yyyy-MM-dd.
    static QList<std::pair<QString, QString>> reportQuery(QDate from, QDate to);

private:
    ApiClient* m_client;
};

// A table booking as the server lists it.
struct RestaurantReservation {
    QString id;
    QString customerName;
    // None when the server sends none; an empty text still counts as a phone.
    std::optional<QString> customerPhone;
    int partySize = 1;
    QString reservationDate; // the date part only
    QString reservationTime;
    QString status = QStringLiteral("pending");

    static RestaurantReservation fromJson(const QJsonObject& o);
    // Which status changes a row offers: "pending" may be confirmed, "pending" and
    // "confirmed" may arrive or be cancelled; every other status is final.
    bool canConfirm() const { return status == QStringLiteral("pending"); }
    bool canArriveOrCancel() const { return canConfirm() || status == QStringLiteral("confirmed"); }
};

// The new booking's body: the trimmed name, the phone only when given, the party size as
// typed (2 when it is no whole number), the date as yyyy-MM-dd and the time as HH:mm.
QJsonObject reservationBody(const QString& name, const QString& phone, const QString& partySize, QDate date, QTime time);

// Bookings live on the server only.
class RestaurantReservationsApi {
public:
    explicit RestaurantReservationsApi(ApiClient& client) : m_client(&client) { }
    virtual ~RestaurantReservationsApi() = default;

    virtual QCoro::Task<std::vector<RestaurantReservation>> list();
    virtual QCoro::Task<> setStatus(QString id, QString status);
    virtual QCoro::Task<> create(QJsonObject body);

    static std::vector<RestaurantReservation> listOf(const QJsonValue& body);

private:
    ApiClient* m_client;
};

// The words for a failed menu or modifier save: a 403 names the missing right (even
// when the body says more), then the server's "message", then the offline text; a
// failure that is no request failure reads "try again".
QString restaurantAdminSaveError(std::exception_ptr failure, const QString& noPermissionKey);
// The words for a failed load: a request failure reads the given "needs internet"
// text, any other error its own text.
QString restaurantAdminLoadError(std::exception_ptr failure, const QString& needsInternetKey);

} // namespace brovan
