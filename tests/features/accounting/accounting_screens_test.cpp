// The chart of accounts, the journal and the payment screens against the stand-in: the
// account tree and the new account, the entry form's rules, a post retried after a
// failure (one entry), a void behind its permission, and a payment whose answer was lost
// (one payment).
#include "core/utils/business_day.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/money_write.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/accounting/providers/chart_of_accounts_controller.h"
#include "features/accounting/providers/finance_online_providers.h"
#include "features/accounting/providers/journal_controllers.h"
#include "features/accounting/providers/payment_form_controller.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/sales/data/invoice_online_repository.h"
#include "features/sales/providers/sale_events.h"
#include "support/language_scope.h"
#include "support/page_day.h"
#include "support/qml_harness.h"
#include "support/scoped_time_zone.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace accounting_screens_test {

using test::LanguageScope;
using test::obj;

// The text comes from whatever language is active when this is called, so an expected text must be
// built inside the same LanguageScope as the action it is compared with.
QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// Reads the first argument of every captured signal, in the order they were emitted. Callers that
// take back() need at least one notice to have arrived, since the list is empty when the spy
// caught nothing.
QStringList noticeTexts(const QSignalSpy& spy)
{
    QStringList out;
    for (const auto& args : spy)
        out << args.at(0).toString();
    return out;
}

class AccountingScreens : public test::CatalogueTest {
protected:
    // The chart seeded here is shared by the tests below and by the payment fixture: three roots
    // (Assets, Revenue and an account with a blank code), a branch four levels deep under Assets,
    // and a revenue account hanging under Assets. The base set-up must run first, because
    // account() writes into its server. The root counts and row orders expected below depend on
    // these exact rows.
    void SetUp() override
    {
        CatalogueTest::SetUp();
        // The reset is a static call, so what it clears is not tied to one fixture object. It runs
        // at both ends of a test, so that a test neither starts on kept lists nor leaves its own
        // behind.
        FinanceOnlineProviders::resetForTests();
        account("g-asset", nullptr, "1000", "Assets", "asset");
        account("a-cash", "g-asset", "1110", "Cash", "asset", "cash");
        account("g-bank", "g-asset", "1120", "Banks", "asset");
        account("a-sonali", "g-bank", "1121", "Sonali", "asset");
        account("a-deep", "a-sonali", "1122", "Deep", "asset"); // a fourth level
        account("g-rev", nullptr, "4000", "Revenue", "revenue");
        account("a-sales", "g-rev", "4100", "Sales", "revenue");
        account("a-odd", "g-asset", "4900", "Odd revenue", "revenue"); // parent of another type
        account("a-blank", nullptr, "", "No code", "equity");
    }
    void TearDown() override
    {
        FinanceOnlineProviders::resetForTests();
        CatalogueTest::TearDown();
    }
    // A null parent or subtype leaves its key out of the record altogether, which is how a root
    // account is told from a child. The texts go through fromLatin1, so Bengali text passed here
    // would be garbled.
    void account(const char* id, const char* parent, const char* code, const char* name, const char* type,
        const char* subtype = nullptr)
    {
        QJsonObject o{{u"code"_s, QString::fromLatin1(code)}, {u"name"_s, QString::fromLatin1(name)},
            {u"accountType"_s, QString::fromLatin1(type)}};
        if (parent)
            o.insert(u"parentId"_s, QString::fromLatin1(parent));
        if (subtype)
            o.insert(u"accountSubtype"_s, QString::fromLatin1(subtype));
        standIn.seedRecord("/accounting/accounts", id, o);
    }
    // Matches by the start of the path, so "/accounting/journal-entries" catches the create as
    // well as requests on a single entry such as ".../je-m/void", while the same prefix with a
    // trailing slash leaves the create out. An empty method matches every method. The result keeps
    // the recorded order, on which front() and back() in the tests rely.
    std::vector<test::RecordedRequest> requestsTo(const std::string& prefix, const std::string& method = {})
    {
        std::vector<test::RecordedRequest> out;
        for (auto& r : server.requests())
            if (r.path.rfind("/api" + prefix, 0) == 0 && (method.empty() || r.method == method))
                out.push_back(r);
        return out;
    }
    // Counts what the server holds, not what a form believes. This is how the tests tell a draft
    // that was created from an entry that was really posted.
    std::vector<test::SyncStandIn::Record> entriesWithStatus(const QString& status)
    {
        std::vector<test::SyncStandIn::Record> out;
        for (const auto& r : standIn.records("/accounting/journal-entries"))
            if (r.body.value(u"status"_s).toString() == status)
                out.push_back(r);
        return out;
    }
    // The spaces around the narration are deliberate: the tests check that "Cash sale" is what
    // gets sent. A failed ASSERT in here leaves this helper alone, not the calling test, so after
    // a timeout the test carries on with an unfilled form and fails further down.
    void fillBalancedForm(JournalFormController& form, double amount)
    {
        ASSERT_TRUE(test::spinUntil([&] { return !form.accountOptions().isEmpty(); }));
        form.setNarration(u"  Cash sale  "_s);
        form.setAccount(0, u"a-cash"_s);
        // QString::number keeps six significant digits by default, so 1200 becomes "1200" but
        // 1234567 would turn into an exponent form. Amounts passed to this helper should stay
        // short.
        form.setDebit(0, QString::number(amount));
        form.setAccount(1, u"a-sales"_s);
        form.setCredit(1, QString::number(amount));
    }
};

// ---- chart of accounts ----------------------------------------------------------------------

