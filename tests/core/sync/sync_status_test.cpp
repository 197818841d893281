#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
// The shell's sync status: the counts and names of the rows that will not go, and the
// rows a reset set aside, put back into the outbox by the user (once, without doubles).

#include "core/database/db_seeds.h"
#include "core/database/device_rows_aside.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/status/sync_status_controller.h"
#include "pull_test_env.h"
#include "support/language_scope.h"

#include <QFile>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace sync_status_test {

class SyncStatusTest : public PullTest {
protected:
    void TearDown() override
    {
        status.reset();
        controller.reset();
        PullTest::TearDown();
    }
    void makeStatus()
    {
        controller = std::make_unique<SyncController>([this]() -> SyncService& { return *service; });
        status = std::make_unique<SyncStatusController>([this]() -> SyncController& { return *controller; },
            [this]() -> SyncService& { return *service; }, [] { return true; });
    }
    std::unique_ptr<SyncController> controller;
    std::unique_ptr<SyncStatusController> status;
};

TEST_F(SyncStatusTest, TheStatusNamesAndCountsTheRowsThatWillNotGo)
{
    makeStatus();
    const qint64 customer = exec(u"INSERT INTO customers (name) VALUES ('Karim')"_s);
    const qint64 invoice = exec(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total) VALUES ('I-1', ?, 5, 5)"_s, {customer});
    queue(u"CREATE"_s, u"Customer"_s, customer, {{u"name"_s, u"Karim"_s}});
    queue(u"CREATE"_s, u"Invoice"_s, invoice, {{u"invoiceNumber"_s, u"I-1"_s}});
    standIn.inject({"POST", "/accounting/contacts", 422, QJsonObject{{u"message"_s, u"phone missing"_s}}});
    wait(controller->pushNow());
    ASSERT_TRUE(spinUntil([&] { return status->pendingCount() == 2; }));
    EXPECT_EQ(status->failedCount(), 1);
    EXPECT_EQ(status->blockedCount(), 1);
    EXPECT_TRUE(status->needsAttention());
    ASSERT_EQ(status->stuckRows().size(), 2);
    // (the server's own message, with its status in the interface's digits)
    EXPECT_TRUE(status->stuckRows()[0].contains(u"phone missing ("_s + Fmt::localiseDigits(u"422"_s) + u')'))
        << status->stuckRows()[0].toStdString();
    // Its counts in the interface's digits.
    const bool bengali = Localization::instance().isBengali();
    EXPECT_TRUE(status->summary().contains(bengali ? u"২"_s : u"2"_s) && status->summary().contains(bengali ? u"১"_s : u"1"_s))
        << status->summary().toStdString();

    // "Retry": the server takes the customer now, and both go.
    QSignalSpy finished(controller.get(), &SyncController::runFinished);
    status->retryStuck();
    // (the stuck list is read again after the run has ended)
    ASSERT_TRUE(spinUntil([&] {
        return finished.count() >= 1 && !controller->isSyncing() && status->pendingCount() == 0 && status->failedCount() == 0;
    }));
    EXPECT_EQ(status->blockedCount(), 0);
    EXPECT_FALSE(status->needsAttention());
}

