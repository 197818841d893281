#include "core/database/company_store.h"
#include "core/database/database_provider.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "features/accounting/data/report_fetch.h"
#include "features/sales/data/held_carts_store.h"
#include "db_test_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace company_store_test {

using test::await;

// Business data of a company (held counter sales, money writes in doubt, report
// copies) lives in its encrypted database, not in the preference file; an older
// preference file gives its entries up to the company's file at the first opening.
class CompanyStoreTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        iniPath = platform->root() + u"/preferences.ini"_s;
        ini = std::make_shared<IniPreferences>(iniPath);
        Platform::setPreferences(ini);
        MoneyWrites::restartForTests();
    }
    void TearDown() override
    {
        resetDatabaseForTests();
        MoneyWrites::restartForTests();
        test::DbTest::TearDown();
    }
    // A start: a new process's database opens the company's file.
    AppDatabase& start()
    {
        resetDatabaseForTests();
        MoneyWrites::restartForTests();
        setDatabaseForTests(std::make_unique<AppDatabase>());
        AppDatabase& db = databaseProvider();
        QSignalSpy opened(&db, &AppDatabase::opened);
        await(db.ensureOpen());
        if (opened.isEmpty())
            EXPECT_TRUE(opened.wait(30000));
        return db;
    }
    // Every queued write is in the file.
    void settle() { await(databaseProvider().run([](DbConnection&) { })); }
    QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    int keptRows()
    {
        return await(databaseProvider().scalar(u"SELECT count(*) FROM sync_client_state WHERE key LIKE 'kept:%'"_s)).toInt();
    }

    QString iniPath;
    std::shared_ptr<IniPreferences> ini;
    // Words that name the business: none may stand in the preference file.
    const QString vendor = u"Meghna Traders"_s;
    const QString bin = u"BIN-004417733"_s;
    const QString customer = u"Rahima Khatun"_s;
};

TEST_F(CompanyStoreTest, HeldSaleMoneyWriteAndReportCopyLiveInTheEncryptedFile)
{
    start();
    HeldCart cart;
    cart.key = HeldCartsStore::newKey();
    cart.createdAt = Platform::clock().now();
    cart.customerName = customer;
    cart.items.push_back({7, u"Miniket rice"_s, 3, 1250, 0});
    HeldCartsStore::hold(cart);
    const MoneyAttempt sale = MoneyWrites::begin(u"counter-sale|cart-1"_s, QJsonObject{{u"customer"_s, customer}});
    MoneyWrites::failed(sale, std::make_exception_ptr(ApiError(ApiError::Kind::ReceiveTimeout, u"lost"_s)));
    ASSERT_TRUE(MoneyWrites::inDoubt(u"counter-sale|cart-1"_s));
    const QString reportKey = ReportCache::storeKey(u"report_cache_purchases"_s);
    companyStore().setString(reportKey, QString::fromUtf8(QJsonDocument(QJsonObject{{u"vendor"_s, vendor}, {u"bin"_s, bin}}).toJson()));
    settle();

    EXPECT_GE(keptRows(), 3);
    const QByteArray iniBytes = QFile::exists(iniPath) ? bytesOf(iniPath) : QByteArray();
    for (const QString& word : {customer, vendor, bin, u"Miniket"_s, u"cart-1"_s}) {
        EXPECT_FALSE(iniBytes.contains(word.toUtf8())) << word.toStdString();
        EXPECT_FALSE(bytesOf(scopedPath()).contains(word.toUtf8())) << "in clear in the database file: " << word.toStdString();
    }

    // A restart reads them back from the file.
    start();
    const HeldCartsStore::Loaded loaded = HeldCartsStore::load();
    ASSERT_EQ(loaded.carts.size(), 1u);
    EXPECT_EQ(loaded.carts.front().customerName.value_or(QString()), customer);
    EXPECT_TRUE(MoneyWrites::inDoubt(u"counter-sale|cart-1"_s));
    EXPECT_EQ(MoneyWrites::held(u"counter-sale|cart-1"_s)->id, sale.id);
    EXPECT_TRUE(companyStore().getString(reportKey).value_or(QString()).contains(bin));

    // Another company's file shows none of it.
    tenant = u"shop-two"_s;
    start();
    EXPECT_TRUE(HeldCartsStore::load().carts.empty());
    EXPECT_FALSE(MoneyWrites::inDoubt(u"counter-sale|cart-1"_s));
    EXPECT_EQ(keptRows(), 0);
}

