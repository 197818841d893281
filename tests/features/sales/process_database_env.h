#pragma once

// The sales tests that go through the providers and the process-wide cart: the sync
// fixture's encrypted database becomes the process-wide one, and a time zone can be
// pinned for a test.

#include "support/scoped_time_zone.h"
#include "core/database/database_provider.h"
#include "core/sync/sync_test_env.h"
#include "features/sales/providers/cart_notifier.h"

#include <QByteArray>
#include <ctime>

namespace brovan::test {

class ProcessDatabaseTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        database = db.get();
        setDatabaseForTests(std::move(db));
    }
    void TearDown() override
    {
        resetCartForTests();
        service.reset();
        spinFor(10);
        resetDatabaseForTests();
        SyncTest::TearDown();
    }
    qint64 sql(const QString& statement, const QVariantList& args = {})
    {
        return wait(database->run([=](DbConnection& c) {
            c.execute(statement, args);
            return c.lastInsertRowId();
        }));
    }
    // The fixture's own database lives in the provider now: reach it through this.
    AppDatabase* database = nullptr;
};

} // namespace brovan::test
