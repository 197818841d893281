// The samity's appliers (value rules, parents, deletes), the catalogue refresh, the
// repositories' rules and the pure rules of the lists, the figures and the labels.
#include "samity_test_env.h"

#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "platform/platform.h"
#include "core/network/api_error.h"
#include "core/utils/fmt.h"
#include "core/sync/sync_exceptions.h"
#include "core/database/company_store.h"
#include "core/database/scope_ticket.h"

#include <atomic>
#include "features/samity/data/samity_catalog.h"
#include "features/samity/data/samity_rules.h"
#include "features/samity/providers/samity_controllers.h"
#include "features/samity/providers/samity_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace samity_data_test {

using test::SamityTest;
using test::wait;

using SamityDataTest = SamityTest;

// Runs fn and turns its outcome into a string: the message of one of the three failure types
// caught below, or an empty string when nothing was thrown. An exception of another type passes
// through and fails the test. Tests that only care that something failed check that the result is
// not empty.
QString failureOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const UnappliableChangeException& e) {
        return e.message();
    } catch (const KeyedFailure& e) {
        return e.message();
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}

// Table-driven: each case sends one server row through the applier and reads back a single column,
// so a case states how a missing, textual, numeric or boolean value ends up in that column.
TEST_F(SamityDataTest, AppliersReadServerValuesByTheirRules)
{
    // A default QVariant in expected means the column must be NULL. The table and column names are
    // plain literals because they are joined into the SELECT text.
    struct Case {
        const char* table;
        QJsonObject row;
        const char* column;
        QVariant expected;
    };
    // The member and the scheme go in before the cases run, since the savings account cases look
    // up m-3 and s-1 by server id. The fixed local id 3 is what the member_id case expects back.
    run(u"INSERT INTO samity_members (id, remote_id, name) VALUES (3, 'm-3', 'A')"_s);
    run(u"INSERT INTO samity_savings_schemes (remote_id, name) VALUES ('s-1', 'Regular DPS')"_s);
    // The cases come in families. A flag that is left out reads as 1, while 0, "0" and false read
    // as 0. A term given as "6.9" is cut to 6, not rounded to 7. A rate keeps its three decimals
    // (12.345) where an amount is rounded to two (0.125 becomes 0.13). An unknown scheme gives a
    // NULL name, but does not hold the account back.
    const std::vector<Case> cases{
        {"samity_branches", {}, "name", u"—"_s},
        {"samity_branches", {}, "is_active", 1},
        {"samity_branches", {{u"isActive"_s, 1}}, "is_active", 1},
        {"samity_branches", {{u"isActive"_s, u"1"_s}}, "is_active", 1},
        {"samity_branches", {{u"isActive"_s, 0}}, "is_active", 0},
        {"samity_branches", {{u"isActive"_s, u"0"_s}}, "is_active", 0},
        {"samity_branches", {{u"isActive"_s, false}}, "is_active", 0},
        {"samity_centers", {}, "meeting_day", QVariant()},
        {"samity_centers", {{u"meetingDay"_s, u"2"_s}}, "meeting_day", 2},
        {"samity_loan_schemes", {}, "default_term", 12},
        {"samity_loan_schemes", {{u"defaultTerm"_s, u"6.9"_s}}, "default_term", 6},
        {"samity_loan_schemes", {{u"interestRate"_s, 12.345}}, "interest_rate", 12.345},
        {"samity_members", {{u"shareAmount"_s, 0.125}}, "share_amount", 0.13},
        {"samity_members", {{u"shareAmount"_s, u"250.5"_s}}, "share_amount", 250.5},
        {"samity_savings_accounts", {{u"memberId"_s, u"m-3"_s}, {u"schemeId"_s, u"s-1"_s}}, "scheme_name", u"Regular DPS"_s},
        {"samity_savings_accounts", {{u"memberId"_s, u"m-3"_s}, {u"schemeId"_s, u"s-9"_s}}, "scheme_name", QVariant()},
        {"samity_savings_accounts", {{u"memberId"_s, u"m-3"_s}}, "member_id", 3},
        {"samity_savings_transactions", {{u"accountId"_s, u"a-1"_s}, {u"memberId"_s, u"m-404"_s}}, "member_id", QVariant()},
        {"samity_loan_installments", {{u"loanId"_s, u"l-1"_s}}, "is_grace_period", 0},
    };
    // Parents for the transaction and installment cases, which name a-1 and l-1. The transaction
    // case also names m-404, which is not stored, and expects a NULL member_id: its unknown member
    // does not stop the row.
    run(u"INSERT INTO samity_savings_accounts (id, remote_id, member_id) VALUES (1, 'a-1', 3)"_s);
    run(u"INSERT INTO samity_loans (id, remote_id, member_id) VALUES (1, 'l-1', 3)"_s);
    int n = 100;
    // Ids run from 101 upwards, one for each case, so no case updates a row that an earlier case
    // wrote and the count after the loop can be exact.
    for (const Case& k : cases) {
        const QString table = QString::fromLatin1(k.table);
        const QString id = QString::number(++n);
        QJsonObject row = k.row;
        row.insert(u"id"_s, id);
        apply(table, u"U"_s, id, row);
        // SQL parameters can stand for values but not for table or column names, so only the id is
        // bound.
        const QVariant got = value(u"SELECT "_s + QString::fromLatin1(k.column) + u" FROM "_s + table + u" WHERE remote_id = ?"_s, {id});
        // NULL needs its own branch: a null QVariant turns into an empty string, so the text
        // comparison below could not tell NULL from stored empty text. Comparing as text otherwise
        // lets an int in the table match the wider integer that the database returns.
        if (k.expected.isNull())
            EXPECT_TRUE(got.isNull()) << k.table << "." << k.column << " got " << got.toString().toStdString();
        else
            EXPECT_EQ(got.toString(), k.expected.toString()) << k.table << "." << k.column;
    }
    // Seven cases above write to samity_branches, and each must have left its own row already
    // marked as synced, because it came from the server.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_branches WHERE is_synced = 1"_s), 7);
    // An amount sent that does not read refuses the change (it is parked), never 0.
    EXPECT_EQ(failureOf([&] { apply(u"samity_members"_s, u"U"_s, u"m-abc"_s, {{u"id"_s, u"m-abc"_s}, {u"shareAmount"_s, u"abc"_s}}); }),
        u"a figure is not a number: abc"_s);
    // The refusal must leave no half-written member behind, not even one without its amount.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members WHERE remote_id = 'm-abc'"_s), 0);
}

