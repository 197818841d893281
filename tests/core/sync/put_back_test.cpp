// Rows a reset set aside and the user puts back: they find their records again (a
// customer made here with its credit invoice and lines, a stock adjustment, two edits of
// one record), every file of the company is shown with what it holds in words and goes
// back whole (to-dos included), a file of another company is never offered, and a file
// that names no company is shown apart and goes back only when asked for by itself.

#include "core/database/db_seeds.h"
#include "core/database/device_rows_aside.h"
#include "core/l10n/localization.h"
#include "core/sync/pull/stock_level_pull.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/status/sync_status_controller.h"
#include "features/contacts/data/contact_repository.h"
#include "features/inventory/data/stock_repository.h"
#include "features/purchases/data/grn_repository.h"
#include "pull_test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace put_back_test {

class PutBackTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        // While the server refuses every write, nothing can go, so the reset sets it aside.
        standIn.setFaultPlan([this](const RecordedRequest& r, const std::string&) {
            using D = SyncStandIn::FaultDecision;
            if (m_refusing && r.method != "GET" && r.path.find("/sync/") == std::string::npos)
                return D{D::Kind::Status, 422, QJsonObject{{u"message"_s, u"closed for the night"_s}}, 0};
            return D{};
        });
    }
    // Pushes while refused, then the server resets: the unsent rows are set aside.
    void resetSettingAside()
    {
        push();
        standIn.logReset();
        ASSERT_EQ(pull().message, std::nullopt);
        ASSERT_EQ(rowsOf(u"sync_queues"_s), 0);
    }
    QString fileOf()
    {
        const auto files = wait(db->run([path = db->filePath()](DbConnection& c) { return DeviceRowsAside::files(c, path); }));
        return files.empty() ? QString() : files.back().path;
    }
    int putBack(const QString& file)
    {
        return wait(db->run([file](DbConnection& c) { return DeviceRowsAside::requeue(c, file); }));
    }
    // Shop A's database with a product CREATE the server refuses and rows of this device's
    // own (the statements given), reset: the file that holds them.
    QString setAsideOfShopA(const QStringList& ownRows)
    {
        seeded(standIn.headSeq());
        wait(db->run([](DbConnection& c) { DbSeeds::writeScopeKey(c, u"shop-a"_s); }));
        for (const QString& sql : ownRows)
            exec(sql);
        const qint64 p = exec(u"INSERT INTO products (name) VALUES ('Refused')"_s);
        queue(u"CREATE"_s, u"Product"_s, p, {{u"name"_s, u"Refused"_s}});
        resetSettingAside();
        return fileOf();
    }
    std::atomic<bool> m_refusing{true};
};

