#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// The business's warehouses. At most one is the default after any save made here:
// clearing the old default, the write and its outbox row are one transaction, so a
// failed save leaves the default where it was.
class WarehouseRepository {
public:
    explicit WarehouseRepository(AppDatabase& db) : m_db(&db) { }
    static WarehouseRepository forCurrentDatabase();

    // The default first, then by name.
    LiveQuery<std::vector<Warehouse>>* watchWarehouses(QObject* parent) const;

    // Gives the new local id. Name and location are stored as given (the form trims).
    QCoro::Task<qint64> createWarehouse(QString name, QString location, bool isDefault) const;
    static qint64 createWarehouse(DbConnection& c, const QString& name, const QString& location, bool isDefault);
    // An editor's save: `loaded` is the row as the editor opened it, `edited` that copy
    // with the user's changes. Only the fields that differ between the two are written,
    // onto the row as it is now (never its sync columns), and the UPDATE carries only
    // those; a save that changes nothing queues nothing. False when the row is gone.
    QCoro::Task<bool> editWarehouse(Warehouse loaded, Warehouse edited) const;
    static bool editWarehouse(DbConnection& c, const Warehouse& loaded, const Warehouse& edited);
    // The same with the row as stored now taken as the loaded copy: sets the three
    // fields to these values (for a caller that holds no copy of its own).
    QCoro::Task<bool> updateWarehouse(qint64 id, QString name, QString location, bool isDefault) const;
    static bool updateWarehouse(DbConnection& c, qint64 id, const QString& name, const QString& location, bool isDefault);
    // The copy `row` with an editor's three fields.
    static Warehouse withFormValues(Warehouse row, const QString& name, const QString& location, bool isDefault);

private:
    AppDatabase* m_db;
};

} // namespace brovan