// A money write's id and body are in the file before the request leaves, also while
// the database's worker is busy with a long job (a pull's page): a process that ended
// with the request on its way would otherwise send the write again under a new id.
// A kept value the file refuses (here the file was taken away under the open
// connection, so SQLite calls it read-only) is told as a warning and let go: the worker
// goes on with the next job instead of ending the program.
TEST_F(CompanyStoreTest, AKeptValueTheFileRefusesEndsNeitherTheWorkerNorTheProgram)
{
    AppDatabase& db = start();
    ASSERT_TRUE(db.kept().setValue(u"money_writes_first"_s, u"1"_s));
    settle();
    ASSERT_EQ(keptRows(), 1);
    ASSERT_TRUE(QFile::remove(db.filePath()));
    EXPECT_TRUE(db.kept().setValue(u"money_writes_second"_s, u"2"_s));
    settle();
    EXPECT_EQ(await(db.scalar(u"SELECT 41 + 1"_s)).toInt(), 42) << "the worker still answers";
    EXPECT_EQ(db.kept().value(u"money_writes_second"_s), QVariant(u"2"_s)) << "the value stays for this run";
}

TEST_F(CompanyStoreTest, AMoneyWriteIsInTheFileBeforeItsRequestLeaves)
{
    AppDatabase& db = start();
    std::atomic<bool> release{false};
    std::atomic<bool> longJobDone{false};
    QCoro::Task<void> longJob = db.run([&](DbConnection&) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        longJobDone = true;
    });
    QTimer::singleShot(300, [&] { release = true; });
    std::optional<bool> keptWhenSent;
    const auto outcome = await(MoneyWrites::send<bool>(u"counter-sale|cart-9"_s, QJsonObject{{u"customer"_s, customer}},
        [&](QJsonObject) -> QCoro::Task<bool> {
            // The write was queued behind the long job: it is in the file once that is done.
            keptWhenSent = longJobDone.load();
            co_return true;
        }));
    await(std::move(longJob));
    ASSERT_TRUE(keptWhenSent.has_value());
    EXPECT_TRUE(*keptWhenSent) << "the request left before its id was in the file";
    EXPECT_FALSE(MoneyWrites::inDoubt(u"counter-sale|cart-9"_s));
    EXPECT_FALSE(outcome.attempt.id.isEmpty());
}

TEST_F(CompanyStoreTest, AnOlderPreferenceFileGivesItsBusinessEntriesToTheCompanysFile)
{
    const QString mine = DbScope(server, tenant).digest();
    const QString theirs = DbScope(server, u"shop-two"_s).digest();
    HeldCart cart;
    cart.key = u"hold_1"_s;
    cart.createdAt = Platform::clock().now();
    cart.customerName = customer;
    cart.items.push_back({7, u"Miniket rice"_s, 3, 1250, 0});
    const QString held = QString::fromUtf8(QJsonDocument(QJsonArray{cart.toJson()}).toJson(QJsonDocument::Compact));
    ini->setString(u"pos_held_carts_"_s + mine, held);
    ini->setString(u"pos_held_carts_"_s + theirs, held);
    ini->setString(u"money_writes_"_s + mine,
        QString::fromUtf8(QJsonDocument(QJsonObject{{u"counter-sale|cart-1"_s,
                                            QJsonObject{{u"id"_s, u"req-1"_s}, {u"body"_s, QJsonObject{{u"customer"_s, customer}}}}}})
                              .toJson(QJsonDocument::Compact)));
    ini->setString(u"report_copies_"_s + mine + u"_report_cache_purchases"_s, u"{\"vendor\":\"Meghna Traders\",\"bin\":\"BIN-004417733\"}"_s);
    ini->setString(u"samity.catalog.serverMembers."_s + mine, u"320"_s);
    ini->setString(u"theme_mode"_s, u"dark"_s);

    start();
    settle();
    // This company's entries left the file; the other company's wait for its own file,
    // and what a start needs stays.
    const QStringList left = ini->keys();
    EXPECT_FALSE(left.contains(u"pos_held_carts_"_s + mine));
    EXPECT_FALSE(left.contains(u"money_writes_"_s + mine));
    EXPECT_FALSE(left.contains(u"report_copies_"_s + mine + u"_report_cache_purchases"_s));
    EXPECT_FALSE(left.contains(u"samity.catalog.serverMembers."_s + mine));
    EXPECT_TRUE(left.contains(u"pos_held_carts_"_s + theirs));
    EXPECT_TRUE(left.contains(u"theme_mode"_s));
    EXPECT_EQ(keptRows(), 4);

    start();
    ASSERT_EQ(HeldCartsStore::load().carts.size(), 1u);
    EXPECT_EQ(HeldCartsStore::load().carts.front().customerName.value_or(QString()), customer);
    EXPECT_EQ(MoneyWrites::held(u"counter-sale|cart-1"_s)->id, u"req-1"_s);
    EXPECT_TRUE(companyStore().getString(ReportCache::storeKey(u"report_cache_purchases"_s)).value_or(QString()).contains(bin));
    EXPECT_EQ(companyStore().getString(u"samity.catalog.serverMembers."_s + mine), u"320"_s);

    tenant = u"shop-two"_s;
    start();
    EXPECT_EQ(HeldCartsStore::load().carts.size(), 1u);
    EXPECT_FALSE(ini->keys().contains(u"pos_held_carts_"_s + theirs));
    EXPECT_FALSE(QFile::exists(iniPath) && bytesOf(iniPath).contains(customer.toUtf8()));
}

} // namespace company_store_test
} // namespace brovan