// Before: the put-back rows had no local ids, so the invoice reached the server with no
// contact and no line products, the adjustment held back every product's stock, and the
// two edits of one record lost their order.
TEST_F(PutBackTest, PutBackRowsFindTheirRecordsLinesAndOrderAgain)
{
    seeded(standIn.headSeq());
    standIn.seedWrite("/inventory/products", "p-1", QJsonObject{{u"name"_s, u"Tea"_s}, {u"salePrice"_s, 10}});
    standIn.seedWrite("/inventory/products", "p-2", QJsonObject{{u"name"_s, u"Salt"_s}, {u"salePrice"_s, 5}});
    m_refusing = false;
    ASSERT_EQ(pull().message, std::nullopt);
    m_refusing = true;
    const qint64 tea = scalar(u"SELECT id FROM products WHERE remote_id = 'p-1'"_s).toLongLong();
    const qint64 salt = scalar(u"SELECT id FROM products WHERE remote_id = 'p-2'"_s).toLongLong();
    ASSERT_GT(tea, 0);

    NewContact n;
    n.name = u"Rahim Store"_s;
    n.phone = u"0171"_s;
    const qint64 customer = wait(ContactService(ContactRepository(*db)).addContact(n));
    const qint64 sugar = wait(db->transaction([](DbConnection& c) {
        c.execute(u"INSERT INTO products (name, sale_price) VALUES ('Sugar', 80)"_s);
        const qint64 id = c.lastInsertRowId();
        SyncHelpers::enqueueCreate(c, u"Product"_s, id, {{u"name"_s, u"Sugar"_s}, {u"salePrice"_s, 80}});
        return id;
    }));
    wait(db->transaction([customer, tea, sugar](DbConnection& c) {
        c.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total) VALUES ('INV-1', ?, 900, 900)"_s,
            {customer});
        const qint64 invoice = c.lastInsertRowId();
        QJsonArray items;
        for (const auto& [product, name, price] : {std::tuple{tea, u"Tea"_s, 100.0}, std::tuple{sugar, u"Sugar"_s, 800.0}}) {
            c.execute(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
                      u"VALUES (?, ?, ?, 1, ?, ?)"_s,
                {invoice, product, name, price, price});
            items.append(QJsonObject{{u"description"_s, name}, {u"quantity"_s, 1}, {u"unitPrice"_s, price},
                {u"productId"_s, QJsonValue::Null}});
        }
        QJsonObject payload = SyncHelpers::documentPayloadHead(c, std::nullopt, customer);
        payload.insert(u"invoiceNumber"_s, u"INV-1"_s);
        payload.insert(u"totalAmount"_s, 900);
        payload.insert(u"items"_s, items);
        SyncHelpers::enqueueCreate(c, u"Invoice"_s, invoice, payload);
    }));
    wait(db->transaction([tea](DbConnection& c) {
        StockRepository::createAdjustmentWithItems(c, StockAdjustmentsCompanion::insert(u"AD-1"_s, u"correction"_s),
            {StockAdjustmentItemsCompanion::insert(0, tea, u"Tea"_s, 0, 4, u"increase"_s)});
    }));
    queue(u"UPDATE"_s, u"Product"_s, salt, {{u"remoteId"_s, u"p-2"_s}, {u"name"_s, u"Salt (old)"_s}});
    queue(u"UPDATE"_s, u"Product"_s, salt, {{u"remoteId"_s, u"p-2"_s}, {u"name"_s, u"Salt (new)"_s}});

    resetSettingAside();
    const QString file = fileOf();
    ASSERT_FALSE(file.isEmpty());
    m_refusing = false;
    ASSERT_GT(putBack(file), 0);

    // Only the products the put-back rows move are held back from the stock pull.
    const auto held = wait(db->run([](DbConnection& c) { return StockLevelPull::heldProducts(c); }));
    ASSERT_TRUE(held.has_value());
    // (the invoice moves tea and sugar, the adjustment tea; salt's edits move nothing)
    const qint64 teaNow = scalar(u"SELECT id FROM products WHERE remote_id = 'p-1'"_s).toLongLong();
    const qint64 sugarNow = scalar(u"SELECT id FROM products WHERE name = 'Sugar'"_s).toLongLong();
    EXPECT_EQ(*held, (QSet<qint64>{teaNow, sugarNow}));

    push();
    push();
    EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s), 0);
    const auto contacts = standIn.records("/accounting/contacts");
    ASSERT_EQ(contacts.size(), 1u);
    const auto invoices = standIn.records("/accounting/invoices");
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(invoices[0].body.value(u"contactId"_s).toString(), QString::fromStdString(contacts[0].id));
    const QJsonArray lines = invoices[0].body.value(u"items"_s).toArray();
    ASSERT_EQ(lines.size(), 2);
    std::vector<std::string> sugarOnServer;
    for (const auto& r : standIn.records("/inventory/products"))
        if (r.body.value(u"name"_s).toString() == u"Sugar"_s)
            sugarOnServer.push_back(r.id);
    ASSERT_EQ(sugarOnServer.size(), 1u);
    EXPECT_EQ(lines[0].toObject().value(u"productId"_s).toString(), u"p-1"_s);
    EXPECT_EQ(lines[1].toObject().value(u"productId"_s).toString(), QString::fromStdString(sugarOnServer[0]));
    const auto adjustments = standIn.records("/inventory/stock-adjustments");
    ASSERT_EQ(adjustments.size(), 1u);
    EXPECT_EQ(adjustments[0].body.value(u"items"_s).toArray().at(0).toObject().value(u"productId"_s).toString(), u"p-1"_s);
    EXPECT_EQ(standIn.rows("products").at("p-2").value(u"name"_s).toString(), u"Salt (new)"_s);
    // The records are here once each, tied to their server ids.
    EXPECT_EQ(count(u"SELECT count(*) FROM customers WHERE name = 'Rahim Store' AND remote_id <> ''"_s), 1);
    EXPECT_EQ(count(u"SELECT count(*) FROM invoice_items i JOIN invoices v ON v.id = i.invoice_id WHERE v.invoice_number = 'INV-1'"_s), 2);
}

