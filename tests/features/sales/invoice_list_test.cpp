// The invoice list: its filters, sort directions and base-currency sums as statements
// over the test's database (against the fold in memory it replaced, over a table of
// cases), its pages, the status labels and tones, the menu each invoice offers; and the delete of
// an invoice with two server payments against the stand-in (void, void, confirm,
// server delete, local delete putting the stock back), the void by payment id, and the
// list's CSV through a spreadsheet program.
#include "core/utils/business_day.h"
#include "core/database/scope_ticket.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/invoice_list_controller.h"
#include "features/sales/providers/invoice_providers.h"
#include "features/sales/data/invoice_list_query.h"
#include "core/utils/fx.h"

#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"
#include "core/utils/fmt.h"
#include "support/office_csv.h"
#include "support/language_scope.h"
#include "support/page_day.h"
#include "support/qml_harness.h"
#include "support/scoped_time_zone.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJSValue>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTemporaryDir>
#include <array>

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

// The list over a small table of invoices and contacts in the test's database.
class InvoiceListModelTest : public CatalogueTest {
protected:
    void put(const Invoice& i)
    {
        exec(u"INSERT INTO invoices (id, remote_id, invoice_number, customer_id, sub_total, grand_total, paid_amount, status, "
             u"currency, exchange_rate, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {i.id, i.remoteId ? QVariant(*i.remoteId) : QVariant(), i.invoiceNumber, i.customerId ? QVariant(*i.customerId) : QVariant(),
                i.subTotal, i.grandTotal, i.paidAmount, i.status, i.currency ? QVariant(*i.currency) : QVariant(),
                i.exchangeRate ? QVariant(*i.exchangeRate) : QVariant(), i.createdAt.toSecsSinceEpoch()});
    }
    void putContact(qint64 id, const QString& name, const QString& phone = {})
    {
        exec(u"INSERT INTO customers (id, name, phone) VALUES (?, ?, ?)"_s, {id, name, phone.isEmpty() ? QVariant() : QVariant(phone)});
    }
    // A list over the table, with its first page, figures and contacts in.
    std::unique_ptr<InvoiceListModel> open()
    {
        auto m = std::make_unique<InvoiceListModel>(*database, nullptr);
        const int contacts = value(u"SELECT COUNT(*) FROM customers"_s).toInt();
        EXPECT_TRUE(spinUntil([&] { return m->settled() && m->names().size() == contacts; }));
        return m;
    }
    static void settle(InvoiceListModel& m) { EXPECT_TRUE(spinUntil([&] { return m.settled(); })); }
    static QStringList numbers(const InvoiceListModel& m)
    {
        QStringList out;
        for (const Invoice& i : m.loadedRows())
            out << i.invoiceNumber;
        return out;
    }
};

