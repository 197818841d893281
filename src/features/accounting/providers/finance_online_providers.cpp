/*
 * Keeps three process-wide caches of server accounting values and builds the keys to read them by.
 * A key is the current database scope's digest, a bar, and then the account type or party id, if
 * any. The fetchers take that last part back out of the key, so the key builders and keyPart must
 * agree on the format.
 */
#include "features/accounting/providers/finance_online_providers.h"

#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "features/accounting/data/finance_online_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::FinanceOnlineProviders {

namespace {

// The part of a key after the scope: the account type, the party's server id.
QString keyPart(const QString& key)
{
    // Everything after the first bar: "ab12|x" gives "x" and "ab12|" gives an empty string. This
    // needs a digest without a bar in it.
    return key.section(u'|', 1);
}

void dropOtherScopes(RemoteValueCache& cache)
{
    // The cache is the connection's context object, so the connection ends with it and the
    // captured reference is not used afterwards.
    QObject::connect(&DbEpoch::instance(), &DbEpoch::advanced, &cache, [&cache] {
        // The bar is part of the prefix, so scope "ab1" does not also match the keys of "ab12".
        const QString scope = currentDbScope().digest() + u'|';
        cache.dropWhere([&scope](const QString& key) { return !key.startsWith(scope); });
    });
}

} // namespace

RemoteValueCache& accounts()
{
    static RemoteValueCache cache(RemoteValueCache::Keep::Kept, [](QString key) -> QCoro::Task<QVariant> {
        const QString type = keyPart(key);
        // An empty type is sent as no filter, which is how accountsKey with an empty string asks
        // for all accounts.
        const QList<AccountModel> list = co_await FinanceOnlineRepository::instance().fetchAccounts(
            type.isEmpty() ? std::nullopt : std::optional<QString>(type));
        co_return QVariant::fromValue(list);
    });
    // A static initialiser runs once, so the epoch signal is connected once however often
    // accounts() is called.
    static const bool dropping = (dropOtherScopes(cache), true);
    Q_UNUSED(dropping);
    return cache;
}

RemoteValueCache& journalEntries()
{
    // The fetcher ignores its key, which serves only to hold each company's page apart.
    static RemoteValueCache cache(RemoteValueCache::Keep::ReleasedWhenUnwatched, [](QString) -> QCoro::Task<QVariant> {
        const JournalEntryPage page = co_await FinanceOnlineRepository::instance().fetchJournalEntries();
        co_return QVariant::fromValue(page);
    });
    static const bool dropping = (dropOtherScopes(cache), true);
    Q_UNUSED(dropping);
    return cache;
}

RemoteValueCache& contactLedgers()
{
    static RemoteValueCache cache(RemoteValueCache::Keep::Kept, [](QString key) -> QCoro::Task<QVariant> {
        const QList<ContactLedgerEntry> rows = co_await FinanceOnlineRepository::instance().fetchContactLedger(keyPart(key));
        co_return QVariant::fromValue(rows);
    });
    static const bool dropping = (dropOtherScopes(cache), true);
    Q_UNUSED(dropping);
    return cache;
}

QString accountsKey(const QString& accountType)
{
    return currentDbScope().digest() + u'|' + accountType;
}

QString journalKey()
{
    // The same text as accountsKey gives for an empty type; they do not clash because each cache
    // has its own keys.
    return currentDbScope().digest() + u'|';
}

QString ledgerKey(const QString& contactServerId)
{
    return currentDbScope().digest() + u'|' + contactServerId;
}

void resetForTests()
{
    for (RemoteValueCache* c : {&accounts(), &journalEntries(), &contactLedgers()}) {
        c->dropWhere([](const QString&) { return true; });
    }
}

} // namespace brovan::FinanceOnlineProviders