// An edit set aside of a record deleted here stays out when the file goes back, whether
// the delete went with the file (it was queued behind the edit) or was made since (the
// record came home with the pull and was deleted); the record is not brought back from
// the file either. (Before: the edit went back with no record here, went first, was
// refused, and stayed listed for ever with nothing to open and correct.) An edit of a
// record still here goes back as before.
TEST_F(PutBackTest, AnEditOfARecordDeletedHereStaysOutOfThePutBack)
{
    seeded(standIn.headSeq());
    standIn.seedWrite("/inventory/products", "p-1", QJsonObject{{u"name"_s, u"Tea"_s}, {u"salePrice"_s, 10}});
    standIn.seedWrite("/inventory/products", "p-2", QJsonObject{{u"name"_s, u"Salt"_s}, {u"salePrice"_s, 5}});
    standIn.seedWrite("/inventory/products", "p-3", QJsonObject{{u"name"_s, u"Oil"_s}, {u"salePrice"_s, 90}});
    m_refusing = false;
    ASSERT_EQ(pull().message, std::nullopt);
    m_refusing = true;
    const auto idOf = [&](const QString& remote) {
        return scalar(u"SELECT id FROM products WHERE remote_id = ?"_s, {remote}).toLongLong();
    };
    const auto deleteHere = [&](const QString& remote) {
        wait(db->transaction([id = idOf(remote), remote](DbConnection& c) {
            c.execute(u"DELETE FROM products WHERE id = ?"_s, {id});
            SyncHelpers::enqueueDelete(c, u"Product"_s, id, {{u"remoteId"_s, remote}});
        }));
    };
    for (const auto& [remote, price] : {std::pair{u"p-1"_s, -1}, std::pair{u"p-2"_s, 6}, std::pair{u"p-3"_s, -1}})
        queue(u"UPDATE"_s, u"Product"_s, idOf(remote), {{u"remoteId"_s, remote}, {u"salePrice"_s, price}});
    deleteHere(u"p-1"_s);
    resetSettingAside();
    const QString file = fileOf();
    ASSERT_FALSE(file.isEmpty());
    m_refusing = false;
    // Oil came back with the pull; the user deletes it here and the delete goes.
    deleteHere(u"p-3"_s);
    push();
    ASSERT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s), 0);

    // Tea's delete and Salt's edit go back; the edits of Tea and Oil stay out.
    EXPECT_EQ(putBack(file), 2);
    EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0 AND operation = 'UPDATE'"_s), 1);
    EXPECT_TRUE(scalar(u"SELECT payload FROM sync_queues WHERE is_synced = 0 AND operation = 'UPDATE'"_s).toString().contains(u"p-2"_s));
    EXPECT_EQ(count(u"SELECT count(*) FROM products WHERE remote_id = 'p-3'"_s), 0);
    push();
    EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s), 0);
    EXPECT_TRUE(wait(service->stuckRows()).empty());
    EXPECT_EQ(standIn.rows("products").count("p-1"), 0u);
    EXPECT_EQ(standIn.rows("products").at("p-2").value(u"sale_price"_s).toDouble(), 6);
}