// With the server gone the sync line says offline (no tick, no "↑ 0 uploaded") and
// keeps the time of the last sync; quitting asks first, naming what is unsent and a
// money write in doubt; once the server is back and everything went, it asks nothing.
TEST_F(SyncStatusTest, OfflineIsShownAndQuittingAsksWhileRowsAreUnsentOrAWriteIsInDoubt)
{
    makeStatus();
    EXPECT_TRUE(status->quitQuestion().isEmpty());
    const qint64 customer = exec(u"INSERT INTO customers (name) VALUES ('Karim')"_s);
    queue(u"CREATE"_s, u"Customer"_s, customer, {{u"name"_s, u"Karim"_s}});
    ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s); // nothing listens: the connection is refused
    wait(controller->pushNow());
    EXPECT_TRUE(status->offline());
    EXPECT_FALSE(controller->state().lastSyncedAt.has_value()) << "nothing was synchronised";
    EXPECT_TRUE(status->summary().contains(Localization::instance().t(u"sync_status.offline"_s))) << status->summary().toStdString();
    EXPECT_FALSE(status->message().contains(u"↑"_s)) << status->message().toStdString();
    ASSERT_TRUE(spinUntil([&] { return status->pendingCount() == 1; }));
    const QString question = status->quitQuestion();
    EXPECT_TRUE(question.contains(Localization::instance().t(u"sync_status.quit_unsent"_s, {{u"count"_s, 1}})))
        << question.toStdString();
    {
        // It says what waits, by kind.
        LanguageScope english(u"en"_s);
        const QString named = status->quitQuestion();
        EXPECT_TRUE(named.startsWith(u"1 change is not sent to the server yet; it goes when the program next connects.\n"
                                     u"Not sent: Customer (1)."_s))
            << named.toStdString();
    }
    const MoneyAttempt sale = MoneyWrites::begin(u"counter-sale|cart"_s, QJsonObject{{u"amount"_s, 100}});
    MoneyWrites::failed(sale, std::make_exception_ptr(ApiError(ApiError::Kind::ReceiveTimeout, u"x"_s)));
    EXPECT_TRUE(status->quitQuestion().contains(Localization::instance().t(u"sync_status.quit_in_doubt"_s)));
    MoneyWrites::succeeded(sale);
    // An import's upload in doubt is no sale: its words say to import the same file again.
    const MoneyAttempt upload = MoneyWrites::begin(MoneyWrites::uploadKeyPrefix + u"/data-import/contacts|f|d"_s, QJsonObject{});
    MoneyWrites::failed(upload, std::make_exception_ptr(ApiError(ApiError::Kind::ReceiveTimeout, u"x"_s)));
    EXPECT_TRUE(status->quitQuestion().contains(Localization::instance().t(u"sync_status.quit_import_in_doubt"_s)));
    EXPECT_FALSE(status->quitQuestion().contains(Localization::instance().t(u"sync_status.quit_in_doubt"_s)));
    MoneyWrites::succeeded(upload);

    ApiConfig::setServerUrl(server.baseUrl());
    platform->clock->advanceSecs(400); // past the row's back-off
    wait(controller->pushNow());
    EXPECT_FALSE(status->offline());
    ASSERT_TRUE(spinUntil([&] { return status->pendingCount() == 0; }));
    EXPECT_TRUE(status->quitQuestion().isEmpty());
}

// "Correct" opens the form of the refused record, on that record: a customer's and a
// supplier's in the contact form, a product's in the product form; a type without a
// form of its own offers none (it can still be retried or discarded).
struct FormCase {
    const char* name;
    const char* entityType;
    const char* insert;
    const char* path;
    const char* formType;
    const char* idProperty;
};

class StuckFormTest : public SyncStatusTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(StuckFormTest, CorrectOpensTheRefusedRecordsForm)
{
    const FormCase& p = GetParam();
    makeStatus();
    const qint64 id = exec(QString::fromLatin1(p.insert));
    queue(u"CREATE"_s, QString::fromLatin1(p.entityType), id, {{u"name"_s, u"Refused"_s}});
    standIn.inject({"POST", p.path, 422, QJsonObject{{u"message"_s, u"refused"_s}}});
    wait(controller->pushNow());
    ASSERT_TRUE(spinUntil([&] { return status->stuckItems().size() == 1; }));
    const QVariantMap item = status->stuckItems().constFirst().toMap();
    EXPECT_EQ(item.value(u"localId"_s).toLongLong(), id);
    EXPECT_EQ(item.value(u"formType"_s).toString(), QString::fromLatin1(p.formType));
    const QVariantMap props = item.value(u"formProps"_s).toMap();
    if (*p.idProperty)
        EXPECT_EQ(props, (QVariantMap{{QString::fromLatin1(p.idProperty), id}}));
    else
        EXPECT_TRUE(props.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Types, StuckFormTest,
    ::testing::Values(
        FormCase{"Customer", "Customer", "INSERT INTO customers (name) VALUES ('Karim')", "/accounting/contacts",
            "AddContactScreen", "contactId"},
        FormCase{"Supplier", "Customer", "INSERT INTO customers (name, contact_type) VALUES ('Mills', 'supplier')",
            "/accounting/contacts", "AddContactScreen", "contactId"},
        FormCase{"Product", "Product", "INSERT INTO products (name) VALUES ('Salt')", "/inventory/products",
            "DesktopProductFormScreen", "editId"},
        FormCase{"Warehouse", "Warehouse", "INSERT INTO warehouses (name) VALUES ('Back room')", "/inventory/warehouses",
            "", ""}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// The rows that will not go are rows of one file: once the connection has moved to
// another company's file (a sign-in, a switch), none of them is offered any more, to be
// corrected (its form would open the record of that local number in the other file) or
// discarded, until a run reads the stuck rows of the file now open.
TEST_F(SyncStatusTest, TheRowsThatWillNotGoLeaveWithTheFileTheyAreIn)
{
    makeStatus();
    const qint64 customer = exec(u"INSERT INTO customers (name) VALUES ('Karim')"_s);
    queue(u"CREATE"_s, u"Customer"_s, customer, {{u"name"_s, u"Karim"_s}});
    standIn.inject({"POST", "/accounting/contacts", 422, QJsonObject{{u"message"_s, u"phone missing"_s}}});
    wait(controller->pushNow());
    ASSERT_EQ(status->stuckItems().size(), 1);
    ASSERT_EQ(status->failedCount(), 1);
    const QString left = db->filePath();

    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"other-shop"_s}; });
    ASSERT_TRUE(wait(db->followPlannedFile()));
    ASSERT_NE(db->filePath(), left);
    EXPECT_TRUE(status->stuckItems().isEmpty());
    EXPECT_EQ(status->failedCount(), 0);
    EXPECT_TRUE(controller->stuckRows().isEmpty());

