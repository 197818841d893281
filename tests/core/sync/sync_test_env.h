#pragma once

// Shared by the sync engine's tests: a fake platform, a real encrypted database file,
// the loopback server with the stateful stand-in, a signed-in session, and small
// helpers to queue rows and read the outbox back.

#include "core/auth/token_store.h"
#include "core/database/app_database.h"
#include "core/database/database_lending.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/network/api_client.h"
#include "core/network/api_config.h"
#include "core/network/money_write.h"
#include "core/sync/sync_feature_wiring.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/sync_service.h"
#include "support/spin_until.h"
#include "support/sync_stand_in.h"
#include "support/test_platform.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>

namespace brovan::test {

template <class T>
QCoro::Task<std::pair<std::optional<detail::Stored<T>>, std::exception_ptr>> captureSync(QCoro::Task<T> task)
{
    std::pair<std::optional<detail::Stored<T>>, std::exception_ptr> out;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out.first.emplace();
        } else {
            out.first.emplace(co_await std::move(task));
        }
    } catch (...) {
        out.second = std::current_exception();
    }
    co_return out;
}

// Runs a task to its end; a failure is rethrown (and so fails the test).
template <class T>
T wait(QCoro::Task<T> task)
{
    auto [value, error] = QCoro::waitFor(captureSync(std::move(task)));
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

inline void spinFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline QJsonObject obj(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The keys whose values differ between two records (the edit round trips).
inline QStringList differingKeys(const QJsonObject& a, const QJsonObject& b)
{
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    QStringList out;
    for (const QString& k : keys)
        if (a.value(k) != b.value(k))
            out << k;
    return out;
}

class SyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform = std::make_unique<TestPlatform>();
        QDir().mkpath(platform->directories().documents());
        setDbScopeInputsSource([] { return DbScopeInputs{QStringLiteral("http://sync.test"), QStringLiteral("shop")}; });
        ApiConfig::setServerUrl(server.baseUrl());
        ApiClient::resetForTests();
        TokenStore::resetForTests();
        SyncFeatureWiring::resetForTests();
        // Money writes held in doubt by an earlier test (in memory) are not this one's.
        MoneyWrites::restartForTests();
        wait(TokenStore::save(QStringLiteral("acc-1"), QStringLiteral("a@b.co"), QStringLiteral("Rahim"),
            QStringLiteral("ref-1"), QStringLiteral("shop")));
        db = std::make_unique<AppDatabase>();
        // What reaches the process's database (the company's kept values: money writes
        // in doubt, held sales) lands in this one: a second object on the same file would
        // lock it against this one's commits.
        lendDatabaseForTests(db.get());
        service = std::make_unique<SyncService>(*db, ApiClient::instance());
    }
    void TearDown() override
    {
        service.reset();
        spinFor(10);
        // The process's database holds the company's kept values (held sales, report
        // copies): an earlier test's are not this one's.
        resetDatabaseForTests();
        db.reset();
        SyncFeatureWiring::resetForTests();
        TokenStore::resetForTests();
        ApiClient::resetForTests();
        setDbScopeInputsSource({});
        platform.reset();
    }

    qint64 queue(const QString& op, const QString& type, qint64 localId, const QJsonObject& payload)
    {
        return wait(db->transaction([=](DbConnection& c) -> qint64 {
            if (op == u"CREATE")
                return SyncHelpers::enqueueCreate(c, type, localId, payload);
            if (op == u"UPDATE")
                return SyncHelpers::enqueueUpdate(c, type, localId, payload);
            return SyncHelpers::enqueueDelete(c, type, localId, payload).value_or(0);
        }));
    }
    std::vector<SyncQueue> outbox()
    {
        return wait(db->select(db->syncQueues(), QStringLiteral("ORDER BY id")));
    }
    SyncQueue outboxRow(qint64 id)
    {
        return wait(db->selectOne(db->syncQueues(), QStringLiteral("WHERE id = ?"), {id}));
    }
    qint64 exec(const QString& sql, const QVariantList& args = {})
    {
        return wait(db->run([=](DbConnection& c) {
            c.execute(sql, args);
            return c.lastInsertRowId();
        }));
    }
    QVariant scalar(const QString& sql, const QVariantList& args = {}) { return wait(db->scalar(sql, args)); }
    SyncResult push(bool retryFailed = false) { return wait(service->processPendingQueue(retryFailed)); }
    // Requests that reached the sync resources (the stream, auth and the pull's reads
    // and device pairing left out).
    std::vector<RecordedRequest> pushes()
    {
        std::vector<RecordedRequest> out;
        for (auto& r : server.requests())
            if (r.path.rfind("/api/auth", 0) != 0 && r.path != "/api/sync/stream" && r.method != "GET"
                && r.path != "/api/sync/devices")
                out.push_back(r);
        return out;
    }

    TestServer server;
    SyncStandIn standIn{server};
    std::unique_ptr<TestPlatform> platform;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<SyncService> service;
};

} // namespace brovan::test
