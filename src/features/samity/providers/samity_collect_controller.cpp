/*
 * Turns the loan and schedule the base screen watches into what the collection form shows, and
 * turns the form's texts into one recorded collection. rebuild fills the loan map and the
 * suggestion, which the getters hand out. collectAsync works from the loan itself rather than from
 * those maps: it checks both texts, then the permission, and only then writes. Both emit changed,
 * so the page reads the new figures or errors.
 */
#include "features/samity/providers/samity_collect_controller.h"

#include "core/database/live_query.h"
#include "core/l10n/localization.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/samity/providers/samity_controllers.h"
#include "features/samity/providers/samity_providers.h"
#include "features/samity/providers/samity_watch.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace samity_collect_controller {

QString collectText(const QString& key, const QVariantMap& args = {}) { return Localization::instance().t(key, args); }

} // namespace samity_collect_controller

namespace scc = samity_collect_controller;

// rebuild fills the two suggestion fields and collectAsync the two error texts, so new loan data
// arriving while the user types does not wipe an error already shown.
struct SamityCollectController::State {
    QVariantMap suggestionMap;
    double suggested = -1;
    QString amountError, penaltyError;
};

SamityCollectController::SamityCollectController(QObject* parent)
    : SamityLoanScreen(parent)
    , d(std::make_unique<State>())
{
}

SamityCollectController::~SamityCollectController() = default;

// Starts from nothing each time, so a loan that is gone or not yet read leaves an empty map
// instead of the previous figures.
void SamityCollectController::rebuild()
{
    m_loanMap.clear();
    d->suggestionMap.clear();
    d->suggested = -1;
    if (m_loan && m_loan->isReady() && !m_loan->value().empty()) {
        const SamityLoan& l = m_loan->value().front();
        const QString name = SamityProviders::memberNameOf(l.memberId);
        m_loanMap = QVariantMap{{u"id"_s, l.id}, {u"member"_s, name},
            {u"loanNo"_s, l.loanNo.value_or(scc::collectText(u"ui_samity.common.number_pending"_s))},
            {u"due"_s, Fmt::money(l.totalDue)}, {u"collected"_s, Fmt::money(l.totalCollected)}, {u"dueValue"_s, l.totalDue}};
        // The next instalment: the first unpaid one of the schedule, grace instalments
        // never; its open part, never below 0 nor above what the loan still owes.
        if (m_schedule && m_schedule->isReady()) {
            // Pointers into the watched schedule, sorted without copying the rows or touching
            // their stored order; they are good only within this call.
            std::vector<const SamityLoanInstallment*> rows;
            for (const SamityLoanInstallment& i : m_schedule->value())
                rows.push_back(&i);
            std::stable_sort(rows.begin(), rows.end(),
                [](const auto* a, const auto* b) { return a->installmentNo < b->installmentNo; });
            for (const SamityLoanInstallment* i : rows) {
                if (i->status == u"paid"_s || i->isGracePeriod)
                    continue;
                // For an instalment of 1000 with 400 paid the open part is 600; if the loan owes
                // only 250 in total, 250 is suggested.
                const double open = std::max(0.0, samity::money(i->amount - i->paidAmount));
                d->suggested = std::max(0.0, std::min(open, samity::money(l.totalDue)));
                // What a tap writes is what is collected: always to the paisa, even where
                // money is shown in whole taka, in the page's digits.
                d->suggestionMap = QVariantMap{{u"no"_s, i->installmentNo}, {u"dateText"_s, Fmt::date(i->dueDate)},
                    {u"amountText"_s, Fmt::money(d->suggested)},
                    {u"fill"_s, Fmt::localiseDigits(Fmt::grouped(d->suggested, 2))}};
                break;
            }
        }
    }
    emit changed();
}

QString SamityCollectController::loanState(const SamityLoan& loan) const
{
    return loan.status == u"disbursed"_s ? u"form"_s : u"not_disbursed"_s;
}

// A suggestion of 0, as when nothing is due, is hidden the same way as -1, so the page never
// offers an empty payment.
QVariantMap SamityCollectController::suggestion() const { return d->suggested > 0 ? d->suggestionMap : QVariantMap(); }
double SamityCollectController::suggested() const { return d->suggested; }
QString SamityCollectController::amountError() const { return d->amountError; }
QString SamityCollectController::penaltyError() const { return d->penaltyError; }

void SamityCollectController::collect(const QString& amount, const QString& penalty, const QDateTime& date, const QString& notes)
{
    collectAsync(amount, penalty, date, notes);
}

// The texts are taken by value because the coroutine can outlive the call in collect, whose
// references would then dangle.
QCoro::Task<bool> SamityCollectController::collectAsync(QString amount, QString penalty, QDateTime date, QString notes)
{
    // front() below has no check of its own: it relies on state() being "form" only with a loan
    // loaded.
    if (busy() || state() != u"form"_s)
        co_return false;
    // A copy, since the watched loan may be replaced while the write is suspended.
    const SamityLoan l = m_loan->value().front();
    // With 1200 due, 1200 passes and 1201 is refused. Both fields are checked before returning, so
    // both errors show at once; the penalty may be blank and has no upper limit.
    d->amountError = samityAmountError(amount, scc::collectText(u"ui_samity.collect.amount"_s), false, samity::money(l.totalDue),
        scc::collectText(u"auto.due_amount_cannot_exceed"_s, {{u"amount"_s, Fmt::money(l.totalDue)}}));
    d->penaltyError = samityAmountError(penalty, scc::collectText(u"ui_samity.common.penalty"_s), true);
    emit changed();
    if (!d->amountError.isEmpty() || !d->penaltyError.isEmpty())
        co_return false;
    // The key the loan detail's collect button is behind.
    if (refuseWithout(u"samity.loan.collect"_s))
        co_return false;
    co_return co_await runWrite(
        [l, amount, penalty, date, notes]() -> QCoro::Task<> {
            const QString n = notes.trimmed();
            // The amount has already passed its check, so the fallback to 0 matters for a blank
            // penalty.
            co_await SamityProviders::samityLoanRepositoryProvider().collect(l.id,
                readTypedNumber(amount.trimmed()).value_or(0), readTypedNumber(penalty.trimmed()).value_or(0), date,
                l.centerRemoteId, n.isEmpty() ? std::nullopt : std::optional<QString>(n));
        },
        // The sync is asked only while the screen is there (not through syncNow), before the notice.
        {.wordFailure = samity_controllers::samityFailureText, .saved = QVariant(true), .done = [this] {
             syncControllerProvider().syncNowFromView();
             showSuccess(scc::collectText(u"ui_samity.collect.recorded"_s));
         }});
}

} // namespace brovan