class InvoiceListFourTest : public InvoiceListModelTest {
protected:
    void SetUp() override
    {
        InvoiceListModelTest::SetUp();
        putContact(1, u"Karim Stores"_s, u"01711000000"_s);
        putContact(2, u"Anwar"_s);
        // The shop's wall times, whatever zone the machine is in.
        const QTimeZone dhaka("Asia/Dhaka");
        const QDateTime d1(QDate(2026, 3, 1), QTime(9, 0), dhaka);
        const QDateTime d2(QDate(2026, 3, 2), QTime(23, 30), dhaka);
        put(bill(1, u"INV-003"_s, 1, 500, 500, u"Paid"_s, d1));
        put(bill(2, u"INV-001"_s, std::nullopt, 300, 100, u"partial"_s, d2));
        put(bill(3, u"INV-002"_s, 2, 100, 0, u"Pending"_s, d2.addSecs(-3600), u"USD"_s, 120.0));
        put(bill(4, u"inv-004"_s, 1, 50, 60, u"voided"_s, d1.addSecs(60)));
        model = open();
        tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        tester.reset();
        model.reset();
        InvoiceListModelTest::TearDown();
    }
    QStringList numbers() const { return InvoiceListModelTest::numbers(*model); }
    std::unique_ptr<InvoiceListModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(InvoiceListFourTest, FiltersCompareLowerCasedStatusesAndCalendarDays)
{
    EXPECT_EQ(numbers(), (QStringList{u"INV-001"_s, u"INV-002"_s, u"inv-004"_s, u"INV-003"_s})); // newest first
    model->setStatusFilter(u"paid"_s);
    settle(*model);
    EXPECT_EQ(numbers(), QStringList{u"INV-003"_s}); // "Paid" under "paid"
    model->setStatusFilter(u"pending"_s);
    settle(*model);
    EXPECT_EQ(numbers(), QStringList{u"INV-002"_s}); // no menu entry offers it; only the code matches
    model->setStatusFilter(u"all"_s);
    model->setSearchText(u"  KARIM "_s);
    settle(*model);
    EXPECT_EQ(numbers(), (QStringList{u"inv-004"_s, u"INV-003"_s}));
    model->setSearchText(u"01711"_s); // the phone is not searched
    settle(*model);
    EXPECT_TRUE(numbers().isEmpty());
    EXPECT_EQ(model->rowCount(), 0);
    model->setSearchText(u"inv-00"_s);
    model->setDayFilter(QDate(2026, 3, 2)); // 22:30 and 23:30 of that day alike
    settle(*model);
    EXPECT_EQ(numbers(), (QStringList{u"INV-001"_s, u"INV-002"_s}));
    EXPECT_EQ(model->totalCount(), 4);
    model->setSearchText(u"inv-001"_s);
    EXPECT_TRUE(model->hasDayFilter()); // typing keeps the day
    model->setSort(u"total"_s);
    model->resetFilters();
    settle(*model);
    EXPECT_EQ(model->searchText(), QString());
    EXPECT_FALSE(model->hasDayFilter());
    EXPECT_EQ(model->statusFilter(), u"all"_s);
    EXPECT_EQ(model->sortKey(), u"total"_s); // the sort stays
    EXPECT_EQ(model->rowCount(), 4);
}

// The day filter on a computer west of UTC: a day picked on the calendar lists that day's
// invoices and the calendar opens on it again. A day handed to the page as a date alone is
// UTC's midnight, which there is the evening of the day before.
TEST_F(InvoiceListFourTest, TheDayFilterReachesThePageAsItsDateWestOfUtc)
{
    const ScopedTimeZone machine("America/Los_Angeles");
    auto engine = makeEngine();
    pickDay(*engine, model.get(), u"dayFilter"_s, 2026, 3, 2);
    EXPECT_EQ(model->dayFilter(), QDate(2026, 3, 2));
    settle(*model);
    EXPECT_EQ(numbers(), (QStringList{u"INV-001"_s, u"INV-002"_s}));
    EXPECT_EQ(pageDay(*engine, model.get(), u"dayFilter"_s), "2026-3-2");
    model->resetFilters();
    EXPECT_EQ(evaluateOn(*engine, model.get(), u"hasDayFilter"_s), u"false"_s);
}

// Every count the list shows comes with the sums of the same rows: clearing a filter
// or typing fast never shows one filter's count beside another's sums.
TEST_F(InvoiceListFourTest, EachCountShownComesWithItsOwnSums)
{
    // count -> (total, received, due) of the filters below
    const QHash<int, std::array<double, 3>> figures{{4, {12850, 660, 12190}}, {1, {500, 500, 0}}, {2, {550, 560, -10}}};
    QStringList mismatches;
    QObject::connect(model.get(), &InvoiceListModel::figuresChanged, [&] {
        const auto want = figures.value(model->rowCount(), {-1, -1, -1});
        if (want[0] != model->totalSum() || want[1] != model->receivedSum() || want[2] != model->dueSum())
            mismatches << u"%1 rows with %2 / %3 / %4"_s.arg(model->rowCount()).arg(model->totalSum()).arg(model->receivedSum()).arg(model->dueSum());
    });
    model->setStatusFilter(u"paid"_s);
    settle(*model);
    model->resetFilters();
    settle(*model);
    for (const char* text : {"k", "ka", "kar", "karim"})
        model->setSearchText(QString::fromLatin1(text));
    settle(*model);
    EXPECT_EQ(numbers(), (QStringList{u"inv-004"_s, u"INV-003"_s}));
    model->setSearchText({});
    settle(*model);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(u"; "_s).toStdString();
}

// The first open shows its count before its sums: until they come the list says so,
// and the view shows no sums rather than zeros.
TEST_F(InvoiceListFourTest, AtFirstOpenNoSumsAreShownBeforeTheirOwn)
{
    auto fresh = std::make_unique<InvoiceListModel>(*database, nullptr);
    EXPECT_FALSE(fresh->sumsShown());
    QStringList shown;
    QObject::connect(fresh.get(), &InvoiceListModel::figuresChanged, [&] {
        if (fresh->sumsShown())
            shown << u"%1 / %2 / %3"_s.arg(fresh->totalSum()).arg(fresh->receivedSum()).arg(fresh->dueSum());
    });
    settle(*fresh);
    ASSERT_TRUE(fresh->sumsShown());
    EXPECT_EQ(shown.value(0), u"12850 / 660 / 12190"_s) << shown.join(u"; "_s).toStdString();
}

TEST_F(InvoiceListFourTest, SortDirectionsAndBaseCurrencySums)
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
        // Walk-in as ""; Karim's two in the list's order (the later one first).
        {"customer", true, {u"INV-001"_s, u"INV-002"_s, u"inv-004"_s, u"INV-003"_s}},
        {"balance", false, {u"INV-002"_s, u"INV-001"_s, u"INV-003"_s, u"inv-004"_s}},
        {"status", true, {u"INV-003"_s, u"INV-002"_s, u"INV-001"_s, u"inv-004"_s}},
        {"date", false, {u"INV-001"_s, u"INV-002"_s, u"inv-004"_s, u"INV-003"_s}},
    };
    for (const Step& s : steps) {
        model->setSort(QString::fromLatin1(s.key));
        settle(*model);
        EXPECT_EQ(model->ascending(), s.ascending) << s.key;
        EXPECT_EQ(numbers(), s.order) << s.key;
    }
    EXPECT_DOUBLE_EQ(model->totalSum(), 500 + 300 + 12000 + 50);
    EXPECT_DOUBLE_EQ(model->receivedSum(), 500 + 100 + 0 + 60);
    EXPECT_DOUBLE_EQ(model->dueSum(), 0 + 200 + 12000 - 10); // an overpaid invoice lowers the due
}

