/*
 * Supplies the samity pages with repositories, shared live lists and the small calculations they
 * have in common. Repositories are made anew at each call on the current database, while the lists
 * go through sharedQuery with a key and a function that opens the query. The sums and lookup maps
 * work only on the lists passed in, so the caller decides which rows count. memberNameOf is
 * different: it reads the shared member stream itself. runSamityRefresh runs a catalogue action
 * and turns its result or its samity failure into one message.
 */
#include "features/samity/providers/samity_providers.h"

#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"
#include "core/l10n/localization.h"
#include "core/sync/status/stuck_reason.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::SamityProviders {

// This and the repositories below are returned by value and built on what databaseProvider() gives
// at that moment, so asking again is better than keeping one across a change of database.
SamityReferenceRepository samityReferenceRepositoryProvider() { return SamityReferenceRepository(databaseProvider()); }
SamityMemberRepository samityMemberRepositoryProvider() { return SamityMemberRepository(databaseProvider()); }
SamitySavingsRepository samitySavingsRepositoryProvider() { return SamitySavingsRepository(databaseProvider()); }
SamityLoanRepository samityLoanRepositoryProvider() { return SamityLoanRepository(databaseProvider()); }
SamityCatalogApi samityCatalogApiProvider() { return SamityCatalogApi(databaseProvider()); }
SamityLoanActionApi samityLoanActionApiProvider() { return SamityLoanActionApi(); }

LiveQuery<std::vector<SamityBranch>>* samityBranchesProvider()
{
    // Each list has its own key here, and the query is opened under the parent that sharedQuery
    // hands to the function.
    return sharedQuery(databaseProvider(), u"samity.branches"_s,
        [](QObject* parent) { return samityReferenceRepositoryProvider().watchBranches(parent); });
}

LiveQuery<std::vector<SamityCenter>>* samityCentersProvider()
{
    return sharedQuery(databaseProvider(), u"samity.centers"_s,
        [](QObject* parent) { return samityReferenceRepositoryProvider().watchCenters(parent); });
}

LiveQuery<std::vector<SamitySavingsScheme>>* samitySavingsSchemesProvider()
{
    return sharedQuery(databaseProvider(), u"samity.savingsSchemes"_s,
        [](QObject* parent) { return samityReferenceRepositoryProvider().watchSavingsSchemes(parent); });
}

LiveQuery<std::vector<SamityLoanScheme>>* samityLoanSchemesProvider()
{
    return sharedQuery(databaseProvider(), u"samity.loanSchemes"_s,
        [](QObject* parent) { return samityReferenceRepositoryProvider().watchLoanSchemes(parent); });
}

LiveQuery<std::vector<SamityMember>>* samityMembersStreamProvider()
{
    return sharedQuery(databaseProvider(), u"samity.members"_s,
        [](QObject* parent) { return samityMemberRepositoryProvider().watchMembers(parent); });
}

LiveQuery<std::vector<SamitySavingsAccount>>* samitySavingsAccountsStreamProvider()
{
    // No member is named, unlike in the member profile, which passes its id to the same method;
    // the loans below do likewise.
    return sharedQuery(databaseProvider(), u"samity.accounts"_s,
        [](QObject* parent) { return samitySavingsRepositoryProvider().watchAccounts(std::nullopt, parent); });
}

LiveQuery<std::vector<SamityLoan>>* samityLoansStreamProvider()
{
    return sharedQuery(databaseProvider(), u"samity.loans"_s,
        [](QObject* parent) { return samityLoanRepositoryProvider().watchLoans(std::nullopt, parent); });
}

// One pass over each list. Disbursed loans with 300 and 200 due and one pending loan of 1000 give
// two live loans, 500 outstanding and one pending loan.
SamitySummary samitySummary(const std::vector<SamityMember>& members, const std::vector<SamitySavingsAccount>& accounts,
    const std::vector<SamityLoan>& loans)
{
    // Statuses compared in place (samity::isWord).
    using samity::isWord;
    SamitySummary s;
    for (const SamityMember& m : members)
        if (isWord(m.status, u"active"))
            ++s.activeMembers;
    double due = 0, savings = 0;
    for (const SamityLoan& l : loans) {
        // A loan in any other state adds to neither count, and a pending loan adds nothing to the
        // outstanding sum.
        if (isWord(l.status, u"disbursed")) {
            ++s.liveLoans;
            due += l.totalDue;
        } else if (isWord(l.status, u"pending")) {
            ++s.pendingLoans;
        }
    }
    for (const SamitySavingsAccount& a : accounts)
        if (isWord(a.status, u"active"))
            savings += a.balance;
    // Rounded once, after the adding, so that small remainders of single rows are not lost on the
    // way.
    s.loanOutstanding = samity::money(due);
    s.savingsBalance = samity::money(savings);
    return s;
}

