/*
 * Checks the search page at two depths. The first tests write rows by SQL and call the
 * repository's record and menu searches directly, pinning down what matches, in which order, and
 * which kinds a user's rights open. The later ones replace the controller's process-wide runner
 * with a coroutine on a timer, so that debounce, overtaken runs, failures, a change of language
 * and a change of database file can be timed without real queries. Those tests clear the runner
 * again at their end. The last test goes through the real runner and the real menu.
 */
#include "dashboard_test_env.h"
#include "core/access/access_control.h"
#include "core/access/session_profile.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "features/search/data/global_search_repository.h"
#include "features/search/providers/global_search_controller.h"
#include "support/language_scope.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace global_search_test {

using test::DashboardTest;
using test::wait;

// Keeps the order of the hits, so that one comparison of lists checks both which records matched
// and how they were ranked.
QStringList titles(const SearchGroup& g)
{
    QStringList out;
    for (const auto& h : g.hits)
        out << h.title;
    return out;
}

class GlobalSearchTest : public DashboardTest {
protected:
    // Runs the repository on the database's own connection and blocks until the result is back.
    // The lambda copies its arguments because it is run through the database's task. The default
    // limit of 5 is what the tests of hasMore count against.
    SearchGroup find(SearchKind kind, const QString& q, int limit = 5)
    {
        return wait(database->run([=](DbConnection& c) { return GlobalSearchRepository::searchRecords(c, kind, q, limit); }));
    }
};

TEST(GlobalSearchText, EscapesAndDigits)
{
    // Read without the C++ escapes, the text a\b%c_d becomes a\\b\%c\_d: the backslash, the
    // percent sign and the underscore each gain one backslash, and the letters are left alone.
    EXPECT_EQ(escapeLike(u"a\\b%c_d"_s), u"a\\\\b\\%c\\_d"_s);
    // Only the digits are mapped. The hyphen, the space and the Latin letters come through, and
    // the next line shows that Bengali letters do too.
    EXPECT_EQ(asciiDigits(u"১২৩-০৯ ab"_s), u"123-09 ab"_s);
    EXPECT_EQ(asciiDigits(u"কলম"_s), u"কলম"_s);
}

TEST_F(GlobalSearchTest, PatternCharactersMatchThemselves)
{
    // The names come in pairs: one holds the pattern character itself, the other would match if
    // that character kept its meaning in LIKE. Unescaped, "50%" would also find "500 off" and
    // "a_b" would also find "axb".
    for (const char* name : {"50% off", "500 off", "a_b", "axb", "back\\slash", "backslash"})
        contact(QString::fromUtf8(name));
    EXPECT_EQ(titles(find(SearchKind::customer, u"50%"_s)), QStringList{u"50% off"_s});
    EXPECT_EQ(titles(find(SearchKind::customer, u"a_b"_s)), QStringList{u"a_b"_s});
    // The query is k\s. Were the backslash read as an escape, the pattern would look for "ks" and
    // find "backslash" instead.
    EXPECT_EQ(titles(find(SearchKind::customer, u"k\\s"_s)), QStringList{u"back\\slash"_s});
}

