#include "core/network/money_write.h"

#include "core/database/app_database.h"
#include "core/database/company_store.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/network/api_error.h"
#include "core/network/keyed_failure.h"
#include "core/utils/json_preference.h"
#include "platform/platform.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QUuid>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// One write as this process holds it. `sending` counts the attempts under way (a form
// closed during its post and opened again may send a second one); `doubted` says that
// an answer of it was lost, or that it came from the store.
struct MoneyEntry {
    QString id;
    QJsonObject body;
    int sending = 0;
    bool doubted = false;
};

QMutex moneyMutex;

QHash<QString, MoneyEntry>& moneyEntries()
{
    static QHash<QString, MoneyEntry> entries;
    return entries;
}

// The id each key's write had when this process dropped it (settled, never sent, moved
// to another key), by the key in memory. The store it was kept in may have become
// another company's file by then (a switch while the write was on its way), so its copy
// is still in its own file: read back from there later, it is no write in doubt.
QHash<QString, QString>& droppedIds()
{
    static QHash<QString, QString> ids;
    return ids;
}

const QString moneyPrefix = u"money_writes_"_s;

QString moneyStoreKey(const QString& digest)
{
    return moneyPrefix + digest;
}

QString moneyMemoryKey(const QString& digest, const QString& key)
{
    return digest + u'|' + key;
}

QJsonObject moneyStored(const QString& digest)
{
    const JsonPreference::Read r = JsonPreference::read(companyStore(), moneyStoreKey(digest));
    return r.json && r.json->isObject() ? r.json->object() : QJsonObject{};
}

void moneyStore(const QString& digest, const QString& key, const MoneyEntry& e)
{
    QJsonObject stored = moneyStored(digest);
    const QJsonObject value{{u"id"_s, e.id}, {u"body"_s, e.body}};
    if (stored.value(key).toObject() == value)
        return;
    stored.insert(key, value);
    JsonPreference::write(companyStore(), moneyStoreKey(digest), QJsonDocument(stored));
}

void moneyUnstore(const QString& digest, const QString& key)
{
    QJsonObject stored = moneyStored(digest);
    if (!stored.contains(key))
        return;
    stored.remove(key);
    if (stored.isEmpty())
        companyStore().remove(moneyStoreKey(digest));
    else
        JsonPreference::write(companyStore(), moneyStoreKey(digest), QJsonDocument(stored));
}

// Earlier versions kept only the id of a write in doubt, under a key of its target
// alone. Such an id is taken over by the first attempt of the same write (its body is
// the one that attempt sends), so a write in doubt across an update is not sent under
// a new id. A return's key then named its sale or receipt only: the return of any lines
// of it takes the id over, and its answer is compared with what was sent as after any
// lost answer.
const QString legacyPrefix = u"pending_request_ids_"_s;

QStringList legacyKeysOf(const QString& key)
{
    const QStringList parts = key.split(u'|');
    if (parts.size() == 3 && parts[0] == u"sale-return"_s)
        return {u"sales-return|"_s + parts[1], u"pos-return|"_s + parts[1]};
    if (parts.size() == 3 && parts[0] == u"purchase-return"_s)
        return {u"purchase-return|"_s + parts[1]};
    return {key};
}

QString takeLegacyId(const QString& digest, const QString& key)
{
    const QString storeKey = legacyPrefix + digest;
    const JsonPreference::Read r = JsonPreference::read(companyStore(), storeKey);
    if (!r.json || !r.json->isObject())
        return QString();
    QJsonObject stored = r.json->object();
    for (const QString& legacy : legacyKeysOf(key)) {
        const QString id = stored.value(legacy).toString();
        if (id.isEmpty())
            continue;
        stored.remove(legacy);
        if (stored.isEmpty())
            companyStore().remove(storeKey);
        else
            JsonPreference::write(companyStore(), storeKey, QJsonDocument(stored));
        return id;
    }
    return QString();
}

// The entry of the write in the scope in force, read from the store when this process
// has none (a write stored by an earlier run is in doubt); null when neither holds one.
MoneyEntry* moneyFind(const QString& digest, const QString& key)
{
    auto& entries = moneyEntries();
    const QString memoryKey = moneyMemoryKey(digest, key);
    auto it = entries.find(memoryKey);
    if (it != entries.end())
        return &*it;
    const QJsonObject stored = moneyStored(digest).value(key).toObject();
    const QString id = stored.value(u"id"_s).toString();
    if (id.isEmpty())
        return nullptr;
    if (droppedIds().value(memoryKey) == id) {
        moneyUnstore(digest, key);
        return nullptr;
    }
    return &*entries.insert(memoryKey, MoneyEntry{id, stored.value(u"body"_s).toObject(), 0, true});
}

