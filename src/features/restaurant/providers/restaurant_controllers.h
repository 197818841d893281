#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>

#include <QVariantList>
#include <functional>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

namespace brovan {

class CounterProductGrid;
class LiveQueryBase;
struct RestaurantViews;

// The table floor: active tables, adding a table, opening a table's order and starting
// a takeaway. Opening an order or adding a table says why when it fails.
class RestaurantFloorController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList tables READ tables NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(bool canOrder READ canOrder NOTIFY accessChanged)
    Q_PROPERTY(bool canManageMenu READ canManageMenu NOTIFY accessChanged)
    Q_PROPERTY(bool canViewReports READ canViewReports NOTIFY accessChanged)
public:
    explicit RestaurantFloorController(QObject* parent = nullptr);
    ~RestaurantFloorController() override;

    QVariantList tables() const;
    bool loading() const;
    QString loadError() const;
    bool canOrder() const;
    bool canManageMenu() const;
    bool canViewReports() const;

    // Name trimmed (blank adds nothing), section none when blank, seats a whole number
    // through the shared reader (blank gives 4).
    Q_INVOKABLE void addTable(const QString& name, const QString& section, const QString& seats);
    QCoro::Task<bool> addTableAsync(QString name, QString section, QString seats);
    Q_INVOKABLE void openTable(qint64 tableId, const QString& name);
    QCoro::Task<qint64> openTableAsync(qint64 tableId, QString name);
    Q_INVOKABLE void newTakeaway();
    QCoro::Task<qint64> newTakeawayAsync();
    Q_INVOKABLE void retry();

signals:
    void rowsChanged();
    void accessChanged();
    void orderOpened(qint64 orderId, const QString& title);

private:
    void watch();
    std::unique_ptr<RestaurantViews> m_views;
};

// One order: the dish grid (the counter's), the items with their tickets, voids and the
// footer's settle button.
class RestaurantOrderController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 orderId READ orderId WRITE setOrderId NOTIFY orderChanged)
    Q_PROPERTY(QObject* dishes READ dishes CONSTANT)
    Q_PROPERTY(bool dishesLoading READ dishesLoading NOTIFY dishesChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY dishesChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool itemsLoading READ itemsLoading NOTIFY itemsChanged)
    Q_PROPERTY(double total READ total NOTIFY orderChanged)
    Q_PROPERTY(bool found READ found NOTIFY orderChanged)
    Q_PROPERTY(bool synced READ synced NOTIFY orderChanged)
    Q_PROPERTY(bool canSettle READ canSettle NOTIFY orderChanged)
    Q_PROPERTY(bool canOrder READ canOrder NOTIFY accessChanged)
    Q_PROPERTY(QStringList voidReasonKeys READ voidReasonKeys CONSTANT)
public:
    explicit RestaurantOrderController(QObject* parent = nullptr);
    ~RestaurantOrderController() override;

    qint64 orderId() const { return m_orderId; }
    void setOrderId(qint64 id);
    QObject* dishes() const;
    bool dishesLoading() const;
    QString search() const { return m_search; }
    void setSearch(const QString& text);
    QVariantList items() const;
    bool itemsLoading() const;
    double total() const;
    bool found() const;
    bool synced() const;
    // Found, on the server, open, and the user may settle.
    bool canSettle() const;
    bool canOrder() const;
    static QStringList voidReasonKeys();

    // A dish with modifier groups asks for them (modifiersNeeded); one without goes in
    // at once with quantity 1.
    Q_INVOKABLE void pickDish(qint64 productId);
    QCoro::Task<bool> pickDishAsync(qint64 productId);
    // selections: [{groupName, optionName, price}].
    Q_INVOKABLE void addDish(qint64 productId, const QVariantList& selections, double quantity);
    QCoro::Task<bool> addDishAsync(qint64 productId, QVariantList selections, double quantity);
    Q_INVOKABLE void voidItem(qint64 itemId, const QString& reason);
    QCoro::Task<bool> voidItemAsync(qint64 itemId, QString reason);
    // Fetches the service-charge rate and hands the quote to the sheet (settleReady).
    Q_INVOKABLE void openSettle();
    QCoro::Task<bool> openSettleAsync();
    // The text of a settled result for the snack bar.
    Q_INVOKABLE static QString settledText(const QVariantMap& result);

signals:
    void orderChanged();
    void itemsChanged();
    void dishesChanged();
    void accessChanged();
    void modifiersNeeded(qint64 productId, const QString& name, double basePrice, const QVariantList& groups);
    void itemAdded(const QString& name);
    void settleReady(const QVariantMap& quote);

private:
    std::unique_ptr<RestaurantViews> m_views;
    qint64 m_orderId = 0;
    QString m_search;
};

// The modifier picker's choices: picks per group (in pick order), the quantity, the
// required groups still unmet and the line total the item will be stored with.
class ModifierPickerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{remoteId, name, single, required, options: [{remoteId, name, price}]}]
    Q_PROPERTY(QVariantList groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(double basePrice READ basePrice WRITE setBasePrice NOTIFY picksChanged)
    Q_PROPERTY(QVariantMap picks READ picks NOTIFY picksChanged)
    Q_PROPERTY(int quantity READ quantity NOTIFY picksChanged)
    Q_PROPERTY(QStringList unmet READ unmet NOTIFY picksChanged)
    Q_PROPERTY(double lineTotal READ lineTotal NOTIFY picksChanged)
public:
    explicit ModifierPickerController(QObject* parent = nullptr) : QObject(parent) { }

    QVariantList groups() const { return m_groups; }
    void setGroups(const QVariantList& groups);
    double basePrice() const { return m_basePrice; }
    void setBasePrice(double price);
    QVariantMap picks() const;
    int quantity() const { return m_quantity; }
    QStringList unmet() const;
    double lineTotal() const;

    Q_INVOKABLE void toggle(const QString& groupId, const QString& optionId);
    Q_INVOKABLE bool isPicked(const QString& groupId, const QString& optionId) const;
    Q_INVOKABLE void increase();
    Q_INVOKABLE void decrease();
    // [{groupName, optionName, price}] in group order, then pick order.
    Q_INVOKABLE QVariantList selections() const;

signals:
    void groupsChanged();
    void picksChanged();

private:
    QVariantList m_groups;
    std::vector<std::pair<QString, QStringList>> m_picks;
    double m_basePrice = 0;
    int m_quantity = 1;
    QStringList* picksOf(const QString& groupId);
    const QStringList* picksOf(const QString& groupId) const;
};