TEST_F(GlobalSearchTest, BengaliDigitsPhonesAndPrefixFirst)
{
    // Without its separators this number is 8801711000000, which contains 01711000000. The local
    // form therefore matches the international one, the last digit of 880 serving as the leading
    // zero.
    const qint64 c = contact(u"Zaman"_s, u"customer"_s, 0, u"+880 1711-000000"_s);
    contact(u"Rahim"_s, u"customer"_s, 0, u"01817 123456"_s);
    invoice(c, 10, 1000, u"Pending"_s, 0, {}, {}, {}, u"INV-00123"_s);
    EXPECT_EQ(titles(find(SearchKind::invoice, u"১২৩"_s)), QStringList{u"INV-00123"_s});
    EXPECT_EQ(titles(find(SearchKind::customer, u"০১৭১১-০০০০০০"_s)), QStringList{u"Zaman"_s});
    // The brackets and spaces stand in other places than the stored separators, so this matches
    // only if both sides are reduced to their digits.
    EXPECT_EQ(titles(find(SearchKind::customer, u"(01711) 000 000"_s)), QStringList{u"Zaman"_s});
    // Neither number begins with 17, but 01817 and 1711 both contain it. Rahim comes first
    // although Zaman was stored first, so the order is not that of insertion.
    EXPECT_EQ(titles(find(SearchKind::customer, u"17"_s)), (QStringList{u"Rahim"_s, u"Zaman"_s})) << "plain contains only";
    // Reduced to digits the query would be 71, which both numbers contain once their separators
    // are gone. An empty result shows that so short a query is compared as typed, and "7-1" stands
    // in neither number.
    EXPECT_TRUE(find(SearchKind::customer, u"7-1"_s).hits.empty()) << "two digits and a separator: no phone rule";

    contact(u"Karim Store"_s);
    contact(u"Abdul Karim"_s);
    contact(u"karim bhai"_s);
    // Abdul Karim matches only inside the name and so comes last, though it was stored before
    // karim bhai. Among the two prefix matches the order is not a case-blind alphabetical one,
    // which would put bhai before Store.
    EXPECT_EQ(titles(find(SearchKind::customer, u"karim"_s)), (QStringList{u"Karim Store"_s, u"karim bhai"_s, u"Abdul Karim"_s}))
        << "prefix first, ASCII case folded";
}