// Covers both ends of a parent link: a child that arrives before its parent is refused with a
// message naming both, and deleting a parent leaves its children in place.
TEST_F(SamityDataTest, AChildWhoseParentIsNotHereIsParkedAndADeleteTouchesItsOwnTableAlone)
{
    // The message carries the table, the row's own id and the missing parent's id, so the text
    // alone says what the row is waiting for.
    EXPECT_EQ(failureOf([&] { apply(u"samity_loans"_s, u"U"_s, u"42"_s, {{u"id"_s, u"42"_s}, {u"memberId"_s, u"17"_s}}); }),
        u"samity_loans 42: parent member 17 not in local DB yet"_s);
    EXPECT_EQ(failureOf([&] {
        apply(u"samity_loan_installments"_s, u"U"_s, u"901"_s, {{u"id"_s, u"901"_s}, {u"loanId"_s, u"77"_s}});
    }),
        u"samity_loan_installments 901: parent loan 77 not in local DB yet"_s);
    // The refused loan was not stored with an empty member.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_loans"_s), 0);

    run(u"INSERT INTO samity_members (id, remote_id, name) VALUES (3, 'm-3', 'A')"_s);
    // Loan l-1 is applied here and again two lines down with another status. The second change
    // must find the row by its server id and update it, so the count stays 1 and the status
    // becomes closed.
    apply(u"samity_loans"_s, u"U"_s, u"l-1"_s, {{u"id"_s, u"l-1"_s}, {u"memberId"_s, u"m-3"_s}, {u"status"_s, u"disbursed"_s}});
    apply(u"samity_loan_installments"_s, u"U"_s, u"i-1"_s, {{u"id"_s, u"i-1"_s}, {u"loanId"_s, u"l-1"_s}, {u"amount"_s, 100}});
    apply(u"samity_loans"_s, u"U"_s, u"l-1"_s, {{u"id"_s, u"l-1"_s}, {u"memberId"_s, u"m-3"_s}, {u"status"_s, u"closed"_s}});
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_loans"_s), 1);
    EXPECT_EQ(value(u"SELECT status FROM samity_loans"_s).toString(), u"closed"_s);
    // Deleting an id that was not stored has to pass quietly; a throw here would fail the test.
    apply(u"samity_loans"_s, u"D"_s, u"not-here"_s, {});
    apply(u"samity_loans"_s, u"D"_s, u"l-1"_s, {});
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_loans"_s), 0);
    // Installment i-1 outlives its loan: a delete does not cascade, so the children have to be
    // removed by deletes of their own.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_loan_installments"_s), 1);
}

// Three full refreshes run against the same database, with the members endpoint scripted anew
// before each later one. The rows left by one run are still there for the next, so the later runs
// check calls and returned counts, not fresh row totals.
TEST_F(SamityDataTest, ARefreshPagesMembersCountsSkipsAndKeepsWhatItApplied)
{
    // Parent for account a-2 below. It also adds one to the member total expected after the first
    // run.
    run(u"INSERT INTO samity_members (id, remote_id, name) VALUES (3, 'm-3', 'A')"_s);
    // Paging with meta: two pages, the total reported.
    auto page = [](int from, int n) {
        // Builds n members with consecutive ids. Callers pass the page number times 1000 as the
        // start, so page 1 gives p-1000 onwards and page 2 gives p-2000 onwards, and no id is on
        // both pages.
        QJsonArray rows;
        for (int i = 0; i < n; ++i)
            rows.append(QJsonObject{{u"id"_s, QStringLiteral("p-%1").arg(from + i)}, {u"name"_s, u"M"_s}});
        return rows;
    };
    int calls = 0;
    // Page 1 holds 200 rows and page 2 holds 120, matching the total of 320 and the page count of
    // 2 in meta.
    server.on("GET", "/api/samity/members", [&](const test::RecordedRequest& r) {
        ++calls;
        const int p = r.param("page").toInt();
        return test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, page(p * 1000, p == 1 ? 200 : 120)},
                                                     {u"meta"_s, QJsonObject{{u"total"_s, 320}, {u"totalPages"_s, 2}}}});
    });
    // A branch without an id cannot be matched to a row, so it adds one to the unmatched count
    // that the second run checks.
    server.on("GET", "/api/samity/branches", test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonArray{QJsonObject{{u"name"_s, u"no id"_s}}}}}));
    // The centres answer is a bare object, not a list, and has to be taken as one row.
    server.on("GET", "/api/samity/centers", test::ScriptedResponse::json(200, QJsonObject{{u"id"_s, u"c-1"_s}, {u"name"_s, u"One"_s}}));
    server.on("GET", "/api/samity/savings/schemes", test::ScriptedResponse::json(200, QJsonArray{}));
    server.on("GET", "/api/samity/loans/schemes", test::ScriptedResponse::json(200, QJsonArray{}));
    // Account a-1 names a member that is not stored and is skipped, while a-2 names the seeded m-3
    // and is stored. One bad row must not stop the rest of its list.
    server.on("GET", "/api/samity/savings/accounts",
        test::ScriptedResponse::json(200, QJsonArray{QJsonObject{{u"id"_s, u"a-1"_s}, {u"memberId"_s, u"m-404"_s}},
                                              QJsonObject{{u"id"_s, u"a-2"_s}, {u"memberId"_s, u"m-3"_s}}}));
    // The loans request fails while the other lists succeed, so the checks below can show that
    // their rows stay.
    server.on("GET", "/api/samity/loans", test::ScriptedResponse::json(422, QJsonObject{{u"error"_s, u"x"_s}}));
    const SamityCatalogApi api(*database);
    try {
        wait(api.refreshAll());
        ADD_FAILURE() << "the loans step failed";
    } catch (const SamityException& e) {
        // The body has an error field but no message field, so the user gets the general text with
        // the status code filled in.
        EXPECT_EQ(e.message(), Localization::instance().t(u"ui_samity.error.request_failed"_s, {{u"code"_s, u"422"_s}}));
    }
    EXPECT_EQ(calls, 2);
    // 1 seeded member + 200 + 120 = 321. These rows survive although the refresh as a whole threw.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members"_s), 321);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_centers"_s), 1);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_savings_accounts"_s), 1);

    // Without meta: a full page asks for the next, a short one stops; counts add up.
    calls = 0;
    // Scripting the path again replaces the earlier answer. The body is now a bare list, so the
    // length of a page is the only sign of whether more follow: 200 rows ask for page 2, and 199
    // end the run.
    server.on("GET", "/api/samity/members", [&](const test::RecordedRequest& r) {
        ++calls;
        return test::ScriptedResponse::json(200, page(r.param("page").toInt() * 1000, calls == 1 ? 200 : 199));
    });
    // With loans answering an empty list the run can finish and return its counts.
    server.on("GET", "/api/samity/loans", test::ScriptedResponse::json(200, QJsonArray{}));
    const SamityRefreshResult r = wait(api.refreshAll());
    EXPECT_EQ(calls, 2);
    // Updated is 1 centre + 399 members (200 + 199) + 1 account = 401. Unmatched is the branch
    // without an id and the account of m-404, so 2. There is no server total, because no meta was
    // sent.
    EXPECT_EQ(r, (SamityRefreshResult{1 + 399 + 1, 1 + 1, std::nullopt}));
    EXPECT_EQ(r.summary(u"none"_s), Localization::instance().t(u"auto.items_updated_count"_s, {{u"count"_s, u"401"_s}})
            + u" · "_s + Localization::instance().t(u"auto.items_not_matched_count"_s, {{u"count"_s, u"2"_s}}));
    // With nothing updated and nothing unmatched the caller's own text is shown, even though the
    // server reported 320 members.
    EXPECT_EQ(SamityRefreshResult({0, 0, 320}).summary(u"none"_s), u"none"_s);

    // Meta without a usable page count stops after page 1.
    calls = 0;
    // The page is full at 200 rows, which without meta would ask for another. Here meta is present
    // but has no page count and a total that is not a number, so the run must stop instead of
    // asking on without an end.
    server.on("GET", "/api/samity/members", [&](const test::RecordedRequest&) {
        ++calls;
        return test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, page(5000, 200)}, {u"meta"_s, QJsonObject{{u"total"_s, u"x"_s}}}});
    });
    wait(api.refreshAll());
    EXPECT_EQ(calls, 1);

    // The refresh's time and the server's count are kept for this company in its own
    // database (never in the preference file), and go when that database is emptied.
    EXPECT_TRUE(companyStore().value(SamityCatalogApi::refreshedAtKey()).has_value());
    EXPECT_FALSE(Platform::preferences().contains(SamityCatalogApi::refreshedAtKey()));
    EXPECT_FALSE(Platform::preferences().contains(SamityCatalogApi::serverMembersKey()));
    // Written by hand so the wipe has a member count to remove, whatever the last refresh left
    // under that key.
    companyStore().setValue(SamityCatalogApi::serverMembersKey(), 320);
    // The wipe is given the path of the database file, and both values kept for that company must
    // be gone afterwards.
    SamityCatalogApi::wipeScopeOfDatabase(database->filePath());
    EXPECT_FALSE(companyStore().value(SamityCatalogApi::refreshedAtKey()).has_value());
    EXPECT_FALSE(companyStore().value(SamityCatalogApi::serverMembersKey()).has_value());
}

