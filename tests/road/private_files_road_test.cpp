// What a session with the demo company leaves on disk, in the program's own folders
// (a temporary tree stands for the user's home): files the owner's alone in folders the
// owner's alone, and no password, sign-in token, customer's phone or supplier's BIN in
// clear in any file but the encrypted database.
#include "road/demo_server_process.h"

#include "core/attachments/attachments_api.h"
#include "core/auth/auth_service.h"
#include "core/database/company_store.h"
#include "core/export/report_exporter.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "features/accounting/data/report_fetch.h"
#include "features/ai/data/ai_settings_repository.h"
#include "features/auth/providers/sign_in_flow.h"
#include "features/inventory/data/product_repository.h"
#include "features/sales/data/held_carts_store.h"
#include "support/demo_company.h"
#include "support/file_modes.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace brovan {
namespace demo_road_test {

class PrivateFilesRoad : public DemoRoad {
protected:
    void SetUp() override
    {
        // The preference file where the program keeps it, as at a real start.
        ASSERT_TRUE(platform.directories().ensureExist());
        Platform::setPreferences(
            std::make_shared<IniPreferences>(QDir(platform.directories().config()).filePath(u"preferences.ini"_s)));
        MoneyWrites::restartForTests();
        DemoRoad::SetUp();
    }
    void TearDown() override
    {
        DemoRoad::TearDown();
        MoneyWrites::restartForTests();
    }
    static bool encryptedDatabaseFile(const QString& path)
    {
        const QString name = QFileInfo(path).fileName();
        for (const QString& end : {u".sqlite"_s, u".sqlite-wal"_s, u".sqlite-shm"_s, u".sqlite-journal"_s})
            if (name.endsWith(end))
                return true;
        return false;
    }
};

TEST_F(PrivateFilesRoad, ADemoSessionLeavesPrivateFilesAndNoSecretsInClear)
{
    const QString password = QString::fromLatin1(DemoCompany::ownerPassword);
    wait(AuthService::login(QString::fromLatin1(DemoCompany::ownerEmail), password));
    ASSERT_TRUE(TokenStore::instance().loggedIn());
    wait(SignInFlow::enterApp(std::nullopt));
    ASSERT_TRUE(spinUntil([&] { return scalar(u"SELECT COUNT(*) FROM customers"_s).toInt() > 0; }, 20000));
    const QString token = TokenStore::accessToken().value_or(QString());
    ASSERT_FALSE(token.isEmpty());
    const QString phone
        = scalar(u"SELECT phone FROM customers WHERE contact_type = 'customer' AND length(phone) > 6 LIMIT 1"_s).toString();
    const QString supplier = scalar(u"SELECT name FROM customers WHERE contact_type = 'supplier' LIMIT 1"_s).toString();
    const QString bin = u"BIN-5522019"_s;
    ASSERT_FALSE(phone.isEmpty());

    // A reset with a row only this device has: the row is set aside in a file. It comes
    // first: a reset forgets the company's kept values, and those below must still be
    // there when the files are read.
    platform.connectivity->setOnline(false);
    wait(ProductRepository(databaseProvider()).createProduct(QJsonObject{{u"name"_s, u"খেজুর গুড়"_s}, {u"salePrice"_s, 180}}));
    const auto aside = wait(databaseProvider().resetSettingAside(std::nullopt));
    ASSERT_TRUE(aside.has_value());
    EXPECT_TRUE(QFile::exists(aside->path));
    platform.connectivity->setOnline(true);

    // A sale held at the counter, and one whose answer was lost (in doubt).
    HeldCart cart;
    cart.key = HeldCartsStore::newKey();
    cart.createdAt = Platform::clock().now();
    cart.customerName = phone;
    cart.items.push_back({1, u"চাল"_s, 2, 75, 0});
    HeldCartsStore::hold(cart);
    const MoneyAttempt sale
        = MoneyWrites::begin(u"counter-sale|cart"_s, QJsonObject{{u"customerPhone"_s, phone}, {u"total"_s, 150}});
    MoneyWrites::failed(sale, std::make_exception_ptr(ApiError(ApiError::Kind::ReceiveTimeout, u"lost"_s)));
    // A report from the server, kept for the times it cannot answer, and a supplier's
    // figures kept beside it.
    EXPECT_EQ(wait(fetchReport(u"/accounting/reports/trial-balance"_s, u"report_cache_tb"_s)).source, ReportSource::Live);
    // The sales register names the customers and the invoice numbers: its copy is kept
    // as the report screen keeps it.
    const ReportResult salesCopy
        = wait(fetchReport(u"/accounting/reports/sales-register"_s, u"report_cache_sales_register"_s));
    ASSERT_EQ(salesCopy.source, ReportSource::Live);
    ASSERT_TRUE(salesCopy.data.has_value());
    const QJsonArray salesRows = salesCopy.data->value(u"rows"_s).toArray();
    ASSERT_FALSE(salesRows.isEmpty());
    const QString buyer = salesRows.first().toObject().value(u"party"_s).toString();
    const QString invoiceNumber = salesRows.first().toObject().value(u"invoiceNumber"_s).toString();
    ASSERT_FALSE(buyer.isEmpty());
    ASSERT_FALSE(invoiceNumber.isEmpty());
    // What the assistant recorded, with whom.
    AiSettingsRepository::logActivity(u"post_customer_collection"_s, u"500 taka from "_s + phone);
    companyStore().setString(ReportCache::storeKey(u"report_cache_vendors"_s),
        QString::fromUtf8(QJsonDocument(QJsonObject{{u"vendor"_s, supplier}, {u"bin"_s, bin}}).toJson()));

    // An export saved where the user chose (outside the program's folders).
    QTemporaryDir chosen;
    platform.dialogs->answers << chosen.filePath(u"customers.csv"_s);
    const QString saved = wait(ReportExporter::instance().shareBytes((u"name,phone\nA,"_s + phone).toUtf8(), u"customers.csv"_s));
    EXPECT_TRUE(QFile::exists(saved));

    // An attachment sent and opened again: its copy waits in the program's folder.
    QTemporaryDir source;
    const QString picked = source.filePath(u"receipt.pdf"_s);
    {
        QFile f(picked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n% a receipt\n%%EOF\n");
    }
    const AttachmentItem item = wait(AttachmentsApi::instance().upload(u"expense"_s, u"1"_s, picked));
    const QString copy = wait(AttachmentsApi::instance().download(item));
    EXPECT_TRUE(QFile::exists(copy));

    wait(databaseProvider().run([](DbConnection&) { }));
    // What is looked for below is still kept when the files are read.
    EXPECT_EQ(HeldCartsStore::load().carts.size(), 1u);
    EXPECT_TRUE(MoneyWrites::inDoubt(u"counter-sale|cart"_s));
    EXPECT_TRUE(companyStore().contains(ReportCache::storeKey(u"report_cache_sales_register"_s)));
    EXPECT_EQ(AiSettingsRepository::getActivityLog().size(), 1);

    // Every file and folder the session left.
    const QString root = platform.root();
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    EXPECT_TRUE(files.contains(QDir(platform.directories().config()).filePath(u"preferences.ini"_s))) << files.join(u'\n').toStdString();
    EXPECT_TRUE(files.contains(aside->path));
    EXPECT_TRUE(files.contains(copy));
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const QString& f) { return encryptedDatabaseFile(f); }));
    // The temporary folder stands for the system's, whose mode is not the program's.
    QStringList open = openToOthers(root);
    open.removeIf([&](const QString& line) { return line.startsWith(platform.directories().temporary() + u' '); });
    EXPECT_TRUE(open.isEmpty()) << open.join(u'\n').toStdString();

    for (const QString& file : files) {
        if (encryptedDatabaseFile(file))
            continue;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray bytes = f.readAll();
        for (const QString& secret : {password, token, phone, bin, supplier, buyer, invoiceNumber})
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << secret.toStdString() << " in clear in " << file.toStdString();
    }
}

} // namespace demo_road_test
} // namespace brovan
