/*
 * Drives the member list, profile, loan page and collection controllers directly, with no view,
 * over a database that each test fills itself. The fixture hands its database to the slot the
 * providers read and keeps a plain pointer for seeding and checking. A test writes rows, gives a
 * controller an id or filter, and spins the event loop until the lists arrive, because nothing is
 * loaded at the moment of the call. Results are then compared as display text built through Fmt,
 * samityLabel and Localization, and after a collection also as stored columns. Language and money
 * decimals are process-wide, so tests that change them must put them back.
 */
#include "core/database/database_provider.h"
#include "core/database/generated/samity.g.h"
#include "core/l10n/localization.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_test_env.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/samity/data/samity_rules.h"
#include "features/samity/providers/samity_collect_controller.h"
#include "features/samity/providers/samity_loan_detail_controller.h"
#include "features/samity/providers/samity_member_list_controller.h"
#include "features/samity/providers/samity_providers.h"
#include "support/language_scope.h"

#include <QElapsedTimer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace samity_member_screens_test {

using test::wait;

// The providers read the process-wide database: the fixture's file becomes it.
class SamityMemberScreens : public test::SyncTest {
protected:
    // The base must run first, since `db` is used right after it. The language is shared by the
    // whole process, so it is set here rather than taken from whichever test ran before.
    void SetUp() override
    {
        SyncTest::SetUp();
        Localization::instance().setLanguage(u"en"_s);
        // The pointer has to be read before the move on the next line, which gives the ownership
        // away.
        database = db.get();
        setDatabaseForTests(std::move(db));
    }
    // Takes things down from the user inwards: the running sync, the sync state, the service, then
    // the database, and the base last. Moving the database up would pull it from under a sync
    // started by a collection.
    void TearDown() override
    {
        // A collection starts a sync: it ends before its database does.
        test::spinUntil([] { return !syncControllerProvider().isSyncing(); });
        resetSyncForTests();
        service.reset();
        // A short turn of the event loop gives events already queued a chance to run while the
        // database is still in place.
        test::spinFor(10);
        resetDatabaseForTests();
        SyncTest::TearDown();
    }
    // Inserts one member and blocks until the job has run, then returns the local row id. The
    // defaults leave code, centre and mobile null, which the screens treat differently from an
    // empty text. The job copies its captures, so it does not lean on the caller's arguments
    // staying alive.
    qint64 member(const QString& name, std::optional<QString> code, const QString& status = u"active"_s,
        std::optional<QString> centre = std::nullopt, std::optional<QString> mobile = std::nullopt)
    {
        return wait(database->run([=](DbConnection& c) {
            SamityMembersCompanion row = SamityMembersCompanion::insert(name);
            row.memberCode = code;
            row.status = status;
            row.centerRemoteId = centre;
            row.mobile = mobile;
            return c.insert(row);
        }));
    }
    // A disbursed loan of 3000 owing `due`, with its instalments (number, amount, grace),
    // all unpaid, the first due on 2 March 2026.
    qint64 disbursedLoan(qint64 who, const QString& loanNo, double due, std::vector<std::tuple<int, double, bool>> instalments)
    {
        // The loan and its instalments go in within one job, because each instalment needs the id
        // that the loan's insert returns.
        return wait(database->run([=](DbConnection& c) {
            SamityLoansCompanion l;
            l.memberId = std::optional<qint64>(who);
            l.loanNo = std::optional<QString>(loanNo);
            l.status = u"disbursed"_s;
            l.principal = 3000;
            l.totalDue = due;
            // Payable equals due, so the loan starts with nothing collected.
            l.totalPayable = due;
            const qint64 id = c.insert(l);
            for (const auto& [no, amount, grace] : instalments) {
                SamityLoanInstallmentsCompanion i;
                i.loanId = std::optional<qint64>(id);
                i.installmentNo = no;
                i.amount = amount;
                i.status = u"pending"_s;
                i.isGracePeriod = grace;
                // The day of the month is 1 + number: the grace instalment 0 falls on 1 March,
                // number 1 on 2 March. Numbers above 30 would pass the end of March and give an
                // invalid date.
                i.dueDate = QDateTime(QDate(2026, 3, 1 + no), QTime(0, 0));
                c.insert(i);
            }
            return id;
        }));
    }
    // Members refer to a centre by its remote id, not by its local row id, so the row id is not
    // returned.
    void centre(const QString& remoteId, const QString& name)
    {
        wait(database->run([=](DbConnection& c) {
            SamityCentersCompanion row = SamityCentersCompanion::insert(name);
            row.remoteId = std::optional<QString>(remoteId);
            c.insert(row);
        }));
    }
    // Keeps the order of the rows, so a comparison of these lists checks the sorting as well as
    // the content.
    static QStringList names(const SamityMemberListController& ctl)
    {
        QStringList out;
        for (const QVariant& v : ctl.rows())
            out << v.toMap().value(u"name"_s).toString();
        return out;
    }
    // Does not own the database: after SetUp it belongs to the provider slot, and the pointer is
    // good until TearDown resets that slot.
    AppDatabase* database = nullptr;
};