TEST_F(AccountingScreens, TheTreeShowsThreeLevelsOfTheListedType)
{
    ChartOfAccountsController chart;
    ASSERT_TRUE(test::spinUntil([&] { return !chart.groups().isEmpty(); }));
    const QVariantList all = chart.groups();
    ASSERT_EQ(all.size(), 3) << "the roots: accounts without a parent";
    QStringList rootCodes;
    for (const QVariant& v : all)
        rootCodes << v.toMap().value(u"code"_s).toString();
    EXPECT_EQ(rootCodes, (QStringList{u""_s, u"1000"_s, u"4000"_s})) << "in the server's order (its codes')";
    // Assets is the second root, because the account with the blank code sorts before "1000".
    const QVariantMap assets = all[1].toMap();
    QStringList rows;
    for (const QVariant& v : assets.value(u"children"_s).toList()) {
        const QVariantMap r = v.toMap();
        // Each row is squeezed into one string of code, indent and a G for a group, so that a
        // single comparison checks order, depth and kind together.
        rows << r.value(u"code"_s).toString() + u':' + QString::number(r.value(u"indent"_s).toInt())
                + (r.value(u"group"_s).toBool() ? u"G"_s : u""_s);
    }
    // Children of a root are indented by 16 and grandchildren by 32. Bank account 1120 carries the
    // group mark and is followed by 1121 before its sibling 4900. 1121 is a plain row although
    // 1122 sits under it, as that level is left out. 4900 is listed here in spite of its revenue
    // type, because the unfiltered list contains its parent.
    EXPECT_EQ(rows, (QStringList{u"1110:16"_s, u"1120:16G"_s, u"1121:32"_s, u"4900:16"_s}))
        << "a group row is followed by its own children; the fourth level (1122) is not drawn";
    // The badge is the code's first digit, in the page's digits as the code is.
    for (const auto& [lang, badge] : {std::pair{u"en"_s, u"1"_s}, std::pair{u"bn"_s, u"১"_s}}) {
        // The controller already exists and its list is loaded, so a badge that changes with the
        // scope shows that the digits are chosen when groups() is read and not when the list was
        // fetched.
        LanguageScope page(lang);
        EXPECT_EQ(chart.groups().at(1).toMap().value(u"badge"_s).toString(), badge) << lang.toStdString();
    }
    EXPECT_EQ(all[0].toMap().value(u"badge"_s), u"?"_s) << "an account without a code";
    EXPECT_EQ(assets.value(u"children"_s).toList().at(0).toMap().value(u"subtype"_s),
        ChartOfAccountsController::subtypeLabel(u"cash"_s));

    // The filter is applied by the server, so the answer holds the accounts of one type without
    // parents of another type. Here that means Revenue, Sales and the odd account, whose parent
    // g-asset is absent.
    chart.setSelectedType(u"revenue"_s);
    ASSERT_TRUE(test::spinUntil([&] { return !chart.loading() && !chart.groups().isEmpty(); }));
    EXPECT_EQ(requestsTo("/accounting/accounts").back().param("accountType"), u"revenue"_s);
    const QVariantList revenue = chart.groups();
    ASSERT_EQ(revenue.size(), 1);
    EXPECT_EQ(revenue[0].toMap().value(u"children"_s).toList().size(), 1)
        << "the revenue account under an asset group has no root in this list: not shown";
    chart.setSelectedType(QString());
    EXPECT_EQ(chart.groups().size(), 3) << "a type seen before shows its kept list at once";
    // One request fetched all types and one fetched revenue. Going back to all types added none.
    EXPECT_EQ(requestsTo("/accounting/accounts").size(), 2u);

    // English is needed from here on, because the labels below are compared with literal English
    // words.
    LanguageScope en(u"en"_s);
    EXPECT_EQ(chart.typeLabel(u"liability"_s), u"Liability"_s);
    EXPECT_EQ(chart.typeLabel(u"contra"_s), tr(u"ui_finance.all"_s)) << "another type reads as all";
    EXPECT_EQ(ChartOfAccountsController::subtypeLabel(u"mobile_banking"_s), u"Mobile banking"_s);
    EXPECT_EQ(ChartOfAccountsController::subtypeLabel(u"petty_cash"_s), u"petty_cash"_s) << "the server's own word, as sent";
}

TEST_F(AccountingScreens, ANewAccountIsTrimmedAndEveryListIsFetchedAgain)
{
    EXPECT_EQ(ChartOfAccountsController::normalBalanceFor(u"liability"_s), u"credit"_s);
    EXPECT_EQ(ChartOfAccountsController::normalBalanceFor(u"expense"_s), u"debit"_s);
    ChartOfAccountsController chart;
    ASSERT_TRUE(test::spinUntil([&] { return !chart.groups().isEmpty(); }));
    // Two lists are loaded before anything is created, all types and assets, so that the test can
    // show that both are renewed afterwards, not just the one on screen.
    chart.setSelectedType(u"asset"_s);
    ASSERT_TRUE(test::spinUntil([&] { return !chart.loading() && !chart.groups().isEmpty(); }));
    const size_t fetched = requestsTo("/accounting/accounts", "GET").size();

    EXPECT_FALSE(chart.createAccount(u"asset"_s, u"1130"_s, u"   "_s, u"debit"_s)) << "a blank name does nothing";
    EXPECT_TRUE(requestsTo("/accounting/accounts", "POST").empty());

    // The journal's view permission is not enough to add an account. With the chart's own key,
    // granted a few lines below, the same kind of call goes through.
    grantOnly({u"accounting.journal.view"_s});
    EXPECT_FALSE(test::wait(chart.createAccountNow(u"asset"_s, u"1130"_s, u"Till"_s, u"debit"_s)))
        << "without the chart's key nothing is added";
    EXPECT_TRUE(requestsTo("/accounting/accounts", "POST").empty());
    grantOnly({u"accounting.account.view"_s});

    // Attached after the refused attempts, so the single signal counted below belongs to the
    // account that was really created.
    QSignalSpy created(&chart, &ChartOfAccountsController::accountCreated);
    // Typed on a Bengali page in its digits: sent as the stored code, in Latin digits.
    EXPECT_TRUE(test::wait(chart.createAccountNow(u"liability"_s, u" ২১০০ "_s, u" Payables "_s, u"debit"_s)));
    EXPECT_EQ(created.size(), 1);
    const auto post = requestsTo("/accounting/accounts", "POST");
    ASSERT_EQ(post.size(), 1u);
    // The whole body is compared, so one extra field, such as a parentId, would fail the test as
    // surely as a wrong value.
    EXPECT_EQ(post[0].json().object(),
        obj(R"({"code": "2100", "name": "Payables", "accountType": "liability", "normalBalance": "debit", "isGroup": false})"))
        << "trimmed, in Latin digits, at the top level, with the balance the user chose";
    // The list on screen is still the asset list, so its repeat request is awaited against the
    // count taken before the create.
    ASSERT_TRUE(test::spinUntil([&] { return requestsTo("/accounting/accounts", "GET").size() >= fetched + 1; }));
    chart.setSelectedType(QString());
    // Four roots are the three seeded ones plus Payables, which was sent without a parent. A kept
    // list of all types would still show three.
    ASSERT_TRUE(test::spinUntil([&] { return chart.groups().size() == 4; })) << "the list of all types is fetched again too";

    QSignalSpy notice(&chart, &FormController::notice);
    LanguageScope en(u"en"_s);
    // The account exists in no conflict on its own account here; the 409 is injected for one
    // request so that the server's message can be followed into the notice.
    standIn.inject({"POST", "/accounting/accounts", 409, obj(R"({"message": "Code taken"})"), 0, false, 1});
    EXPECT_FALSE(test::wait(chart.createAccountNow(u"asset"_s, u"1110"_s, u"Cash"_s, u"debit"_s)));
    ASSERT_EQ(notice.size(), 1);
    EXPECT_TRUE(notice.at(0).at(0).toString().startsWith(u"Error: "_s));
    EXPECT_TRUE(notice.at(0).at(0).toString().contains(u"Code taken"_s));
    EXPECT_EQ(created.size(), 1) << "the dialog stays open";
}

// ---- journal --------------------------------------------------------------------------------

TEST(JournalBalance, Rule)
{
    // The rule is static, so it is tested without a fixture or a server. Both sides are rounded to
    // the paisa before they are compared: 100.004 becomes 100.00 and matches 100, while 100.005
    // becomes 100.01 and does not. Two zeros are equal yet not balanced, and 0.004 against 0 falls
    // under the same rule because it rounds to zero.
    struct Case {
        double debit, credit;
        bool balanced;
    };
    // Equal to the paisa: 0.99 apart is not balanced, half a paisa either way of the same
    // paisa is.
    for (const Case& c : std::vector<Case>{{100.004, 100, true}, {100.01, 100, false}, {0, 0, false}, {50, 50, true}, {50, 0, false},
             {100.005, 100, false}, {0.1 + 0.2, 0.3, true}, {3300.30 / 3, 1100.10, true}, {100.99, 100, false}, {0.004, 0, false}})
        EXPECT_EQ(JournalFormController::isBalanced(c.debit, c.credit), c.balanced) << c.debit << " / " << c.credit;
}

