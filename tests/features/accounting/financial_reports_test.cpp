// The financial reports against the stand-in server and a real SQLCipher file: live,
// stored and local figures; keys that hold every parameter; the readers of every
// report map; the VAT forms' documents.
#include "core/export/report_actions_controller.h"
#include "core/export/report_doc.h"
#include "core/export/report_pdf.h"
#include "core/l10n/localization.h"
#include "core/l10n/status_labels.h"
#include "core/navigation/tabular_report_definitions.h"
#include "core/ui/snack_bus.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "support/stand_in_faults.h"
#include "features/accounting/data/report_fetch.h"
#include "features/accounting/data/vat_form_pdf.h"
#include "features/accounting/domain/report_figures.h"
#include "features/accounting/providers/report_controller.h"
#include "ledger_test_env.h"
#include "support/language_scope.h"
#include "support/pdf_readback.h"
#include "support/tall_row_check.h"
#include "support/qml_harness.h"
#include "platform/file_dialogs.h"

#include <QColor>
#include <QJSValue>
#include <QJsonArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace financial_reports_test {

using test::wait;
namespace RF = ReportFigures;

QJsonObject obj(const char* json) { return QJsonDocument::fromJson(json).object(); }

class FinancialReports : public test::LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        Localization::instance().setLanguage(u"en"_s);
    }
    QVariantMap run(const QString& kind, const QVariantMap& args = {})
    {
        return wait(FinancialReportController::run(kind, args));
    }
    // The server cannot answer this report path (500).
    void fail(const std::string& path) { standIn.reportAnswers["/accounting/reports/" + path] = QJsonValue(); }
    void answer(const std::string& path, const QJsonValue& body) { standIn.reportAnswers["/accounting/reports/" + path] = body; }
    void heal(const std::string& path) { standIn.reportAnswers.erase("/accounting/reports/" + path); }
    // Rows written in one go, dated a minute into the company's day today.
    void writeToday(std::function<void(DbConnection&, const QDateTime& today)> rows)
    {
        const QDateTime today = BusinessDay::startOf(BusinessDay::today()).addSecs(60);
        wait(database->run([=](DbConnection& c) { rows(c, today); }));
    }
    void TearDown() override
    {
        view.reset();
        window.reset();
        engine.reset();
        LedgerTest::TearDown();
    }
    // A report screen in a program window, as the shell shows it.
    QQuickItem* open(const QString& type, const QVariantMap& properties = {})
    {
        engine = test::makeEngine();
        window = test::makeProgramWindow(*engine);
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(type), properties);
        EXPECT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        view = std::move(load.object);
        auto* page = qobject_cast<QQuickItem*>(view.get());
        if (!page)
            return nullptr;
        page->setParentItem(window->contentItem());
        page->setSize({1366, 800});
        window->resize(1366, 800);
        window->show();
        return page;
    }
    // The texts a report table's cells give, row by row.
    static QList<QStringList> cellsOf(QQuickItem* table, int rows, int columns)
    {
        QList<QStringList> out;
        for (int r = 0; r < rows; ++r) {
            QStringList line;
            for (int c = 0; c < columns; ++c)
                line << table->property("cell").value<QJSValue>().call({r, c}).toString();
            out << line;
        }
        return out;
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;

    // A posted (or other) journal entry with its lines (code, debit, credit) on that date.
    void entry(const QDateTime& at, const QString& status, const QList<std::tuple<QString, double, double>>& lines)
    {
        wait(database->run([=](DbConnection& c) {
            c.execute(u"INSERT INTO journal_entries (entry_no, date, description, status) VALUES (?, ?, ?, ?)"_s,
                {u"JE-%1"_s.arg(at.toSecsSinceEpoch()), at, u"test"_s, status});
            const qint64 id = c.lastInsertRowId();
            for (const auto& [code, debit, credit] : lines)
                c.execute(u"INSERT INTO journal_lines (journal_entry_id, account_id, account_code, account_name, debit, credit) "
                          "VALUES (?, 1, ?, ?, ?, ?)"_s,
                    {id, code, code, debit, credit});
        }));
    }
};

// The texts a table draws: every visible text item below it.
QStringList drawnTexts(QQuickItem* root)
{
    QStringList drawn;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* i) {
        if (!i->isVisible())
            return;
        if (i->inherits("QQuickText"))
            drawn << i->property("text").toString();
        for (QQuickItem* child : i->childItems())
            collect(child);
    };
    collect(root);
    return drawn;
}

// What the named table of a report page draws once a row with `name` is in it; nothing
// when that row never comes.
QStringList drawnOnceIn(QQuickItem* page, const QString& tableName, const QString& name)
{
    QQuickItem* table = nullptr;
    if (!test::spinUntil([&] {
            table = test::findVisibleItem(page, tableName);
            return table && drawnTexts(table).contains(name);
        }))
        return {};
    return drawnTexts(table);
}

// In each language in turn, the figures (worked out in that language) are among the
// texts drawn below `root`.
void expectDrawnInEach(QQuickItem* root, std::initializer_list<QString> languages, QStringList (*figures)())
{
    for (const QString& lang : languages) {
        test::LanguageScope language(lang);
        test::spinFor(100);
        const QStringList drawn = drawnTexts(root);
        for (const QString& figure : figures())
            EXPECT_TRUE(drawn.contains(figure)) << lang.toStdString() << ": " << figure.toStdString() << " not in "
                                                << drawn.join(u" | "_s).toStdString();
    }
}

// The colour a table draws a text in (invalid when it draws no such text).
QColor drawnColour(QQuickItem* root, const QString& text)
{
    if (!root || !root->isVisible())
        return {};
    if (root->inherits("QQuickText") && root->property("text").toString() == text)
        return root->property("color").value<QColor>();
    for (QQuickItem* child : root->childItems())
        if (const QColor c = drawnColour(child, text); c.isValid())
            return c;
    return {};
}

// Every voucher type the day book lists reads in the page's language: Bengali words
// on a Bengali page, never the server's code made into English words.
TEST(DayBookTypes, EveryVoucherTypeHasItsWordsInEachLanguage)
{
    static const QRegularExpression latin(u"[A-Za-z]"_s);
    for (const char* kind : {"sale", "purchase", "receipt", "payment", "journal", "bank", "reversal", "purchase_return",
             "sales_return", "opening", "expense", "transfer",
             // the samity's savings movements, which the books post with their own type
             "savings_deposit", "savings_withdrawal"}) {
        const QString code = QString::fromLatin1(kind);
        for (const QString& lang : {u"en"_s, u"bn"_s}) {
            test::LanguageScope page(lang);
            EXPECT_TRUE(StatusLabels::knows(code)) << kind << " " << lang.toStdString();
            if (lang == u"bn"_s)
                EXPECT_FALSE(StatusLabels::of(code).contains(latin)) << kind << ": " << StatusLabels::of(code).toStdString();
        }
    }
}

// A description the server wrote as the voucher type's words and its number reads in
// the page's language; any other text is the record's own and stays as it came.
TEST(DayBookTypes, ADescriptionHeadedByItsTypeReadsInThePagesLanguage)
{
    test::LanguageScope bn(u"bn"_s);
    const struct {
        const char16_t* type;
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        {u"sale", u"Sale INV-0042", u"বিক্রয় INV-0042"},
        {u"payment", u"payment  PAY-7 ", u"পরিশোধ PAY-7"},
        {u"SALES_RETURN", u"Sales return SR-3", u"বিক্রয় ফেরত SR-3"},
        // More than a number after the words, no number, another type's words, a word
        // that only begins like the type's, a type the table does not know, none.
        {u"opening", u"Opening balance Karim", u"Opening balance Karim"},
        {u"sale", u"Sale", u"Sale"},
        {u"sale", u"Payment PAY-7", u"Payment PAY-7"},
        {u"sale", u"Salesman INV-1", u"Salesman INV-1"},
        {u"box_torn", u"Box torn B-1", u"Box torn B-1"},
        {u"", u"Sale INV-1", u"Sale INV-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusLabels::headed(QString::fromUtf16(c.type), QString::fromUtf16(c.text)), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.text).toStdString();
    test::LanguageScope en(u"en"_s);
    EXPECT_EQ(StatusLabels::headed(u"sale"_s, u"Sale INV-0042"_s), u"Sale INV-0042"_s);
}

// A text with no type of its own takes the type whose words head it, in either language;
// a type whose words only begin the text's first word is none.
TEST(DayBookTypes, TheTypeWhoseWordsHeadADescription)
{
    const QStringList types{u"sale"_s, u"sales_return"_s, u"purchase"_s, u"purchase_return"_s, u"box_torn"_s};
    const struct {
        const char16_t* text;
        const char16_t* type;
    } cases[] = {{u"Sale INV-1", u"sale"}, {u"sales return SR-3", u"sales_return"}, {u"Purchase return PR-2", u"purchase_return"},
        {u"Salesman INV-1", u""}, {u"Sale of old stock", u""}, {u"Box torn B-1", u""}, {u"", u""}};
    for (const QString& lang : {u"en"_s, u"bn"_s}) {
        test::LanguageScope page(lang);
        for (const auto& c : cases)
            EXPECT_EQ(StatusLabels::headingCode(types, QString::fromUtf16(c.text)), QString::fromUtf16(c.type))
                << QString::fromUtf16(c.text).toStdString() << " " << lang.toStdString();
    }
}

// The day book on a Bengali page as its table draws it: dates in the shared date form,
// money grouped with the taka sign, voucher types and the server's English words of a
// description in Bengali, figures in Bengali digits; a voucher's number as stored, in its
// column and in the description alike; the range buttons in the same date form.
TEST_F(FinancialReports, TheDayBookReadsInThePagesLanguageAndDigits)
{
    test::LanguageScope bn(u"bn"_s);
    Fmt::setShowCurrencySymbol(true);
    answer("day-book", obj(R"({"data":{"rows":[
        {"voucherNo":"INV-0042","date":"2026-12-17T04:30:00.000Z","type":"sale","party":"রহিম স্টোর","description":"Sale INV-0042","amount":"123456.6"},
        {"voucherNo":"PAY-0007","date":"2026-12-03","type":"payment","party":null,"description":"Payment PAY-0007","amount":-20.4},
        {"voucherNo":"JE-3","type":"journal","party":"Karim","description":"Office rent","amount":8000}
        ],"total":131436.2,"count":3,"truncated":true,"rowLimit":3}})"));
    QQuickItem* page = open(u"DayBookScreen"_s);
    ASSERT_TRUE(page);
    QQuickItem* table = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (table = test::findVisibleItem(page, u"listTable"_s)) != nullptr; }));
    const QList<QStringList> expected{
        {u"INV-0042"_s, u"১৭-১২-২০২৬"_s, u"বিক্রয়"_s, u"রহিম স্টোর"_s, u"বিক্রয় INV-0042"_s, u"৳১,২৩,৪৫৭"_s},
        {u"PAY-0007"_s, u"০৩-১২-২০২৬"_s, u"পরিশোধ"_s, u""_s, u"পরিশোধ PAY-0007"_s, u"-৳২০"_s},
        {u"JE-3"_s, u""_s, u"জার্নাল"_s, u"Karim"_s, u"Office rent"_s, u"৳৮,০০০"_s},
    };
    EXPECT_EQ(cellsOf(table, 3, 6), expected);
    // What the cells draw is what the screen shows.
    test::spinFor(100);
    QStringList drawn = drawnTexts(table);
    for (const QString& cell : expected[0])
        if (!cell.isEmpty())
            EXPECT_TRUE(drawn.contains(cell)) << cell.toStdString();
    // The count above the table and the notice of a cut list in the page's digits too.
    QStringList above;
    const auto collectPage = [&] { above = drawnTexts(page); };
    collectPage();
    EXPECT_TRUE(above.contains(u"৩টি এন্ট্রি"_s)) << above.join(u" | "_s).toStdString();
    EXPECT_TRUE(above.contains(u"প্রথম ৩টি সারি দেখানো হচ্ছে।"_s)) << above.join(u" | "_s).toStdString();
    const QDate today = BusinessDay::today(); // the shop's
    const QDate first(today.year(), today.month(), 1);
    EXPECT_EQ(test::findVisibleItem(page, u"rangeFrom"_s)->property("text").toString(), Fmt::date(first));
    EXPECT_EQ(test::findVisibleItem(page, u"rangeTo"_s)->property("text").toString(), Fmt::date(today));

    // A switch of language draws the same cells again in the other one.
    test::LanguageScope en(u"en"_s);
    test::spinFor(100);
    drawn = drawnTexts(table);
    for (const QString& cell : {u"INV-0042"_s, u"17-12-2026"_s, u"Sale"_s, u"Sale INV-0042"_s, u"৳1,23,457"_s, u"-৳20"_s})
        EXPECT_TRUE(drawn.contains(cell)) << cell.toStdString();
    collectPage();
    EXPECT_TRUE(above.contains(u"3 entries"_s)) << above.join(u" | "_s).toStdString();
    EXPECT_TRUE(above.contains(u"Showing the first 3 rows."_s)) << above.join(u" | "_s).toStdString();
    EXPECT_EQ(test::findVisibleItem(page, u"rangeFrom"_s)->property("text").toString(), Fmt::date(first));
}

