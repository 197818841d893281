#pragma once

#include "core/database/picked_row.h"
#include "core/ui/form_controller.h"
#include "core/ui/load_slot.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace brovan {

class LiveQueryBase;
struct MenuMeta;
struct MenuMetaChange;
struct AdminModifierGroup;
struct RestaurantReservation;
struct RestaurantSalesReport;
struct WaiterRow;

// The days a restaurant report covers, both ends included, made from the local date.
struct ReportRange {
    QDate first;
    QDate last;
    static ReportRange today(QDate now) { return {now, now}; }
    // Seven days in all, today the last.
    static ReportRange lastDays(QDate now) { return {now.addDays(-6), now}; }
    static ReportRange thisMonth(QDate now) { return {QDate(now.year(), now.month(), 1), now}; }
    // "2025-03-04..2025-03-10"
    QString text() const;
    bool operator==(const ReportRange&) const = default;
};

// The menu set-up: every active dish with its in-stock, vegetarian and preparation-time
// facts from the server, each change saved at once, one value per request. A dish the
// server cannot know yet (no server id) and a user without "restaurant.menu.manage"
// get nothing to change.
class MenuSetupController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList dishes READ dishes NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool productsFailed READ productsFailed NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
public:
    explicit MenuSetupController(QObject* parent = nullptr);
    ~MenuSetupController() override;

    QVariantList dishes() const;
    bool loading() const;
    QString loadError() const;
    bool productsFailed() const;
    bool empty() const;
    bool canManage() const;

    // Reloads the server's facts only (the dishes follow the local table by themselves).
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retryProducts();
    Q_INVOKABLE void setAvailable(qint64 productId, bool value);
    Q_INVOKABLE void setVeg(qint64 productId, bool value);
    // The preparation time's dialog opens on a dish: its id with the file it was listed from.
    Q_INVOKABLE void pickForPrepTime(qint64 productId) { m_prepPick.pick(productId); }
    // The dish the dialog opened on, while that file is still open. Trimmed; an empty
    // text removes the time.
    Q_INVOKABLE void setPrepTime(qint64 productId, const QString& text);
    QCoro::Task<bool> saveAsync(qint64 productId, MenuMetaChange change);
    QCoro::Task<> loadAsync();

signals:
    void changed();

private:
    std::optional<QString> remoteIdOf(qint64 productId) const;
    LiveQueryBase* m_products = nullptr;
    std::unique_ptr<QMap<QString, MenuMeta>> m_meta;
    LoadSlot m_metaLoad;
    QSet<qint64> m_saving;
    PickedRow m_prepPick;
};

// The server's modifier groups and their options, created, edited and deleted by
// holders of "restaurant.menu.manage"; every change is followed by a reload.
class ModifierAdminController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
public:
    explicit ModifierAdminController(QObject* parent = nullptr);
    ~ModifierAdminController() override;

    QVariantList groups() const;
    bool loading() const;
    QString loadError() const;
    bool canManage() const;

    Q_INVOKABLE void refresh();
    // The price field's text for an option being edited: 12 gives "12", 12.5 "12.50".
    Q_INVOKABLE static QString priceFieldText(double price);
    // An empty id creates. A blank name (or, for an option, a price that is no number or
    // below 0) is refused with its reason and sends nothing: false, the sheet stays.
    // Otherwise the call runs, its outcome is shown, and true closes the sheet.
    Q_INVOKABLE void saveGroup(const QString& groupId, const QString& name, bool multiple, bool required);
    Q_INVOKABLE void saveOption(const QString& groupId, const QString& optionId, const QString& name, const QString& price);
    Q_INVOKABLE void deleteGroup(const QString& groupId);
    Q_INVOKABLE void deleteOption(const QString& optionId);
    QCoro::Task<bool> saveGroupAsync(QString groupId, QString name, bool multiple, bool required);
    QCoro::Task<bool> saveOptionAsync(QString groupId, QString optionId, QString name, QString price);
    QCoro::Task<bool> deleteAsync(bool group, QString id);
    QCoro::Task<> loadAsync();

signals:
    void changed();
    void sheetDone();

private:
    // Sends one change of the groups (a sheet's save when `closesSheet`, else a delete)
    // and reloads them after it went through.
    QCoro::Task<bool> sendChange(std::function<QCoro::Task<>()> call, QString success, bool closesSheet);
    std::unique_ptr<std::vector<AdminModifierGroup>> m_groups;
    LoadSlot m_groupsLoad;
};

