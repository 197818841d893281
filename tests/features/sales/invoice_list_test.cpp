// The invoice list: its filters, sort directions and base-currency sums over rows in
// memory, the status labels and tones, the menu each invoice offers; and the delete of
// an invoice with two server payments against the stand-in (void, void, confirm,
// server delete, local delete putting the stock back), the void by payment id, and the
// list's CSV through a spreadsheet program.
#include "features/inventory/catalogue_test_env.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/invoice_list_controller.h"
#include "features/sales/providers/invoice_providers.h"

#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"
#include "core/utils/fmt.h"
#include "support/office_csv.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace invoice_list_test {

Invoice bill(qint64 id, const QString& number, std::optional<qint64> customer, double total, double paid,
    const QString& status, const QDateTime& at, std::optional<QString> currency = std::nullopt, std::optional<double> rate = std::nullopt)
{
    Invoice i;
    i.id = id;
    i.invoiceNumber = number;
    i.customerId = customer;
    i.grandTotal = total;
    i.subTotal = total;
    i.paidAmount = paid;
    i.status = status;
    i.createdAt = at;
    i.currency = std::move(currency);
    i.exchangeRate = rate;
    return i;
}

class InvoiceListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Customer a;
        a.id = 1;
        a.name = u"Karim Stores"_s;
        a.phone = u"01711000000"_s;
        Customer b;
        b.id = 2;
        b.name = u"Anwar"_s;
        const QDateTime d1(QDate(2026, 3, 1), QTime(9, 0));
        const QDateTime d2(QDate(2026, 3, 2), QTime(23, 30));
        model.setRows({bill(1, u"INV-003"_s, 1, 500, 500, u"Paid"_s, d1), bill(2, u"INV-001"_s, std::nullopt, 300, 100, u"partial"_s, d2),
                          bill(3, u"INV-002"_s, 2, 100, 0, u"Pending"_s, d2.addSecs(-3600), u"USD"_s, 120.0),
                          bill(4, u"inv-004"_s, 1, 50, 60, u"voided"_s, d1.addSecs(60))},
            {a, b});
    }
    QStringList numbers() const
    {
        QStringList out;
        for (const Invoice& i : model.shownRows())
            out << i.invoiceNumber;
        return out;
    }
    InvoiceListModel model{false, nullptr};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(InvoiceListModelTest, FiltersCompareLowerCasedStatusesAndCalendarDays)
{
    EXPECT_EQ(numbers(), (QStringList{u"INV-001"_s, u"INV-002"_s, u"inv-004"_s, u"INV-003"_s})); // newest first
    model.setStatusFilter(u"paid"_s);
    EXPECT_EQ(numbers(), QStringList{u"INV-003"_s}); // "Paid" under "paid"
    model.setStatusFilter(u"pending"_s);
    EXPECT_EQ(numbers(), QStringList{u"INV-002"_s}); // no menu entry offers it; only the code matches
    model.setStatusFilter(u"all"_s);
    model.setSearchText(u"  KARIM "_s);
    EXPECT_EQ(numbers(), (QStringList{u"inv-004"_s, u"INV-003"_s}));
    model.setSearchText(u"01711"_s); // the phone is not searched
    EXPECT_TRUE(numbers().isEmpty());
    model.setSearchText(u"inv-00"_s);
    model.setDayFilter(QDate(2026, 3, 2)); // 22:30 and 23:30 of that day alike
    EXPECT_EQ(numbers(), (QStringList{u"INV-001"_s, u"INV-002"_s}));
    model.setSearchText(u"inv-001"_s);
    EXPECT_TRUE(model.hasDayFilter()); // typing keeps the day
    model.setSort(u"total"_s);
    model.resetFilters();
    EXPECT_EQ(model.searchText(), QString());
    EXPECT_FALSE(model.hasDayFilter());
    EXPECT_EQ(model.statusFilter(), u"all"_s);
    EXPECT_EQ(model.sortKey(), u"total"_s); // the sort stays
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(InvoiceListModelTest, SortDirectionsAndBaseCurrencySums)
{
    struct Step {
        const char* key;
        bool ascending;
        QStringList order;
    } steps[] = {
        {"total", false, {u"INV-002"_s, u"INV-003"_s, u"INV-001"_s, u"inv-004"_s}}, // 100 USD is 12,000
        {"total", true, {u"inv-004"_s, u"INV-001"_s, u"INV-003"_s, u"INV-002"_s}},
        {"invoice", true, {u"INV-001"_s, u"INV-002"_s, u"INV-003"_s, u"inv-004"_s}}, // character codes
        {"invoice", false, {u"inv-004"_s, u"INV-003"_s, u"INV-002"_s, u"INV-001"_s}},
        {"customer", true, {u"INV-001"_s, u"INV-002"_s, u"INV-003"_s, u"inv-004"_s}}, // walk-in as ""
        {"balance", false, {u"INV-002"_s, u"INV-001"_s, u"INV-003"_s, u"inv-004"_s}},
        {"status", true, {u"INV-003"_s, u"INV-002"_s, u"INV-001"_s, u"inv-004"_s}},
        {"date", false, {u"INV-001"_s, u"INV-002"_s, u"inv-004"_s, u"INV-003"_s}},
    };
    for (const Step& s : steps) {
        model.setSort(QString::fromLatin1(s.key));
        EXPECT_EQ(model.ascending(), s.ascending) << s.key;
        EXPECT_EQ(numbers(), s.order) << s.key;
    }
    EXPECT_DOUBLE_EQ(model.totalSum(), 500 + 300 + 12000 + 50);
    EXPECT_DOUBLE_EQ(model.receivedSum(), 500 + 100 + 0 + 60);
    EXPECT_DOUBLE_EQ(model.dueSum(), 0 + 200 + 12000 - 10); // an overpaid invoice lowers the due
}

// Equal keys keep the list's own order (and the reverse of it descending): a customer
// unknown here sorts with the walk-in sales, two contacts of one name together, two
// bills of one moment in their order.
TEST(InvoiceListSortTies, EqualKeysKeepTheirOrder)
{
    Customer zed1;
    zed1.id = 1;
    zed1.name = u"Zed"_s;
    Customer zed2 = zed1;
    zed2.id = 2;
    Customer abe;
    abe.id = 3;
    abe.name = u"Abe"_s;
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
    InvoiceListModel model(false, nullptr);
    model.setRows({bill(1, u"A"_s, 2, 10, 0, u"sent"_s, at), bill(2, u"B"_s, 9, 10, 0, u"sent"_s, at),
                      bill(3, u"C"_s, 1, 10, 0, u"paid"_s, at.addSecs(-60)), bill(4, u"D"_s, std::nullopt, 10, 0, u"sent"_s, at),
                      bill(5, u"E"_s, 3, 10, 0, u"paid"_s, at.addSecs(-60))},
        {zed1, zed2, abe});
    const auto order = [&model] {
        QStringList out;
        for (const Invoice& i : model.shownRows())
            out << i.invoiceNumber;
        return out;
    };
    EXPECT_EQ(order(), (QStringList{u"D"_s, u"B"_s, u"A"_s, u"E"_s, u"C"_s})) << "date, newest first: the reverse of ascending";
    model.setSort(u"customer"_s);
    EXPECT_EQ(order(), (QStringList{u"B"_s, u"D"_s, u"E"_s, u"A"_s, u"C"_s}));
    model.setSort(u"customer"_s);
    EXPECT_EQ(order(), (QStringList{u"C"_s, u"A"_s, u"E"_s, u"D"_s, u"B"_s}));
    model.setSort(u"status"_s);
    EXPECT_EQ(order(), (QStringList{u"C"_s, u"E"_s, u"A"_s, u"B"_s, u"D"_s}));
    model.setSort(u"total"_s);
    EXPECT_EQ(order(), (QStringList{u"E"_s, u"D"_s, u"C"_s, u"B"_s, u"A"_s})) << "all equal, descending";
    model.setSort(u"date"_s);
    model.setSort(u"date"_s);
    EXPECT_EQ(order(), (QStringList{u"C"_s, u"E"_s, u"A"_s, u"B"_s, u"D"_s}));
}

TEST_F(InvoiceListModelTest, CellsStatusesAndTheMenuPerInvoice)
{
    model.setSort(u"invoice"_s); // INV-001, INV-002, INV-003, inv-004
    const QVariantMap walkIn = model.invoiceAt(0);
    EXPECT_EQ(walkIn.value(u"balanceKind"_s).toString(), u"due"_s);
    EXPECT_EQ(walkIn.value(u"statusTone"_s).toString(), u"warning"_s);
    const QVariantMap foreign = model.invoiceAt(1);
    EXPECT_EQ(foreign.value(u"approxBaseText"_s).toString(), Localization::instance().t(u"fx.approx_bdt"_s, {{u"amount"_s, Fmt::amount(12000)}}))
        << "the currency named once, by the words around the amount";
    EXPECT_EQ(foreign.value(u"statusLabel"_s).toString(), Localization::instance().t(u"status.pending"_s)); // through the status table, never raw
    const QVariantMap paid = model.invoiceAt(2);
    EXPECT_EQ(paid.value(u"statusTone"_s).toString(), u"muted"_s); // "Paid" is not "paid"
    EXPECT_EQ(paid.value(u"balanceText"_s).toString(), u"—"_s);
    const QVariantMap voided = model.invoiceAt(3);
    EXPECT_EQ(voided.value(u"balanceKind"_s).toString(), u"credit"_s);

    // The menu: edit needs a server id and a live invoice, the return a live non-draft one.
    struct MenuCase {
        const char* status;
        bool remote;
        bool edit;
        bool ret;
    } cases[] = {{"paid", true, true, true}, {"paid", false, false, true}, {"draft", true, true, false},
        {"voided", true, false, false}};
    for (const MenuCase& c : cases) {
        InvoiceListModel one(false, nullptr);
        Invoice i = bill(9, u"X"_s, std::nullopt, 1, 0, QString::fromLatin1(c.status), QDateTime::currentDateTime());
        if (c.remote)
            i.remoteId = u"srv-9"_s;
        one.setRows({i}, {});
        EXPECT_EQ(one.invoiceAt(0).value(u"canEdit"_s).toBool(), c.edit) << c.status << c.remote;
        EXPECT_EQ(one.invoiceAt(0).value(u"canReturn"_s).toBool(), c.ret) << c.status << c.remote;
    }
}

class InvoiceDeleteTest : public CatalogueTest {
protected:
    void TearDown() override
    {
        resetCartForTests();
        CatalogueTest::TearDown();
    }
};

TEST_F(InvoiceDeleteTest, TwoPaymentsVoidedThenTheInvoiceDeletedHereAndThere)
{
    grantOnly({u"accounting.invoice.delete"_s, u"sales.invoice.create"_s});
    const qint64 tea = product(u"Tea"_s, u"p-tea"_s, 10);
    const qint64 local = wait(InvoiceProviders::invoiceServiceProvider().createInvoice(
        std::nullopt, {{tea, u"Tea"_s, 4, 50, 200, 0}}, 200, 200, 200));
    exec(u"UPDATE invoices SET remote_id = 'inv-5' WHERE id = ?"_s, {local});
    EXPECT_DOUBLE_EQ(value(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}).toDouble(), 6);
    standIn.seedRecord("/accounting/invoices", "inv-5", QJsonObject{{u"invoiceNumber"_s, u"INV-5"_s}, {u"totalAmount"_s, 200}});
    standIn.seedRecord("/accounting/payments", "pay-a", QJsonObject{{u"invoiceId"_s, u"inv-5"_s}, {u"paymentNumber"_s, u"PAY-A"_s}, {u"amount"_s, 120}});
    standIn.seedRecord("/accounting/payments", "pay-b", QJsonObject{{u"invoiceId"_s, u"inv-5"_s}, {u"paymentNumber"_s, u"PAY-B"_s}, {u"amount"_s, u"80"_s}});

    InvoiceListController list;
    ASSERT_TRUE(spinUntil([&] { return list.model()->rowCount() == 1; }));
    list.deleteInvoice(list.model()->invoiceAt(0));
    InvoiceDeleteFlow* flow = list.deleteFlow();
    ASSERT_NE(flow, nullptr);
    ASSERT_TRUE(spinUntil([&] { return flow->stage() != u"checking"_s; }));
    EXPECT_EQ(flow->stage(), u"payments"_s);
    EXPECT_EQ(flow->payments().size(), 2);
    wait(flow->voidPaymentAsync(u"pay-a"_s));
    EXPECT_EQ(flow->stage(), u"payments"_s); // one left: the dialog stays
    EXPECT_EQ(flow->payments().size(), 1);
    wait(flow->voidPaymentAsync(u"pay-b"_s));
    EXPECT_EQ(flow->stage(), u"confirm"_s); // none left: on to the confirmation
    wait(flow->confirmAsync(true));
    EXPECT_EQ(flow->stage(), u"finished"_s);
    EXPECT_FALSE(standIn.record("inv-5").has_value());
    EXPECT_EQ(value(u"SELECT count(*) FROM invoices"_s).toInt(), 0);
    EXPECT_DOUBLE_EQ(value(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}).toDouble(), 10);
}

