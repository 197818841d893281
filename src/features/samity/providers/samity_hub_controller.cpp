/*
 * Folds three shared live lists into one summary value and hands it out both as raw numbers and as
 * formatted text. Changes in the lists lead to recompute, which replaces the cached summary and
 * emits changed only if it differs; the getters read that cache and never touch the lists.
 */
#include "features/samity/providers/samity_hub_controller.h"

#include "core/utils/fmt.h"
#include "features/samity/providers/samity_providers.h"
#include "features/samity/providers/samity_watch.h"

namespace brovan {

struct SamityHubController::State {
    SamityProviders::SamitySummary summary;
};

SamityHubController::SamityHubController(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<State>())
{
    // The three shared streams live as long as the database; this view only listens.
    samity_watch::followStreams(this, &SamityHubController::recompute,
        {SamityProviders::samityMembersStreamProvider(), SamityProviders::samitySavingsAccountsStreamProvider(),
            SamityProviders::samityLoansStreamProvider()});
    // The lists may already be loaded when this object is made, so the first pass takes what is
    // there instead of waiting for a change.
    recompute();
}

SamityHubController::~SamityHubController() = default;

void SamityHubController::recompute()
{
    // All three lists are read on every run, whichever one changed, so the figures belong to the
    // same moment.
    auto* m = SamityProviders::samityMembersStreamProvider();
    auto* a = SamityProviders::samitySavingsAccountsStreamProvider();
    auto* l = SamityProviders::samityLoansStreamProvider();
    const SamityProviders::SamitySummary s = SamityProviders::samitySummary(
        SamityProviders::rowsOrNone(m), SamityProviders::rowsOrNone(a), SamityProviders::rowsOrNone(l));
    // The summary is compared as a whole: a list change that leaves it equal emits nothing, and no
    // binding is evaluated again.
    if (s == d->summary)
        return;
    d->summary = s;
    emit changed();
}

int SamityHubController::activeMembers() const { return d->summary.activeMembers; }
int SamityHubController::liveLoans() const { return d->summary.liveLoans; }
int SamityHubController::pendingLoans() const { return d->summary.pendingLoans; }
double SamityHubController::loanOutstanding() const { return d->summary.loanOutstanding; }
double SamityHubController::savingsBalance() const { return d->summary.savingsBalance; }
QString SamityHubController::activeMembersText() const { return Fmt::count(d->summary.activeMembers); }
QString SamityHubController::liveLoansText() const { return Fmt::count(d->summary.liveLoans); }
QString SamityHubController::pendingLoansText() const { return Fmt::count(d->summary.pendingLoans); }
QString SamityHubController::outstandingText() const { return Fmt::money(d->summary.loanOutstanding); }
QString SamityHubController::savingsText() const { return Fmt::money(d->summary.savingsBalance); }

} // namespace brovan
