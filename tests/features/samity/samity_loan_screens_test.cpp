// The loan screens' controllers against the stand-in on a real encrypted file: an
// application made offline with its estimate, the server's decisions with their
// messages and the sync that brings the schedule, collections up to the close, and the
// detail's rows.
#include "samity_test_env.h"

#include "core/access/session_profile.h"
#include "core/utils/business_day.h"
#include "core/access/session_profile_store.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/domain/installment_engine.h"
#include "core/l10n/localization.h"
#include "core/network/api_config.h"
#include "core/network/money_write.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/fmt.h"
#include "features/samity/data/samity_catalog.h"
#include "features/samity/providers/samity_apply_loan_controller.h"
#include "features/samity/providers/samity_collect_controller.h"
#include "features/samity/providers/samity_controllers.h"
#include "features/samity/providers/samity_loan_detail_controller.h"
#include "features/samity/providers/samity_loan_list_controller.h"
#include "features/samity/providers/samity_member_list_controller.h"
#include "features/samity/providers/samity_providers.h"
#include "platform/platform.h"
#include "support/qml_harness.h"
#include "support/stand_in_faults.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace samity_loan_screens_test {

using test::spinFor;
using test::spinUntil;
using test::wait;

QString tr(const QString& key, const QVariantMap& args = {}) { return Localization::instance().t(key, args); }

class SamityLoanScreens : public test::SamityTest {
protected:
    void SetUp() override
    {
        SamityTest::SetUp();
        Localization::instance().setLanguage(u"en"_s);
    }
    void TearDown() override
    {
        // A save or an action starts a sync: it ends before its database does.
        ApiConfig::setServerUrl(server.baseUrl());
        spinUntil([] { return !syncControllerProvider().isSyncing(); });
        resetSyncForTests();
        // A profile a test granted keys through goes with it.
        SessionProfileStore::resetForTests();
        SamityTest::TearDown();
    }
    // Every notice a controller shows, in order.
    QStringList& notices(FormController& ctl)
    {
        QObject::connect(&ctl, &FormController::notice, &ctl, [this](const QString& text, const QString&) { shown << text; });
        return shown;
    }
    void offline() { ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s); }
    void online() { ApiConfig::setServerUrl(server.baseUrl()); }
    // A member and a loan application the server knows (numbered, pending).
    qint64 serverLoan(qint64 member, double principal, qint64 term)
    {
        SamityLoanInput in;
        in.memberId = member;
        in.principal = principal;
        in.interestRate = 2;
        in.term = term;
        in.applicationDate = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        const qint64 id = wait(loans().applyForLoan(in));
        pushAll();
        pullAll();
        return id;
    }
    QString status(qint64 loan) { return value(u"SELECT status FROM samity_loans WHERE id = ?"_s, {loan}).toString(); }
    QStringList shown;
};

// The estimate's figures for a table of typed texts, straight from the schedule engine:
// the standard 10,000 at 2 % for 12 months (1,033.34, last row 1,033.26), with grace, one
// month, and the cases that show no estimate at all.
TEST_F(SamityLoanScreens, TheEstimateFollowsTheTypedFigures)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0));
    struct Case {
        const char* what;
        QString principal, rate, term, grace, method, type;
        double each, last, interest, payable; // each < 0: no estimate
    } cases[] = {
        {"10,000 at 2 % for 12 months", u"10000"_s, u"2"_s, u"12"_s, u"0"_s, u"flat"_s, u"monthly"_s, 1033.34, 1033.26, 2400, 12400},
        {"two grace months", u"10000"_s, u"2"_s, u"12"_s, u"2"_s, u"flat"_s, u"monthly"_s, 1200, 1200, 2000, 12000},
        {"one month", u"5000"_s, u"3"_s, u"1"_s, u"0"_s, u"flat"_s, u"monthly"_s, 5150, 5150, 150, 5150},
        {"blank rate and grace", u" 10000 "_s, u""_s, u"12"_s, u""_s, u"flat"_s, u"monthly"_s, 833.34, 833.26, 0, 10000},
        {"Bengali digits", u"১০০০০"_s, u"২"_s, u"১২"_s, u"০"_s, u"flat"_s, u"monthly"_s, 1033.34, 1033.26, 2400, 12400},
        {"reducing", u"10000"_s, u"2"_s, u"12"_s, u"0"_s, u"reducing"_s, u"monthly"_s, -1, 0, 0, 0},
        {"weekly", u"10000"_s, u"2"_s, u"12"_s, u"0"_s, u"flat"_s, u"weekly"_s, -1, 0, 0, 0},
        {"grace equal to the term", u"10000"_s, u"2"_s, u"12"_s, u"12"_s, u"flat"_s, u"monthly"_s, -1, 0, 0, 0},
        {"no principal", u""_s, u"2"_s, u"12"_s, u"0"_s, u"flat"_s, u"monthly"_s, -1, 0, 0, 0},
        {"a term that is no whole number", u"10000"_s, u"2"_s, u"1.5"_s, u"0"_s, u"flat"_s, u"monthly"_s, -1, 0, 0, 0},
        {"a rate that is no number", u"10000"_s, u"2x"_s, u"12"_s, u"0"_s, u"flat"_s, u"monthly"_s, -1, 0, 0, 0},
        // The term is bounded: the estimate is built on every keystroke.
        {"the longest term", u"100000"_s, u"0"_s, u"1000"_s, u"0"_s, u"flat"_s, u"monthly"_s, 100, 100, 0, 100000},
        {"a term beyond it", u"100000"_s, u"0"_s, u"1001"_s, u"0"_s, u"flat"_s, u"monthly"_s, -1, 0, 0, 0},
        {"a term of 999999", u"100000"_s, u"2"_s, u"999999"_s, u"0"_s, u"flat"_s, u"monthly"_s, -1, 0, 0, 0},
    };
    SamityApplyLoanController ctl;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = SamityApplyLoanController::preview(c.principal, c.rate, c.term, c.grace, c.method, c.type, start);
        const QVariantMap shown = ctl.estimate(c.principal, c.rate, c.term, c.grace, c.method, c.type, start);
        if (c.each < 0) {
            EXPECT_FALSE(s.has_value());
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_TRUE(s.has_value());
        EXPECT_DOUBLE_EQ(s->instalmentAmount, c.each);
        EXPECT_DOUBLE_EQ(s->rows.last().amount, c.last);
        EXPECT_DOUBLE_EQ(s->totalInterest, c.interest);
        EXPECT_DOUBLE_EQ(s->totalPayable, c.payable);
        EXPECT_EQ(shown.value(u"perInstallment"_s).toString(), Fmt::money(c.each));
        EXPECT_EQ(shown.value(u"lastRow"_s).toString(), Fmt::money(c.last));
        EXPECT_EQ(shown.value(u"totalPayable"_s).toString(), Fmt::money(c.payable));
    }
    EXPECT_EQ(SamityApplyLoanController::decimalText(2), u"2.0"_s);
    EXPECT_EQ(SamityApplyLoanController::decimalText(1.5), u"1.5"_s);
    EXPECT_EQ(SamityApplyLoanController::decimalText(0), u"0.0"_s);
}