// The chips (inactive holds "left" too), the search over name, code, mobile and NID
// agreeing with the shared member filter, the subtitle's parts, and the selection kept
// while the search hides it.
TEST_F(SamityMemberScreens, MemberListChipsSearchAndSelection)
{
    centre(u"c-1"_s, u"Padma"_s);
    // Three members cover three statuses and three centre cases: Rahima's centre is stored,
    // Karim's c-404 has no row, and Salma has none at all. Only Rahima has a mobile, which the
    // search for 0171 needs.
    const qint64 rahima = member(u"Rahima"_s, u"M-1"_s, u"active"_s, u"c-1"_s, u"01711"_s);
    member(u"Karim"_s, std::nullopt, u"inactive"_s, u"c-404"_s);
    member(u"Salma"_s, u"M-3"_s, u"left"_s);

    SamityMemberListController ctl;
    // The centres' list arrives on its own: the rows are made again with it.
    ASSERT_TRUE(test::spinUntil([&] {
        return ctl.count() == 3 && ctl.rows().front().toMap().value(u"subtitle"_s).toString().contains(u"Padma"_s);
    }));
    // Keyed by name, so the subtitles can be checked without assuming an order of the rows.
    QHash<QString, QString> subtitle;
    for (const QVariant& v : ctl.rows())
        subtitle.insert(v.toMap().value(u"name"_s).toString(), v.toMap().value(u"subtitle"_s).toString());
    EXPECT_EQ(subtitle.value(u"Rahima"_s), u"M-1 · Padma"_s);
    // No code yet, and a centre not on this device: no centre part, no separator.
    EXPECT_EQ(subtitle.value(u"Karim"_s), Localization::instance().t(u"ui_samity.member.code_pending"_s));

    ctl.setStatusFilter(u"inactive"_s);
    // Karim (inactive) and Salma (left) make the two; Rahima is active.
    EXPECT_EQ(names(ctl).size(), 2);
    EXPECT_FALSE(names(ctl).contains(u"Rahima"_s));
    ctl.setStatusFilter(u"inactive"_s); // the chosen chip again keeps it
    EXPECT_EQ(ctl.statusFilter(), u"inactive"_s);
    ctl.setStatusFilter(u"active"_s);
    EXPECT_EQ(names(ctl), QStringList{u"Rahima"_s});
    ctl.setStatusFilter(u"all"_s);

    // The expected names are worked out by the shared filter from the very list the controller
    // reads. The typed text is passed on raw to both, so trimming and letter case have to be
    // handled alike on each side.
    const auto* stream = SamityProviders::samityMembersStreamProvider();
    const struct {
        QString search;
        samity::MemberStatusFilter filter;
        QString chip;
    } cases[] = {{u"  RAH "_s, samity::MemberStatusFilter::all, u"all"_s},
        {u"m-"_s, samity::MemberStatusFilter::inactive, u"inactive"_s}, {u"0171"_s, samity::MemberStatusFilter::all, u"all"_s},
        {u"nobody"_s, samity::MemberStatusFilter::all, u"all"_s}, {QString(), samity::MemberStatusFilter::active, u"active"_s}};
    for (const auto& c : cases) {
        // Chip and search both stay set in the controller between rounds, so each case sets the
        // two of them. In the second case "m-" alone would also fit Rahima's M-1, and it is the
        // inactive chip that keeps her out.
        ctl.setStatusFilter(c.chip);
        ctl.setSearchText(c.search);
        QStringList expected;
        for (const SamityMember& m : samity::filterMembers(stream->value(), c.search, c.filter))
            expected << m.name;
        EXPECT_EQ(names(ctl), expected) << qPrintable(c.search);
    }

    // The last case left the active chip on, which would hide Salma for a second reason; back to
    // all, the search alone hides Rahima while her id stays selected.
    ctl.setStatusFilter(u"all"_s);
    ctl.setSelectedId(rahima);
    ctl.setSearchText(u"Salma"_s);
    EXPECT_EQ(ctl.selectedId(), rahima);
    ctl.setSearchText(u"nobody"_s);
    EXPECT_EQ(ctl.count(), 0);

    // The list follows the database.
    member(u"Nasrin"_s, u"M-9"_s);
    // Nasrin was added while the search for "nobody" still hid everyone. Clearing it must bring up
    // the three first members and her, four in all.
    ctl.setSearchText(QString());
    ASSERT_TRUE(test::spinUntil([&] { return ctl.count() == 4; }));
}