// A goods received note put back after its products were deleted here: the line of a
// product the server knew names it by that server id (as its queued DELETE does), the
// line of a product the server never knew (a free sample here) is left out, as for a note
// written before such a product was deleted. (Before: both lines went with no product.)
TEST_F(PutBackTest, APutBackNoteNamesEveryLineByAServerIdOrLeavesItOut)
{
    seeded(standIn.headSeq());
    standIn.seedWrite("/inventory/products", "p-1", QJsonObject{{u"name"_s, u"Tea"_s}, {u"salePrice"_s, 10}});
    m_refusing = false;
    ASSERT_EQ(pull().message, std::nullopt);
    m_refusing = true;
    const qint64 tea = scalar(u"SELECT id FROM products WHERE remote_id = 'p-1'"_s).toLongLong();
    ASSERT_GT(tea, 0);
    const qint64 ghost = exec(u"INSERT INTO products (name, track_inventory) VALUES ('Ghost', 1)"_s);
    const qint64 vendor = exec(u"INSERT INTO customers (name, contact_type, remote_id) VALUES ('K', 'supplier', 'srv-k')"_s);
    wait(GrnService(GrnRepository(*db)).createGrn({GrnCartItem::make(tea, u"Tea"_s, 5), GrnCartItem::make(ghost, u"Ghost"_s, 0)}, vendor));
    resetSettingAside();
    const QString file = fileOf();
    ASSERT_FALSE(file.isEmpty());
    m_refusing = false;

    const qint64 teaNow = scalar(u"SELECT id FROM products WHERE remote_id = 'p-1'"_s).toLongLong();
    wait(db->transaction([teaNow](DbConnection& c) {
        c.execute(u"DELETE FROM products WHERE id = ?"_s, {teaNow});
        SyncHelpers::enqueueDelete(c, u"Product"_s, teaNow, {{u"remoteId"_s, u"p-1"_s}});
    }));
    exec(u"DELETE FROM products WHERE name = 'Ghost'"_s);
    push();
    ASSERT_GT(putBack(file), 0);
    push();
    push();
    const auto notes = standIn.records("/purchasing/grn");
    ASSERT_EQ(notes.size(), 1u);
    QStringList named;
    for (const QJsonValue& line : notes[0].body.value(u"items"_s).toArray())
        named << SyncHelpers::text(line.toObject().value(u"productId"_s));
    EXPECT_EQ(named, QStringList{u"p-1"_s}) << "a line of the note names no product";
}

// Every file of the company is listed with its counts in words and goes back whole; a
// file a reset wrote for another company's rows is not offered.
TEST_F(PutBackTest, EveryFileOfTheCompanyIsShownInWordsAndGoesBackWhole)
{
    seeded(standIn.headSeq());
    wait(db->run([](DbConnection& c) { DbSeeds::writeScopeKey(c, u"shop-a"_s); }));
    exec(u"INSERT INTO todos (title) VALUES ('Call the supplier')"_s);
    exec(u"INSERT INTO todos (title) VALUES ('Count the tea')"_s);
    const qint64 p = exec(u"INSERT INTO products (name) VALUES ('Refused')"_s);
    queue(u"CREATE"_s, u"Product"_s, p, {{u"name"_s, u"Refused"_s}});
    resetSettingAside();
    const QString file = fileOf();
    ASSERT_FALSE(file.isEmpty());

    const auto files = wait(db->run([path = db->filePath()](DbConnection& c) { return DeviceRowsAside::files(c, path); }));
    ASSERT_EQ(files.size(), 1u);
    Localization::instance().setLanguage(u"en"_s);
    EXPECT_EQ(SyncStatusController::setAsideWords(files[0].counts), u"1 unsent change, 2 to-dos"_s);
    Localization::instance().setLanguage(u"bn"_s);
    EXPECT_EQ(SyncStatusController::setAsideWords(files[0].counts), u"১টি না-পাঠানো পরিবর্তন, ২টি করণীয়"_s);
    Localization::instance().setLanguage(u"en"_s);

    // The same database taken over by another company offers it nothing.
    wait(db->run([](DbConnection& c) { DbSeeds::writeScopeKey(c, u"shop-b"_s); }));
    EXPECT_TRUE(wait(db->run([path = db->filePath()](DbConnection& c) { return DeviceRowsAside::files(c, path); })).empty());
    wait(db->run([](DbConnection& c) { DbSeeds::writeScopeKey(c, u"shop-a"_s); }));

    m_refusing = false;
    EXPECT_EQ(putBack(file), 3);
    EXPECT_EQ(rowsOf(u"todos"_s), 2);
    EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s), 1);
    EXPECT_TRUE(fileOf().isEmpty());
}