// Schemes: only active ones with a server id are offered, their terms fill the texts;
// the form's refusals under the fields; no member, no save; offline the application is
// stored pending with its outbox entry, and goes once the server is back.
TEST_F(SamityLoanScreens, AnApplicationIsStoredOfflineAndSentLater)
{
    wait(database->run([](DbConnection& c) {
        auto scheme = [&](std::optional<QString> remote, bool active) {
            SamityLoanSchemesCompanion s = SamityLoanSchemesCompanion::insert(remote.value_or(u"Local"_s));
            s.remoteId = remote;
            s.isActive = active;
            s.interestRate = 1.5;
            s.defaultTerm = 24;
            s.gracePeriods = 1;
            s.serviceChargePct = 0;
            c.insert(s);
        };
        scheme(u"ls-1"_s, true);
        scheme(std::nullopt, true);
        scheme(u"ls-off"_s, false);
    }));
    const qint64 member = enrol(u"Ayesha"_s, std::nullopt, u"sc-1"_s);
    SamityApplyLoanController ctl;
    QStringList& said = notices(ctl);
    ASSERT_TRUE(spinUntil([&] { return ctl.hasActiveSchemes(); }));
    ASSERT_EQ(ctl.schemeOptions().size(), 2);
    EXPECT_EQ(ctl.schemeOptions().at(1).toMap().value(u"value"_s), u"ls-1"_s);
    const QVariantMap terms = ctl.schemeTerms(u"ls-1"_s);
    EXPECT_EQ(terms.value(u"rate"_s), u"1.5"_s);
    EXPECT_EQ(terms.value(u"term"_s), u"24"_s);
    EXPECT_EQ(terms.value(u"grace"_s), u"1"_s);
    EXPECT_EQ(terms.value(u"service"_s), u"0.0"_s);

    const QDateTime applied(QDate(2026, 3, 2), QTime(11, 0), BusinessDay::zone());
    QVariantMap form{{u"principal"_s, u"10000"_s}, {u"rate"_s, u"2"_s}, {u"term"_s, u"12"_s}, {u"grace"_s, u"0"_s},
        {u"service"_s, u"1"_s}, {u"method"_s, u"flat"_s}, {u"type"_s, u"monthly"_s}, {u"scheme"_s, u"ls-1"_s},
        {u"date"_s, applied}, {u"guarantorName"_s, u" Karim "_s}, {u"guarantorMobile"_s, u""_s}, {u"notes"_s, u""_s}};
    // Every field valid, but no member chosen.
    EXPECT_FALSE(wait(ctl.submitAsync(form)));
    EXPECT_EQ(said.value(0), tr(u"ui_samity.common.choose_member"_s));

    struct Refusal {
        const char* field;
        QString key, text;
        QString (SamityApplyLoanController::*error)() const;
        QString expected;
    } refusals[] = {
        {"principal", u"principal"_s, u"abc"_s, &SamityApplyLoanController::principalError, tr(u"ui_samity.form.invalid_number"_s)},
        {"rate", u"rate"_s, u"2%"_s, &SamityApplyLoanController::rateError, tr(u"ui_samity.form.invalid_number"_s)},
        {"term", u"term"_s, u"0"_s, &SamityApplyLoanController::termError, tr(u"ui_samity.apply_loan.min_one"_s)},
        {"term", u"term"_s, u"999999"_s, &SamityApplyLoanController::termError,
            tr(u"ui_samity.apply_loan.term_max"_s, {{u"max"_s, Fmt::count(1000)}})},
        {"grace", u"grace"_s, u"12"_s, &SamityApplyLoanController::graceError, tr(u"ui_samity.apply_loan.grace_lt_term"_s)},
        {"grace", u"grace"_s, u"-1"_s, &SamityApplyLoanController::graceError, tr(u"ui_samity.form.not_negative"_s)},
        {"service", u"service"_s, u"x"_s, &SamityApplyLoanController::serviceError, tr(u"ui_samity.form.invalid_number"_s)},
    };
    ctl.chooseMember(member);
    ASSERT_TRUE(spinUntil([&] { return !ctl.chosenMember().isEmpty(); }));
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.field);
        QVariantMap bad = form;
        bad.insert(r.key, r.text);
        EXPECT_FALSE(wait(ctl.submitAsync(bad)));
        EXPECT_EQ((ctl.*r.error)(), r.expected);
    }
    // Above 0 yet below 0.995: the repository's refusal, shown as it is.
    QVariantMap tiny = form;
    tiny.insert(u"principal"_s, u"0.5"_s);
    EXPECT_FALSE(wait(ctl.submitAsync(tiny)));
    EXPECT_EQ(said.last(), tr(u"ui_samity.error.principal_min"_s));
    EXPECT_FALSE(ctl.busy());
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_loans"_s), 0);

    offline();
    ASSERT_TRUE(wait(ctl.submitAsync(form)));
    EXPECT_EQ(said.last(), tr(u"ui_samity.apply_loan.submitted"_s));
    const auto row = wait(database->selectOne(SamityLoansTable(), u""_s));
    EXPECT_EQ(row.status, u"pending"_s);
    EXPECT_EQ(row.memberId, std::optional<qint64>(member));
    EXPECT_EQ(row.centerRemoteId, std::optional<QString>(u"sc-1"_s));
    EXPECT_EQ(row.schemeRemoteId, std::optional<QString>(u"ls-1"_s));
    EXPECT_DOUBLE_EQ(row.principal, 10000);
    EXPECT_DOUBLE_EQ(row.serviceCharge, 100);
    EXPECT_EQ(row.term, 12);
    EXPECT_EQ(BusinessDay::dayOf(row.applicationDate), BusinessDay::dayOf(applied)); // the shop's day of each
    spinUntil([] { return !syncControllerProvider().isSyncing(); });
    const auto queued = unsent();
    ASSERT_EQ(queued.size(), 2u); // the member and the application
    EXPECT_EQ(queued.back().entityType, u"SamityLoanApplication"_s);
    EXPECT_EQ(payloadOf(queued.back()).value(u"guarantorName"_s), u"Karim"_s);
    EXPECT_FALSE(payloadOf(queued.back()).contains(u"guarantorMobile"_s));

    online();
    pushAll();
    ASSERT_EQ(standIn.records("/samity/loans/apply").size(), 1u);
    const QJsonObject sent = standIn.records("/samity/loans/apply").front().body;
    EXPECT_EQ(sent.value(u"memberId"_s).toString(), remoteOf(u"samity_members"_s, member));
    EXPECT_EQ(sent.value(u"principal"_s).toDouble(), 10000);
    EXPECT_EQ(sent.value(u"applicationDate"_s).toString(), u"2026-03-02"_s);
    EXPECT_FALSE(sent.value(u"clientRequestId"_s).toString().isEmpty());
}

