#include "core/access/access_control_provider.h"
#include "core/access/session_profile_store.h"
#include "core/l10n/localization.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/fmt.h"
#include "features/samity/data/samity_rules.h"
#include "features/samity/providers/samity_place_controller.h"
#include "features/samity/providers/samity_reference_controller.h"
#include "samity_test_env.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace samity_reference_screens_test {

using test::wait;

// Expected texts are looked up by key, so rewording a translation does not break a test.
QString tr(const QString& key, const QVariantMap& args = {}) { return Localization::instance().t(key, args); }

// The reference screen, the branch and the centre screens over a real encrypted file,
// pushed to the stand-in.
class SamityReferenceScreens : public test::SamityTest {
protected:
    // The language is set after the base, so nothing the base does can change it again.
    void SetUp() override
    {
        SamityTest::SetUp();
        Localization::instance().setLanguage(u"en"_s);
    }
    // The sync must be idle before its state is dropped, and the base goes last because the steps
    // above still run against what it set up.
    void TearDown() override
    {
        // A create starts a sync: it ends before its database does.
        test::spinUntil([] { return !syncControllerProvider().isSyncing(); });
        resetSyncForTests();
        // A profile saved by a test is not the next one's.
        wait(SessionProfileStore::clear());
        SamityTest::TearDown();
    }
    // An index outside the list gives an empty map, so a missing row shows up as failed
    // comparisons and not as a crash.
    static QVariantMap row(const SamityReferenceController& ctl, int i) { return ctl.rows().value(i).toMap(); }
    // Waits for the end of loading as well as for the count, as a list of 0 rows would otherwise
    // pass before anything was read. A failed ASSERT leaves just this helper and the test goes on,
    // which `row` can bear.
    static void ready(const SamityReferenceController& ctl, int rows)
    {
        ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading() && ctl.rows().size() == rows; }))
            << ctl.section().toStdString() << " has " << ctl.rows().size();
    }
    // The body of the last record held for that path, or an empty object when there is none, so
    // the checks on it fail with a readable message.
    QJsonObject serverBody(const std::string& collection)
    {
        const auto all = standIn.records(collection);
        return all.empty() ? QJsonObject{} : all.back().body;
    }
    // The insert and the reading of its row id share one job, so another write cannot slip in
    // between and give a wrong id.
    qint64 insert(const QString& sql, const QVariantList& args)
    {
        return wait(database->run([=](DbConnection& c) {
            c.execute(sql, args);
            return c.lastInsertRowId();
        }));
    }
};

