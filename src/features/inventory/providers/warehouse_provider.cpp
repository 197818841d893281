#include "features/inventory/providers/warehouse_provider.h"

#include "core/access/access_control_provider.h"
#include "features/inventory/data/product_online_repository.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

LiveQuery<std::vector<Warehouse>>* warehousesStreamProvider(QObject* parent)
{
    return WarehouseRepository::forCurrentDatabase().watchWarehouses(parent);
}

namespace {
QVariantMap warehouseRow(const Warehouse& w)
{
    const QString location = w.location.value_or(QString());
    return {{u"id"_s, w.id}, {u"name"_s, w.name}, {u"location"_s, location},
        {u"locationText"_s, location.isEmpty() ? u"—"_s : location}, {u"isDefault"_s, w.isDefault},
        {u"synced"_s, w.isSynced}};
}
} // namespace

WarehouseListController::WarehouseListController(QObject* parent) : LiveListController(parent)
{
    m_live = warehousesStreamProvider(this);
    follow(m_live, warehouseRow);
}

bool WarehouseListController::canManage() const
{
    // Viewers may open the list; writing it takes the warehouse key.
    return AccessControlProvider::instance().can(u"inventory.warehouse.manage"_s);
}

void WarehouseListController::startEdit(qint64 id)
{
    m_loaded.reset();
    m_loadedFrom.emplace();
    for (const Warehouse& w : m_live->value())
        if (w.id == id)
            m_loaded = w;
}

void WarehouseListController::save(qint64 id, const QString& name, const QString& address, bool isDefault)
{
    saveAsync(id, name, address, isDefault);
}

QCoro::Task<bool> WarehouseListController::saveAsync(qint64 id, QString name, QString address, bool isDefault)
{
    const QString trimmed = name.trimmed();
    if (busy() || trimmed.isEmpty())
        co_return false;
    if (!canManage()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    // An editor opened on another file (a switch or a reset since): its id names another
    // warehouse here, or none, and that one is not the user's to rename.
    if (id > 0 && m_loadedFrom && !m_loadedFrom->holds()) {
        m_loaded.reset();
        showError(t(u"ui_inventory.edit_of_another_file"_s));
        co_return false;
    }
    const WarehouseRepository repo = WarehouseRepository::forCurrentDatabase();
    // An edit compares with the copy the editor opened on, never with the row as it is
    // at the save (which a pull may have changed since).
    std::optional<Warehouse> edited;
    if (id > 0 && m_loaded && m_loaded->id == id)
        edited = WarehouseRepository::withFormValues(*m_loaded, trimmed, address.trimmed(), isDefault);
    co_return co_await runWrite(
        [repo, loaded = m_loaded, edited, id, trimmed, address = address.trimmed(), isDefault]() -> QCoro::Task<> {
            if (edited)
                co_await repo.editWarehouse(*loaded, *edited);
            else if (id > 0)
                co_await repo.updateWarehouse(id, trimmed, address, isDefault);
            else
                co_await repo.createWarehouse(trimmed, address, isDefault);
        },
        {.failureKey = u"auto.save_failed"_s, .wordFailure = catalogueErrorText, .saved = QVariant(true),
            // The editor now holds what was saved.
            .done =
                [this, edited] {
                    if (edited)
                        m_loaded = edited;
                }});
}

} // namespace brovan