// On a Bengali page a line's amounts show in Bengali digits, as the form fills them and
// as they are typed (Latin or Bengali keys), and the line counts the same amount.
TEST_F(AccountingScreens, TheEntryFormsAmountsShowThePagesDigits)
{
    // The page is loaded for real here, because the digits shown belong to the text field and
    // cannot be seen from the controller alone.
    LanguageScope bn(u"bn"_s);
    grantOnly({u"accounting.journal.view"_s, u"accounting.journal.post"_s});
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"JournalEntryForm"_s));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr) << load.problems.join(u'\n').toStdString();
    // The page must sit in a shown window before keys can be sent to it, since typing goes to the
    // window and reaches the item that has focus.
    page->setParentItem(window->contentItem());
    page->setSize({1200, 760});
    window->resize(1200, 760);
    window->show();
    auto* form = page->findChild<JournalFormController*>();
    ASSERT_NE(form, nullptr);
    // The line fields are created by the page's list, so the test waits for the first one to exist
    // before looking at any of them.
    ASSERT_TRUE(test::spinUntil([&] { return test::findItemNamed(page, u"lineDebit0"_s) != nullptr; }));
    form->setDebit(0, u"1557.50"_s);
    test::spinFor(20);
    QQuickItem* debit = test::findItemNamed(page, u"lineDebit0"_s);
    EXPECT_EQ(debit->property("text").toString(), u"১৫৫৭.৫০"_s);
    for (const QString& keys : {u"123.5"_s, u"১২৩.৫"_s}) {
        SCOPED_TRACE(keys.toStdString());
        QQuickItem* credit = test::findItemNamed(page, u"lineCredit1"_s);
        credit->forceActiveFocus();
        // The field still holds the previous pass's amount. Selecting it all lets the typed keys
        // replace it; otherwise the second pass would add to "১২৩.৫".
        QMetaObject::invokeMethod(credit, "selectAll");
        test::typeText(window.get(), keys);
        test::spinFor(20);
        // The field is looked up by name again instead of reusing the pointer from before the
        // typing, so the check does not depend on the same item having survived the edit.
        EXPECT_EQ(test::findItemNamed(page, u"lineCredit1"_s)->property("text").toString(), u"১২৩.৫"_s);
        EXPECT_DOUBLE_EQ(form->formLines()[1].credit, 123.5);
    }
    // The page, and the form controller inside it, go away here while the window it is shown in
    // and the engine that made it still exist.
    load.object.reset();
}

// The journal entry's day on a computer west of UTC: the calendar opens on the form's
// day and a day picked on it is the entry's day. A day handed to the page as a date alone
// is UTC's midnight, which there is the evening of the day before.
TEST_F(AccountingScreens, TheEntrysDayReachesThePageAndComesBackAsItsDateWestOfUtc)
{
    // Set before the engine and the form are made, so that every conversion between a date and a
    // moment in this test happens in that zone.
    const test::ScopedTimeZone machine("America/Los_Angeles");
    grantOnly({u"accounting.journal.view"_s, u"accounting.journal.post"_s});
    auto engine = test::makeEngine();
    JournalFormController form;
    form.setEntryDate(QDate(2026, 3, 5));
    // 5 March at midnight UTC is 16:00 on 4 March in Los Angeles, so a date passed on as UTC's
    // midnight would read 2026-3-4 here. The day picked next, the 9th, falls after the change to
    // summer time, so both offsets of the zone are covered.
    EXPECT_EQ(test::pageDay(*engine, &form, u"entryDate"_s), "2026-3-5");
    test::pickDay(*engine, &form, u"entryDate"_s, 2026, 3, 9);
    EXPECT_EQ(form.entryDate(), QDate(2026, 3, 9));
    EXPECT_EQ(test::pageDay(*engine, &form, u"entryDate"_s), "2026-3-9");
}

TEST_F(AccountingScreens, TheEntryFormChecksInOrderAndKeepsOneSidePerLine)
{
    LanguageScope en(u"en"_s);
    grantOnly({u"accounting.journal.view"_s, u"accounting.journal.post"_s});
    JournalFormController form;
    QSignalSpy notice(&form, &FormController::notice);
    ASSERT_TRUE(test::spinUntil([&] { return !form.accountOptions().isEmpty(); }));
    EXPECT_EQ(form.lineCount(), 2);
    // With two lines left, the removal is ignored without an error.
    form.removeLine(0);
    EXPECT_EQ(form.lineCount(), 2) << "the form never has fewer than two lines";

    // The first press has no narration and the second has one but no amounts. Each stops at a
    // different check and leaves its own notice, and all of them are compared together near the
    // end of the test.
    EXPECT_FALSE(test::wait(form.postNow()));
    form.setNarration(u"Rent"_s);
    EXPECT_FALSE(test::wait(form.postNow()));
    EXPECT_FALSE(form.showBalance()) << "no amounts: no status line";

    // Line 1 with an account and a debit, line 2 without an account: balanced, yet only
    // one line would go.
    form.setAccount(0, u"a-cash"_s);
    form.setDebit(0, u"30"_s);
    QSignalSpy cleared(&form, &JournalFormController::otherSideCleared);
    // A line holds either a debit or a credit. Typing 50 as credit empties the 30 typed as debit,
    // both the number and its text, and the signal tells the page which side was emptied.
    form.setCredit(0, u"50"_s);
    ASSERT_EQ(cleared.size(), 1);
    EXPECT_EQ(cleared.at(0).at(1).toBool(), true) << "the debit side of that line is emptied";
    EXPECT_DOUBLE_EQ(form.formLines()[0].debit, 0);
    EXPECT_EQ(form.formLines()[0].debitText, u""_s);
    form.setDebit(0, u"৫০"_s); // Bengali digits read
    form.setCredit(1, u"50"_s);
    EXPECT_TRUE(form.balanced());
    // The totals are 50 against 50, so the balance check alone would let this through. The refusal
    // comes from the second line, which has an amount but no account.
    EXPECT_FALSE(test::wait(form.postNow()));

    form.setCredit(1, u"abc"_s);
    EXPECT_FALSE(form.balanced()) << "no number counts as nothing while typing";
    EXPECT_FALSE(test::wait(form.postNow()));

    EXPECT_EQ(noticeTexts(notice), (QStringList{tr(u"auto.enter_details"_s),
        tr(u"ui_finance.debit_credit_mismatch_fmt"_s, {{u"debit"_s, Fmt::money(0)}, {u"credit"_s, Fmt::money(0)}}),
        tr(u"accounting.journal_line_needs_account"_s, {{u"line"_s, u"2"_s}}), checkTypedNumber(u"abc"_s, NumberRule::NonNegative, 0.0).error(tr(u"ui_finance.credit_cr"_s))}));
    EXPECT_TRUE(requestsTo("/accounting/journal-entries", "POST").empty());
    // The unreadable credit counts as zero, so the whole debit of 50 is the difference.
    EXPECT_EQ(form.differenceText(), tr(u"ui_finance.difference_fmt"_s, {{u"diff"_s, Fmt::moneyAbs(50)}}));
}

