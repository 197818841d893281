// The purchase list, the purchase view and the purchase bills: the list's search and
// base-currency sums, the printed document of a purchase and what the view follows
// while it is open, the pulled purchases in the local tables, and the bills against the
// stand-in (readers, outstanding sum, approval behind its permission, kept per company).
#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "support/language_scope.h"
#include "core/network/json_read.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/purchases/data/purchase_bills.h"
#include "features/purchases/data/purchase_receipt.h"
#include "features/purchases/providers/purchase_bills_controller.h"
#include "features/purchases/providers/purchase_list_model.h"
#include "features/sales/providers/receipt_controller.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace purchase_views_test {

using test::LanguageScope;

Purchase purchaseRow(qint64 id, const QString& no, qint64 supplier, double total, double paid,
    std::optional<QString> currency = std::nullopt, std::optional<double> rate = std::nullopt)
{
    Purchase p;
    p.id = id;
    p.purchaseNo = no;
    p.supplierId = supplier;
    p.grandTotal = total;
    p.paidAmount = paid;
    p.currency = currency;
    p.exchangeRate = rate;
    p.date = QDateTime(QDate(2025, 4, 2), QTime(11, 0), BusinessDay::zone());
    return p;
}

Customer contactRow(qint64 id, const QString& name)
{
    Customer c;
    c.id = id;
    c.name = name;
    return c;
}

// Lists the rows left after the search in the order the model shows them, so a comparison checks
// the order as well as the selection.
QStringList numbers(const PurchaseListModel& m)
{
    QStringList out;
    for (const Purchase& p : m.shownRows())
        out << p.purchaseNo;
    return out;
}

// ---- the list ---------------------------------------------------------------------------

class PurchaseListRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows cover the odd cases: supplier 99 has no contact, one dollar purchase has a rate
        // of 0 and one a rate of 118, one purchase is fully paid and one is paid beyond its total.
        model.setContacts({contactRow(1, u"Karim Traders"_s), contactRow(2, u"মেঘনা এজেন্সি"_s)});
        model.setRows({purchaseRow(10, u"PUR-0042"_s, 1, 1000, 400), purchaseRow(11, u"pur-0107"_s, 2, 500, 500),
            purchaseRow(12, u"PUR-2025"_s, 99, 250, 0),
            purchaseRow(13, u"PUR-USD-1"_s, 1, 10, 2, u"USD"_s, 0.0), // no usable rate: counted at 1
            purchaseRow(14, u"PUR-USD-2"_s, 2, 10, 0, u"USD"_s, 118.0), purchaseRow(15, u"PUR-OVER"_s, 1, 100, 150)});
    }
    // With false as its first argument the model is fed by setContacts and setRows. The
    // default-built model used further down follows the database tables by itself.
    PurchaseListModel model{false, nullptr};
};

TEST_F(PurchaseListRows, SearchMatchesNumberOrSupplierInAnyCase)
{
    // Qt's tester checks the model's signals and indexes at every change, and in Fatal mode a
    // broken rule ends the run instead of printing a warning.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Case {
        QString query;
        QStringList shown;
    };
    const std::vector<Case> cases{
        {u"   "_s, {u"PUR-0042"_s, u"pur-0107"_s, u"PUR-2025"_s, u"PUR-USD-1"_s, u"PUR-USD-2"_s, u"PUR-OVER"_s}},
        {u"pur-01"_s, {u"pur-0107"_s}}, // any letter case, inside the number
        {u" KARIM "_s, {u"PUR-0042"_s, u"PUR-USD-1"_s, u"PUR-OVER"_s}}, // trimmed, the supplier's name
        {u"মেঘনা"_s, {u"pur-0107"_s, u"PUR-USD-2"_s}},
        {u"1000"_s, {}}, // amounts are not searched
        {u"2025"_s, {u"PUR-2025"_s}}, // the number, not the date (every purchase is of 2025)
        {u"supplier"_s, {}}, // the "supplier #99" label is no name
        {u"42pur"_s, {}}, // never across the end of one number and the start of the next
        {u"0042"_s, {u"PUR-0042"_s}},
    };
    // One model goes through the queries in turn. "1000" leaves nothing and "2025" then finds a
    // row, so each search must start from the full list and not from the previous result.
    for (const Case& c : cases) {
        model.setSearchText(c.query);
        EXPECT_EQ(numbers(model), c.shown) << c.query.toStdString();
        // A query of blanks shows the full list and does not count as searching.
        EXPECT_EQ(model.searching(), !c.query.trimmed().isEmpty());
    }
}

TEST_F(PurchaseListRows, SumsInTakaOverTheListedRows)
{
    // 1000 + 500 + 250 + 10 (USD at no rate: 1) + 1180 + 100; due: 600 + 0 + 250 + 8 + 1180 - 50.
    EXPECT_DOUBLE_EQ(model.totalSum(), 3040);
    EXPECT_DOUBLE_EQ(model.dueSum(), 1988);
    // The search narrows the sums as well. Two dollar purchases remain: 10 at the fallback rate of
    // 1 and 10 × 118 = 1180, so 1190 in total, and 8 + 1180 = 1188 due.
    model.setSearchText(u"usd"_s);
    EXPECT_DOUBLE_EQ(model.totalSum(), 1190);
    EXPECT_DOUBLE_EQ(model.dueSum(), 1188);
    model.setSearchText(u"over"_s);
    EXPECT_DOUBLE_EQ(model.dueSum(), -50) << "an over-payment lowers the due; nothing is clamped";
}

TEST_F(PurchaseListRows, RowTexts)
{
    LanguageScope en(u"en"_s);
    model.setContacts({contactRow(1, u"Karim Traders"_s), contactRow(2, u"মেঘনা এজেন্সি"_s)}); // texts again in English
    // Looks rows up by number, so the checks do not depend on the order in which the model lists
    // them.
    const auto rowOf = [&](const QString& no) {
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.row(i).value(u"purchaseNo"_s) == no)
                return model.row(i);
        return QVariantMap{};
    };
    const QVariantMap first = rowOf(u"PUR-0042"_s);
    EXPECT_EQ(first.value(u"supplier"_s).toString(), u"Karim Traders"_s);
    // Day, month, year: the row is dated 2 April 2025 at 11:00 in the business zone.
    EXPECT_EQ(first.value(u"dateText"_s).toString(), u"02-04-2025"_s);
    EXPECT_FALSE(first.value(u"paidOff"_s).toBool());
    EXPECT_FALSE(first.value(u"dueText"_s).toString().isEmpty());
    EXPECT_TRUE(first.value(u"approxBaseText"_s).toString().isEmpty());
    // No contact has id 99, so the row shows a label made from the id. The search test above shows
    // that this label is not searched.
    EXPECT_EQ(rowOf(u"PUR-2025"_s).value(u"supplier"_s).toString(), u"Supplier #99"_s);
    EXPECT_TRUE(rowOf(u"pur-0107"_s).value(u"paidOff"_s).toBool()) << "paid equal to the total";
    EXPECT_TRUE(rowOf(u"PUR-OVER"_s).value(u"paidOff"_s).toBool());
    EXPECT_TRUE(rowOf(u"PUR-OVER"_s).value(u"dueText"_s).toString().isEmpty());
    const QVariantMap foreign = rowOf(u"PUR-USD-1"_s);
    // Either the code or the sign will do; the exact layout of a foreign amount is not settled
    // here.
    EXPECT_TRUE(foreign.value(u"totalText"_s).toString().contains(u"USD"_s) || foreign.value(u"totalText"_s).toString().contains(u"$"_s));
    EXPECT_TRUE(foreign.value(u"approxBaseText"_s).toString().contains(u"10"_s)) << "its base amount is its own at rate 1";
    EXPECT_EQ(model.purchaseAt(0).value(u"purchaseId"_s).toLongLong(), 10);
}