// Whole-taka figures round as every other figure does: a server's sum that came out as
// 2010.4999999999998 is 2,011 on a list row and in the VAT book as on the money shown
// beside it, and a negative half goes away from zero (-12.5 is -13, not -12).
TEST_F(FinancialReports, WholeTakaFiguresRoundAsEveryOtherFigure)
{
    Fmt::setShowCurrencySymbol(false);
    const struct {
        double value;
        const char* whole;
    } cases[] = {{2010.4999999999998, "2011"}, {-12.5, "-13"}, {2.5, "3"}, {1234.49, "1234"}, {-0.4, "0"}};
    for (const auto& c : cases) {
        const QString whole = QString::fromLatin1(c.whole);
        EXPECT_EQ(RF::srMoney(c.value), whole) << c.value;
        EXPECT_EQ(Fmt::moneyWhole(c.value).remove(u','), whole) << c.value << " as the shared formatter writes it";
        const QVariantMap m = RF::mushak(QJsonObject{{u"rows"_s, QJsonArray{QJsonObject{{u"outputVat"_s, c.value},
                                                         {u"totalAmount"_s, c.value}}}},
                                             {u"totals"_s, QJsonObject{{u"outputVat"_s, c.value}, {u"totalAmount"_s, c.value}}}},
            false);
        EXPECT_EQ(m.value(u"rows"_s).toList().first().toMap().value(u"vatWhole"_s), whole) << c.value;
        EXPECT_EQ(m.value(u"vatWhole"_s), whole) << c.value;
        EXPECT_EQ(m.value(u"totalWhole"_s), whole) << c.value;
    }

    // The sales book on screen: the row's VAT and the summary's figures.
    answer("mushak-6-2", obj(R"({"data":{"rows":[{"serial":1,"invoiceNumber":"INV-1","invoiceDate":"2026-12-17T10:00:00+06:00",
        "customerName":"A","outputVat":2010.4999999999998,"totalAmount":-12.5}],
        "totals":{"outputVat":2010.4999999999998,"totalAmount":-12.5}}})"));
    QQuickItem* page = open(u"Mushak62Screen"_s);
    ASSERT_TRUE(page);
    QQuickItem* table = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (table = test::findVisibleItem(page, u"mushakTable"_s)) != nullptr; }));
    EXPECT_EQ(cellsOf(table, 1, 6).first().at(4), u"2011"_s);
    QQuickItem* vat = test::findVisibleItem(page, u"vatTotal"_s);
    QQuickItem* total = test::findVisibleItem(page, u"totalAmountText"_s);
    ASSERT_TRUE(vat && total);
    EXPECT_TRUE(vat->property("text").toString().contains(u"2011"_s)) << vat->property("text").toString().toStdString();
    EXPECT_TRUE(total->property("text").toString().contains(u"-13"_s)) << total->property("text").toString().toStdString();
}

// The cash flow's figures in whole taka by the same rounding: the magnitude of -12.5 is
// 13, and a sum sent as 2010.4999999999998 is 2011.
TEST_F(FinancialReports, TheCashFlowRoundsAsEveryOtherFigure)
{
    answer("cash-flow", obj(R"({"data":{"operating":2010.4999999999998,"investing":-12.5,"financing":0,
        "netChange":1997.9999999999998}})"));
    QQuickItem* page = open(u"CashFlowScreen"_s);
    ASSERT_TRUE(page);
    QQuickItem* net = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (net = test::findVisibleItem(page, u"netChange"_s)) != nullptr; }));
    EXPECT_EQ(net->property("value").toString(), u"৳1998"_s);
    const QStringList drawn = drawnTexts(page);
    EXPECT_TRUE(drawn.contains(u"৳2011"_s)) << drawn.join(u" | "_s).toStdString();
    EXPECT_TRUE(drawn.contains(u"\u2212৳13"_s)) << drawn.join(u" | "_s).toStdString();
}

// The table report in the page's language and digits, drawn again on a switch: its
// cells, its totals and the document made of them, as the day book's are.
TEST_F(FinancialReports, TheTableReportFollowsASwitchOfLanguage)
{
    Fmt::setShowCurrencySymbol(true);
    const QVariantMap def = tabularReportFor(u"reports.product_profit"_s)->toVariant();
    answer("product-profit", obj(R"({"data":{"rows":[{"label":"Rice 5kg","quantity":12,"revenue":1234.5,"profit":-20}],
        "revenue":1234.5,"cost":1254.5,"profit":-20}})"));
    QQuickItem* page = open(u"TabularReportScreen"_s, {{u"definition"_s, def}});
    ASSERT_TRUE(page);
    QQuickItem* table = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (table = test::findVisibleItem(page, u"tabularTable"_s)) != nullptr; }));
    for (const QString& lang : {u"en"_s, u"bn"_s, u"en"_s}) {
        SCOPED_TRACE(lang.toStdString());
        test::LanguageScope language(lang);
        test::spinFor(100);
        const QStringList row{u"Rice 5kg"_s, Fmt::qty(12), Fmt::money(1234.5), Fmt::money(-20)};
        EXPECT_EQ(cellsOf(table, 1, 4).first(), row);
        const QStringList drawn = drawnTexts(page);
        for (const QString& total : {Fmt::money(1234.5), Fmt::money(1254.5), Fmt::money(-20)})
            EXPECT_TRUE(drawn.contains(total)) << total.toStdString() << " not in " << drawn.join(u" | "_s).toStdString();
        QVariant doc;
        ASSERT_TRUE(QMetaObject::invokeMethod(page, "buildDoc", Q_RETURN_ARG(QVariant, doc)));
        const QVariantMap d = doc.value<QJSValue>().toVariant().toMap();
        EXPECT_EQ(d.value(u"rows"_s).toList().first().toStringList(), row);
        EXPECT_EQ(d.value(u"summary"_s).toList().first().toMap().value(u"value"_s).toString(), Fmt::money(1234.5));
    }
}

// A product's quantity is rounded half up as every shown figure is: 1.45 (held as
// 1.44999...) shows as 1.5, not 1.4; a whole one as a whole number.
TEST_F(FinancialReports, TopProductsRoundTheirQuantityHalfUp)
{
    test::LanguageScope english(u"en"_s);
    writeToday([](DbConnection& c, const QDateTime& today) {
        c.execute(u"INSERT INTO invoices (invoice_number, sub_total, grand_total, status, created_at) "
                  "VALUES ('I-Q', 1500, 1500, 'paid', ?)"_s,
            {today});
        const qint64 sale = c.lastInsertRowId();
        for (const auto& [name, quantity, total] : {std::tuple{u"Rice"_s, 1.45, 900.0}, std::tuple{u"Oil"_s, 0.35, 500.0},
                 std::tuple{u"Salt"_s, 3.0, 100.0}})
            c.execute(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
                      "VALUES (?, 0, ?, ?, 0, ?)"_s,
                {sale, name, quantity, total});
    });
    QQuickItem* page = open(u"TopProductsScreen"_s);
    ASSERT_TRUE(page);
    const QStringList drawn = drawnOnceIn(page, u"topProductsTable"_s, u"Salt"_s);
    ASSERT_FALSE(drawn.isEmpty());
    for (const QString& qty : {u"1.5"_s, u"0.4"_s, u"3"_s})
        EXPECT_TRUE(drawn.contains(qty)) << qty.toStdString() << " not in " << drawn.join(u" | "_s).toStdString();
    for (const QString& qty : {u"1.4"_s, u"0.3"_s})
        EXPECT_FALSE(drawn.contains(qty)) << qty.toStdString() << " in " << drawn.join(u" | "_s).toStdString();
}

// The local reports' figures in the page's digits, drawn again on a switch: the top
// products' ranks, quantities and totals, the expense report's amounts and shares.
TEST_F(FinancialReports, TheLocalTopListsReadInThePagesDigits)
{
    Fmt::setShowCurrencySymbol(true);
    const QDateTime today = BusinessDay::startOf(BusinessDay::today()).addSecs(60);
    wait(database->run([=](DbConnection& c) {
        c.execute(u"INSERT INTO invoices (invoice_number, sub_total, grand_total, status, created_at) VALUES ('I-1', 0, 0, 'paid', ?)"_s,
            {today});
        const qint64 id = c.lastInsertRowId();
        c.execute(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
                  "VALUES (?, 0, 'Rice', 12, 0, 1500)"_s,
            {id});
        for (const auto& [name, amount] : {std::pair{u"Rent"_s, 750.0}, std::pair{u"Power"_s, 250.0}})
            c.execute(u"INSERT INTO expenses (category_account_id, payment_account_id, category_name, amount, expense_date) "
                      "VALUES (1, 2, ?, ?, ?)"_s,
                {name, amount, today});
    }));
    const struct {
        const char16_t* screen;
        const char16_t* table;
        const char16_t* name; // drawn once the rows are in
        QStringList (*figures)();
    } cases[] = {
        {u"TopProductsScreen", u"topProductsTable", u"Rice",
            [] { return QStringList{Fmt::localiseDigits(u"1"_s), Fmt::localiseDigits(u"12"_s), Fmt::moneyWhole(1500)}; }},
        {u"ExpenseReportScreen", u"expenseReportTable", u"Rent",
            [] { return QStringList{Fmt::moneyWhole(750), Fmt::localiseDigits(u"75%"_s), Fmt::localiseDigits(u"25%"_s)}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.screen).toStdString());
        test::LanguageScope start(u"bn"_s);
        QQuickItem* page = open(QString::fromUtf16(c.screen));
        ASSERT_TRUE(page);
        QQuickItem* table = nullptr;
        ASSERT_TRUE(test::spinUntil([&] {
            table = test::findVisibleItem(page, QString::fromUtf16(c.table));
            return table && drawnTexts(table).contains(QString::fromUtf16(c.name));
        }));
        expectDrawnInEach(table, {u"bn"_s, u"en"_s}, c.figures);
    }
}

// A category's share of the expenses is written whole, a half going up: 29 of 200 is
// 14.5% (14.499999999999998 as a double), which reads 15%, not 14%.
TEST_F(FinancialReports, AnExpenseSharesHalfGoesUp)
{
    test::LanguageScope en(u"en"_s);
    const QDateTime today = BusinessDay::startOf(BusinessDay::today()).addSecs(60);
    wait(database->run([=](DbConnection& c) {
        for (const auto& [name, amount] : {std::pair{u"Rent"_s, 171.0}, std::pair{u"Power"_s, 29.0}})
            c.execute(u"INSERT INTO expenses (category_account_id, payment_account_id, category_name, amount, expense_date) "
                      "VALUES (1, 2, ?, ?, ?)"_s,
                {name, amount, today});
    }));
    QQuickItem* page = open(u"ExpenseReportScreen"_s);
    ASSERT_TRUE(page);
    const QStringList drawn = drawnOnceIn(page, u"expenseReportTable"_s, u"Power"_s);
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_TRUE(drawn.contains(u"15%"_s)) << drawn.join(u" | "_s).toStdString();
    EXPECT_TRUE(drawn.contains(u"86%"_s)) << drawn.join(u" | "_s).toStdString();
}

// The cash book's lines carry no voucher type: a description the server wrote as a type's
// words and its number reads as the day book's does, the words in the page's language and
// the number as stored, as the voucher column writes it; any other description stays the
// record's own.
TEST_F(FinancialReports, TheCashBookWordsItsDescriptionsAsTheDayBook)
{
    account(u"1110"_s, u"Cash"_s, u"asset"_s, u"a-1110"_s);
    wait(database->run([](DbConnection& c) { c.execute(u"UPDATE accounts SET sub_type = 'cash' WHERE code = '1110'"_s); }));
    test::LanguageScope bn(u"bn"_s);
    answer("cash-book", obj(R"({"data":{"opening":100,"lines":[
        {"date":"2026-12-17","voucherNo":"INV-0042","description":"Sale INV-0042","debit":500,"credit":0},
        {"date":"2026-12-17","voucherNo":"SR-3","description":"Sales return SR-3","debit":0,"credit":50},
        {"date":"2026-12-17","voucherNo":"JE-7","description":"Office rent","debit":0,"credit":20}
        ],"totalIn":500,"totalOut":70,"closing":530}})"));
    QQuickItem* page = open(u"CashBookScreen"_s);
    ASSERT_TRUE(page);
    QQuickItem* table = nullptr;
    ASSERT_TRUE(test::spinUntil([&] {
        table = test::findVisibleItem(page, u"cashBookTable"_s);
        return table && table->property("rowCount").toInt() == 5;
    }));
    const auto middle = [&] {
        QList<QStringList> out;
        for (const QStringList& row : cellsOf(table, 4, 3).mid(1))
            out << row.mid(1);
        return out;
    };
    EXPECT_EQ(middle(), (QList<QStringList>{{u"INV-0042"_s, u"বিক্রয় INV-0042"_s}, {u"SR-3"_s, u"বিক্রয় ফেরত SR-3"_s},
                            {u"JE-7"_s, u"Office rent"_s}}));
    test::LanguageScope en(u"en"_s);
    EXPECT_EQ(middle(), (QList<QStringList>{{u"INV-0042"_s, u"Sale INV-0042"_s}, {u"SR-3"_s, u"Sales return SR-3"_s},
                            {u"JE-7"_s, u"Office rent"_s}}));
    // What the table draws follows the switch too: dates, numbers and amounts.
    test::spinFor(100);
    const QStringList drawn = drawnTexts(table);
    for (const QString& cell : {u"17-12-2026"_s, u"INV-0042"_s, u"Sale INV-0042"_s, u"+"_s + Fmt::moneyWhole(500)})
        EXPECT_TRUE(drawn.contains(cell)) << cell.toStdString() << " in " << drawn.join(u" | "_s).toStdString();
}