void moneyDrop(const QString& digest, const QString& key)
{
    const QString memoryKey = moneyMemoryKey(digest, key);
    if (const auto it = moneyEntries().constFind(memoryKey); it != moneyEntries().cend())
        droppedIds().insert(memoryKey, it->id);
    moneyEntries().remove(memoryKey);
    moneyUnstore(digest, key);
}

// Under the mutex: the entry of the key is the one in memory from now on.
void moneyKeep(const QString& digest, const QString& key, MoneyEntry e)
{
    const QString memoryKey = moneyMemoryKey(digest, key);
    droppedIds().remove(memoryKey);
    moneyEntries().insert(memoryKey, std::move(e));
}

QJsonObject withoutId(QJsonObject body)
{
    body.remove(u"clientRequestId"_s);
    return body;
}

MoneyAttempt attemptOf(const QString& digest, const QString& key, const MoneyEntry& e)
{
    return MoneyAttempt{key, e.id, e.body, false, false, digest};
}

// The scope an attempt is settled in: its own (an attempt made by hand has none).
QString scopeOf(const MoneyAttempt& attempt)
{
    return attempt.scope.isEmpty() ? currentDbScope().digest() : attempt.scope;
}

} // namespace

namespace MoneyWrites {

std::optional<MoneyAttempt> held(const QString& key)
{
    QMutexLocker lock(&moneyMutex);
    const QString digest = currentDbScope().digest();
    const MoneyEntry* e = moneyFind(digest, key);
    if (!e)
        return std::nullopt;
    MoneyAttempt a = attemptOf(digest, key, *e);
    a.resend = true;
    return a;
}

bool inDoubt(const QString& key)
{
    QMutexLocker lock(&moneyMutex);
    return moneyFind(currentDbScope().digest(), key) != nullptr;
}

namespace {
std::optional<MoneyAttempt> heldWhere(const QString& prefix, bool under)
{
    QMutexLocker lock(&moneyMutex);
    const QString digest = currentDbScope().digest();
    // The store holds every write in doubt of the scope (a write on its way is stored
    // before it is sent); sorted, so the same one comes first each time.
    QStringList keys = moneyStored(digest).keys();
    const QString memoryPrefix = moneyMemoryKey(digest, QString());
    for (auto it = moneyEntries().cbegin(); it != moneyEntries().cend(); ++it)
        if (it.key().startsWith(memoryPrefix))
            keys << it.key().mid(digest.size() + 1);
    keys.sort();
    for (const QString& key : std::as_const(keys)) {
        if (key.startsWith(prefix) != under)
            continue;
        if (const MoneyEntry* e = moneyFind(digest, key)) {
            MoneyAttempt a = attemptOf(digest, key, *e);
            a.resend = true;
            return a;
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<MoneyAttempt> heldUnder(const QString& prefix)
{
    return heldWhere(prefix, true);
}

std::optional<MoneyAttempt> heldOutside(const QString& prefix)
{
    return heldWhere(prefix, false);
}

MoneyAttempt begin(const QString& key, QJsonObject body)
{
    QMutexLocker lock(&moneyMutex);
    const QString digest = currentDbScope().digest();
    if (MoneyEntry* e = moneyFind(digest, key)) {
        ++e->sending;
        MoneyAttempt a = attemptOf(digest, key, *e);
        a.resend = true;
        a.changed = withoutId(e->body) != withoutId(body);
        return a;
    }
    MoneyEntry e;
    const QString legacyId = takeLegacyId(digest, key);
    e.id = legacyId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : legacyId;
    body.insert(u"clientRequestId"_s, e.id);
    e.body = std::move(body);
    e.sending = 1;
    e.doubted = !legacyId.isEmpty();
    // Stored before it is sent: if the process ends before the answer, the answer is
    // lost with it.
    moneyStore(digest, key, e);
    MoneyAttempt a = attemptOf(digest, key, e);
    a.resend = e.doubted;
    moneyKeep(digest, key, std::move(e));
    return a;
}

void succeeded(const MoneyAttempt& attempt)
{
    QMutexLocker lock(&moneyMutex);
    const QString digest = scopeOf(attempt);
    const MoneyEntry* e = moneyFind(digest, attempt.key);
    if (e && e->id == attempt.id)
        moneyDrop(digest, attempt.key);
}

bool answerMayBeLost(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        // A refused connection carried nothing to the server.
        if (error.nothingReachedServer())
            return false;
        return !error.isClientError();
    } catch (const KeyedFailure& error) {
        // A keyed failure carries what it was made from; made from nothing, it is a
        // local reading of an answer, which may have been a success.
        return !error.cause() || answerMayBeLost(error.cause());
    } catch (...) {
    }
    return true;
}

bool isRefusal(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        // Not a refusal of the write: a sign-in that expired, a time-out, a rate limit.
        return error.isFinalRefusal();
    } catch (const KeyedFailure& error) {
        return error.cause() && isRefusal(error.cause());
    } catch (...) {
    }
    return false;
}

bool failed(const MoneyAttempt& attempt, std::exception_ptr failure)
{
    const bool lost = answerMayBeLost(failure);
    QMutexLocker lock(&moneyMutex);
    const QString digest = scopeOf(attempt);
    MoneyEntry* e = moneyFind(digest, attempt.key);
    // Settled meanwhile by another attempt with the same id: the write is done.
    if (!e || e->id != attempt.id)
        return false;
    e->sending = std::max(0, e->sending - 1);
    // A refusal settles the write, also after a lost answer: the server holds the
    // request as refused (or answers what it holds under its id), and no resend of it can
    // succeed. Whether an earlier attempt did it is for the caller to read from the record.
    if (MoneyWrites::isRefusal(failure)) {
        // (Another attempt of it under way may still land: it waits for that one.)
        if (e->sending > 0)
            return true;
        moneyDrop(digest, attempt.key);
        return false;
    }
    if (lost)
        e->doubted = true;
    if (!e->doubted && e->sending == 0) {
        moneyDrop(digest, attempt.key);
        return false;
    }
    return true;
}

void move(const QString& from, const QString& to)
{
    if (from == to)
        return;
    QMutexLocker lock(&moneyMutex);
    const QString digest = currentDbScope().digest();
    const MoneyEntry* e = moneyFind(digest, from);
    if (!e)
        return;
    MoneyEntry moved = *e;
    moved.doubted = true;
    moneyDrop(digest, from);
    moneyStore(digest, to, moved);
    moneyKeep(digest, to, std::move(moved));
}

bool answersAnotherRequest(bool wasInDoubt, const MoneyFigures& sent, const MoneyFigures& answered)
{
    if (!wasInDoubt)
        return false;
    if (std::abs(std::abs(sent.total) - std::abs(answered.total)) > 0.005)
        return true;
    if (sent.tendered && answered.tendered && std::abs(*sent.tendered - *answered.tendered) > 0.005)
        return true;
    return sent.lines && answered.lines && *sent.lines != *answered.lines;
}

QString linesKey(const QStringList& lines)
{
    QStringList sorted = lines;
    sorted.sort();
    return QString::fromLatin1(
        QCryptographicHash::hash(sorted.join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

void wipeScope(const QString& scopeDigest)
{
    QMutexLocker lock(&moneyMutex);
    const QString prefix = scopeDigest + u'|';
    auto& entries = moneyEntries();
    for (auto it = entries.begin(); it != entries.end();)
        it = it.key().startsWith(prefix) ? entries.erase(it) : std::next(it);
    auto& dropped = droppedIds();
    for (auto it = dropped.begin(); it != dropped.end();)
        it = it.key().startsWith(prefix) ? dropped.erase(it) : std::next(it);
    companyStore().remove(moneyStoreKey(scopeDigest));
    companyStore().remove(legacyPrefix + scopeDigest);
}

void wipeScopeOfDatabase(const QString& databaseFile)
{
    wipeScope(scopeDigestOfDatabaseFile(databaseFile));
}

void clearForTests()
{
    QMutexLocker lock(&moneyMutex);
    moneyEntries().clear();
    droppedIds().clear();
    companyStore().removeWithPrefix(moneyPrefix);
    companyStore().removeWithPrefix(legacyPrefix);
}

QCoro::Task<> untilKept()
{
    // The company's store writes to its database in order, on the database's worker: a
    // job queued after the write has run once the write is in the file. A worker busy
    // with a long job (a pull's page) would otherwise hold the id while the request is
    // already on its way, and a process ended meanwhile would send the write again
    // under a new id.
    try {
        co_await databaseProvider().run([](DbConnection&) { });
    } catch (...) {
        // A database that cannot be opened keeps nothing: the write goes as it would
        // with a store that refused it.
    }
}

void restartForTests()
{
    QMutexLocker lock(&moneyMutex);
    moneyEntries().clear();
    droppedIds().clear();
}

} // namespace MoneyWrites

} // namespace brovan