// The due tile is coloured as owed only when its sum shows above 0 at the paisa: an
// invoice of 100.004 paid with 100, or the binary dust of 0.1 + 0.2 paid as 0.3, shows
// "0.00", which is nothing owed.
TEST_F(InvoiceListModelTest, TheDueSumIsOwedOnlyWhenItShowsAbove0)
{
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0), QTimeZone("Asia/Dhaka"));
    const struct {
        double total, paid;
        bool owed;
    } cases[] = {{100.004, 100, false}, {0.1 + 0.2, 0.3, false}, {100.005, 100, true}, {200, 0, true},
        {50, 60, false}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total - c.paid);
        exec(u"DELETE FROM invoices"_s);
        put(bill(1, u"INV-1"_s, std::nullopt, c.total, c.paid, u"partial"_s, at));
        auto m = open();
        ASSERT_TRUE(spinUntil([&] { return m->sumsShown(); }));
        EXPECT_NEAR(m->dueSum(), c.total - c.paid, 1e-9);
        EXPECT_EQ(m->property("dueOwed").toBool(), c.owed);
    }

    // The screen's tile reads that verdict, not the sum's sign: the dust of 0.1 + 0.2
    // paid as 0.3 is above 0 as a double, and shows 0.00 in the plain colour.
    const struct {
        double total, paid;
        const char* tone;
    } tiles[] = {{0.1 + 0.2, 0.3, "AppColors.foreground"}, {200, 0, "AppColors.destructive"}};
    for (const auto& c : tiles) {
        SCOPED_TRACE(c.tone);
        ASSERT_GT(c.total - c.paid, 0);
        exec(u"DELETE FROM invoices"_s);
        put(bill(1, u"INV-1"_s, std::nullopt, c.total, c.paid, u"partial"_s, at));
        ShownView view = showView(u"InvoicesListScreen"_s);
        QQuickItem* page = view.page;
        ASSERT_NE(page, nullptr) << qPrintable(view.load.problems.join(u'\n'));
        QQuickItem* tile = findItemNamed(page, u"dueTile"_s);
        ASSERT_NE(tile, nullptr);
        auto* list = page->findChild<InvoiceListController*>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(spinUntil([&] { return list->model()->sumsShown() && list->model()->rowCount() == 1; }));
        QQmlExpression want(qmlContext(page), page, QString::fromLatin1(c.tone));
        EXPECT_EQ(tile->property("tone").value<QColor>(), want.evaluate().value<QColor>());
    }
}

