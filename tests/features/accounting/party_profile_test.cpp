// The customer's and the supplier's page: the ledger lines and figures from the local
// lists (opening balance of either sign, what was paid on an invoice before and after it
// reached the server, foreign currencies, the statuses that count), where the supplier's
// page differs, the WhatsApp number and texts; then the page's controller on a real file
// against the stand-in: it follows local writes, shows the row it was opened with until
// the list has it, and falls back to the local ledger when the server's fails. Last, the
// three due figures that differ by design, pinned on one customer.
#include "features/accounting/domain/collection_schedule.h"
#include "features/accounting/data/finance_online_repository.h"
#include "features/accounting/domain/party_profile.h"
#include "features/accounting/ledger_test_env.h"
#include "features/accounting/providers/finance_online_providers.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/accounting/providers/party_profile_controller.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/sales/providers/cart_notifier.h"
#include "support/language_scope.h"
#include "support/pdf_readback.h"
#include "core/export/a4_document_pdf.h"

#include <QRegularExpression>

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace party_profile_test {

QDateTime day(int d)
{
    return QDateTime(QDate(2025, 3, d), QTime(10, 0));
}

Customer party(double opening, std::optional<QString> remote = {})
{
    Customer c;
    c.id = 1;
    c.name = u"Karim"_s;
    c.contactType = u"customer"_s;
    c.openingBalance = opening;
    c.remoteId = remote;
    c.createdAt = day(1);
    return c;
}

Invoice invoice(double total, double paid, const QString& status = u"unpaid"_s, std::optional<QString> remote = {},
    std::optional<QString> currency = {}, std::optional<double> rate = {}, qint64 customer = 1)
{
    static int n = 0;
    Invoice i;
    i.id = ++n;
    i.invoiceNumber = u"INV-"_s + QString::number(n);
    i.customerId = customer;
    i.grandTotal = total;
    i.paidAmount = paid;
    i.status = status;
    i.remoteId = remote;
    i.currency = currency;
    i.exchangeRate = rate;
    i.createdAt = day(2 + n % 20);
    return i;
}

CustomerPayment received(double amount, const QString& status = u"confirmed"_s, qint64 customer = 1)
{
    CustomerPayment p;
    p.paymentNo = u"RCV-1"_s;
    p.customerId = customer;
    p.amount = amount;
    p.status = status;
    p.paymentMethod = u"cash"_s;
    p.date = day(25);
    return p;
}

struct Sums {
    double debit = 0, credit = 0;
    size_t lines = 0;
};
Sums sums(const std::vector<ProfileEntry>& entries)
{
    Sums s;
    for (const auto& e : entries) {
        s.debit += e.debit;
        s.credit += e.credit;
    }
    s.lines = entries.size();
    return s;
}

struct CustomerCase {
    const char* name;
    double opening;
    std::vector<Invoice> invoices;
    std::vector<CustomerPayment> payments;
    size_t lines;
    double debit, credit, sales, collected;
    int count;
};

class CustomerLedger : public ::testing::TestWithParam<CustomerCase> { };

TEST_P(CustomerLedger, LinesAndFigures)
{
    const CustomerCase& p = GetParam();
    const CustomerProfileData d = customerProfile(party(p.opening), p.invoices, p.payments, {});
    const Sums s = sums(d.entries);
    EXPECT_EQ(s.lines, p.lines);
    EXPECT_DOUBLE_EQ(s.debit, p.debit);
    EXPECT_DOUBLE_EQ(s.credit, p.credit);
    EXPECT_DOUBLE_EQ(d.figures.total, p.sales);
    EXPECT_DOUBLE_EQ(d.figures.collected, p.collected);
    EXPECT_EQ(d.figures.count, p.count);
    // No resolved due: opening + sales − collected, which is also the last running balance.
    EXPECT_DOUBLE_EQ(d.figures.due, p.opening + p.sales - p.collected);
    if (!d.entries.empty())
        EXPECT_NEAR(d.entries.back().balance, p.opening + p.sales - p.collected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, CustomerLedger,
    ::testing::Values(
        CustomerCase{"NoOpeningLine", 0, {}, {}, 0, 0, 0, 0, 0, 0},
        CustomerCase{"NegativeOpeningIsACredit", -500, {}, {}, 1, 0, 500, 0, 0, 0},
        CustomerCase{"PaidBeforeTheServerIdIsASecondLine", 0, {invoice(1000, 300)}, {}, 2, 1000, 300, 1000, 300, 1},
        CustomerCase{"PaidAfterTheServerIdIsNotCounted", 0, {invoice(1000, 300, u"partial"_s, u"srv-1"_s)}, {}, 1, 1000, 0,
            1000, 0, 1},
        CustomerCase{"DraftsAndVoidedInAnyCaseCountNowhere", 0,
            {invoice(100, 0, u"Draft"_s), invoice(100, 50, u"VOIDED"_s), invoice(100, 0, u"paid"_s)}, {}, 1, 100, 0, 100, 0,
            1},
        CustomerCase{"OnlyConfirmedPaymentsOfTheCustomer", 0, {},
            {received(200), received(300, u"pending"_s), received(400, u"confirmed"_s, 2)}, 1, 0, 200, 0, 200, 0},
        CustomerCase{"ForeignInvoicesAtTheirRate", 0,
            {invoice(10, 0, u"unpaid"_s, {}, u"USD"_s, 110.0), invoice(10, 0, u"unpaid"_s, {}, u"USD"_s, 0.0),
                invoice(10, 0, u"unpaid"_s, {}, u"USD"_s)},
            {}, 3, 1120, 0, 1120, 0, 3},
        CustomerCase{"AnotherCustomersInvoiceIsNotHers", 0,
            {invoice(999, 0, u"unpaid"_s, {}, {}, {}, 2), invoice(5, 0, u"unpaid"_s, {}, {}, {}, 0)}, {}, 0, 0, 0, 0, 0,
            0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CustomerLedger, RunningBalanceOldestFirstAndTheResolvedDue)
{
    Invoice a = invoice(1000, 300);
    a.createdAt = day(10);
    Invoice b = invoice(400, 0);
    b.createdAt = day(5);
    CustomerPayment pay = received(250);
    pay.date = day(20);
    const CustomerProfileData d = customerProfile(party(-500), {a, b}, {pay}, {{1, 777.0}});
    ASSERT_EQ(d.entries.size(), 5u);
    const std::vector<double> balances{-500, -100, 900, 600, 350};
    for (size_t i = 0; i < balances.size(); ++i)
        EXPECT_DOUBLE_EQ(d.entries[i].balance, balances[i]) << i;
    EXPECT_EQ(d.entries[0].kind, ProfileEntryKind::Opening);
    EXPECT_EQ(d.entries[4].kind, ProfileEntryKind::Collection);
    // The resolved due wins over the local figure, and the lists are latest first.
    EXPECT_DOUBLE_EQ(d.figures.due, 777);
    EXPECT_EQ(d.invoices[0].id, a.id);
    // The texts are made from the kind and the number.
    EXPECT_TRUE(d.entries[2].description().contains(a.invoiceNumber));
}

// The credit invoice of 558.32 on the server, 200 paid on it and a return of 52.91 taken
// as a credit note: the ledger's credits are 252.91, but the money collected is the 200,
// and what is still owed is 558.32 - 252.91 = 305.41.
TEST(CustomerLedger, ACreditNoteLowersTheDueButIsNoMoneyCollected)
{
    CustomerPayment cash = received(200);
    CustomerPayment note = received(52.91);
    note.paymentMethod = u"credit_note"_s;
    const CustomerProfileData d
        = customerProfile(party(0), {invoice(558.32, 252.91, u"partial"_s, u"srv-9"_s)}, {cash, note}, {});
    EXPECT_DOUBLE_EQ(d.figures.collected, 200);
    EXPECT_NEAR(d.figures.due, 305.41, 1e-9);
    EXPECT_NEAR(sums(d.entries).credit, 252.91, 1e-9);
    EXPECT_NEAR(d.entries.back().balance, 305.41, 1e-9);
}

TEST(SupplierLedger, WhereItDiffersFromTheCustomersPage)
{
    Customer s = party(50);
    s.contactType = u"supplier"_s;
    auto purchase = [](double total, double paid, const QString& status, std::optional<QString> remote) {
        Purchase p;
        p.supplierId = 1;
        p.purchaseNo = u"PUR-"_s + status;
        p.grandTotal = total;
        p.paidAmount = paid;
        p.status = status;
        p.remoteId = remote;
        p.date = day(3);
        return p;
    };
    auto note = [](double total, double paid, const QString& status) {
        GoodsReceivedNote g;
        g.supplierId = 1;
        g.grnNo = u"GRN-"_s + status;
        g.totalAmount = total;
        g.paidAmount = paid;
        g.status = status;
        g.date = day(4);
        return g;
    };
    SupplierPayment pay;
    pay.supplierId = 1;
    pay.amount = 70;
    pay.status = u"confirmed"_s;
    pay.date = day(6);
    SupplierPayment pending = pay;
    pending.status = u"pending"_s;

    // A draft and a voided purchase are listed and counted; a purchase on the server still
    // gives its paid line; a note counts only when complete or received.
    const SupplierProfileData d = supplierProfile(s,
        {purchase(1000, 200, u"received"_s, u"srv-9"_s), purchase(100, 0, u"draft"_s, {}), purchase(10, 0, u"voided"_s, {})},
        {note(300, 30, u"complete"_s), note(40, 0, u"received"_s), note(999, 9, u"pending"_s)}, {pay, pending}, {});
    EXPECT_EQ(d.figures.count, 5);
    EXPECT_DOUBLE_EQ(d.figures.total, 1000 + 100 + 10 + 300 + 40);
    EXPECT_DOUBLE_EQ(d.figures.collected, 200 + 30 + 70);
    const Sums sm = sums(d.entries);
    EXPECT_EQ(sm.lines, 1u + 5 + 2 + 1);
    EXPECT_DOUBLE_EQ(sm.credit, 300);
    // No resolved due: the opening balance alone, not opening + purchases − paid.
    EXPECT_DOUBLE_EQ(d.figures.due, 50);
    EXPECT_DOUBLE_EQ(supplierProfile(s, {}, {}, {}, {{1, 12.0}}).figures.due, 12);
    EXPECT_EQ(supplierProfile(s, {}, {}, {}, {}).figures.count, 0);
}

// A server ledger row of a known kind is worded in the page's language by its number
// (the opening balance by its kind alone); a row of another kind, or without a number,
// keeps the server's words.
TEST(ServerLedgerText, KnownKindsInThePagesLanguage)
{
    const QString before = Localization::instance().language();
    const struct {
        const char* type;
        const char* ref; // nullptr: none
        const char* key; // nullptr: the server's text
    } cases[] = {{"invoice", "INV-0007", "auto.sale_invoice_no"}, {"purchase", "PUR-0003", "auto.purchase_no"},
        {"payment", "PAY-0002", "auto.payment_no"}, {"Payment", "PAY-0009", "auto.payment_no"},
        {"credit_note", "CN-0001", nullptr}, {"invoice", nullptr, nullptr},
        // The opening balance, numberless, reads as the local ledger's first line.
        {"opening_balance", nullptr, "auto.opening_balance"}};
    for (const char* lang : {"bn", "en"}) {
        Localization::instance().setLanguage(QString::fromLatin1(lang));
        for (const auto& c : cases) {
            ContactLedgerEntry r;
            r.entryType = QString::fromLatin1(c.type);
            r.description = u"Server words "_s + QString::fromLatin1(c.ref ? c.ref : "");
            if (c.ref)
                r.refNumber = QString::fromLatin1(c.ref);
            const QString expected = c.key
                ? Localization::instance().t(QString::fromLatin1(c.key), {{u"no"_s, QString::fromLatin1(c.ref)}})
                : r.description;
            EXPECT_EQ(serverLedgerText(r), expected) << lang << " " << c.type;
        }
    }
    Localization::instance().setLanguage(u"bn"_s);
    ContactLedgerEntry invoice;
    invoice.entryType = u"invoice"_s;
    invoice.refNumber = u"INV-0007"_s;
    invoice.description = u"Invoice INV-0007"_s;
    EXPECT_EQ(serverLedgerText(invoice), u"বিক্রয় চালান #INV-0007"_s);
    Localization::instance().setLanguage(before);
}

TEST(ProfileWhatsApp, NumberAndMessages)
{
    struct Case {
        QString phone, number;
    };
    for (const Case& c : {Case{u"017-1100 0000"_s, u"8801711000000"_s}, Case{u"+8801711000000"_s, u"8801711000000"_s},
             Case{u"phone"_s, QString()}, Case{u"০১৭১১"_s, QString()}})
        EXPECT_EQ(PartyProfileController::waNumber(c.phone), c.number) << c.phone.toStdString();

    EXPECT_EQ(wholeDueText(-250.4), u"-250"_s);
    EXPECT_EQ(wholeDueText(123456.6), u"123457"_s) << "no grouping";
    // Halves away from zero, after the binary snap, and a due past the 64-bit integers
    // (a figure as the server sent it) written out rather than wrapped into a negative one.
    const struct {
        double due;
        const char16_t* shown;
    } wholes[] = {{-250.5, u"-251"}, {2.5, u"3"}, {-0.3, u"0"}, {1e20, u"100000000000000000000"},
        {-1e20, u"-100000000000000000000"}};
    for (const auto& w : wholes)
        EXPECT_EQ(wholeDueText(w.due), QString::fromUtf16(w.shown)) << w.due;
    const QString reminder = customerDueReminder(u"Karim"_s, 1500.2, u"Brovan Traders"_s);
    EXPECT_TRUE(reminder.contains(u"Karim"_s));
    EXPECT_TRUE(reminder.contains(u"1500"_s));
    EXPECT_TRUE(reminder.contains(u"\u2014 Brovan Traders"_s));
    EXPECT_FALSE(customerDueReminder(u"Karim"_s, 10, {}).contains(u"\u2014"_s));

    const QString payable = supplierPayableMessage(u"Rahim"_s, 99.5, {});
    EXPECT_TRUE(payable.startsWith(u"Rahim,\n"_s));
    EXPECT_TRUE(payable.endsWith(u'\n')) << "an empty company name leaves the line break and nothing behind it";
    EXPECT_TRUE(payable.contains(u"100"_s));
    EXPECT_TRUE(supplierPayableMessage(u"Rahim"_s, 1, u"Shop"_s).endsWith(u"\n\u2014 Shop"_s));

    const QUrl url(profileChatAddress(u"https://wa.me"_s, u"8801711000000"_s, u"a b&c=ঢ"_s));
    EXPECT_EQ(url.host(), u"wa.me"_s);
    EXPECT_EQ(url.path(), u"/8801711000000"_s);
    EXPECT_EQ(QUrlQuery(url).queryItemValue(u"text"_s, QUrl::FullyDecoded), u"a b&c=ঢ"_s);
}

class PartyProfileScreenTest : public test::LedgerTest {
protected:
    void SetUp() override
    {
        test::LedgerTest::SetUp();
        FinanceOnlineProviders::resetForTests();
    }
    void TearDown() override
    {
        FinanceOnlineProviders::resetForTests();
        test::LedgerTest::TearDown();
    }
    qint64 contact(const QString& type, double opening, const QVariant& remote = {}, const QVariant& phone = {})
    {
        return exec(u"INSERT INTO customers (name, contact_type, opening_balance, remote_id, phone) VALUES ('Karim', ?, ?, ?, ?)"_s,
            {type, opening, remote, phone});
    }
    QVariantMap rowOf(qint64 id)
    {
        const auto rows = test::wait(database->select(database->customers(), u"WHERE id = ?"_s, {id}));
        return rows.at(0).toJson().toVariantMap();
    }
    std::unique_ptr<PartyProfileController> open(const QString& kind, const QVariantMap& row)
    {
        auto ctl = std::make_unique<PartyProfileController>();
        ctl->setKind(kind);
        ctl->setContact(row);
        ctl->start();
        return ctl;
    }
};

TEST_F(PartyProfileScreenTest, FollowsLocalWritesAndShowsTheOpenedRowUntilTheListHasIt)
{
    const qint64 id = contact(u"customer"_s, 100, {}, u"01711000000"_s);
    // Opened with a row the list does not hold (yet): that row is shown.
    QVariantMap ghost = rowOf(id);
    ghost[u"id"_s] = id + 1000;
    ghost[u"name"_s] = QString();
    ghost[u"phone"_s] = QVariant();
    auto stranger = open(u"customer"_s, ghost);
    EXPECT_EQ(stranger->initial(), u"?"_s);
    EXPECT_FALSE(stranger->hasPhone());

    auto ctl = open(u"customer"_s, rowOf(id));
    ASSERT_TRUE(test::spinUntil([&] { return ctl->ledger()->rowCount() == 1; }));
    EXPECT_EQ(ctl->ledgerState(), u"list"_s);
    exec(u"INSERT INTO invoices (customer_id, invoice_number, sub_total, grand_total, paid_amount, status) "
         "VALUES (?, 'INV-7', 1000, 1000, 300, 'partial')"_s,
        {id});
    ASSERT_TRUE(test::spinUntil([&] { return ctl->figures().count == 1; }));
    EXPECT_DOUBLE_EQ(ctl->figures().total, 1000);
    EXPECT_DOUBLE_EQ(ctl->figures().collected, 300);
    EXPECT_EQ(ctl->ledger()->rowCount(), 3);
    EXPECT_EQ(ctl->documents()->rowCount(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(ctl->figures().due - 800) < 1e-9; })) << ctl->figures().due;
    // The row opens its receipt view, found by the invoice's id.
    const qint64 invoiceId = ctl->documents()->rows().at(0).openId;
    EXPECT_TRUE(ctl->documentScreen(invoiceId).value(u"url"_s).toString().contains(u"InvoiceReceiptScreen"_s));

    // A contact edit made elsewhere shows at once.
    exec(u"UPDATE customers SET name = 'Karim Mia' WHERE id = ?"_s, {id});
    ASSERT_TRUE(test::spinUntil([&] { return ctl->name() == u"Karim Mia"_s; }));

    // The statement is made of the local lines with their running balances and the due.
    const QVariantMap card = ctl->statementCard();
    EXPECT_EQ(card.value(u"rows"_s).toList().size(), 3);
    EXPECT_TRUE(card.value(u"dueOwing"_s).toBool());

    // Launching: a refused address says which application could not be opened.
    QList<std::pair<QString, QString>> notices;
    QObject::connect(ctl.get(), &PartyProfileController::notice, [&](const QString& t, const QString& k) { notices.append({t, k}); });
    platform->urls->succeed = false;
    ctl->call();
    ctl->whatsApp();
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0].first, Localization::instance().t(u"auto.could_not_open_phone_app"_s));
    EXPECT_EQ(notices[1].first, Localization::instance().t(u"auto.could_not_open_whatsapp"_s));
    ASSERT_EQ(platform->urls->opened.size(), 2);
    EXPECT_EQ(platform->urls->opened[0], QUrl(u"tel:01711000000"_s));
    EXPECT_TRUE(platform->urls->opened[1].toString().startsWith(u"https://wa.me/8801711000000?text="_s));
}

// The page was opened on a local id of the file it was listed from. Another file (a
// switch, a reset that emptied this one and pulled it again) gives that id to someone
// else: the page then follows its contact by the server id, and a contact the server
// does not know is shown with nobody's documents rather than another party's.
TEST_F(PartyProfileScreenTest, AnotherFileShowsTheSameContactByItsServerIdNeverWhoeverHasItsId)
{
    const qint64 karim = contact(u"customer"_s, 0, u"cus-1"_s);
    const qint64 local = exec(u"INSERT INTO customers (name, contact_type, opening_balance) VALUES ('Jamal', 'customer', 0)"_s);
    exec(u"INSERT INTO invoices (customer_id, invoice_number, sub_total, grand_total, paid_amount, status) "
         "VALUES (?, 'INV-K', 1000, 1000, 0, 'unpaid')"_s,
        {karim});
    auto ctl = open(u"customer"_s, rowOf(karim));
    auto unsent = open(u"customer"_s, rowOf(local));
    ASSERT_TRUE(test::spinUntil([&] { return ctl->figures().count == 1; }));

    // The file emptied and pulled again: Karim comes back under another id, and his old
    // one (and Jamal's) now belong to Rahim, who has an invoice of his own.
    exec(u"DELETE FROM invoices"_s);
    exec(u"DELETE FROM customers"_s);
    exec(u"INSERT INTO customers (id, name, contact_type, opening_balance, remote_id) VALUES (?, 'Rahim', 'customer', 0, 'cus-2')"_s,
        {karim});
    exec(u"INSERT INTO customers (id, name, contact_type, opening_balance, remote_id) VALUES (?, 'Rahim 2', 'customer', 0, 'cus-3')"_s,
        {local});
    const qint64 back = exec(u"INSERT INTO customers (name, contact_type, opening_balance, remote_id) VALUES ('Karim', 'customer', 0, 'cus-1')"_s);
    exec(u"INSERT INTO invoices (customer_id, invoice_number, sub_total, grand_total, paid_amount, status) "
         "VALUES (?, 'INV-R', 700, 700, 0, 'unpaid'), (?, 'INV-R2', 400, 400, 0, 'unpaid'), (?, 'INV-K2', 250, 250, 0, 'unpaid')"_s,
        {karim, local, back});
    DbEpoch::advance();
    ASSERT_TRUE(test::spinUntil([&] { return ctl->contactId() == back; }));
    ASSERT_TRUE(test::spinUntil([&] { return ctl->figures().count == 1 && std::abs(ctl->figures().total - 250) < 1e-9; }))
        << ctl->figures().total;
    EXPECT_EQ(ctl->name(), u"Karim"_s);
    test::spinFor(50);
    EXPECT_EQ(unsent->name(), u"Jamal"_s);
    EXPECT_EQ(unsent->figures().count, 0);
    EXPECT_EQ(unsent->documents()->rowCount(), 0);
    EXPECT_NE(unsent->contactId(), local);
}

// The due is warned of only when there is a due to see: sums of paisa leave binary dust
// (0.1 + 0.2 − 0.3 is 5.6e-17), which shows as 0.00 and is no due; one paisa is. The page's
// tile and the statement agree.
TEST_F(PartyProfileScreenTest, ADueThatShowsAsNothingIsNotWarned)
{
    const struct {
        const char* name;
        double opening;
        QList<double> invoices;
        double paid;
        bool owing;
    } cases[] = {
        {"dust above nothing", 0, {0.1, 0.2}, 0.3, false},
        {"dust below nothing", 0.3, {}, 0.1 + 0.2, false},
        {"one paisa", 0, {0.1, 0.2}, 0.29, true},
        {"nothing", 0, {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = contact(u"customer"_s, c.opening);
        for (const double total : c.invoices)
            exec(u"INSERT INTO invoices (customer_id, invoice_number, sub_total, grand_total, paid_amount, status) "
                 "VALUES (?, 'INV-D', ?, ?, 0, 'unpaid')"_s,
                {id, total, total});
        if (c.paid != 0)
            exec(u"INSERT INTO customer_payments (payment_no, customer_id, date, amount, payment_method, status) "
                 "VALUES ('RCV-D', ?, ?, ?, 'cash', 'confirmed')"_s,
                {id, QDateTime::currentSecsSinceEpoch(), c.paid});
        auto ctl = open(u"customer"_s, rowOf(id));
        double expected = c.opening - c.paid;
        for (const double total : c.invoices)
            expected += total;
        ASSERT_TRUE(test::spinUntil([&] {
            return ctl->figures().count == int(c.invoices.size()) && std::abs(ctl->figures().due - expected) < 1e-9;
        })) << ctl->figures().due;
        test::spinFor(50);
        EXPECT_EQ(ctl->dueOwing(), c.owing) << ctl->dueText().toStdString() << " from " << ctl->figures().due;
        EXPECT_EQ(ctl->statementCard().value(u"dueOwing"_s).toBool(), c.owing);
    }
}

// The statement on A4 in either language: the party, its phone, the period of its lines,
// every line with its running balance and what remains read back from the PDF, all in
// the page's digits (the document numbers and the phone keep theirs, as written).
TEST_F(PartyProfileScreenTest, StatementPdfCarriesTheLinesAndTheBalanceInOneLanguage)
{
    // Opening 3,500; a sale of 1,700 brings it to 5,200; 1,200 received leaves 4,000. The
    // moments are the shop's wall times, whatever zone the machine is in.
    const QTimeZone dhaka("Asia/Dhaka");
    const qint64 id = exec(u"INSERT INTO customers (name, contact_type, opening_balance, phone, created_at) "
                           "VALUES ('মেসার্স হাসান এন্টারপ্রাইজ', 'customer', 3500, '01819445566', ?)"_s,
        {QDateTime(QDate(2026, 12, 1), QTime(9, 0), dhaka).toSecsSinceEpoch()});
    exec(u"INSERT INTO invoices (customer_id, invoice_number, sub_total, grand_total, paid_amount, status, created_at) "
         "VALUES (?, 'INV-HS-7100', 1700, 1700, 0, 'unpaid', ?)"_s,
        {id, QDateTime(QDate(2026, 12, 2), QTime(11, 0), dhaka).toSecsSinceEpoch()});
    exec(u"INSERT INTO customer_payments (payment_no, customer_id, date, amount, payment_method, status) "
         "VALUES ('RCV-HS-3300', ?, ?, 1200, 'cash', 'confirmed')"_s,
        {id, QDateTime(QDate(2026, 12, 4), QTime(15, 0), dhaka).toSecsSinceEpoch()});
    auto ctl = open(u"customer"_s, rowOf(id));
    ASSERT_TRUE(test::spinUntil([&] { return ctl->localEntries().size() == 3 && std::abs(ctl->figures().due - 4000) < 1e-9; }));
    // Figures with the taka sign and two decimals, whatever an earlier test left set.
    struct MoneyStyle {
        bool symbol = Fmt::showCurrencySymbol();
        int decimals = Fmt::moneyDecimals();
        MoneyStyle()
        {
            Fmt::setShowCurrencySymbol(true);
            Fmt::setMoneyDecimals(2);
        }
        ~MoneyStyle()
        {
            Fmt::setShowCurrencySymbol(symbol);
            Fmt::setMoneyDecimals(decimals);
        }
    } moneyStyle;

    struct Case {
        QString language;
        QStringList present, absent;
    } cases[] = {
        {u"en"_s,
            {u"Account statement"_s, u"Customer"_s, u"Phone: 01819445566"_s, u"Period: 01-12-2026 to 04-12-2026"_s,
                u"Opening balance"_s, u"Sale invoice #INV-HS-7100"_s, u"02-12-2026"_s, u"৳3,500.00"_s, u"৳1,700.00"_s,
                u"৳5,200.00"_s, u"৳1,200.00"_s, u"Total remaining"_s, u"৳4,000.00"_s, u"Debit"_s, u"Credit"_s, u"Balance"_s},
            {u"খতিয়ান"_s, u"মোট বাকি"_s}},
        {u"bn"_s,
            {u"হিসাব বিবরণী (খতিয়ান)"_s, u"গ্রাহক"_s, u"ফোন: 01819445566"_s, u"সময়কাল: ০১-১২-২০২৬ থেকে ০৪-১২-২০২৬"_s,
                u"প্রারম্ভিক"_s, u"ব্যালেন্স ৳৩,৫০০.০০"_s, u"বিক্রয় চালান #INV-HS-7100"_s, u"০২-১২-২০২৬"_s, u"৳৩,৫০০.০০"_s, u"৳১,৭০০.০০"_s,
                u"৳৫,২০০.০০"_s, u"৳১,২০০.০০"_s, u"মোট বাকি"_s, u"৳৪,০০০.০০"_s, u"ডেবিট"_s, u"ক্রেডিট"_s, u"ব্যালেন্স"_s},
            {u"Account statement"_s, u"Total remaining"_s, u"Debit"_s}},
    };
    // "প্রারম্ভিক ব্যালেন্স" reads back without its space (the reading-order letters of a
    // word this full of conjuncts are pressed close), so its words are looked for apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        test::LanguageScope language(c.language);
        const QByteArray pdf = A4DocumentPdf::write(ctl->statementDocument()).bytes;
        if (!test::havePdfTools())
            GTEST_SKIP() << "pdftotext is not installed";
        const QString text = test::pdfToText(pdf).simplified();
        EXPECT_TRUE(text.contains(u"মেসার্স হাসান এন্টারপ্রাইজ"_s)) << text.toStdString();
        for (const QString& t : c.present)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << " not in:\n" << text.toStdString();
        for (const QString& t : c.absent)
            EXPECT_FALSE(text.contains(t)) << t.toStdString() << " in:\n" << text.toStdString();
        QString figures = text;
        for (const QString& asWritten : {u"INV-HS-7100"_s, u"01819445566"_s})
            figures.remove(asWritten);
        static const QRegularExpression latinDigit(u"[0-9]"_s), bengaliDigit(u"[০-৯]"_s);
        EXPECT_FALSE(figures.contains(c.language == u"bn"_s ? latinDigit : bengaliDigit)) << text.toStdString();
    }
}

TEST_F(PartyProfileScreenTest, DocumentRowsOpenByTheirIdAndTheRightsDecideTheNewDocumentAndPayment)
{
    const qint64 id = contact(u"customer"_s, 0);
    const qint64 older = exec(u"INSERT INTO invoices (customer_id, invoice_number, sub_total, grand_total, paid_amount, status, "
                              "created_at) VALUES (?, 'INV-OLD', 100, 100, 0, 'unpaid', 1700000000)"_s,
        {id});
    auto ctl = open(u"customer"_s, rowOf(id));
    ASSERT_TRUE(test::spinUntil([&] { return ctl->documents()->rowCount() == 1; }));
    // A newer invoice arrives above it: the id taken from the tapped row still opens the
    // older one, where the row's old place would now open the newer.
    exec(u"INSERT INTO invoices (customer_id, invoice_number, sub_total, grand_total, paid_amount, status, created_at) "
         "VALUES (?, 'INV-NEW', 200, 200, 0, 'unpaid', 1800000000)"_s,
        {id});
    ASSERT_TRUE(test::spinUntil([&] { return ctl->documents()->rowCount() == 2; }));
    EXPECT_EQ(ctl->documents()->rows().at(0).number, u"INV-NEW"_s);
    const QVariantMap spec = ctl->documentScreen(older);
    EXPECT_EQ(spec.value(u"properties"_s).toMap().value(u"invoiceId"_s).toLongLong(), older);
    // An id that is no row of this page (another customer's, a deleted one) opens nothing.
    EXPECT_TRUE(ctl->documentScreen(older + 999).isEmpty());
    EXPECT_TRUE(ctl->documentScreen(0).isEmpty());

    // Without the right to sell, the shared cart is left alone and the controls are hidden.
    grantOnly({u"accounting.invoice.view"_s});
    EXPECT_FALSE(ctl->canNewDocument());
    EXPECT_FALSE(ctl->canRecordPayment());
    QList<QString> notices;
    QObject::connect(ctl.get(), &PartyProfileController::notice, [&](const QString& t, const QString&) { notices.append(t); });
    const quint64 before = cartProvider().revision();
    EXPECT_FALSE(ctl->startNewDocument());
    EXPECT_EQ(cartProvider().revision(), before);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], Localization::instance().t(u"auto.no_permission"_s));
    grantOnly({u"sales.invoice.create"_s, u"accounting.payment.create"_s});
    EXPECT_TRUE(ctl->canNewDocument());
    EXPECT_TRUE(ctl->canRecordPayment());
    EXPECT_TRUE(ctl->startNewDocument());

    // The supplier's page asks for the right to buy.
    const qint64 supplier = contact(u"supplier"_s, 0);
    auto page = open(u"supplier"_s, rowOf(supplier));
    EXPECT_FALSE(page->canNewDocument());
    grantOnly({u"purchasing.purchase.create"_s});
    EXPECT_TRUE(page->canNewDocument());
}