TEST_F(InvoiceDeleteTest, AVoidThatWorkedIsNotReportedAsFailedWhenTheListCannotBeReadAgain)
{
    grantOnly({u"accounting.invoice.delete"_s});
    const qint64 local = wait(InvoiceProviders::invoiceServiceProvider().createInvoice(std::nullopt, {}, 10, 10, 10));
    exec(u"UPDATE invoices SET remote_id = 'inv-6' WHERE id = ?"_s, {local});
    standIn.seedRecord("/accounting/invoices", "inv-6", QJsonObject{{u"invoiceNumber"_s, u"INV-6"_s}});
    standIn.seedRecord("/accounting/payments", "pay-c", QJsonObject{{u"invoiceId"_s, u"inv-6"_s}, {u"amount"_s, 10}});
    InvoiceDeleteFlow flow(local, u"inv-6"_s, u"INV-6"_s, nullptr);
    QSignalSpy notices(&flow, &FormController::notice);
    wait(flow.start());
    ASSERT_EQ(flow.stage(), u"payments"_s);
    standIn.inject({"GET", "/accounting/invoices/inv-6/payments", 500, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 1});
    wait(flow.voidPaymentAsync(u"pay-c"_s));
    EXPECT_TRUE(flow.refreshFailed());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_NE(notices.at(0).at(1).toString(), u"error"_s);
    EXPECT_EQ(standIn.record("pay-c")->body.value(u"status"_s).toString(), u"voided"_s);
    wait(flow.refreshPaymentsAsync());
    EXPECT_EQ(flow.stage(), u"confirm"_s);
}