// The journal, from the local ledger, dates its entries and its range in the shared date
// form and the page's digits; an entry's number is shown as stored on either page.
TEST_F(FinancialReports, TheJournalDatesItsEntriesInTheSharedForm)
{
    test::LanguageScope bn(u"bn"_s);
    // The shop's month, and 09:30 of its first day there, as the report's range reads it.
    const QDate today = BusinessDay::today();
    const QDateTime at = BusinessDay::startOf(QDate(today.year(), today.month(), 1)).addSecs(9 * 3600 + 30 * 60);
    entry(at, u"posted"_s, {{u"1110"_s, 500, 0}, {u"4100"_s, 0, 500}});
    QQuickItem* page = open(u"JournalReportScreen"_s);
    ASSERT_TRUE(page);
    QQuickItem* table = nullptr;
    ASSERT_TRUE(test::spinUntil([&] {
        table = test::findVisibleItem(page, u"journalTable"_s);
        return table && table->property("rowCount").toInt() == 1;
    }));
    const QString number = u"JE-%1"_s.arg(at.toSecsSinceEpoch());
    const QString first = Fmt::date(QDate(today.year(), today.month(), 1));
    EXPECT_EQ(cellsOf(table, 1, 4).value(0), (QStringList{number, first, u"test"_s, u"পোস্ট করা হয়েছে"_s}));
    EXPECT_EQ(test::findVisibleItem(page, u"rangeFrom"_s)->property("text").toString(), first);

    // What the table draws follows a switch of language: the entry's number, date and
    // state, and the range.
    const auto drawn = [&] {
        test::spinFor(100);
        return drawnTexts(table);
    };
    EXPECT_TRUE(drawn().contains(number));
    test::LanguageScope en(u"en"_s);
    const QStringList english = drawn();
    for (const QString& cell : {number, Fmt::date(QDate(today.year(), today.month(), 1)), u"Posted"_s})
        EXPECT_TRUE(english.contains(cell)) << cell.toStdString() << " in " << english.join(u" | "_s).toStdString();
    EXPECT_EQ(test::findVisibleItem(page, u"rangeFrom"_s)->property("text").toString(),
        Fmt::date(QDate(today.year(), today.month(), 1)));
}

// The national VAT invoice on screen and on paper, one language and one kind of digit
// to a page: on screen every figure in the page's digits and the date in the shared
// form; on paper the date so too, serials and quantities in the page's digits and the
// amounts and rates two decimals in ASCII, as the A4 invoice prints them. The record's
// own texts (description, numbers) stay as written.
const char* kMushak63 = R"({"data":{"invoiceNumber":"POS-00004","invoiceDate":"2026-12-18T05:12:00.000Z",
    "sellerName":"Notun Bazar Store","sellerBin":"000000000-0101","sellerTin":"000000000000",
    "buyerName":"","items":[{"lineNumber":1,"description":"Floor Cleaner 500 ml","quantity":"1",
    "unitPrice":"140","discountPct":0,"vatRate":15,"lineTotal":"161"}],
    "subtotal":140,"discountAmount":0,"vatAmount":21,"totalAmount":161}})";

// The figures beside the tables (a list's total, the VAT return's cards, the cash book's
// totals, the VAT books' rows, the VAT invoice's totals) are drawn again on a switch of
// language, as the tables' cells are: an open report never keeps the old digits.
TEST_F(FinancialReports, EveryFigureOfAnOpenReportFollowsASwitchOfLanguage)
{
    Fmt::setShowCurrencySymbol(true);
    account(u"1110"_s, u"Cash"_s, u"asset"_s, u"a-1110"_s);
    wait(database->run([](DbConnection& c) { c.execute(u"UPDATE accounts SET sub_type = 'cash' WHERE code = '1110'"_s); }));
    answer("day-book", obj(R"({"data":{"rows":[{"voucherNo":"INV-1","type":"sale","amount":1500}],"total":2500,"count":1}})"));
    answer("vat-return", obj(R"({"data":{"totalOutputVat":150,"totalInputVat":30,"netVatPayable":120,
        "salesRows":[{"invoiceNumber":"INV-1","outputVat":150}]}})"));
    answer("cash-book", obj(R"({"data":{"opening":9000,"closing":9500,"totalIn":700,"totalOut":200,"lines":[]}})"));
    answer("mushak-6-2", obj(R"({"data":{"rows":[{"serial":7,"invoiceNumber":"INV-7","invoiceDate":"2026-12-17T10:00:00+06:00",
        "customerName":"A","outputVat":15,"totalAmount":115}],"totals":{"outputVat":15,"totalAmount":115}}})"));
    answer("mushak-6-3/inv-4", obj(kMushak63));
    const struct {
        const char16_t* screen;
        QVariantMap properties;
        QStringList (*figures)();
    } cases[] = {
        {u"DayBookScreen", {}, [] { return QStringList{Fmt::moneyWhole(2500)}; }},
        {u"VatReturnScreen", {}, [] { return QStringList{Fmt::money(150), Fmt::money(30), Fmt::money(120), Fmt::count(1)}; }},
        {u"CashBookScreen", {}, [] { return QStringList{Fmt::moneyWhole(700), Fmt::moneyWhole(200)}; }},
        {u"Mushak62Screen", {}, [] { return QStringList{Fmt::localiseDigits(u"7"_s), Fmt::date(QDate(2026, 12, 17)), Fmt::money(115)}; }},
        {u"Mushak63Screen", {{u"invoiceId"_s, u"inv-4"_s}}, [] { return QStringList{Fmt::money(140), Fmt::money(21), Fmt::money(161)}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.screen).toStdString());
        test::LanguageScope start(u"bn"_s);
        QQuickItem* page = open(QString::fromUtf16(c.screen), c.properties);
        ASSERT_TRUE(page);
        ASSERT_TRUE(test::spinUntil([&] { return drawnTexts(page).contains(c.figures().last()); }))
            << drawnTexts(page).join(u" | "_s).toStdString();
        expectDrawnInEach(page, {u"en"_s, u"bn"_s}, c.figures);
    }
}

// A range's end never stands before its start where the report reads one range of days
// (the cash book, the VAT books, the cash flow...): a start picked after the end brings
// the end to it, and an end picked before the start the start. A range turned round gave
// the cash book a closing balance "on" its end date that was the balance of a later day.
// The registers (the day book among them) take either end beyond the other as picked.
TEST_F(FinancialReports, APickedRangeNeverEndsBeforeItStartsWhereTheReportKeepsItsOrder)
{
    const QDate today = BusinessDay::today();
    const QDate first(today.year(), today.month(), 1);
    struct Step {
        bool from;
        QDate picked, wantFrom, wantTo;
    };
    const QDate a = first.addDays(-25), b = first.addDays(-20), c = first.addDays(-10), d = first.addDays(-5);
    const struct {
        const char16_t* screen;
        std::vector<Step> steps;
    } cases[] = {
        {u"CashBookScreen",
            {{false, b, b, b}, // an end before the start
                {true, a, a, b}, // an ordinary start
                {true, c, c, c}, // a start after the end
                {false, d, c, d}}}, // an ordinary end
        // An invalid date: that end as it was before the pick.
        {u"DayBookScreen", {{true, a, a, {}}, {false, b, a, b}, {true, c, c, b}, {false, a, c, a}}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(QString::fromUtf16(cs.screen).toStdString());
        QQuickItem* page = open(QString::fromUtf16(cs.screen));
        ASSERT_TRUE(page);
        QObject* ctl = page->findChild<QObject*>(u"reportController"_s);
        QObject* fromPicker = page->findChild<QObject*>(u"rangeFromPicker"_s);
        QObject* toPicker = page->findChild<QObject*>(u"rangeToPicker"_s);
        ASSERT_TRUE(ctl && fromPicker && toPicker);
        for (const Step& step : cs.steps) {
            SCOPED_TRACE(step.picked.toString(Qt::ISODate).toStdString());
            const QVariantMap before = ctl->property("args").toMap();
            const QString wantFrom = step.wantFrom.isValid() ? RF::iso(step.wantFrom) : before.value(u"from"_s).toString();
            const QString wantTo = step.wantTo.isValid() ? RF::iso(step.wantTo) : before.value(u"to"_s).toString();
            ASSERT_TRUE(QMetaObject::invokeMethod(step.from ? fromPicker : toPicker, "picked",
                Q_ARG(QDateTime, BusinessDay::pickerValue(step.picked))));
            EXPECT_TRUE(test::spinUntil([&] {
                const QVariantMap args = ctl->property("args").toMap();
                return args.value(u"from"_s).toString() == wantFrom && args.value(u"to"_s).toString() == wantTo;
            })) << ctl->property("args").toMap().value(u"from"_s).toString().toStdString() << " – "
                      << ctl->property("args").toMap().value(u"to"_s).toString().toStdString();
        }
    }
}

// The net VAT card is in the refund colour only for a net that shows below 0: an exact 0
// is payable (the warning colour), and so is the binary dust of the server's subtraction
// or a rest under half a paisa, which show as 0.00 too; half a paisa less shows -0.01.
TEST_F(FinancialReports, TheNetVatIsARefundOnlyWhenItShowsBelow0)
{
    const struct {
        double net;
        bool refund;
    } cases[] = {{0, false}, {120, false}, {0.1 + 0.2 - 0.3 - 1e-16, false}, {-0.004, false}, {-0.005, true}, {-150, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.net);
        EXPECT_EQ(RF::vatReturn(QJsonObject{{u"netVatPayable"_s, c.net}}).value(u"netVatRefund"_s).toBool(), c.refund);
    }
    ASSERT_LT(0.1 + 0.2 - 0.3 - 1e-16, 0);
    answer("vat-return", QJsonObject{{u"data"_s, QJsonObject{{u"totalOutputVat"_s, 30}, {u"totalInputVat"_s, 30.000000000000004},
        {u"netVatPayable"_s, -3.552713678800501e-15}, {u"salesRows"_s, QJsonArray()}}}});
    QQuickItem* page = open(u"VatReturnScreen"_s);
    ASSERT_TRUE(page);
    QQuickItem* card = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (card = test::findVisibleItem(page, u"netVatCard"_s)) != nullptr; }));
    QQmlExpression warning(qmlContext(page), page, u"AppColors.warning"_s);
    EXPECT_EQ(card->property("tone").value<QColor>(), warning.evaluate().value<QColor>()) << "a net that shows as 0.00 is payable";
}

// The VAT return's month and year stay the ones of its figures through a switch of
// language, named in the new language and digits: a picker left on January (its first
// entry, which a new list of names chooses) would head December's return.
TEST_F(FinancialReports, TheVatReturnKeepsItsMonthThroughASwitchOfLanguage)
{
    answer("vat-return", obj(R"({"data":{"totalOutputVat":150,"salesRows":[]}})"));
    QQuickItem* page = open(u"VatReturnScreen"_s);
    ASSERT_TRUE(page);
    QQuickItem* month = test::findVisibleItem(page, u"monthPicker"_s);
    QQuickItem* year = test::findVisibleItem(page, u"yearPicker"_s);
    ASSERT_TRUE(month && year);
    const QDate today = BusinessDay::today();
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        SCOPED_TRACE(lang.toStdString());
        test::LanguageScope language(lang);
        test::spinFor(100);
        EXPECT_EQ(month->property("currentIndex").toInt(), today.month() - 1);
        EXPECT_EQ(page->property("month").toInt(), today.month());
        EXPECT_EQ(year->property("displayText").toString(), Fmt::localiseDigits(QString::number(today.year())));
    }
}

TEST_F(FinancialReports, TheVatInvoiceOnScreenReadsInThePagesDigits)
{
    answer("mushak-6-3/inv-4", obj(kMushak63));
    struct Page {
        const char* lang;
        QStringList line, heads;
        QString invoiceLine, sellerNumbers;
    };
    const Page pages[] = {
        {"en", {u"1"_s, u"Floor Cleaner 500 ml"_s, u"1.00"_s, u"140.00"_s, u"0.00"_s, u"15.00"_s, u"161.00"_s},
            {u"SL"_s, u"Description"_s, u"Qty"_s, u"Rate"_s, u"Disc %"_s, u"VAT %"_s, u"Total"_s},
            u"Invoice POS-00004 · 18-12-2026"_s, u"BIN: 000000000-0101 · TIN: 000000000000"_s},
        {"bn", {u"১"_s, u"Floor Cleaner 500 ml"_s, u"১.০০"_s, u"১৪০.০০"_s, u"০.০০"_s, u"১৫.০০"_s, u"১৬১.০০"_s},
            {u"ক্রম"_s, u"বিবরণ"_s, u"পরিমাণ"_s, u"দর"_s, u"ছাড় %"_s, u"ভ্যাট %"_s, u"মোট"_s},
            u"চালান POS-00004 · ১৮-১২-২০২৬"_s, u"বিআইএন: ০০০০০০০০০-০১০১ · টিআইএন: ০০০০০০০০০০০০"_s},
    };
    for (const Page& want : pages) {
        SCOPED_TRACE(want.lang);
        test::LanguageScope lang(QString::fromLatin1(want.lang));
        QQuickItem* page = open(u"Mushak63Screen"_s);
        ASSERT_TRUE(page);
        page->setProperty("invoiceId", u"inv-4"_s);
        QQuickItem* table = nullptr;
        ASSERT_TRUE(test::spinUntil([&] {
            table = test::findVisibleItem(page, u"mushak63Lines"_s);
            return table && table->property("rowCount").toInt() == 1;
        }));
        EXPECT_EQ(cellsOf(table, 1, 7).value(0), want.line);
        QStringList heads;
        for (const QVariant& c : table->property("columns").toList())
            heads << c.toMap().value(u"label"_s).toString();
        EXPECT_EQ(heads, want.heads);
        test::spinFor(100);
        const QStringList drawn = drawnTexts(page);
        EXPECT_TRUE(drawn.contains(want.invoiceLine)) << drawn.join(u" | "_s).toStdString();
        EXPECT_TRUE(drawn.contains(want.sellerNumbers)) << "the seller's BIN and TIN in the page's digits: "
                                                        << drawn.join(u" | "_s).toStdString();
        EXPECT_TRUE(drawn.contains(Fmt::money(161))) << "the totals in the same digits";
    }
}