// Each kind created from its form: the trimmed texts, the form's defaults for blank
// figures, Bengali digits read, the row shown at once waiting for its push and then
// ticked; the centre form only once a branch has its server id.
TEST_F(SamityReferenceScreens, CreatesEachKindAndTheCentreWaitsForABranchTheServerKnows)
{
    SamityReferenceController ctl;
    QSignalSpy notices(&ctl, &SamityReferenceController::notice);
    EXPECT_EQ(ctl.section(), u"branch"_s);
    ready(ctl, 0);

    // A Bengali name of spaces and an empty address both count as not given. The table shows a
    // dash for the address, and neither key may appear in the pushed body further down.
    ASSERT_TRUE(wait(ctl.createBranchAsync({{u"name"_s, u"  Mirpur "_s}, {u"nameBn"_s, u"  "_s}, {u"phone"_s, u" 01711-300001 "_s},
        {u"address"_s, QString()}})));
    ready(ctl, 1);
    EXPECT_EQ(row(ctl, 0).value(u"name"_s).toString(), u"Mirpur"_s);
    EXPECT_EQ(row(ctl, 0).value(u"code"_s).toString(), tr(u"ui_samity.common.code_pending"_s));
    EXPECT_EQ(row(ctl, 0).value(u"phone"_s).toString(), u"01711-300001"_s);
    EXPECT_EQ(row(ctl, 0).value(u"address"_s).toString(), u"—"_s);
    EXPECT_FALSE(row(ctl, 0).value(u"synced"_s).toBool());

    // The only branch is not on the server yet: no centre can name it.
    ctl.setSection(u"center"_s);
    // Creating the branch may have left notices behind; they are dropped so that the one counted
    // next comes from beginCreate.
    notices.clear();
    EXPECT_FALSE(ctl.beginCreate());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), tr(u"ui_samity.reference.branch_first"_s));
    // The create call refuses a centre without a branch too, not just the step that opens the
    // form, so skipping that step writes nothing.
    EXPECT_FALSE(wait(ctl.createCenterAsync({{u"name"_s, u"Pallabi"_s}, {u"branch"_s, QString()}})));
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_centers"_s), 0);

    // The push gives the branch its server id, which the centre form has been waiting for. Local
    // id 1 is the first branch of a fresh table.
    pushAll();
    const QString branchSid = remoteOf(u"samity_branches"_s, 1);
    ASSERT_FALSE(branchSid.isEmpty());
    const QJsonObject branchBody = serverBody("/samity/branches");
    EXPECT_EQ(branchBody.value(u"name"_s).toString(), u"Mirpur"_s);
    EXPECT_EQ(branchBody.value(u"phone"_s).toString(), u"01711-300001"_s);
    EXPECT_FALSE(branchBody.contains(u"nameBn"_s));
    EXPECT_FALSE(branchBody.contains(u"address"_s));

    // The list of choices follows the push by itself. Its value is the server id, not the local
    // one, since that is what a centre stores.
    ASSERT_TRUE(test::spinUntil([&] { return ctl.branchOptions().size() == 1; }));
    EXPECT_TRUE(ctl.beginCreate());
    EXPECT_EQ(ctl.branchOptions().at(0).toMap().value(u"value"_s).toString(), branchSid);
    // Meeting day 0 is Saturday, a real choice, so it must not be taken for "none".
    ASSERT_TRUE(wait(ctl.createCenterAsync({{u"name"_s, u" Pallabi "_s}, {u"branch"_s, branchSid}, {u"meetingDay"_s, 0}})));
    ready(ctl, 1);
    EXPECT_EQ(row(ctl, 0).value(u"name"_s).toString(), u"Pallabi"_s);
    EXPECT_EQ(row(ctl, 0).value(u"branch"_s).toString(), u"Mirpur"_s);
    EXPECT_EQ(row(ctl, 0).value(u"meetingDay"_s).toString(), tr(u"ui_samity.enum.meeting_day.saturday"_s));

    ctl.setSection(u"savingsScheme"_s);
    // The rate is typed in Bengali digits and must be stored as 8.5. The empty minimum balance and
    // the term of one space count as blank: null in the row, a dash on screen, and no key in the
    // pushed body.
    ASSERT_TRUE(wait(ctl.createSavingsSchemeAsync({{u"name"_s, u"DPS"_s}, {u"schemeType"_s, u"dps"_s},
        {u"interestRate"_s, u"৮.৫"_s}, {u"interestInterval"_s, u"maturity"_s}, {u"minBalance"_s, u""_s}, {u"termMonths"_s, u" "_s}})));
    ready(ctl, 1);
    EXPECT_EQ(real(u"SELECT interest_rate FROM samity_savings_schemes"_s), 8.5);
    EXPECT_TRUE(value(u"SELECT term_months FROM samity_savings_schemes"_s).isNull());
    EXPECT_EQ(row(ctl, 0).value(u"rate"_s).toString(), u"8.5% "_s + tr(u"ui_samity.enum.interest_interval.maturity"_s));
    EXPECT_EQ(row(ctl, 0).value(u"term"_s).toString(), u"—"_s);
    EXPECT_EQ(row(ctl, 0).value(u"minBalance"_s).toString(), u"—"_s);

    // Blank figures keep the form's defaults: rate 0, twelve instalments, no charge, no grace.
    ctl.setSection(u"loanScheme"_s);
    ASSERT_TRUE(wait(ctl.createLoanSchemeAsync({{u"name"_s, u"General"_s}, {u"interestMethod"_s, u"reducing"_s},
        {u"interestRate"_s, QString()}, {u"installmentType"_s, u"weekly"_s}, {u"defaultTerm"_s, QString()},
        {u"serviceCharge"_s, QString()}, {u"gracePeriods"_s, QString()}})));
    ready(ctl, 1);
    EXPECT_EQ(row(ctl, 0).value(u"rate"_s).toString(), u"0.0%"_s);
    // The default of twelve is filled in when the row is made, so it is shown and pushed like a
    // typed figure.
    EXPECT_EQ(row(ctl, 0).value(u"defaultTerm"_s).toString(), u"12"_s);
    EXPECT_EQ(row(ctl, 0).value(u"method"_s).toString(), tr(u"ui_samity.enum.loan_method.reducing"_s));

    pushAll();
    const QJsonObject centre = serverBody("/samity/centers");
    EXPECT_EQ(centre.value(u"branchId"_s).toString(), branchSid);
    // Read with -1 as the fallback, because a missing key would otherwise read as 0 and look like
    // Saturday.
    EXPECT_EQ(centre.value(u"meetingDay"_s).toInt(-1), 0);
    const QJsonObject savingsBody = serverBody("/samity/savings/schemes");
    EXPECT_EQ(savingsBody.value(u"interestRate"_s).toDouble(), 8.5);
    EXPECT_FALSE(savingsBody.contains(u"termMonths"_s));
    EXPECT_FALSE(savingsBody.contains(u"minBalance"_s));
    // Blank figures are not all treated alike: the term goes out as 12, while grace periods and
    // service charge are left out of the body.
    const QJsonObject loanBody = serverBody("/samity/loans/schemes");
    EXPECT_EQ(loanBody.value(u"defaultTerm"_s).toInt(), 12);
    EXPECT_EQ(loanBody.value(u"interestMethod"_s).toString(), u"reducing"_s);
    EXPECT_FALSE(loanBody.contains(u"gracePeriods"_s));
    EXPECT_FALSE(loanBody.contains(u"serviceChargePct"_s));
    // The pushed row is ticked; the server's copy brings the code it gave.
    ASSERT_TRUE(test::spinUntil([&] { return row(ctl, 0).value(u"synced"_s).toBool(); }));
    pullAll();
    ctl.setSection(u"branch"_s);
    // Just the prefix is compared, as the rest of the code is the server's choice. Until this pull
    // the branch showed the pending text.
    ASSERT_TRUE(test::spinUntil([&] { return row(ctl, 0).value(u"code"_s).toString().startsWith(u"BR-"_s); }))
        << row(ctl, 0).value(u"code"_s).toString().toStdString();
    EXPECT_TRUE(row(ctl, 0).value(u"synced"_s).toBool());
}