// Approve, reject and disburse: nothing is asked of a loan the server does not know;
// offline, a 422 with a message, a 403 and a 500 each give their one message and leave
// the loan as it was; one action at a time; a success is followed by a sync that brings
// the server's row and, after the disbursement, its schedule. Then collections: the
// next instalment offered, more than the due refused, the last payment closes the loan.
TEST_F(SamityLoanScreens, TheServersDecisionsComeHomeWithTheirSchedule)
{
    const qint64 member = enrol(u"Rahima"_s);
    const qint64 loan = serverLoan(member, 10000, 4);
    const qint64 other = serverLoan(member, 3000, 3);
    ASSERT_FALSE(remoteOf(u"samity_loans"_s, loan).isEmpty());
    // A loan the server has not numbered yet (its application not sent).
    const qint64 unsentLoan = wait(database->run([member](DbConnection& c) {
        SamityLoansCompanion l;
        l.memberId = std::optional<qint64>(member);
        l.principal = 500;
        return c.insert(l);
    }));

    SamityLoanDetailController bare;
    QStringList& said = notices(bare);
    bare.setLoanId(unsentLoan);
    ASSERT_TRUE(spinUntil([&] { return bare.state() == u"loan"_s; }));
    const size_t asked = server.requests().size();
    EXPECT_FALSE(bare.readyToAct());
    EXPECT_FALSE(wait(bare.runAsync(u"approve"_s)));
    EXPECT_EQ(said, (QStringList{tr(u"ui_samity.loan_detail.not_synced"_s), tr(u"ui_samity.loan_detail.not_synced"_s)}));
    EXPECT_EQ(server.requests().size(), asked);

    SamityLoanDetailController ctl;
    shown.clear();
    notices(ctl);
    ctl.setLoanId(loan);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"loan"_s && ctl.loan().value(u"canDecide"_s).toBool(); }));
    EXPECT_TRUE(ctl.readyToAct());
    EXPECT_EQ(ctl.loan().value(u"second"_s), Fmt::money(0)); // the total payable, none before the server's
    EXPECT_TRUE(ctl.installments().isEmpty());

    const QString approve = tr(u"ui_samity.action.approve"_s);
    struct Failure {
        const char* what;
        std::function<void()> arrange;
        QString message;
    } failures[] = {
        {"offline", [this] { offline(); }, tr(u"ui_samity.error.offline_action"_s, {{u"action"_s, approve}})},
        {"422", [this] { standIn.inject({"POST", "/samity/loans/", 422, QJsonObject{{u"message"_s, u"The member has an open loan"_s}}, 0, false, 1}); },
            u"The member has an open loan"_s},
        {"403", [this] { standIn.inject({"POST", "/samity/loans/", 403, QJsonObject{}, 0, false, 1}); }, tr(u"ui_samity.error.no_permission"_s)},
        {"500", [this] { standIn.inject({"POST", "/samity/loans/", 500, QJsonObject{{u"error"_s, u"x"_s}}, 0, false, 1}); },
            tr(u"ui_samity.error.request_failed"_s, {{u"code"_s, u"500"_s}})},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        shown.clear();
        f.arrange();
        EXPECT_FALSE(wait(ctl.runAsync(u"approve"_s)));
        online();
        EXPECT_EQ(shown, QStringList{f.message});
        EXPECT_FALSE(ctl.busy());
        EXPECT_EQ(status(loan), u"pending"_s);
    }

    // One at a time: while the approval is on its way, a second press does nothing.
    shown.clear();
    standIn.inject({"POST", "/samity/loans/", 0, QJsonValue(), 300, false, 1});
    auto first = ctl.runAsync(u"approve"_s);
    EXPECT_TRUE(ctl.busy());
    EXPECT_FALSE(wait(ctl.runAsync(u"reject"_s)));
    EXPECT_TRUE(wait(std::move(first)));
    EXPECT_EQ(shown, QStringList{tr(u"ui_samity.common.done"_s)});
    // The sync after it brought the server's row.
    ASSERT_TRUE(spinUntil([&] { return ctl.loan().value(u"canDisburse"_s).toBool(); }));
    EXPECT_EQ(status(loan), u"approved"_s);
    EXPECT_EQ(standIn.records("/samity/loans/apply").size(), 2u);

    // The disbursement's answer is lost after the server made it: in doubt, the next
    // press sends the same request (its date, its id), says so, and makes nothing twice.
    shown.clear();
    standIn.inject({"POST", "/samity/loans/", 0, QJsonValue(), 0, true, 1});
    EXPECT_FALSE(wait(ctl.runAsync(u"disburse"_s, QDate(2026, 3, 5))));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(status(loan), u"approved"_s);
    // Said before the next press too, with the date it will carry.
    EXPECT_EQ(ctl.loan().value(u"heldDisbursement"_s),
        tr(u"ui_samity.loan_detail.disbursement_resent"_s, {{u"date"_s, Fmt::date(QDate(2026, 3, 5))}}));
    shown.clear();
    ASSERT_TRUE(wait(ctl.runAsync(u"disburse"_s, QDate(2026, 3, 9))));
    EXPECT_EQ(shown, (QStringList{tr(u"ui_samity.loan_detail.disbursement_resent"_s, {{u"date"_s, Fmt::date(QDate(2026, 3, 5))}}),
                         tr(u"ui_samity.common.done"_s)}));
    EXPECT_FALSE(ctl.loan().contains(u"heldDisbursement"_s)) << "settled by the server's answer";
    ASSERT_TRUE(spinUntil([&] { return ctl.installments().size() == 4; }));
    EXPECT_EQ(status(loan), u"disbursed"_s);
    EXPECT_EQ(standIn.rows("samity_loan_installments").size(), 4u);
    EXPECT_TRUE(ctl.loan().value(u"disbursed"_s).toBool());
    EXPECT_EQ(ctl.loan().value(u"second"_s), Fmt::money(0)); // collected so far
    const double due = real(u"SELECT total_due FROM samity_loans WHERE id = ?"_s, {loan});
    // 10,000 at 2 % flat for 4 months: 800 interest, four instalments of 2,700.
    EXPECT_DOUBLE_EQ(due, 10000 + 10000 * 0.02 * 4);
    for (int no = 1; no <= 4; ++no)
        EXPECT_DOUBLE_EQ(real(u"SELECT amount FROM samity_loan_installments WHERE installment_no = ? AND loan_id = ?"_s, {no, loan}),
            2700) << no;
    const QJsonObject disbursed = standIn.record(remoteOf(u"samity_loans"_s, loan).toStdString())->body;
    EXPECT_FALSE(disbursed.value(u"clientRequestId"_s).toString().isEmpty());
    EXPECT_EQ(disbursed.value(u"disbursedDate"_s).toString(), u"2026-03-05"_s);

    // Another disbursement whose answer is lost, which the server made: the pull that
    // brings the disbursed row settles it, and nothing is held for that loan any more.
    const qint64 third = serverLoan(member, 2000, 2);
    SamityLoanDetailController thirdCtl;
    thirdCtl.setLoanId(third);
    ASSERT_TRUE(spinUntil([&] { return thirdCtl.state() == u"loan"_s; }));
    ASSERT_TRUE(wait(thirdCtl.runAsync(u"approve"_s)));
    ASSERT_TRUE(spinUntil([&] { return thirdCtl.loan().value(u"canDisburse"_s).toBool(); }));
    standIn.inject({"POST", "/samity/loans/", 0, QJsonValue(), 0, true, 1});
    EXPECT_FALSE(wait(thirdCtl.runAsync(u"disburse"_s, QDate(2026, 3, 6))));
    const QString thirdKey = SamityLoanActionApi::disburseKey(remoteOf(u"samity_loans"_s, third));
    EXPECT_TRUE(MoneyWrites::inDoubt(thirdKey));
    pullAll();
    ASSERT_TRUE(spinUntil([&] { return thirdCtl.loan().value(u"disbursed"_s).toBool(); }));
    EXPECT_FALSE(MoneyWrites::inDoubt(thirdKey));

    ASSERT_TRUE(wait(ctl.runAsync(u"reject"_s)) == false); // a disbursed loan has no decision left
    SamityLoanDetailController second;
    second.setLoanId(other);
    ASSERT_TRUE(spinUntil([&] { return second.state() == u"loan"_s; }));
    ASSERT_TRUE(wait(second.runAsync(u"reject"_s)));
    ASSERT_TRUE(spinUntil([&] { return status(other) == u"rejected"_s; }));
    EXPECT_FALSE(second.loan().value(u"canDecide"_s).toBool());

    // Collections on the server's schedule, offline, until the loan is closed.
    SamityCollectController collect;
    collect.setLoanId(loan);
    ASSERT_TRUE(spinUntil([&] { return collect.state() == u"form"_s && !collect.suggestion().isEmpty(); }));
    const double firstDue = real(u"SELECT amount FROM samity_loan_installments WHERE installment_no = 1"_s);
    EXPECT_EQ(collect.suggestion().value(u"fill"_s).toString(), Fmt::amount(firstDue));
    EXPECT_EQ(collect.suggestion().value(u"no"_s).toInt(), 1);
    offline();
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_FALSE(wait(collect.collectAsync(QString::number(due + 0.01, 'f', 2), QString(), now, QString())));
    EXPECT_EQ(collect.amountError(), tr(u"auto.due_amount_cannot_exceed"_s, {{u"amount"_s, Fmt::money(due)}}));
    ASSERT_TRUE(wait(collect.collectAsync(collect.suggestion().value(u"fill"_s).toString(), u"10"_s, now, QString())));
    ASSERT_TRUE(spinUntil([&] { return ctl.collections().size() == 1; }));
    EXPECT_FALSE(ctl.collections().at(0).toMap().value(u"synced"_s).toBool());
    EXPECT_EQ(ctl.collections().at(0).toMap().value(u"penaltyText"_s), tr(u"ui_samity.common.penalty_amount"_s, {{u"amount"_s, Fmt::money(10)}}));
    const double left = real(u"SELECT total_due FROM samity_loans WHERE id = ?"_s, {loan});
    ASSERT_TRUE(wait(collect.collectAsync(QString::number(left, 'f', 2), QString(), now, QString())));
    EXPECT_EQ(status(loan), u"closed"_s);
    ASSERT_TRUE(spinUntil([&] { return ctl.loan().value(u"status"_s) == u"closed"_s; }));
    EXPECT_FALSE(ctl.loan().value(u"canDecide"_s).toBool());
    EXPECT_FALSE(ctl.loan().value(u"canDisburse"_s).toBool());

    online();
    spinUntil([] { return !syncControllerProvider().isSyncing(); });
    pushAll();
    EXPECT_EQ(standIn.records("/samity/loans/collect").size(), 2u);
    EXPECT_EQ(standIn.record(remoteOf(u"samity_loans"_s, loan).toStdString())->body.value(u"status"_s), u"closed"_s);
    // The server settled each instalment of the closed loan.
    const QString closedId = remoteOf(u"samity_loans"_s, loan);
    for (const auto& [rid, row] : standIn.rows("samity_loan_installments"))
        if (row.value(u"loan_id"_s).toString() == closedId) {
            EXPECT_EQ(row.value(u"status"_s).toString(), u"paid"_s) << row.value(u"installment_no"_s).toInt();
            EXPECT_DOUBLE_EQ(row.value(u"paid_amount"_s).toDouble(), 2700);
        }
    ASSERT_TRUE(spinUntil([&] { return ctl.collections().size() == 2 && ctl.collections().at(0).toMap().value(u"synced"_s).toBool(); }));

    // The list: the status chips and the outstanding total of what is still disbursed.
    SamityLoanListController list;
    ASSERT_TRUE(spinUntil([&] { return !list.loading() && list.count() == 4; }));
    list.setStatusFilter(u"closed"_s);
    EXPECT_EQ(list.count(), 1);
    list.setStatusFilter(u"rejected"_s);
    EXPECT_EQ(list.count(), 1);
    list.setStatusFilter(u"pending"_s);
    EXPECT_EQ(list.count(), 1);
    list.setStatusFilter(QString());
    // Only the third loan is still disbursed: its due is the outstanding total.
    EXPECT_DOUBLE_EQ(list.total(), real(u"SELECT total_due FROM samity_loans WHERE id = ?"_s, {third}));
    EXPECT_GT(list.total(), 0);
}