// The member pages are applied several at a time: a page that fails to come still
// leaves every page before it applied, past and within a batch of pages.
TEST_F(SamityDataTest, MemberPagesBeforeAFailedPageAreApplied)
{
    // Five pages more than one batch holds, so a run has to write one full batch and then a
    // partial one.
    constexpr int kPages = SamityCatalogApi::kMemberPagesPerApply + 5;
    for (const char* path : {"/api/samity/branches", "/api/samity/centers", "/api/samity/savings/schemes",
             "/api/samity/loans/schemes", "/api/samity/savings/accounts", "/api/samity/loans"})
        server.on("GET", path, test::ScriptedResponse::json(200, QJsonArray{}));
    const SamityCatalogApi api(*database);
    // The first round fails three pages into the second batch. The second round uses 0, a page
    // number that is not requested because pages start at 1, so it is the run without a failure.
    for (const int failing : {kPages - 2, 0}) {
        SCOPED_TRACE(failing);
        // Both rounds share one database, so the members of the first must go before the second is
        // counted.
        run(u"DELETE FROM samity_members"_s);
        // The handler refers to the loop variable, so it is scripted again in each round and
        // serves only that round's failing page.
        server.on("GET", "/api/samity/members", [&](const test::RecordedRequest& r) {
            const int p = r.param("page").toInt();
            if (p == failing)
                return test::ScriptedResponse::json(500, QJsonObject{{u"error"_s, u"x"_s}});
            QJsonArray rows;
            for (int i = 0; i < 2; ++i)
                rows.append(QJsonObject{{u"id"_s, QStringLiteral("p-%1-%2").arg(p).arg(i)}, {u"name"_s, u"M"_s}});
            return test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, rows},
                                                         {u"meta"_s, QJsonObject{{u"total"_s, 2 * kPages}, {u"totalPages"_s, kPages}}}});
        });
        bool threw = false;
        try {
            wait(api.refreshAll());
        } catch (const SamityException&) {
            threw = true;
        }
        // A failed page is still reported to the caller, although the pages before it were kept.
        EXPECT_EQ(threw, failing != 0);
        // Each page has two members. If a batch were 8 pages, there would be 13 pages, page 11
        // would fail and 2 * 10 = 20 members would remain: 16 from the full batch and 4 from the
        // partial one. Without a failure the count is 26.
        EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members"_s), failing ? 2 * (failing - 1) : 2 * kPages);
        // A check by id that the first page is among the rows kept, which the total alone does not
        // show.
        EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members WHERE remote_id = 'p-1-0'"_s), 1);
    }
}

// The text a screen shows after a refresh comes from three server answers: one row, an empty list
// and an error. The failure must come back as text and not as an exception.
TEST_F(SamityDataTest, AScreenRefreshGivesTheCountsTheEmptyTextOrTheFailure)
{
    const SamityCatalogApi api(*database);
    // Makes the refresh step for one member id. The api is a by-value parameter, so the coroutine
    // holds its own copy, but id is read through the lambda object, which therefore has to outlive
    // the run.
    auto member = [](QString id) {
        return [id](SamityCatalogApi a) -> QCoro::Task<SamityRefreshResult> { co_return co_await a.refreshMember(id); };
    };
    server.on("GET", "/api/samity/members/m-9",
        test::ScriptedResponse::json(200, QJsonObject{{u"id"_s, u"m-9"_s}, {u"name"_s, u"Nila"_s}}));
    // An empty list is a successful answer with nothing in it, so the caller's own text is
    // expected for m-0.
    server.on("GET", "/api/samity/members/m-0", test::ScriptedResponse::json(200, QJsonArray{}));
    server.on("GET", "/api/samity/members/m-5", test::ScriptedResponse::json(500, QJsonObject{{u"error"_s, u"x"_s}}));
    EXPECT_EQ(wait(SamityProviders::runSamityRefresh(api, member(u"m-9"_s), u"none"_s)),
        Localization::instance().t(u"auto.items_updated_count"_s, {{u"count"_s, u"1"_s}}));
    EXPECT_EQ(wait(SamityProviders::runSamityRefresh(api, member(u"m-0"_s), u"none"_s)), u"none"_s);
    // No exact wording is required here, only that the failure is neither blank nor the text for
    // an empty result.
    const QString failed = wait(SamityProviders::runSamityRefresh(api, member(u"m-5"_s), u"none"_s));
    EXPECT_NE(failed, u"none"_s);
    EXPECT_FALSE(failed.isEmpty());
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members WHERE remote_id = 'm-9'"_s), 1);
}

// Two refreshes started together must not both insert the same members. The answer has 50 rows and
// no meta, so it counts as a short page and ends the member list.
TEST_F(SamityDataTest, TwoRefreshesAtOnceLeaveOneRowPerServerId)
{
    server.on("GET", "/api/samity/members", [](const test::RecordedRequest&) {
        QJsonArray rows;
        for (int i = 0; i < 50; ++i)
            rows.append(QJsonObject{{u"id"_s, QStringLiteral("m-%1").arg(i)}, {u"name"_s, u"M"_s}});
        return test::ScriptedResponse::json(200, rows);
    });
    const SamityCatalogApi api(*database);
    // Both tasks are created before either is awaited, and a QCoro task starts running when it is
    // called, so the second refresh is asked for while the first is still under way.
    auto both = [](SamityCatalogApi a) -> QCoro::Task<int> {
        auto first = a.refreshAll();
        auto second = a.refreshAll();
        const auto x = co_await std::move(first);
        const auto y = co_await std::move(second);
        co_return x.updated + y.updated;
    };
    // The total is 50 + 50 because both callers get the same result; it does not mean that 100
    // rows were written.
    EXPECT_EQ(wait(both(api)), 100); // the second waited for the first and shares its result
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members"_s), 50);
    // Looks for server ids that are on more than one row, which would show a doubled member even
    // if the total happened to fit.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM (SELECT remote_id FROM samity_members GROUP BY remote_id HAVING COUNT(*) > 1)"_s), 0);
}

// A refresh whose answer comes after the user signed out or moved to another company
// writes nothing of it into the file open by then: not the members, not one loan, not
// the refresh's time.
TEST_F(SamityDataTest, ARefreshAnsweredAfterItsCompanyEndedWritesNothing)
{
    // Called inside the handlers before they answer, so the session and the scope have ended by
    // the time the answer reaches the refresh.
    const auto leaveTheCompany = [] {
        ScopeTicket::endSession();
        ScopeTicket::endScope();
    };
    server.on("GET", "/api/samity/members", [&](const test::RecordedRequest&) {
        leaveTheCompany();
        return test::ScriptedResponse::json(200, QJsonArray{QJsonObject{{u"id"_s, u"m-1"_s}, {u"name"_s, u"Rina"_s}}});
    });
    server.on("GET", "/api/samity/members/m-2", [&](const test::RecordedRequest&) {
        leaveTheCompany();
        return test::ScriptedResponse::json(200, QJsonObject{{u"id"_s, u"m-2"_s}, {u"name"_s, u"Mita"_s}});
    });
    // The parent of loan l-1. Without it the loan would be kept out for want of a member, and the
    // test would pass for the wrong reason.
    run(u"INSERT INTO samity_members (id, remote_id, name) VALUES (7, 'm-7', 'Here')"_s);
    server.on("GET", "/api/samity/loans/l-1", [&](const test::RecordedRequest&) {
        leaveTheCompany();
        return test::ScriptedResponse::json(200, QJsonObject{{u"id"_s, u"l-1"_s}, {u"memberId"_s, u"m-7"_s},
                                                     {u"principal"_s, 5000}});
    });
    for (const char* path : {"/api/samity/branches", "/api/samity/centers", "/api/samity/savings/schemes",
             "/api/samity/loans/schemes", "/api/samity/savings/accounts", "/api/samity/loans"})
        server.on("GET", path, test::ScriptedResponse::json(200, QJsonArray{}));
    const SamityCatalogApi api(*database);
    // The same rule is checked on the full refresh, the single member and the single loan, since
    // each could write rows after its answer came.
    const std::function<QCoro::Task<SamityRefreshResult>()> refreshes[] = {
        [&] { return api.refreshAll(); },
        [&] { return api.refreshMember(u"m-2"_s); },
        [&] { return api.refreshLoan(u"l-1"_s); },
    };
    for (const auto& refresh : refreshes)
        EXPECT_THROW(wait(refresh()), SamityException);
    // Only the seeded m-7 is left: neither m-1 from the list nor m-2 from the single fetch was
    // written.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members"_s), 1);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_loans"_s), 0);
    EXPECT_FALSE(companyStore().value(SamityCatalogApi::refreshedAtKey()).has_value());
}