TEST_F(FinancialReports, TheVatInvoicePdfPrintsOneLanguageAndTheInvoicesDigits)
{
    const QVariantMap figures = RF::mushak63(obj(kMushak63).value(u"data"_s).toObject());
    struct Page {
        const char* lang;
        QStringList line;
        QString vatHead, invoiceLine, sellerNumbers;
    };
    const Page pages[] = {
        {"en", {u"1"_s, u"Floor Cleaner 500 ml"_s, u"1.00"_s, u"140.00"_s, u"0.00"_s, u"15.00"_s, u"161.00"_s}, u"VAT %"_s,
            u"Invoice no: POS-00004    Date: 18-12-2026"_s, u"BIN: 000000000-0101   TIN: 000000000000"_s},
        {"bn", {u"১"_s, u"Floor Cleaner 500 ml"_s, u"১.০০"_s, u"140.00"_s, u"0.00"_s, u"15.00"_s, u"161.00"_s}, u"ভ্যাট %"_s,
            u"চালান নং: POS-00004    তারিখ: ১৮-১২-২০২৬"_s, u"বিআইএন: ০০০০০০০০০-০১০১   টিআইএন: ০০০০০০০০০০০০"_s},
    };
    for (const Page& want : pages) {
        SCOPED_TRACE(want.lang);
        test::LanguageScope lang(QString::fromLatin1(want.lang));
        const Mushak63PdfSpec spec = FinancialReportController::mushak63Spec(figures);
        ASSERT_EQ(spec.rows.size(), 1);
        EXPECT_EQ(spec.rows[0], want.line);
        EXPECT_EQ(spec.headers.value(5), want.vatHead);
        EXPECT_EQ(spec.invoiceLine, want.invoiceLine);
        EXPECT_EQ(spec.seller.value(1), want.sellerNumbers);
        EXPECT_TRUE(spec.totals.last().contains(u"161.00"_s)) << spec.totals.last().toStdString();
    }
}

// Each parameter of the request is in its stored copy's key: a copy stored for one
// range (account, party, form) is never shown for another.
TEST_F(FinancialReports, StoredCopiesAreKeptPerEveryParameter)
{
    const QVariantList cols{QVariantMap{{u"field"_s, u"amount"_s}, {u"kind"_s, u"money"_s}}};
    QVariantMap list{{u"report"_s, u"day-book"_s}, {u"cacheKeyBase"_s, u"report_cache_day_book"_s},
        {u"from"_s, u"2024-03-01"_s}, {u"to"_s, u"2024-03-31"_s}, {u"columns"_s, cols}};
    ASSERT_EQ(run(u"list"_s, list).value(u"source"_s), u"live"_s);
    fail("day-book");
    // Same start, another end: another period, so no copy.
    QVariantMap other = list;
    other[u"to"_s] = u"2024-03-15"_s;
    EXPECT_FALSE(run(u"list"_s, other).value(u"hasData"_s).toBool());
    const QVariantMap back = run(u"list"_s, list);
    EXPECT_EQ(back.value(u"source"_s), u"cached"_s);
    EXPECT_TRUE(back.value(u"cachedAt"_s).toDateTime().isValid());

    // Forms by form and range.
    const QVariantMap m62{{u"purchase"_s, false}, {u"from"_s, u"2025-03-01"_s}, {u"to"_s, u"2025-03-31"_s}};
    ASSERT_EQ(run(u"mushak"_s, m62).value(u"source"_s), u"live"_s);
    fail("mushak-6-2");
    fail("mushak-6-1");
    QVariantMap april = m62;
    april[u"from"_s] = u"2025-04-01"_s;
    EXPECT_FALSE(run(u"mushak"_s, april).value(u"hasData"_s).toBool());
    QVariantMap m61 = m62;
    m61[u"purchase"_s] = true;
    EXPECT_FALSE(run(u"mushak"_s, m61).value(u"hasData"_s).toBool());
    EXPECT_EQ(run(u"mushak"_s, m62).value(u"source"_s), u"cached"_s);

    // Ledgers by id and range start.
    const QVariantMap led{{u"which"_s, u"party"_s}, {u"id"_s, u"c1"_s}, {u"from"_s, u"2024-07-01"_s}, {u"to"_s, u"2025-01-01"_s}};
    ASSERT_EQ(run(u"ledger"_s, led).value(u"source"_s), u"live"_s);
    fail("party-ledger/c1");
    QVariantMap nextYear = led;
    nextYear[u"from"_s] = u"2025-07-01"_s;
    EXPECT_FALSE(run(u"ledger"_s, nextYear).value(u"hasData"_s).toBool());
    EXPECT_EQ(run(u"ledger"_s, led).value(u"source"_s), u"cached"_s);

    EXPECT_EQ(RF::ledgerRequest(u"party"_s, u"c/1"_s, QDate(2024, 7, 1), QDate(2025, 1, 1)).path,
        u"/accounting/reports/party-ledger/c%2F1?fromDate=2024-07-01&toDate=2025-01-01"_s);
    EXPECT_EQ(RF::ledgerRequest(u"general"_s, u"a1"_s, QDate(2024, 7, 1), QDate(2025, 1, 1)).cacheKey,
        u"report_cache_general_ledger_a1_2024-07-01"_s);
}

// Each report the server answers goes out as its own request, made from its own
// arguments, and its answer is read into live figures; a kind no screen knows is
// refused before anything is asked.
TEST_F(FinancialReports, EachServerReportAsksItsOwnRequest)
{
    const QDate today = BusinessDay::today(), from(2025, 3, 1), to(2025, 3, 31);
    const QVariantMap range{{u"from"_s, u"2025-03-01"_s}, {u"to"_s, u"2025-03-31"_s}};
    const auto with = [&](QVariantMap args) {
        args.insert(range);
        return args;
    };
    const QVariantMap expiry = tabularReportFor(u"reports.expiry"_s)->toVariant();
    const struct {
        QString kind;
        QVariantMap args;
        QString path;
    } cases[] = {
        {u"list"_s, with({{u"report"_s, u"day-book"_s}, {u"cacheKeyBase"_s, u"report_cache_day_book"_s}}),
            RF::listRequest(u"day-book"_s, u"report_cache_day_book"_s, from, to).path},
        {u"trial_balance"_s, {}, RF::trialBalanceRequest(today).path},
        {u"profit_loss"_s, {}, RF::profitLossRequest(today).path},
        {u"balance_sheet"_s, {}, RF::balanceSheetRequest(today).path},
        {u"cash_book"_s, with({{u"code"_s, u"1110"_s}}), RF::cashBookRequest(u"1110"_s, from, to).path},
        {u"aging"_s, {{u"side"_s, u"ap"_s}}, RF::agingRequest(u"ap"_s).path},
        {u"vat_return"_s, {{u"year"_s, 2025}, {u"month"_s, 3}}, RF::vatReturnRequest(2025, 3).path},
        {u"ledger"_s, with({{u"which"_s, u"general"_s}, {u"id"_s, u"a1"_s}}),
            RF::ledgerRequest(u"general"_s, u"a1"_s, from, to).path},
        {u"mushak"_s, with({{u"purchase"_s, true}}), RF::mushakRequest(true, from, to).path},
        {u"cash_flow"_s, range, RF::cashFlowRequest(from, to).path},
        {u"tabular"_s, with({{u"definition"_s, expiry}}), RF::tabularRequest(expiry, from, to).path},
    };
    for (const auto& c : cases) {
        const QVariantMap r = run(c.kind, c.args);
        EXPECT_EQ(r.value(u"path"_s).toString(), c.path) << c.kind.toStdString();
        EXPECT_EQ(r.value(u"source"_s), u"live"_s) << c.kind.toStdString();
        EXPECT_TRUE(r.value(u"hasData"_s).toBool()) << c.kind.toStdString();
    }
    // The national VAT invoice names its invoice in the path.
    EXPECT_EQ(run(u"mushak63"_s, {{u"invoiceId"_s, u"inv-9"_s}}).value(u"path"_s).toString(),
        RF::mushak63Request(u"inv-9"_s).path);
    const auto asked = standIn.server().requests().size();
    EXPECT_THROW(run(u"no_such_report"_s, range), ReportShapeError);
    EXPECT_EQ(standIn.server().requests().size(), asked);
}

// An answer that is not an object is a failure: the stored copy (or nothing) is shown,
// as a copy, never as live figures.
TEST_F(FinancialReports, AFormAnswerThatIsNoObjectIsAFailure)
{
    const QVariantMap args{{u"from"_s, u"2025-03-01"_s}, {u"to"_s, u"2025-03-31"_s}};
    answer("cash-flow", QJsonArray{1, 2});
    EXPECT_FALSE(run(u"cash_flow"_s, args).value(u"hasData"_s).toBool());
    answer("cash-flow", QJsonObject{{u"data"_s, QJsonObject{{u"operating"_s, 25400}, {u"investing"_s, -12000},
                                                      {u"financing"_s, u"5000"_s}, {u"netCash"_s, 18400}}}});
    const QVariantMap live = run(u"cash_flow"_s, args);
    EXPECT_EQ(live.value(u"source"_s), u"live"_s);
    EXPECT_DOUBLE_EQ(live.value(u"figures"_s).toMap().value(u"net"_s).toDouble(), 18400); // "netCash" stands in
    answer("cash-flow", QJsonArray{1, 2});
    EXPECT_EQ(run(u"cash_flow"_s, args).value(u"source"_s), u"cached"_s);
}

// The trial balance lists a balance only when it is at least a paisa, and calls the book
// balanced only when its totals are equal to the paisa, saying the difference otherwise.
TEST(TrialBalanceView, RowsOfAPaisaAndBalancedOnlyToThePaisa)
{
    struct Case {
        const char* name;
        RF::Balances balances;
        int rows;
        bool balanced;
        double difference;
    };
    const Case cases[] = {
        {"nets to nothing", {{u"1110"_s, 100.0}, {u"4100"_s, -100.0}, {u"1120"_s, 0.1 + 0.2 - 0.3}}, 2, true, 0},
        {"half a paisa is no row", {{u"1110"_s, 50.0}, {u"4100"_s, -50.0}, {u"6100"_s, 0.004}}, 2, true, 0},
        {"a paisa is a row", {{u"1110"_s, 50.01}, {u"4100"_s, -50.0}}, 2, false, 0.01},
        {"0.99 apart", {{u"1110"_s, 100.99}, {u"4100"_s, -100.0}}, 2, false, 0.99},
        {"credits over", {{u"1110"_s, 100.0}, {u"4100"_s, -100.5}}, 2, false, -0.5},
        {"binary sums", {{u"1110"_s, 3300.30 / 3}, {u"4100"_s, -1100.10}}, 2, true, 0},
        {"only zero rows", {{u"1110"_s, 1e-9}, {u"4100"_s, -1e-9}}, 0, true, 0},
    };
    for (const Case& c : cases) {
        const QVariantMap v = RF::trialBalanceView(c.balances);
        EXPECT_EQ(v.value(u"debit"_s).toList().size() + v.value(u"credit"_s).toList().size(), c.rows) << c.name;
        EXPECT_EQ(v.value(u"entries"_s).toList().size(), c.rows) << c.name;
        EXPECT_EQ(v.value(u"balanced"_s).toBool(), c.balanced) << c.name;
        EXPECT_NEAR(v.value(u"difference"_s).toDouble(), c.difference, 1e-9) << c.name;
        EXPECT_EQ(v.value(u"empty"_s).toBool(), c.rows == 0) << c.name;
    }
}

// Offline on the real file: the trial balance from the posted lines only, summing to 0;
// the profit and loss of this month's entries only; the cash book of the range.
// A report whose database goes while the server's answer is on its way (a sign-out, a
// switch, the database object's end) shows nothing: its local figures are not read from
// the database that went.
TEST_F(FinancialReports, AReportWhoseDatabaseGoesOnItsWayShowsNothing)
{
    fail("profit-loss");
    test::RouteHold hold("GET", "/api/accounting/reports/profit-loss");
    server.setMiddleware(hold.middleware());
    auto asked = test::captureSync(FinancialReportController::run(u"profit_loss"_s, {}));
    ASSERT_TRUE(hold.waitHeld(1, 30000));
    service.reset();
    resetDatabaseForTests();
    database = nullptr;
    hold.release();
    auto [value, error] = QCoro::waitFor(std::move(asked));
    server.setMiddleware({});
    ASSERT_FALSE(error);
    EXPECT_FALSE(value->value(u"hasData"_s).toBool());
    EXPECT_TRUE(value->value(u"figures"_s).toMap().isEmpty());
}

