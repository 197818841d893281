#pragma once

#include "core/ui/load_slot.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>

namespace brovan {

// One value read from the server and held for the screens that watch it. While a
// fetch runs the last value stays shown; a failure becomes the state. A request error
// (no connection, a time-out, an error status) is fetched again by itself up to ten
// times, 200 ms after the first failure and twice as long each time, at most 6.4 s;
// an answer of the wrong shape is not, since asking again gives the same answer.
// After the last attempt the error stays until the value is invalidated or retried.
// The error is worded when read, so it follows a switch of language; while it shows,
// each switch is told as a change.
class RemoteValue : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QVariant>()>;
    enum class State { Idle, Loading, Ready, Failed };

    explicit RemoteValue(Fetch fetch, QObject* parent = nullptr);

    State state() const { return m_state; }
    bool loading() const { return m_state == State::Loading; }
    bool hasValue() const { return m_hasValue; }
    QVariant value() const { return m_value; }
    QString error() const { return m_error.text(); }
    // The failure itself, for a screen that words its errors its own way (null unless failed).
    std::exception_ptr failure() const { return m_state == State::Failed ? m_failure : nullptr; }
    // The failure held now was a request error (no connection, a time-out, an error
    // status), the kind that is fetched again by itself; a screen may say it in its own
    // words, translated when it is read.
    bool failedOnRequest() const { return m_state == State::Failed && m_requestFailure; }
    int attempts() const { return m_attempts; }

    // Fetches when nothing is held and nothing runs.
    void load();
    // Drops what is held from the next fetch's point of view and fetches again; the
    // old value stays visible until the new one arrives.
    void invalidate();

    // The waits of the automatic retries, shortened by tests.
    static void setRetryBaseForTests(int firstMs);
    static constexpr int maxRetries = 10;

signals:
    void changed();

private:
    void start();
    QCoro::Task<> run(int generation);

    Fetch m_fetch;
    State m_state = State::Idle;
    bool m_hasValue = false;
    QVariant m_value;
    LoadError m_error;
    LanguageFollow m_language; // watchers hear of a switch of language while the error shows
    std::exception_ptr m_failure;
    bool m_requestFailure = false;
    int m_attempts = 0; // failed attempts of the current round
    int m_generation = 0;
};

// Waits until the value is there or its fetch failed (or the value is gone). The first
// failure ends the wait; the automatic retries go on behind it.
QCoro::Task<> remoteValueSettled(RemoteValue* value);

// The providers' two lifetimes for keyed values: a kept value stays for the life of the
// process until invalidated; one released when unwatched is dropped when its last
// watcher goes and fetched anew on the next watch.
class RemoteValueCache : public QObject {
    Q_OBJECT
public:
    enum class Keep { Kept, ReleasedWhenUnwatched };
    using Fetch = std::function<QCoro::Task<QVariant>(QString key)>;

    RemoteValueCache(Keep keep, Fetch fetch, QObject* parent = nullptr);

    // The value of a key for as long as the watcher lives; its fetch starts when
    // nothing is held for the key.
    RemoteValue* watch(const QString& key, QObject* watcher);
    // Every value fetched again (or dropped, when nobody watches it).
    void invalidateAll();
    // Drops the values of the keys the predicate names, watched or not (another
    // company's values, say): their watchers hold nothing until they watch again.
    void dropWhere(const std::function<bool(const QString& key)>& drop);
    void invalidate(const QString& key);
    bool holds(const QString& key) const { return m_values.contains(key); }

private:
    void unwatch(const QString& key);

    Keep m_keep;
    Fetch m_fetch;
    QHash<QString, RemoteValue*> m_values;
    QHash<QString, int> m_watchers;
};

} // namespace brovan