// Equal keys keep the list's own order, newest first and then the higher id (and the
// reverse of it descending): a customer unknown here sorts with the walk-in sales, two
// contacts of one name together, three bills of one moment by their ids.
TEST_F(InvoiceListModelTest, EqualKeysKeepTheirOrder)
{
    putContact(1, u"Zed"_s);
    putContact(2, u"Zed"_s);
    putContact(3, u"Abe"_s);
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
    put(bill(1, u"A"_s, 2, 10, 0, u"sent"_s, at));
    put(bill(2, u"B"_s, 9, 10, 0, u"sent"_s, at));
    put(bill(3, u"C"_s, 1, 10, 0, u"paid"_s, at.addSecs(-60)));
    put(bill(4, u"D"_s, std::nullopt, 10, 0, u"sent"_s, at));
    put(bill(5, u"E"_s, 3, 10, 0, u"paid"_s, at.addSecs(-60)));
    auto model = open();
    EXPECT_EQ(numbers(*model), (QStringList{u"A"_s, u"B"_s, u"D"_s, u"C"_s, u"E"_s})) << "date, newest first: the reverse of ascending";
    const auto sortedBy = [&](const char* key) {
        model->setSort(QString::fromLatin1(key));
        settle(*model);
        return numbers(*model);
    };
    EXPECT_EQ(sortedBy("customer"), (QStringList{u"D"_s, u"B"_s, u"E"_s, u"A"_s, u"C"_s}));
    const QString walkIn = Localization::instance().t(u"auto.walk_in_customer"_s);
    EXPECT_EQ(model->invoiceAt(1).value(u"customer"_s).toString(), walkIn) << "a contact unknown here";
    EXPECT_EQ(model->invoiceAt(2).value(u"customer"_s).toString(), u"Abe"_s);
    EXPECT_EQ(model->invoiceAt(4).value(u"customer"_s).toString(), u"Zed"_s);
    EXPECT_EQ(sortedBy("customer"), (QStringList{u"C"_s, u"A"_s, u"E"_s, u"B"_s, u"D"_s}));
    EXPECT_EQ(sortedBy("status"), (QStringList{u"E"_s, u"C"_s, u"D"_s, u"B"_s, u"A"_s}));
    EXPECT_EQ(sortedBy("total"), (QStringList{u"C"_s, u"E"_s, u"A"_s, u"B"_s, u"D"_s})) << "all equal, descending";
    sortedBy("date");
    EXPECT_EQ(sortedBy("date"), (QStringList{u"E"_s, u"C"_s, u"D"_s, u"B"_s, u"A"_s}));
}