// A disbursement whose session ends while it is made sure of in the file (a sign-out,
// another sign-in, a switch) never goes under the next session's token, and is no
// disbursement in doubt: the next one in the loan's own session goes with its own date.
TEST_F(SamityLoanScreens, ADisbursementWhoseSessionEndsBeforeItGoesIsNotSentNorHeld)
{
    const qint64 loan = serverLoan(enrol(u"Rahima"_s), 10000, 4);
    const QString remote = remoteOf(u"samity_loans"_s, loan);
    ASSERT_FALSE(remote.isEmpty());
    const SamityLoanActionApi api;
    wait(api.approve(remote));
    const std::string path = "/api/samity/loans/" + remote.toStdString() + "/disburse";

    auto disbursing = api.disburse(remote, QDate(2026, 3, 5));
    ScopeTicket::endSession(); // while the disbursement is made sure of in the file
    EXPECT_ANY_THROW(wait(std::move(disbursing)));
    EXPECT_EQ(server.count("POST", path), 0);
    EXPECT_FALSE(MoneyWrites::inDoubt(SamityLoanActionApi::disburseKey(remote)));

    wait(api.disburse(remote, QDate(2026, 3, 9)));
    ASSERT_EQ(server.count("POST", path), 1);
    EXPECT_EQ(server.requestsTo("POST", path)[0].json().object().value(u"disbursedDate"_s).toString(), u"2026-03-09"_s);
    EXPECT_FALSE(MoneyWrites::inDoubt(SamityLoanActionApi::disburseKey(remote)));
}

