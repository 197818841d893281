#include "features/inventory/data/warehouse_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/row_edit.h"
#include "core/sync/push/sync_helpers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The server learns of a new default only from the warehouse saved as the default,
// so clearing the others queues nothing.
void clearDefaultWarehouse(DbConnection& c)
{
    c.execute(u"UPDATE warehouses SET is_default = 0 WHERE is_default = 1"_s);
}

} // namespace

WarehouseRepository WarehouseRepository::forCurrentDatabase()
{
    return WarehouseRepository(databaseProvider());
}

LiveQuery<std::vector<Warehouse>>* WarehouseRepository::watchWarehouses(QObject* parent) const
{
    return m_db->watch(WarehousesTable(), u"ORDER BY is_default DESC, name ASC, id ASC"_s, {}, parent);
}

qint64 WarehouseRepository::createWarehouse(DbConnection& c, const QString& name, const QString& location, bool isDefault)
{
    return c.transaction([&](DbConnection& t) {
        if (isDefault)
            clearDefaultWarehouse(t);
        WarehousesCompanion rest;
        rest.location = std::optional<QString>(location);
        rest.isDefault = isDefault;
        const qint64 id = t.insert(WarehousesCompanion::insert(name, rest));
        QJsonObject payload{{u"name"_s, name}};
        if (!location.isEmpty())
            payload.insert(u"location"_s, location);
        payload.insert(u"isDefault"_s, isDefault);
        SyncHelpers::enqueueCreate(t, u"Warehouse"_s, id, payload);
        return id;
    });
}

QCoro::Task<qint64> WarehouseRepository::createWarehouse(QString name, QString location, bool isDefault) const
{
    return m_db->run([=](DbConnection& c) { return createWarehouse(c, name, location, isDefault); });
}

bool WarehouseRepository::editWarehouse(DbConnection& c, const Warehouse& loaded, const Warehouse& edited)
{
    return c.transaction([&](DbConnection& t) {
        if (!t.selectOneOrNull(WarehousesTable(), u"WHERE id = ?"_s, {loaded.id}))
            return false;
        // The editor's new default takes the mark from the old one in the same write.
        if (edited.isDefault && !loaded.isDefault)
            clearDefaultWarehouse(t);
        const auto edit = writeRowEdit(t, loaded, edited);
        if (!edit)
            return false;
        if (edit->changed.isEmpty())
            return true;
        // Only what this save changes goes to the server: a field changed there since
        // the editor opened (or one this device does not show) is left as it is.
        QJsonObject changed;
        if (edit->changedColumn(u"name"))
            changed.insert(u"name"_s, edit->row.name);
        if (edit->changedColumn(u"location"))
            changed.insert(u"location"_s, edit->row.location.value_or(QString()));
        if (edit->changedColumn(u"is_default"))
            changed.insert(u"isDefault"_s, edit->row.isDefault);
        if (changed.isEmpty())
            return true;
        if (edit->row.remoteId && !edit->row.remoteId->isEmpty())
            changed.insert(u"remoteId"_s, *edit->row.remoteId);
        SyncHelpers::enqueueUpdate(t, u"Warehouse"_s, loaded.id, changed);
        return true;
    });
}

Warehouse WarehouseRepository::withFormValues(Warehouse row, const QString& name, const QString& location, bool isDefault)
{
    row.name = name;
    // The form shows a missing address as an empty field: left empty, it stays missing.
    if (row.location.value_or(QString()) != location)
        row.location = location;
    row.isDefault = isDefault;
    return row;
}

bool WarehouseRepository::updateWarehouse(
    DbConnection& c, qint64 id, const QString& name, const QString& location, bool isDefault)
{
    return c.transaction([&](DbConnection& t) {
        const auto row = t.selectOneOrNull(WarehousesTable(), u"WHERE id = ?"_s, {id});
        if (!row)
            return false;
        return editWarehouse(t, *row, withFormValues(*row, name, location, isDefault));
    });
}

QCoro::Task<bool> WarehouseRepository::updateWarehouse(qint64 id, QString name, QString location, bool isDefault) const
{
    return m_db->run([=](DbConnection& c) { return updateWarehouse(c, id, name, location, isDefault); });
}

QCoro::Task<bool> WarehouseRepository::editWarehouse(Warehouse loaded, Warehouse edited) const
{
    return m_db->run([loaded, edited](DbConnection& c) { return editWarehouse(c, loaded, edited); });
}

} // namespace brovan