TEST_F(InvoiceListFourTest, CellsStatusesAndTheMenuPerInvoice)
{
    model->setSort(u"invoice"_s); // INV-001, INV-002, INV-003, inv-004
    settle(*model);
    const QVariantMap walkIn = model->invoiceAt(0);
    EXPECT_EQ(walkIn.value(u"balanceKind"_s).toString(), u"due"_s);
    EXPECT_EQ(walkIn.value(u"statusTone"_s).toString(), u"warning"_s);
    EXPECT_EQ(walkIn.value(u"customer"_s).toString(), Localization::instance().t(u"auto.walk_in_customer"_s));
    {
        // A language switch makes the cells read their words again, in the new language.
        QSignalSpy reread(model.get(), &InvoiceListModel::rowsChanged);
        const QString other = Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s;
        LanguageScope lang(other);
        EXPECT_GE(reread.count(), 1);
        EXPECT_EQ(model->invoiceAt(0).value(u"customer"_s).toString(), Localization::instance().t(u"auto.walk_in_customer"_s));
        EXPECT_NE(model->invoiceAt(0).value(u"customer"_s).toString(), walkIn.value(u"customer"_s).toString());
    }
    const QVariantMap foreign = model->invoiceAt(1);
    EXPECT_EQ(foreign.value(u"approxBaseText"_s).toString(), Localization::instance().t(u"fx.approx_bdt"_s, {{u"amount"_s, Fmt::amount(12000)}}))
        << "the currency named once, by the words around the amount";
    EXPECT_EQ(foreign.value(u"statusLabel"_s).toString(), Localization::instance().t(u"status.pending"_s)); // through the status table, never raw
    EXPECT_EQ(foreign.value(u"customer"_s).toString(), u"Anwar"_s);
    const QVariantMap paid = model->invoiceAt(2);
    EXPECT_EQ(paid.value(u"statusTone"_s).toString(), u"muted"_s); // "Paid" is not "paid"
    EXPECT_EQ(paid.value(u"balanceText"_s).toString(), u"—"_s);
    const QVariantMap voided = model->invoiceAt(3);
    EXPECT_EQ(voided.value(u"balanceKind"_s).toString(), u"credit"_s);
    EXPECT_EQ(voided.value(u"localId"_s).toLongLong(), 4);
    EXPECT_TRUE(model->invoiceAt(4).isEmpty());

    // The menu: edit needs a server id and a live invoice, the return a live non-draft one.
    struct MenuCase {
        const char* status;
        bool remote;
        bool edit;
        bool ret;
    } cases[] = {{"paid", true, true, true}, {"paid", false, false, true}, {"draft", true, true, false},
        {"voided", true, false, false}};
    qint64 id = 10;
    for (const MenuCase& c : cases) {
        exec(u"DELETE FROM invoices"_s);
        Invoice i = bill(++id, u"X"_s, std::nullopt, 1, 0, QString::fromLatin1(c.status), QDateTime::currentDateTime());
        if (c.remote)
            i.remoteId = u"srv-9"_s;
        put(i);
        EXPECT_TRUE(spinUntil([&] { return model->loadedRows().size() == 1 && model->loadedRows()[0].id == id; }));
        EXPECT_EQ(model->invoiceAt(0).value(u"canEdit"_s).toBool(), c.edit) << c.status << c.remote;
        EXPECT_EQ(model->invoiceAt(0).value(u"canReturn"_s).toBool(), c.ret) << c.status << c.remote;
    }
}

// What the list showed when it folded every row in memory: the rows of the search (the
// lower-cased number or customer name holds it), the shop's day and the lower-cased
// status, stably sorted by the key over the newest-first order and reversed for
// descending; the sums of the base amounts.
struct FoldedList {
    QStringList numbers;
    double total = 0, received = 0, due = 0;
};
FoldedList foldedList(std::vector<Invoice> rows, const QHash<qint64, QString>& names, const QString& search, const QDate& day,
    const QString& status, const QString& key, bool ascending)
{
    std::stable_sort(rows.begin(), rows.end(),
        [](const Invoice& a, const Invoice& b) { return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.id > b.id; });
    const QString q = search.trimmed().toLower();
    std::vector<Invoice> kept;
    for (const Invoice& i : rows) {
        const QString name = i.customerId ? names.value(*i.customerId) : QString();
        if (!q.isEmpty() && !i.invoiceNumber.toLower().contains(q) && !name.toLower().contains(q))
            continue;
        if (day.isValid() && i.createdAt.toTimeZone(QTimeZone("Asia/Dhaka")).date() != day)
            continue;
        if (status != u"all"_s && i.status.toLower() != status)
            continue;
        kept.push_back(i);
    }
    const auto base = [](const Invoice& i) { return InvoiceFx::grandTotalBase(i); };
    const auto balance = [](const Invoice& i) { return InvoiceFx::grandTotalBase(i) - InvoiceFx::paidAmountBase(i); };
    std::stable_sort(kept.begin(), kept.end(), [&](const Invoice& a, const Invoice& b) {
        if (key == u"invoice"_s)
            return a.invoiceNumber < b.invoiceNumber;
        if (key == u"customer"_s)
            return (a.customerId ? names.value(*a.customerId) : QString()) < (b.customerId ? names.value(*b.customerId) : QString());
        if (key == u"status"_s)
            return a.status < b.status;
        if (key == u"total"_s)
            return base(a) < base(b);
        if (key == u"balance"_s)
            return balance(a) < balance(b);
        return a.createdAt < b.createdAt;
    });
    if (!ascending)
        std::reverse(kept.begin(), kept.end());
    FoldedList out;
    for (const Invoice& i : kept) {
        out.numbers << i.invoiceNumber;
        out.total += base(i);
        out.received += InvoiceFx::paidAmountBase(i);
        out.due += balance(i);
    }
    return out;
}