// A refresh cut off that way says so in the user's words, and one asked under the
// session that came since does not take the cut-off run's outcome: it waits for that
// run to end and fetches its own company's rows.
TEST_F(SamityDataTest, ARefreshAskedAfterASwitchRunsItsOwnBesideOneCutOff)
{
    const SamityCatalogApi api(*database);
    // The server's handlers run on its own threads: they only count and answer, and the
    // switch and the second refresh happen here, while the first answer is on its way.
    std::atomic<int> branchCalls{0};
    // The first call is held back for 300 ms to leave time for the switch below; later calls are
    // answered at once.
    server.on("GET", "/api/samity/branches", [&](const test::RecordedRequest&) {
        test::ScriptedResponse r = test::ScriptedResponse::json(200, QJsonArray{});
        if (++branchCalls == 1)
            r.delayMs = 300;
        return r;
    });
    server.on("GET", "/api/samity/members",
        test::ScriptedResponse::json(200, QJsonArray{QJsonObject{{u"id"_s, u"m-1"_s}, {u"name"_s, u"Rina"_s}}}));
    for (const char* path : {"/api/samity/centers", "/api/samity/savings/schemes", "/api/samity/loans/schemes",
             "/api/samity/savings/accounts", "/api/samity/loans"})
        server.on("GET", path, test::ScriptedResponse::json(200, QJsonArray{}));

    auto cutOff = api.refreshAll();
    // Waits until the first request has reached the server. Ending the session earlier could let
    // the first run begin under the new one, and then nothing would be cut off.
    ASSERT_TRUE(test::spinUntil([&] { return branchCalls.load() == 1; }));
    ScopeTicket::endSession();
    ScopeTicket::endScope();
    // Asked while the first run is still waiting for its delayed answer, but under the session
    // that came after it.
    auto askedSince = api.refreshAll();
    try {
        wait(std::move(cutOff));
        ADD_FAILURE() << "the first refresh was cut off";
    } catch (const SamityException& e) {
        // A cut-off run has no HTTP status to show, so a dash stands in the place of the code.
        EXPECT_EQ(e.message(), Localization::instance().t(u"ui_samity.error.request_failed"_s, {{u"code"_s, u"—"_s}}));
    }
    const SamityRefreshResult own = wait(std::move(askedSince));
    // One call for each run. A count of 1 would mean that the second caller had been handed the
    // first run's outcome.
    EXPECT_EQ(branchCalls.load(), 2);
    // The member list was sent without meta, so there is no server total to report.
    EXPECT_EQ(own.serverMembers, std::nullopt);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members WHERE remote_id = 'm-1'"_s), 1);
    EXPECT_TRUE(companyStore().value(SamityCatalogApi::refreshedAtKey()).has_value());
}

// A list finds the rows it already has, whether it is about as long as its table (one
// pass over the table's server ids) or much shorter (a look-up of its own ids): the same
// rows are updated in place, the new ones added, their parents found, and a server id
// that two rows carry still fails the list.
TEST_F(SamityDataTest, AListFindsItsRowsWhetherItIsLongOrShortBesideItsTable)
{
    // Takes the place of the fixture's apply within this test. The whole list runs in one
    // transaction, so a list that throws partway is rolled back, which the last check of the loop
    // relies on.
    const auto apply = [this](const QString& table, const QJsonArray& rows) {
        return wait(database->transaction([table, rows](DbConnection& c) { return SamityCatalogApi::applyRows(c, table, rows); }));
    };
    // With no padding the members table has 2 rows beside a list of 3, so the two are about equal.
    // With 60 it has 62 rows, much longer than the list. The same checks must hold both ways.
    for (const int padding : {0, 60}) {
        SCOPED_TRACE(padding);
        // Each round starts from empty tables; the accounts go before the members they point at.
        run(u"DELETE FROM samity_savings_accounts"_s);
        run(u"DELETE FROM samity_members"_s);
        run(u"DELETE FROM samity_savings_schemes"_s);
        run(u"INSERT INTO samity_savings_schemes (remote_id, name) VALUES ('s-1', 'Regular DPS')"_s);
        // Members the server does not know (no server id) make the table long beside the list.
        for (int i = 0; i < padding; ++i)
            run(u"INSERT INTO samity_members (name) VALUES ('local')"_s);
        run(u"INSERT INTO samity_members (remote_id, name) VALUES ('m-1', 'Old one'), ('m-2', 'Old two')"_s);
        // The local id of m-1 is remembered so that an update in place can be told from a delete
        // followed by an insert.
        const qint64 first = number(u"SELECT id FROM samity_members WHERE remote_id = 'm-1'"_s);
        // Two members already exist under older names and m-3 is new, so one list covers both
        // updating and adding.
        const QJsonArray members{QJsonObject{{u"id"_s, u"m-1"_s}, {u"name"_s, u"One"_s}},
            QJsonObject{{u"id"_s, u"m-2"_s}, {u"name"_s, u"Two"_s}}, QJsonObject{{u"id"_s, u"m-3"_s}, {u"name"_s, u"Three"_s}}};
        // The updated count covers rows changed and rows added: 2 + 1.
        EXPECT_EQ(apply(u"samity_members"_s, members).updated, 3);
        EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members WHERE remote_id IS NOT NULL"_s), 3);
        EXPECT_EQ(number(u"SELECT id FROM samity_members WHERE remote_id = 'm-1' AND name = 'One'"_s), first);
        // The accounts name their members and their scheme (its name read with them).
        QJsonArray accounts;
        // Account a-1 belongs to m-1, a-2 to m-2 and a-3 to m-3, and the join further down depends
        // on these matching numbers.
        for (int i = 1; i <= 3; ++i)
            accounts.append(QJsonObject{{u"id"_s, QStringLiteral("a-%1").arg(i)}, {u"memberId"_s, QStringLiteral("m-%1").arg(i)},
                {u"schemeId"_s, u"s-1"_s}, {u"balance"_s, 100 * i}});
        accounts.append(QJsonObject{{u"id"_s, u"a-9"_s}, {u"memberId"_s, u"m-9"_s}});
        const SamityRefreshResult r = apply(u"samity_savings_accounts"_s, accounts);
        EXPECT_EQ(r.updated, 3);
        EXPECT_EQ(r.unmatched, 1); // its member is not here
        // From the third character on, a-2 and m-2 both read 2, so the condition holds only where
        // an account is joined to its own member. Links to the wrong member would lower the count.
        EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_savings_accounts a JOIN samity_members m ON m.id = a.member_id "
                         u"WHERE substr(a.remote_id, 3) = substr(m.remote_id, 3) AND a.scheme_name = 'Regular DPS'"_s),
            3);
        // Applied again, nothing doubles.
        EXPECT_EQ(apply(u"samity_members"_s, members).updated, 3);
        EXPECT_EQ(apply(u"samity_savings_accounts"_s, accounts).updated, 3);
        EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members WHERE remote_id IS NOT NULL"_s), 3);
        EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_savings_accounts"_s), 3);
        // Two rows under one server id: the list fails, and leaves the rows as they were.
        run(u"UPDATE samity_members SET remote_id = 'm-1' WHERE remote_id = 'm-2'"_s);
        // Members One and Two now share the server id m-1, so there is no telling which of them
        // the incoming row means.
        EXPECT_FALSE(failureOf([&] { apply(u"samity_members"_s, members); }).isEmpty());
        // Both rows carry m-1 at this point, but only one is named One. A count of 2 would mean
        // that the refused list had also renamed the other row.
        EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members WHERE remote_id = 'm-1' AND name = 'One'"_s), 1);
    }
}

