#include "core/network/pending_request_ids.h"

#include "core/database/db_scope.h"
#include "core/network/api_error.h"
#include "core/network/return_exception.h"
#include "core/utils/json_preference.h"
#include "platform/platform.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// One write's id as this process holds it. `sending` counts the attempts under way (a
// dialog closed during its post and opened again may send a second one); `doubted`
// says that an answer of this id was lost, or that it came from the store.
struct PendingIdEntry {
    QString id;
    int sending = 0;
    bool doubted = false;
};

QMutex pendingIdsMutex;

QHash<QString, PendingIdEntry>& pendingIdEntries()
{
    static QHash<QString, PendingIdEntry> entries;
    return entries;
}

const QString pendingIdsPrefix = u"pending_request_ids_"_s;

QString pendingIdsStoreKey(const QString& digest)
{
    return pendingIdsPrefix + digest;
}

QString pendingIdsMemoryKey(const QString& digest, const QString& key)
{
    return digest + u'|' + key;
}

QJsonObject pendingIdsStored(const QString& digest)
{
    const JsonPreference::Read r = JsonPreference::read(pendingIdsStoreKey(digest));
    return r.json && r.json->isObject() ? r.json->object() : QJsonObject{};
}

void pendingIdsStore(const QString& digest, const QString& key, const QString& id)
{
    QJsonObject stored = pendingIdsStored(digest);
    if (stored.value(key).toString() == id)
        return;
    stored.insert(key, id);
    JsonPreference::write(pendingIdsStoreKey(digest), QJsonDocument(stored));
}

void pendingIdsUnstore(const QString& digest, const QString& key)
{
    QJsonObject stored = pendingIdsStored(digest);
    if (!stored.contains(key))
        return;
    stored.remove(key);
    if (stored.isEmpty())
        Platform::preferences().remove(pendingIdsStoreKey(digest));
    else
        JsonPreference::write(pendingIdsStoreKey(digest), QJsonDocument(stored));
}

// The entry of the write in the scope in force, read from the store when this process
// has none (an id stored by an earlier run is in doubt); null when neither holds one.
PendingIdEntry* pendingIdsFind(const QString& digest, const QString& key)
{
    auto& entries = pendingIdEntries();
    const QString memoryKey = pendingIdsMemoryKey(digest, key);
    auto it = entries.find(memoryKey);
    if (it != entries.end())
        return &*it;
    const QString stored = pendingIdsStored(digest).value(key).toString();
    if (stored.isEmpty())
        return nullptr;
    return &*entries.insert(memoryKey, PendingIdEntry{stored, 0, true});
}

PendingIdEntry& pendingIdsTake(const QString& digest, const QString& key)
{
    if (PendingIdEntry* e = pendingIdsFind(digest, key))
        return *e;
    return *pendingIdEntries().insert(
        pendingIdsMemoryKey(digest, key), PendingIdEntry{QUuid::createUuid().toString(QUuid::WithoutBraces)});
}

void pendingIdsDrop(const QString& digest, const QString& key)
{
    pendingIdEntries().remove(pendingIdsMemoryKey(digest, key));
    pendingIdsUnstore(digest, key);
}

} // namespace

namespace PendingRequestIds {

QString begin(const QString& key)
{
    QMutexLocker lock(&pendingIdsMutex);
    const QString digest = currentDbScope().digest();
    PendingIdEntry& e = pendingIdsTake(digest, key);
    ++e.sending;
    // Stored before it is sent: if the process ends before the answer, the answer is
    // lost with it.
    pendingIdsStore(digest, key, e.id);
    return e.id;
}

void succeeded(const QString& key, const QString& id)
{
    QMutexLocker lock(&pendingIdsMutex);
    const QString digest = currentDbScope().digest();
    const PendingIdEntry* e = pendingIdsFind(digest, key);
    if (e && e->id == id)
        pendingIdsDrop(digest, key);
}

bool answerMayBeLost(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        const std::optional<int> status = error.status();
        return !(status && *status >= 400 && *status <= 499);
    } catch (const ReturnException& error) {
        // A return's failure carries what it was made from; made from nothing, it is a
        // local reading of an answer, which may have been a success.
        return !error.cause() || answerMayBeLost(error.cause());
    } catch (...) {
    }
    return true;
}

void failed(const QString& key, const QString& id, std::exception_ptr failure)
{
    const bool lost = answerMayBeLost(failure);
    QMutexLocker lock(&pendingIdsMutex);
    const QString digest = currentDbScope().digest();
    PendingIdEntry* e = pendingIdsFind(digest, key);
    // Settled meanwhile by another attempt with the same id: the write is done.
    if (!e || e->id != id)
        return;
    e->sending = std::max(0, e->sending - 1);
    if (lost)
        e->doubted = true;
    if (!e->doubted && e->sending == 0)
        pendingIdsDrop(digest, key);
}

QString idFor(const QString& key)
{
    QMutexLocker lock(&pendingIdsMutex);
    const QString digest = currentDbScope().digest();
    PendingIdEntry& e = pendingIdsTake(digest, key);
    e.doubted = true;
    pendingIdsStore(digest, key, e.id);
    return e.id;
}

void settle(const QString& key)
{
    QMutexLocker lock(&pendingIdsMutex);
    pendingIdsDrop(currentDbScope().digest(), key);
}

bool holds(const QString& key)
{
    QMutexLocker lock(&pendingIdsMutex);
    return pendingIdsFind(currentDbScope().digest(), key) != nullptr;
}

void wipeScope(const QString& scopeDigest)
{
    QMutexLocker lock(&pendingIdsMutex);
    const QString prefix = scopeDigest + u'|';
    auto& entries = pendingIdEntries();
    for (auto it = entries.begin(); it != entries.end();)
        it = it.key().startsWith(prefix) ? entries.erase(it) : std::next(it);
    Platform::preferences().remove(pendingIdsStoreKey(scopeDigest));
}

void wipeScopeOfDatabase(const QString& databaseFile)
{
    wipeScope(scopeDigestOfDatabaseFile(databaseFile));
}

void clearForTests()
{
    QMutexLocker lock(&pendingIdsMutex);
    pendingIdEntries().clear();
    Platform::preferences().removeWithPrefix(pendingIdsPrefix);
}

void restartForTests()
{
    QMutexLocker lock(&pendingIdsMutex);
    pendingIdEntries().clear();
}

} // namespace PendingRequestIds

} // namespace brovan
