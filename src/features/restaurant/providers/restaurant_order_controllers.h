#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

namespace brovan {

struct RestaurantViews;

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

} // namespace brovan