    // A run in the file now open finds nothing stuck there.
    wait(controller->pushNow());
    EXPECT_TRUE(status->stuckItems().isEmpty());
}

TEST_F(SyncStatusTest, SetAsideRowsArePutBackOnceWithoutDoubles)
{
    seeded(standIn.headSeq());
    // The database is the company's: a file that names no company is not put back with it.
    wait(db->run([](DbConnection& c) { DbSeeds::writeScopeKey(c, u"shop-a"_s); }));
    const qint64 refused = exec(u"INSERT INTO products (name) VALUES ('Refused')"_s);
    const qint64 row = queue(u"CREATE"_s, u"Product"_s, refused, {{u"name"_s, u"Refused"_s}});
    const QString requestId = outboxRow(row).clientRequestId.value_or(QString());
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = 5 WHERE id = ?"_s, {row});
    standIn.logReset();
    ASSERT_EQ(pull().message, std::nullopt);
    ASSERT_EQ(rowsOf(u"sync_queues"_s), 0);

    makeStatus();
    const QString file = DeviceRowsAside::latestFile(db->filePath());
    ASSERT_FALSE(file.isEmpty());
    // (the files are read on the worker)
    ASSERT_TRUE(spinUntil([&] { return status->setAsideFile() == QFileInfo(file).fileName(); }));
    EXPECT_TRUE(status->needsAttention());

    // A copy of the file, to show that rows already queued are not queued twice.
    ASSERT_TRUE(QFile::copy(file, file + u".copy"_s));
    QSignalSpy requeued(status.get(), &SyncStatusController::requeued);
    status->requeueSetAside();
    ASSERT_TRUE(requeued.wait(30000));
    EXPECT_EQ(requeued.at(0).at(0).toInt(), 1);
    // The row is back with its record, and it goes: the server makes the record once.
    ASSERT_TRUE(spinUntil([&] { return !controller->isSyncing() && standIn.records("/inventory/products").size() == 1; }));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_TRUE(spinUntil([&] { return status->setAsideFile().isEmpty(); }));
    EXPECT_EQ(wait(db->run([f = file + u".copy"_s](DbConnection& c) { return DeviceRowsAside::requeue(c, f); })), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE client_request_id = ?"_s, {requestId}), 1);
    EXPECT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(rowsOf(u"products WHERE name = 'Refused'"_s), 1);
}

// The set-aside files offered are those beside the open file: once the connection has
// moved to another company's file, the files of the company left are no longer listed
// for the next one, nor put back.
TEST_F(SyncStatusTest, SetAsideFilesOfACompanyLeftAreNotOfferedToTheNextOne)
{
    seeded(standIn.headSeq());
    wait(db->run([](DbConnection& c) { DbSeeds::writeScopeKey(c, u"shop-a"_s); }));
    const qint64 refused = exec(u"INSERT INTO products (name) VALUES ('Refused')"_s);
    const qint64 row = queue(u"CREATE"_s, u"Product"_s, refused, {{u"name"_s, u"Refused"_s}});
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = 5 WHERE id = ?"_s, {row});
    standIn.logReset();
    ASSERT_EQ(pull().message, std::nullopt);
    makeStatus();
    const QString file = DeviceRowsAside::latestFile(db->filePath());
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return status->setAsideFile() == QFileInfo(file).fileName(); }));

    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"other-shop"_s}; });
    ASSERT_TRUE(wait(db->followPlannedFile()));
    EXPECT_TRUE(spinUntil([&] { return status->setAsideFile().isEmpty(); })) << "listed: " << status->setAsideFile().toStdString();
    EXPECT_FALSE(status->summary().contains(QFileInfo(file).fileName()));
    QSignalSpy requeued(status.get(), &SyncStatusController::requeued);
    status->requeueSetAside();
    spinFor(200);
    EXPECT_TRUE(requeued.isEmpty()) << "put back: " << requeued.at(0).at(0).toInt();
    EXPECT_EQ(rowsOf(u"sync_queues"_s), 0);
    EXPECT_TRUE(QFile::exists(file)) << "the file stays for its own company";
}

} // namespace sync_status_test
} // namespace brovan::test
