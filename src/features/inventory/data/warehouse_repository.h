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
    // Writes the three fields and queues an UPDATE with those that differ from the row
    // as stored; a save that changes nothing queues nothing. False when the row is gone.
    QCoro::Task<bool> updateWarehouse(qint64 id, QString name, QString location, bool isDefault) const;
    static bool updateWarehouse(DbConnection& c, qint64 id, const QString& name, const QString& location, bool isDefault);

private:
    AppDatabase* m_db;
};

} // namespace brovan