// What a list's count says: a row without a server id (none, an empty one) is stored
// nowhere and counts as unmatched; a member whose local edit is still unsent keeps that
// edit, and is counted with the rows the list brought up to date.
TEST_F(SamityDataTest, AListCountsRowsWithoutServerIdsAsUnmatchedAndKeepsUnsentEdits)
{
    run(u"DELETE FROM samity_members"_s);
    run(u"INSERT INTO samity_members (remote_id, name) VALUES ('m-1', 'Edited here')"_s);
    const qint64 edited = number(u"SELECT id FROM samity_members WHERE remote_id = 'm-1'"_s);
    // A pending queue entry for the member's local id is what marks its edit as unsent. Without it
    // the server's name would replace the local one.
    run(u"INSERT INTO sync_queues (entity_type, operation, local_id, payload, status, is_synced, created_at) "
        u"VALUES ('SamityMember', 'UPDATE', ?, '{}', 'pending', 0, 0)"_s,
        {edited});
    // Five rows: one without an id, one with an empty id, the locally edited m-1, one whose id is
    // the number 7, and the new m-2.
    const QJsonArray members{QJsonObject{{u"name"_s, u"No id"_s}}, QJsonObject{{u"id"_s, u""_s}, {u"name"_s, u"Empty id"_s}},
        QJsonObject{{u"id"_s, u"m-1"_s}, {u"name"_s, u"From the server"_s}}, QJsonObject{{u"id"_s, 7}, {u"name"_s, u"Seven"_s}},
        QJsonObject{{u"id"_s, u"m-2"_s}, {u"name"_s, u"Two"_s}}};
    const SamityRefreshResult r = wait(database->transaction(
        [members](DbConnection& c) { return SamityCatalogApi::applyRows(c, u"samity_members"_s, members); }));
    // Counted are m-1, 7 and m-2. The edited member is among them although its name was left
    // alone.
    EXPECT_EQ(r.updated, 3);
    EXPECT_EQ(r.unmatched, 2);
    // The existing member plus the two new ones; the two rows without a usable id were not stored.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members"_s), 3);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members WHERE id = ? AND name = 'Edited here'"_s, {edited}), 1);
    // A numeric id is kept as its text, so 7 and "7" from the server mean the same row.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members WHERE remote_id = '7' AND name = 'Seven'"_s), 1);
}

// Each rule is tried just outside and just inside its limit, mostly a cent or less apart. The
// stored row is changed by SQL between the calls to show that the check uses what is in the
// database at that moment.
TEST_F(SamityDataTest, SavingsAndLoanRulesAreCheckedOnTheStoredRow)
{
    const qint64 member = enrol(u"Rahima"_s);
    EXPECT_EQ(failureOf([&] { wait(savings().openAccount(member, {}, std::nullopt, std::nullopt, -0.01)); }),
        Localization::instance().t(u"ui_samity.error.opening_deposit_negative"_s));
    // Rounded to two places, -0.004 is 0, so it passes as no deposit, whereas -0.01 above was
    // refused. The queued change then leaves the deposit out.
    const qint64 account = wait(savings().openAccount(member, {}, std::nullopt, std::nullopt, -0.004));
    EXPECT_FALSE(payloadOf(unsent().back()).contains(u"openingDeposit"_s));
    // The balance is set directly so that the next withdrawal can exceed it by exactly one cent.
    run(u"UPDATE samity_savings_accounts SET balance = 100.01 WHERE id = ?"_s, {account});
    // The amount is rounded before the test for a positive value: 0.004 becomes 0.00 and is
    // refused.
    EXPECT_EQ(failureOf([&] { wait(savings().recordTransaction(account, u"deposit"_s, 0.004, {}, std::nullopt)); }),
        Localization::instance().t(u"ui_samity.error.amount_positive"_s));
    EXPECT_EQ(failureOf([&] { wait(savings().recordTransaction(account, u"withdraw"_s, 100.02, {}, std::nullopt)); }),
        Localization::instance().t(u"ui_samity.error.withdraw_exceeds_balance"_s, {{u"balance"_s, Fmt::money(100.01)}}));
    // A server row lowered the balance after the screen read it: the stored one counts.
    run(u"UPDATE samity_savings_accounts SET balance = 50 WHERE id = ?"_s, {account});
    // 60 would have passed against the former balance of 100.01 but exceeds the stored 50.
    EXPECT_FALSE(failureOf([&] { wait(savings().recordTransaction(account, u"withdraw"_s, 60, {}, std::nullopt)); }).isEmpty());
    // 49.995 is taken as 50.00, which equals the balance: a withdrawal may empty the account, and
    // the rounding leaves no half cent behind.
    wait(savings().recordTransaction(account, u"withdraw"_s, 49.995, {}, std::nullopt));
    EXPECT_DOUBLE_EQ(real(u"SELECT balance FROM samity_savings_accounts"_s), 0);
    // Only the status is changed, and the deposit of 5 is a valid amount, so the refusal can come
    // from nothing but the account no longer being active.
    run(u"UPDATE samity_savings_accounts SET status = 'matured' WHERE id = ?"_s, {account});
    EXPECT_EQ(failureOf([&] { wait(savings().recordTransaction(account, u"deposit"_s, 5, {}, std::nullopt)); }),
        Localization::instance().t(u"ui_samity.error.account_inactive"_s));

    // One input is reused, and each step corrects the field that was just refused. The next
    // message therefore shows both that the correction was accepted and which rule comes after it.
    SamityLoanInput in;
    in.memberId = member;
    in.principal = 0.994;
    EXPECT_EQ(failureOf([&] { wait(loans().applyForLoan(in)); }), Localization::instance().t(u"ui_samity.error.principal_min"_s));
    // 0.995 rounds to 1.00 and meets the minimum, where 0.994 rounded to 0.99 and did not. The
    // term is now the field that fails.
    in.principal = 0.995;
    in.term = 0;
    EXPECT_EQ(failureOf([&] { wait(loans().applyForLoan(in)); }), Localization::instance().t(u"ui_samity.error.term_min"_s));
    in.term = 3;
    // Grace periods must be fewer than the term, so 3 of 3 is refused.
    in.gracePeriods = 3;
    EXPECT_EQ(failureOf([&] { wait(loans().applyForLoan(in)); }), Localization::instance().t(u"ui_samity.error.grace_lt_term"_s));
    in.gracePeriods = 0;
    const qint64 loan = wait(loans().applyForLoan(in));
    const QJsonObject p = payloadOf(unsent().back());
    // Values left at zero or unset are not sent, so the keys themselves are absent from the queued
    // change.
    EXPECT_FALSE(p.contains(u"gracePeriods"_s) || p.contains(u"serviceChargePct"_s));
    // The loan is not disbursed yet, but the penalty message comes first: the amounts are checked
    // before the loan's status.
    EXPECT_EQ(failureOf([&] { wait(loans().collect(loan, 1, -1, {}, std::nullopt, std::nullopt)); }),
        Localization::instance().t(u"ui_samity.error.penalty_negative"_s));
    EXPECT_EQ(failureOf([&] { wait(loans().collect(loan, 1, 0, {}, std::nullopt, std::nullopt)); }),
        Localization::instance().t(u"ui_samity.error.collect_only_disbursed"_s));
    // Makes the loan collectable with 100 due, which the next two collections split into 99.99 and
    // 0.01.
    run(u"UPDATE samity_loans SET status = 'disbursed', total_due = 100 WHERE id = ?"_s, {loan});
    wait(loans().collect(loan, 99.99, 0, {}, u"  "_s, std::nullopt));
    // One cent is still due, so the loan stays open.
    EXPECT_EQ(value(u"SELECT status FROM samity_loans"_s).toString(), u"disbursed"_s);
    // Only the presence of the key in the queued collection is checked here, not its value.
    EXPECT_TRUE(payloadOf(unsent().back()).contains(u"centerId"_s));
    wait(loans().collect(loan, 0.01, 0, {}, std::nullopt, std::nullopt));
    // The last cent brings the total to 100, and the collection itself closes the loan.
    EXPECT_EQ(value(u"SELECT status FROM samity_loans"_s).toString(), u"closed"_s);
    EXPECT_DOUBLE_EQ(real(u"SELECT total_collected FROM samity_loans"_s), 100);
}

