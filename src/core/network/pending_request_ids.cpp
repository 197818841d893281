#include "core/network/pending_request_ids.h"

#include "core/database/db_scope.h"

#include <QHash>
#include <QMutex>
#include <QUuid>

namespace brovan {

namespace {

QMutex pendingIdsMutex;
QHash<QString, QString>& pendingIds()
{
    static QHash<QString, QString> ids;
    return ids;
}

QString scopedPendingKey(const QString& key)
{
    return currentDbScope().digest() + QLatin1Char('|') + key;
}

} // namespace

namespace PendingRequestIds {

QString idFor(const QString& key)
{
    QMutexLocker lock(&pendingIdsMutex);
    QString& id = pendingIds()[scopedPendingKey(key)];
    if (id.isEmpty())
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return id;
}

void settle(const QString& key)
{
    QMutexLocker lock(&pendingIdsMutex);
    pendingIds().remove(scopedPendingKey(key));
}

bool holds(const QString& key)
{
    QMutexLocker lock(&pendingIdsMutex);
    return pendingIds().contains(scopedPendingKey(key));
}

void clearForTests()
{
    QMutexLocker lock(&pendingIdsMutex);
    pendingIds().clear();
}

} // namespace PendingRequestIds

} // namespace brovan