// The row menu's Delete starts the flow on the invoice the menu was made for, even when a
// sync has put another invoice above it while the menu was open.
TEST_F(InvoiceDeleteTest, TheMenusDeleteActsOnTheInvoiceItWasMadeFor)
{
    grantOnly({u"accounting.invoice.delete"_s});
    const qint64 older = wait(InvoiceProviders::invoiceServiceProvider().createInvoice(std::nullopt, {}, 10, 10, 10));
    exec(u"UPDATE invoices SET remote_id = 'inv-old', invoice_number = 'INV-OLD' WHERE id = ?"_s, {older});
    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    QmlLoad load = loadQml(*engine, moduleQmlFile(u"InvoicesListScreen"_s));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    QObject* page = load.object.get();
    auto* list = page->findChild<InvoiceListController*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(spinUntil([&] { return list->model()->rowCount() == 1; }));
    QVariant menu;
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "menuFor", Q_RETURN_ARG(QVariant, menu), Q_ARG(QVariant, 0)));
    QJSValue items = menu.value<QJSValue>();
    QJSValue del;
    for (int i = 0; i < items.property(u"length"_s).toInt(); ++i)
        if (items.property(quint32(i)).property(u"destructive"_s).toBool())
            del = items.property(quint32(i)).property(u"action"_s);
    ASSERT_TRUE(del.isCallable());

    QTest::qWait(1100); // a later creation time: the new invoice sorts above
    const qint64 newer = wait(InvoiceProviders::invoiceServiceProvider().createInvoice(std::nullopt, {}, 20, 20, 20));
    exec(u"UPDATE invoices SET remote_id = 'inv-new', invoice_number = 'INV-NEW' WHERE id = ?"_s, {newer});
    ASSERT_TRUE(spinUntil([&] {
        return list->model()->rowCount() == 2 && list->model()->invoiceAt(0).value(u"number"_s).toString() == u"INV-NEW"_s;
    }));
    del.call();
    ASSERT_NE(list->deleteFlow(), nullptr);
    EXPECT_EQ(list->deleteFlow()->number(), u"INV-OLD"_s);
}

