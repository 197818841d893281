#include "core/attachments/attachments_list_cache.h"

#include "core/attachments/attachments_api.h"
#include "core/auth/token_store.h"
#include "core/l10n/localization.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

AttachmentsListCache& AttachmentsListCache::instance()
{
    static AttachmentsListCache* cache = [] {
        auto* c = new AttachmentsListCache;
        // Another session may be another company: its files never show here.
        connect(&TokenStore::instance(), &TokenStore::sessionChanged, c, &AttachmentsListCache::clear);
        connect(&TokenStore::instance(), &TokenStore::loggedInChanged, c, &AttachmentsListCache::clear);
        return c;
    }();
    return *cache;
}

AttachmentsListCache::Entry AttachmentsListCache::get(const QString& entityType, const QString& entityId)
{
    const Key key{entityType, entityId};
    auto it = m_entries.constFind(key);
    if (it != m_entries.constEnd())
        return *it;
    // Read from property getters: the news that a load started goes out after the
    // read, since a change signalled inside a getter is a binding loop to the view.
    load(key, false);
    return m_entries.value(key);
}

void AttachmentsListCache::invalidate(const QString& entityType, const QString& entityId)
{
    load({entityType, entityId});
}

void AttachmentsListCache::clear()
{
    m_entries.clear();
    m_generation.clear();
    m_loads = 0;
}

void AttachmentsListCache::load(const Key& key, bool announceNow)
{
    // A newer load replaces an older one still on its way: only the last one settles.
    const quint64 generation = ++m_next;
    m_generation.insert(key, generation);
    m_entries.insert(key, Entry{});
    ++m_loads;
    if (announceNow)
        emit changed(key.first, key.second);
    else
        QMetaObject::invokeMethod(
            this, [this, key] { emit changed(key.first, key.second); }, Qt::QueuedConnection);
    auto run = [](AttachmentsListCache* self, Key key, quint64 generation) -> QCoro::Task<> {
        Entry done;
        done.loading = false;
        try {
            done.items = co_await AttachmentsApi::instance().list(key.first, key.second);
        } catch (...) {
            // Kept as it came and worded when read, so it follows a switch of language.
            done.error.setFailure(std::current_exception(), [](std::exception_ptr failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const AttachmentException& e) {
                    return e.message();
                } catch (...) {
                }
                return Localization::instance().t(u"attachments.errors.load_failed"_s);
            });
        }
        if (self->m_generation.value(key) != generation)
            co_return;
        self->m_entries.insert(key, done);
        emit self->changed(key.first, key.second);
    };
    run(this, key, generation);
}

} // namespace brovan