// What balances on the form is what is sent: an amount on a line without an account is
// refused (it would be counted and not sent), and every amount goes to the paisa.
TEST_F(AccountingScreens, TheEntryBalancesOnWhatIsSentToThePaisa)
{
    LanguageScope en(u"en"_s);
    grantOnly({u"accounting.journal.view"_s, u"accounting.journal.post"_s});
    JournalFormController form;
    QSignalSpy notice(&form, &FormController::notice);
    ASSERT_TRUE(test::spinUntil([&] { return !form.accountOptions().isEmpty(); }));
    form.setNarration(u"Split"_s);
    form.addLine();
    form.setAccount(0, u"a-cash"_s);
    form.setDebit(0, u"100"_s);
    form.setDebit(1, u"50"_s); // no account
    form.setAccount(2, u"a-sales"_s);
    form.setCredit(2, u"150"_s);
    // The form counts 100 + 50 against 150. Without the line that has no account, 100 against 150
    // would go out, which is why being balanced is not enough to send.
    EXPECT_TRUE(form.balanced()) << "the form's own totals";
    EXPECT_FALSE(test::wait(form.postNow()));
    EXPECT_EQ(noticeTexts(notice).back(), tr(u"accounting.journal_line_needs_account"_s, {{u"line"_s, u"2"_s}}));
    EXPECT_TRUE(requestsTo("/accounting/journal-entries", "POST").empty()) << "no unbalanced draft on the server";

    // Removing the middle line moves the Sales line from index 2 to index 1, so the credit below
    // is set on index 1.
    form.removeLine(1);
    form.setDebit(0, u"100.004"_s);
    form.setCredit(1, u"100.001"_s);
    EXPECT_EQ(form.totalDebitText(), Fmt::money(100));
    EXPECT_TRUE(test::wait(form.postNow()));
    // The earlier press sent nothing, so the first recorded POST is the create with its lines. The
    // request that posts the draft comes after it.
    const QJsonArray lines = requestsTo("/accounting/journal-entries", "POST").front().json().object().value(u"lines"_s).toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).toObject().value(u"debitAmount"_s).toDouble(), 100.0) << "to the paisa, as the check saw it";
    EXPECT_EQ(lines.at(1).toObject().value(u"creditAmount"_s).toDouble(), 100.0);

    // A successful post has emptied the form, so the narration and both accounts have to be filled
    // in again before the next case.
    form.setNarration(u"Paisa"_s);
    form.setAccount(0, u"a-cash"_s);
    form.setAccount(1, u"a-sales"_s);
    form.setDebit(0, u"100.005"_s); // 100.01 against 100.00
    form.setCredit(1, u"100"_s);
    EXPECT_FALSE(form.balanced());
    EXPECT_FALSE(test::wait(form.postNow()));
    EXPECT_EQ(noticeTexts(notice).back(), tr(u"ui_finance.debit_credit_mismatch_fmt"_s,
                                              {{u"debit"_s, Fmt::money(100.01)}, {u"credit"_s, Fmt::money(100)}}));
}