// A figure that is no number (or no whole number, or below 0) is refused under its own
// field and nothing is written: never saved as 0 (or 12) without a word.
TEST_F(SamityReferenceScreens, SchemeRowsShowTheirFiguresInThePageDigits)
{
    Localization::instance().setLanguage(u"bn"_s);
    SamityReferenceController ctl;
    ctl.setSection(u"savingsScheme"_s);
    ready(ctl, 0);
    ASSERT_TRUE(wait(ctl.createSavingsSchemeAsync({{u"name"_s, u"DPS 5"_s}, {u"schemeType"_s, u"dps"_s},
        {u"interestRate"_s, u"6"_s}, {u"interestInterval"_s, u"maturity"_s}, {u"minBalance"_s, u""_s}, {u"termMonths"_s, u"12"_s}})));
    ready(ctl, 1);
    // Rates are shown with one decimal, so 6 becomes ৬.০ and 12.5 below stays as it is, while a
    // term is shown as a whole number.
    EXPECT_EQ(row(ctl, 0).value(u"rate"_s).toString(), u"৬.০% "_s + tr(u"ui_samity.enum.interest_interval.maturity"_s));
    EXPECT_EQ(row(ctl, 0).value(u"term"_s).toString(), u"১২"_s);
    // The name is the record's own text and keeps its digits.
    EXPECT_EQ(row(ctl, 0).value(u"name"_s).toString(), u"DPS 5"_s);
    // The page's digits are a matter of display: the column holds the number itself.
    EXPECT_EQ(real(u"SELECT interest_rate FROM samity_savings_schemes"_s), 6.0);

    ctl.setSection(u"loanScheme"_s);
    ASSERT_TRUE(wait(ctl.createLoanSchemeAsync({{u"name"_s, u"General"_s}, {u"interestMethod"_s, u"reducing"_s},
        {u"interestRate"_s, u"12.5"_s}, {u"installmentType"_s, u"weekly"_s}, {u"defaultTerm"_s, u"46"_s},
        {u"serviceCharge"_s, QString()}, {u"gracePeriods"_s, QString()}})));
    ready(ctl, 1);
    EXPECT_EQ(row(ctl, 0).value(u"rate"_s).toString(), u"১২.৫%"_s);
    EXPECT_EQ(row(ctl, 0).value(u"defaultTerm"_s).toString(), u"৪৬"_s);
    EXPECT_EQ(value(u"SELECT default_term FROM samity_loan_schemes"_s).toInt(), 46);
    // The language belongs to the process and would outlive this test.
    Localization::instance().setLanguage(u"en"_s);
}

