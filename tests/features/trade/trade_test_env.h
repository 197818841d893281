/*
 * Joins a local database and a scripted server in one fixture. SetUp builds the sync service on
 * the database PullTest leaves in db, then gives that same database to the process-wide provider,
 * so controllers and tests work on the same rows. customer() and product() write local rows and,
 * without a server id, queue a create; outbox() reads that queue and pushAll() runs the push.
 * TearDown lets a running sync end before it removes the service and then the database.
 */
#pragma once

// Shared by the trade verticals' tests: a real encrypted database file installed as the
// process-wide one (the controllers reach it through the provider), the loopback
// stand-in, the showroom's sync wiring, and helpers to add customers and products,
// push, pull and read rows.
#include "core/access/access_control_provider.h"
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/database/generated/catalogue.g.h"
#include "core/sync/pull_test_env.h"
#include "core/sync/status/sync_controller.h"
#include "core/network/money_write.h"
#include "core/sync/sync_provider.h"
#include "features/showroom/data/showroom_repository.h"
#include "features/showroom/data/showroom_sync_wiring.h"

#include <QJsonArray>

namespace brovan::test {

class TradeTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        installShowroomSyncWiring();
        // db must be read here and on the next line, before the move hands the pointer to the
        // provider.
        service = std::make_unique<SyncService>(*db, ApiClient::instance());
        database = db.get();
        setDatabaseForTests(std::move(db));
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
        MoneyWrites::clearForTests();
    }
    void TearDown() override
    {
        // A save from a controller starts the program's own push: it ends before the file goes.
        spinUntil([] { return !syncControllerProvider().isSyncing(); }, 15000);
        resetSyncForTests();
        service.reset();
        // Gives work still waiting on the event loop a turn while the database is still there.
        spinFor(10);
        resetDatabaseForTests();
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
        MoneyWrites::clearForTests();
        PullTest::TearDown();
    }
    void grantOnly(const QStringList& permissions)
    {
        const auto profile = SessionProfile::fromAuthBody(QJsonObject{{QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 7}}},
            {QStringLiteral("permissions"), QJsonArray::fromStringList(permissions)}});
        // ASSERT leaves only this helper, not the calling test; it keeps an empty optional from
        // being dereferenced below.
        ASSERT_TRUE(profile.has_value());
        wait(SessionProfileStore::save(*profile));
    }
    // A customer of this device; with a server id, or made offline with its CREATE queued.
    qint64 customer(const QString& name, std::optional<QString> remoteId = std::nullopt)
    {
        // The row and its queued create share one transaction, so neither can be stored without
        // the other.
        return wait(database->transaction([=](DbConnection& c) {
            CustomersCompanion rest;
            if (remoteId)
                rest.remoteId = remoteId;
            const qint64 id = c.insert(CustomersCompanion::insert(name, rest));
            if (!remoteId)
                SyncHelpers::enqueueCreate(c, QStringLiteral("Customer"), id,
                    QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("type"), QStringLiteral("customer")}});
            return id;
        }));
    }
    // The queued create carries name and price but not stock: product("Tea", 5) has its 5 on the
    // local row alone.
    qint64 product(const QString& name, double stock, std::optional<QString> remoteId = std::nullopt, double price = 10)
    {
        return wait(database->transaction([=](DbConnection& c) {
            ProductsCompanion rest;
            rest.currentStock = stock;
            rest.salePrice = price;
            if (remoteId)
                rest.remoteId = remoteId;
            const qint64 id = c.insert(ProductsCompanion::insert(name, rest));
            if (!remoteId)
                SyncHelpers::enqueueCreate(c, QStringLiteral("Product"), id,
                    QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("salePrice"), price}});
            return id;
        }));
    }
    ShowroomService showroom() { return ShowroomService(ShowroomRepository(*database)); }
    ShowroomSale sale(qint64 id) { return wait(database->selectOne(ShowroomSalesTable(), QStringLiteral("WHERE id = ?"), {id})); }
    // Sorted by number, so schedule(id)[0] is the earliest instalment.
    std::vector<InstallmentSchedule> schedule(qint64 saleId)
    {
        return wait(database->select(InstallmentSchedulesTable(), QStringLiteral("WHERE sale_id = ? ORDER BY installment_number"), {saleId}));
    }
    std::vector<SyncQueue> outbox(const QString& type)
    {
        return wait(database->select(database->syncQueues(), QStringLiteral("WHERE entity_type = ? ORDER BY id"), {type}));
    }
    QVariant value(const QString& sql, const QVariantList& args = {}) { return wait(database->scalar(sql, args)); }
    // A payload that is not a JSON object gives an empty object, not an error.
    static QJsonObject payloadOf(const SyncQueue& row) { return QJsonDocument::fromJson(row.payload.toUtf8()).object(); }
    SyncResult pushAll() { return wait(service->pushEverything()); }
    SyncResult pullAll() { return wait(service->pullFromServer()); }

    // Not owned: the provider holds the database, so this pointer is good from SetUp until
    // resetDatabaseForTests().
    AppDatabase* database = nullptr;
};

} // namespace brovan::test