// A row's due is owed as it shows, at whole paisa: the binary dust of a total paid as
// typed (0.1 + 0.2 paid as 0.3) or a rest under half a paisa shows 0.00, so the row is
// paid off rather than "৳0.00" owed; a half paisa and more is a paisa owed.
TEST(PurchaseListDue, ARowIsPaidOffWhenItsDueShowsAsNothing)
{
    LanguageScope en(u"en"_s);
    // The half-paisa case is the delicate one. 100.005 is stored as about 100.00499999999999545,
    // so the subtraction gives slightly less than 0.005 and a bare comparison with 0.005 would
    // call the row paid. The model has to absorb that error and still treat 100.004, with 0.004
    // left, as settled.
    const struct {
        const char* number;
        double total, paid;
        bool paidOff;
    } cases[] = {{"P-dust", 0.1 + 0.2, 0.3, true}, {"P-rest", 100.004, 100, true}, {"P-equal", 500, 500, true},
        {"P-over", 100, 150, true}, {"P-half", 100.005, 100, false}, {"P-paisa", 100.01, 100, false},
        {"P-owed", 1000, 400, false}};
    PurchaseListModel model{false, nullptr};
    std::vector<Purchase> rows;
    // Ids count up from 1, because size() is read before the row is added.
    for (const auto& c : cases)
        rows.push_back(purchaseRow(qint64(rows.size() + 1), QString::fromLatin1(c.number), 1, c.total, c.paid));
    model.setRows(rows);
    ASSERT_EQ(model.rowCount(), int(std::size(cases)));
    for (int i = 0; i < model.rowCount(); ++i) {
        const QVariantMap row = model.row(i);
        const auto& c = cases[i];
        SCOPED_TRACE(c.number);
        // The cases are matched to the rows by position; this check reports a change in the
        // model's order as such, and not as a wrong due.
        EXPECT_EQ(row.value(u"purchaseNo"_s).toString(), QString::fromLatin1(c.number));
        EXPECT_EQ(row.value(u"paidOff"_s).toBool(), c.paidOff) << row.value(u"dueText"_s).toString().toStdString();
        // The two members must agree: the due text is empty exactly when the row counts as paid
        // off, so no row can be both settled and owing.
        EXPECT_EQ(row.value(u"dueText"_s).toString().isEmpty(), c.paidOff);
    }
}

// The taka line under a foreign total names the currency once, in either language.
TEST_F(PurchaseListRows, TheTakaLineOfAForeignPurchaseNamesTheCurrencyOnce)
{
    for (const auto& [lang, expected] : {std::pair{u"en"_s, u"≈ 10.00 BDT"_s}, std::pair{u"bn"_s, u"≈ ১০.০০ টাকা"_s}}) {
        SCOPED_TRACE(lang.toStdString());
        // The fixture filled the model before this switch and nothing sets its contacts or rows
        // again, so the text has to follow the language by itself. The scope ends with each turn
        // of the loop, which puts the earlier language back.
        LanguageScope scope(lang);
        QString shown;
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.row(i).value(u"purchaseNo"_s) == u"PUR-USD-1"_s)
                shown = model.row(i).value(u"approxBaseText"_s).toString();
        EXPECT_EQ(shown, expected);
    }
}

// ---- the printed purchase ------------------------------------------------------------------

TEST(PurchaseReceiptData, TheStoredFiguresAsPrinted)
{
    LanguageScope en(u"en"_s);
    // Total 1100 and paid 1200 give a due of -100, printed as it is and not cut off at zero.
    Purchase p = purchaseRow(3, u"PUR-9"_s, 1, 1100, 1200, u"USD"_s, 117.5);
    p.subTotal = 1000;
    p.discount = 20;
    p.tax = 75; // not grand − sub + discount (120): the stored figure is printed
    PurchaseItem line;
    line.productName = u"চাল"_s;
    line.quantity = 4;
    line.unitPrice = 250;
    line.total = 1000;
    AppSetting settings;
    settings.companyName = u"Karim Traders"_s;
    settings.phone = u"0171"_s;
    const ReceiptData d = purchaseReceiptData(p, {line}, settings, contactRow(1, u"Meghna"_s));
    EXPECT_EQ(d.title, u"Purchase receipt"_s);
    EXPECT_EQ(d.partyLabel, Localization::instance().t(u"auto.supplier"_s));
    EXPECT_EQ(d.partyName, u"Meghna"_s);
    // The contact has no phone, so the field stays unset and is not an empty string.
    EXPECT_FALSE(d.partyPhone);
    EXPECT_DOUBLE_EQ(d.vat, 75);
    EXPECT_DOUBLE_EQ(d.paid.value(), 1200);
    EXPECT_DOUBLE_EQ(d.due.value(), -100) << "an over-paid purchase shows a negative due";
    EXPECT_EQ(d.currency, u"USD"_s);
    EXPECT_EQ(d.exchangeRate, 117.5);
    ASSERT_EQ(d.lines.size(), 1);
    EXPECT_EQ(d.lines.at(0).name, u"চাল"_s);
    EXPECT_FALSE(d.offersMushak());
    EXPECT_FALSE(d.offersMobileBanking());

    // No settings, no contact and no lines. The business name falls back to a translated default,
    // while the supplier's name stays unset, with no label made from id 5. The due is still
    // present, as 0.
    const ReceiptData bare = purchaseReceiptData(purchaseRow(4, u"PUR-10"_s, 5, 100, 100), {}, std::nullopt, std::nullopt);
    EXPECT_EQ(bare.businessName, Localization::instance().t(u"auto.my_business"_s));
    EXPECT_FALSE(bare.businessPhone);
    EXPECT_FALSE(bare.partyName);
    EXPECT_DOUBLE_EQ(bare.due.value(), 0);
    EXPECT_TRUE(bare.lines.isEmpty());
}

// ---- the view over the process-wide database ------------------------------------------------