// Purchases are found as invoices are: by their number (Bengali digits too) or their
// supplier's name, newest first (by their day, whatever order they were stored in), with
// the supplier, the amount and the day on each hit.
TEST_F(GlobalSearchTest, PurchasesAreFoundByNumberOrSupplierNewestFirst)
{
    const qint64 meghna = contact(u"Meghna Traders"_s, u"supplier"_s);
    const qint64 padma = contact(u"Padma Supply"_s, u"supplier"_s);
    const qint64 day = QDateTime(QDate(2026, 11, 2), QTime(10, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // The rows are stored with day offsets 2, 0 and 1, so neither insertion order nor its reverse
    // gives newest first. Only sorting by the date column produces the orders expected below.
    for (const auto& [number, supplier, total, days] : std::vector<std::tuple<QString, qint64, double, int>>{
             {u"PUR-0103"_s, meghna, 80, 2}, {u"PUR-0001"_s, meghna, 1200, 0}, {u"PUR-0002"_s, padma, 450.5, 1}})
        run(u"INSERT INTO purchases (purchase_no, supplier_id, grand_total, date) VALUES (?, ?, ?, ?)"_s,
            {number, supplier, total, day + days * 86400});
    EXPECT_EQ(titles(find(SearchKind::purchase, u"meghna"_s)), (QStringList{u"PUR-0103"_s, u"PUR-0001"_s}));
    // The lower-case query also checks case folding. PUR-0103 is left out because its digits begin
    // 010, not 000.
    EXPECT_EQ(titles(find(SearchKind::purchase, u"pur-000"_s)), (QStringList{u"PUR-0002"_s, u"PUR-0001"_s}));
    EXPECT_EQ(titles(find(SearchKind::purchase, u"১০৩"_s)), QStringList{u"PUR-0103"_s});
    EXPECT_TRUE(find(SearchKind::purchase, u"INV"_s).hits.empty());
    // Three purchases match and the limit is 2: the two newest come back and hasMore tells of the
    // third.
    const SearchGroup limited = find(SearchKind::purchase, u"pur"_s, 2);
    EXPECT_EQ(titles(limited), (QStringList{u"PUR-0103"_s, u"PUR-0002"_s}));
    EXPECT_TRUE(limited.hasMore);
    const SearchHit hit = find(SearchKind::purchase, u"padma"_s).hits.at(0);
    EXPECT_EQ(hit.subtitle.value_or(QString()), u"Padma Supply"_s);
    EXPECT_EQ(hit.amount.value_or(0), 450.5);
    ASSERT_TRUE(hit.date.has_value());
    EXPECT_EQ(hit.date->toSecsSinceEpoch(), day + 86400);
    EXPECT_GT(hit.recordId, 0);
}

TEST_F(GlobalSearchTest, LimitPlusOneBothContactsAndInactiveProductsLast)
{
    // Six matches against a limit of 5 give five hits and hasMore.
    for (int i = 0; i < 6; ++i)
        contact(u"Shop %1"_s.arg(i));
    auto g = find(SearchKind::customer, u"shop"_s);
    EXPECT_EQ(g.hits.size(), 5u);
    EXPECT_TRUE(g.hasMore);
    // Exactly five matches are the boundary case: the page is full but nothing follows it, so
    // hasMore must come from looking for a further row and not from the page being full.
    run(u"DELETE FROM customers WHERE name = 'Shop 5'"_s);
    g = find(SearchKind::customer, u"shop"_s);
    EXPECT_EQ(g.hits.size(), 5u);
    EXPECT_FALSE(g.hasMore);

    // A contact of type "both" must turn up under customers and under suppliers. The numbered
    // shops are plain customers and stay out of the supplier search.
    contact(u"Both Shop"_s, u"both"_s);
    EXPECT_EQ(titles(find(SearchKind::supplier, u"shop"_s)), QStringList{u"Both Shop"_s});
    EXPECT_EQ(find(SearchKind::customer, u"both"_s).hits.size(), 1u);

    run(u"INSERT INTO products (name, sku, is_active, sale_price) VALUES ('Atta old', 'A-1', 0, 5),"
        " ('Atta fresh', 'A-2', 1, 6), ('Fresh atta', NULL, 1, 7)"_s);
    // Being active outranks a prefix match: "Atta old" begins with the query yet follows "Fresh
    // atta", which only contains it. That row also has a NULL sku, which must not keep it from
    // being found by name.
    EXPECT_EQ(titles(find(SearchKind::product, u"atta"_s)), (QStringList{u"Atta fresh"_s, u"Fresh atta"_s, u"Atta old"_s}));
    // A query of blanks gives no hits, rather than matching every row as an empty pattern would.
    EXPECT_TRUE(find(SearchKind::customer, u"   "_s).hits.empty());
}

// Builds a small menu of two parents with one leaf each, and checks that a kind is searchable only
// when its leaf is in the menu and the user holds the right for it.
TEST_F(GlobalSearchTest, KindsFollowTheMenuAndThePaymentRight)
{
    MenuEntry customers{u"customers.list"_s, u"গ্রাহক"_s, u"Customers"_s, {}, {u"accounting.contact.manage"_s}};
    customers.screen = ScreenSpec{u"PartyListScreen"_s, {}};
    MenuEntry products{u"stock.products"_s, u"পণ্য"_s, u"Products"_s, {}, {u"inventory.product.view"_s}};
    products.screen = ScreenSpec{u"ProductListScreen"_s, {}};
    MenuEntry people{u"people"_s, u"লোকজন"_s, u"People"_s};
    people.children = {customers};
    MenuEntry stock{u"stock"_s, u"স্টক"_s, u"Stock"_s};
    stock.children = {products};
    const QList<MenuEntry> roots{people, stock};
    // Makes the access object from a login answer with the given permissions and default module
    // access, so that the cases differ in their permissions alone.
    const auto access = [](QStringList perms) {
        const auto p = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 1}}},
            {u"permissions"_s, QJsonArray::fromStringList(perms)}});
        return AccessControl(ModuleAccess(), *p);
    };
    const auto kinds = allowedSearchKinds(access({u"accounting.contact.manage"_s}), roots);
    EXPECT_TRUE(kinds.contains(SearchKind::menu));
    EXPECT_TRUE(kinds.contains(SearchKind::customer));
    EXPECT_FALSE(kinds.contains(SearchKind::customerPayment)) << "payments need accounting.payment.view";
    EXPECT_FALSE(kinds.contains(SearchKind::product));
    EXPECT_FALSE(kinds.contains(SearchKind::invoice)) << "no leaf, no kind";
    // The roots have no leaf of their own for payments. Adding the payment right to the same menu
    // is enough, so this kind rests on the customers leaf plus that right.
    EXPECT_TRUE(allowedSearchKinds(access({u"accounting.contact.manage"_s, u"accounting.payment.view"_s}), roots)
                    .contains(SearchKind::customerPayment));

    // Direct hits first, then hits through the parent's label.
    const auto menu = GlobalSearchRepository::searchMenu(u"people"_s, access({u"accounting.contact.manage"_s}), roots, 5);
    // Only the parent's label holds "people", yet the hit is the leaf below it, because the leaf
    // is what has a screen to open.
    ASSERT_EQ(menu.hits.size(), 1u);
    EXPECT_EQ(menu.hits[0].entry->id, u"customers.list"_s);
    const auto direct = GlobalSearchRepository::searchMenu(u"s"_s, access({u"accounting.contact.manage"_s, u"inventory.product.view"_s}), roots, 5);
    // Products matches by its own label and through its parent Stock, and still counts once. The
    // parents themselves are not hits.
    ASSERT_EQ(direct.hits.size(), 2u);
}