TEST_F(FinancialReports, LocalFiguresOnTheRealFile)
{
    account(u"1110"_s, u"Cash"_s, u"asset"_s, u"a-1110"_s);
    account(u"4100"_s, u"Sales"_s, u"revenue"_s, u"a-4100"_s);
    account(u"6100"_s, u"Rent"_s, u"expense"_s, u"a-6100"_s);
    wait(database->run([](DbConnection& c) { c.execute(u"UPDATE accounts SET sub_type = 'cash' WHERE code = '1110'"_s); }));
    // The shop's month, and 01:00 of its first day there, whatever zone the machine is in.
    const QDate today = BusinessDay::today();
    const QDateTime thisMonth(QDate(today.year(), today.month(), 1), QTime(1, 0), QTimeZone("Asia/Dhaka"));
    const QDateTime lastMonth = thisMonth.addMonths(-1);
    entry(thisMonth, u"posted"_s, {{u"1110"_s, 500, 0}, {u"4100"_s, 0, 500}});
    entry(lastMonth, u"posted"_s, {{u"1110"_s, 9000, 0}, {u"4100"_s, 0, 9000}});
    entry(thisMonth, u"posted"_s, {{u"6100"_s, 120.25, 0}, {u"1110"_s, 0, 120.25}});
    entry(thisMonth, u"draft"_s, {{u"1110"_s, 777, 0}, {u"4100"_s, 0, 777}});
    fail("trial-balance");
    fail("profit-loss");
    fail("cash-book");

    const QVariantMap tb = run(u"trial_balance"_s);
    EXPECT_EQ(tb.value(u"source"_s), u"none"_s);
    EXPECT_TRUE(tb.value(u"hasData"_s).toBool());
    const QVariantMap f = tb.value(u"figures"_s).toMap();
    EXPECT_DOUBLE_EQ(f.value(u"totalDebit"_s).toDouble(), 9379.75 + 120.25);
    EXPECT_DOUBLE_EQ(f.value(u"totalDebit"_s).toDouble(), f.value(u"totalCredit"_s).toDouble());
    EXPECT_TRUE(f.value(u"balanced"_s).toBool());

    const QVariantMap pl = run(u"profit_loss"_s).value(u"figures"_s).toMap();
    EXPECT_DOUBLE_EQ(pl.value(u"revenueTotal"_s).toDouble(), 500); // last month's 9,000 is not this month's
    EXPECT_DOUBLE_EQ(pl.value(u"expensesTotal"_s).toDouble(), 120.25);
    EXPECT_DOUBLE_EQ(pl.value(u"netProfit"_s).toDouble(), 379.75);

    const QVariantMap cb = run(u"cash_book"_s, {{u"code"_s, u"1110"_s}, {u"from"_s, RF::iso(thisMonth.date())},
                                                   {u"to"_s, RF::iso(today)}});
    EXPECT_EQ(cb.value(u"source"_s), u"none"_s);
    const QVariantMap b = cb.value(u"figures"_s).toMap();
    EXPECT_DOUBLE_EQ(b.value(u"opening"_s).toDouble(), 9000);
    EXPECT_EQ(b.value(u"lines"_s).toList().size(), 2);
    EXPECT_DOUBLE_EQ(b.value(u"closing"_s).toDouble(), 9379.75);

    // A copy stored by a good answer is shown as such, with its time, before local figures.
    heal("trial-balance");
    ASSERT_EQ(run(u"trial_balance"_s).value(u"source"_s), u"live"_s);
    fail("trial-balance");
    EXPECT_EQ(run(u"trial_balance"_s).value(u"source"_s), u"cached"_s);
}

// The two statements on screen: each account by its code and its name in the page's
// language, every figure to the paisa exactly as the printed and saved document gives it,
// and the profit and loss under the month it covers. The books: cash 5,73,666.89 and shop
// rent 25,000.50 against sales of 5,98,667.39 (573,666.89 + 25,000.50), the month's profit
// 5,73,666.89.
TEST_F(FinancialReports, StatementsNameTheirAccountsAndShowTheDocumentsFigures)
{
    Fmt::setShowCurrencySymbol(true);
    // Offline, the local books name their accounts from the chart, in the page's language
    // (before any answer has left a stored copy).
    account(u"1110"_s, u"Cash"_s, u"asset"_s, u"a-1110"_s);
    account(u"4100"_s, u"Sales"_s, u"revenue"_s, u"a-4100"_s);
    wait(database->run([](DbConnection& c) {
        c.execute(u"UPDATE accounts SET name_bn = 'নগদ' WHERE code = '1110'"_s);
        c.execute(u"UPDATE accounts SET name_bn = NULL WHERE code = '4100'"_s);
    }));
    entry(QDateTime::currentDateTime(), u"posted"_s, {{u"1110"_s, 430.85, 0}, {u"4100"_s, 0, 430.85}});
    fail("trial-balance");
    for (const auto& [lang, cash, sales] : {std::tuple{u"en"_s, u"1110 \u2014 Cash"_s, u"4100 \u2014 Sales"_s},
             std::tuple{u"bn"_s, u"১১১০ \u2014 নগদ"_s, u"৪১০০ \u2014 Sales"_s}}) {
        test::LanguageScope page(lang);
        const QVariantMap f = run(u"trial_balance"_s).value(u"figures"_s).toMap();
        const QVariantList debit = f.value(u"debit"_s).toList(), credit = f.value(u"credit"_s).toList();
        ASSERT_EQ(debit.size(), 1);
        ASSERT_EQ(credit.size(), 1);
        EXPECT_EQ(debit[0].toMap().value(u"label"_s), cash);
        EXPECT_EQ(credit[0].toMap().value(u"label"_s), sales) << "no Bengali name: the one it has";
    }
    heal("trial-balance");

    answer("trial-balance", obj(R"({"data":{"rows":[
        {"code":"1110","name":"Cash","nameBn":"নগদ","balance":"573666.89"},
        {"code":"5200","name":"Shop rent","nameBn":"দোকান ভাড়া","balance":25000.5},
        {"code":"4100","name":"Sales","nameBn":"বিক্রয়","balance":-598667.39}]}})"));
    answer("profit-loss", obj(R"({"data":{"rows":[
        {"code":"4100","accountType":"revenue","name":"Sales","nameBn":"বিক্রয়","amount":598667.39},
        {"code":"5200","accountType":"expense","name":"Shop rent","nameBn":"দোকান ভাড়া","amount":"25000.50"}],
        "revenue":598667.39,"cogs":0,"expenses":25000.5,"grossProfit":598667.39,"netProfit":573666.89}})"));
    const QDate today = BusinessDay::today(); // the shop's, as the page's range
    const QDate first(today.year(), today.month(), 1), last(today.year(), today.month(), today.daysInMonth());
    struct Page {
        const char* lang;
        QList<QStringList> trialRows; // debits, then credits
        QString total;
        QString sales, rent, rentElsewhere, profit;
    };
    const Page pages[] = {
        {"en",
            {{u"1110 \u2014 Cash"_s, u"৳5,73,666.89"_s, u""_s}, {u"5200 \u2014 Shop rent"_s, u"৳25,000.50"_s, u""_s},
                {u"4100 \u2014 Sales"_s, u""_s, u"৳5,98,667.39"_s}},
            u"৳5,98,667.39"_s, u"Sales"_s, u"Shop rent"_s,
            u"দোকান ভাড়া"_s, u"৳5,73,666.89"_s},
        {"bn",
            {{u"১১১০ \u2014 নগদ"_s, u"৳৫,৭৩,৬৬৬.৮৯"_s, u""_s}, {u"৫২০০ \u2014 দোকান ভাড়া"_s, u"৳২৫,০০০.৫০"_s, u""_s},
                {u"৪১০০ \u2014 বিক্রয়"_s, u""_s, u"৳৫,৯৮,৬৬৭.৩৯"_s}},
            u"৳৫,৯৮,৬৬৭.৩৯"_s, u"বিক্রয়"_s,
            u"দোকান ভাড়া"_s, u"Shop rent"_s, u"৳৫,৭৩,৬৬৬.৮৯"_s},
    };
    for (const Page& want : pages) {
        SCOPED_TRACE(want.lang);
        test::LanguageScope lang(QString::fromLatin1(want.lang));
        // Only with the language in place do the periods' dates read in its digits.
        const QString period = QString::fromLatin1(want.lang) == u"en"_s
            ? u"Period: %1 to %2"_s.arg(Fmt::date(first), Fmt::date(last))
            : u"সময়কাল: %1 থেকে %2"_s.arg(Fmt::date(first), Fmt::date(last));
        QQuickItem* page = open(u"TrialBalanceScreen"_s);
        ASSERT_TRUE(page);
        QQuickItem* table = nullptr;
        ASSERT_TRUE(test::spinUntil([&] { return (table = test::findVisibleItem(page, u"trialBalanceTable"_s)) != nullptr; }));
        const QList<QStringList> cells = cellsOf(table, 4, 3);
        EXPECT_EQ(cells.mid(0, 3), want.trialRows);
        EXPECT_EQ(cells.value(3).mid(1), (QStringList{want.total, want.total}));
        EXPECT_TRUE(test::findVisibleItem(page, u"balancedNotice"_s));
        auto* ctl = page->findChild<FinancialReportController*>(u"reportController"_s);
        ASSERT_TRUE(ctl);
        ReportDoc doc = ReportActionsController::docFromVariant(ctl->document(u"TB"_s));
        EXPECT_EQ(doc.rows, want.trialRows) << "the document's rows are the screen's";
        // Its CSV is data: the stored codes in Latin digits, whatever the page showed.
        const QList<QVariantList> csv = reportCsvRows(doc);
        ASSERT_GE(csv.size(), 4);
        EXPECT_TRUE(csv[1][0].toString().startsWith(u"1110 \u2014 "_s)) << csv[1][0].toString().toStdString();
        EXPECT_TRUE(csv[3][0].toString().startsWith(u"4100 \u2014 "_s)) << csv[3][0].toString().toStdString();
        // The credit rows are drawn as the debit rows are, in the page's own colour: not
        // the pale grey of a disabled text.
        test::spinFor(100);
        const QColor debitColour = drawnColour(table, want.trialRows[0][1]);
        ASSERT_TRUE(debitColour.isValid());
        for (const QString& text : {want.trialRows[2][0], want.trialRows[2][2]})
            EXPECT_EQ(drawnColour(table, text), debitColour) << text.toStdString();
        ASSERT_EQ(doc.summary.size(), 2);
        EXPECT_EQ(doc.summary[0].second, want.total);
        EXPECT_EQ(doc.summary[1].second, want.total);

        page = open(u"ProfitLossScreen"_s);
        ASSERT_TRUE(page);
        QQuickItem* label = nullptr;
        ASSERT_TRUE(test::spinUntil([&] { return (label = test::findVisibleItem(page, u"periodLabel"_s)) != nullptr; }));
        EXPECT_EQ(label->property("text").toString(), period);
        test::spinFor(100);
        const QStringList drawn = drawnTexts(page);
        for (const QString& text : {want.sales, want.rent, want.total, want.profit})
            EXPECT_TRUE(drawn.contains(text)) << text.toStdString() << " in " << drawn.join(u" | "_s).toStdString();
        EXPECT_FALSE(drawn.contains(want.rentElsewhere)) << "a name in the other language";
        ctl = page->findChild<FinancialReportController*>(u"reportController"_s);
        ASSERT_TRUE(ctl);
        doc = ReportActionsController::docFromVariant(ctl->document(u"P&L"_s));
        EXPECT_EQ(doc.subtitle, period);
        EXPECT_TRUE(doc.rows.contains(QStringList{u"    "_s + want.sales, want.total}));
        ASSERT_EQ(doc.summary.size(), 2);
        EXPECT_EQ(doc.summary[1].second, want.profit) << "the document's net profit is the screen's";
    }

}

// A trial balance longer than its room scrolls under a bar of its own at 1366 x 800: the
// credit column's figures, right-aligned against the table's edge, stay clear of the bar,
// and the header's columns stay over the body's.
TEST_F(FinancialReports, ALongTrialBalanceKeepsItsCreditFiguresClearOfTheScrollBar)
{
    Fmt::setShowCurrencySymbol(true);
    QJsonArray rows;
    for (int i = 0; i < 40; ++i)
        rows.append(QJsonObject{{u"code"_s, QString::number(1100 + i * 10)}, {u"name"_s, u"Account %1"_s.arg(i)},
            {u"balance"_s, (i % 2 ? -1 : 1) * (9876543.21 + i)}});
    answer("trial-balance", QJsonObject{{u"data"_s, QJsonObject{{u"rows"_s, rows}}}});
    for (const QString& lang : {u"en"_s, u"bn"_s}) {
        SCOPED_TRACE(lang.toStdString());
        test::LanguageScope page(lang);
        QQuickItem* screen = open(u"TrialBalanceScreen"_s);
        ASSERT_TRUE(screen);
        QQuickItem* table = nullptr;
        ASSERT_TRUE(test::spinUntil([&] { return (table = test::findVisibleItem(screen, u"trialBalanceTable"_s)) != nullptr; }));
        test::spinFor(200);
        QQuickItem* list = nullptr;
        // The table's body: the flickable that scrolls its rows.
        for (QQuickItem* c : table->childItems())
            if (!list && c->inherits("QQuickFlickable"))
                list = c;
        ASSERT_TRUE(list);
        ASSERT_GT(list->property("contentHeight").toDouble(), list->height()) << "the table scrolls";
        QQuickItem* bar = nullptr;
        for (QQuickItem* c : list->childItems())
            if (c->inherits("QQuickScrollBar"))
                bar = c;
        ASSERT_TRUE(bar);
        // As on a desktop with a mouse: the bar is grabbable, at its full width. The credits
        // follow the debits: scrolled to the end.
        bar->setProperty("interactive", true);
        list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
        test::spinFor(200);
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        ASSERT_GT(barRect.width(), 0);
        int figures = 0;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (!i->isVisible() || i == bar)
                return;
            if (i->inherits("QQuickText") && i->property("horizontalAlignment").toInt() == Qt::AlignRight
                && !i->property("text").toString().isEmpty()) {
                // Where the glyphs are drawn: a right-aligned text ends at its item's right edge.
                const double right = i->mapToScene(QPointF(i->width(), 0)).x();
                const double left = right - std::min(i->width(), i->property("contentWidth").toDouble());
                const double y = i->mapToScene(QPointF(0, 0)).y();
                if (y + i->height() > barRect.top() && y < barRect.bottom()) {
                    ++figures;
                    EXPECT_LE(right, barRect.left()) << i->property("text").toString().toStdString() << " under the scroll bar";
                    EXPECT_LT(left, right);
                }
            }
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(list);
        EXPECT_GT(figures, 10);
        // The header's credit heading ends where the body's credit figures end.
        double headRight = -1, bodyRight = -1;
        std::function<void(QQuickItem*)> ends = [&](QQuickItem* i) {
            if (!i->isVisible())
                return;
            if (i->inherits("QQuickText")) {
                const double right = i->mapToScene(QPointF(i->width(), 0)).x();
                if (i->property("text").toString() == Localization::instance().t(u"auto.credit_cr"_s))
                    headRight = right;
                else if (i->property("horizontalAlignment").toInt() == Qt::AlignRight && !i->property("text").toString().isEmpty())
                    bodyRight = std::max(bodyRight, right);
            }
            for (QQuickItem* c : i->childItems())
                ends(c);
        };
        ends(table);
        EXPECT_GT(headRight, 0);
        EXPECT_NEAR(headRight, bodyRight, 14) << "the credit heading over its column";
    }
}