class PurchaseViewsTest : public test::CatalogueTest {
protected:
    qint64 supplier(const QString& name, std::optional<QString> remoteId = std::nullopt)
    {
        return exec(u"INSERT INTO customers (name, contact_type, remote_id) VALUES (?, 'supplier', ?)"_s,
            {name, remoteId ? QVariant(*remoteId) : QVariant()});
    }
    // Writes a purchase with fixed figures that the tests rely on: 900 plus 45 tax is 945, with
    // 300 paid and 645 due. Its single line is 9 × 100.
    qint64 purchase(const QString& no, qint64 supplierId, std::optional<QString> remoteId = std::nullopt)
    {
        const qint64 id = exec(u"INSERT INTO purchases (purchase_no, supplier_id, sub_total, tax, grand_total, paid_amount, remote_id) "
                               u"VALUES (?, ?, 900, 45, 945, 300, ?)"_s,
            {no, supplierId, remoteId ? QVariant(*remoteId) : QVariant()});
        exec(u"INSERT INTO purchase_items (purchase_id, product_id, product_name, quantity, unit_price, total) VALUES (?, 1, 'Rice', 9, 100, 900)"_s,
            {id});
        return id;
    }
};

TEST_F(PurchaseViewsTest, ListFollowsTheTableAndTheContacts)
{
    const qint64 s = supplier(u"Karim"_s);
    purchase(u"PUR-1"_s, s);
    PurchaseListModel list;
    // The model reads through the event loop, so a fresh one has no rows yet; the same kind of
    // wait follows each later change to the tables.
    ASSERT_TRUE(test::spinUntil([&] { return list.ready() && list.rowCount() == 1; }));
    EXPECT_EQ(list.row(0).value(u"supplier"_s).toString(), u"Karim"_s);
    purchase(u"PUR-2"_s, s);
    ASSERT_TRUE(test::spinUntil([&] { return list.rowCount() == 2; }));
    exec(u"UPDATE customers SET name = 'Karim & Sons' WHERE id = ?"_s, {s});
    // No purchase row changed here, only the contact, so the model must watch both tables.
    ASSERT_TRUE(test::spinUntil([&] { return list.row(0).value(u"supplier"_s).toString() == u"Karim & Sons"_s; }));
    list.setSearchText(u"sons"_s);
    EXPECT_EQ(list.rowCount(), 2);
    // Both purchases belong to the renamed supplier, and 2 × 945 is 1890.
    EXPECT_DOUBLE_EQ(list.totalSum(), 1890);

    // Being allowed to view orders does not allow creating a purchase. The second grant takes
    // effect on the same open model.
    grantOnly({u"purchasing.po.view"_s});
    EXPECT_FALSE(list.canCreate());
    grantOnly({u"purchasing.purchase.create"_s});
    EXPECT_TRUE(list.canCreate());
}

TEST_F(PurchaseViewsTest, ViewReadsLinesOnceAndFollowsSettingsContactsAndTheServerId)
{
    LanguageScope en(u"en"_s);
    // Leaves row 1 as the single settings row, which is also why the later UPDATE needs no WHERE.
    exec(u"DELETE FROM app_settings"_s);
    exec(u"INSERT INTO app_settings (id, company_name) VALUES (1, 'Karim Traders')"_s);
    const qint64 s = supplier(u"Meghna"_s);
    const qint64 id = purchase(u"PUR-7"_s, s);

    ReceiptController view;
    // The kind and the document id are set before load(), which uses them to choose and read the
    // document.
    view.setKind(u"purchase"_s);
    view.setDocumentId(id);
    view.load();
    ASSERT_TRUE(test::spinUntil([&] { return view.ready(); }));
    EXPECT_FALSE(view.document()->pdfBuilder) << "no PDF builder of its own: print and share write its card's data";
    EXPECT_FALSE(view.offersMushak());
    EXPECT_FALSE(view.offersMobileBanking());
    EXPECT_EQ(view.docNo(), u"PUR-7"_s);
    EXPECT_EQ(view.card().value(u"businessName"_s).toString(), u"Karim Traders"_s);
    EXPECT_TRUE(view.card().value(u"partyLine"_s).toString().endsWith(u"Meghna"_s));
    EXPECT_TRUE(view.attachmentsEntityId().isEmpty()) << "not synced yet: the note instead of the list";
    EXPECT_DOUBLE_EQ(view.document()->data.vat, 45);
    EXPECT_DOUBLE_EQ(view.document()->data.due.value(), 645);

    // Lines are read once per opening: a line added later is not shown, while the
    // settings, the supplier and the server id follow their rows.
    exec(u"INSERT INTO purchase_items (purchase_id, product_id, product_name, quantity, unit_price, total) VALUES (?, 2, 'Oil', 1, 5, 5)"_s, {id});
    exec(u"UPDATE app_settings SET company_name = 'Karim & Sons'"_s);
    exec(u"UPDATE customers SET name = 'Meghna Agency' WHERE id = ?"_s, {s});
    exec(u"UPDATE purchases SET remote_id = 'srv-p-7' WHERE id = ?"_s, {id});
    // Waits for the three changes together, since they come from three different tables and may
    // arrive in any order.
    ASSERT_TRUE(test::spinUntil([&] {
        return view.attachmentsEntityId() == u"srv-p-7"_s
            && view.card().value(u"businessName"_s).toString() == u"Karim & Sons"_s
            && view.card().value(u"partyLine"_s).toString().endsWith(u"Meghna Agency"_s);
    }));
    // Counted after the other updates have arrived. Checked right after the insert, it would pass
    // even if the new line were about to appear.
    EXPECT_EQ(view.document()->data.lines.size(), 1);
}

// A document that could not be read says why until it is read again; the words follow
// a switch of language meanwhile (en to bn and back): a document not on this device, one
// without an id, one of a kind nothing reads.
TEST_F(PurchaseViewsTest, AFailedReadsLineFollowsASwitchOfLanguage)
{
    struct Case {
        const char* name;
        QString kind;
        qint64 id;
    };
    // Three different failures that end in the same message: an id with no row, the id 0, and a
    // kind with no loader, whose id does not matter.
    const std::vector<Case> cases{
        {"not on this device", u"purchase"_s, 4242},
        {"no id", u"purchase"_s, 0},
        {"a kind nothing reads", u"no-such-kind"_s, 7},
    };
    // Looks the words up at each call, so the same lambda gives the expected text in either
    // language. A stored string would stay English.
    const auto gone = [] { return Localization::instance().t(u"ui_sales.receipt_document_gone"_s); };
    // The failures come while the page is in English.
    LanguageScope en(u"en"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptController view;
        view.setKind(c.kind);
        view.setDocumentId(c.id);
        view.load();
        ASSERT_TRUE(test::spinUntil([&] { return !view.loading() && !view.errorText().isEmpty(); }));
        const QString english = view.errorText();
        EXPECT_EQ(english.toStdString(), gone().toStdString());
        // Created before the switch, so it counts the signal the change of language sends. Without
        // that signal a page would keep showing the old words.
        QSignalSpy told(&view, &ReceiptController::stateChanged);
        {
            // The end of this scope is part of the test: it puts English back, and the check after
            // the block expects the view to follow that too.
            LanguageScope bn(u"bn"_s);
            EXPECT_GE(told.count(), 1) << "the view reads the line again";
            EXPECT_NE(view.errorText().toStdString(), english.toStdString());
            EXPECT_EQ(view.errorText().toStdString(), gone().toStdString()) << "after a switch to Bengali";
        }
        EXPECT_EQ(view.errorText().toStdString(), english.toStdString()) << "and back to English";
    }
}