TEST_F(GlobalSearchTest, TheScreenDebouncesDropsStaleResultsAndShowsFailures)
{
    std::vector<QString> asked;
    std::vector<qint64> askedAfterMs; // from the last keystroke
    int ended = 0;
    QElapsedTimer sinceEdit;
    // A coroutine lambda reads its captures through the closure object, and these refer to locals
    // of the test. The runner may therefore be replaced only when no run is still suspended.
    GlobalSearchController::setRunnerForTests(
        [&asked, &askedAfterMs, &ended, &sinceEdit](QString q, QString, int) -> QCoro::Task<QVariantList> {
        asked.push_back(q);
        // The clock starts after the last keystroke, so a run begun during typing records -1 and
        // fails the check of the quiet time.
        askedAfterMs.push_back(sinceEdit.isValid() ? sinceEdit.elapsed() : -1);
        const int delay = q == u"slow"_s ? 400 : 10;
        QTimer t;
        t.setSingleShot(true);
        t.start(delay);
        co_await qCoro(&t, &QTimer::timeout);
        ++ended;
        // Thrown after the wait, so the failure reaches the controller through the task, as a late
        // one would, and not out of the call that started it.
        if (q == u"boom"_s)
            throw std::runtime_error("disk gone");
        co_return QVariantList{QVariantMap{{u"kind"_s, u"customer"_s}, {u"hits"_s, QVariantList{}}, {u"query"_s, q}}};
    });
    {
        GlobalSearchController ctl;
        // No event loop turns between these edits, so five keystrokes must end in one search for
        // the last text.
        for (const char* t : {"k", "ka", "kar", "kari", "karim"})
            ctl.textEdited(QString::fromLatin1(t));
        sinceEdit.start();
        ASSERT_TRUE(test::spinUntil([&] { return ctl.shownQuery() == u"karim"_s; }, 30000));
        ASSERT_EQ(asked.size(), 1u);
        // Nothing before 250 ms of quiet (a coarse timer may run out up to 5 % early).
        EXPECT_GE(askedAfterMs.front(), 237);

        // Enter runs at once and the pending timer does not follow.
        asked.clear();
        ctl.textEdited(u"rah"_s);
        ctl.submit(u"rahim"_s);
        ASSERT_TRUE(test::spinUntil([&] { return ctl.shownQuery() == u"rahim"_s; }));
        // Longer than the 250 ms of quiet, so a timer left over from "rah" would have run out by
        // now and shown up as a second search.
        test::spinFor(400);
        EXPECT_EQ(asked.size(), 1u);

        // A slow search overtaken by a newer one is dropped when it ends.
        const int endedBefore = ended;
        ctl.submit(u"slow"_s);
        ctl.submit(u"fast"_s);
        // Waits for both runs to end rather than for the shown query: "fast" is on screen after
        // about 10 ms, long before the late "slow" result could wrongly replace it.
        ASSERT_TRUE(test::spinUntil([&] { return ended == endedBefore + 2; }, 30000)); // both ran to their end
        // The counter goes up before the runner returns, so one more turn of the event loop lets
        // the last result reach the controller.
        QCoreApplication::processEvents();
        EXPECT_EQ(ctl.shownQuery(), u"fast"_s);
        EXPECT_FALSE(ctl.loading());

        // A failure ends the progress and says why; the results stay.
        ctl.submit(u"boom"_s);
        ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
        EXPECT_FALSE(ctl.error().isEmpty());
        // shownQuery names the query whose results are on screen, not the last one asked, so a
        // failed search leaves it as it was.
        EXPECT_EQ(ctl.shownQuery(), u"fast"_s);
        EXPECT_EQ(ctl.groups().size(), 1);

        ctl.submit(u"  "_s);
        EXPECT_TRUE(ctl.groups().isEmpty());
        EXPECT_TRUE(ctl.shownQuery().isEmpty());
    }
    // The runner is process-wide and refers to locals of this test, so it is cleared once the
    // controller has gone and before those locals go.
    GlobalSearchController::setRunnerForTests({});
}

