/*
 * Carries out credential reads, writes and removals as coroutines, either through QtKeychain or on
 * a hash in memory. Each keychain call makes a job of its own, starts it, suspends until the job
 * signals that it has finished, and turns its error code into the result. The memory variant keeps
 * its values and its failure switches in the object, and a switch that applies ends the call
 * before the hash is touched.
 */
#include "platform/secure_storage.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <qt6keychain/keychain.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A job on one key of the service, not yet started. It deletes itself once it has
// finished (its results are taken before that) and never falls back to a store that
// keeps the secret unencrypted.
template <class Job>
Job* keychainJob(const QString& service, const QString& key)
{
    auto* job = new Job(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) { }

QCoro::Task<SecureRead> KeychainSecureStorage::read(QString key)
{
    auto* job = keychainJob<QKeychain::ReadPasswordJob>(m_service, key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // Everything needed from the job is copied out from here on without another co_await: a return
    // to the event loop could delete the job.
    SecureRead r;
    switch (job->error()) {
    case QKeychain::NoError:
        r.status = SecureRead::Status::Found;
        r.value = job->textData();
        break;
    case QKeychain::EntryNotFound:
        r.status = SecureRead::Status::NotFound;
        break;
    // A locked or unreachable store lands here, kept apart from NotFound so that a caller does not
    // take an existing secret for an absent one.
    default:
        r.status = SecureRead::Status::Failed;
        r.error = job->errorString();
        break;
    }
    co_return r;
}

QCoro::Task<bool> KeychainSecureStorage::write(QString key, QString value)
{
    auto* job = keychainJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error() == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecureStorage::remove(QString key)
{
    auto* job = keychainJob<QKeychain::DeletePasswordJob>(m_service, key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    const auto e = job->error();
    // Removing the same key twice gives true both times, since the entry is gone either way.
    co_return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
}

QCoro::Task<SecureRead> MemorySecureStorage::read(QString key)
{
    if (readDelayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(readDelayMs));
    SecureRead r;
    // Tested after the delay, so a switch flipped while a read is waiting still decides its
    // outcome.
    if (failReads || unreadableKeys.contains(key)) {
        r.status = SecureRead::Status::Failed;
        r.error = u"injected read failure"_s;
        co_return r;
    }
    auto it = m_values.constFind(key);
    if (it != m_values.constEnd()) {
        r.status = SecureRead::Status::Found;
        r.value = *it;
    }
    co_return r;
}

QCoro::Task<bool> MemorySecureStorage::write(QString key, QString value)
{
    if (writeDelayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(writeDelayMs));
    if (failWrites || failWritesOf.contains(key))
        co_return false;
    m_values.insert(key, value);
    // A fresh value replaces the damaged entry, so the key reads normally again unless failReads
    // is set.
    unreadableKeys.removeAll(key);
    co_return true;
}

QCoro::Task<bool> MemorySecureStorage::remove(QString key)
{
    if (failRemoves)
        co_return false;
    m_values.remove(key);
    unreadableKeys.removeAll(key);
    co_return true;
}

std::optional<QString> MemorySecureStorage::peek(const QString& key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace brovan