// The same pressed on the loan's page: the disbursement never went, so the page still
// open says nothing of it (no "request failed"), gives false and is free again; the
// loan stays approved, nothing held for it.
TEST_F(SamityLoanScreens, ADisbursementPressedWhoseSessionEndsBeforeItGoesSaysNothing)
{
    const qint64 loan = serverLoan(enrol(u"Rahima"_s), 10000, 4);
    const QString remote = remoteOf(u"samity_loans"_s, loan);
    ASSERT_FALSE(remote.isEmpty());
    wait(SamityLoanActionApi().approve(remote));
    pullAll();
    SamityLoanDetailController ctl;
    QStringList& said = notices(ctl);
    ctl.setLoanId(loan);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"loan"_s && ctl.loan().value(u"canDisburse"_s).toBool(); }));
    const std::string path = "/api/samity/loans/" + remote.toStdString() + "/disburse";

    auto disbursing = ctl.runAsync(u"disburse"_s, QDate(2026, 3, 5));
    ScopeTicket::endSession(); // while the disbursement is made sure of in the file
    bool done = true;
    EXPECT_NO_THROW(done = wait(std::move(disbursing)));
    EXPECT_FALSE(done);
    EXPECT_TRUE(said.isEmpty()) << said.join(u" | "_s).toStdString();
    EXPECT_TRUE(ctl.errorText().isEmpty()) << ctl.errorText().toStdString();
    EXPECT_FALSE(ctl.busy());
    EXPECT_EQ(server.count("POST", path), 0);
    EXPECT_FALSE(MoneyWrites::inDoubt(SamityLoanActionApi::disburseKey(remote)));
    EXPECT_EQ(status(loan), u"approved"_s);
}

// An action answered after its session ended (a sign-out, another sign-in, a switch
// while its request was at the server) went for its own company: the page still open
// tells whoever works on now nothing of it, done or refused (no "Done", no server's
// words), gives false, is free again and asks no sync under the session there is now.
// A disbursement answered is no longer held, so the next press is a new one. The answer
// is held at the server until the session has ended.
TEST_F(SamityLoanScreens, AnActionAnsweredAfterItsSessionEndedSaysNothing)
{
    struct Case {
        const char* name;
        const char* action;
        bool approvedFirst; // a disbursement is of an approved loan
        QJsonObject refusal; // the server's words, when it refuses
    };
    const Case cases[] = {
        {"an approval", "approve", false, {}},
        {"a rejection refused", "reject", false, QJsonObject{{u"message"_s, u"The loan is under review"_s}}},
        {"a disbursement", "disburse", true, {}},
        {"a disbursement refused", "disburse", true, QJsonObject{{u"message"_s, u"The cash book is closed"_s}}},
    };
    const qint64 member = enrol(u"Rahima"_s);
    const auto syncs = [this] {
        size_t n = 0;
        for (const auto& r : server.requests())
            n += r.path.starts_with("/api/sync/");
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 loan = serverLoan(member, 5000, 4);
        const QString remote = remoteOf(u"samity_loans"_s, loan);
        ASSERT_FALSE(remote.isEmpty());
        if (c.approvedFirst) {
            wait(SamityLoanActionApi().approve(remote));
            pullAll();
        }
        SamityLoanDetailController ctl;
        shown.clear();
        QStringList& said = notices(ctl);
        ctl.setLoanId(loan);
        const char* can = c.approvedFirst ? "canDisburse" : "canDecide";
        ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"loan"_s && ctl.loan().value(QString::fromLatin1(can)).toBool(); }));
        const std::string path = "/api/samity/loans/" + remote.toStdString() + "/" + c.action;
        if (!c.refusal.isEmpty())
            standIn.inject({"POST", path.substr(4), 422, c.refusal, 0, false, 1});
        test::RouteHold hold("POST", path);
        server.setMiddleware(hold.middleware());

        auto acting = ctl.runAsync(QString::fromLatin1(c.action), QDate(2026, 3, 5));
        ASSERT_TRUE(hold.waitHeld(1));
        const size_t syncsThen = syncs();
        ScopeTicket::endSession(); // while the answer is on its way
        hold.release();
        bool done = true;
        EXPECT_NO_THROW(done = wait(std::move(acting)));
        server.setMiddleware({});
        EXPECT_FALSE(done);
        EXPECT_TRUE(said.isEmpty()) << said.join(u" | "_s).toStdString();
        EXPECT_TRUE(ctl.errorText().isEmpty()) << ctl.errorText().toStdString();
        EXPECT_FALSE(ctl.busy());
        EXPECT_EQ(syncs(), syncsThen) << "no sync is asked under the session there is now";
        if (c.refusal.isEmpty())
            EXPECT_FALSE(MoneyWrites::inDoubt(SamityLoanActionApi::disburseKey(remote)));
    }
}