// The profile: the summary counts active accounts and disbursed loans only, while the
// loans' header counts all; the info rows' rules; the ten newest transactions with a
// minus sign before a withdrawal; loan tones; a member deleted by a sync is gone.
TEST_F(SamityMemberScreens, MemberDetailSummaryRowsAndGone)
{
    centre(u"c-1"_s, u"Padma"_s);
    // One job writes the whole profile, so the controller never sees a half-filled one. The member
    // gets no mobile (null), an empty address and an empty nominee relation, because the info rows
    // treat a missing value and an empty one differently.
    const qint64 id = wait(database->run([](DbConnection& c) {
        SamityMembersCompanion row = SamityMembersCompanion::insert(u"Rahima"_s);
        row.memberCode = std::optional<QString>(u"M-1"_s);
        row.centerRemoteId = std::optional<QString>(u"c-1"_s);
        row.memberType = u"share"_s;
        row.nomineeName = std::optional<QString>(u"Karim"_s);
        row.nomineeRelation = std::optional<QString>(QString());
        row.address = std::optional<QString>(QString());
        // A share of zero is stored on purpose: the info rows must leave the share line out for
        // it.
        row.shareAmount = 0.0;
        const qint64 m = c.insert(row);
        auto account = [&](double balance, const QString& status) {
            SamitySavingsAccountsCompanion a;
            a.memberId = std::optional<qint64>(m);
            a.balance = balance;
            a.status = status;
            return c.insert(a);
        };
        // 1000.005 has no exact binary form and is held slightly below the half paisa, yet 1000.01
        // is expected on screen. A plain rounding of the stored double would give 1000.00.
        const qint64 a1 = account(1000.005, u"active"_s);
        account(500, u"closed"_s);
        const QDateTime base(QDate(2026, 3, 1), QTime(10, 0));
        // Twelve transactions a day apart, with amounts from 100 to 111; even numbers are
        // deposits, odd ones withdrawals. Ten are shown, so 100 and 101 fall off the end.
        for (int i = 0; i < 12; ++i) {
            SamitySavingsTransactionsCompanion t;
            t.accountId = std::optional<qint64>(a1);
            t.memberId = std::optional<qint64>(m);
            t.txnType = i % 2 ? u"withdraw"_s : u"deposit"_s;
            t.amount = 100.0 + i;
            t.txnDate = base.addDays(i);
            c.insert(t);
        }
        // One loan for each status, since every status has its tone. The pending one carries a due
        // of 900, which would show up in the total if anything but disbursed loans were added.
        const struct {
            const char16_t* status;
            double due;
        } loans[] = {{u"disbursed", 2000.10}, {u"pending", 900}, {u"closed", 0}, {u"rejected", 0}, {u"approved", 0}};
        for (const auto& l : loans) {
            SamityLoansCompanion row;
            row.memberId = std::optional<qint64>(m);
            row.status = QString::fromUtf16(l.status);
            row.principal = 10000;
            row.term = 12;
            row.totalDue = l.due;
            c.insert(row);
        }
        return m;
    }));

    SamityMemberDetailController ctl;
    // The id starts the loading. Both lists are awaited at full length, as the figures below are
    // only meaningful once the rows behind them are there.
    ctl.setMemberId(id);
    ASSERT_TRUE(test::spinUntil([&] { return ctl.recent().size() == 10 && ctl.loans().size() == 5; }))
        << ctl.recent().size() << " " << ctl.loans().size() << " " << ctl.accounts().size() << " " << ctl.loading();
    const QVariantMap m = ctl.member();
    EXPECT_EQ(m.value(u"summaryLine"_s).toString(),
        u"M-1 · "_s + samity::samityLabel(u"member_type"_s, u"share"_s) + u" · Padma"_s);
    // The closed account's 500 stays out, so the active balance stands alone. In the same way the
    // loan due is 2000.10, without the pending 900.
    EXPECT_EQ(m.value(u"savings"_s).toString(), Fmt::money(1000.01));
    EXPECT_EQ(m.value(u"loanDue"_s).toString(), Fmt::money(2000.10));
    EXPECT_EQ(m.value(u"loanCount"_s).toInt(), 5);
    // The member was inserted without a remote id.
    EXPECT_FALSE(m.value(u"hasRemote"_s).toBool());

    QHash<QString, QString> info;
    for (const QVariant& v : ctl.infoRows())
        info.insert(v.toMap().value(u"label"_s).toString(), v.toMap().value(u"value"_s).toString());
    auto t = [](const char16_t* k) { return Localization::instance().t(QString::fromUtf16(k)); };
    // A null mobile is shown as a dash.
    EXPECT_EQ(info.value(t(u"ui_samity.common.mobile")), u"—"_s);
    EXPECT_EQ(info.value(t(u"ui_samity.add_member.address")), QString()); // empty, not absent
    EXPECT_FALSE(info.contains(t(u"ui_samity.member_detail.share")));
    EXPECT_EQ(info.value(t(u"ui_samity.add_member.nominee")), u"Karim"_s);

    // Newest first: day 11 (a withdrawal) leads, day 2 is the last shown.
    const QVariantMap first = ctl.recent().front().toMap();
    // The sign is U+2212, the typographic minus, and not the ASCII hyphen. A withdrawal built with
    // "-" would fail here.
    EXPECT_EQ(first.value(u"amount"_s).toString(), QString(QChar(0x2212)) + Fmt::money(111));
    EXPECT_EQ(ctl.recent().back().toMap().value(u"amount"_s).toString(), u"+"_s + Fmt::money(102));

    // Tones are sorted before they are compared, so the order of the loans does not matter. Empty
    // due texts are skipped, which leaves one entry: the pending loan has a due of 900 in its row
    // but must not show it.
    QStringList tones, dues;
    for (const QVariant& v : ctl.loans()) {
        tones << v.toMap().value(u"tone"_s).toString();
        if (!v.toMap().value(u"dueText"_s).toString().isEmpty())
            dues << v.toMap().value(u"dueText"_s).toString();
    }
    tones.sort();
    EXPECT_EQ(tones, (QStringList{u"destructive"_s, u"primary"_s, u"success"_s, u"warning"_s, u"warning"_s}));
    EXPECT_EQ(dues, QStringList{Fmt::money(2000.10)});

    // Deleted by a sync: the profile says so.
    wait(database->run([id](DbConnection& c) {
        // Rows that point at the member are removed before the member, so no step leaves a child
        // without its parent. The open controller has to notice this by itself, as its id is not
        // set again.
        c.execute(u"DELETE FROM samity_loans WHERE member_id = ?"_s, {id});
        c.execute(u"DELETE FROM samity_savings_transactions"_s);
        c.execute(u"DELETE FROM samity_savings_accounts WHERE member_id = ?"_s, {id});
        c.execute(u"DELETE FROM samity_members WHERE id = ?"_s, {id});
    }));
    ASSERT_TRUE(test::spinUntil([&] { return ctl.gone(); }));
    EXPECT_TRUE(ctl.member().isEmpty());
}