// 150 invoices of mixed statuses (as the server and this device write them), days
// (either side of midnight), currencies (foreign with a rate, without one, the base
// code in other cases), unsent ones, ties of time and amount, and contacts with one
// name twice, no name, a Bengali name, a deleted contact and walk-in sales; numbers
// with LIKE's own characters. Every filter and search of the table, in every order and
// both directions, gives the rows and the sums that the fold gave.
TEST_F(InvoiceListModelTest, EveryFilterAndOrderShowsWhatTheFoldShowed)
{
    putContact(1, u"Karim Stores"_s);
    putContact(2, u"Karim Stores"_s);
    putContact(3, u"রহিম স্টোর"_s);
    putContact(4, QString());
    putContact(5, u"anwar & sons"_s);
    const QStringList statuses{u"Paid"_s, u"paid"_s, u"partial"_s, u"Pending"_s, u"sent"_s, u"voided"_s, u"draft"_s};
    const QDateTime start(QDate(2026, 3, 1), QTime(22, 0), QTimeZone("Asia/Dhaka")); // the shop's 22:00
    std::vector<Invoice> rows;
    for (int n = 1; n <= 150; ++n) {
        const std::optional<qint64> customer = n % 7 == 0 ? std::nullopt : std::optional<qint64>(n % 7); // 6: not a contact
        std::optional<QString> currency;
        std::optional<double> rate;
        switch (n % 9) {
        case 1: currency = u"USD"_s; rate = 118.5; break;
        case 2: currency = u"EUR"_s; break; // no rate: counted at 1
        case 3: currency = u"bdt"_s; rate = 2.0; break; // the base code: the rate is not applied
        case 4: currency = u" usd "_s; rate = 0.0; break;
        default: break;
        }
        QString number = u"INV-%1"_s.arg(n % 50 == 0 ? 7 : n, 3, 10, QLatin1Char('0')); // two INV-007
        if (n == 33)
            number = u"INV_33%"_s;
        Invoice i = bill(n, number, customer, 100 + (n * 37) % 400, n % 4 == 0 ? 0 : (n * 13) % 300, statuses[n % statuses.size()],
            start.addSecs(3600 * (n / 3)), currency, rate); // three invoices a moment
        if (n % 5 != 0)
            i.remoteId = u"srv-%1"_s.arg(n); // every fifth is unsent
        put(i);
        rows.push_back(i);
    }
    exec(u"DELETE FROM customers WHERE id = 5"_s); // the contact is gone; its invoices stay
    QHash<qint64, QString> names;
    for (const auto& row : wait(database->select(database->customers())))
        names.insert(row.id, row.name);
    auto model = open();

    struct Filter {
        const char* search;
        QDate day;
        const char* status;
    } filters[] = {{"", {}, "all"}, {"karim", {}, "all"}, {"INV-00", {}, "all"}, {"_33%", {}, "all"}, {"%", {}, "all"},
        {"রহিম", {}, "all"}, {"anwar", {}, "all"}, {"", QDate(2026, 3, 2), "all"}, {"", {}, "paid"}, {"", {}, "pending"},
        {"inv-1", QDate(2026, 3, 3), "all"}, {"store", {}, "partial"}, {"zzz", {}, "all"}};
    const char* keys[] = {"date", "invoice", "customer", "total", "balance", "status"};
    // Found by a pass and a sort (few rows pass), then through the orders' indexes.
    const int fewRows = InvoiceListQuery::fewRows();
    for (const int few : {fewRows, 0})
    for (const Filter& f : filters) {
        InvoiceListQuery::fewRows() = few;
        model->setSearchText(QString::fromUtf8(f.search));
        model->setDayFilter(f.day);
        model->setStatusFilter(QString::fromLatin1(f.status));
        for (const char* key : keys) {
            for (int click = 0; click < 2; ++click) {
                model->setSort(QString::fromLatin1(key));
                settle(*model);
                const FoldedList want = foldedList(rows, names, QString::fromUtf8(f.search), f.day,
                    QString::fromLatin1(f.status), QString::fromLatin1(key), model->ascending());
                const std::string what = std::to_string(few) + " " + f.search + " " + f.day.toString(Qt::ISODate).toStdString() + " "
                    + f.status + " " + key + (model->ascending() ? " up" : " down");
                QStringList shown;
                for (const Invoice& i : wait(model->readShownRows()))
                    shown << i.invoiceNumber;
                EXPECT_EQ(shown, want.numbers) << what;
                EXPECT_EQ(numbers(*model), want.numbers.mid(0, InvoiceListModel::kPageRows)) << what << ": the first page";
                EXPECT_EQ(model->rowCount(), want.numbers.size()) << what;
                EXPECT_NEAR(model->totalSum(), want.total, 1e-6) << what;
                EXPECT_NEAR(model->receivedSum(), want.received, 1e-6) << what;
                EXPECT_NEAR(model->dueSum(), want.due, 1e-6) << what;
                EXPECT_EQ(model->totalCount(), 150) << what;
            }
        }
    }
    InvoiceListQuery::fewRows() = fewRows;
}

