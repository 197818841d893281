#pragma once

#include "core/database/scope_ticket.h"
#include <QCoroTask>

#include "core/ui/live_list_controller.h"
#include "features/inventory/data/warehouse_repository.h"

#include <QVariantMap>
#include <optional>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// Every warehouse, the default first; owned by parent.
LiveQuery<std::vector<Warehouse>>* warehousesStreamProvider(QObject* parent);

// The warehouse list and its editor. A save is awaited: a failure is shown and the
// editor stays open; the default moves only with a save that succeeded.
// Its rows (row(int)): id, name, location (as stored), locationText ("—" when empty),
// isDefault, synced.
class WarehouseListController : public LiveListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit WarehouseListController(QObject* parent = nullptr);
    bool canManage() const;

    // The editor opens on this warehouse: its row as listed now is the copy the save
    // compares with, so a field the user leaves alone keeps what a pull brings meanwhile.
    Q_INVOKABLE void startEdit(qint64 id);
    // id 0 saves a new warehouse. A blank name saves nothing (false).
    Q_INVOKABLE void save(qint64 id, const QString& name, const QString& address, bool isDefault);
    QCoro::Task<bool> saveAsync(qint64 id, QString name, QString address, bool isDefault);

private:
    LiveQuery<std::vector<Warehouse>>* m_live = nullptr;
    std::optional<Warehouse> m_loaded;
    // The file the editor's copy was read from: a local id means nothing in another.
    std::optional<ScopeTicket> m_loadedFrom;
};

} // namespace brovan