// The detail's rows: terms without a zero charge or grace, the rate as typed with its
// period, an unpaid instalment past its day marked (a grace one never), the paid part,
// and the schedule's note by status.
TEST_F(SamityLoanScreens, TheDetailShowsTermsScheduleAndCollections)
{
    platform->clock->set(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    const qint64 member = enrol(u"Salma"_s);
    const qint64 loan = wait(database->run([member](DbConnection& c) {
        SamityLoansCompanion l;
        l.memberId = std::optional<qint64>(member);
        l.loanNo = std::optional<QString>(u"LN-7"_s);
        l.status = u"disbursed"_s;
        l.principal = 3000;
        l.interestRate = 2;
        l.term = 3;
        l.totalDue = 3180;
        l.totalPayable = 3180;
        l.applicationDate = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
        l.disbursedDate = std::optional<QDateTime>(QDateTime(QDate(2026, 1, 9), QTime(0, 0)));
        const qint64 id = c.insert(l);
        auto inst = [&](int no, QDate due, double paid, const QString& status, bool grace) {
            SamityLoanInstallmentsCompanion i;
            i.loanId = std::optional<qint64>(id);
            i.installmentNo = no;
            i.dueDate = due.startOfDay();
            i.amount = 1060;
            i.paidAmount = paid;
            i.status = status;
            i.isGracePeriod = grace;
            c.insert(i);
        };
        inst(2, QDate(2026, 3, 9), 400, u"partial"_s, false);
        inst(1, QDate(2026, 3, 9), 0, u"pending"_s, true);
        inst(3, QDate(2026, 4, 9), 0, u"pending"_s, false);
        return id;
    }));
    SamityLoanDetailController ctl;
    ctl.setLoanId(loan);
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"loan"_s && ctl.installments().size() == 3; }));
    QStringList labels;
    for (const QVariant& t : ctl.terms())
        labels << t.toMap().value(u"label"_s).toString();
    EXPECT_EQ(labels, (QStringList{tr(u"ui_samity.apply_loan.interest_method"_s), tr(u"ui_samity.loan_detail.interest_rate"_s),
                          tr(u"ui_samity.loan_detail.installments"_s), tr(u"ui_samity.loan_detail.applied_on"_s),
                          tr(u"ui_samity.loan_detail.disbursed_on"_s)}));
    EXPECT_EQ(ctl.terms().at(1).toMap().value(u"value"_s), u"2.0% "_s + tr(u"ui_samity.loan_detail.per_month"_s));
    EXPECT_EQ(ctl.loan().value(u"member"_s), u"Salma"_s);
    EXPECT_EQ(ctl.loan().value(u"numberLine"_s), u"LN-7 · "_s + tr(u"ui_samity.enum.loan_status.disbursed"_s));
    const QVariantList rows = ctl.installments();
    // In number order: the grace one is never late; the partial one is, with its part paid.
    EXPECT_TRUE(rows.at(0).toMap().value(u"grace"_s).toBool());
    EXPECT_FALSE(rows.at(0).toMap().value(u"overdue"_s).toBool());
    EXPECT_TRUE(rows.at(1).toMap().value(u"overdue"_s).toBool());
    EXPECT_EQ(rows.at(1).toMap().value(u"paidText"_s), tr(u"ui_samity.loan_detail.paid_amount"_s, {{u"amount"_s, Fmt::money(400)}}));
    EXPECT_EQ(rows.at(1).toMap().value(u"tone"_s), u"warning"_s);
    EXPECT_FALSE(rows.at(2).toMap().value(u"overdue"_s).toBool());

    run(u"UPDATE samity_loans SET service_charge = 30, grace_periods = 1, guarantor_name = 'Karim' WHERE id = ?"_s, {loan});
    ASSERT_TRUE(spinUntil([&] { return ctl.terms().size() == 8; }));
    EXPECT_EQ(ctl.terms().at(3).toMap().value(u"label"_s), tr(u"ui_samity.apply_loan.grace"_s));
    EXPECT_EQ(ctl.terms().at(4).toMap().value(u"value"_s), Fmt::money(30));
    EXPECT_EQ(ctl.terms().at(7).toMap().value(u"value"_s), u"Karim"_s);
    run(u"DELETE FROM samity_loans WHERE id = ?"_s, {loan});
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"gone"_s; }));
}

// The loan list's status chips in its narrow pane at the default window: every chip
// lies whole inside the pane (they wrap onto a second line rather than run off its edge).
TEST_F(SamityLoanScreens, TheLoanFilterChipsAreWholeInTheirPane)
{
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    window->resize(1366, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"SamityLoanListScreen"_s), {});
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    page->setSize({1110, 720});
    QQuickItem* chips = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (chips = test::findVisibleItem(page, u"loanChips"_s)) != nullptr; }));
    spinFor(200);
    // The pane: the nearest ancestor that clips or is the page.
    QQuickItem* pane = chips->parentItem();
    while (pane && pane != page && !pane->clip())
        pane = pane->parentItem();
    ASSERT_NE(pane, nullptr);
    const QRectF room = pane == page ? QRectF(0, 0, page->width(), page->height()) : QRectF(0, 0, pane->width(), pane->height());
    int seen = 0;
    for (QQuickItem* chip : chips->childItems()) {
        if (!chip->objectName().startsWith(u"loanChip_"_s))
            continue;
        ++seen;
        const QRectF at = chip->mapRectToItem(pane, QRectF(0, 0, chip->width(), chip->height()));
        EXPECT_TRUE(room.contains(at)) << qPrintable(chip->objectName()) << " at " << at.x() << "+" << at.width()
                                       << " in " << room.width();
    }
    EXPECT_GE(seen, 4);
}

// A collection and a withdrawal the server refused for good show why on the loan's and
// the account's screens, not as waiting to send; an entry still on its way shows no
// refusal.
TEST_F(SamityLoanScreens, ARefusedCollectionAndWithdrawalShowWhyOnTheirScreens)
{
    const QDateTime when(QDate(2026, 3, 3), QTime(10, 0));
    run(u"INSERT INTO samity_members (id, remote_id, name) VALUES (91, 'm-91', 'Rina')"_s);
    run(u"INSERT INTO samity_loans (id, remote_id, member_id, loan_no, principal, status, total_payable, "
        u"total_collected, total_due) VALUES (91, 'l-91', 91, 'LN-91', 1000, 'disbursed', 1100, 600, 500)"_s);
    run(u"INSERT INTO samity_savings_accounts (id, remote_id, member_id, account_no, balance) VALUES (91, 's-91', 91, 'SA-91', 90)"_s);
    wait(loans().collect(91, 200, 0, when, std::nullopt, std::nullopt));
    wait(savings().recordTransaction(91, u"withdraw"_s, 40, when, std::nullopt));
    standIn.inject({"POST", "/samity/loans/collect", 422, QJsonObject{{u"message"_s, u"the loan was rescheduled"_s}}, 0, false, 1});
    standIn.inject({"POST", "/samity/savings/transactions", 422, QJsonObject{{u"message"_s, u"the account is frozen"_s}}, 0, false, 1});
    pushAll();
    wait(loans().collect(91, 100, 0, when.addDays(1), std::nullopt, std::nullopt)); // on its way

    SamityLoanDetailController loan;
    loan.setLoanId(91);
    ASSERT_TRUE(spinUntil([&] { return loan.collections().size() == 2; }));
    ASSERT_TRUE(spinUntil([&] { return !loan.collections().at(1).toMap().value(u"refusal"_s).toString().isEmpty(); }));
    EXPECT_TRUE(loan.collections().at(1).toMap().value(u"refusal"_s).toString().contains(u"the loan was rescheduled"_s));
    EXPECT_TRUE(loan.collections().at(0).toMap().value(u"refusal"_s).toString().isEmpty());

    SamitySavingsController account;
    account.setAccountId(91);
    ASSERT_TRUE(spinUntil([&] { return account.ledger().size() == 1
                                    && !account.ledger().at(0).toMap().value(u"refusal"_s).toString().isEmpty(); }));
    EXPECT_TRUE(account.ledger().at(0).toMap().value(u"refusal"_s).toString().contains(u"the account is frozen"_s));
}