// The first page is 50 rows; asking for a row near its end reads up to a page past it,
// and a write reaches the list without being asked for.
TEST_F(InvoiceListModelTest, APageMoreWhenTheViewNearsTheEndAndWritesShowAtOnce)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0));
    for (int n = 1; n <= 150; ++n)
        put(bill(n, u"INV-%1"_s.arg(n, 3, 10, QLatin1Char('0')), std::nullopt, 10, 0, u"sent"_s, start.addSecs(60 * n)));
    auto model = open();
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model->rowCount(), 150);
    EXPECT_EQ(model->loadedRows().size(), 50u);
    int figuresRead = 0;
    const auto counting = QObject::connect(model.get(), &InvoiceListModel::figuresChanged, [&] { ++figuresRead; });
    EXPECT_TRUE(model->invoiceAt(100).isEmpty()) << "not read yet: nothing to act on";
    ASSERT_TRUE(spinUntil([&] { return model->loadedRows().size() == 150; })) << "the row asked for reads up to a page past it";
    EXPECT_EQ(figuresRead, 0) << "a longer window of the same rows reads no figures (a pass over every row)";
    QObject::disconnect(counting);
    exec(u"UPDATE invoices SET grand_total = 20 WHERE id = 1"_s);
    EXPECT_TRUE(spinUntil([&] { return model->totalSum() == 149 * 10 + 20; })) << "a write after the widening is summed";
    exec(u"UPDATE invoices SET grand_total = 10 WHERE id = 1"_s);
    EXPECT_TRUE(spinUntil([&] { return model->totalSum() == 150 * 10; }));
    EXPECT_EQ(model->invoiceAt(100).value(u"number"_s).toString(), u"INV-050"_s);
    model->setSort(u"invoice"_s);
    settle(*model);
    EXPECT_EQ(model->loadedRows().size(), 50u) << "another order starts again at the first page";
    put(bill(151, u"INV-000"_s, std::nullopt, 5, 0, u"sent"_s, start));
    ASSERT_TRUE(spinUntil([&] { return model->rowCount() == 151 && model->totalCount() == 151; }));
    EXPECT_EQ(model->invoiceAt(0).value(u"number"_s).toString(), u"INV-000"_s);
    EXPECT_DOUBLE_EQ(model->totalSum(), 150 * 10 + 5);
}

// Each order is read through an index: a click costs a page however long the table is.
TEST_F(InvoiceListModelTest, EveryOrderIsServedByAnIndex)
{
    for (const char* key : {"date", "invoice", "total", "balance", "status"}) {
        for (const bool up : {true, false}) {
            const QString sql = u"EXPLAIN QUERY PLAN SELECT * FROM invoices"_s
                + InvoiceListQuery::orderSql(InvoiceListOrder{QString::fromLatin1(key), up}) + u" LIMIT 50"_s;
            QStringList plan;
            for (const SqlRow& row : wait(database->query(sql)))
                plan << row.at(row.size() - 1).toString();
            EXPECT_FALSE(plan.join(u' ').contains(u"TEMP B-TREE"_s)) << key << up << " " << plan.join(u"; "_s).toStdString();
        }
    }
}

class InvoiceDeleteTest : public CatalogueTest {
protected:
    void TearDown() override
    {
        resetCartForTests();
        CatalogueTest::TearDown();
    }

