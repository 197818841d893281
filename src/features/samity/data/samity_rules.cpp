/*
 * Holds the samity calculations and wording that work on rows already loaded: turning a failure
 * into a message for the user, rounding and day text, member search, balance totals, maturity
 * lists and display labels. Nothing below reads or writes the database; callers pass in vectors of
 * rows and get values back. Search runs through an index whose positions match those of the member
 * list it was built from, so the two must be used together. The three rollups differ just in the
 * test that picks members and share one summing routine. Wording is fetched from Localization at
 * each call, so results follow its state at that moment.
 */
#include "features/samity/data/samity_rules.h"

#include "core/database/generated/samity.g.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/utils/rounding.h"
#include "core/utils/business_day.h"

#include <QJsonObject>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Rethrows the stored failure so that the catch clauses can sort it by type; they are tried in
// order, which is why the specific types stand ahead of std::exception. The pointer must not be
// null, as std::rethrow_exception requires.
SamityException SamityException::from(std::exception_ptr failure, const QString& action)
{
    auto& l10n = Localization::instance();
    try {
        std::rethrow_exception(failure);
    } catch (const SamityException& e) {
        return e;
    } catch (const ApiError& e) {
        QString text;
        // A message from the server wins over the wording chosen by kind or status: a 403 with a
        // non-empty message shows that message, and a 403 without one shows the no-permission
        // text. A body that is not a JSON object yields an undefined value here, which fails
        // isString().
        const QJsonValue message = e.body().toObject().value(u"message"_s);
        if (e.hasResponse() && message.isString() && !message.toString().isEmpty())
            text = message.toString();
        else if (e.kind() == ApiError::Kind::ConnectionError || e.kind() == ApiError::Kind::ConnectionTimeout
            || e.kind() == ApiError::Kind::SendTimeout || e.kind() == ApiError::Kind::ReceiveTimeout)
            text = l10n.t(u"ui_samity.error.offline_action"_s, {{u"action"_s, action}});
        else if (e.status() == 403)
            text = l10n.t(u"ui_samity.error.no_permission"_s);
        else
            text = l10n.t(u"ui_samity.error.request_failed"_s,
                {{u"code"_s, e.status() ? QString::number(*e.status()) : u"—"_s}});
        SamityException made(text);
        // Keeps the original ApiError reachable from the exception, since the text alone drops its
        // status and body.
        made.setCause(failure);
        return made;
    } catch (const KeyedFailure& e) {
        return SamityException(e.message());
    } catch (const ScopeEnded&) {
        // Cut off by a sign-out or a switch of company: it did not finish, in the
        // user's own words rather than the program's.
    } catch (const std::exception& e) {
        return SamityException(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    // Reached after ScopeEnded and after anything not derived from std::exception; a dash stands
    // where a status code would.
    return SamityException(l10n.t(u"ui_samity.error.request_failed"_s, {{u"code"_s, u"—"_s}}));
}

namespace samity {

double money(double x)
{
    return Rounding::halfUp(x);
}

// Takes the calendar day from BusinessDay rather than from the QDateTime's own date, so it agrees
// with the day counts in maturityList. Zero padding keeps the width fixed: 5 March 2024 gives
// "2024-03-05".
QString isoDay(const QDateTime& t)
{
    const QDate d = BusinessDay::dayOf(t);
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

MemberSearchIndex::MemberSearchIndex(const std::vector<SamityMember>& members)
{
    // Both vectors get one entry per member in list order; matches() relies on position i meaning
    // the same member in each.
    m_texts.reserve(qsizetype(members.size()));
    m_active.reserve(members.size());
    // One text per member; the fields are parted by a control character no typed search
    // holds, so a query never matches across two fields.
    constexpr QChar kPart(u'\u0001');
    for (const SamityMember& m : members) {
        QString t = m.name;
        for (const auto* f : {&m.memberCode, &m.mobile, &m.nid}) {
            // The separator is added even when the field is absent, so each text has the same four
            // slots.
            t += kPart;
            if (*f)
                t += **f;
        }
        m_texts << t.toLower();
        m_active.push_back(m.status == u"active"_s);
    }
}

// The list passed must be the one the index was built from, in the same order, because matches()
// gives positions and not ids. The size check keeps a shorter list from being read past its end,
// but cannot notice a reordered one.
std::vector<SamityMember> MemberSearchIndex::filter(
    const std::vector<SamityMember>& members, const QString& search, MemberStatusFilter status) const
{
    if (status == MemberStatusFilter::all && search.trimmed().isEmpty())
        return members;
    std::vector<SamityMember> out;
    for (const qsizetype i : matches(search, status))
        if (size_t(i) < members.size())
            out.push_back(members[size_t(i)]);
    return out;
}

// Finds the query as a substring of the lowered text, with the query trimmed and lowered the same
// way, so "RAH" finds "Abdur Rahim". Positions come back in ascending order, which keeps the
// list's own order.
std::vector<qsizetype> MemberSearchIndex::matches(const QString& search, MemberStatusFilter status) const
{
    const QString query = search.trimmed().toLower();
    const qsizetype n = m_texts.size();
    std::vector<qsizetype> out;
    if (status == MemberStatusFilter::all && query.isEmpty()) {
        out.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            out[size_t(i)] = i;
        return out;
    }
    for (qsizetype i = 0; i < n; ++i) {
        // Inactive means any status other than "active", so a member marked "left" is found under
        // the inactive filter.
        const bool active = m_active[size_t(i)];
        if ((status == MemberStatusFilter::active && !active) || (status == MemberStatusFilter::inactive && active))
            continue;
        if (!query.isEmpty() && !m_texts.at(i).contains(query))
            continue;
        out.push_back(i);
    }
    return out;
}

std::vector<SamityMember> filterMembers(
    const std::vector<SamityMember>& members, const QString& search, MemberStatusFilter status)
{
    // With nothing to filter by, the list is copied without the cost of building an index.
    // Otherwise an index is built for this one call and then dropped.
    if (status == MemberStatusFilter::all && search.trimmed().isEmpty())
        return members;
    return MemberSearchIndex(members).filter(members, search, status);
}

QString memberCodeLabel(const SamityMember& member)
{
    if (member.memberCode && !member.memberCode->isEmpty())
        return *member.memberCode;
    return Localization::instance().t(u"ui_samity.member.code_pending"_s);
}

namespace {

// One pass over the members, then one over the accounts and one over the loans. The
// members' ids are the file's row ids, dense from 1: a flag per id tells whether an
// account's member is in, with no set of thousands of ids hashed (a branch holds every
// member). Ids far beyond the list's size (a sparse file) are kept in a set. Membership
// is asked before the status: it is read from the row itself, the status's text is
// another read from memory, and a centre holds few of the accounts.
// Two texts equal, compared in place: the length first (most ids of other places differ
// in it), then the characters.
bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0;
}

template <class Selection>
SamityRollup rollupOf(const std::vector<SamityMember>& members, const std::vector<SamitySavingsAccount>& accounts,
    const std::vector<SamityLoan>& loans, const Selection& selection)
{
    SamityRollup r;
    // Bounds the memory the flags can take: with 10 members the limit is 1064, so id 1064 gets a
    // flag and id 1065 goes to the set.
    const qint64 denseLimit = 4 * qint64(members.size()) + 1024;
    std::vector<unsigned char> flagged;
    QSet<qint64> sparse;
    for (const SamityMember& m : members) {
        if (!selection(m))
            continue;
        if (m.id >= 0 && m.id <= denseLimit) {
            // The first growth makes room for ids up to the member count, so a dense list resizes
            // once; a later, larger id extends the vector, with the new flags zero.
            if (size_t(m.id) >= flagged.size())
                flagged.resize(std::max(size_t(m.id) + 1, members.size() + 1));
            flagged[size_t(m.id)] = 1;
        } else {
            sparse.insert(m.id);
        }
        ++r.members;
        if (isWord(m.status, u"active"))
            ++r.activeMembers;
    }
    // A row without a member id belongs to nobody and is left out. The bounds test comes before
    // the flag is read, since an account may name an id larger than any chosen member's.
    const auto in = [&](const std::optional<qint64>& memberId) {
        if (!memberId)
            return false;
        if (*memberId >= 0 && size_t(*memberId) < flagged.size() && flagged[size_t(*memberId)])
            return true;
        return !sparse.isEmpty() && sparse.contains(*memberId);
    };
    double savings = 0, due = 0;
    // When no member was chosen both sums stay 0, and the accounts and loans need not be walked.
    if (r.members > 0) {
        for (const SamitySavingsAccount& a : accounts)
            if (in(a.memberId) && isWord(a.status, u"active"))
                savings += a.balance;
        for (const SamityLoan& l : loans)
            if (in(l.memberId) && isWord(l.status, u"disbursed"))
                due += l.totalDue;
    }
    // Rounded once, after the whole sum, so that rounding differences of single rows do not pile
    // up.
    r.savingsBalance = money(savings);
    r.loanDue = money(due);
    return r;
}

} // namespace

// The selection is called once per member and must hold a callable; an empty std::function throws
// when called.
SamityRollup rollupFor(const std::vector<SamityMember>& members, const std::vector<SamitySavingsAccount>& accounts,
    const std::vector<SamityLoan>& loans, const std::function<bool(const SamityMember&)>& selection)
{
    return rollupOf(members, accounts, loans, selection);
}

// A member counts when either the branch id matches or the centre is in centerIds, and counts once
// when both hold. A member with no branch id is thus still included through the centre.
SamityRollup branchRollup(const QString& branchRemoteId, const QSet<QString>& centerIds,
    const std::vector<SamityMember>& members, const std::vector<SamitySavingsAccount>& accounts,
    const std::vector<SamityLoan>& loans)
{
    return rollupOf(members, accounts, loans, [&](const SamityMember& m) {
        return (m.branchRemoteId && sameText(*m.branchRemoteId, branchRemoteId))
            || (m.centerRemoteId && !centerIds.isEmpty() && centerIds.contains(*m.centerRemoteId));
    });
}

SamityRollup centerRollup(const QString& centerRemoteId, const std::vector<SamityMember>& members,
    const std::vector<SamitySavingsAccount>& accounts, const std::vector<SamityLoan>& loans)
{
    return rollupOf(members, accounts, loans,
        [&](const SamityMember& m) { return m.centerRemoteId && sameText(*m.centerRemoteId, centerRemoteId); });
}

// Days are counted from today to the maturity day. With today at 10 June, 10 June gives 0 and is
// matured, 15 June gives 5 and is due soon, and 11 July gives 31 and is in neither.
std::vector<MaturityEntry> maturityList(
    const std::vector<SamitySavingsAccount>& accounts, MaturityBucket bucket, const QDate& today)
{
    std::vector<MaturityEntry> out;
    for (const SamitySavingsAccount& a : accounts) {
        const bool active = a.status == u"active"_s;
        if (bucket == MaturityBucket::settled) {
            // Settled entries carry 0 days whatever their maturity date, so the sort below leaves
            // them in the accounts' order.
            if (!active)
                out.push_back({a.id, 0});
            continue;
        }
        if (!active || !a.maturityDate || !a.maturityDate->isValid())
            continue;
        const int n = int(today.daysTo(BusinessDay::dayOf(*a.maturityDate)));
        if ((bucket == MaturityBucket::matured && n <= 0) || (bucket == MaturityBucket::dueSoon && n >= 1 && n <= 30))
            out.push_back({a.id, n});
    }
    // Ascending days put the longest overdue first, -12 before -3; the stable sort keeps accounts
    // with equal days in their given order.
    std::stable_sort(out.begin(), out.end(), [](const MaturityEntry& x, const MaturityEntry& y) { return x.days < y.days; });
    return out;
}

// Looks each entry up by account id, so an entry whose account is not in the list adds nothing.
// The sum is returned unrounded, unlike the rollup totals.
double maturityTotal(const std::vector<SamitySavingsAccount>& accounts, const std::vector<MaturityEntry>& list)
{
    double sum = 0;
    for (const MaturityEntry& e : list)
        for (const SamitySavingsAccount& a : accounts)
            if (a.id == e.accountId) {
                sum += a.balance;
                break;
            }
    return sum;
}

// The sign picks the wording and is dropped from the number: -3 is shown as 3 days ago.
QString maturityLabel(int days)
{
    auto& l10n = Localization::instance();
    if (days == 0)
        return l10n.t(u"ui_samity.maturity.today"_s);
    if (days < 0)
        return l10n.t(u"ui_samity.maturity.days_ago"_s, {{u"days"_s, QString::number(-days)}});
    return l10n.t(u"ui_samity.maturity.days_left"_s, {{u"days"_s, QString::number(days)}});
}

// Only codes listed in the table are translated, for example loan_status and pending to the key
// "ui_samity.enum.loan_status.pending". An unlisted code or table gives the code back as it is, so
// a new value needs an entry here as well as its translation.
QString samityLabel(const QString& table, const QString& code)
{
    static const std::map<QString, QStringList> tables{
        {u"member_type"_s, {u"general"_s, u"share"_s, u"associate"_s}},
        {u"member_status"_s, {u"active"_s, u"inactive"_s, u"left"_s}},
        {u"savings_type"_s, {u"regular"_s, u"dps"_s, u"fdr"_s, u"share"_s}},
        {u"interest_interval"_s, {u"monthly"_s, u"quarterly"_s, u"yearly"_s, u"maturity"_s}},
        {u"savings_account_status"_s, {u"active"_s, u"closed"_s, u"matured"_s}},
        {u"savings_txn_type"_s, {u"deposit"_s, u"withdraw"_s}},
        {u"loan_status"_s, {u"pending"_s, u"approved"_s, u"disbursed"_s, u"closed"_s, u"rejected"_s}},
        {u"loan_method"_s, {u"flat"_s, u"reducing"_s}},
        {u"installment_type"_s, {u"weekly"_s, u"monthly"_s}},
        {u"installment_status"_s, {u"pending"_s, u"partial"_s, u"paid"_s}},
    };
    if (code.isEmpty())
        return u"—"_s;
    const auto it = tables.find(table);
    if (it == tables.end() || !it->second.contains(code))
        return code;
    return Localization::instance().t(u"ui_samity.enum."_s + table + u'.' + code);
}

// Day 0 is Saturday and 6 is Friday, so 2 gives monday; this is not Qt's numbering, where Monday
// is 1. The range check must precede the lookup, as QList::at needs a valid index.
QString meetingDayLabel(std::optional<qint64> day)
{
    static const QStringList days{u"saturday"_s, u"sunday"_s, u"monday"_s, u"tuesday"_s, u"wednesday"_s,
        u"thursday"_s, u"friday"_s};
    if (!day || *day < 0 || *day > 6)
        return u"—"_s;
    return Localization::instance().t(u"ui_samity.enum.meeting_day."_s + days.at(int(*day)));
}

} // namespace samity
} // namespace brovan