TEST_F(PurchaseViewsTest, AFailedReadShowsTheErrorInTheUsersLanguageAndRetryReadsAgain)
{
    LanguageScope bn(u"bn"_s);
    ReceiptController view;
    view.setKind(u"purchase"_s);
    view.setDocumentId(4242);
    view.load();
    ASSERT_TRUE(test::spinUntil([&] { return !view.loading(); }));
    EXPECT_FALSE(view.ready());
    EXPECT_EQ(view.errorText(), Localization::instance().t(u"ui_sales.receipt_document_gone"_s));
    // Shows that the message has a translation; a key handed back as text would satisfy the line
    // above.
    EXPECT_NE(view.errorText(), u"ui_sales.receipt_document_gone"_s);
    // The purchase arrives (a pull), the retry finds it.
    const qint64 s = supplier(u"Meghna"_s);
    // Inserted under the very id the view failed to read, so retry() can find it with the kind and
    // id already set.
    exec(u"INSERT INTO purchases (id, purchase_no, supplier_id, grand_total) VALUES (4242, 'PUR-42', ?, 10)"_s, {s});
    view.retry();
    ASSERT_TRUE(test::spinUntil([&] { return view.ready(); }));
    EXPECT_TRUE(view.errorText().isEmpty());
    EXPECT_TRUE(view.document()->data.lines.isEmpty()) << "no lines is data, not loading";
}

TEST_F(PurchaseViewsTest, ListShowsAFailedReadAndRetryReadsAgain)
{
    const qint64 s = supplier(u"Karim"_s);
    purchase(u"PUR-1"_s, s);
    // Renaming the table makes its reads fail without losing the rows; renaming it back later
    // gives the retry real data to find.
    exec(u"ALTER TABLE purchases RENAME TO purchases_away"_s);
    PurchaseListModel list;
    list.retry(); // the process-wide stream may hold a read from before the table went
    ASSERT_TRUE(test::spinUntil([&] { return !list.loadError().isEmpty(); }));
    EXPECT_EQ(list.rowCount(), 0);
    exec(u"ALTER TABLE purchases_away RENAME TO purchases"_s);
    list.retry();
    // Checked without waiting: the error must be gone when retry() returns, before the new read
    // has finished.
    EXPECT_TRUE(list.loadError().isEmpty()) << "the retry clears the error view at once";
    ASSERT_TRUE(test::spinUntil([&] { return list.ready() && list.loadError().isEmpty() && list.rowCount() == 1; }));
    EXPECT_EQ(list.row(0).value(u"supplier"_s).toString(), u"Karim"_s);
}

// Kinds are matched exactly, so "Purchase" with a capital gets no loader. For an unknown or empty
// kind the result is empty, which the failed-read test above sees as a message on the page.
TEST_F(PurchaseViewsTest, EachReceiptKindHasItsLoaderAndNoOtherDoes)
{
    for (const char* kind : {"invoice", "quotation", "purchase"})
        EXPECT_TRUE(makeReceiptLoader(QString::fromLatin1(kind), databaseProvider())) << kind;
    for (const char* kind : {"grn", "", "Purchase"})
        EXPECT_FALSE(makeReceiptLoader(QString::fromLatin1(kind), databaseProvider())) << kind;
}

TEST_F(PurchaseViewsTest, AnInvoiceViewsAttachmentsFollowItsServerId)
{
    const qint64 inv = exec(u"INSERT INTO invoices (invoice_number, sub_total, grand_total, paid_amount) VALUES ('INV-1', 10, 10, 0)"_s);
    ReceiptController view;
    view.setKind(u"invoice"_s);
    view.setDocumentId(inv);
    view.load();
    ASSERT_TRUE(test::spinUntil([&] { return view.ready(); }));
    EXPECT_TRUE(view.attachmentsEntityId().isEmpty());
    EXPECT_FALSE(view.offersMushak());
    exec(u"UPDATE invoices SET remote_id = 'srv-inv-1' WHERE id = ?"_s, {inv});
    // Waits for the new server id first, so the check after it is made once the changed row has
    // reached the view.
    ASSERT_TRUE(test::spinUntil([&] { return view.attachmentsEntityId() == u"srv-inv-1"_s; }));
    EXPECT_FALSE(view.offersMushak()) << "the VAT form goes by the row the view was opened with";
}

TEST_F(PurchaseViewsTest, PulledPurchasesLandWithTheirLinesAndTax)
{
    // The contact and the product are seeded with the bill because it names both by server id, and
    // the pull has to turn those into local rows.
    standIn.seedWrite("/accounting/contacts", "sup-1", QJsonObject{{u"name"_s, u"Meghna"_s}, {u"contactType"_s, u"vendor"_s}});
    standIn.seedWrite("/inventory/products", "prd-1", QJsonObject{{u"name"_s, u"Rice"_s}, {u"salePrice"_s, 70}});
    standIn.seedWrite("/accounting/invoices", "pbill-1",
        QJsonObject{{u"invoiceType"_s, u"purchase"_s}, {u"invoiceNumber"_s, u"PUR-NB-1"_s}, {u"contactId"_s, u"sup-1"_s},
            {u"invoiceDate"_s, u"2025-04-02T10:00:00Z"_s}, {u"subtotal"_s, 600}, {u"taxAmount"_s, 30},
            {u"totalAmount"_s, 630}, {u"paidAmount"_s, 100}, {u"currency"_s, u"USD"_s}, {u"exchangeRate"_s, 118},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"prd-1"_s}, {u"description"_s, u"Rice"_s},
                             {u"quantity"_s, 10}, {u"unitPrice"_s, 60}, {u"total"_s, 600}}}}});
    ASSERT_EQ(test::wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(value(u"SELECT count(*) FROM purchases"_s).toInt(), 1);
    // Sales and purchases come from the same endpoint and differ by invoiceType, so the pull must
    // sort them into two tables.
    EXPECT_EQ(value(u"SELECT count(*) FROM invoices"_s).toInt(), 0) << "a purchase is not a sale";
    EXPECT_EQ(value(u"SELECT purchase_no FROM purchases"_s).toString(), u"PUR-NB-1"_s);
    EXPECT_DOUBLE_EQ(value(u"SELECT tax FROM purchases"_s).toDouble(), 30);
    EXPECT_DOUBLE_EQ(value(u"SELECT grand_total FROM purchases"_s).toDouble(), 630);
    EXPECT_EQ(value(u"SELECT currency FROM purchases"_s).toString(), u"USD"_s);
    // The join succeeds only if supplier_id holds the local contact's id and not the server's
    // "sup-1".
    EXPECT_EQ(value(u"SELECT c.name FROM purchases p JOIN customers c ON c.id = p.supplier_id"_s).toString(), u"Meghna"_s);
    EXPECT_EQ(value(u"SELECT count(*) FROM purchase_items"_s).toInt(), 1);
    EXPECT_EQ(value(u"SELECT product_name FROM purchase_items"_s).toString(), u"Rice"_s);
    // Pulled again, nothing doubles.
    ASSERT_EQ(test::wait(service->pullFromServer()).message, std::nullopt);
    // The second pull meets a purchase it already has; adding its line again would make this 2.
    EXPECT_EQ(value(u"SELECT count(*) FROM purchase_items"_s).toInt(), 1);
}

