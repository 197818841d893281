#include "core/ui/remote_value.h"

#include "core/database/scope_ticket.h"
#include "core/network/api_error.h"

#include <QPointer>
#include <QTimer>
#include <QCoroSignal>
#include <algorithm>

namespace brovan {

namespace {

int remoteRetryBaseMs = 200;

// Whether asking again may help: a request failure.
bool retryableFailure(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const ApiError&) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

RemoteValue::RemoteValue(Fetch fetch, QObject* parent) : QObject(parent), m_fetch(std::move(fetch)) { }

void RemoteValue::setRetryBaseForTests(int firstMs)
{
    remoteRetryBaseMs = std::max(1, firstMs);
}

void RemoteValue::load()
{
    if (m_state == State::Idle)
        start();
}

void RemoteValue::invalidate()
{
    start();
}

void RemoteValue::start()
{
    m_attempts = 0;
    m_state = State::Loading;
    m_language.follow(this, {});
    emit changed();
    run(++m_generation);
}

QCoro::Task<> RemoteValue::run(int generation)
{
    QPointer guard{this};
    const ScopeTicket session;
    QVariant value;
    std::exception_ptr failure;
    try {
        auto task = m_fetch();
        value = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // Gone, or overtaken by an invalidation: a newer fetch owns the state.
    if (!guard || generation != m_generation)
        co_return;
    // Asked for a session that has ended (a sign-out, a switch, a reset): what came
    // back is not this session's to show, so it is asked again for the session now.
    if (!session) {
        run(generation);
        co_return;
    }
    if (!failure) {
        m_value = value;
        m_hasValue = true;
        m_error.clear();
        m_language.follow(this, {});
        m_failure = nullptr;
        m_attempts = 0;
        m_state = State::Ready;
        emit changed();
        co_return;
    }
    const bool retryable = retryableFailure(failure);
    m_requestFailure = retryable;
    m_failure = failure;
    // Kept as what happened and worded when read, so it follows a switch of language.
    LoadError error;
    error.setFailure(failure);
    if (m_state != State::Failed || error.text() != m_error.text()) {
        m_error = error;
        m_state = State::Failed;
        m_language.follow(this, [this] { emit changed(); });
        emit changed();
    }
    if (!retryable || m_attempts >= maxRetries)
        co_return;
    const int wait = std::min(remoteRetryBaseMs << m_attempts, remoteRetryBaseMs * 32);
    ++m_attempts;
    // The error stays the state while the value is fetched again behind it.
    QTimer::singleShot(wait, this, [this, generation] {
        if (generation == m_generation && m_state == State::Failed)
            run(generation);
    });
}

QCoro::Task<> remoteValueSettled(RemoteValue* value)
{
    QPointer<RemoteValue> v = value;
    const auto settled = [&v] {
        return !v || (v->state() != RemoteValue::State::Loading && v->state() != RemoteValue::State::Idle);
    };
    if (settled())
        co_return;
    // The wait ends on one signal sent once: awaiting `changed` itself would take every
    // emission that is queued already, also after the wait has ended.
    QTimer done;
    done.setSingleShot(true);
    bool started = false;
    const auto finish = [&done, &started] {
        if (!started) {
            started = true;
            done.start(0);
        }
    };
    QObject::connect(value, &RemoteValue::changed, &done, [&settled, &finish] {
        if (settled())
            finish();
    });
    QObject::connect(value, &QObject::destroyed, &done, finish);
    co_await qCoro(&done, &QTimer::timeout);
}

RemoteValueCache::RemoteValueCache(Keep keep, Fetch fetch, QObject* parent)
    : QObject(parent), m_keep(keep), m_fetch(std::move(fetch))
{
}

RemoteValue* RemoteValueCache::watch(const QString& key, QObject* watcher)
{
    RemoteValue*& value = m_values[key];
    if (!value) {
        Fetch fetch = m_fetch;
        value = new RemoteValue([fetch, key] { return fetch(key); }, this);
    }
    ++m_watchers[key];
    // Tied to this value: a watcher outliving a dropped value leaves the key's next value alone.
    if (watcher)
        connect(watcher, &QObject::destroyed, value, [this, key, v = value] {
            if (m_values.value(key) == v)
                unwatch(key);
        });
    value->load();
    return value;
}

void RemoteValueCache::unwatch(const QString& key)
{
    if (--m_watchers[key] > 0 || m_keep == Keep::Kept)
        return;
    m_watchers.remove(key);
    if (RemoteValue* v = m_values.take(key))
        v->deleteLater();
}

void RemoteValueCache::invalidate(const QString& key)
{
    RemoteValue* v = m_values.value(key);
    if (!v)
        return;
    if (m_watchers.value(key) > 0) {
        v->invalidate();
        return;
    }
    // Nobody watches it: the next watch fetches it afresh.
    m_values.remove(key);
    m_watchers.remove(key);
    v->deleteLater();
}

void RemoteValueCache::dropWhere(const std::function<bool(const QString& key)>& drop)
{
    const QStringList keys = m_values.keys();
    for (const QString& key : keys) {
        if (!drop(key))
            continue;
        m_watchers.remove(key);
        if (RemoteValue* v = m_values.take(key))
            v->deleteLater();
    }
}

void RemoteValueCache::invalidateAll()
{
    const QStringList keys = m_values.keys();
    for (const QString& key : keys)
        invalidate(key);
}

} // namespace brovan
