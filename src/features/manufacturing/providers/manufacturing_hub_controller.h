#pragma once

#include <QCoroTask>

#include "core/ui/form_controller.h"
#include "core/ui/load_slot.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The manufacturing hub: how many bills of materials exist, the production orders of the
// chosen status, and completing an open order (for those allowed to).
class ManufacturingHubController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int bomCount READ bomCount NOTIFY bomsChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QVariantList statuses READ statuses CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY ordersChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY ordersChanged)
    Q_PROPERTY(QVariantList orders READ orders NOTIFY ordersChanged)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY accessChanged)
public:
    explicit ManufacturingHubController(QObject* parent = nullptr);
    int bomCount() const { return m_bomCount; } // -1 while unknown (loading or failed)
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);
    QVariantList statuses() const;
    bool loading() const { return m_ordersLoad.loading; }
    QString loadError() const { return m_ordersLoad.error; }
    QVariantList orders() const { return m_orders; }
    bool canComplete() const;
    Q_INVOKABLE void reload();
    QCoro::Task<> load();
    QCoro::Task<> loadBoms();
    Q_INVOKABLE void complete(const QString& orderId);
    QCoro::Task<bool> completeAsync(QString orderId);
    // 250 as 250, 12.4 as 12.4, 3.14 as 3.1.
    static QString quantityText(double q);

signals:
    void bomsChanged();
    void filterChanged();
    void ordersChanged();
    void accessChanged();

private:
    int m_bomCount = -1;
    QString m_filter;
    LoadSlot m_ordersLoad;
    QVariantList m_orders;
};

} // namespace brovan