// Before a queued change is sent, its parents' server ids have to be in the payload. The resolver
// either fills them from the stored rows or returns the label of the parent that has no server id
// yet.
TEST_F(SamityDataTest, TheResolverFillsParentsOrNamesTheOneThatIsMissing)
{
    const qint64 member = enrol(u"Jui"_s);
    const qint64 account = wait(savings().openAccount(member, {}, std::nullopt, std::nullopt, 0));
    // Returns the label and the payload together because the resolver changes the payload in
    // place. The lambda captures by copy and is mutable, so that change stays off the caller's
    // object. An empty label means nothing has to be waited for.
    auto resolve = [&](const QString& type, qint64 id, QJsonObject payload) {
        return wait(database->run([=](DbConnection& c) mutable {
            auto wait = SamitySync::refreshSamityFks(c, type, id, payload);
            return std::pair{wait ? wait->label : QString(), payload};
        }));
    };
    // The member was enrolled locally and has no server id so far, so the account has to wait for
    // it.
    auto [label, payload] = resolve(u"SamitySavingsAccount"_s, account, {});
    EXPECT_EQ(label, Localization::instance().t(u"ui_samity.common.member"_s));
    // An id already in the payload is kept as it is, and the change need not wait even though the
    // member still has no server id.
    std::tie(label, payload) = resolve(u"SamitySavingsAccount"_s, account, {{u"memberId"_s, u"kept"_s}});
    EXPECT_TRUE(label.isEmpty());
    EXPECT_EQ(payload.value(u"memberId"_s).toString(), u"kept"_s);
    run(u"UPDATE samity_members SET remote_id = 'm-1' WHERE id = ?"_s, {member});
    // The text "null" counts as no id at all and is replaced by the server id the member has just
    // been given.
    std::tie(label, payload) = resolve(u"SamitySavingsAccount"_s, account, {{u"memberId"_s, u"null"_s}});
    EXPECT_TRUE(label.isEmpty());
    EXPECT_EQ(payload.value(u"memberId"_s).toString(), u"m-1"_s);
    // This member names no parent that would have to be sent first, so it can go at once.
    std::tie(label, payload) = resolve(u"SamityMember"_s, member, {});
    EXPECT_TRUE(label.isEmpty());
}

// The rollups' selections at their edges: a member id 0 (the first flag), a negative id
// (kept in the set), an id listed twice (counted twice, its accounts once), statuses other
// than the two the figures count (a capital letter is another status), no one selected.
TEST(SamityRulesTest, RollupsOverZeroNegativeAndRepeatedIds)
{
    // Sets only the fields a rollup reads: the id, the branch and the status.
    auto member = [](qint64 id, QString branch, QString status) {
        SamityMember m;
        m.id = id;
        m.branchRemoteId = std::move(branch);
        m.status = std::move(status);
        return m;
    };
    // Id 5 is on two rows, one active and one suspended, and the capitalised Active of -3 does not
    // count as active. In b-1 that makes 4 members, of whom 2 are active.
    const std::vector<SamityMember> ms{member(0, u"b-1"_s, u"active"_s), member(-3, u"b-1"_s, u"Active"_s),
        member(5, u"b-1"_s, u"active"_s), member(5, u"b-1"_s, u"suspended"_s), member(9, u"b-2"_s, u"active"_s)};
    // The owner is optional so that an account without a member can be built; its 3 must not reach
    // any total.
    auto account = [](std::optional<qint64> member, double balance, QString status) {
        SamitySavingsAccount a;
        a.memberId = member;
        a.balance = balance;
        a.status = std::move(status);
        return a;
    };
    const std::vector<SamitySavingsAccount> as{account(0, 100, u"active"_s), account(-3, 50, u"active"_s),
        account(5, 20, u"active"_s), account(5, 7, u"Active"_s), account(9, 1000, u"active"_s),
        account(std::nullopt, 3, u"active"_s)};
    // Only disbursed loans add to the amount due, so the pending 11 of member 0 stays out.
    auto loan = [](qint64 member, double due, QString status) {
        SamityLoan l;
        l.memberId = member;
        l.totalDue = due;
        l.status = std::move(status);
        return l;
    };
    const std::vector<SamityLoan> ls{loan(-3, 40, u"disbursed"_s), loan(0, 11, u"pending"_s), loan(5, 9, u"disbursed"_s),
        loan(9, 500, u"disbursed"_s)};
    // b-1: ids 0, -3, 5 and 5 again; active 0 and the first 5; savings 100 + 50 + 20; due 40 + 9.
    EXPECT_EQ(samity::branchRollup(u"b-1"_s, {}, ms, as, ls), (samity::SamityRollup{4, 2, 170, 49}));
    // Everyone: 9 as well (1,000 saved, 500 due); the account of no member stays out.
    EXPECT_EQ(samity::rollupFor(ms, as, ls, [](const SamityMember&) { return true; }), (samity::SamityRollup{5, 3, 1170, 549}));
    // No member is in this centre, so all the figures are zero although accounts and loans were
    // passed in.
    EXPECT_EQ(samity::centerRollup(u"c-9"_s, ms, as, ls), samity::SamityRollup{});
    // Accounts and loans count only through a selected member; with no members even a rule that
    // accepts everyone gives zeros.
    EXPECT_EQ(samity::rollupFor({}, as, ls, [](const SamityMember&) { return true; }), samity::SamityRollup{});
}