// Each case spoils one field of a form that is otherwise good, so the message can come from that
// field alone. The tables are counted at the end, after both kinds of form have been refused many
// times.
TEST_F(SamityReferenceScreens, FiguresThatAreNoNumbersAreRefusedUnderTheirFields)
{
    SamityReferenceController ctl;
    // Two messages are kept apart: text that cannot be read as the wanted number, and a number
    // that reads well but lies below zero.
    const QString invalid = tr(u"ui_samity.form.invalid_number"_s);
    const QString negative = tr(u"ui_samity.form.not_negative"_s);
    const QVariantMap loan{{u"name"_s, u"General"_s}, {u"interestMethod"_s, u"flat"_s}, {u"interestRate"_s, u"2"_s},
        {u"installmentType"_s, u"monthly"_s}, {u"defaultTerm"_s, u"12"_s}, {u"serviceCharge"_s, u"0"_s}, {u"gracePeriods"_s, u"0"_s}};
    // The cases mix bad text with figures that are numbers but do not fit. A term of 12.5 is not
    // whole; the twenty-digit term and the long Bengali grace figure are beyond a 32-bit integer
    // and must be refused, not wrapped or cut. A percent sign is not skipped either.
    const struct {
        QString field;
        QString typed;
        QString message;
    } loanCases[] = {{u"interestRate"_s, u"abc"_s, invalid}, {u"interestRate"_s, u"2%"_s, invalid},
        {u"defaultTerm"_s, u"twelve"_s, invalid}, {u"defaultTerm"_s, u"12.5"_s, invalid},
        {u"defaultTerm"_s, u"99999999999999999999"_s, invalid}, {u"gracePeriods"_s, u"৩০০০০০০০০০০"_s, invalid}, {u"serviceCharge"_s, u"1..5"_s, invalid},
        {u"gracePeriods"_s, u"x"_s, invalid}, {u"gracePeriods"_s, u"-1"_s, negative}, {u"serviceCharge"_s, u"-0.5"_s, negative}};
    ctl.setSection(u"loanScheme"_s);
    for (const auto& c : loanCases) {
        QVariantMap values = loan;
        values.insert(c.field, c.typed);
        EXPECT_FALSE(wait(ctl.createLoanSchemeAsync(values))) << qPrintable(c.field + u" "_s + c.typed);
        EXPECT_EQ(ctl.fieldErrors().value(c.field).toString(), c.message) << qPrintable(c.field + u" "_s + c.typed);
        // Exactly one message also proves that the one from the case before was cleared, since the
        // same controller is used throughout.
        EXPECT_EQ(ctl.fieldErrors().size(), 1) << qPrintable(c.field + u" "_s + c.typed);
    }
    const QVariantMap savings{{u"name"_s, u"DPS"_s}, {u"schemeType"_s, u"dps"_s}, {u"interestRate"_s, u"6"_s},
        {u"interestInterval"_s, u"yearly"_s}, {u"minBalance"_s, u"0"_s}, {u"termMonths"_s, u"36"_s}};
    // The last case is a name made of spaces, which counts as missing. Its message asks for the
    // scheme name, so the label is put into the text.
    const struct {
        QString field;
        QString typed;
        QString message;
    } savingsCases[] = {{u"interestRate"_s, u"six"_s, invalid}, {u"termMonths"_s, u"3 years"_s, invalid},
        {u"termMonths"_s, u"1.5"_s, invalid}, {u"minBalance"_s, u"1.2.3"_s, invalid},
        {u"name"_s, u"  "_s, tr(u"ui_samity.form.enter"_s, {{u"label"_s, tr(u"ui_samity.common.scheme_name"_s)}})}};
    ctl.setSection(u"savingsScheme"_s);
    for (const auto& c : savingsCases) {
        QVariantMap values = savings;
        values.insert(c.field, c.typed);
        EXPECT_FALSE(wait(ctl.createSavingsSchemeAsync(values))) << qPrintable(c.field + u" "_s + c.typed);
        EXPECT_EQ(ctl.fieldErrors().value(c.field).toString(), c.message) << qPrintable(c.field + u" "_s + c.typed);
    }
    // A refused form must leave no row in either table and, by the next check, nothing waiting to
    // be sent.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_loan_schemes"_s) + number(u"SELECT COUNT(*) FROM samity_savings_schemes"_s), 0);
    EXPECT_TRUE(unsent().empty());

    // Mended, the same form saves and its messages are gone.
    EXPECT_TRUE(wait(ctl.createSavingsSchemeAsync(savings)));
    EXPECT_TRUE(ctl.fieldErrors().isEmpty());
    EXPECT_EQ(number(u"SELECT term_months FROM samity_savings_schemes"_s), 36);
}

