#pragma once

#include "features/samity/data/samity_catalog.h"
#include "features/samity/data/samity_repository.h"
#include "features/samity/data/samity_rules.h"

#include <QHash>
#include <functional>
#include <QSet>

namespace brovan {

// The samity's readers and writers over the process-wide database. The whole-table
// streams are one live query each, shared by every reader for the life of that
// database; the per-record ones are made by their screen and end with it.
namespace SamityProviders {

SamityReferenceRepository samityReferenceRepositoryProvider();
SamityMemberRepository samityMemberRepositoryProvider();
SamitySavingsRepository samitySavingsRepositoryProvider();
SamityLoanRepository samityLoanRepositoryProvider();
SamityCatalogApi samityCatalogApiProvider();
SamityLoanActionApi samityLoanActionApiProvider();

// Runs a refresh against the catalogue API and gives the text its screen shows in a
// snack bar: the counts (or `emptyMessage` when nothing changed), or the message of a
// SamityException. Other failures pass through.
QCoro::Task<QString> runSamityRefresh(
    std::function<QCoro::Task<SamityRefreshResult>(SamityCatalogApi)> action, QString emptyMessage);
// The same against a given catalogue API.
QCoro::Task<QString> runSamityRefresh(SamityCatalogApi api,
    std::function<QCoro::Task<SamityRefreshResult>(SamityCatalogApi)> action, QString emptyMessage);

LiveQuery<std::vector<SamityBranch>>* samityBranchesProvider();
LiveQuery<std::vector<SamityCenter>>* samityCentersProvider();
LiveQuery<std::vector<SamitySavingsScheme>>* samitySavingsSchemesProvider();
LiveQuery<std::vector<SamityLoanScheme>>* samityLoanSchemesProvider();
LiveQuery<std::vector<SamityMember>>* samityMembersStreamProvider();
LiveQuery<std::vector<SamitySavingsAccount>>* samitySavingsAccountsStreamProvider();
LiveQuery<std::vector<SamityLoan>>* samityLoansStreamProvider();

struct SamitySummary {
    int activeMembers = 0;
    int liveLoans = 0;
    double loanOutstanding = 0;
    int pendingLoans = 0;
    double savingsBalance = 0;
    bool operator==(const SamitySummary&) const = default;
};
struct MemberSummary {
    int liveLoans = 0;
    double loanDue = 0;
    double savings = 0;
    bool operator==(const MemberSummary&) const = default;
};

// The figures, computed once per change of the lists they read (never per row).
SamitySummary samitySummary(const std::vector<SamityMember>& members, const std::vector<SamitySavingsAccount>& accounts,
    const std::vector<SamityLoan>& loans);
MemberSummary memberSummary(const std::vector<SamitySavingsAccount>& memberAccounts, const std::vector<SamityLoan>& memberLoans);
// Centre server id to name (centres without a server id left out; a later one wins).
QHash<QString, QString> samityCenterNames(const std::vector<SamityCenter>& centers);
// A member's second line, joined by " · ": the code (or "code pending"), `extra` when
// there is one, then the centre's name when `centerNames` knows the centre.
QString memberSubtitle(const SamityMember& m, const QHash<QString, QString>& centerNames, const QString& extra = {});
// Branch server id to its Bengali name when it has one (even an empty one), else its name.
QHash<QString, QString> samityBranchNames(const std::vector<SamityBranch>& branches);
QHash<QString, QSet<QString>> centersByBranch(const std::vector<SamityCenter>& centers);
// Member id to the member's row, for screens that name the member of each account or loan.
QHash<qint64, const SamityMember*> membersById(const std::vector<SamityMember>& members);
// What a local row the server refused for good shows in place of "waiting to send":
// `key`'s text with the refusal's reason; empty while `refused` (the watch of the
// refused rows) is not ready or does not hold the row.
QString refusalOf(const LiveQuery<QHash<qint64, QString>>* refused, qint64 id, const QString& key);
// The name of one record's member, read from the members' stream: "member unknown"
// while that stream is not ready or holds no member of this id.
QString memberNameOf(std::optional<qint64> memberId);

// A query's rows once it has delivered them, else null (still loading, or failed before
// any delivery). `Rows` is the type the query was made for.
template <class Rows>
const Rows* readyRows(const LiveQueryBase* q)
{
    const auto* typed = static_cast<const LiveQuery<Rows>*>(q);
    return typed && typed->isReady() ? &typed->value() : nullptr;
}

// A list's rows, or none until it has delivered any (still loading, or failed at once):
// a figure counts what is there.
template <class Row>
const std::vector<Row>& rowsOrNone(const LiveQuery<std::vector<Row>>* q)
{
    static const std::vector<Row> none;
    return q && q->isReady() ? q->value() : none;
}

} // namespace SamityProviders
} // namespace brovan