// Walks the pure rules on three small members: the list filter, the branch and centre rollups, the
// summary, the maturity lists and the labels. The rollups are then repeated with other ids to show
// that the size of an id has no effect on the figures.
TEST(SamityRulesTest, MembersFilterRollupsMaturityAndLabels)
{
    auto m = [](qint64 id, QString name, QString status, std::optional<QString> code, std::optional<QString> branch,
                 std::optional<QString> center) {
        SamityMember x;
        x.id = id;
        x.name = std::move(name);
        x.status = std::move(status);
        x.memberCode = std::move(code);
        x.branchRemoteId = std::move(branch);
        x.centerRemoteId = std::move(center);
        return x;
    };
    // Member 1 is in a branch only, member 2 in a centre only and without a code, and member 3 in
    // both. Just one of them is active.
    const std::vector<SamityMember> ms{m(1, u"Ayesha Begum"_s, u"active"_s, u"M-0001"_s, u"b-1"_s, std::nullopt),
        m(2, u"Rina"_s, u"left"_s, std::nullopt, std::nullopt, u"c-1"_s), m(3, u"Mita"_s, u"inactive"_s, u"X-9"_s, u"b-2"_s, u"c-2"_s)};
    auto ids = [](const std::vector<SamityMember>& v) {
        std::vector<qint64> out;
        for (const auto& x : v)
            out.push_back(x.id);
        return out;
    };
    // A search of blanks is treated as no search.
    EXPECT_EQ(ids(samity::filterMembers(ms, u"   "_s)), (std::vector<qint64>{1, 2, 3}));
    // The code M-0001 is matched regardless of case and in part; beg below does the same on the
    // name.
    EXPECT_EQ(ids(samity::filterMembers(ms, u"m-00"_s)), (std::vector<qint64>{1}));
    EXPECT_EQ(ids(samity::filterMembers(ms, u"beg"_s)), (std::vector<qint64>{1}));
    // The inactive filter takes each status that is not active, so the member who left is listed
    // as well.
    EXPECT_EQ(ids(samity::filterMembers(ms, {}, samity::MemberStatusFilter::inactive)), (std::vector<qint64>{2, 3}));
    EXPECT_EQ(samity::memberCodeLabel(ms[1]), Localization::instance().t(u"ui_samity.member.code_pending"_s));

    // The static counter is shared by the calls of this lambda, so each account made in this test
    // gets its own id, across all the lists built from it.
    auto acct = [](qint64 member, double balance, QString status, std::optional<QDateTime> maturity = std::nullopt) {
        SamitySavingsAccount a;
        static qint64 next = 0;
        a.id = ++next;
        a.memberId = member;
        a.balance = balance;
        a.status = std::move(status);
        a.maturityDate = maturity;
        return a;
    };
    const std::vector<SamitySavingsAccount> as{acct(1, 100.125, u"active"_s), acct(2, 0, u"active"_s), acct(3, 70, u"closed"_s)};
    // Loan l1 is disbursed and counts; l2 is only approved, so its 99 must not appear in the
    // amount due.
    SamityLoan l1, l2;
    l1.memberId = 2;
    l1.status = u"disbursed"_s;
    l1.totalDue = 40;
    l2.memberId = 1;
    l2.status = u"approved"_s;
    l2.totalDue = 99;
    const std::vector<SamityLoan> ls{l1, l2};
    // The branch counts its own member and a member of its centre with no branch of its own.
    const auto b = samity::branchRollup(u"b-1"_s, {u"c-1"_s}, ms, as, ls);
    // Members 1 and 2 count, and only 1 is active. Savings are 100.125 + 0, rounded to 100.13, and
    // the 40 due is from the loan of member 2.
    EXPECT_EQ(b, (samity::SamityRollup{2, 1, 100.13, 40}));
    // Member 3 is inactive and the account with 70 is closed, so only the head count is not zero.
    EXPECT_EQ(samity::centerRollup(u"c-2"_s, ms, as, ls), (samity::SamityRollup{1, 0, 0, 0}));
    // The same figures whatever the ids: far apart (the members kept in a set), and with an
    // account of a member id beyond every member's.
    std::vector<SamityMember> far = ms;
    std::vector<SamitySavingsAccount> farAccounts = as;
    std::vector<SamityLoan> farLoans = ls;
    // Ids become 1,000,000, 2,000,000 and 3,000,000. The accounts and loans below are scaled the
    // same way, or they would lose their owners.
    for (SamityMember& m : far)
        m.id *= 1'000'000;
    for (SamitySavingsAccount& a : farAccounts)
        *a.memberId *= 1'000'000;
    for (SamityLoan& l : farLoans)
        *l.memberId *= 1'000'000;
    EXPECT_EQ(samity::branchRollup(u"b-1"_s, {u"c-1"_s}, far, farAccounts, farLoans), b);
    // And mixed: one member far off among near ones (flags for these, the set for that one).
    std::vector<SamityMember> mixed = ms;
    std::vector<SamitySavingsAccount> mixedAccounts = as;
    std::vector<SamityLoan> mixedLoans = ls;
    // Only member 2 is moved far off, along with its account and its loan, so near and far ids
    // have to work within one rollup.
    for (SamityMember& m : mixed)
        if (m.id == 2)
            m.id = 2'000'000;
    for (SamitySavingsAccount& a : mixedAccounts)
        if (*a.memberId == 2)
            a.memberId = 2'000'000;
    for (SamityLoan& l : mixedLoans)
        if (*l.memberId == 2)
            l.memberId = 2'000'000;
    EXPECT_EQ(samity::branchRollup(u"b-1"_s, {u"c-1"_s}, mixed, mixedAccounts, mixedLoans), b);
    // An active account whose owner 5000 is not among the members must add nothing, and its large
    // id must not be looked up beyond what the member ids cover.
    std::vector<SamitySavingsAccount> stray = as;
    stray.push_back(acct(5000, 1, u"active"_s));
    EXPECT_EQ(samity::branchRollup(u"b-1"_s, {u"c-1"_s}, ms, stray, ls), b);
    EXPECT_EQ(SamityProviders::samitySummary({}, {}, {}), SamityProviders::SamitySummary{});
    // Over the whole company: one active member, one disbursed loan, and savings from active
    // accounts only, so the closed 70 stays out.
    const auto sum = SamityProviders::samitySummary(ms, as, ls);
    EXPECT_EQ(sum.activeMembers, 1);
    EXPECT_EQ(sum.liveLoans, 1);
    EXPECT_DOUBLE_EQ(sum.savingsBalance, 100.13);

    const QDate today(2026, 3, 10);
    // Builds a moment at 15:00 in the business zone. The expected day counts are whole calendar
    // days, so the hour must not shift them.
    auto at = [](int m, int d) { return QDateTime(QDate(2026, m, d), QTime(15, 0), BusinessDay::zone()); };
    // Measured from 10 March, the active accounts mature in 0, 30, 31 and -9 days. Then come one
    // whose status is already matured and one without a maturity date, which belongs in none of
    // the lists below.
    const std::vector<SamitySavingsAccount> mat{acct(1, 10, u"active"_s, at(3, 10)), acct(1, 20, u"active"_s, at(4, 9)),
        acct(1, 30, u"active"_s, at(4, 10)), acct(1, 40, u"active"_s, at(3, 1)), acct(1, 50, u"matured"_s, at(3, 1)),
        acct(1, 60, u"active"_s)};
    auto days = [](const std::vector<samity::MaturityEntry>& v) {
        std::vector<int> out;
        for (const auto& e : v)
            out.push_back(e.days);
        return out;
    };
    // This bucket holds accounts that are still active but have reached their date, today
    // included, with the longest overdue first. It does not hold those whose status is matured.
    EXPECT_EQ(days(samity::maturityList(mat, samity::MaturityBucket::matured, today)), (std::vector<int>{-9, 0}));
    // 30 days ahead is still due soon; the account at 31 days is not.
    EXPECT_EQ(days(samity::maturityList(mat, samity::MaturityBucket::dueSoon, today)), (std::vector<int>{30}));
    // An account whose status is matured counts as settled, whatever its date. Its balance of 50
    // is the total checked below.
    const auto settled = samity::maturityList(mat, samity::MaturityBucket::settled, today);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_DOUBLE_EQ(samity::maturityTotal(mat, settled), 50);
    // A negative day count is shown as its size: -9 reads as 9 days ago.
    EXPECT_EQ(samity::maturityLabel(-9), Localization::instance().t(u"ui_samity.maturity.days_ago"_s, {{u"days"_s, u"9"_s}}));

    // A status without a text of its own is shown as the raw code, while an empty one becomes a
    // dash.
    EXPECT_EQ(samity::samityLabel(u"loan_status"_s, u"written_off"_s), u"written_off"_s);
    EXPECT_EQ(samity::samityLabel(u"loan_status"_s, {}), u"—"_s);
    EXPECT_EQ(samity::samityLabel(u"loan_status"_s, u"closed"_s), Localization::instance().t(u"ui_samity.enum.loan_status.closed"_s));
    // Meeting days are numbered from 0, which is Saturday. 7 is past the end of the week and gives
    // the same dash as no day at all.
    EXPECT_EQ(samity::meetingDayLabel(0), Localization::instance().t(u"ui_samity.enum.meeting_day.saturday"_s));
    EXPECT_EQ(samity::meetingDayLabel(7), u"—"_s);
    EXPECT_EQ(samity::meetingDayLabel(std::nullopt), u"—"_s);
}