TEST_F(PartyProfileScreenTest, TheServerLedgerAndItsFallback)
{
    // A contact the server does not know: its ledger request fails, the local lines stay.
    const qint64 unknown = contact(u"customer"_s, 250, u"srv-missing"_s);
    auto failing = open(u"customer"_s, rowOf(unknown));
    ASSERT_TRUE(test::spinUntil([&] { return failing->ledgerState() != u"loading"_s; }));
    EXPECT_FALSE(failing->ledgerFromServer());
    EXPECT_EQ(failing->ledgerState(), u"list"_s);
    EXPECT_EQ(failing->ledger()->rowCount(), 1);

    // A contact the server knows without any movement: an empty answer shows "no
    // transactions" although there are local lines.
    standIn.seedRecord("/accounting/contacts", "srv-quiet", QJsonObject{{u"name"_s, u"Quiet"_s}});
    const qint64 quiet = contact(u"supplier"_s, 90, u"srv-quiet"_s);
    auto empty = open(u"supplier"_s, rowOf(quiet));
    ASSERT_TRUE(test::spinUntil([&] { return empty->ledgerFromServer(); }));
    EXPECT_EQ(empty->ledgerState(), u"empty"_s);
    EXPECT_EQ(empty->localEntries().size(), 1u);

    // One with a payment on the server: the server's line with the server's balance.
    standIn.seedRecord("/accounting/contacts", "srv-busy", QJsonObject{{u"name"_s, u"Busy"_s}});
    standIn.seedRecord("/accounting/payments", "pay-1",
        QJsonObject{{u"contactId"_s, u"srv-busy"_s}, {u"paymentType"_s, u"receipt"_s}, {u"amount"_s, 120.0},
            {u"paymentNumber"_s, u"P-1"_s}, {u"paymentDate"_s, u"2025-03-02"_s}});
    const qint64 busy = contact(u"customer"_s, 0, u"srv-busy"_s);
    auto served = open(u"customer"_s, rowOf(busy));
    ASSERT_TRUE(test::spinUntil([&] { return served->ledgerFromServer(); }));
    ASSERT_EQ(served->ledger()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(served->ledger()->entries()[0].credit, 120);
    EXPECT_DOUBLE_EQ(served->ledger()->entries()[0].balance, -120);
    EXPECT_EQ(served->ledger()->data(served->ledger()->index(0), ProfileLedgerModel::AmountRole).toString().left(1), u"-"_s);
    // The statement is still the local one (no lines here).
    EXPECT_TRUE(served->statementCard().value(u"rows"_s).toList().isEmpty());

    // A payment of 80 made on this device (the server has it, and the device its row):
    // the ledger lists it at once, the page still open: -120 - 80 = -200.
    standIn.seedRecord("/accounting/payments", "pay-2",
        QJsonObject{{u"contactId"_s, u"srv-busy"_s}, {u"paymentType"_s, u"receipt"_s}, {u"amount"_s, 80.0},
            {u"paymentNumber"_s, u"P-2"_s}, {u"paymentDate"_s, u"2025-03-03"_s}});
    exec(u"INSERT INTO customer_payments (payment_no, customer_id, date, amount, payment_method, status) "
         "VALUES ('P-2', ?, ?, 80, 'cash', 'confirmed')"_s,
        {busy, day(1).toSecsSinceEpoch()});
    ASSERT_TRUE(test::spinUntil([&] { return served->ledger()->rowCount() == 2; }))
        << "the payment is not in the ledger while the page is open";
    EXPECT_TRUE(served->ledgerFromServer());
    EXPECT_DOUBLE_EQ(served->ledger()->entries()[1].balance, -200);

    // A payment of 30 written here before the server has it: the read its row starts is
    // answered (slowly) without it. The push then lands and the row takes its server id
    // while that read is still under way: the ledger is read again, -200 - 30 = -230.
    const std::string ledgerPath = "/api/accounting/contacts/srv-busy/ledger";
    const int asked = server.count("GET", ledgerPath);
    standIn.inject({"GET", "/accounting/contacts/srv-busy/ledger", 0, {}, 1500, false, 1});
    exec(u"INSERT INTO customer_payments (payment_no, customer_id, date, amount, payment_method, status) "
         "VALUES ('P-3', ?, ?, 30, 'cash', 'confirmed')"_s,
        {busy, day(2).toSecsSinceEpoch()});
    ASSERT_TRUE(test::spinUntil([&] { return server.count("GET", ledgerPath) > asked; }));
    standIn.seedRecord("/accounting/payments", "pay-3",
        QJsonObject{{u"contactId"_s, u"srv-busy"_s}, {u"paymentType"_s, u"receipt"_s}, {u"amount"_s, 30.0},
            {u"paymentNumber"_s, u"P-3"_s}, {u"paymentDate"_s, u"2025-03-04"_s}});
    exec(u"UPDATE customer_payments SET remote_id = 'pay-3' WHERE payment_no = 'P-3'"_s);
    ASSERT_TRUE(test::spinUntil([&] { return served->ledger()->rowCount() == 3; }))
        << "the read asked before the push kept the payment out of the ledger";
    EXPECT_DOUBLE_EQ(served->ledger()->entries()[2].balance, -230);
}

// The three due figures of one customer differ by design: the page's resolved due, the
// collection schedule's own and the dashboard's. The dashboard's figure is pinned here
// too once its query exists (same rows, its own expected value).
TEST_F(PartyProfileScreenTest, TheThreeDueFiguresOfOneCustomer)
{
    const qint64 id = contact(u"customer"_s, 100);
    exec(u"UPDATE customers SET collection_day = 'monday' WHERE id = ?"_s, {id});
    // A live invoice with 300 paid on it, a draft, and a confirmed receipt of 200.
    exec(u"INSERT INTO invoices (customer_id, invoice_number, sub_total, grand_total, paid_amount, status) "
         "VALUES (?, 'INV-1', 1000, 1000, 300, 'partial')"_s,
        {id});
    exec(u"INSERT INTO invoices (customer_id, invoice_number, sub_total, grand_total, paid_amount, status) "
         "VALUES (?, 'INV-2', 500, 500, 0, 'draft')"_s,
        {id});
    exec(u"INSERT INTO customer_payments (payment_no, customer_id, date, amount, payment_method, status) "
         "VALUES ('RCV-1', ?, ?, 200, 'cash', 'confirmed')"_s,
        {id, day(3).toSecsSinceEpoch()});

    // The page: opening + live invoices − paid on them − confirmed receipts.
    auto page = open(u"customer"_s, rowOf(id));
    ASSERT_TRUE(test::spinUntil([&] { return page->figures().count == 1 && page->payments()->rowCount() == 1; }));
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(page->figures().due - 600) < 1e-9; })) << page->figures().due;
    // Its invoice count in the page's digits.
    {
        test::LanguageScope bengali(u"bn"_s);
        EXPECT_EQ(page->countText(), u"১"_s);
    }
    {
        test::LanguageScope english(u"en"_s);
        EXPECT_EQ(page->countText(), u"1"_s);
    }

    // The schedule: opening + every invoice less what was paid on it; receipts not subtracted.
    const auto contacts = test::wait(database->select(database->customers(), u"WHERE id = ?"_s, {id}));
    const auto invoices = test::wait(database->select(database->invoices(), u"WHERE customer_id = ?"_s, {id}));
    EXPECT_DOUBLE_EQ(collectionDueOf(contacts.at(0), invoices), 1300);
}

}} // namespace brovan::party_profile_test