// The centres' table names a branch only when a local branch with that server id has
// it (its Bengali name, else its English one); a centre without meeting day shows "—".
TEST_F(SamityReferenceScreens, CentreRowsNameOnlyABranchWithAServerIdHere)
{
    // The first branch has a server id, the second does not. Of the centres below, one names sb-1,
    // one names sb-9, which has no row here, and one names no branch.
    insert(u"INSERT INTO samity_branches (remote_id, code, name) VALUES ('sb-1', 'BR-01', 'Mirpur')"_s, {});
    insert(u"INSERT INTO samity_branches (name, name_bn) VALUES ('Offline', 'অফলাইন')"_s, {});
    // Meeting days count from Saturday as 0, so 3 is Tuesday and 6 is Friday. A null day is its
    // own case and must not read as 0.
    const QString centre = u"INSERT INTO samity_centers (remote_id, branch_remote_id, name, meeting_day) VALUES (?, ?, ?, ?)"_s;
    insert(centre, {u"c-1"_s, u"sb-1"_s, u"Pallabi"_s, 3});
    insert(centre, {u"c-2"_s, u"sb-9"_s, u"Savar"_s, QVariant()});
    insert(centre, {u"c-3"_s, QVariant(), u"Tongi"_s, 6});
    SamityReferenceController ctl;
    ctl.setSection(u"center"_s);
    ready(ctl, 3);
    const struct {
        QString name;
        QString branch;
        QString meetingDay;
    } cases[] = {{u"Pallabi"_s, u"Mirpur"_s, tr(u"ui_samity.enum.meeting_day.tuesday"_s)}, {u"Savar"_s, u"—"_s, u"—"_s},
        {u"Tongi"_s, u"—"_s, tr(u"ui_samity.enum.meeting_day.friday"_s)}};
    for (const auto& c : cases) {
        // Looked up by name, so the order of the rows is left open. If no row fits, the map stays
        // empty and the comparisons fail.
        QVariantMap shown;
        for (const QVariant& v : ctl.rows())
            if (v.toMap().value(u"name"_s).toString() == c.name)
                shown = v.toMap();
        EXPECT_EQ(shown.value(u"branch"_s).toString(), c.branch) << qPrintable(c.name);
        EXPECT_EQ(shown.value(u"meetingDay"_s).toString(), c.meetingDay) << qPrintable(c.name);
    }
    // Only the branch the server knows can take a centre.
    ASSERT_EQ(ctl.branchOptions().size(), 1);
    // Mirpur has no Bengali name, so its English one is the label. Offline does have one but stays
    // out for lack of a server id.
    EXPECT_EQ(ctl.branchOptions().at(0).toMap().value(u"label"_s).toString(), u"Mirpur"_s);
}

// A failing create keeps the form: the "could not save" text with the failure, busy
// cleared, nothing closed.
TEST_F(SamityReferenceScreens, AFailingCreateKeepsTheFormOpen)
{
    SamityReferenceController ctl;
    QSignalSpy notices(&ctl, &SamityReferenceController::notice);
    QSignalSpy saved(&ctl, &SamityReferenceController::saved);
    // With its table gone the insert fails inside the database, after the form itself has passed
    // its checks.
    run(u"DROP TABLE samity_branches"_s);
    EXPECT_FALSE(wait(ctl.createBranchAsync({{u"name"_s, u"Mirpur"_s}})));
    EXPECT_FALSE(ctl.busy());
    EXPECT_EQ(saved.size(), 0);
    ASSERT_FALSE(notices.isEmpty());
    // The text is built with an empty error to get the part before the failure's own words, which
    // differ. This works as long as the error stands last in the translation.
    EXPECT_TRUE(notices.last().at(0).toString().startsWith(tr(u"ui_samity.common.save_failed"_s, {{u"error"_s, QString()}})));
    EXPECT_EQ(notices.last().at(1).toString(), u"error"_s);
}