// The line that counts the shown rows speaks the interface's digits, as the tiles do.
TEST_F(InvoiceDeleteTest, TheRowCountLineIsInTheInterfacesDigits)
{
    for (int i = 0; i < 12; ++i)
        wait(InvoiceProviders::invoiceServiceProvider().createInvoice(std::nullopt, {}, 10, 10, 10));
    struct Case {
        const char* lang;
        QString shown;
    };
    for (const Case& c : {Case{"bn", u"১২টির মধ্যে ১২টি চালান"_s}, Case{"en", u"12 of 12 invoices"_s}}) {
        SCOPED_TRACE(c.lang);
        LanguageScope lang(QString::fromLatin1(c.lang));
        auto engine = makeEngine();
        auto window = makeProgramWindow(*engine);
        QmlLoad load = loadQml(*engine, moduleQmlFile(u"InvoicesListScreen"_s));
        ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
        auto* page = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_NE(page, nullptr);
        QQuickItem* line = findItemNamed(page, u"countLine"_s);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(spinUntil([&] { return line->property("text").toString() == c.shown; }))
            << qPrintable(line->property("text").toString());
    }
}

// The void's dialog names a payment; when the list is read again while it is open (a
// payment voided elsewhere went), the void still reaches that payment and no other,
// and a payment no longer listed sends nothing.
TEST_F(InvoiceDeleteTest, AVoidGoesToThePaymentItsDialogNamed)
{
    grantOnly({u"accounting.invoice.delete"_s});
    const qint64 local = wait(InvoiceProviders::invoiceServiceProvider().createInvoice(std::nullopt, {}, 30, 30, 30));
    exec(u"UPDATE invoices SET remote_id = 'inv-7' WHERE id = ?"_s, {local});
    standIn.seedRecord("/accounting/invoices", "inv-7", QJsonObject{{u"invoiceNumber"_s, u"INV-7"_s}});
    for (const char* id : {"pay-x", "pay-y", "pay-z"})
        standIn.seedRecord("/accounting/payments", id, QJsonObject{{u"invoiceId"_s, u"inv-7"_s}, {u"amount"_s, 10}});
    InvoiceDeleteFlow flow(local, u"inv-7"_s, u"INV-7"_s, nullptr);
    wait(flow.start());
    ASSERT_EQ(flow.payments().size(), 3);
    const QString named = flow.payments().at(2).toMap().value(u"id"_s).toString(); // the dialog's payment, third row
    const QString first = flow.payments().at(0).toMap().value(u"id"_s).toString();
    // Another device voids the first payment; the list is read again meanwhile.
    wait(InvoiceOnlineRepository(ApiClient::instance()).voidPayment(first));
    wait(flow.refreshPaymentsAsync());
    ASSERT_EQ(flow.payments().size(), 2);
    wait(flow.voidPaymentAsync(named));
    EXPECT_EQ(standIn.record(named.toStdString())->body.value(u"status"_s).toString(), u"voided"_s);
    int live = 0;
    for (const char* id : {"pay-x", "pay-y", "pay-z"})
        live += standIn.record(id)->body.value(u"status"_s).toString() != u"voided"_s ? 1 : 0;
    EXPECT_EQ(live, 1); // the one in between is untouched
    const int voids = int(server.requestsTo("POST", "/api/accounting/payments/" + first.toStdString() + "/void").size());
    wait(flow.voidPaymentAsync(first)); // no longer listed
    EXPECT_EQ(int(server.requestsTo("POST", "/api/accounting/payments/" + first.toStdString() + "/void").size()), voids);
}