// The journal report names each entry's state in the user's language, and a void entry
// (the change log writes "void") is muted, not shown as posted.
TEST_F(FinancialReports, TheJournalReportMutesVoidEntriesAndWordsTheirState)
{
    const QDateTime day(QDate(2026, 3, 10), QTime(10, 0));
    const char16_t* statuses[] = {u"void", u"voided", u"draft", u"posted"};
    for (int i = 0; i < 4; ++i)
        entry(day.addSecs(i * 60), QString::fromUtf16(statuses[i]), {{u"1000"_s, 10, 0}, {u"4000"_s, 0, 10}});
    const char16_t* tones[] = {u"muted", u"muted", u"warning", u"success"};
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        Localization::instance().setLanguage(lang);
        const QVariantList rows = run(u"journal"_s, {{u"from"_s, u"2026-03-01"_s}, {u"to"_s, u"2026-03-31"_s}})
                                      .value(u"figures"_s).toMap().value(u"rows"_s).toList();
        ASSERT_EQ(rows.size(), 4);
        for (const QVariant& v : rows) {
            const QVariantMap r = v.toMap();
            const int at = int(std::find_if(std::begin(statuses), std::end(statuses),
                                   [&](const char16_t* s) { return QString::fromUtf16(s) == r.value(u"status"_s); })
                - std::begin(statuses));
            ASSERT_LT(at, 4);
            EXPECT_EQ(r.value(u"tone"_s).toString(), QString::fromUtf16(tones[at])) << r.value(u"status"_s).toString().toStdString();
            EXPECT_EQ(r.value(u"statusText"_s).toString(), Localization::instance().t(u"status."_s + QString::fromUtf16(statuses[at])));
        }
    }
    EXPECT_EQ(Localization::instance().t(u"status.void"_s), u"Void"_s);
}

// The ledger pages open with nobody chosen: the picker says what to choose, not the
// first name of the list, whose ledger the page does not show; choosing one names it.
TEST_F(FinancialReports, ALedgerPickerNamesNobodyUntilOneIsChosen)
{
    wait(database->run([](DbConnection& c) {
        c.execute(u"INSERT INTO customers (name, contact_type, remote_id) VALUES ('Abul', 'customer', 'srv-c1'), "
                  "('Rahim', 'customer', 'srv-c2')"_s);
    }));
    account(u"1110"_s, u"Cash"_s, u"asset"_s, u"a-1110"_s);
    const struct {
        QString screen;
        QString prompt;
    } pages[] = {{u"CustomerStatementScreen"_s, u"ui_finance.customer_label"_s}, {u"GeneralLedgerScreen"_s, u"ui_finance.account"_s}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.screen.toStdString());
        QQuickItem* page = open(p.screen);
        ASSERT_TRUE(page);
        QQuickItem* picker = test::findVisibleItem(page, u"entityPicker"_s);
        ASSERT_TRUE(picker);
        ASSERT_TRUE(test::spinUntil([&] { return picker->property("count").toInt() > 0; }));
        test::spinFor(50);
        EXPECT_EQ(page->property("selectedId").toString(), QString());
        EXPECT_EQ(picker->property("currentIndex").toInt(), -1);
        EXPECT_EQ(picker->property("displayText").toString(), Localization::instance().t(p.prompt));

        const int last = picker->property("count").toInt() - 1;
        QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, last));
        test::spinFor(50);
        EXPECT_FALSE(page->property("selectedId").toString().isEmpty());
        EXPECT_EQ(picker->property("currentIndex").toInt(), last);
        EXPECT_EQ(picker->property("displayText").toString(), picker->property("currentText").toString());
        EXPECT_FALSE(picker->property("currentText").toString().isEmpty());
        view.reset();
        window.reset();
        engine.reset();
    }
}

// A ledger's lines are dated in the page's form and digits, as every other report dates
// its rows, and again on a switch of language; not as the server's ISO text.
TEST_F(FinancialReports, ALedgerDatesItsLinesInThePagesLanguage)
{
    wait(database->run([](DbConnection& c) {
        c.execute(u"INSERT INTO customers (name, contact_type, remote_id) VALUES ('Rahim', 'customer', 'srv-c2')"_s);
    }));
    answer("party-ledger/srv-c2", obj(R"({"data":{"opening":0,"rows":[
        {"date":"2026-12-17T04:30:00.000Z","ref":"INV-7","description":"Sale INV-7","debit":1500,"credit":0,"balance":1500},
        {"date":"2026-12-03","ref":"PAY-2","description":"Receipt PAY-2","debit":0,"credit":500,"balance":1000}]}})"));
    test::LanguageScope bn(u"bn"_s);
    QQuickItem* page = open(u"CustomerStatementScreen"_s);
    ASSERT_TRUE(page);
    QQuickItem* picker = test::findVisibleItem(page, u"entityPicker"_s);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(test::spinUntil([&] { return picker->property("count").toInt() == 1; }));
    QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 0));
    QQuickItem* table = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (table = test::findVisibleItem(page, u"ledgerTable"_s)) != nullptr; }));
    const auto dates = [&] {
        QStringList out;
        for (const QStringList& line : cellsOf(table, 2, 6))
            out << line.front();
        return out;
    };
    EXPECT_EQ(dates(), (QStringList{u"১৭-১২-২০২৬"_s, u"০৩-১২-২০২৬"_s}));
    test::spinFor(100);
    EXPECT_TRUE(drawnTexts(table).contains(u"১৭-১২-২০২৬"_s)) << drawnTexts(table).join(u" | "_s).toStdString();

    test::LanguageScope en(u"en"_s);
    test::spinFor(100);
    EXPECT_EQ(dates(), (QStringList{u"17-12-2026"_s, u"03-12-2026"_s}));
    EXPECT_TRUE(drawnTexts(table).contains(u"17-12-2026"_s)) << drawnTexts(table).join(u" | "_s).toStdString();
    // The figures beside them follow the language too.
    EXPECT_EQ(cellsOf(table, 2, 6)[1].mid(3), (QStringList{u""_s, u"৳500"_s, u"৳1,000"_s}));
    EXPECT_TRUE(drawnTexts(table).contains(u"৳1,000"_s)) << drawnTexts(table).join(u" | "_s).toStdString();
}

// A trial balance the server sends malformed fails the load (the screen shows the error
// with a retry), instead of reading as "no transactions".
TEST_F(FinancialReports, MalformedStatementFailsTheLoad)
{
    answer("trial-balance", obj(R"({"data":{"rows":"oops"}})"));
    EXPECT_THROW(run(u"trial_balance"_s), ReportShapeError);
    answer("cash-book", obj(R"({"data":{"lines":[1]}})"));
    EXPECT_THROW(run(u"cash_book"_s, {{u"code"_s, u"1110"_s}}), ReportShapeError);

    FinancialReportController ctl;
    ctl.setKind(u"trial_balance"_s);
    test::spinUntil([&] { return ctl.failed() || ctl.hasData(); });
    EXPECT_TRUE(ctl.failed());
    EXPECT_FALSE(ctl.error().isEmpty());
}

TEST(FinancialReportFigures, ServerMapsAreReadLeniently)
{
    // Trial balance: text and number balances, empty codes and near-zero balances dropped.
    const auto tb = RF::trialBalanceFromServer(obj(R"({"rows":[{"code":"1000","balance":"1500.00"},
        {"code":"2000","balance":-1500},{"code":"","balance":5},{"balance":5},{"code":"3000","balance":0.0005},"x"]})"));
    ASSERT_EQ(tb.size(), 2u);
    const QVariantMap tbv = RF::trialBalanceView(tb);
    EXPECT_TRUE(tbv.value(u"balanced"_s).toBool());
    EXPECT_FALSE(RF::trialBalanceView({{u"a"_s, 100}, {u"b"_s, -99}}).value(u"balanced"_s).toBool());
    EXPECT_FALSE(RF::trialBalanceView({{u"a"_s, 100}, {u"b"_s, -99.01}}).value(u"balanced"_s).toBool()) << "0.99 apart";

    // Profit and loss: sections by type, named in the page's language, largest first,
    // totals as sent.
    const QJsonObject plMap = obj(R"({"rows":[
        {"accountType":"expense","name":"Rent","amount":300},{"accountType":"expense","nameBn":"বেতন","name":"Pay","amount":"1200"},
        {"accountType":"revenue","name":"Sales","amount":5000}],"grossProfit":4999,"netProfit":-2500})");
    for (const auto& [lang, name] : {std::pair{u"en"_s, u"Pay"_s}, std::pair{u"bn"_s, u"বেতন"_s}}) {
        test::LanguageScope page(lang);
        const QVariantMap pl = RF::profitLossFromServer(plMap);
        EXPECT_TRUE(pl.value(u"cogs"_s).toList().isEmpty());
        EXPECT_EQ(pl.value(u"expenses"_s).toList().first().toMap().value(u"name"_s), name) << lang.toStdString();
        EXPECT_DOUBLE_EQ(pl.value(u"grossProfit"_s).toDouble(), 4999);
    }

    // Balance sheet: credit-normal shown positive, a contra asset keeps its sign.
    const QVariantMap bs = RF::balanceSheet(obj(R"({"rows":[
        {"accountType":"liability","normalBalance":"credit","name":"Loan","balance":-800},
        {"accountType":"contra_asset","normalBalance":"credit","name":"Depreciation","balance":-200},
        {"accountType":"asset","normalBalance":"debit","name":"Cash","balance":"1000"}]})"));
    EXPECT_DOUBLE_EQ(bs.value(u"liabilities"_s).toList().first().toMap().value(u"amount"_s).toDouble(), 800);
    EXPECT_DOUBLE_EQ(bs.value(u"assets"_s).toList().at(0).toMap().value(u"amount"_s).toDouble(), -200);
    EXPECT_FALSE(bs.value(u"isBalanced"_s).toBool());

    // Ageing: text figures, missing totals, names.
    const QVariantMap ag = RF::aging(obj(R"({"rows":[{"name":"A","over90":"0.01","total":"10"},{"x":1},7]})"));
    ASSERT_EQ(ag.value(u"rows"_s).toList().size(), 2);
    EXPECT_DOUBLE_EQ(ag.value(u"rows"_s).toList().first().toMap().value(u"over90"_s).toDouble(), 0.01);
    EXPECT_DOUBLE_EQ(ag.value(u"totals"_s).toMap().value(u"total"_s).toDouble(), 0);
    EXPECT_EQ(ag.value(u"rows"_s).toList().at(1).toMap().value(u"name"_s), QString());

    // List reports: rows, total, count, truncation; the date and money cells.
    const QVariantList cols{QVariantMap{{u"field"_s, u"date"_s}, {u"kind"_s, u"date"_s}},
        QVariantMap{{u"field"_s, u"amount"_s}, {u"kind"_s, u"money"_s}}, QVariantMap{{u"field"_s, u"party"_s}, {u"kind"_s, u"text"_s}}};
    const QVariantMap lr = RF::listReport(obj(R"({"rows":[{"date":"2024-03-05T10:15:00.000Z","amount":"1234.56","party":null},
        {"date":"2024-03-05","amount":"abc"},{"amount":-20.4},"skip"],"total":"99.5","count":250,"truncated":true,"rowLimit":100})"),
        cols);
    EXPECT_EQ(lr.value(u"rows"_s).toInt(), 3);
    EXPECT_EQ(lr.value(u"count"_s), u"250"_s);
    EXPECT_TRUE(lr.value(u"truncated"_s).toBool());
    EXPECT_EQ(lr.value(u"rowLimit"_s), u"100"_s);
    const QVariantList cells = lr.value(u"cells"_s).toList();
    EXPECT_EQ(cells[0].toStringList(), (QStringList{u"2024-03-05"_s, u"1235"_s, QString()}));
    EXPECT_EQ(cells[1].toStringList(), (QStringList{u"2024-03-05"_s, u"0"_s, QString()}));
    EXPECT_EQ(cells[2].toStringList(), (QStringList{QString(), u"-20"_s, QString()}));
    const QVariantMap empty = RF::listReport({}, cols);
    EXPECT_EQ(empty.value(u"count"_s), u"0"_s);
    EXPECT_DOUBLE_EQ(empty.value(u"total"_s).toDouble(), 0);

    // Ledger: "lines" when there are no "rows", second names.
    const QVariantMap led = RF::ledger(obj(R"({"lines":[{"entryDate":"2025-01-02T00:00:00Z","debitAmount":"150","creditAmount":0,"runningBalance":9}]})"));
    const QVariantMap move = led.value(u"rows"_s).toList().first().toMap();
    EXPECT_EQ(move.value(u"date"_s), u"2025-01-02"_s);
    EXPECT_DOUBLE_EQ(move.value(u"debit"_s).toDouble(), 150);
    EXPECT_DOUBLE_EQ(led.value(u"opening"_s).toDouble(), 0);
    EXPECT_EQ(RF::fiscalYearStart(QDate(2025, 6, 30)), QDate(2024, 7, 1));
    EXPECT_EQ(RF::fiscalYearStart(QDate(2025, 7, 1)), QDate(2025, 7, 1));

    // 6.3 with and without VDS; Bengali description when there is one.
    const QVariantMap m63 = RF::mushak63(obj(R"({"sellerNameBn":"","sellerName":"Shop","items":[{"descriptionBn":"","description":"Oil","quantity":"2"}],"vdsAmount":"12.5"})"));
    EXPECT_EQ(m63.value(u"seller"_s).toMap().value(u"name"_s), u"Shop"_s);
    EXPECT_EQ(m63.value(u"items"_s).toList().first().toMap().value(u"quantity"_s), u"2.00"_s);
    EXPECT_DOUBLE_EQ(m63.value(u"vds"_s).toDouble(), 12.5);
    EXPECT_EQ(RF::mushak63Request(u"inv 1/2"_s).path, u"/accounting/reports/mushak-6-3/inv%201%2F2"_s);

    // 6.1 and 6.2 without a BIN.
    const QVariantMap m61 = RF::mushak(obj(R"({"rows":[{"serial":1,"vendorName":"V","vendorBin":null,"inputVat":"15"}],"totals":{"inputVat":15}})"), true);
    EXPECT_EQ(m61.value(u"rows"_s).toList().first().toMap().value(u"bin"_s), u"\u2014"_s);
    EXPECT_DOUBLE_EQ(m61.value(u"vat"_s).toDouble(), 15);
}

