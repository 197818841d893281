/*
 * Serves the electronics and EMI data the screens watch, through one cache per kind of list or
 * figure. A watch prefixes the caller's key with the digest of the current database scope and asks
 * that kind's cache for the entry; the cache's fetch function strips the prefix again and calls
 * the repository or EMI call that belongs to the kind. The caches are function-level statics
 * shared by all callers, so an invalidation made by one controller reaches entries watched by
 * others.
 */
#include "features/electronics/providers/electronics_providers.h"

#include "core/database/db_scope.h"
#include "core/ui/remote_value.h"
#include "features/electronics/data/electronics_repository.h"
#include "features/electronics/providers/electronics_controller_support.h"

#include <map>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Takes its strings by value because a coroutine can outlive the caller's arguments while it is
// suspended.
QCoro::Task<QVariant> eleFetch(QString kind, QString key)
{
    auto& repo = ElectronicsRepository::instance();
    if (kind == u"serials") {
        // "query|status": the status holds no bar, the query may (a scanned code).
        const qsizetype bar = key.lastIndexOf(u'|');
        // "A|7|in_stock" is read as query "A|7" and status "in_stock".
        co_return QVariant::fromValue(co_await repo.serials(key.left(bar), eleNonEmpty(key.mid(bar + 1))));
    }
    if (kind == u"products")
        co_return QVariant::fromValue(co_await repo.products());
    if (kind == u"service")
        co_return QVariant::fromValue(co_await repo.serviceJobs(eleNonEmpty(key)));
    if (kind == u"warranty")
        co_return QVariant::fromValue(co_await repo.warrantyExpiring(key.toInt()));
    if (kind == u"sales")
        co_return QVariant::fromValue(co_await repo.sales(eleNonEmpty(key)));
    if (kind == u"saleDetail")
        co_return QVariant::fromValue(co_await repo.saleById(key));
    if (kind == u"overdue")
        co_return QVariant::fromValue(co_await repo.overdue());
    if (kind == u"eleDashboard")
        co_return QVariant::fromValue(co_await repo.dashboard());
    if (kind == u"emiDashboard")
        co_return QVariant::fromValue(co_await EmiApi::dashboard());
    if (kind == u"emiContracts")
        co_return QVariant::fromValue(co_await EmiApi::contracts(eleNonEmpty(key)));
    if (kind == u"emiOverdue")
        co_return QVariant::fromValue(co_await EmiApi::overdue());
    // An unknown kind yields an invalid QVariant, not an error.
    co_return QVariant();
}

RemoteValueCache& eleCache(const QString& kind)
{
    static std::map<QString, std::unique_ptr<RemoteValueCache>> caches;
    auto& c = caches[kind];
    if (!c) {
        // The serial lists stay per (query, status) until a change or a refresh; the rest
        // go with their last watcher, so a screen that opens fetches afresh.
        const auto keep = kind == u"serials" ? RemoteValueCache::Keep::Kept : RemoteValueCache::Keep::ReleasedWhenUnwatched;
        // The fetcher cuts at the first '#', which ends the digest, so a '#' inside the key
        // survives: "d1#A#7|sold" gives "A#7|sold".
        c = std::make_unique<RemoteValueCache>(keep, [kind](QString scoped) {
            return eleFetch(kind, scoped.mid(scoped.indexOf(u'#') + 1));
        });
    }
    return *c;
}

QString eleScoped(const QString& key)
{
    return currentDbScope().digest() + u'#' + key;
}

} // namespace

namespace ElectronicsProviders {

RemoteValue* watch(const QString& kind, const QString& key, QObject* watcher)
{
    auto& cache = eleCache(kind);
    // Another company's lists never show: what another scope left is dropped.
    const QString prefix = currentDbScope().digest() + u'#';
    cache.dropWhere([&](const QString& k) { return !k.startsWith(prefix); });
    return cache.watch(eleScoped(key), watcher);
}

void invalidate(const QString& kind, const QString& key)
{
    eleCache(kind).invalidate(eleScoped(key));
}

// Unlike `invalidate`, this takes no key and does not look at the scope prefix.
void invalidateAll(const QString& kind)
{
    eleCache(kind).invalidateAll();
}

} // namespace ElectronicsProviders

} // namespace brovan