// Branches and centres ask for the member right, the schemes for their own: a user who
// manages savings alone is refused a branch in the controller too, not only in the view.
TEST_F(SamityReferenceScreens, EachSectionWritesUnderItsOwnRight)
{
    // The profile is saved before the controller is made and grants the savings right alone.
    // TearDown clears it, or the next test would run with these rights.
    SessionProfile savingsOnly;
    savingsOnly.fetchedAt = QDateTime::currentDateTimeUtc();
    savingsOnly.permissions = {u"samity.savings.manage"_s};
    wait(SessionProfileStore::save(savingsOnly));
    SamityReferenceController ctl;
    QSignalSpy notices(&ctl, &SamityReferenceController::notice);
    const struct {
        QString section;
        QString permission;
    } sections[] = {{u"branch"_s, u"samity.member.manage"_s}, {u"center"_s, u"samity.member.manage"_s},
        {u"savingsScheme"_s, u"samity.savings.manage"_s}, {u"loanScheme"_s, u"samity.loan.manage"_s}};
    // The permission follows the chosen section, with branches and centres sharing one.
    for (const auto& c : sections) {
        ctl.setSection(c.section);
        EXPECT_EQ(ctl.addPermission(), c.permission) << qPrintable(c.section);
    }
    EXPECT_FALSE(wait(ctl.createBranchAsync({{u"name"_s, u"Mirpur"_s}})));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.last().at(0).toString(), tr(u"auto.no_permission"_s));
    // The section is still the loan scheme, but what refuses the call is the missing loan right.
    // Together with the branch above, neither table gets a row.
    EXPECT_FALSE(wait(ctl.createLoanSchemeAsync({{u"name"_s, u"General"_s}})));
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_branches"_s) + number(u"SELECT COUNT(*) FROM samity_loan_schemes"_s), 0);
    // The same user may save a savings scheme, and the name is enough: the other fields may be
    // absent from the map.
    EXPECT_TRUE(wait(ctl.createSavingsSchemeAsync({{u"name"_s, u"DPS"_s}})));
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_savings_schemes"_s), 1);
}