// The suggestion: the first unpaid instalment by number, grace ones never, its open
// part capped at the due; a collection above the due and a penalty that is no number
// refused under their fields; the whole due accepted, which closes the loan.
TEST_F(SamityMemberScreens, CollectSuggestsTheNextInstalmentAndClosesAtTheDue)
{
    const qint64 who = member(u"Rahima"_s, u"M-1"_s);
    // Like disbursedLoan, but the loan status and each instalment's paid amount, status and grace
    // flag can vary. Payable is fixed at 3000 whatever the due is.
    auto loanWith = [&](double due, const QString& status, std::vector<std::tuple<int, double, double, QString, bool>> rows) {
        return wait(database->run([=](DbConnection& c) {
            SamityLoansCompanion l;
            l.memberId = std::optional<qint64>(who);
            l.loanNo = std::optional<QString>(u"LN-1"_s);
            l.status = status;
            l.principal = 3000;
            l.totalDue = due;
            l.totalPayable = 3000;
            const qint64 id = c.insert(l);
            for (const auto& [no, amount, paid, st, grace] : rows) {
                SamityLoanInstallmentsCompanion i;
                i.loanId = std::optional<qint64>(id);
                i.installmentNo = no;
                i.amount = amount;
                i.paidAmount = paid;
                i.status = st;
                i.isGracePeriod = grace;
                i.dueDate = QDateTime(QDate(2026, 3, 1 + no), QTime(0, 0));
                c.insert(i);
            }
            return id;
        }));
    };
    // Out of order on purpose; the grace instalment 0 is unpaid but never offered.
    const qint64 a = loanWith(1600, u"disbursed"_s,
        {{3, 1000, 0, u"pending"_s, false}, {0, 500, 0, u"pending"_s, true}, {1, 1000, 1000, u"paid"_s, false},
            {2, 1000, 400, u"partial"_s, false}});
    // An instalment of 1000 on a loan owing just 250, for the cap. The next two loans have no
    // instalments at all: one disbursed, one still pending.
    const qint64 capped = loanWith(250, u"disbursed"_s, {{1, 1000, 0, u"pending"_s, false}});
    const qint64 none = loanWith(500, u"disbursed"_s, {});
    const qint64 pending = loanWith(0, u"pending"_s, {});

    SamityCollectController ctl;
    ctl.setLoanId(a);
    ASSERT_TRUE(test::spinUntil([&] { return ctl.state() == u"form"_s && !ctl.suggestion().isEmpty(); }));
    // Number 0 is a grace one, 1 is paid and 3 comes later, so 2 is offered although it was
    // inserted last. Its open part is 1000 - 400 = 600, which is below the due of 1600 and so not
    // capped.
    EXPECT_EQ(ctl.suggestion().value(u"no"_s).toInt(), 2);
    EXPECT_EQ(ctl.suggestion().value(u"fill"_s).toString(), Fmt::amount(600)) << "the page's digits";

    SamityCollectController cap;
    cap.setLoanId(capped);
    ASSERT_TRUE(test::spinUntil([&] { return !cap.suggestion().isEmpty(); }));
    EXPECT_EQ(cap.suggestion().value(u"fill"_s).toString(), Fmt::amount(250));
    // The text offered to the user must survive the parser that reads typed amounts, since it is
    // handed back as typed.
    EXPECT_EQ(readTypedNumber(cap.suggestion().value(u"fill"_s).toString()), 250) << "read back as typed";

    SamityCollectController bare;
    bare.setLoanId(none);
    ASSERT_TRUE(test::spinUntil([&] { return bare.state() == u"form"_s; }));
    // That nothing appears cannot be waited for as a condition. The loan is loaded by now, and
    // this extra time would let a late suggestion show itself.
    test::spinFor(50);
    EXPECT_TRUE(bare.suggestion().isEmpty());

    SamityCollectController closedOff;
    closedOff.setLoanId(pending);
    ASSERT_TRUE(test::spinUntil([&] { return closedOff.state() == u"not_disbursed"_s; }));

    const QDateTime now = QDateTime::currentDateTime();
    // One paisa above the due of 1600, the smallest amount that must be refused.
    EXPECT_FALSE(wait(ctl.collectAsync(u"1600.01"_s, QString(), now, QString())));
    EXPECT_FALSE(ctl.amountError().isEmpty());
    // The amount is good this time, so its message from the attempt before has to be gone while
    // the penalty gets one.
    EXPECT_FALSE(wait(ctl.collectAsync(u"100"_s, u"abc"_s, now, QString())));
    EXPECT_TRUE(ctl.amountError().isEmpty());
    EXPECT_FALSE(ctl.penaltyError().isEmpty());
    // Bengali digits through the shared parser; an empty penalty is 0.
    ASSERT_TRUE(wait(ctl.collectAsync(u"১৬০০"_s, QString(), now, u"  "_s)));
    // Read from the tables and not from the controller. A count of one collection also shows that
    // the two refused attempts stored nothing.
    const auto stored = wait(database->run([a](DbConnection& c) {
        const SqlRow r = c.query(u"SELECT status, total_due FROM samity_loans WHERE id = ?"_s, {a}).front();
        const qint64 queued = c.query(u"SELECT COUNT(*) AS n FROM samity_loan_collections WHERE loan_id = ?"_s, {a})
                                  .front().value(u"n"_s).toLongLong();
        return std::make_tuple(r.value(u"status"_s).toString(), r.value(u"total_due"_s).toDouble(), queued);
    }));
    EXPECT_EQ(std::get<0>(stored), u"closed"_s);
    EXPECT_DOUBLE_EQ(std::get<1>(stored), 0);
    EXPECT_EQ(std::get<2>(stored), 1);
    // The form that took the last payment is still open. It follows the loan and leaves the form
    // state, because a closed loan is no longer a disbursed one.
    ASSERT_TRUE(test::spinUntil([&] { return ctl.state() == u"not_disbursed"_s; }));
}

