#pragma once

#include <QCoroTask>

#include "core/ui/load_slot.h"
#include "core/ui/status_filter_controller.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The manufacturing hub: how many bills of materials exist, the production orders of the
// chosen status, and completing an open order (for those allowed to).
class ManufacturingHubController : public StatusFilterController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int bomCount READ bomCount NOTIFY bomsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY ordersChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY ordersChanged)
    Q_PROPERTY(QVariantList orders READ orders NOTIFY ordersChanged)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY accessChanged)
public:
    explicit ManufacturingHubController(QObject* parent = nullptr);
    int bomCount() const { return m_bomCount; } // -1 while unknown (loading or failed)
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
    void ordersChanged();

private:
    void reloadForFilter() override { reload(); }

    int m_bomCount = -1;
    LoadSlot m_ordersLoad;
    QVariantList m_orders;
};

} // namespace brovan