// Results on screen when the page's language changes are worded in the new language:
// a screen's label, a product's name, a date's digits. Also the results of a search
// still on its way when the language changed.
TEST_F(GlobalSearchTest, TheResultsShownFollowASwitchOfLanguage)
{
    int asked = 0;
    GlobalSearchController::setRunnerForTests([&asked](QString q, QString, int) -> QCoro::Task<QVariantList> {
        ++asked;
        // Read before the wait: the title then tells in which language the run was started,
        // whatever the language is when it ends.
        const QString lang = Localization::instance().language();
        QTimer t;
        t.setSingleShot(true);
        t.start(q == u"slow"_s ? 300 : 10);
        co_await qCoro(&t, &QTimer::timeout);
        co_return QVariantList{QVariantMap{{u"kind"_s, u"menu"_s}, {u"hits"_s, QVariantList{QVariantMap{{u"title"_s, lang}}}}}};
    });
    // Gives the first hit's title, or an empty string when there is no group or no hit, so it can
    // be polled while results are being replaced.
    const auto shownTitle = [](const GlobalSearchController& ctl) {
        const QVariantList groups = ctl.groups();
        return groups.isEmpty() ? QString()
                                : groups.first().toMap().value(u"hits"_s).toList().value(0).toMap().value(u"title"_s).toString();
    };
    {
        test::LanguageScope en(u"en"_s);
        GlobalSearchController ctl;
        ctl.submit(u"sales"_s);
        ASSERT_TRUE(test::spinUntil([&] { return shownTitle(ctl) == u"en"_s && !ctl.loading(); }));
        {
            test::LanguageScope bn(u"bn"_s);
            // Nothing is submitted here. The title can turn to "bn" only if the controller asks
            // the shown query again by itself.
            ASSERT_TRUE(test::spinUntil([&] { return shownTitle(ctl) == u"bn"_s && !ctl.loading(); })) << "shown results";
            EXPECT_EQ(ctl.shownQuery(), u"sales"_s);
            // The scope closes right after this call, so the language is English again while the
            // 300 ms run is still waiting. That run carries the title "bn" and may not be what
            // stays on screen.
            ctl.submit(u"slow"_s);
        }
        // The slow search began on the Bengali page and ends on the English one.
        ASSERT_TRUE(test::spinUntil([&] { return ctl.shownQuery() == u"slow"_s && !ctl.loading(); }));
        EXPECT_EQ(shownTitle(ctl), u"en"_s) << "a search on its way";
        // Cleared, nothing is read again.
        ctl.submit(u" "_s);
        const int before = asked;
        {
            test::LanguageScope bn(u"bn"_s);
            test::spinFor(50);
        }
        EXPECT_EQ(asked, before);
        EXPECT_TRUE(ctl.groups().isEmpty());
    }
    GlobalSearchController::setRunnerForTests({});
}