// A collection pays the schedule in order at once: the loan's page reads instalment 1
// paid and the next one part paid, and the next suggestion is what is left of it; a
// grace instalment is never paid by a collection.
TEST_F(SamityMemberScreens, ACollectionShowsItsInstalmentsPaidAtOnce)
{
    const qint64 who = member(u"Rahima"_s, u"M-1"_s);
    // Three instalments of 1120 make up the 3360 due; the grace one, number 0, has no amount.
    const qint64 loan = disbursedLoan(who, u"LN-2"_s, 3360, {{0, 0, true}, {1, 1120, false}, {2, 1120, false}, {3, 1120, false}});
    // Both controllers are opened before the collection is made, so the loan page has to pick up
    // the change by itself and not through a fresh load.
    SamityLoanDetailController detail;
    detail.setLoanId(loan);
    SamityCollectController collect;
    collect.setLoanId(loan);
    ASSERT_TRUE(test::spinUntil([&] { return collect.state() == u"form"_s && !collect.suggestion().isEmpty(); }));
    EXPECT_EQ(collect.suggestion().value(u"fill"_s).toString(), Fmt::amount(1120));
    // 1420 pays number 1 in full (1120) and puts the other 300 on number 2, which leaves 1120 -
    // 300 = 820 of it open.
    ASSERT_TRUE(wait(collect.collectAsync(Fmt::amount(1120 + 300), QString(), QDateTime::currentDateTime(), QString())));

    // Here the row index equals the instalment number, as the numbers run from 0 to 3. Before the
    // list has arrived `value` gives an invalid variant and so an empty map, which lets the wait
    // below ask safely.
    const auto statusOf = [&](int row) { return detail.installments().value(row).toMap(); };
    ASSERT_TRUE(test::spinUntil([&] { return detail.installments().size() == 4 && statusOf(1).value(u"tone"_s) == u"success"_s; }));
    EXPECT_EQ(statusOf(1).value(u"statusLabel"_s), samity::samityLabel(u"installment_status"_s, u"paid"_s));
    EXPECT_EQ(statusOf(2).value(u"statusLabel"_s), samity::samityLabel(u"installment_status"_s, u"partial"_s));
    EXPECT_EQ(statusOf(2).value(u"paidText"_s).toString().contains(Fmt::money(300)), true) << statusOf(2).value(u"paidText"_s).toString().toStdString();
    EXPECT_EQ(statusOf(3).value(u"statusLabel"_s), samity::samityLabel(u"installment_status"_s, u"pending"_s));
    EXPECT_EQ(statusOf(0).value(u"statusLabel"_s), samity::samityLabel(u"installment_status"_s, u"pending"_s)) << "grace: never paid";
    ASSERT_TRUE(test::spinUntil([&] { return collect.suggestion().value(u"no"_s).toInt() == 2; }));
    EXPECT_EQ(collect.suggestion().value(u"fill"_s).toString(), Fmt::amount(820));
}

