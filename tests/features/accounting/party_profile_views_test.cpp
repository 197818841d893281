// The customer's and the supplier's page as they render over a real file: every tab
// without a QML warning, the header's buttons by the phone, and the statement shared as
// an A4 PDF of its lines that carries its text (a Bengali name, thirty lines). With
// BROVAN_SNAPSHOT_DIR set, the pages and the PDF are also kept there (under xvfb-run).
#include "features/accounting/ledger_test_env.h"

#include "core/l10n/localization.h"
#include "features/accounting/providers/finance_online_providers.h"
#include "features/accounting/providers/party_profile_controller.h"
#include "platform/file_dialogs.h"
#include "support/language_scope.h"
#include "support/pdf_readback.h"
#include "support/qml_harness.h"

#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace party_profile_views_test {

// Holds one page under test at a time. A test inserts its rows, calls open() with the contact's
// map, takes the controller from the page, then waits for the ledger before checking items.
// TearDown releases what open() built.
class PartyProfileViews : public LedgerTest {
protected:
    // Without BROVAN_SNAPSHOT_LANG, language stays empty and the test runs in whatever language is
    // already set.
    void SetUp() override
    {
        LedgerTest::SetUp();
        FinanceOnlineProviders::resetForTests();
        if (const QString lang = qEnvironmentVariable("BROVAN_SNAPSHOT_LANG"); !lang.isEmpty())
            language.emplace(lang);
    }
    void TearDown() override
    {
        // The page goes before the window that shows it, and both go before the engine that runs
        // their QML. Leaving this to the members' destructors would be too late: they run after
        // LedgerTest::TearDown, so the page would outlive the base fixture's teardown.
        view.reset();
        window.reset();
        engine.reset();
        language.reset();
        FinanceOnlineProviders::resetForTests();
        LedgerTest::TearDown();
    }
    // The id must exist, because at(0) needs a row. The map goes through the row's JSON form, so
    // the page gets its contact by field names.
    QVariantMap contactRow(qint64 id)
    {
        const auto rows = wait(database->select(database->customers(), u"WHERE id = ?"_s, {id}));
        return rows.at(0).toJson().toVariantMap();
    }
    // Call it once per test, since a second call would replace the engine under a living page. The
    // returned pointer is borrowed; view keeps ownership. Load problems are recorded without
    // stopping, and a root that is no QQuickItem gives null, which controllerOf passes on to the
    // test's ASSERT.
    QQuickItem* open(const QString& type, const QVariantMap& contact)
    {
        engine = makeEngine();
        window = makeProgramWindow(*engine);
        QmlLoad load = loadQml(*engine, moduleQmlFile(type), {{u"contact"_s, contact}});
        EXPECT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        view = std::move(load.object);
        auto* item = qobject_cast<QQuickItem*>(view.get());
        if (!item)
            return nullptr;
        // This sets only the visual parent, which is what makes the item render in the window. It
        // does not hand over ownership.
        item->setParentItem(window->contentItem());
        item->setSize({1280, 860});
        window->resize(1280, 860);
        window->show();
        spinFor(100);
        return item;
    }
    PartyProfileController* controllerOf(QQuickItem* page)
    {
        return page ? page->findChild<PartyProfileController*>(u"profileController"_s) : nullptr;
    }
    // The extra 400 ms is spent only when pictures are wanted. The language in the file name keeps
    // runs in different languages from overwriting each other.
    void snapshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("BROVAN_SNAPSHOT_DIR");
        if (dir.isEmpty())
            return;
        spinFor(400);
        window->grabWindow().save(dir + u'/' + name + u'-' + Localization::instance().language() + u".png"_s);
    }
    std::optional<LanguageScope> language;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;
};