// The branch and centre screens' figures from the local lists: a member counts for the
// branch through its centre or its own branch id; active accounts and disbursed loans
// alone; the centres' and members' figures in one pass agree with the rule per centre.
TEST_F(SamityReferenceScreens, BranchAndCentreRollupsAndTheirTables)
{
    const auto exec = [&](const QString& sql, const QVariantList& args) { return insert(sql, args); };
    exec(u"INSERT INTO samity_branches (remote_id, code, name, name_bn, address) VALUES ('sb-1', 'BR-01', 'Mirpur', 'মিরপুর', '  ')"_s, {});
    exec(u"INSERT INTO samity_branches (name) VALUES ('Offline')"_s, {});
    exec(u"INSERT INTO samity_centers (remote_id, code, branch_remote_id, name, meeting_day) VALUES ('c-1', 'CT-1', 'sb-1', 'Pallabi', 2)"_s, {});
    exec(u"INSERT INTO samity_centers (remote_id, branch_remote_id, name, is_active) VALUES ('c-2', 'sb-1', 'Kalshi', 0)"_s, {});
    exec(u"INSERT INTO samity_centers (branch_remote_id, name) VALUES ('sb-1', 'Unsent')"_s, {});
    exec(u"INSERT INTO samity_centers (remote_id, code, branch_remote_id, name) VALUES ('c-3', 'CT-3', 'sb-9', 'Savar')"_s, {});
    // Five members try each way of belonging to branch sb-1. Ayesha and Hasina count through
    // centre c-1, Rokeya through her own branch id without a centre, and Salma through her own
    // branch id although her centre c-3 lies under sb-9. Nasima belongs elsewhere on both counts.
    // That makes four members, three of them active, since Hasina has left.
    const QString member = u"INSERT INTO samity_members (name, member_code, status, branch_remote_id, center_remote_id) VALUES (?, ?, ?, ?, ?)"_s;
    const qint64 ayesha = exec(member, {u"Ayesha"_s, u"M-1"_s, u"active"_s, QVariant(), u"c-1"_s});
    const qint64 hasina = exec(member, {u"Hasina"_s, QVariant(), u"left"_s, QVariant(), u"c-1"_s});
    const qint64 direct = exec(member, {u"Rokeya"_s, u"M-3"_s, u"active"_s, u"sb-1"_s, QVariant()});
    const qint64 named = exec(member, {u"Salma"_s, u"M-4"_s, u"active"_s, u"sb-1"_s, u"c-3"_s});
    const qint64 other = exec(member, {u"Nasima"_s, u"M-5"_s, u"active"_s, u"sb-9"_s, u"c-3"_s});
    const QString account = u"INSERT INTO samity_savings_accounts (member_id, balance, status) VALUES (?, ?, ?)"_s;
    // For the branch the active accounts give 100.125 + 0 + 200 + 10 = 310.125, shown as 310.13.
    // The closed 50 and Nasima's 999 stay out.
    exec(account, {ayesha, 100.125, u"active"_s});
    exec(account, {ayesha, 50.0, u"closed"_s});
    exec(account, {hasina, 0.0, u"active"_s});
    exec(account, {direct, 200.0, u"active"_s});
    exec(account, {named, 10.0, u"active"_s});
    exec(account, {other, 999.0, u"active"_s});
    const QString loan = u"INSERT INTO samity_loans (member_id, status, total_due) VALUES (?, ?, ?)"_s;
    // The branch's due is 300 + 5 = 305. The approved loan of 1000 has not been paid out, and the
    // 77 is owed by a member of another branch.
    exec(loan, {ayesha, u"disbursed"_s, 300.0});
    exec(loan, {ayesha, u"approved"_s, 1000.0});
    exec(loan, {named, u"disbursed"_s, 5.0});
    exec(loan, {other, u"disbursed"_s, 77.0});

    SamityBranchDetailController branch;
    branch.setBranch({{u"id"_s, 1}, {u"remoteId"_s, u"sb-1"_s}, {u"code"_s, u"BR-01"_s}, {u"name"_s, u"Mirpur"_s},
        {u"nameBn"_s, u"মিরপুর"_s}, {u"address"_s, u"  "_s}, {u"phone"_s, QString()}, {u"isActive"_s, true}});
    // The centres and the member count are both awaited, because the figures need more than one
    // local list.
    ASSERT_TRUE(test::spinUntil([&] {
        return branch.centers().size() == 3 && branch.rollup().value(u"members"_s).toString() == Fmt::count(4);
    }));
    // The Bengali name is the title even though the page is in English.
    EXPECT_EQ(branch.title(), u"মিরপুর"_s);
    EXPECT_EQ(branch.subtitle(), u"BR-01"_s);
    // An address of two spaces counts as none.
    EXPECT_TRUE(branch.address().isEmpty());
    EXPECT_EQ(branch.rollup().value(u"active"_s).toString(), Fmt::count(3));
    EXPECT_EQ(branch.rollup().value(u"savings"_s).toString(), Fmt::money(310.13));
    EXPECT_EQ(branch.rollup().value(u"loanDue"_s).toString(), Fmt::money(305));
    QHash<QString, QVariantMap> centres;
    for (const QVariant& v : branch.centers())
        centres.insert(v.toMap().value(u"name"_s).toString(), v.toMap());
    EXPECT_EQ(centres.value(u"Pallabi"_s).value(u"details"_s).toString(), u"CT-1 · "_s + tr(u"ui_samity.enum.meeting_day.monday"_s));
    EXPECT_EQ(centres.value(u"Pallabi"_s).value(u"members"_s).toString(), Fmt::count(2));
    // 100.125 is exact in binary and lies right on the half, so 100.13 shows that halves are
    // rounded up; rounding to even would give 100.12.
    EXPECT_EQ(centres.value(u"Pallabi"_s).value(u"savings"_s).toString(), Fmt::money(100.13));
    // Kalshi has neither code nor meeting day and is switched off: the pending text stands in for
    // the code, the day leaves no gap, and the inactive mark follows.
    EXPECT_EQ(centres.value(u"Kalshi"_s).value(u"details"_s).toString(),
        tr(u"ui_samity.common.code_pending"_s) + u" · "_s + tr(u"ui_samity.common.inactive"_s));
    // This centre has no server id, and Rokeya has no centre. Two missing ids must not be taken
    // for a match, so the count is 0, not 1.
    EXPECT_EQ(centres.value(u"Unsent"_s).value(u"members"_s).toString(), Fmt::count(0));
    EXPECT_EQ(centres.value(u"Unsent"_s).value(u"savings"_s).toString(), Fmt::money(0));

    // The centres in one pass give what the rule gives centre by centre.
    const auto& members = SamityProviders::samityMembersStreamProvider()->value();
    const auto& accounts = SamityProviders::samitySavingsAccountsStreamProvider()->value();
    const auto& loans = SamityProviders::samityLoansStreamProvider()->value();
    // c-2 has no members and c-none does not exist. Reading an id that is absent from the result
    // gives a default rollup, which must equal what the single rule returns for nobody.
    const QSet<QString> ids{u"c-1"_s, u"c-2"_s, u"c-3"_s, u"c-none"_s};
    const auto all = SamityProviders::centerRollups(ids, members, accounts, loans);
    for (const QString& id : ids)
        EXPECT_EQ(all.value(id), samity::centerRollup(id, members, accounts, loans)) << qPrintable(id);

    // A branch not pushed yet: zero figures and no centres, whatever shares its name.
    SamityBranchDetailController offline;
    // The map has no remoteId, so nothing can be linked to the branch and the zero figures can be
    // read at once, without a wait.
    offline.setBranch({{u"id"_s, 2}, {u"name"_s, u"Offline"_s}, {u"nameBn"_s, QVariant()}, {u"isActive"_s, false}, {u"phone"_s, u"017"_s}});
    EXPECT_FALSE(offline.hasRemote());
    EXPECT_TRUE(offline.centers().isEmpty());
    EXPECT_EQ(offline.rollup().value(u"members"_s).toString(), Fmt::count(0));
    EXPECT_EQ(offline.title(), u"Offline"_s);
    EXPECT_EQ(offline.subtitle(),
        tr(u"ui_samity.common.code_pending"_s) + u" · "_s + tr(u"ui_samity.common.inactive"_s) + u" · 017"_s);

    SamityCenterDetailController centre;
    // The centre page is opened from the record carried in the branch page's row, so this also
    // checks that the row holds all it needs.
    centre.setCenter(centres.value(u"Pallabi"_s).value(u"record"_s).toMap());
    // The branch's name arrives with the branch list.
    const QString subtitle = u"CT-1 · মিরপুর · "_s + tr(u"ui_samity.enum.meeting_day.monday"_s);
    ASSERT_TRUE(test::spinUntil([&] { return centre.members().size() == 2 && centre.subtitle() == subtitle; }));
    // Ayesha and Hasina are the two members, and Ayesha alone is active. The due is her disbursed
    // 300, without the approved 1000.
    EXPECT_EQ(centre.rollup().value(u"members"_s).toString(), Fmt::count(2));
    EXPECT_EQ(centre.rollup().value(u"active"_s).toString(), Fmt::count(1));
    EXPECT_EQ(centre.rollup().value(u"loanDue"_s).toString(), Fmt::money(300));
    QHash<qint64, QVariantMap> rows;
    for (const QVariant& v : centre.members())
        rows.insert(v.toMap().value(u"id"_s).toLongLong(), v.toMap());
    EXPECT_EQ(rows.value(ayesha).value(u"name"_s).toString(), u"Ayesha · M-1"_s);
    EXPECT_TRUE(rows.value(ayesha).value(u"active"_s).toBool());
    EXPECT_EQ(rows.value(ayesha).value(u"savings"_s).toString(), Fmt::money(100.13));
    EXPECT_EQ(rows.value(ayesha).value(u"loanDue"_s).toString(), Fmt::money(300));
    EXPECT_EQ(rows.value(hasina).value(u"name"_s).toString(), u"Hasina · "_s + tr(u"ui_samity.member.code_pending"_s));
    EXPECT_FALSE(rows.value(hasina).value(u"active"_s).toBool());
    EXPECT_EQ(rows.value(hasina).value(u"status"_s).toString(), tr(u"ui_samity.enum.member_status.left"_s));
    // No open loan gives an empty text, not a zero amount.
    EXPECT_TRUE(rows.value(hasina).value(u"loanDue"_s).toString().isEmpty());

    // The figures follow a local write while the screen is open.
    exec(account, {hasina, 40.0, u"active"_s});
    // 100.125 + 0 + 40 = 140.125, shown as 140.13. Hasina has left, but her active accounts still
    // count towards the savings.
    ASSERT_TRUE(test::spinUntil([&] { return centre.rollup().value(u"savings"_s).toString() == Fmt::money(140.13); }));
    EXPECT_EQ(rows.size(), 2);

    // A centre whose branch has no server id here names no branch.
    SamityCenterDetailController stray;
    stray.setCenter({{u"id"_s, 4}, {u"remoteId"_s, u"c-3"_s}, {u"code"_s, u"CT-3"_s}, {u"branchRemoteId"_s, u"sb-9"_s},
        {u"name"_s, u"Savar"_s}, {u"meetingDay"_s, QVariant()}, {u"isActive"_s, true}});
    EXPECT_EQ(stray.subtitle(), u"CT-3"_s);
    // Salma and Nasima both name c-3. Salma's own branch id is sb-1, which makes no difference
    // here: a centre counts by centre id alone.
    EXPECT_EQ(stray.members().size(), 2);
}

} // namespace samity_reference_screens_test
} // namespace brovan