// ---- purchase bills ---------------------------------------------------------------------------

TEST(PurchaseBillRead, MembersAndTheirFallbacks)
{
    struct Case {
        const char* json;
        double total;
        double due;
        const char* status;
    };
    // Numbers may come as text, so "1200.50" is read as 1200.5, while "abc" counts as 0.
    // totalAmount wins over grandTotal, a missing status reads as draft, and a negative balance is
    // kept as a credit.
    const std::vector<Case> cases{
        {R"({"id": 7, "totalAmount": "1200.50", "grandTotal": 999, "balanceDue": 200})", 1200.5, 200, "draft"},
        {R"({"id": "b", "grandTotal": 800, "status": "sent"})", 800, 0, "sent"}, // no totalAmount: the due is 0
        {R"({"id": "c", "totalAmount": 500, "grandTotal": 800})", 500, 500, "draft"}, // due from totalAmount, not grandTotal
        {R"({"id": "d", "totalAmount": "abc", "balanceDue": "12.25", "status": "paid"})", 0, 12.25, "paid"},
        {R"({"id": "e", "status": "on_hold", "balanceDue": -30})", 0, -30, "on_hold"},
    };
    for (const Case& c : cases) {
        const PurchaseBill b = PurchaseBill::fromJson(test::obj(c.json));
        EXPECT_DOUBLE_EQ(b.total, c.total) << c.json;
        EXPECT_DOUBLE_EQ(b.due, c.due) << c.json;
        EXPECT_EQ(b.status, QString::fromLatin1(c.status)) << c.json;
    }
    // A numeric id becomes text, because ids are used as text from here on, for instance in the
    // request path.
    EXPECT_EQ(PurchaseBill::fromJson(test::obj(R"({"id": 7})")).id, u"7"_s);
    // The name inside the contact object wins over contactName; with neither the name stays unset,
    // which the list shows as a dash.
    EXPECT_EQ(PurchaseBill::fromJson(test::obj(R"({"contact": {"name": "Meghna"}, "contactName": "x"})")).partyName, u"Meghna"_s);
    EXPECT_EQ(PurchaseBill::fromJson(test::obj(R"({"contactName": "Karim"})")).partyName, u"Karim"_s);
    EXPECT_FALSE(PurchaseBill::fromJson(test::obj(R"({"invoiceNumber": "B-1"})")).partyName);
    // The day in the shared form of every screen; one in a form not known, as it came.
    EXPECT_EQ(PurchaseBill::fromJson(test::obj(R"({"invoiceDate": "2025-04-02T10:00:00Z"})")).dayText(), Fmt::date(QDate(2025, 4, 2)));
    EXPECT_EQ(PurchaseBill::fromJson(test::obj(R"({"invoiceDate": "02/04/2025"})")).dayText(), u"02/04/2025"_s);

    // The outstanding sum leaves out paid and voided bills only.
    QList<PurchaseBill> bills;
    // 10 + 20 + 30 + 40 + 5 - 15 = 90. The unknown status "later" counts as owed, and the draft
    // with -15 lowers the sum.
    for (const auto& [status, due] : std::vector<std::pair<QString, double>>{{u"paid"_s, 100}, {u"voided"_s, 200},
             {u"overdue"_s, 10}, {u"partial"_s, 20}, {u"sent"_s, 30}, {u"draft"_s, 40}, {u"later"_s, 5}, {u"draft"_s, -15}}) {
        PurchaseBill b;
        b.status = status;
        b.due = due;
        bills << b;
    }
    EXPECT_DOUBLE_EQ(PurchaseBillRules::outstanding(bills), 90);
    // A status the bill table does not know still gets a colour, but its label key is empty, which
    // leaves the wording to the general status table.
    EXPECT_EQ(PurchaseBillRules::statusTone(u"later"_s), u"primary"_s);
    EXPECT_TRUE(PurchaseBillRules::statusLabelKey(u"later"_s).isEmpty());
    EXPECT_EQ(PurchaseBillRules::statusLabelKey(u"sent"_s), u"auto.status_approved"_s);
}

TEST(PurchaseBillRead, PayloadShapes)
{
    // The list is accepted bare or under "data", and null means no bills. Another shape throws
    // instead of passing for an empty list, since an empty list would tell the user that nothing
    // is owed.
    const QJsonArray two{QJsonObject{{u"id"_s, u"a"_s}}, 5, QJsonObject{{u"id"_s, u"b"_s}}};
    EXPECT_EQ(PurchaseBillsRepository::billsOf(two).size(), 2) << "members that are not objects are skipped";
    EXPECT_EQ(PurchaseBillsRepository::billsOf(QJsonObject{{u"data"_s, two}}).size(), 2);
    EXPECT_TRUE(PurchaseBillsRepository::billsOf(QJsonValue(QJsonValue::Null)).isEmpty());
    EXPECT_THROW(PurchaseBillsRepository::billsOf(QJsonObject{{u"rows"_s, two}}), JsonFormatError);
    EXPECT_THROW(PurchaseBillsRepository::billsOf(QJsonValue(u"no"_s)), JsonFormatError);
}

