/*
 * Each test's database comes from the base fixture, passes into the process-wide slot and stays
 * reachable here through a plain pointer, so the code under test and these helpers work on the
 * same rows. The helpers send their SQL through that database and block on wait until the result
 * is in. pushAll drives the sync service over the same database, and the outbox helpers read
 * sync_queues to show what a step left there.
 */
#pragma once

// Shared by the restaurant tests: a real encrypted database file installed as the
// process-wide one (the controllers reach it through the provider), the loopback
// stand-in with the restaurant's routes, and helpers for the floor's road.
#include "core/access/access_control_provider.h"
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/database/database_provider.h"
#include "core/sync/pull_test_env.h"
#include "features/restaurant/data/restaurant_settle_api.h"
#include "features/restaurant/providers/restaurant_provider.h"

#include <QJsonArray>

namespace brovan::test {

class RestaurantTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        // The service and the plain pointer are both taken before the move, while db still points
        // at the database. Moving the unique_ptr does not move the database itself, so both stay
        // valid.
        service = std::make_unique<SyncService>(*db, ApiClient::instance());
        database = db.get();
        setDatabaseForTests(std::move(db));
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
    }
    void TearDown() override
    {
        // The service was built over the database, so it goes first, then comes a short spin, and
        // only then is the database released.
        service.reset();
        spinFor(10);
        resetDatabaseForTests();
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
        PullTest::TearDown();
    }
    void grantOnly(const QStringList& permissions)
    {
        // If the profile does not parse, ASSERT_TRUE leaves only this helper; the calling test
        // carries on.
        const auto profile = SessionProfile::fromAuthBody(QJsonObject{{QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 7}}},
            {QStringLiteral("permissions"), QJsonArray::fromStringList(permissions)}});
        ASSERT_TRUE(profile.has_value());
        wait(SessionProfileStore::save(*profile));
    }
    RestaurantRepository repo() { return RestaurantRepository(*database); }
    RestaurantService restaurant() { return RestaurantService(repo()); }
    SyncResult pushAll() { return wait(service->pushEverything()); }
    QVariant value(const QString& sql, const QVariantList& args = {})
    {
        // The lambda copies sql and args, so it does not depend on the caller's temporaries.
        return wait(database->run([=](DbConnection& c) { return c.scalar(sql, args); }));
    }
    void run(const QString& sql, const QVariantList& args = {})
    {
        wait(database->run([=](DbConnection& c) { c.execute(sql, args); }));
    }
    // The unsent outbox rows as "Type OPERATION" in queue order.
    QStringList queued()
    {
        QStringList out;
        wait(database->run([&out](DbConnection& c) {
            for (const SqlRow& r : c.query(QStringLiteral(
                     "SELECT entity_type, operation FROM sync_queues WHERE is_synced = 0 ORDER BY id")))
                out << r.value(QStringLiteral("entity_type")).toString() + u' ' + r.value(QStringLiteral("operation")).toString();
        }));
        return out;
    }
    QJsonObject lastPayload(const QString& type, const QString& op)
    {
        // Takes the newest row by id, sent or not, as is_synced is not filtered here, unlike in
        // queued. Text that is not a JSON object gives an empty object.
        const QString text = value(QStringLiteral("SELECT payload FROM sync_queues WHERE entity_type = ? AND operation = ? "
                                                  "ORDER BY id DESC LIMIT 1"),
            {type, op})
                                 .toString();
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }
    std::vector<SyncQueue> outboxRows()
    {
        return wait(database->select(database->syncQueues(), QStringLiteral("ORDER BY id")));
    }
    // A dish as the counter's grid hands it over.
    qint64 product(const QString& name, double price, std::optional<QString> remoteId = std::nullopt)
    {
        const qint64 id = wait(database->run([=](DbConnection& c) {
            // With no remoteId an empty QVariant is bound for NULL, which dish reads back as a
            // remoteId left unset.
            c.execute(QStringLiteral("INSERT INTO products (name, sale_price, remote_id) VALUES (?, ?, ?)"),
                {name, price, remoteId ? QVariant(*remoteId) : QVariant()});
            return c.lastInsertRowId();
        }));
        return id;
    }
    CounterProduct dish(qint64 id)
    {
        CounterProduct p;
        p.id = id;
        p.name = value(QStringLiteral("SELECT name FROM products WHERE id = ?"), {id}).toString();
        p.salePrice = value(QStringLiteral("SELECT sale_price FROM products WHERE id = ?"), {id}).toDouble();
        const QVariant remote = value(QStringLiteral("SELECT remote_id FROM products WHERE id = ?"), {id});
        if (!remote.isNull())
            p.remoteId = remote.toString();
        return p;
    }
    std::shared_ptr<RestaurantSettleApi> settleApi() { return std::make_shared<RestaurantSettleApi>(ApiClient::instance()); }
    AppDatabase* database = nullptr;
};

} // namespace brovan::test
