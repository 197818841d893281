// The server's changes on a full disk. A change that cannot be written because the file
// takes nothing more is not the change's fault: it is neither parked (which would move
// the cursor past it) nor counted against a parked change's retries (which drop it after
// the last one); the page, or the retry, fails whole and comes again once there is room.

#include "applier_test_env.h"
#include "core/sync/apply/parked_change_store.h"
#include "core/sync/pull/change_log_sync.h"
#include "core/sync/status/sync_client_state_dao.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class ApplyOnAFullDisk : public ApplierTest {
protected:
    void SetUp() override
    {
        ApplierTest::SetUp();
        // Products enough that their pages are full: a name that grows needs a page more.
        wait(db->transaction([](DbConnection& c) {
            for (int i = 0; i < 400; ++i)
                c.execute(u"INSERT INTO products (remote_id, name) VALUES (?, ?)"_s,
                    {u"f%1"_s.arg(i), QString(120, u'p')});
        }));
        wait(db->run([](DbConnection& c) { c.executeScript(u"VACUUM"_s); }));
    }
    void limit(bool full)
    {
        wait(db->run([full](DbConnection& c) {
            const qint64 pages = c.scalar(u"PRAGMA page_count"_s).toLongLong();
            c.executeScript(u"PRAGMA max_page_count = "_s + QString::number(full ? pages : 1000000000));
        }));
    }
    // The product's name grown by a few hundred letters: small to park, too big for its page.
    static QJsonObject grown(const QString& id)
    {
        return change(u"products"_s, u"U"_s, id, QJsonObject{{u"id"_s, id}, {u"name"_s, QString(600, u'g')}});
    }
    QString nameOf(const QString& remoteId)
    {
        return scalar(u"SELECT name FROM products WHERE remote_id = ?"_s, {remoteId}).toString();
    }
};

TEST_F(ApplyOnAFullDisk, APageFailsWholeAndAppliesOnceThereIsRoom)
{
    const ChangeApplierRegistry reg = registry;
    const auto applyPage = [this, reg] {
        return db->transaction([reg](DbConnection& c) {
            return int(applyChanges(c, reg, {grown(u"f200"_s)}, [](DbConnection& p, const QJsonObject& ch, const QString&) {
                ParkedChangeStore::park(p, ch);
            }).size());
        });
    };
    limit(true);
    QString error;
    int failed = -1;
    try {
        failed = wait(applyPage());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(error.contains(u"full"_s)) << "failures " << failed << ", reported as: " << error.toStdString();
    EXPECT_EQ(count(u"SELECT count(*) FROM parked_changes"_s), 0);
    EXPECT_EQ(nameOf(u"f200"_s), QString(120, u'p'));

    limit(false);
    EXPECT_EQ(wait(applyPage()), 0);
    EXPECT_EQ(nameOf(u"f200"_s), QString(600, u'g'));
}

// The same through a pull: the page and its cursor stay together, and the run fails.
TEST_F(ApplyOnAFullDisk, APulledPageAndItsCursorStayTogether)
{
    wait(db->run([](DbConnection& c) {
        SyncClientStateDao::setCursor(c, 0);
        SyncClientStateDao::markSeeded(c);
    }));
    standIn.putRow("products", "f200", grown(u"f200"_s).value(u"row"_s).toObject());
    const auto cursor = [this] { return wait(db->run([](DbConnection& c) { return SyncClientStateDao::cursor(c); })); };
    ChangeLogSync sync(*db, ApiClient::instance(), registry);
    const auto pull = [&sync] { return sync.run(); };
    limit(true);
    QString error;
    try {
        wait(pull());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(error.contains(u"full"_s)) << "reported as: " << error.toStdString();
    EXPECT_EQ(cursor(), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM parked_changes"_s), 0);
    EXPECT_EQ(nameOf(u"f200"_s), QString(120, u'p'));

    limit(false);
    const ChangeLogSync::Outcome done = wait(pull());
    EXPECT_EQ(done.parked, 0);
    EXPECT_GT(cursor(), 0);
    EXPECT_EQ(nameOf(u"f200"_s), QString(600, u'g'));
}

TEST_F(ApplyOnAFullDisk, AParkedChangeKeepsItsRetriesWhileTheDiskIsFull)
{
    wait(db->run([](DbConnection& c) { ParkedChangeStore::park(c, grown(u"f200"_s)); }));
    limit(true);
    const ChangeApplierRegistry reg = registry;
    for (int i = 0; i < ParkedChangeStore::retryLimit + 1; ++i) {
        try {
            wait(db->run([reg](DbConnection& c) { return ParkedChangeStore::retry(c, reg); }));
        } catch (const std::exception&) {
        }
    }
    EXPECT_EQ(count(u"SELECT count(*) FROM parked_changes WHERE retry_count = 0"_s), 1);

    limit(false);
    const auto outcome = wait(db->run([reg](DbConnection& c) { return ParkedChangeStore::retry(c, reg); }));
    EXPECT_EQ(outcome.applied, 1);
    EXPECT_EQ(nameOf(u"f200"_s), QString(600, u'g'));
}

} // namespace
} // namespace brovan::test