// Another company's file opened while results are shown, or while a search of the last
// file is on its way: none of the last company's hits stay on the page, and the query
// on screen is asked again of the file open now.
TEST_F(GlobalSearchTest, AnotherCompanysFileTakesTheLastCompanysResultsOff)
{
    int asked = 0;
    GlobalSearchController::setRunnerForTests([&asked](QString q, QString, int) -> QCoro::Task<QVariantList> {
        // Numbers each run, so that a title such as "karim #2" tells which run is on screen even
        // when the query is the same.
        const int mine = ++asked;
        QTimer t;
        t.setSingleShot(true);
        t.start(q == u"slow"_s ? 300 : 10);
        co_await qCoro(&t, &QTimer::timeout);
        co_return QVariantList{QVariantMap{{u"kind"_s, u"customer"_s},
            {u"hits"_s, QVariantList{QVariantMap{{u"title"_s, u"%1 #%2"_s.arg(q).arg(mine)}}}}}};
    });
    const auto shownTitle = [](const GlobalSearchController& ctl) {
        const QVariantList groups = ctl.groups();
        return groups.isEmpty() ? QString()
                                : groups.first().toMap().value(u"hits"_s).toList().value(0).toMap().value(u"title"_s).toString();
    };
    {
        GlobalSearchController ctl;
        ctl.submit(u"karim"_s);
        ASSERT_TRUE(test::spinUntil([&] { return shownTitle(ctl) == u"karim #1"_s && !ctl.loading(); }));

        DbEpoch::advance();
        // Checked without turning the event loop: the hits must go while the epoch advances, not
        // when the new answer arrives.
        EXPECT_TRUE(ctl.groups().isEmpty()) << "the last company's hits stayed";
        ASSERT_TRUE(test::spinUntil([&] { return shownTitle(ctl) == u"karim #2"_s && !ctl.loading(); }));
        EXPECT_EQ(ctl.shownQuery(), u"karim"_s);

        // A search of the last file still on its way: its answer is not shown, the new
        // file's is.
        ctl.submit(u"slow"_s);
        // Long enough for the search to begin and far short of its 300 ms, so the file changes in
        // the middle of the run.
        test::spinFor(20);
        DbEpoch::advance();
        ASSERT_TRUE(test::spinUntil([&] { return asked == 4 && !ctl.loading(); }, 30000));
        // Run 3 belongs to the old file and may end after run 4 was started. Waiting beyond its
        // 300 ms gives a late answer the chance to show itself wrongly.
        test::spinFor(400);
        EXPECT_EQ(shownTitle(ctl), u"slow #4"_s);

        // Nothing asked: nothing is read again.
        ctl.submit(u" "_s);
        DbEpoch::advance();
        test::spinFor(50);
        EXPECT_EQ(asked, 4);
        EXPECT_TRUE(ctl.groups().isEmpty());
    }
    GlobalSearchController::setRunnerForTests({});
}

TEST_F(GlobalSearchTest, TheOverviewOverTheRealMenuFindsRecordsAndScreens)
{
    contact(u"Karim Store"_s);
    const QVariantList groups = wait(GlobalSearchController::runSearch(u"karim"_s, QString(), 5));
    ASSERT_FALSE(groups.isEmpty());
    const QVariantMap g = groups.first().toMap();
    EXPECT_EQ(g.value(u"kind"_s).toString(), u"customer"_s);
    const QVariantMap hit = g.value(u"hits"_s).toList().first().toMap();
    EXPECT_EQ(hit.value(u"screen"_s).toString(), u"CustomerProfileScreen"_s);
    // The profile page is opened with the party's row, the way the party list opens it.
    const QVariantMap row = hit.value(u"props"_s).toMap().value(u"contact"_s).toMap();
    EXPECT_GT(row.value(u"id"_s).toLongLong(), 0);
    EXPECT_EQ(row.value(u"name"_s).toString(), u"Karim Store"_s);
    EXPECT_EQ(row.value(u"contactType"_s).toString(), u"customer"_s);
    // A see-all of a kind the user may not search gives nothing.
    EXPECT_TRUE(wait(GlobalSearchController::runSearch(u"karim"_s, u"noSuchKind"_s, 50)).isEmpty());
    // The query is a menu entry's id. It does not occur in the one stored contact's name, so the
    // menu group comes first.
    const QVariantList menu = wait(GlobalSearchController::runSearch(u"customers.list"_s, QString(), 5));
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_EQ(menu.first().toMap().value(u"kind"_s).toString(), u"menu"_s);
}

} // namespace global_search_test
} // namespace brovan