// The lines are a list whose rows change in place: choosing an account or typing an amount
// changes that row only, so the line's delegate lives on while its drop-down's choice is
// being handled; adding and removing a line insert and remove one row.
TEST_F(AccountingScreens, TheLinesChangeInPlace)
{
    grantOnly({u"accounting.journal.view"_s, u"accounting.journal.post"_s});
    JournalFormController form;
    ASSERT_TRUE(test::spinUntil([&] { return !form.accountOptions().isEmpty(); }));
    QAbstractItemModel* lines = form.lineModel();
    ASSERT_EQ(lines->rowCount(), 2);
    QSignalSpy resets(lines, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(lines, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(lines, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(lines, &QAbstractItemModel::dataChanged);
    // Reads a cell by its role name, as a QML delegate would. A name the model does not have
    // yields role 0, so a misspelt name would read the display role instead of failing.
    const auto role = [&](int row, const char* name) {
        return lines->data(lines->index(row, 0), lines->roleNames().key(name)).toString();
    };

    form.setAccount(1, u"a-sales"_s);
    // One signal whose first and last row are both 1 means that the other line was left alone, and
    // that account, code and name arrived in a single change.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 1);
    EXPECT_EQ(role(1, "accountId"), u"a-sales"_s);
    EXPECT_EQ(role(1, "code"), u"4100"_s);
    EXPECT_EQ(role(1, "name"), u"Sales"_s);
    form.setDebit(1, u"20"_s);
    form.setCredit(1, u"5"_s);
    EXPECT_EQ(role(1, "debitText"), u""_s) << "the other side emptied in the row";
    EXPECT_EQ(role(1, "creditText"), u"5"_s);
    form.addLine();
    ASSERT_EQ(inserted.size(), 1);
    // The second argument of rowsInserted is the first new row: with rows 0 and 1 present, the new
    // line lands at index 2.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    form.removeLine(0);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    // Once row 0 is gone, the Sales line that was row 1 has moved up and kept its values.
    EXPECT_EQ(role(0, "accountId"), u"a-sales"_s);
    EXPECT_EQ(resets.size(), 0) << "no line was rebuilt";
    EXPECT_EQ(form.lineCount(), 2);
}

// A post the server refuses for good never leaves the form stuck on the refused draft:
// the form opens again with its lines for correction and says the draft stays unposted.
// A post whose answer was lost and that went through is found posted when read again.
TEST_F(AccountingScreens, ARefusedPostOpensTheFormForCorrection)
{
    LanguageScope en(u"en"_s);
    grantOnly({u"accounting.journal.view"_s, u"accounting.journal.post"_s});
    JournalFormController form;
    fillBalancedForm(form, 300);
    QSignalSpy notice(&form, &FormController::notice);
    // The trailing slash matters: the create goes to the path without it and succeeds, and the
    // request that posts the new draft is the one refused. The injection covers a single request,
    // so the later press meets the normal server.
    standIn.inject({"POST", "/accounting/journal-entries/", 422, obj(R"({"message": "account is closed"})"), 0, false, 1});
    EXPECT_FALSE(test::wait(form.postNow()));
    ASSERT_EQ(entriesWithStatus(u"draft"_s).size(), 1u);
    const QString number = entriesWithStatus(u"draft"_s).front().body.value(u"entryNumber"_s).toString();
    EXPECT_EQ(noticeTexts(notice).back(),
        tr(u"accounting.journal_post_refused"_s, {{u"number"_s, number}, {u"error"_s, u"account is closed"_s}}));
    EXPECT_TRUE(noticeTexts(notice).back().contains(number));
    EXPECT_TRUE(noticeTexts(notice).back().contains(u"account is closed"_s));
    EXPECT_FALSE(form.locked()) << "open for correction";
    // Letting go of the draft's id is what makes the next press create a new entry. If the id were
    // kept, the corrected lines would never reach the server, because the draft there holds the
    // old ones.
    EXPECT_TRUE(form.draftId().isEmpty());
    EXPECT_EQ(form.narration().trimmed(), u"Cash sale"_s) << "the lines stay to be corrected";
    EXPECT_DOUBLE_EQ(form.totalDebit(), 300);
    form.setAccount(1, u"a-odd"_s);
    EXPECT_EQ(form.formLines()[1].accountId, u"a-odd"_s);
    EXPECT_TRUE(test::wait(form.postNow())) << "the corrected lines go as a new entry";
    EXPECT_EQ(entriesWithStatus(u"posted"_s).size(), 1u);
    // The server now holds two entries: the refused draft with the old account, and the posted one
    // with the corrected account.
    EXPECT_EQ(entriesWithStatus(u"draft"_s).size(), 1u) << "the refused draft stays as it was";

    // The post went through but its answer was lost; the next press meets "only a draft
    // can be posted", reads the entry again and finds it posted: done, not refused.
    fillBalancedForm(form, 40);
    // Status 0 together with the true flag lets the server carry out the request and then lose the
    // answer, unlike an error status, where nothing is carried out.
    standIn.inject({"POST", "/accounting/journal-entries/", 0, {}, 0, true, 1});
    EXPECT_FALSE(test::wait(form.postNow()));
    // The form cannot tell whether the entry was posted, so it stays tied to the draft. Unlocking
    // here would let the user change lines that may already be in the books.
    EXPECT_TRUE(form.locked());
    EXPECT_TRUE(test::wait(form.postNow()));
    EXPECT_EQ(noticeTexts(notice).back(), tr(u"auto.journal_entry_has_been_saved"_s));
    EXPECT_EQ(entriesWithStatus(u"posted"_s).size(), 2u);
    EXPECT_FALSE(form.locked());
}

TEST_F(AccountingScreens, APostThatFailedIsRetriedOnTheSameDraft)
{
    LanguageScope en(u"en"_s);
    grantOnly({u"accounting.journal.view"_s, u"accounting.journal.post"_s});
    // The list screen is alive while the form posts, and the last check waits for the new entry to
    // show up in its rows.
    JournalController journal;
    JournalFormController form;
    fillBalancedForm(form, 1200);
    QSignalSpy notice(&form, &FormController::notice);

    // A 503 may pass, unlike the 422 in the test above, so this time the form keeps the draft's id
    // and stays locked instead of opening for correction.
    standIn.inject({"POST", "/accounting/journal-entries/", 503, obj(R"({"message": "posting is down"})"), 0, false, 1});
    EXPECT_FALSE(test::wait(form.postNow()));
    EXPECT_EQ(entriesWithStatus(u"draft"_s).size(), 1u) << "the create went through, the post did not";
    EXPECT_FALSE(form.draftId().isEmpty());
    EXPECT_TRUE(form.locked()) << "the draft holds these lines";
    EXPECT_TRUE(noticeTexts(notice).back().contains(u"posting is down"_s));

    EXPECT_TRUE(test::wait(form.postNow()));
    // The second press posts the draft that is already there. Without the kept id, it would create
    // another entry and leave the first as a stray draft.
    EXPECT_EQ(standIn.records("/accounting/journal-entries").size(), 1u) << "no second entry";
    ASSERT_EQ(entriesWithStatus(u"posted"_s).size(), 1u);
    const QJsonObject sent = requestsTo("/accounting/journal-entries", "POST").front().json().object();
    EXPECT_EQ(sent.value(u"description"_s), u"Cash sale"_s);
    EXPECT_EQ(sent.value(u"entryDate"_s), BusinessDay::today().toString(Qt::ISODate)); // the shop's today
    EXPECT_FALSE(sent.value(u"clientRequestId"_s).toString().isEmpty());
    EXPECT_EQ(sent.value(u"lines"_s).toArray().size(), 2);
    EXPECT_EQ(noticeTexts(notice).back(), tr(u"auto.journal_entry_has_been_saved"_s));
    EXPECT_FALSE(form.locked());
    EXPECT_EQ(form.narration(), u""_s) << "the form starts again";
    EXPECT_EQ(form.lineCount(), 2);
    ASSERT_TRUE(test::spinUntil([&] { return journal.rows().size() == 1; })) << "the list is fetched again";
}

TEST_F(AccountingScreens, ACreateWhoseAnswerWasLostIsSentAgainAsItWent)
{
    grantOnly({u"accounting.journal.post"_s});
    {
        JournalFormController form;
        fillBalancedForm(form, 800);
        // Without the trailing slash the injection hits the create itself, so the form does not
        // even learn the draft's id.
        standIn.inject({"POST", "/accounting/journal-entries", 0, {}, 0, true, 1});
        EXPECT_FALSE(test::wait(form.postNow()));
        EXPECT_TRUE(MoneyWrites::inDoubt(JournalFormController::writeKey()));
        EXPECT_EQ(standIn.records("/accounting/journal-entries").size(), 1u) << "the server made the draft";
    }
    // A form opened later shows the entry as it went, locked, and Post settles it.
    JournalFormController again;
    EXPECT_TRUE(again.locked());
    EXPECT_EQ(again.narration(), u"Cash sale"_s);
    ASSERT_EQ(again.lineCount(), 2);
    EXPECT_DOUBLE_EQ(again.totalDebit(), 800);
    // An edit is ignored while locked. A changed body under the same request id would no longer be
    // the entry that the server may already hold.
    again.setNarration(u"changed"_s);
    EXPECT_EQ(again.narration(), u"Cash sale"_s) << "locked while in doubt";
    EXPECT_TRUE(test::wait(again.postNow()));
    EXPECT_EQ(standIn.records("/accounting/journal-entries").size(), 1u);
    EXPECT_EQ(entriesWithStatus(u"posted"_s).size(), 1u);
    // This prefix also catches the request that posts the draft, hence "at least two". The first
    // two are the lost create and its repeat. Their equal request id is what lets the server
    // answer with the draft it already has instead of making a second one.
    const auto creates = requestsTo("/accounting/journal-entries", "POST");
    ASSERT_GE(creates.size(), 2u);
    EXPECT_EQ(creates[0].json().object(), creates[1].json().object()) << "the same request id and body";
    EXPECT_FALSE(MoneyWrites::inDoubt(JournalFormController::writeKey()));
}

TEST_F(AccountingScreens, VoidAndTheFormNeedThePostPermission)
{
    LanguageScope en(u"en"_s);
    // Three entries cover the cases of voiding: a posted one entered by hand, a posted one that
    // refers to an invoice, and a draft. The second line of the first has no nested account and no
    // debit field, and the debit total must still come to 10.
    standIn.seedRecord("/accounting/journal-entries", "je-m",
        obj(R"({"entryNumber": "JE-1", "status": "posted", "entryDate": "2026-01-05", "description": "Manual",
            "lines": [{"accountId": "a-cash", "account": {"id": "a-cash", "code": "1110", "name": "Cash"}, "debitAmount": 10},
                      {"accountId": "a-sales", "creditAmount": 10}]})"));
    standIn.seedRecord("/accounting/journal-entries", "je-g",
        obj(R"({"entryNumber": "JE-2", "status": "posted", "referenceType": "invoice", "description": "Sale"})"));
    standIn.seedRecord("/accounting/journal-entries", "je-d", obj(R"({"entryNumber": "JE-3", "status": "draft"})"));
    grantOnly({u"accounting.journal.view"_s});
    JournalController journal;
    ASSERT_TRUE(test::spinUntil([&] { return journal.rows().size() == 3; }));
    journal.select(u"je-m"_s);
    EXPECT_EQ(journal.detail().value(u"dateText"_s), Fmt::date(QDate(2026, 1, 5)));
    EXPECT_EQ(journal.detail().value(u"totalDebitText"_s), Fmt::money(10));
    EXPECT_FALSE(journal.detail().value(u"canVoid"_s).toBool()) << "viewing alone reaches no void";
    QSignalSpy notice(&journal, &FormController::notice);
    EXPECT_FALSE(test::wait(journal.voidEntryNow(u"je-m"_s)));
    journal.startCreate();
    EXPECT_FALSE(journal.creating()) << "nor the form";
    // The form checks the permission by itself, so an entry filled in without going through the
    // journal screen is refused as well.
    JournalFormController form;
    fillBalancedForm(form, 10);
    EXPECT_FALSE(test::wait(form.postNow()));
    EXPECT_TRUE(requestsTo("/accounting/journal-entries", "POST").empty());
    // The spy listens to the journal and not to the form, so the form's own refusal is not
    // counted. The void and the attempt to open the form leave one notice between them.
    EXPECT_EQ(noticeTexts(notice), QStringList{tr(u"auto.no_permission"_s)});

    grantOnly({u"accounting.journal.view"_s, u"accounting.journal.post"_s});
    journal.select(u"je-g"_s);
    EXPECT_FALSE(journal.detail().value(u"canVoid"_s).toBool()) << "generated from a document";
    EXPECT_TRUE(journal.detail().value(u"autoPosted"_s).toBool());
    // The void is called directly, past the hidden button, to show that the controller refuses a
    // generated entry by itself and sends nothing.
    EXPECT_FALSE(test::wait(journal.voidEntryNow(u"je-g"_s)));
    EXPECT_TRUE(requestsTo("/accounting/journal-entries/", "POST").empty()) << "refused before any request";
    EXPECT_TRUE(noticeTexts(notice).back().contains(QString::fromUtf8(JournalVoidRefused::message)));
    journal.select(u"je-d"_s);
    EXPECT_FALSE(journal.detail().value(u"canVoid"_s).toBool()) << "a draft";
    EXPECT_EQ(journal.detail().value(u"dateText"_s), u""_s) << "no date, no date text";

    journal.select(u"je-m"_s);
    EXPECT_TRUE(journal.detail().value(u"canVoid"_s).toBool());
    EXPECT_TRUE(test::wait(journal.voidEntryNow(u"je-m"_s)));
    EXPECT_EQ(requestsTo("/accounting/journal-entries/", "POST").back().rawPath, "/api/accounting/journal-entries/je-m/void");
    EXPECT_EQ(journal.selectedId(), u""_s) << "the hint shows again";
    // The row must come back marked as voided. While the old list is still shown, or if the entry
    // is missing from it, the condition stays false and the wait goes on.
    ASSERT_TRUE(test::spinUntil([&] {
        for (const QVariant& r : journal.rows())
            if (r.toMap().value(u"id"_s) == u"je-m"_s)
                return r.toMap().value(u"voided"_s).toBool();
        return false;
    })) << "the list is fetched again";
}

// ---- payments -------------------------------------------------------------------------------

class PaymentScreens : public AccountingScreens {
protected:
    // The three parties differ in what links them to the server: the customer has a remote id that
    // the server knows, the second has none, and the supplier has one that the server does not
    // hold until a test seeds it. The customer's opening balance of 1234.5 is the due expected
    // when the server gives no figures.
    void SetUp() override
    {
        AccountingScreens::SetUp();
        standIn.seedWrite("/accounting/contacts", "cus-1", obj(R"({"name": "Karim", "contactType": "customer"})"));
        customer = exec(u"INSERT INTO customers (name, contact_type, remote_id, opening_balance) VALUES ('Karim', 'customer', 'cus-1', 1234.5)"_s);
        unsynced = exec(u"INSERT INTO customers (name, contact_type) VALUES ('New', 'customer')"_s);
        supplierRow = exec(u"INSERT INTO customers (name, contact_type, remote_id) VALUES ('Meghna', 'supplier', 'sup-9')"_s);
        grantOnly({u"accounting.payment.create"_s});
    }
    qint64 customer = 0, unsynced = 0, supplierRow = 0;
    // Leaves out records without a paymentType. A payment that a test seeds directly without one
    // is therefore not counted among those the form sent.
    std::vector<test::SyncStandIn::Record> payments()
    {
        std::vector<test::SyncStandIn::Record> out;
        for (const auto& r : standIn.records("/accounting/payments"))
            if (r.body.contains(u"paymentType"_s))
                out.push_back(r);
        return out;
    }
};

TEST(PaymentRules, WholeDueAndMethodLabels)
{
    // The due is rounded to whole taka as text: 1234.5 goes up to 1235 and 1234.4 down to 1234.
    // 1e20 is beyond a 64-bit integer, whose limit is about 9.2e18, so going through one would
    // spoil the digits.
    EXPECT_EQ(PaymentFormController::wholeDueText(1234.5), u"1235"_s);
    EXPECT_EQ(PaymentFormController::wholeDueText(1234.4), u"1234"_s);
    EXPECT_EQ(PaymentFormController::wholeDueText(1e20), u"100000000000000000000"_s) << "never cast into an integer";
    EXPECT_EQ(PaymentFormController::methodCodes().at(1), u"bank_transfer"_s) << "the bank goes as bank_transfer";
    EXPECT_EQ(PaymentFormController::methodLabel(u"bkash"_s), u"bKash"_s);
    // A method without a label of its own is shown by its code.
    EXPECT_EQ(PaymentFormController::methodLabel(u"crypto"_s), u"crypto"_s);
}

TEST_F(PaymentScreens, TheFormChecksThePartyAndTheAmountFirst)
{
    LanguageScope en(u"en"_s);
    // The contact requests are made to fail for the whole test, which leaves the form with the
    // local figures for the due.
    standIn.inject({"GET", "/accounting/contacts", 503, obj(R"({"message": "down"})"), 0, false, 100});
    PaymentFormController form;
    QSignalSpy notice(&form, &FormController::notice);
    EXPECT_FALSE(test::wait(form.saveNow()));
    form.setPartyId(unsynced);
    ASSERT_TRUE(test::spinUntil([&] { return form.party().isValid(); }));
    // A party without a remote id cannot be named to the server, so the payment is refused even
    // with a good amount.
    form.setAmountText(u"100"_s);
    EXPECT_FALSE(test::wait(form.saveNow()));
    form.setPartyId(customer);
    for (const QString& amount : {u""_s, u"0"_s, u"-5"_s, u"12abc"_s}) {
        form.setAmountText(amount);
        EXPECT_FALSE(test::wait(form.saveNow())) << amount.toStdString();
    }
    // Six presses give six notices, in order: no party, a party not synced, then one for each
    // amount. Empty, "0" and "-5" share the plain request for an amount, while "12abc" gets the
    // message for an unreadable number.
    EXPECT_EQ(noticeTexts(notice), (QStringList{tr(u"auto.select_customer"_s), tr(u"auto.contact_not_synced_yet"_s),
        tr(u"auto.enter_the_amount"_s), tr(u"auto.enter_the_amount"_s), tr(u"auto.enter_the_amount"_s),
        checkTypedNumber(u"12abc"_s, NumberRule::Positive).error(tr(u"auto.collection_amount"_s))}));
    EXPECT_TRUE(payments().empty());

    // A supplier is not kept on the customer form: no name, no due of its own.
    form.setPartyId(supplierRow);
    EXPECT_FALSE(form.party().isValid());
    EXPECT_DOUBLE_EQ(form.due(), 0);
    // The resolved due: without the server's figures, the local one (here the opening
    // balance alone).
    form.setPartyId(customer);
    ASSERT_TRUE(test::spinUntil([&] { return form.party().isValid(); }));
    ASSERT_TRUE(test::spinUntil([&] { return std::abs(form.due() - 1234.5) < 1e-9; })) << form.due();
    EXPECT_EQ(form.dueLabel(), tr(u"auto.customer_due_amount"_s, {{u"name"_s, u"Karim"_s}}));
    form.placeTheRest();
    EXPECT_EQ(form.amountText(), u"1235"_s);
}

// A due is owed as it shows: the binary dust of its sums (0.1 + 0.2 - 0.3) reads 0.00,
// is not coloured as owed and offers nothing to place; a paisa is a due.
TEST_F(PaymentScreens, ADueOfBinaryDustIsNoDue)
{
    LanguageScope en(u"en"_s);
    struct Case {
        double balance;
        bool owing;
        QString placed;
    };
    const double dust = 0.1 + 0.2 - 0.3;
    // Makes sure that the sum really leaves a remainder above zero. If it came out as exactly
    // zero, the first and third cases would prove nothing.
    ASSERT_GT(dust, 0);
    // The two columns after the balance differ at one paisa: 0.01 shows as owed, yet placing the
    // rest gives "0", because the amount placed is rounded to whole taka. 0.004 shows as 0.00, so
    // it is not owed and nothing is placed at all.
    const Case cases[] = {{dust, false, u""_s}, {1e-13, false, u""_s}, {-dust, false, u""_s}, {0.004, false, u""_s},
        {0.01, true, u"0"_s}, {1234.5, true, u"1235"_s}};
    for (const Case& c : cases) {
        // Seventeen significant digits bring a double back exactly, so the balance written into
        // the SQL is the same number that is compared with == below.
        const QString text = QString::number(c.balance, 'g', 17);
        const qint64 id = exec(u"INSERT INTO customers (name, contact_type, remote_id, opening_balance) VALUES ('Dust', 'customer', 'cus-d', "_s
            + text + u")"_s);
        PaymentFormController form;
        form.setPartyId(id);
        ASSERT_TRUE(test::spinUntil([&] { return form.party().isValid(); })) << text.toStdString();
        ASSERT_TRUE(test::spinUntil([&] { return form.due() == c.balance; })) << text.toStdString() << " " << form.due();
        EXPECT_EQ(form.dueOwing(), c.owing) << text.toStdString() << " shows " << form.dueText().toStdString();
        form.placeTheRest();
        EXPECT_EQ(form.amountText(), c.placed) << text.toStdString();
        // Every case uses the same remote id, so the row is removed before the next one is
        // inserted.
        exec(u"DELETE FROM customers WHERE id = "_s + QString::number(id));
    }
}

// A voided payment gives back what it settled and nothing more: a payment on account
// the share of each invoice it was spread over, a payment naming its invoice its own
// amount; the other payments of those invoices stay.
TEST_F(PaymentScreens, AVoidedPaymentGivesBackWhatItSettledAndNoMore)
{
    LanguageScope en(u"en"_s);
    const auto bill = [&](const char* id, const char* day, double total, double paid) {
        standIn.seedRecord("/accounting/invoices", id,
            QJsonObject{{u"invoiceType"_s, u"sales"_s}, {u"contactId"_s, u"cus-1"_s}, {u"invoiceDate"_s, QString::fromLatin1(day)},
                {u"totalAmount"_s, total}, {u"paidAmount"_s, paid}, {u"status"_s, paid > 0 ? u"partial"_s : u"sent"_s}});
    };
    // Reads the stored invoice afresh on each call. The record is dereferenced without a check, so
    // the id must be one that was seeded.
    const auto paidOf = [&](const char* id) { return standIn.record(id)->body.value(u"paidAmount"_s).toDouble(); };
    // The first invoice has 500 open and the second 300 of its 400, the other 100 being the
    // payment pay-t seeded below. The dates decide which is settled first.
    bill("inv-a", "2026-12-01", 500, 0);
    bill("inv-b", "2026-12-02", 400, 100);
    standIn.seedRecord("/accounting/payments", "pay-t",
        QJsonObject{{u"invoiceId"_s, u"inv-b"_s}, {u"contactId"_s, u"cus-1"_s}, {u"amount"_s, 100}, {u"status"_s, u"confirmed"_s}});

    PaymentFormController form;
    form.setPartyId(customer);
    ASSERT_TRUE(test::spinUntil([&] { return form.party().isValid(); }));
    form.setAmountText(u"700"_s);
    ASSERT_TRUE(test::wait(form.saveNow()));
    ASSERT_EQ(payments().size(), 1u);
    const QString onAccount = QString::fromStdString(payments().front().id);
    // The 700 fills the older invoice with 500 and puts the remaining 200 on the newer one, which
    // goes from 100 to 300 paid.
    EXPECT_DOUBLE_EQ(paidOf("inv-a"), 500) << "oldest first";
    EXPECT_DOUBLE_EQ(paidOf("inv-b"), 300);

    const InvoiceOnlineRepository invoices(ApiClient::instance());
    test::wait(invoices.voidPayment(u"pay-t"_s));
    // 300 less pay-t's own 100 leaves 200. Taking back everything paid on the invoice would give 0
    // and wipe out the other payment's share.
    EXPECT_DOUBLE_EQ(paidOf("inv-b"), 200) << "the payment on account's share stays";
    test::wait(invoices.voidPayment(onAccount));
    // The payment on account returns 500 to one invoice and 200 to the other, the same shares it
    // was spread in, so both end with nothing paid.
    EXPECT_DOUBLE_EQ(paidOf("inv-a"), 0);
    EXPECT_DOUBLE_EQ(paidOf("inv-b"), 0);
    EXPECT_EQ(standIn.record("inv-a")->body.value(u"status"_s).toString(), u"sent"_s);
    test::wait(invoices.voidPayment(onAccount));
    EXPECT_DOUBLE_EQ(paidOf("inv-b"), 0) << "a second void gives back nothing more";
}

TEST_F(PaymentScreens, APaymentWhoseAnswerWasLostIsRecordedOnce)
{
    LanguageScope en(u"en"_s);
    PaymentFormController form;
    QSignalSpy notice(&form, &FormController::notice);
    QSignalSpy balances(&SaleEvents::instance(), &SaleEvents::balancesChanged);
    form.setPartyId(customer);
    ASSERT_TRUE(test::spinUntil([&] { return form.party().isValid(); }));
    // Bengali digits with a grouping comma are kept as typed in the field, and the body must carry
    // the number 1500.5.
    form.setAmountText(u"১,৫০০.৫"_s);
    form.setMethod(u"bkash"_s);
    form.setReference(u"  TRX-1 "_s);

    standIn.inject({"POST", "/accounting/payments", 0, {}, 0, true, 1});
    EXPECT_FALSE(test::wait(form.saveNow()));
    EXPECT_EQ(payments().size(), 1u) << "the server stored it; the answer was lost";
    EXPECT_TRUE(form.locked());
    form.setAmountText(u"9999"_s);
    EXPECT_EQ(form.amountText(), u"১,৫০০.৫"_s) << "the amount in doubt cannot change";
    // Nothing is announced while the outcome is unknown. The single signal comes after the retry
    // has been confirmed.
    EXPECT_EQ(balances.size(), 0);

    EXPECT_TRUE(test::wait(form.saveNow()));
    ASSERT_EQ(payments().size(), 1u) << "the retry records no second payment";
    const auto posts = requestsTo("/accounting/payments", "POST");
    ASSERT_EQ(posts.size(), 2u);
    // The bodies are equal down to the clientRequestId, which is how the server recognises the
    // second request as the first one sent again.
    EXPECT_EQ(posts[0].json().object(), posts[1].json().object());
    const QJsonObject body = posts[1].json().object();
    EXPECT_EQ(body.value(u"paymentType"_s), u"receipt"_s);
    EXPECT_EQ(body.value(u"contactId"_s), u"cus-1"_s);
    EXPECT_DOUBLE_EQ(body.value(u"amount"_s).toDouble(), 1500.5);
    EXPECT_EQ(body.value(u"paymentMethod"_s), u"bkash"_s);
    EXPECT_EQ(body.value(u"referenceNumber"_s), u"TRX-1"_s);
    // A note that was not filled in is left out of the body instead of being sent as an empty
    // text.
    EXPECT_FALSE(body.contains(u"notes"_s));
    EXPECT_EQ(body.value(u"autoConfirm"_s), true);
    EXPECT_EQ(body.value(u"paymentDate"_s), BusinessDay::today().toString(Qt::ISODate)); // the shop's today
    EXPECT_FALSE(body.value(u"clientRequestId"_s).toString().isEmpty());

    EXPECT_EQ(noticeTexts(notice).back(), tr(u"auto.payment_has_been_received"_s));
    EXPECT_EQ(balances.size(), 1) << "open sale forms read the due again";
    EXPECT_FALSE(form.partyId().isValid()) << "the party is cleared";
    EXPECT_EQ(form.amountText(), u""_s);
    EXPECT_EQ(form.method(), u"bkash"_s) << "the method stays";
    // The key is made of the payment type and the party's remote id, so a doubt is recorded per
    // party and direction.
    EXPECT_FALSE(MoneyWrites::inDoubt(PaymentFormController::writeKey(u"receipt"_s, u"cus-1"_s)));

    // A refusal settles nothing in doubt and keeps the values.
    form.setPartyId(customer);
    ASSERT_TRUE(test::spinUntil([&] { return form.party().isValid(); }));
    form.setAmountText(u"50"_s);
    // A 422 is a definite answer, so unlike a lost one it leaves no doubt to settle: the form
    // stays open and the 50 can be corrected and sent again.
    standIn.inject({"POST", "/accounting/payments", 422, obj(R"({"message": "period closed"})"), 0, false, 1});
    EXPECT_FALSE(test::wait(form.saveNow()));
    EXPECT_TRUE(noticeTexts(notice).back().contains(u"period closed"_s));
    EXPECT_FALSE(form.locked());
    EXPECT_EQ(form.amountText(), u"50"_s);
}

// A payment in doubt is settled before any other goes out, also one to another party
// from a form opened anew: until then the server may or may not hold it.
TEST_F(PaymentScreens, AnotherPartysPaymentInDoubtGoesFirst)
{
    LanguageScope en(u"en"_s);
    standIn.seedWrite("/accounting/contacts", "sup-9", obj(R"({"name": "Meghna", "contactType": "supplier"})"));
    const QString customerKey = PaymentFormController::writeKey(u"receipt"_s, u"cus-1"_s);
    {
        // This form is gone before the next one opens, so the unsettled payment of 100 is known
        // from the kept write alone.
        PaymentFormController first;
        first.setPartyId(customer);
        ASSERT_TRUE(test::spinUntil([&] { return first.party().isValid(); }));
        first.setAmountText(u"100"_s);
        standIn.inject({"POST", "/accounting/payments", 0, {}, 0, true, 1});
        EXPECT_FALSE(test::wait(first.saveNow()));
        ASSERT_TRUE(MoneyWrites::inDoubt(customerKey));
    }

    PaymentFormController form;
    // The kind is set before the party, because the form keeps only a party that matches its kind,
    // and it starts out as a customer form.
    form.setKind(u"supplier"_s);
    form.setPartyId(supplierRow);
    ASSERT_TRUE(test::spinUntil([&] { return form.party().isValid(); }));
    EXPECT_FALSE(form.locked()) << "its own party has nothing in doubt";
    form.setAmountText(u"300"_s);
    QSignalSpy notice(&form, &FormController::notice);

    // The failure meets the customer's 100 and not the supplier's 300, since the earlier payment
    // is sent first. The notice therefore quotes 100, and the doubt remains.
    standIn.inject({"POST", "/accounting/payments", 503, obj(R"({"message": "down"})"), 0, false, 1});
    EXPECT_FALSE(test::wait(form.saveNow()));
    EXPECT_EQ(noticeTexts(notice).back(),
        tr(u"accounting.earlier_payment_waits"_s, {{u"amount"_s, Fmt::money(100)}, {u"error"_s, u"down"_s}}));
    EXPECT_TRUE(MoneyWrites::inDoubt(customerKey));

    // This press settles the earlier payment and then stops. It returns false because the payment
    // on the form has not gone out, and the user has to press again for that.
    EXPECT_FALSE(test::wait(form.saveNow()));
    EXPECT_EQ(noticeTexts(notice).back(), tr(u"accounting.earlier_payment_sent_first"_s, {{u"amount"_s, Fmt::money(100)}}));
    EXPECT_FALSE(MoneyWrites::inDoubt(customerKey));
    const auto posts = requestsTo("/accounting/payments", "POST");
    // The three requests are the lost one, the one answered with 503 and the one that settled it.
    // The server stored the first, so the last adds no second record.
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[1].json().object(), posts[0].json().object());
    EXPECT_EQ(posts[2].json().object(), posts[0].json().object()) << "sent again as it went";
    ASSERT_EQ(payments().size(), 1u) << "recorded once, and the supplier's payment not yet sent";
    EXPECT_EQ(form.amountText(), u"300"_s) << "this payment waits with its values";

    EXPECT_TRUE(test::wait(form.saveNow()));
    ASSERT_EQ(payments().size(), 2u);
    // With nothing left in doubt, the third press sends the form's own payment, which goes out as
    // "payment" where the customer's was a "receipt".
    EXPECT_EQ(requestsTo("/accounting/payments", "POST").back().json().object().value(u"paymentType"_s), u"payment"_s);
}

TEST_F(PaymentScreens, TheSupplierFormPaysOut)
{
    LanguageScope en(u"en"_s);
    standIn.seedWrite("/accounting/contacts", "sup-9", obj(R"({"name": "Meghna", "contactType": "supplier"})"));
    PaymentFormController form;
    // Being a supplier form changes the label of the due, the type sent in the body and the
    // closing notice, all checked below.
    form.setKind(u"supplier"_s);
    form.setPartyId(supplierRow);
    ASSERT_TRUE(test::spinUntil([&] { return form.party().isValid(); }));
    EXPECT_EQ(form.dueLabel(), tr(u"auto.supplier_payable_amount"_s, {{u"name"_s, u"Meghna"_s}}));
    EXPECT_FALSE(form.methods().isEmpty());
    form.setAmountText(u"300"_s);
    form.setNotes(u" for rice "_s);
    QSignalSpy notice(&form, &FormController::notice);
    EXPECT_TRUE(test::wait(form.saveNow()));
    const QJsonObject body = requestsTo("/accounting/payments", "POST").back().json().object();
    EXPECT_EQ(body.value(u"paymentType"_s), u"payment"_s);
    EXPECT_EQ(body.value(u"notes"_s), u"for rice"_s);
    EXPECT_EQ(noticeTexts(notice).back(), tr(u"auto.payment_has_been_sent"_s));
}

// The party is a local id of the file the form was filled in: once another company's
// file is open (a switch, a reset) that id names another party there, so the choice and
// the amount typed for it go, and a press sends nothing to anyone.
TEST_F(PaymentScreens, AnotherFileEmptiesTheChosenPartyAndTheAmount)
{
    LanguageScope en(u"en"_s);
    PaymentFormController form;
    form.setKind(u"supplier"_s);
    form.setPartyId(supplierRow);
    ASSERT_TRUE(test::spinUntil([&] { return form.party().isValid(); }));
    form.setAmountText(u"300"_s);
    form.setReference(u"CHQ-7"_s);
    // Advancing the epoch alone stands for opening another file; the database underneath is
    // unchanged. The supplier's row is still there, so an emptied party shows that the form reacts
    // to the epoch and not to a failed lookup. The checks follow without any waiting, so the
    // values must be gone at once.
    DbEpoch::advance();
    EXPECT_FALSE(form.party().isValid());
    EXPECT_TRUE(form.amountText().isEmpty());
    QSignalSpy notice(&form, &FormController::notice);
    EXPECT_FALSE(test::wait(form.saveNow()));
    // The form is still a supplier form, so the notice asks for a supplier. The missing party is
    // reported before the missing amount.
    EXPECT_EQ(noticeTexts(notice), QStringList{tr(u"auto.select_supplier"_s)});
    EXPECT_TRUE(requestsTo("/accounting/payments", "POST").empty());
}

} } // namespace brovan::accounting_screens_test