// Adds whatever rows it is given without looking at their member id, so the caller must pass the
// lists of one member. For many members at once, memberSummaries gives the same figures without a
// pass per member.
MemberSummary memberSummary(const std::vector<SamitySavingsAccount>& memberAccounts, const std::vector<SamityLoan>& memberLoans)
{
    MemberSummary s;
    double due = 0, savings = 0;
    for (const SamityLoan& l : memberLoans)
        if (l.status == u"disbursed"_s) {
            ++s.liveLoans;
            due += l.totalDue;
        }
    for (const SamitySavingsAccount& a : memberAccounts)
        if (a.status == u"active"_s)
            savings += a.balance;
    s.loanDue = samity::money(due);
    s.savings = samity::money(savings);
    return s;
}

QHash<QString, QString> samityCenterNames(const std::vector<SamityCenter>& centers)
{
    QHash<QString, QString> out;
    // Members refer to a centre by its server id, so a centre that has none cannot be looked up
    // and is left out. Should an id occur twice, the later name stays.
    for (const SamityCenter& c : centers)
        if (c.remoteId && !c.remoteId->isEmpty())
            out.insert(*c.remoteId, c.name);
    return out;
}

// Joins the parts that exist: code label "M-7", extra "General" and centre "North" give "M-7 ·
// General · North".
QString memberSubtitle(const SamityMember& m, const QHash<QString, QString>& centerNames, const QString& extra)
{
    QStringList parts{samity::memberCodeLabel(m)};
    if (!extra.isEmpty())
        parts << extra;
    if (m.centerRemoteId) {
        // A centre that is not in the map is dropped silently, which is what happens while the
        // centres are still loading.
        const auto it = centerNames.constFind(*m.centerRemoteId);
        if (it != centerNames.constEnd())
            parts << *it;
    }
    return parts.join(u" · "_s);
}

// An empty text means no refusal is known, which covers a list still loading as well as an id that
// is not in it. Otherwise the stored reason is put into the translated text under key.
QString refusalOf(const LiveQuery<QHash<qint64, QString>>* refused, qint64 id, const QString& key)
{
    if (!refused || !refused->isReady())
        return {};
    const auto it = refused->value().constFind(id);
    return it == refused->value().constEnd()
        ? QString()
        : Localization::instance().t(key, {{u"reason"_s, stuckReasonText(*it)}});
}

// The values point into the given vector, so the map is good only while that vector lives and is
// not changed.
QHash<qint64, const SamityMember*> membersById(const std::vector<SamityMember>& members)
{
    QHash<qint64, const SamityMember*> out;
    out.reserve(qsizetype(members.size()));
    for (const SamityMember& m : members)
        out.insert(m.id, &m);
    return out;
}

// Walks the whole list for one name; for many rows, membersById needs the walk only once. The
// "unknown" text is also the answer while the members are loading and when there is no id.
QString memberNameOf(std::optional<qint64> memberId)
{
    if (auto* m = samityMembersStreamProvider(); m && m->isReady() && memberId)
        for (const SamityMember& x : m->value())
            if (x.id == *memberId)
                return x.name;
    return Localization::instance().t(u"ui_samity.common.member_unknown"_s);
}

QHash<QString, QString> samityBranchNames(const std::vector<SamityBranch>& branches)
{
    QHash<QString, QString> out;
    for (const SamityBranch& b : branches)
        if (b.remoteId && !b.remoteId->isEmpty())
            out.insert(*b.remoteId, b.nameBn ? *b.nameBn : b.name);
    return out;
}

QHash<QString, QSet<QString>> centersByBranch(const std::vector<SamityCenter>& centers)
{
    QHash<QString, QSet<QString>> out;
    // Both ids are needed, one as key and one as entry. A branch without such a centre gets no key
    // at all, so a lookup must allow for its absence.
    for (const SamityCenter& c : centers)
        if (c.branchRemoteId && !c.branchRemoteId->isEmpty() && c.remoteId && !c.remoteId->isEmpty())
            out[*c.branchRemoteId].insert(*c.remoteId);
    return out;
}

QCoro::Task<QString> runSamityRefresh(
    std::function<QCoro::Task<SamityRefreshResult>(SamityCatalogApi)> action, QString emptyMessage)
{
    // Uses the catalogue api of the current database; the work and the error handling are in the
    // overload below.
    co_return co_await runSamityRefresh(samityCatalogApiProvider(), std::move(action), std::move(emptyMessage));
}

// The parameters are taken by value, since the coroutine goes on using them after it has been
// suspended and the caller's own objects may be gone by then.
QCoro::Task<QString> runSamityRefresh(SamityCatalogApi api,
    std::function<QCoro::Task<SamityRefreshResult>(SamityCatalogApi)> action, QString emptyMessage)
{
    try {
        const SamityRefreshResult r = co_await action(api);
        // emptyMessage is handed to the result's summary, so the wording of a successful refresh
        // is decided there.
        co_return r.summary(emptyMessage);
    } catch (const SamityException& e) {
        // A samity failure comes back as an ordinary text, so the caller shows one message either
        // way. Other exceptions are not caught here and reach whoever awaits the task.
        co_return e.message();
    }
}

} // namespace brovan::SamityProviders