class PurchaseBillsTest : public PurchaseViewsTest {
protected:
    void SetUp() override
    {
        PurchaseViewsTest::SetUp();
        // The kept lists outlive a controller, so without this a list left by an earlier test
        // would be shown here and the request counts would be wrong.
        PurchaseBillsController::resetForTests();
        standIn.seedWrite("/accounting/contacts", "sup-1", QJsonObject{{u"name"_s, u"Meghna"_s}, {u"contactType"_s, u"vendor"_s}});
        // The slash in the id is deliberate: put into a path unencoded, it would split into two
        // segments.
        bill("pb/1", u"B-1"_s, u"draft"_s, 500, 0);
        bill("pb-2", u"B-2"_s, u"paid"_s, 300, 300);
        bill("pb-3", u"B-3"_s, u"overdue"_s, 200, 50);
    }
    void bill(const std::string& id, const QString& number, const QString& status, double total, double paid)
    {
        standIn.seedWrite("/accounting/invoices", id,
            QJsonObject{{u"invoiceType"_s, u"purchase"_s}, {u"invoiceNumber"_s, number}, {u"contactId"_s, u"sup-1"_s},
                {u"status"_s, status}, {u"totalAmount"_s, total}, {u"paidAmount"_s, paid}, {u"invoiceDate"_s, u"2025-04-02T00:00:00Z"_s}});
    }
    // Finds B-1 by its number and not by its status, so it still finds the bill after approval.
    // Returns -1 when the bill is not listed.
    static int draftRow(const PurchaseBillsController& bills)
    {
        for (int i = 0; i < bills.rows().size(); ++i)
            if (bills.rows().at(i).toMap().value(u"number"_s) == u"B-1"_s)
                return i;
        return -1;
    }
    std::vector<test::RecordedRequest> billRequests()
    {
        std::vector<test::RecordedRequest> out;
        // A match on the start of the path, so the approval POST to a single bill is collected
        // along with the list requests, in the order received.
        for (auto& r : server.requests())
            if (r.path.rfind("/api/accounting/invoices", 0) == 0)
                out.push_back(r);
        return out;
    }
};

TEST_F(PurchaseBillsTest, ListsByStatusAndApprovesADraftThenFetchesAgain)
{
    LanguageScope en(u"en"_s);
    // This permission does not cover approval, so the list loads while approving stays closed
    // until the later grant.
    grantOnly({u"purchasing.purchase.create"_s});
    PurchaseBillsController bills;
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList(); }));
    EXPECT_EQ(bills.count(), 3);
    EXPECT_DOUBLE_EQ(bills.outstanding(), 650) << "the draft's 500 and the overdue 150; the paid bill is left out";
    ASSERT_EQ(billRequests().size(), 1u);
    EXPECT_EQ(billRequests().at(0).param("invoiceType"), u"purchase"_s);

    bills.setStatusFilter(u"overdue"_s);
    // The count is part of the condition because the new filter's list has to replace the three
    // bills shown before.
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 1; }));
    EXPECT_EQ(billRequests().back().param("status"), u"overdue"_s);
    EXPECT_EQ(billRequests().back().path, "/api/accounting/invoices") << "the status is a query parameter";
    bills.setStatusFilter(QString());
    EXPECT_TRUE(bills.hasList()) << "a filter seen before shows its kept list at once";
    // Also used as an index below: the next request to arrive will be the one at position fetched.
    const size_t fetched = billRequests().size();

    const int draft = draftRow(bills);
    ASSERT_GE(draft, 0);
    EXPECT_FALSE(bills.canApprove());
    EXPECT_FALSE(bills.asksApproval(draft)) << "without the keys the tap does nothing";
    // Calls the approval directly, past the check the screen makes, to show that approveNow
    // refuses by itself and sends nothing.
    EXPECT_FALSE(test::wait(bills.approveNow(bills.billIdAt(draft))));
    EXPECT_EQ(billRequests().size(), fetched);

    grantOnly({u"purchasing.purchase.update"_s});
    EXPECT_TRUE(bills.asksApproval(draft));
    EXPECT_EQ(bills.approveTitle(draft), u"Approve bill B-1?"_s);
    EXPECT_TRUE(test::wait(bills.approveNow(bills.billIdAt(draft))));
    // An approval makes two requests, the POST and a fresh GET of the list. The status is taken
    // from the reloaded row, so the wait covers both.
    ASSERT_TRUE(test::spinUntil([&] { return billRequests().size() >= fetched + 2 && !bills.rows().isEmpty()
        && bills.rows().at(draft).toMap().value(u"status"_s) == u"sent"_s; }));
    const test::RecordedRequest send = billRequests().at(fetched);
    EXPECT_EQ(send.method, "POST");
    EXPECT_EQ(send.rawPath, "/api/accounting/invoices/pb%2F1/send") << "the id is one encoded segment";
    EXPECT_EQ(bills.rows().at(draft).toMap().value(u"statusLabel"_s).toString(), u"Approved"_s);
    EXPECT_FALSE(bills.asksApproval(draft));

    // Either permission opens approval: purchasing.purchase.update did so above, and
    // accounting.invoice.create does so alone.
    grantOnly({u"accounting.invoice.create"_s});
    EXPECT_TRUE(bills.canApprove());
}

// A bill in another currency: its figures in that currency, as the purchase list shows
// the same purchase, and the outstanding sum in taka at the bill's own rate.
TEST_F(PurchaseBillsTest, AForeignBillIsShownInItsCurrencyAndOwedInTaka)
{
    LanguageScope en(u"en"_s);
    grantOnly({u"accounting.invoice.create"_s});
    standIn.seedWrite("/accounting/invoices", "pb-usd",
        QJsonObject{{u"invoiceType"_s, u"purchase"_s}, {u"invoiceNumber"_s, u"B-USD"_s}, {u"contactId"_s, u"sup-1"_s},
            {u"status"_s, u"draft"_s}, {u"totalAmount"_s, 125}, {u"paidAmount"_s, 25}, {u"currency"_s, u"USD"_s},
            {u"exchangeRate"_s, 118.5}, {u"invoiceDate"_s, u"2025-04-02T00:00:00Z"_s}});
    PurchaseBillsController bills;
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 4; }));
    QVariantMap usd;
    for (const QVariant& r : bills.rows())
        if (r.toMap().value(u"number"_s) == u"B-USD"_s)
            usd = r.toMap();
    ASSERT_FALSE(usd.isEmpty());
    // The row keeps its own currency, 125 and 100 dollars, while the sum converts: 100 × 118.5 =
    // 11850, and with the 650 in taka that makes 12500.
    EXPECT_EQ(usd.value(u"totalText"_s).toString(), Fx::money(125, u"USD"_s));
    EXPECT_EQ(usd.value(u"dueText"_s).toString(), Fx::money(100, u"USD"_s));
    EXPECT_DOUBLE_EQ(bills.outstanding(), 650 + 100 * 118.5) << "the dollars owed counted in taka beside the taka bills";
    EXPECT_EQ(bills.outstandingText(), Fmt::money(650 + 100 * 118.5));
}