// The forms hold local ids: the loan collected on, the account paid into, the member an
// account or a loan is for and the member being edited. When the rows they were read
// from go (a reset that empties the file, another company's file), the same ids name
// another company's rows, or none: each form lets them go and writes nothing. The rows
// kept here under the same ids stand for that other company's.
TEST_F(SamityLoanScreens, ADatabaseChangeLetsTheFormsGoOfTheRowsTheyHeld)
{
    run(u"INSERT INTO samity_members (id, remote_id, name) VALUES (91, 'm-91', 'Rina')"_s);
    run(u"INSERT INTO samity_loans (id, remote_id, member_id, loan_no, principal, status, total_payable, "
        u"total_collected, total_due) VALUES (91, 'l-91', 91, 'LN-91', 1000, 'disbursed', 1100, 600, 500)"_s);
    run(u"INSERT INTO samity_savings_accounts (id, remote_id, member_id, account_no, balance) VALUES (91, 's-91', 91, 'SA-91', 90)"_s);
    run(u"INSERT INTO samity_savings_schemes (id, remote_id, name) VALUES (91, 'ss-91', 'General')"_s);
    const QDateTime when(QDate(2026, 3, 3), QTime(10, 0));

    SamityCollectController collect;
    collect.setLoanId(91);
    SamitySavingsController account;
    account.setAccountId(91);
    account.chooseMember(91);
    SamityApplyLoanController apply;
    apply.setMemberId(91);
    SamityMemberFormController edit;
    edit.load(91);
    SamityLoanDetailController detail;
    detail.setLoanId(91);
    SamityMemberDetailController profile;
    profile.setMemberId(91);
    SamityLoanListController loanList;
    loanList.setSelectedId(91);
    SamityMemberListController memberList;
    memberList.setSelectedId(91);
    ASSERT_TRUE(spinUntil([&] {
        return !profile.member().isEmpty();
    }));
    ASSERT_TRUE(spinUntil([&] {
        return collect.state() == u"form"_s && account.accountLoaded() && !account.chosenMember().isEmpty()
            && !apply.chosenMember().isEmpty() && edit.isEdit() && detail.state() == u"loan"_s
            && !account.schemes().isEmpty();
    }));

    DbEpoch::advance();
    spinFor(50);
    EXPECT_EQ(collect.loanId(), 0);
    EXPECT_EQ(collect.state(), u"gone"_s);
    EXPECT_EQ(detail.loanId(), 0);
    EXPECT_TRUE(detail.loan().isEmpty());
    EXPECT_FALSE(account.accountLoaded());
    EXPECT_TRUE(account.chosenMember().isEmpty());
    EXPECT_TRUE(apply.chosenMember().isEmpty());
    EXPECT_EQ(profile.memberId(), 0);
    EXPECT_TRUE(profile.member().isEmpty());
    EXPECT_TRUE(profile.gone());
    EXPECT_EQ(loanList.selectedId(), 0) << "the registers' panes show no row of the file left";
    EXPECT_EQ(memberList.selectedId(), 0);

    EXPECT_FALSE(wait(collect.collectAsync(u"100"_s, QString(), when, QString())));
    EXPECT_FALSE(wait(account.recordAsync(u"deposit"_s, u"50"_s, when, QString())));
    EXPECT_FALSE(wait(account.openAccountAsync(u"ss-91"_s, when, u"0"_s)));
    QVariantMap form{{u"principal"_s, u"5000"_s}, {u"rate"_s, u"2"_s}, {u"term"_s, u"12"_s}, {u"grace"_s, u"0"_s},
        {u"service"_s, u"0"_s}, {u"method"_s, u"flat"_s}, {u"type"_s, u"monthly"_s}, {u"date"_s, when}};
    EXPECT_FALSE(wait(apply.submitAsync(form)));
    EXPECT_FALSE(wait(edit.saveAsync({{u"name"_s, u"Someone else"_s}, {u"share"_s, QString()}})));

    // The other company's rows as they were, and nothing queued for its server.
    const std::pair<QString, double> kept[] = {{u"SELECT COUNT(*) FROM samity_loan_collections"_s, 0},
        {u"SELECT total_due FROM samity_loans WHERE id = 91"_s, 500},
        {u"SELECT COUNT(*) FROM samity_savings_transactions"_s, 0},
        {u"SELECT balance FROM samity_savings_accounts WHERE id = 91"_s, 90},
        {u"SELECT COUNT(*) FROM samity_savings_accounts"_s, 1}, {u"SELECT COUNT(*) FROM samity_loans"_s, 1},
        {u"SELECT COUNT(*) FROM samity_members"_s, 1}, {u"SELECT COUNT(*) FROM sync_queues"_s, 0}};
    for (const auto& [sql, expected] : kept)
        EXPECT_DOUBLE_EQ(real(sql), expected) << sql.toStdString();
    EXPECT_EQ(value(u"SELECT name FROM samity_members WHERE id = 91"_s).toString(), u"Rina"_s);

    // Chosen again in the file now open, the forms work on its rows.
    collect.setLoanId(91);
    ASSERT_TRUE(spinUntil([&] { return collect.state() == u"form"_s; }));
    EXPECT_TRUE(wait(collect.collectAsync(u"100"_s, QString(), when, QString())));
    EXPECT_DOUBLE_EQ(real(u"SELECT total_due FROM samity_loans WHERE id = 91"_s), 400);
}

// A member read for a form when the file changes under it: the read was asked of the
// file left, and its row is another company's member (here the one kept under the same
// id), so no form takes it. The edit page asked for a member it never got: it does
// not turn into a new-member form, Save refuses and nothing is written or queued.
TEST_F(SamityLoanScreens, AMemberReadWhenTheDatabaseChangesIsNotTaken)
{
    run(u"INSERT INTO samity_members (id, remote_id, name) VALUES (92, 'm-92', 'Rina')"_s);
    SamitySavingsController account;
    SamityApplyLoanController apply;
    SamityMemberFormController edit;
    QStringList& said = notices(edit);
    account.chooseMember(92);
    apply.chooseMember(92);
    edit.load(92);
    DbEpoch::advance();
    // The worker answers in the order it was asked and the answers resume in that order:
    // once a read asked after the three is back, theirs have been handled.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members"_s), 1);
    EXPECT_TRUE(account.chosenMember().isEmpty());
    EXPECT_TRUE(apply.chosenMember().isEmpty());
    EXPECT_FALSE(edit.isEdit());

    EXPECT_FALSE(wait(edit.saveAsync({{u"name"_s, u"Someone else"_s}, {u"share"_s, QString()}})));
    EXPECT_EQ(said, QStringList{tr(u"ui_samity.member_detail.gone"_s)}) << said.join(u" | "_s).toStdString();
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_members"_s), 1);
    EXPECT_EQ(value(u"SELECT name FROM samity_members WHERE id = 92"_s).toString(), u"Rina"_s);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM sync_queues"_s), 0);
}