TEST(FinancialReportFigures, VatReturnPeriodsAndYears)
{
    const RF::Request feb = RF::vatReturnRequest(2024, 2);
    EXPECT_EQ(feb.path, u"/accounting/reports/vat-return?fromDate=2024-02-01&toDate=2024-02-29"_s);
    EXPECT_EQ(feb.cacheKey, u"report_cache_vat_return_2024_2"_s);
    EXPECT_TRUE(RF::vatReturnRequest(2025, 12).path.endsWith(u"toDate=2025-12-31"_s));
    const QVariantList years = RF::vatYears(2027);
    EXPECT_EQ(years.first().toInt(), 2023);
    EXPECT_EQ(years.last().toInt(), 2028);
    const QJsonObject answer = obj(R"({"totalOutputVat":"1250.5","salesRows":[{"customerNameBn":"রহিম","customerName":"Rahim",
        "invoiceDate":"2025-03-04T00:00:00Z","outputVat":"1250.5"}]})");
    // The party is named in the page's language.
    {
        test::LanguageScope en(u"en"_s);
        EXPECT_EQ(RF::vatReturn(answer).value(u"salesRows"_s).toList().first().toMap().value(u"party"_s), u"Rahim"_s);
    }
    test::LanguageScope bn(u"bn"_s);
    const QVariantMap v = RF::vatReturn(answer);
    const QVariantMap s = v.value(u"salesRows"_s).toList().first().toMap();
    EXPECT_EQ(s.value(u"party"_s), u"রহিম"_s);
    EXPECT_EQ(s.value(u"date"_s), u"2025-03-04"_s);
    EXPECT_EQ(s.value(u"vat"_s), u"1250.50"_s);
    EXPECT_EQ(s.value(u"total"_s), u"0.00"_s);
    EXPECT_EQ(RF::vatReturn({}).value(u"salesCount"_s).toInt(), 0);
}

TEST(FinancialReportFigures, TableReportQueryKeyAndCells)
{
    const QVariantMap expiry = tabularReportFor(u"reports.expiry"_s)->toVariant();
    const RF::Request r = RF::tabularRequest(expiry, QDate(2025, 3, 1), QDate(2025, 3, 20));
    EXPECT_EQ(r.path, u"/accounting/reports/expiry?asOfDate=2025-03-01&days=90"_s); // no end date
    EXPECT_EQ(r.cacheKey, u"rep_expiry|"_s + r.path);
    QVariantMap def = tabularReportFor(u"reports.product_profit"_s)->toVariant();
    def[u"extraParams"_s] = QVariantMap{{u"toDate"_s, u"2025-12-31"_s}, {u"q"_s, u"a b&c"_s}};
    const RF::Request o = RF::tabularRequest(def, QDate(2025, 3, 1), QDate(2025, 3, 20));
    EXPECT_EQ(o.path, u"/accounting/reports/product-profit?fromDate=2025-03-01&toDate=2025-12-31&q=a b&c"_s);
    EXPECT_NE(o.cacheKey, RF::tabularRequest(def, QDate(2025, 4, 1), QDate(2025, 4, 20)).cacheKey);

    Fmt::setShowCurrencySymbol(false);
    struct Case {
        const char* json;
        const char* type;
        QString text;
    } cases[] = {{"7", "percent", u"7.0%"_s}, {"12.34", "percent", u"12.3%"_s},
        // An exact half rounds up, though 12.35 is held as 12.34999...; a share just below 0
        // is no "-0.0%".
        {"12.35", "percent", u"12.4%"_s}, {"0.15", "percent", u"0.2%"_s}, {"-0.04", "percent", u"0.0%"_s},
        {"\"x\"", "date", u"\u2014"_s},
        {"null", "money", u"\u2014"_s}, {"\"2025-03-07\"", "date", Fmt::date(QDate(2025, 3, 7))},
        {"\"1500\"", "number", Fmt::count(1500)}, {"2.5", "qty", Fmt::qty(2.5)}, {"\"abc\"", "text", u"abc"_s}};
    for (const Case& c : cases) {
        const QJsonValue v = QJsonDocument::fromJson(QByteArray("[") + c.json + "]").array().first();
        EXPECT_EQ(RF::tabularCell(v, QString::fromLatin1(c.type)), c.text) << c.json << " " << c.type;
    }
    const QVariantMap t = RF::tabular(obj(R"({"rows":[{"label":"A"}],"revenue":5,"totals":{"revenue":7}})"), def);
    EXPECT_EQ(t.value(u"cells"_s).toList().first().toStringList().at(1), u"\u2014"_s);
    EXPECT_DOUBLE_EQ(t.value(u"totals"_s).toList().first().toMap().value(u"value"_s).toDouble(), 7); // inside wins
    EXPECT_DOUBLE_EQ(t.value(u"totals"_s).toList().at(1).toMap().value(u"value"_s).toDouble(), 0);   // absent
}

// The register's document: plain when nothing is Bengali (header on every page), shaped
// otherwise; a cell that reads like a header keeps its own size and weight.
TEST(VatFormPdf, PlainAndShapedForms)
{
    MushakPdfSpec spec;
    spec.title = u"Mushak 6.2"_s;
    spec.subtitle = u"2025-03-01 to 2025-03-31"_s;
    spec.headers = {u"Serial"_s, u"গ্রাহক"_s, u"BIN"_s};
    for (int i = 0; i < 300; ++i)
        spec.rows.append({QString::number(i + 1), i == 0 ? u"গ্রাহক"_s : u"Rahim \u2014 Store"_s, u"\u2014"_s});
    spec.totalsLine = u"Total"_s;
    shapeMushakRuns(spec);
    EXPECT_TRUE(spec.runs.contains(shapedRunKey(u"গ্রাহক"_s, true, 9)));
    EXPECT_TRUE(spec.runs.contains(shapedRunKey(u"গ্রাহক"_s, false, 8)));
    EXPECT_FALSE(spec.runs.contains(shapedRunKey(u"\u2014"_s, false, 8)));
    const QByteArray shaped = buildMushakPdf(spec);
    EXPECT_TRUE(shaped.startsWith("%PDF"));
    // The register carries its text: the Bengali cells and the Latin ones read back.
    if (!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) {
        QTemporaryDir dir;
        QFile f(dir.filePath(u"register.pdf"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(shaped);
        f.close();
        QProcess tool;
        tool.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, f.fileName(), u"-"_s});
        tool.waitForFinished(30000);
        const QString back = QString::fromUtf8(tool.readAllStandardOutput()).simplified();
        for (const QString& expected : {u"Mushak 6.2"_s, u"গ্রাহক"_s, u"Rahim - Store"_s, u"300"_s})
            EXPECT_TRUE(back.contains(expected)) << expected.toStdString();
        EXPECT_FALSE(shaped.contains("/Subtype /Image"));
    }
    EXPECT_GT(shaped.count("/Type /Page\n") + shaped.count("/Type /Page\r") + shaped.count("/Type /Page "), 2);

    MushakPdfSpec plain = spec;
    plain.runs.clear();
    plain.headers[1] = u"Customer"_s;
    plain.rows[0][1] = u"Customer"_s;
    shapeMushakRuns(plain);
    EXPECT_TRUE(plain.runs.isEmpty());
    EXPECT_TRUE(buildMushakPdf(plain).startsWith("%PDF"));
    EXPECT_EQ(mushakPdfSafe(u"a\u2014b\u2013c\u00B7d"_s), u"a-b-c*d"_s);
}

// A register line whose description is longer than a page holds goes on over the next
// pages, under the header each page repeats: every word once and none below the bottom
// margin, the line's figures with its first part, the lines after it following.
TEST(VatFormPdf, ARowTallerThanAPageGoesOnOverTheNextPages)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    const auto write = [](const QString& description) {
        MushakPdfSpec spec;
        spec.title = u"Mushak 6.1"_s;
        spec.subtitle = u"2026-12-01 to 2026-12-31"_s;
        spec.headers = {u"Serial"_s, u"Description"_s, u"Total"_s};
        spec.rows = {{u"1"_s, u"Rice"_s, u"10.00"_s}, {u"2"_s, description, u"7777.25"_s}, {u"3"_s, u"Oil"_s, u"20.00"_s}};
        spec.totalsLine = u"Total 7807.25"_s;
        shapeMushakRuns(spec);
        return buildMushakPdf(spec);
    };
    // The page less its bottom margin of 2 cm; the plain register repeats its header.
    test::expectTallRowGoesOn({write, u'd', 4000, 595.28 - 56.69 + 0.5, u"Description"_s,
        {u"7777.25"_s, u"Rice"_s, u"Oil"_s, u"20.00"_s}});
}

// The VAT return and the VAT invoice write their Bengali as text that reads back: what
// pdftotext gives is the page's Bengali as it was written, conjuncts and vowel signs in
// their place.
TEST(VatFormPdf, BengaliReadsBackFromTheTextLayer)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    const auto readBack = [](const QByteArray& pdf) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"form.pdf"_s);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(pdf);
        f.close();
        QProcess tool;
        tool.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
        tool.waitForFinished(30000);
        return QString::fromUtf8(tool.readAllStandardOutput()).simplified();
    };
    Mushak63PdfSpec invoice;
    invoice.title = u"মূসক-৬.৩ কর চালানপত্র"_s;
    invoice.seller = {u"বিক্রেতা: ব্রোভান ডেমো দোকান"_s, u"বিআইএন: 000123456-0101"_s, u"মিরপুর, ঢাকা"_s};
    invoice.buyer = {u"ক্রেতা: রহিম স্টোর"_s, u"বিআইএন: —"_s, u"উত্তরা"_s};
    invoice.invoiceLine = u"চালান নং INV-00042 · তারিখ ১৭/১২/২০২৬"_s;
    invoice.headers = {u"ক্রমিক"_s, u"পণ্যের বিবরণ"_s, u"পরিমাণ"_s};
    invoice.rows = {{u"১"_s, u"চিনিগুঁড়া চাল (প্রিমিয়াম)"_s, u"২"_s}};
    invoice.totals = {u"সর্বমোট: ৳১,২০০.০০"_s};
    const QString invoiceText = readBack(buildMushak63Pdf(invoice));
    for (const QString& expected : {u"মূসক-৬.৩ কর চালানপত্র"_s, u"বিক্রেতা: ব্রোভান ডেমো দোকান"_s, u"ক্রেতা: রহিম স্টোর"_s,
             u"পণ্যের বিবরণ"_s, u"চিনিগুঁড়া চাল (প্রিমিয়াম)"_s, u"সর্বমোট: ৳১,২০০.০০"_s, u"INV-00042"_s})
        EXPECT_TRUE(invoiceText.contains(expected)) << expected.toStdString() << " not in: " << invoiceText.toStdString();

    VatReturnPdfSpec vat;
    vat.title = u"ভ্যাট রিটার্ন (মূসক-৯.১)"_s;
    vat.period = u"সময়কাল: ডিসেম্বর ২০২৬"_s;
    vat.summary = {{u"মোট বিক্রয়"_s, u"৳৫০,০০০.০০"_s}, {u"প্রদেয় ভ্যাট"_s, u"৳৭,৫০০.০০"_s}};
    vat.salesHeading = u"বিক্রয়"_s;
    vat.salesHeaders = {u"চালান"_s, u"ক্রেতা"_s};
    vat.salesRows = {{u"INV-1"_s, u"করিম ট্রেডার্স"_s}};
    vat.purchaseHeading = u"ক্রয়"_s;
    vat.purchaseHeaders = {u"চালান"_s, u"সরবরাহকারী"_s};
    vat.purchaseRows = {{u"PUR-7"_s, u"স্বপ্ন এন্টারপ্রাইজ"_s}};
    const QString vatText = readBack(buildVatReturnPdf(vat));
    for (const QString& expected : {u"ভ্যাট রিটার্ন (মূসক-৯.১)"_s, u"সময়কাল: ডিসেম্বর ২০২৬"_s, u"প্রদেয় ভ্যাট"_s,
             u"করিম ট্রেডার্স"_s, u"সরবরাহকারী"_s, u"স্বপ্ন এন্টারপ্রাইজ"_s})
        EXPECT_TRUE(vatText.contains(expected)) << expected.toStdString() << " not in: " << vatText.toStdString();
}