// Table bookings, kept on the server only: the list, a new booking, confirming,
// arriving, cancelling and calling the guest.
class ReservationsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
public:
    explicit ReservationsController(QObject* parent = nullptr);
    ~ReservationsController() override;

    QVariantList rows() const;
    bool loading() const;
    QString loadError() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setStatus(const QString& id, const QString& status);
    Q_INVOKABLE void call(const QString& phone);
    // The picker's date and time label: day/month/year without leading zeros, then the
    // time on the 24-hour clock in the language's digits.
    Q_INVOKABLE static QString whenLabel(const QDate& date, int hour, int minute);
    Q_INVOKABLE void create(const QString& name, const QString& phone, const QString& partySize, const QDate& date,
                            int hour, int minute);
    QCoro::Task<bool> setStatusAsync(QString id, QString status);
    QCoro::Task<bool> createAsync(QString name, QString phone, QString partySize, QDate date, QTime time);
    QCoro::Task<> loadAsync();

signals:
    void changed();
    void created();

private:
    std::unique_ptr<std::vector<RestaurantReservation>> m_rows;
    LoadSlot m_rowsLoad;
};

// The restaurant's reports: the sales and the waiters' sales of a range of days, both
// computed by the server. Each tab holds the answer of the range it shows; a new range,
// the refresh button or a retry asks again. A failure of one tab leaves the other alone.
class RestaurantReportsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    // "today", "week", "month" or "custom"
    Q_PROPERTY(QString preset READ preset NOTIFY rangeChanged)
    // The days as the calendar controls carry a day, the machine's midnight of that date:
    // a date alone reaches the page as UTC's midnight, the day before west of UTC.
    Q_PROPERTY(QDateTime from READ fromValue NOTIFY rangeChanged)
    Q_PROPERTY(QDateTime to READ toValue NOTIFY rangeChanged)
    Q_PROPERTY(bool salesLoading READ salesLoading NOTIFY salesChanged)
    Q_PROPERTY(QString salesError READ salesError NOTIFY salesChanged)
    Q_PROPERTY(bool salesEmpty READ salesEmpty NOTIFY salesChanged)
    Q_PROPERTY(QVariantMap sales READ sales NOTIFY salesChanged)
    Q_PROPERTY(bool waitersLoading READ waitersLoading NOTIFY waitersChanged)
    Q_PROPERTY(QString waitersError READ waitersError NOTIFY waitersChanged)
    Q_PROPERTY(QVariantList waiters READ waiters NOTIFY waitersChanged)
    Q_PROPERTY(double waitersTotal READ waitersTotal NOTIFY waitersChanged)
public:
    explicit RestaurantReportsController(QObject* parent = nullptr);
    ~RestaurantReportsController() override;

    QString preset() const { return m_preset; }
    QDate from() const;
    QDate to() const;
    QDateTime fromValue() const;
    QDateTime toValue() const;
    ReportRange range() const;
    bool salesLoading() const { return m_salesLoad.loading; }
    QString salesError() const { return m_salesLoad.error; }
    // No bills and nothing sold: a count of 0 with a total is still shown.
    bool salesEmpty() const;
    QVariantMap sales() const;
    bool waitersLoading() const { return m_waitersLoad.loading; }
    QString waitersError() const { return m_waitersLoad.error; }
    QVariantList waiters() const;
    double waitersTotal() const;

    // "today", "week" or "month" set their range; any other key keeps the range.
    Q_INVOKABLE void setPreset(const QString& key);
    // The picked days (in either order) become the range, preset "custom".
    Q_INVOKABLE void setCustomRange(const QDate& first, const QDate& last);
    // Both reports of the current range again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retrySales();
    Q_INVOKABLE void retryWaiters();
    QCoro::Task<> loadSalesAsync();
    QCoro::Task<> loadWaitersAsync();

signals:
    void rangeChanged();
    void salesChanged();
    void waitersChanged();

private:
    void setRange(const QString& preset, ReportRange range);
    QString m_preset = QStringLiteral("today");
    ReportRange m_range;
    std::unique_ptr<RestaurantSalesReport> m_sales;
    std::unique_ptr<std::vector<WaiterRow>> m_waiters;
    LoadSlot m_salesLoad;
    LoadSlot m_waitersLoad;
};

} // namespace brovan