// A bill's due is owed as it shows: the binary dust the server's sums may leave (0.1 +
// 0.2 - 0.3) reads 0.00 and is not in the destructive colour; a paisa is owed.
TEST_F(PurchaseBillsTest, ABillDueOfBinaryDustIsNotShownAsOwed)
{
    grantOnly({u"accounting.invoice.create"_s});
    const double dust = 0.1 + 0.2 - 0.3;
    // Makes sure the leftover is really there, about 5.6e-17; if the arithmetic came out as
    // exactly 0, the dust cases would test nothing.
    ASSERT_GT(dust, 0);
    // What counts is the amount at two decimals: 0.004 shows as 0.00 and is not owed, 0.01 is. The
    // tiny negative amount must not count as owed either.
    const struct {
        const char* number;
        double due;
        bool owing;
    } cases[] = {{"D-dust", dust, false}, {"D-tiny", 1e-13, false}, {"D-credit", -dust, false}, {"D-half", 0.004, false},
        {"D-paisa", 0.01, true}, {"D-owed", 150.25, true}};
    for (const auto& c : cases)
        standIn.seedWrite("/accounting/invoices", c.number,
            QJsonObject{{u"invoiceType"_s, u"purchase"_s}, {u"invoiceNumber"_s, QString::fromLatin1(c.number)},
                {u"contactId"_s, u"sup-1"_s}, {u"status"_s, u"sent"_s}, {u"totalAmount"_s, 200}, {u"balanceDue"_s, c.due},
                {u"invoiceDate"_s, u"2025-04-02T00:00:00Z"_s}});
    PurchaseBillsController bills;
    // The three bills of the fixture are in the list as well, hence the 3 added to the number of
    // cases.
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 3 + int(std::size(cases)); }));
    QHash<QString, QVariantMap> byNumber;
    for (const QVariant& r : bills.rows())
        byNumber.insert(r.toMap().value(u"number"_s).toString(), r.toMap());
    for (const auto& c : cases) {
        const QVariantMap row = byNumber.value(QString::fromLatin1(c.number));
        // A missing bill would give an empty map whose "owing" reads as false, so the cases that
        // expect false would pass without a row.
        ASSERT_FALSE(row.isEmpty()) << c.number;
        EXPECT_EQ(row.value(u"owing"_s).toBool(), c.owing) << c.number << " shows " << row.value(u"dueText"_s).toString().toStdString();
    }
}

TEST_F(PurchaseBillsTest, FailuresShowTheirTexts)
{
    LanguageScope en(u"en"_s);
    grantOnly({u"accounting.invoice.create"_s});
    // The first answer and every automatic retry fail: the error stays, in the screen's
    // words, and follows a language switch.
    standIn.inject({"GET", "/accounting/invoices", 503, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 1 + RemoteValue::maxRetries});
    // The controller fetches as soon as it is built, so the failures have to be in place before
    // this line.
    PurchaseBillsController bills;
    ASSERT_TRUE(test::spinUntil([&] { return !bills.loadError().isEmpty(); }));
    EXPECT_EQ(bills.loadError(), Localization::instance().t(u"auto.internet_required_purchase_bills"_s));
    // The error is shown from an early failure on, while retries still run. Waiting for the full
    // number of requests keeps a late one from disturbing the count and the refresh further down.
    ASSERT_TRUE(test::spinUntil([&] { return billRequests().size() == size_t(1 + RemoteValue::maxRetries); }));
    test::spinFor(50);
    EXPECT_EQ(billRequests().size(), size_t(1 + RemoteValue::maxRetries)) << "the retries stop after the last";
    const QString english = bills.loadError();
    {
        LanguageScope bn(u"bn"_s);
        EXPECT_EQ(bills.loadError(), Localization::instance().t(u"auto.internet_required_purchase_bills"_s));
        EXPECT_NE(bills.loadError(), english) << "said in the language of now, not of the fetch";
    }
    EXPECT_FALSE(bills.hasList());
    // The injected failures are used up by now, so an explicit refresh reaches the real list.
    bills.refresh();
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 3; }));

    QSignalSpy notice(&bills, &FormController::notice);
    standIn.inject({"POST", "/accounting/invoices/", 500, QJsonObject{}, 0, false, 1});
    const int draft = draftRow(bills);
    // A failed approval returns false and gives one notice. The row must stay a draft, because the
    // new status is shown from the server's list and not assumed beforehand.
    EXPECT_FALSE(test::wait(bills.approveNow(bills.billIdAt(draft))));
    ASSERT_EQ(notice.size(), 1);
    EXPECT_EQ(notice.at(0).at(0).toString(), Localization::instance().t(u"auto.approve_failed_retry"_s));
    EXPECT_EQ(bills.rows().at(draft).toMap().value(u"status"_s).toString(), u"draft"_s);
}

TEST_F(PurchaseBillsTest, AnotherCompanyNeverSeesTheseBills)
{
    grantOnly({u"accounting.invoice.create"_s});
    PurchaseBillsController bills;
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 3; }));
    const QString firstScope = PurchaseBillsController::cacheKey(QString());
    // The cache key is derived from these inputs, so changing the shop name is enough to make the
    // same filter use a different key.
    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"other-shop"_s}; });
    ASSERT_NE(PurchaseBillsController::cacheKey(QString()), firstScope);
    standIn.inject({"GET", "/accounting/invoices", 200, QJsonObject{{u"data"_s, QJsonArray{}}}, 0, false, 1});
    DbEpoch::advance();
    // Checked without spinning the event loop: the old list must be gone the moment the company
    // changes, not when the new answer arrives.
    EXPECT_FALSE(bills.hasList()) << "the first company's bills are not shown for the second";
    EXPECT_FALSE(PurchaseBillsController::cacheHolds(firstScope)) << "only the open company's lists are kept";
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList(); }));
    EXPECT_EQ(bills.count(), 0);
    EXPECT_TRUE(PurchaseBillsController::cacheHolds(PurchaseBillsController::cacheKey(QString())));
}

TEST_F(PurchaseBillsTest, ApprovalGoesToTheBillTheDialogNamed)
{
    LanguageScope en(u"en"_s);
    grantOnly({u"accounting.invoice.create"_s});
    PurchaseBillsController bills;
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 3; }));
    const int draft = draftRow(bills);
    // The dialog opens on B-1 and keeps its id and title.
    const QString named = bills.billIdAt(draft);
    EXPECT_EQ(named, u"pb/1"_s);
    EXPECT_EQ(bills.approveTitle(draft), u"Approve bill B-1?"_s);

    // While it is open another draft arrives and the rows move.
    for (int i = 0; i < 3; ++i)
        bill("pb-new-" + std::to_string(i), u"B-NEW-%1"_s.arg(i), u"draft"_s, 10, 0);
    bills.refresh();
    ASSERT_TRUE(test::spinUntil([&] { return bills.count() == 6; }));
    // If B-1 kept its position, approving by row number would hit the right bill by luck and the
    // test would prove nothing.
    ASSERT_NE(bills.billIdAt(draft), named) << "the fixture must move the named bill";

    const size_t before = billRequests().size();
    EXPECT_TRUE(test::wait(bills.approveNow(named)));
    ASSERT_GT(billRequests().size(), before);
    EXPECT_EQ(billRequests().at(before).rawPath, "/api/accounting/invoices/pb%2F1/send");

    // An empty id, an id not listed and a bill no longer a draft send nothing.
    ASSERT_TRUE(test::spinUntil([&] { return !bills.loading() && draftRow(bills) >= 0
        && bills.rows().at(draftRow(bills)).toMap().value(u"status"_s) == u"sent"_s; }));
    // Counted after the list has reloaded following the approval; the GET belonging to that reload
    // would otherwise be blamed on the calls below. The row is looked up again because the old
    // index no longer points at B-1.
    const size_t settled = billRequests().size();
    for (const QString& id : {QString(), u"pb-missing"_s, named})
        EXPECT_FALSE(test::wait(bills.approveNow(id))) << id.toStdString();
    EXPECT_EQ(billRequests().size(), settled);
}