class InvoiceExportTest : public InvoiceDeleteTest {
protected:
    void SetUp() override
    {
        InvoiceDeleteTest::SetUp();
        was = Localization::instance().language();
        Localization::instance().setLanguage(u"bn"_s);
        SnackBus::resetForTests();
        SnackBus::instance().attach(); // as the screen's own snack bar does
        const qint64 rahim = exec(u"INSERT INTO customers (name, phone, contact_type) VALUES ('রহিম স্টোর', '01711000000', 'customer')"_s);
        wait(InvoiceProviders::invoiceServiceProvider().createInvoice(rahim, {}, 250, 100, 250));
        wait(InvoiceProviders::invoiceServiceProvider().createInvoice(std::nullopt, {}, 80, 80, 80));
    }
    void TearDown() override
    {
        SnackBus::resetForTests();
        Localization::instance().setLanguage(was);
        InvoiceDeleteTest::TearDown();
    }
    QString was;
};

// The list's own CSV, opened by a spreadsheet program and saved again, keeps its
// Bengali heads, names and the walk-in label.
TEST_F(InvoiceExportTest, TheListsCsvKeepsItsBengaliTextThroughLibreOffice)
{
    InvoiceListController list;
    ASSERT_TRUE(spinUntil([&] { return list.model()->rowCount() == 2; }));
    QTemporaryDir dir;
    const QString target = dir.filePath(u"invoices.csv"_s);
    platform->dialogs->answers.append(target);
    wait(list.exportCsvAsync());
    EXPECT_FALSE(list.exporting());
    ASSERT_TRUE(QFile::exists(target)) << qPrintable(SnackBus::instance().lastText());
    EXPECT_EQ(SnackBus::instance().lastKind(), u"success"_s);
    const QString soffice = officeProgram();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/bootstrap installs libreoffice-calc-nogui)";
    const std::optional<QString> back = officeCsvRoundTrip(soffice, target);
    ASSERT_TRUE(back.has_value());
    auto& l10n = Localization::instance();
    for (const QString& text : {l10n.t(u"export.col_invoice_no"_s), l10n.t(u"export.col_customer"_s), u"রহিম স্টোর"_s,
             l10n.t(u"auto.walk_in"_s)})
        EXPECT_TRUE(back->contains(text)) << qPrintable(text) << "\n" << qPrintable(*back);
    EXPECT_TRUE(back->contains(u",250,"_s)) << qPrintable(*back); // the total stays a number
}

// A save that cannot be written is told, not swallowed, and the button comes back.
TEST_F(InvoiceExportTest, AnExportThatCannotBeSavedIsTold)
{
    InvoiceListController list;
    ASSERT_TRUE(spinUntil([&] { return list.model()->rowCount() == 2; }));
    QTemporaryDir dir;
    platform->dialogs->answers.append(dir.filePath(u"no-such-folder/invoices.csv"_s));
    wait(list.exportCsvAsync());
    EXPECT_FALSE(list.exporting());
    EXPECT_EQ(SnackBus::instance().lastKind(), u"error"_s);
    EXPECT_TRUE(SnackBus::instance().lastText().contains(u"no-such-folder"_s)) << qPrintable(SnackBus::instance().lastText());
}

} // namespace invoice_list_test
} // namespace brovan::test