    // Four teas sold from a stock of ten on an invoice the server holds as `remote`, its
    // delete flow at its question, and the server's delete answered after 300 ms.
    struct SlowDelete {
        qint64 tea = 0;
        std::unique_ptr<InvoiceDeleteFlow> flow;
    };
    SlowDelete slowDeleteOf(const QString& remote)
    {
        SlowDelete d;
        d.tea = product(u"Tea"_s, u"p-tea"_s, 10);
        const qint64 local = wait(InvoiceProviders::invoiceServiceProvider().createInvoice(
            std::nullopt, {{d.tea, u"Tea"_s, 4, 50, 200, 0}}, 200, 200, 200));
        exec(u"UPDATE invoices SET remote_id = ? WHERE id = ?"_s, {remote, local});
        standIn.seedRecord("/accounting/invoices", remote.toStdString(), QJsonObject{{u"invoiceNumber"_s, remote.toUpper()}});
        d.flow = std::make_unique<InvoiceDeleteFlow>(local, remote, remote.toUpper(), nullptr);
        wait(d.flow->start());
        standIn.inject({"DELETE", "/accounting/invoices/" + remote.toStdString(), 0, {}, 300, false, 1});
        return d;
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

// The list closes while the server deletes the invoice: the deletion finishes here too,
// on the invoice the flow was made for, though the flow has gone.
TEST_F(InvoiceDeleteTest, AFlowClosedWhileTheServerDeletesStillDeletesTheInvoiceHere)
{
    grantOnly({u"accounting.invoice.delete"_s});
    SlowDelete d = slowDeleteOf(u"inv-8"_s);
    ASSERT_EQ(d.flow->stage(), u"confirm"_s);
    d.flow->confirm(true);
    d.flow.reset(); // the screen closes while the request runs
    EXPECT_TRUE(spinUntil([&] { return value(u"SELECT count(*) FROM invoices"_s).toInt() == 0; }));
    EXPECT_FALSE(standIn.record("inv-8").has_value());
    EXPECT_DOUBLE_EQ(value(u"SELECT current_stock FROM products WHERE id = ?"_s, {d.tea}).toDouble(), 10);
}

// A sign-out or a switch of company while the server deletes: the invoice of the same
// local id in the file open by then is not deleted, nor is its stock put back.
TEST_F(InvoiceDeleteTest, ADeleteAnsweredAfterTheSessionEndedLeavesTheFileOpenByThenAlone)
{
    grantOnly({u"accounting.invoice.delete"_s});
    SlowDelete d = slowDeleteOf(u"inv-9"_s);
    ASSERT_EQ(d.flow->stage(), u"confirm"_s);
    QSignalSpy notice(d.flow.get(), &FormController::notice);
    d.flow->confirm(true);
    ScopeTicket::endSession();
    EXPECT_TRUE(spinUntil([&] { return d.flow->stage() == u"finished"_s; }));
    EXPECT_FALSE(standIn.record("inv-9").has_value());
    EXPECT_EQ(value(u"SELECT count(*) FROM invoices"_s).toInt(), 1);
    EXPECT_DOUBLE_EQ(value(u"SELECT current_stock FROM products WHERE id = ?"_s, {d.tea}).toDouble(), 6);
    EXPECT_TRUE(notice.isEmpty());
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

// The line that counts the shown rows speaks the interface's digits, as the tiles do,
// and both read as counts: the tile is headed by the plural, the line's noun agrees with
// its number.
TEST_F(InvoiceDeleteTest, TheRowCountLineIsInTheInterfacesDigits)
{
    struct Case {
        int invoices;
        const char* lang;
        QString shown, tile;
    };
    const Case cases[] = {
        {1, "en", u"1 of 1 invoice"_s, u"Invoices"_s},
        {1, "bn", u"১টির মধ্যে ১টি চালান"_s, u"চালান"_s},
        {12, "bn", u"১২টির মধ্যে ১২টি চালান"_s, u"চালান"_s},
        {12, "en", u"12 of 12 invoices"_s, u"Invoices"_s},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.invoices));
        for (; made < c.invoices; ++made)
            wait(InvoiceProviders::invoiceServiceProvider().createInvoice(std::nullopt, {}, 10, 10, 10));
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
        QQuickItem* tile = findItemNamed(page, u"invoiceCountTile"_s);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->property("label").toString(), c.tile);
        EXPECT_EQ(tile->property("value").toString(), Fmt::count(c.invoices));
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