TEST_F(PurchaseBillsTest, AnApprovalLeavesOtherFiltersKeptListsAlone)
{
    grantOnly({u"accounting.invoice.create"_s});
    PurchaseBillsController bills;
    // The unfiltered list a new screen asks for first is in before any count is taken:
    // its request may reach the server after the later ones on a busy machine.
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 3; }));
    // Visits the overdue and draft filters in turn so that each has a kept list, and ends on
    // draft, the filter the approval is made under.
    bills.setStatusFilter(u"overdue"_s);
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 1; }));
    bills.setStatusFilter(u"draft"_s);
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 1; }));
    const int gets = server.count("GET", "/api/accounting/invoices");
    EXPECT_TRUE(test::wait(bills.approveNow(u"pb/1"_s)));
    // Waits for exactly one more GET and for loading to end; the short spin that follows gives a
    // second, unwanted GET time to show up.
    ASSERT_TRUE(test::spinUntil([&] { return server.count("GET", "/api/accounting/invoices") == gets + 1 && !bills.loading(); }));
    test::spinFor(50);
    EXPECT_EQ(server.count("GET", "/api/accounting/invoices"), gets + 1) << "only the draft filter is fetched again";
    EXPECT_EQ(billRequests().back().param("status"), u"draft"_s);
    EXPECT_TRUE(PurchaseBillsController::cacheHolds(PurchaseBillsController::cacheKey(u"overdue"_s)));
    // Going back to a kept filter shows its list at once and sends no request, as the unchanged
    // count confirms.
    bills.setStatusFilter(u"overdue"_s);
    EXPECT_TRUE(bills.hasList()) << "the overdue list is shown from what is kept";
    EXPECT_EQ(server.count("GET", "/api/accounting/invoices"), gets + 1);
}

TEST_F(PurchaseBillsTest, AWrongShapedAnswerShowsItsOwnTextAndIsNotAskedAgain)
{
    // A 200 whose list sits under "rows" is refused by billsOf, so the failure is in the shape of
    // the answer and not in the connection. It is injected once, which lets the refresh below
    // succeed.
    standIn.inject({"GET", "/accounting/invoices", 200, QJsonObject{{u"rows"_s, QJsonArray{}}}, 0, false, 1});
    PurchaseBillsController bills;
    ASSERT_TRUE(test::spinUntil([&] { return !bills.loadError().isEmpty(); }));
    EXPECT_EQ(bills.loadError(), u"the purchase bill list is not a list"_s);
    test::spinFor(50);
    EXPECT_EQ(billRequests().size(), 1u) << "the same answer again helps nobody";
    bills.refresh();
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 3; }));
    EXPECT_TRUE(bills.loadError().isEmpty());
}

TEST_F(PurchaseBillsTest, AnswersOfARequestErrorAreFetchedAgainByThemselves)
{
    standIn.inject({"GET", "/accounting/invoices", 503, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 2});
    // Two failures and one good answer make three requests with no call to refresh(). This needs
    // RemoteValue::maxRetries to be at least 2.
    PurchaseBillsController bills;
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 3; }));
    EXPECT_EQ(billRequests().size(), 3u);
}

TEST_F(PurchaseBillsTest, RowsAndTheirLabelsInTheLanguageOfNow)
{
    // Has no contact, so its party shows as a dash, and it is fully paid, so nothing is owed
    // although its status is unknown to the bill table.
    standIn.seedWrite("/accounting/invoices", "pb-4",
        QJsonObject{{u"invoiceType"_s, u"purchase"_s}, {u"invoiceNumber"_s, u"B-4"_s}, {u"status"_s, u"on_hold"_s},
            {u"totalAmount"_s, 80}, {u"paidAmount"_s, 80}});
    LanguageScope en(u"en"_s);
    PurchaseBillsController bills;
    ASSERT_TRUE(test::spinUntil([&] { return bills.hasList() && bills.count() == 4; }));
    // Reads rows() anew at each call; a copy taken once would keep the labels of the language it
    // was read in.
    const auto rowOf = [&bills](const QString& number) {
        for (const QVariant& r : bills.rows())
            if (r.toMap().value(u"number"_s) == number)
                return r.toMap();
        return QVariantMap{};
    };
    struct Case {
        QString number;
        QString party;
        QString statusLabel;
        bool owing;
    };
    const std::vector<Case> cases{
        {u"B-1"_s, u"Meghna"_s, u"Draft"_s, true},
        {u"B-2"_s, u"Meghna"_s, Localization::instance().t(u"auto.status_paid"_s), false},
        {u"B-3"_s, u"Meghna"_s, Localization::instance().t(u"auto.status_overdue"_s), true},
        {u"B-4"_s, u"-"_s, Localization::instance().t(u"status.on_hold"_s), false}, // no party; a status the bill table does not know, through the status table
    };
    for (const Case& c : cases) {
        const QVariantMap r = rowOf(c.number);
        ASSERT_FALSE(r.isEmpty()) << c.number.toStdString();
        EXPECT_EQ(r.value(u"party"_s).toString(), c.party) << c.number.toStdString();
        EXPECT_EQ(r.value(u"statusLabel"_s).toString(), c.statusLabel) << c.number.toStdString();
        EXPECT_EQ(r.value(u"owing"_s).toBool(), c.owing) << c.number.toStdString();
    }

    // Both spies come before the switch. The rows and the filter chips announce themselves by
    // separate signals, and each must fire for its part of the page to be read again.
    QSignalSpy changed(&bills, &PurchaseBillsController::changed);
    QSignalSpy chips(&bills, &PurchaseBillsController::filterChanged);
    LanguageScope bn(u"bn"_s);
    EXPECT_GE(changed.size(), 1);
    EXPECT_GE(chips.size(), 1);
    const QString draftBn = Localization::instance().t(u"auto.status_draft"_s);
    // If both languages used the same word, the next check could not tell a fresh translation from
    // a stale one.
    ASSERT_NE(draftBn, u"Draft"_s);
    EXPECT_EQ(rowOf(u"B-1"_s).value(u"statusLabel"_s).toString(), draftBn) << "translated when read, not at the fetch";
    EXPECT_EQ(bills.chips().at(0).toMap().value(u"label"_s).toString(), Localization::instance().t(u"auto.all"_s));
}

}} // namespace brovan::purchase_views_test