// The settle sheet: the bill with the typed discount, up to seven payment lines, the
// remaining or change, the customer who owes a short rest, and the settlement itself.
// A settlement in doubt (its answer lost, or the local update failed after the server
// settled) can only be sent again as it went, with its client request id: while it is,
// the sheet shows its tender, discount and customer, and refuses changes to them.
class SettleSheetController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap quote READ quote WRITE setQuote NOTIFY changed)
    Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY changed)
    Q_PROPERTY(QVariantList legs READ legs NOTIFY changed)
    Q_PROPERTY(QStringList methods READ methods CONSTANT)
    Q_PROPERTY(double subtotal READ subtotal NOTIFY changed)
    Q_PROPERTY(double clampedDiscount READ clampedDiscount NOTIFY changed)
    Q_PROPERTY(double serviceCharge READ serviceCharge NOTIFY changed)
    Q_PROPERTY(double deliveryCharge READ deliveryCharge NOTIFY changed)
    Q_PROPERTY(double total READ total NOTIFY changed)
    Q_PROPERTY(bool rateKnown READ rateKnown NOTIFY changed)
    Q_PROPERTY(double remaining READ remaining NOTIFY changed)
    Q_PROPERTY(double change READ change NOTIFY changed)
    Q_PROPERTY(bool isShort READ isShort NOTIFY changed)
    Q_PROPERTY(QString contactId READ contactId NOTIFY changed)
    Q_PROPERTY(QVariantList contacts READ contacts NOTIFY contactsChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(QString sheetError READ sheetError NOTIFY changed)
public:
    explicit SettleSheetController(QObject* parent = nullptr);
    ~SettleSheetController() override;

    // {orderId, orderRemoteId, subtotal, discount, deliveryCharge, orderType, rate, rateKnown}
    QVariantMap quote() const { return m_quoteMap; }
    void setQuote(const QVariantMap& quote);
    QString discountText() const { return m_discountText; }
    void setDiscountText(const QString& text);
    QVariantList legs() const;
    static QStringList methods();
    double subtotal() const;
    double clampedDiscount() const;
    double serviceCharge() const;
    double deliveryCharge() const;
    double total() const;
    bool rateKnown() const;
    double tendered() const;
    double remaining() const;
    double change() const;
    bool isShort() const { return remaining() > 0; }
    QString contactId() const { return m_contactId; }
    QVariantList contacts() const;
    bool pending() const;
    QString sheetError() const { return m_error; }

    Q_INVOKABLE void setLegMethod(int index, const QString& method);
    Q_INVOKABLE void setLegAmount(int index, const QString& text);
    Q_INVOKABLE void addLeg();
    Q_INVOKABLE void removeLeg(int index);
    Q_INVOKABLE void chooseContact(const QString& remoteId);
    Q_INVOKABLE void confirm();
    QCoro::Task<bool> confirmAsync();
    // For the screenshots and tests: the error box as a failure would fill it.
    Q_INVOKABLE void showSheetError(const QString& text);

    // "880" for a whole amount, "880.50" otherwise.
    static QString editable(double amount);
    // The settlement call; tests put a stand-in's api here.
    void setApiFactory(std::function<std::shared_ptr<class RestaurantSettleApi>()> factory);

signals:
    void changed();
    void contactsChanged();
    void settled(const QVariantMap& result);

private:
    struct Leg {
        QString method;
        QString amountText;
    };
    double typedDiscount() const;
    double legAmount(const Leg& l) const;
    void invalidate();
    // Puts the settlement in doubt on the sheet, when one is held; false when none is.
    bool showHeld();
    QVariantMap m_quoteMap;
    QString m_discountText;
    std::vector<Leg> m_legs;
    QString m_contactId;
    QString m_error;
    LiveQueryBase* m_contacts = nullptr;
    std::function<std::shared_ptr<RestaurantSettleApi>()> m_apiFactory;
};

// The kitchen display: tickets waiting and cooking, oldest first, moved on one press.
class KitchenController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList newItems READ newItems NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList preparingItems READ preparingItems NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(bool canMove READ canMove NOTIFY accessChanged)
public:
    explicit KitchenController(QObject* parent = nullptr);
    ~KitchenController() override;

    QVariantList newItems() const;
    QVariantList preparingItems() const;
    bool loading() const;
    QString loadError() const;
    bool canMove() const;

    // "pending" goes to "preparing", "preparing" to "served".
    Q_INVOKABLE void advance(qint64 itemId, const QString& currentStatus);
    QCoro::Task<bool> advanceAsync(qint64 itemId, QString currentStatus);
    Q_INVOKABLE void retry();

signals:
    void rowsChanged();
    void accessChanged();

private:
    void watch();
    std::unique_ptr<RestaurantViews> m_views;
};

} // namespace brovan