TEST_F(PartyProfileViews, CustomerPageTabsAndTheStatementPdf)
{
    // The phone number is what the call and WhatsApp checks below depend on.
    const qint64 id = exec(u"INSERT INTO customers (name, contact_type, opening_balance, phone, area_zone, collection_day, created_at) "
                           "VALUES ('মেসার্স হাসান এন্টারপ্রাইজ', 'customer', 3500, '01819-445566', 'চকবাজার', 'sunday', ?)"_s,
        {QDateTime(QDate(2025, 1, 1), QTime(9, 0)).toSecsSinceEpoch()});
    // Invoices fall every fourth day from 2 January and payments from 4 January, so the two kinds
    // alternate in the ledger. The last invoice (i = 14) is INV-HS-7114 for 3660 on 27 February.
    for (int i = 0; i < 15; ++i)
        exec(u"INSERT INTO invoices (customer_id, invoice_number, sub_total, grand_total, paid_amount, status, created_at) "
             "VALUES (?, ?, ?, ?, 0, 'unpaid', ?)"_s,
            {id, u"INV-HS-%1"_s.arg(7100 + i), 1700 + 140 * i, 1700 + 140 * i,
                QDateTime(QDate(2025, 1, 2).addDays(4 * i), QTime(11, 0)).toSecsSinceEpoch()});
    for (int i = 0; i < 14; ++i)
        exec(u"INSERT INTO customer_payments (payment_no, customer_id, date, amount, payment_method, status) "
             "VALUES (?, ?, ?, ?, 'cash', 'confirmed')"_s,
            {u"RCV-HS-%1"_s.arg(3300 + i), id, QDateTime(QDate(2025, 1, 4).addDays(4 * i), QTime(15, 0)).toSecsSinceEpoch(),
                1200 + 150 * (i % 6)});

    QQuickItem* page = open(u"CustomerProfileScreen"_s, contactRow(id));
    PartyProfileController* ctl = controllerOf(page);
    ASSERT_TRUE(ctl);
    // 15 invoices and 14 payments make 29 lines; the opening balance of 3500 is the thirtieth. The
    // rows arrive after the page opens, hence the wait.
    ASSERT_TRUE(spinUntil([&] { return ctl->ledger()->rowCount() == 30; })) << ctl->ledger()->rowCount();
    EXPECT_TRUE(findVisibleItem(page, u"callButton"_s));
    EXPECT_TRUE(findVisibleItem(page, u"whatsAppButton"_s));
    EXPECT_TRUE(findVisibleItem(page, u"ledgerList"_s));
    snapshot(u"customer-profile-ledger"_s);
    ctl->setTab(1);
    spinFor(100);
    EXPECT_TRUE(findVisibleItem(page, u"documentsList"_s));
    EXPECT_FALSE(findVisibleItem(page, u"documentsEmpty"_s));
    snapshot(u"customer-profile-invoices"_s);
    ctl->setTab(2);
    spinFor(100);
    EXPECT_TRUE(findVisibleItem(page, u"paymentsList"_s));
    snapshot(u"customer-profile-received"_s);

    // The statement: written from the page's own lines and saved where the user says, as
    // one A4 page that carries its text.
    const QString pdfPath = QDir(platform->root()).filePath(u"statement.pdf"_s);
    // The answer must be in place before the share starts, because the dialog takes its path from
    // here.
    platform->dialogs->answers = {pdfPath};
    QMetaObject::invokeMethod(page, "shareStatement");
    // The file can exist before the work is finished, so the wait also needs shareBusy to drop.
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(pdfPath) && !ctl->shareBusy(); }, 15000));
    ASSERT_FALSE(platform->dialogs->asked.isEmpty());
    EXPECT_EQ(QFileInfo(platform->dialogs->asked.back().suggestedName).fileName(), u"statement-মেসার্স হাসান এন্টারপ্রাইজ.pdf"_s);
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The raw bytes are enough for the signature and page count. The newline or space after "/Type
    // /Page" keeps the "/Type /Pages" tree node out of the count.
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Thirty lines and the balance under them take two pages; every line is there.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 2);
    // Text is checked only where the PDF tools are installed; elsewhere the page count still
    // holds.
    if (test::havePdfTools()) {
        const QString text = test::pdfToText(bytes);
        EXPECT_TRUE(text.contains(u"মেসার্স হাসান এন্টারপ্রাইজ"_s)) << text.toStdString();
        for (int i = 0; i < 15; ++i)
            EXPECT_TRUE(text.contains(u"INV-HS-%1"_s.arg(7100 + i))) << i;
    }
    if (const QString dir = qEnvironmentVariable("BROVAN_SNAPSHOT_DIR"); !dir.isEmpty())
        QFile::copy(pdfPath, dir + u"/customer-statement-"_s + Localization::instance().language() + u".pdf"_s);
}

TEST_F(PartyProfileViews, SupplierPageWithoutAPhone)
{
    // Suppliers share the customers table, told apart by contact_type. No phone is given, so both
    // phone buttons must stay hidden.
    const qint64 id = exec(u"INSERT INTO customers (name, contact_type, opening_balance, bank_name) "
                           "VALUES ('রূপালী ডিস্ট্রিবিউশন', 'supplier', 12000, 'Shapla Sanchay Bank')"_s);
    exec(u"INSERT INTO purchases (supplier_id, purchase_no, date, sub_total, grand_total, paid_amount, status) "
         "VALUES (?, 'PUR-1', ?, 5000, 5000, 2000, 'received')"_s,
        {id, QDateTime(QDate(2025, 2, 1), QTime(10, 0)).toSecsSinceEpoch()});
    QQuickItem* page = open(u"SupplierProfileScreen"_s, contactRow(id));
    PartyProfileController* ctl = controllerOf(page);
    ASSERT_TRUE(ctl);
    // The three lines are the opening 12000, the purchase of 5000 and the 2000 paid on it.
    ASSERT_TRUE(spinUntil([&] { return ctl->ledger()->rowCount() == 3; }));
    EXPECT_FALSE(findVisibleItem(page, u"callButton"_s));
    EXPECT_FALSE(findVisibleItem(page, u"whatsAppButton"_s));
    snapshot(u"supplier-profile-ledger"_s);
    ctl->setTab(1);
    snapshot(u"supplier-profile-purchases"_s);
    ctl->setTab(2);
    spinFor(100);
    // The 2000 is only the purchase's paid_amount. No payment row was inserted, so this tab is
    // empty although the ledger shows money paid.
    EXPECT_TRUE(findVisibleItem(page, u"paymentsEmpty"_s));
    snapshot(u"supplier-profile-paid"_s);

    // The new purchase and the payment are offered only to those who may make them.
    grantOnly({u"accounting.invoice.view"_s});
    // The page is already open, so its buttons must follow a change of permissions without a
    // reload. Waiting for one button lets the others be checked at once.
    ASSERT_TRUE(spinUntil([&] { return !findVisibleItem(page, u"newDocumentButton"_s); }));
    EXPECT_FALSE(findVisibleItem(page, u"paymentButton"_s));
    EXPECT_TRUE(findVisibleItem(page, u"editButton"_s));
    grantOnly({u"purchasing.purchase.create"_s, u"accounting.payment.create"_s});
    ASSERT_TRUE(spinUntil([&] { return findVisibleItem(page, u"newDocumentButton"_s) != nullptr; }));
    EXPECT_TRUE(findVisibleItem(page, u"paymentButton"_s));
}

} // namespace party_profile_views_test
} // namespace brovan::test