// The line widths a PDF's pages stroke with (the "w" in force at each "S"), from its
// deflated content streams.
QSet<QString> strokeWidths(const QByteArray& pdf)
{
    QSet<QString> widths;
    static const QRegularExpression op(u"(?:^|\\s)(?:([0-9.]+) w|(S))(?=\\s)"_s);
    for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
        const qsizetype from = at + 7, to = pdf.indexOf("endstream", from);
        if (to < 0 || (at > 0 && pdf.at(at - 1) == 'd'))
            continue;
        // Qt's own uncompressing wants the size in front: a generous guess.
        const QByteArray content = qUncompress(QByteArray::fromHex("00800000") + pdf.mid(from, to - from));
        QString current = u"1"_s; // the PDF default
        for (const QRegularExpressionMatch& m : op.globalMatch(QString::fromLatin1(content))) {
            if (m.captured(2).isEmpty())
                current = m.captured(1);
            else
                widths.insert(current);
        }
    }
    return widths;
}

// The table rules of a form are hairlines in either language: the Bengali text layer's
// change of pens does not thicken the rules drawn after it.
TEST(VatFormPdf, RulesAreHairlinesInBothLanguages)
{
    const auto invoice = [](bool bengali) {
        Mushak63PdfSpec s;
        s.title = bengali ? u"মূসক-৬.৩ কর চালানপত্র"_s : u"Mushak-6.3 tax invoice"_s;
        s.seller = {bengali ? u"বিক্রেতা: ব্রোভান ডেমো দোকান"_s : u"Seller: Brovan demo shop"_s};
        s.buyer = {bengali ? u"ক্রেতা: রহিম স্টোর"_s : u"Buyer: Rahim Store"_s};
        s.headers = {bengali ? u"ক্রমিক"_s : u"No."_s, bengali ? u"পণ্যের বিবরণ"_s : u"Description"_s};
        s.rows = {{u"1"_s, bengali ? u"চিনিগুঁড়া চাল"_s : u"Rice"_s}, {u"2"_s, bengali ? u"সয়াবিন তেল"_s : u"Soybean oil"_s}};
        s.totals = {bengali ? u"সর্বমোট: ৳১,২০০.০০"_s : u"Total: 1,200.00"_s};
        return buildMushak63Pdf(s);
    };
    for (const bool bengali : {false, true}) {
        const QSet<QString> widths = strokeWidths(invoice(bengali));
        EXPECT_FALSE(widths.isEmpty()) << "the rules are stroked";
        for (const QString& w : widths)
            EXPECT_LE(w.toDouble(), 0.1001) << (bengali ? "Bengali" : "English") << " form strokes " << w.toStdString();
    }
}

// One long party name or product description does not squeeze the other columns of a
// form until their figures break: every amount, date, BIN and number reads back whole,
// in the registers (plain and Bengali) and on the VAT invoice, and the long text still
// reads back word for word.
TEST(VatFormPdf, ALongNameKeepsEveryFigureOfTheFormWhole)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    const QString longName = u"Meghna Agency wholesale dealers of rice, pulses, edible oil and every grocery item "_s.repeated(2).trimmed();
    const QString bengaliName = u"লক্ষ্মী বস্ত্রালয় ও মন্ত্রী জেনারেল স্টোর, পাইকারি চাল ডাল তেল ও মুদি মালের দোকান "_s.repeated(2).trimmed();
    const QStringList figures{u"INV-K7-00000042"_s, u"2025-12-31"_s, u"000123456-0101"_s, u"9999999999.99"_s, u"-1499999999.99"_s,
        u"11499999999.99"_s};
    const auto registerOf = [&](const QString& party) {
        MushakPdfSpec spec;
        spec.title = u"Mushak 6.2"_s;
        spec.subtitle = u"2025-12-01 to 2025-12-31"_s;
        spec.headers = {u"Serial"_s, u"Invoice"_s, u"Date"_s, u"Customer"_s, u"BIN"_s, u"Taxable"_s, u"VAT"_s, u"Total"_s};
        spec.rows = {{u"1"_s, figures[0], figures[1], party, figures[2], figures[3], figures[4], figures[5]}};
        spec.totalsLine = u"Total"_s;
        shapeMushakRuns(spec);
        return buildMushakPdf(spec);
    };
    Mushak63PdfSpec invoice;
    invoice.title = u"Mushak-6.3 tax invoice"_s;
    invoice.seller = {u"Seller: Karim Traders"_s};
    invoice.buyer = {u"Buyer: Rahim Store"_s};
    invoice.invoiceLine = u"Invoice INV-K7-00000042"_s;
    invoice.headers = {u"SL"_s, u"Description"_s, u"Quantity"_s, u"Rate"_s, u"Discount %"_s, u"VAT rate %"_s, u"Total"_s};
    invoice.rows = {{u"1"_s, longName, u"12345.50"_s, figures[3], u"0.00"_s, u"15.00"_s, figures[5]}};
    invoice.totals = {u"Grand total: 11499999999.99"_s};
    struct Case {
        const char* form;
        QByteArray pdf;
        QString longText;
        QStringList whole;
    } cases[] = {
        {"register", registerOf(longName), longName, figures},
        {"Bengali register", registerOf(bengaliName), bengaliName, figures},
        {"VAT invoice", buildMushak63Pdf(invoice), longName, {u"12345.50"_s, figures[3], u"15.00"_s, figures[5]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const QString back = test::pdfToText(c.pdf);
        // Split at every blank and line end: a figure broken over two lines comes back as
        // two pieces, neither of which is the figure.
        const QStringList words = back.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
        for (const QString& figure : c.whole)
            EXPECT_TRUE(words.contains(figure)) << figure.toStdString() << " is broken in:\n" << back.toStdString();
        EXPECT_TRUE(test::squeezed(back).contains(c.longText)) << back.toStdString();
    }
}

// The documents of the demo figures, written where BROVAN_REPORT_PDFS names (to be
// rendered and looked at); without it they are only built and checked to be PDFs.
// A form's PDF share that fails (the chosen folder does not exist) is told to the user by
// the export runner as a failure, and the screen can share again; a share that works says
// where the file went.
TEST_F(FinancialReports, AFailingFormShareIsReportedByTheRunner)
{
    SnackBus::resetForTests();
    SnackBus::instance().attach();
    QObject context;
    QList<std::pair<QString, QString>> shown; // text, kind
    QObject::connect(&SnackBus::instance(), &SnackBus::showRequested, &context,
        [&](const QString& text, const QString& kind, int) { shown.append({text, kind}); });

    FinancialReportController ctl;
    ctl.setKind(u"mushak"_s);
    ctl.setArgs({{u"purchase"_s, false}, {u"from"_s, u"2025-03-01"_s}, {u"to"_s, u"2025-03-31"_s}});
    test::spinUntil([&] { return ctl.failed() || ctl.hasData(); });
    ASSERT_TRUE(ctl.hasData());

    const QString nowhere = QDir(platform->root()).filePath(u"no-such-folder/sales-book.pdf"_s);
    platform->dialogs->answers = {nowhere};
    ctl.sharePdf();
    EXPECT_TRUE(ctl.sharing());
    test::spinUntil([&] { return !ctl.sharing(); }, 30000);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().second, u"error"_s);
    EXPECT_TRUE(shown.last().first.contains(u"no-such-folder"_s)) << shown.last().first.toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));

    const QString good = QDir(platform->root()).filePath(u"sales-book.pdf"_s);
    platform->dialogs->answers = {good};
    shown.clear();
    ctl.sharePdf();
    test::spinUntil([&] { return !ctl.sharing(); }, 30000);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().second, u"success"_s);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    SnackBus::resetForTests();
}

TEST_F(FinancialReports, DocumentsOfTheDemoFigures)
{
    // The server's books hold one sale of this month, which the statements show: made at
    // half past eleven of the shop's day, so a machine in another zone dates it the same.
    standIn.seedRecord("/accounting/contacts", "cus-vds", QJsonObject{{u"name"_s, u"Karim Traders"_s},
        {u"nameBn"_s, u"করিম ট্রেডার্স"_s}, {u"binNumber"_s, u"000987654-0202"_s}});
    standIn.seedRecord("/accounting/invoices", "inv-vds",
        QJsonObject{{u"invoiceNumber"_s, u"INV-0042"_s}, {u"contactId"_s, u"cus-vds"_s},
            {u"invoiceDate"_s, BusinessDay::startOf(BusinessDay::today()).addSecs(11 * 3600 + 1800).toUTC().toString(Qt::ISODate)},
            {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"Rice 5kg"_s}, {u"productName"_s, u"চিনিগুঁড়া চাল ৫ কেজি"_s},
                             {u"quantity"_s, 2}, {u"unitPrice"_s, 650}, {u"vatRate"_s, 15}}}},
            {u"subtotal"_s, 1300}, {u"taxAmount"_s, 195}, {u"totalAmount"_s, 1495}, {u"paidAmount"_s, 0},
            {u"status"_s, u"sent"_s}});
    Localization::instance().setLanguage(u"bn"_s);
    const QString out = qEnvironmentVariable("BROVAN_REPORT_PDFS");
    auto keep = [&](const QString& name, const QByteArray& bytes) {
        EXPECT_TRUE(bytes.startsWith("%PDF")) << name.toStdString();
        if (out.isEmpty())
            return;
        QDir().mkpath(out);
        QFile f(out + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto pdf = [&](const QString& kind, const QVariantMap& args) {
        const QVariantMap r = run(kind, args);
        QString name;
        return wait(FinancialReportController::pdfBytes(kind, args, r.value(u"figures"_s).toMap(), &name));
    };
    const QDate today = BusinessDay::today();
    keep(u"vat-return.pdf"_s, pdf(u"vat_return"_s, {{u"year"_s, today.year()}, {u"month"_s, today.month()}}));
    const QVariantMap m62{{u"purchase"_s, false}, {u"from"_s, QDate(today.year(), today.month(), 1).toString(Qt::ISODate)},
        {u"to"_s, today.toString(Qt::ISODate)}};
    keep(u"mushak-6-2-shaped.pdf"_s, pdf(u"mushak"_s, m62));
    // The plain form: no Bengali letter anywhere (English texts, Latin names), many pages.
    Localization::instance().setLanguage(u"en"_s);
    QJsonArray rows;
    for (int i = 1; i <= 120; ++i)
        rows.append(QJsonObject{{u"serial"_s, i}, {u"invoiceNumber"_s, u"INV-%1"_s.arg(i)}, {u"invoiceDate"_s, u"2025-03-07T10:00:00Z"_s},
            {u"customerName"_s, u"Customer %1"_s.arg(i)}, {u"customerBin"_s, i % 3 ? QJsonValue(u"0001-01"_s) : QJsonValue()},
            {u"netTaxable"_s, 100 * i}, {u"outputVat"_s, 15 * i}, {u"totalAmount"_s, 115 * i}});
    answer("mushak-6-2", QJsonObject{{u"data"_s, QJsonObject{{u"rows"_s, rows}, {u"totals"_s, QJsonObject{{u"outputVat"_s, 1}}}}}});
    QVariantMap plain = m62;
    plain[u"from"_s] = u"2025-02-01"_s;
    keep(u"mushak-6-2-plain.pdf"_s, pdf(u"mushak"_s, plain));
    Localization::instance().setLanguage(u"bn"_s);
    keep(u"mushak-6-3.pdf"_s, pdf(u"mushak63"_s, {{u"invoiceId"_s, u"inv-vds"_s}}));

    for (const QString& kind : {u"trial_balance"_s, u"profit_loss"_s}) {
        FinancialReportController ctl;
        ctl.setKind(kind);
        test::spinUntil([&] { return ctl.failed() || ctl.hasData(); });
        ASSERT_TRUE(ctl.hasData());
        const ReportDoc doc = ReportActionsController::docFromVariant(ctl.document(kind == u"trial_balance"_s ? u"রেওয়ামিল"_s : u"লাভ-ক্ষতি"_s));
        EXPECT_FALSE(doc.rows.isEmpty());
        keep(kind + u".pdf"_s, renderReportPdf(prepareReport(doc)));
    }
    // The money column of the statement is headed as money (the receipts' "auto.amount"
    // reads "Qty").
    Localization::instance().setLanguage(u"en"_s);
    FinancialReportController pl;
    pl.setKind(u"profit_loss"_s);
    test::spinUntil([&] { return pl.failed() || pl.hasData(); });
    EXPECT_EQ(ReportActionsController::docFromVariant(pl.document(u"P&L"_s)).columns.value(1), u"Amount"_s);
}

} // namespace financial_reports_test
} // namespace brovan