// A shop that shows money in whole taka still collects what the instalment is: the
// amount a tap on the suggestion writes keeps its paisa (in the page's digits), so the
// collection pays the instalment exactly, neither 33 paisa short nor 17 paisa over.
TEST_F(SamityMemberScreens, TheSuggestedAmountKeepsItsPaisaWhenMoneyShowsWhole)
{
    const qint64 who = member(u"Rahima"_s, u"M-1"_s);
    // The odd paisa sits on the first instalment: 1033.34 + 1033.33 + 1033.33 = 3100. The first
    // one is therefore the amount that whole-taka rounding would change.
    const qint64 loan = disbursedLoan(who, u"LN-3"_s, 3100, {{1, 1033.34, false}, {2, 1033.33, false}, {3, 1033.33, false}});
    Fmt::setMoneyDecimals(0);
    // A failed ASSERT returns from the test at once, so the decimals are put back by a destructor.
    // Without it later tests would format money with no decimals.
    struct Restore {
        ~Restore() { Fmt::setMoneyDecimals(2); }
    } restore;
    for (const char16_t* language : {u"en", u"bn"}) {
        SCOPED_TRACE(QString::fromUtf16(language).toStdString());
        // Declared before the controller, so the controller is destroyed first and lives wholly
        // within this language.
        test::LanguageScope scope{QString::fromUtf16(language)};
        SamityCollectController collect;
        collect.setLoanId(loan);
        ASSERT_TRUE(test::spinUntil([&] { return collect.state() == u"form"_s && !collect.suggestion().isEmpty(); }));
        const QString fill = collect.suggestion().value(u"fill"_s).toString();
        EXPECT_EQ(readTypedNumber(fill), 1033.34) << qPrintable(fill);
        // latinDigits leaves a text alone when it holds Latin digits already. The two sides must
        // agree: unchanged for English, changed for Bengali.
        EXPECT_EQ(Fmt::latinDigits(fill) == fill, QString::fromUtf16(language) == u"en"_s) << "the page's digits";
    }
    SamityCollectController collect;
    collect.setLoanId(loan);
    ASSERT_TRUE(test::spinUntil([&] { return collect.state() == u"form"_s && !collect.suggestion().isEmpty(); }));
    // The suggestion's own text goes back in as the typed amount, as a tap on it does.
    ASSERT_TRUE(wait(collect.collectAsync(collect.suggestion().value(u"fill"_s).toString(), QString(),
        QDateTime::currentDateTime(), QString())));
    const double left = wait(database->run([loan](DbConnection& c) {
        return c.query(u"SELECT total_due FROM samity_loans WHERE id = ?"_s, {loan}).front().value(u"total_due"_s).toDouble();
    }));
    // 2066.66 is left. A small tolerance is needed because the paisa have no exact binary form.
    EXPECT_NEAR(left, 3100 - 1033.34, 1e-9);
}

} // namespace samity_member_screens_test
} // namespace brovan
