/*
 * Runs a coroutine for a key and publishes its progress through `changed`. A new key or a retry
 * starts a run with a fresh generation number, and only the run holding the latest number may
 * write its outcome, so a slow older one is dropped.
 */
#include "core/ui/cached_future_builder.h"

#include "core/network/api_error.h"

#include <QPointer>

namespace brovan {

CachedFutureBuilder::CachedFutureBuilder(Work work, QObject* parent) : QObject(parent), m_work(std::move(work)) { }

void CachedFutureBuilder::setKey(const QVariant& key)
{
    // m_hasKey lets an invalid QVariant count as a first key.
    if (m_hasKey && key == m_key)
        return;
    m_key = key;
    m_hasKey = true;
    retry();
}

void CachedFutureBuilder::retry()
{
    if (!m_hasKey)
        return;
    m_state = State::Waiting;
    m_error.clear();
    ++m_runs;
    // Sent before the run, so Waiting is seen even when the work finishes at once.
    emit changed();
    run(++m_generation);
}

QCoro::Task<> CachedFutureBuilder::run(int generation)
{
    // The owner may be destroyed while the work is awaited.
    QPointer guard{this};
    QVariant value;
    QString failure;
    bool failed = false;
    try {
        auto task = m_work(m_key);
        value = co_await std::move(task);
    } catch (const ApiError& e) {
        failed = true;
        failure = e.userMessage();
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
    }
    // A later key's run owns the state.
    if (!guard || generation != m_generation)
        co_return;
    m_state = failed ? State::Failed : State::Done;
    m_error = failure;
    // A failure leaves the last value in place.
    if (!failed)
        m_value = value;
    emit changed();
}

} // namespace brovan