// The files are offered oldest first and the newest is the latest, however they were
// named: a second file set aside in the same second as another comes after it, a file
// set aside after the machine's time zone changed comes after the ones before, and a
// file named as before (the local time, "-2" for the second of a second) keeps its place.
TEST_F(PutBackTest, SetAsideFilesGoInTheOrderTheyWereSetAside)
{
    seeded(standIn.headSeq());
    wait(db->run([](DbConnection& c) { DbSeeds::writeScopeKey(c, u"shop-a"_s); }));
    const QTimeZone dhaka("Asia/Dhaka");
    ASSERT_TRUE(dhaka.isValid());
    // Each copy holds one more to-do than the one before: its count tells which it is.
    const auto setAside = [&](const QDateTime& now) {
        exec(u"INSERT INTO todos (title) VALUES ('Count the tea')"_s);
        const auto aside = wait(db->run([now](DbConnection& c) { return DeviceRowsAside::copy(c, now); }));
        EXPECT_TRUE(aside.has_value());
        return aside ? aside->path : QString();
    };
    const QDateTime noon(QDate(2026, 12, 21), QTime(12, 0, 5), dhaka);
    // Named as the program named them before: the machine's local time.
    const QString old1 = setAside(noon.addSecs(-3600));
    const QString old2 = setAside(noon.addSecs(-3600));
    const QDir dir = QFileInfo(db->filePath()).absoluteDir();
    const QString base = QFileInfo(db->filePath()).fileName() + DeviceRowsAside::fileInfix
        + noon.addSecs(-3600).toLocalTime().toString(u"yyyyMMdd-HHmmss"_s);
    for (const auto& [from, to] : {std::pair{old1, dir.filePath(base + u".sqlite"_s)}, std::pair{old2, dir.filePath(base + u"-2.sqlite"_s)}})
        if (QFileInfo(from).absoluteFilePath() != QFileInfo(to).absoluteFilePath())
            ASSERT_TRUE(QFile::rename(from, to)) << to.toStdString();
    setAside(noon);
    setAside(noon);
    // The machine's zone moved to UTC: 06:30 there is 12:30 in Dhaka, after the others.
    setAside(noon.addSecs(1800).toTimeZone(QTimeZone::utc()));

    const auto files = wait(db->run([path = db->filePath()](DbConnection& c) { return DeviceRowsAside::files(c, path); }));
    std::vector<int> held;
    for (const SetAsideRows& f : files)
        held.push_back(f.counts.value(u"todos"_s));
    EXPECT_EQ(held, (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(DeviceRowsAside::latestFile(db->filePath()), files.back().path);
}

// A file that does not name its company (the database had none when it was written, as
// files from before files named it) may be another company's: it is listed as of no
// known company, "put all of it back" leaves it, and it goes back only by itself.
TEST_F(PutBackTest, AFileOfNoKnownCompanyIsShownApartAndNeverPutBackWithTheCompanysFiles)
{
    seeded(standIn.headSeq());
    exec(u"INSERT INTO todos (title) VALUES ('Whose is this')"_s);
    resetSettingAside();
    platform->clock->advanceSecs(60); // the next file is stamped later
    wait(db->run([](DbConnection& c) { DbSeeds::writeScopeKey(c, u"shop-b"_s); }));
    const qint64 p = exec(u"INSERT INTO products (name) VALUES ('Refused')"_s);
    queue(u"CREATE"_s, u"Product"_s, p, {{u"name"_s, u"Refused"_s}});
    resetSettingAside();

    const auto files = wait(db->run([path = db->filePath()](DbConnection& c) { return DeviceRowsAside::files(c, path); }));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].company, std::nullopt);
    EXPECT_EQ(files[0].counts.value(u"todos"_s), 1);
    EXPECT_EQ(files[1].company, u"shop-b"_s);
    const QString unknown = QFileInfo(files[0].path).fileName();

    SyncController controller([this]() -> SyncService& { return *service; });
    SyncStatusController status([&]() -> SyncController& { return controller; }, [this]() -> SyncService& { return *service; },
        [] { return true; });
    ASSERT_TRUE(spinUntil([&] { return status.setAsideFiles().size() == 2; }));
    EXPECT_TRUE(status.setAsideFiles()[0].toMap().value(u"unknownCompany"_s).toBool());
    EXPECT_FALSE(status.setAsideFiles()[1].toMap().value(u"unknownCompany"_s).toBool());

    m_refusing = false;
    QSignalSpy requeued(&status, &SyncStatusController::requeued);
    status.requeueSetAside();
    ASSERT_TRUE(requeued.wait(30000));
    EXPECT_EQ(requeued.at(0).at(0).toInt(), 1);
    EXPECT_EQ(rowsOf(u"todos"_s), 0);
    ASSERT_TRUE(spinUntil([&] { return status.setAsideFiles().size() == 1; }));
    EXPECT_TRUE(QFileInfo::exists(files[0].path));

    status.requeueUnknownFile(unknown);
    ASSERT_TRUE(requeued.wait(30000));
    EXPECT_EQ(requeued.at(1).at(0).toInt(), 1);
    EXPECT_EQ(rowsOf(u"todos WHERE title = 'Whose is this'"_s), 1);
    ASSERT_TRUE(spinUntil([&] { return status.setAsideFiles().isEmpty() && !controller.isSyncing(); }));
}