// A keystroke's matches are the places of the very members the filter gives, in order,
// for every status and for texts that match all, some, none, or only across the case.
TEST(SamityRulesTest, SearchPlacesAreTheFilteredMembers)
{
    std::vector<SamityMember> ms;
    // The remainders spread the features unevenly: places 0, 3, 6 and 9 have the upper-case name,
    // 0, 4 and 8 have left, odd places have a code such as M-003, and 0, 5 and 10 have a mobile
    // number.
    for (int i = 0; i < 12; ++i) {
        SamityMember x;
        x.id = 100 + i;
        x.name = i % 3 ? u"Member %1"_s.arg(i) : u"RINA Begum %1"_s.arg(i);
        x.status = i % 4 ? u"active"_s : u"left"_s;
        if (i % 2)
            x.memberCode = u"M-%1"_s.arg(i, 3, 10, QChar(u'0'));
        if (i % 5 == 0)
            x.mobile = u"01711%1"_s.arg(i);
        ms.push_back(x);
    }
    // The index answers with places in this vector, so ms must keep its order and length for as
    // long as the places are used.
    const samity::MemberSearchIndex index(ms);
    using F = samity::MemberStatusFilter;
    for (const F status : {F::all, F::active, F::inactive})
        for (const QString& typed : {u""_s, u"  "_s, u"e"_s, u"rina"_s, u" BEGUM "_s, u"m-00"_s, u"0171"_s, u"nobody"_s}) {
            // The same query is answered as places and as members, and the ids must agree in order
            // as well as in content.
            std::vector<qint64> placed, filtered;
            for (const qsizetype i : index.matches(typed, status))
                placed.push_back(ms[size_t(i)].id);
            for (const SamityMember& x : index.filter(ms, typed, status))
                filtered.push_back(x.id);
            EXPECT_EQ(placed, filtered) << typed.toStdString() << " status " << int(status);
        }
    // Of the four named RINA, place 0 has left, which leaves 3, 6 and 9.
    EXPECT_EQ(index.matches(u"rina"_s, F::active).size(), 3u);
    EXPECT_TRUE(index.matches(u"nobody"_s, F::all).empty());
    // An empty text with no status filter gives back the whole list.
    EXPECT_EQ(index.matches({}, F::all).size(), ms.size());
}

// Failures of an action are reduced to one message for the user, in order of preference: the
// offline text when no answer came, the server's own message, then a text chosen by the status
// code.
TEST(SamityRulesTest, ServerFailuresGetOneReadyMessage)
{
    auto& l10n = Localization::instance();
    // Hands the error over as an exception_ptr, the form from() takes. The word approve is the
    // action named in the offline text.
    auto from = [](ApiError e) { return SamityException::from(std::make_exception_ptr(e), u"approve"_s).message(); };
    // Builds an error that did get an answer, so its status and body can be read, unlike the
    // connection and timeout errors below.
    auto answered = [](int status, QJsonObject body) {
        ApiResponse r;
        r.status = status;
        r.body = body;
        return ApiError(ApiError::Kind::BadResponse, u"bad"_s, r);
    };
    EXPECT_EQ(from(ApiError(ApiError::Kind::ConnectionError, u"x"_s)), l10n.t(u"ui_samity.error.offline_action"_s, {{u"action"_s, u"approve"_s}}));
    // A receive timeout is treated like having no connection, since in both cases no answer
    // arrived.
    EXPECT_EQ(from(ApiError(ApiError::Kind::ReceiveTimeout, u"x"_s)), l10n.t(u"ui_samity.error.offline_action"_s, {{u"action"_s, u"approve"_s}}));
    // A message field in the body is shown as it stands, ahead of the text for the status.
    EXPECT_EQ(from(answered(422, {{u"message"_s, u"Loan already approved"_s}})), u"Loan already approved"_s);
    EXPECT_EQ(from(answered(403, {})), l10n.t(u"ui_samity.error.no_permission"_s));
    // The error field is not shown to the user; the general text gives the status code instead.
    EXPECT_EQ(from(answered(500, {{u"error"_s, u"x"_s}})), l10n.t(u"ui_samity.error.request_failed"_s, {{u"code"_s, u"500"_s}}));
    // An empty message counts as none, so the user still gets the permission text and not a blank.
    EXPECT_EQ(from(answered(403, {{u"message"_s, u""_s}})), l10n.t(u"ui_samity.error.no_permission"_s));
}

// The check returns the message to show under an amount box, or an empty string when the text is
// acceptable.
TEST(SamityRulesTest, AmountBoxesReadTypedNumbersAndRefuseWhatIsNone)
{
    auto& l10n = Localization::instance();
    const QString invalid = l10n.t(u"ui_samity.form.invalid_number"_s);
    // An empty expected text means the input is accepted. Without a max there is no upper limit.
    struct Case {
        const char16_t* text;
        bool optional;
        std::optional<double> max;
        QString expected;
    };
    // An optional box accepts an empty text or zero, but still refuses a negative number. Text
    // such as inf and 1e5 is refused although a general number parser would read it. The limit
    // itself is allowed: 500 passes and 500.01 does not.
    const std::vector<Case> cases{
        {u"", true, std::nullopt, {}},
        {u"0", true, std::nullopt, {}},
        {u"", false, std::nullopt, l10n.t(u"ui_samity.form.enter"_s, {{u"label"_s, u"Amount"_s}})},
        {u"0.00", false, std::nullopt, l10n.t(u"ui_samity.form.gt_zero"_s)},
        {u"-5", true, std::nullopt, l10n.t(u"ui_samity.form.not_negative"_s)},
        {u"abc", true, std::nullopt, invalid},
        {u"inf", false, std::nullopt, invalid},
        {u"1e5", false, std::nullopt, invalid},
        {u"  250  ", false, std::nullopt, {}},
        {u"২৫০", false, std::nullopt, {}}, // Bengali digits are numbers too
        {u"500", false, 500.0, {}},
        {u"500.01", false, 500.0, l10n.t(u"ui_samity.form.max"_s, {{u"max"_s, Fmt::money(500)}})},
    };
    for (const Case& k : cases)
        EXPECT_EQ(samityAmountError(QString::fromUtf16(k.text), u"Amount"_s, k.optional, k.max), k.expected)
            << QString::fromUtf16(k.text).toStdString();
    // A caller's own text takes the place of the standard message when the amount is over the
    // limit.
    EXPECT_EQ(samityAmountError(u"600"_s, u"Amount"_s, false, 500.0, u"at most the balance"_s), u"at most the balance"_s);
}

} // namespace samity_data_test
} // namespace brovan