// The screens as drawn: the buttons' icons through the icon font (a Material button's
// own icon draws nothing here), the list's failed read as text in place of its rows,
// and the new-application button and the decisions hidden without their keys.
TEST_F(SamityLoanScreens, TheLoanScreensShowTheirIconsStatesAndKeys)
{
    auto grantOnly = [](const QStringList& permissions) {
        const auto profile = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 7}}},
            {u"permissions"_s, QJsonArray::fromStringList(permissions)}});
        ASSERT_TRUE(profile.has_value());
        wait(SessionProfileStore::save(*profile));
    };
    const qint64 member = enrol(u"Rahima"_s);
    const qint64 pending = serverLoan(member, 10000, 4);
    const qint64 approved = serverLoan(member, 5000, 4);
    run(u"UPDATE samity_loans SET status = 'approved' WHERE id = ?"_s, {approved});

    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto open = [&](const QString& type, const QVariantMap& props) {
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(type), props);
        EXPECT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
        if (auto* page = qobject_cast<QQuickItem*>(load.object.get())) {
            page->setParentItem(window->contentItem());
            page->setSize({1366, 800});
        }
        return std::move(load.object);
    };
    auto item = [](const std::unique_ptr<QObject>& page, const QString& name) {
        QQuickItem* found = nullptr;
        spinUntil([&] { return (found = test::findVisibleItem(qobject_cast<QQuickItem*>(page.get()), name)) != nullptr; });
        return found;
    };

    grantOnly({u"samity.loan.view"_s, u"samity.loan.manage"_s, u"samity.loan.approve"_s});
    struct Button {
        QString screen;
        qint64 loan;
        const char* name;
        QString icon;
        bool outlined;
    } buttons[] = {
        {u"SamityLoanDetailScreen"_s, pending, "loanApprove", u"check"_s, false},
        {u"SamityLoanDetailScreen"_s, pending, "loanReject", u"close"_s, true},
        {u"SamityLoanDetailScreen"_s, approved, "loanDisburse", u"account_balance_wallet"_s, false},
        {u"ApplyLoanScreen"_s, 0, "loanSubmit", u"check"_s, false},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.name);
        auto page = open(b.screen, b.loan ? QVariantMap{{u"loanId"_s, b.loan}} : QVariantMap{});
        QQuickItem* button = item(page, QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("iconName").toString(), b.icon);
        EXPECT_EQ(button->property("outlined").toBool(), b.outlined);
    }

    {
        auto list = open(u"SamityLoanListScreen"_s, {});
        EXPECT_NE(item(list, u"loanNewApplication"_s), nullptr);
        EXPECT_NE(item(list, u"loanRows"_s), nullptr);
        run(u"ALTER TABLE samity_loans RENAME TO samity_loans_away"_s);
        SamityProviders::samityLoansStreamProvider()->refresh();
        QQuickItem* error = item(list, u"loanListError"_s);
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->property("text").toString().contains(u"samity_loans"_s));
        EXPECT_EQ(test::findVisibleItem(qobject_cast<QQuickItem*>(list.get()), u"loanRows"_s), nullptr);
        EXPECT_EQ(test::findVisibleItem(qobject_cast<QQuickItem*>(list.get()), u"loanListEmpty"_s), nullptr);
        run(u"ALTER TABLE samity_loans_away RENAME TO samity_loans"_s);
        SamityProviders::samityLoansStreamProvider()->refresh();
        EXPECT_NE(item(list, u"loanRows"_s), nullptr);
    }

    grantOnly({u"samity.loan.view"_s});
    auto list = open(u"SamityLoanListScreen"_s, {});
    ASSERT_NE(item(list, u"loanRows"_s), nullptr);
    EXPECT_EQ(test::findVisibleItem(qobject_cast<QQuickItem*>(list.get()), u"loanNewApplication"_s), nullptr);
    auto detail = open(u"SamityLoanDetailScreen"_s, {{u"loanId"_s, pending}});
    ASSERT_NE(item(detail, u"loanTerms"_s), nullptr);
    EXPECT_EQ(test::findVisibleItem(qobject_cast<QQuickItem*>(detail.get()), u"loanActions"_s), nullptr);
}

// The loan read again (a sync, a change made elsewhere) draws its terms anew, and the old rows are deleted before the next frame lays the page out; a resize in
// between (the window dragged, the shell's menu folding) arranges the page at once. It
// arranges only living rows, says nothing, and the new terms are shown.
TEST_F(SamityLoanScreens, AResizeBeforeTheNextFrameAfterARefreshArrangesOnlyLivingTerms)
{
    const qint64 member = enrol(u"Rahima"_s);
    const qint64 loan = serverLoan(member, 10000, 4);
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    window->resize(1366 - 265, 800);
    window->show();
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"SamityLoanDetailScreen"_s), {{u"loanId"_s, loan}});
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_TRUE(page);
    page->setParentItem(window->contentItem());
    page->setSize({1366.0 - 265, 800});
    auto* ctl = page->findChild<SamityLoanDetailController*>();
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(spinUntil([&] { return ctl->terms().size() > 2 && test::findVisibleItem(page, u"loanTerms"_s); }));
    test::spinFor(300);

    QStringList warnings;
    QObject::connect(engine.get(), &QQmlEngine::warnings, page, [&](const QList<QQmlError>& errors) {
        for (const QQmlError& e : errors)
            warnings << e.toString();
    });
    int resized = 0;
    QObject::connect(ctl, &SamityLoanDetailController::changed, page, [&] {
        // The rows the refresh replaced are gone, the next frame has not come yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++resized;
        page->setSize({1366.0 - 265 - 40 * (resized % 4), 800});
    });
    for (int round = 0; round < 3; ++round) {
        // The loan read again with a new rate: every term row is made anew.
        run(u"UPDATE samity_loans SET interest_rate = ? WHERE id = ?"_s, {3.0 + round, loan});
        ctl->retry();
        ASSERT_TRUE(spinUntil([&] { return resized > round; }));
        test::spinFor(50);
    }
    test::spinFor(200);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    QStringList drawn;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
        if (!i->isVisible())
            return;
        if (i->inherits("QQuickText"))
            drawn << i->property("text").toString();
        for (QQuickItem* c : i->childItems())
            walk(c);
    };
    walk(page);
    for (const QVariant& term : ctl->terms())
        EXPECT_TRUE(drawn.contains(term.toMap().value(u"value"_s).toString())) << term.toMap().value(u"value"_s).toString().toStdString();
}

} // namespace samity_loan_screens_test
} // namespace brovan