// A put-back cut off after its rows went in but before its file was renamed (the
// program closed or killed at that moment, or a rename the system refused): the file is
// still there under its name. It is neither offered again nor put back a second time,
// which would have doubled every to-do and draft it held.
TEST_F(PutBackTest, APutBackCutOffBeforeItsFileWasRenamedIsNotPutBackTwice)
{
    const QString file = setAsideOfShopA({u"INSERT INTO todos (title) VALUES ('Call the supplier')"_s,
        u"INSERT INTO quick_entry_drafts (entry_text) VALUES ('2 kg rice 180')"_s});
    ASSERT_FALSE(file.isEmpty());
    const QString copy = file + u".copy"_s;
    ASSERT_TRUE(QFile::copy(file, copy));

    m_refusing = false;
    EXPECT_EQ(putBack(file), 3);
    // As if the rename had not happened.
    QFile::remove(file + DeviceRowsAside::requeuedSuffix);
    ASSERT_TRUE(QFile::rename(copy, file));

    EXPECT_TRUE(fileOf().isEmpty()) << "offered again";
    EXPECT_EQ(putBack(file), 0);
    EXPECT_EQ(rowsOf(u"todos"_s), 1);
    EXPECT_EQ(rowsOf(u"quick_entry_drafts"_s), 1);
    EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s), 1);
}

// A file that names another company is never put back into this database, also when
// asked for by its path (a list read before a switch of company): its rows are that
// company's. It stays where it is for its own company.
TEST_F(PutBackTest, AFileOfAnotherCompanyIsNeverPutBackIntoThisDatabase)
{
    const QString file = setAsideOfShopA({u"INSERT INTO todos (title) VALUES ('Shop A only')"_s});
    ASSERT_FALSE(file.isEmpty());

    wait(db->run([](DbConnection& c) { DbSeeds::writeScopeKey(c, u"shop-b"_s); }));
    m_refusing = false;
    EXPECT_EQ(putBack(file), 0);
    EXPECT_EQ(rowsOf(u"todos"_s), 0);
    EXPECT_TRUE(QFileInfo::exists(file));

    wait(db->run([](DbConnection& c) { DbSeeds::writeScopeKey(c, u"shop-a"_s); }));
    EXPECT_EQ(fileOf(), file);
    EXPECT_EQ(putBack(file), 2);
    EXPECT_EQ(rowsOf(u"todos"_s), 1);
}

} // namespace put_back_test
} // namespace brovan::test
