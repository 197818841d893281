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

struct SamityCollectController::State {
    qint64 loanId = 0;
    LiveQuery<std::vector<SamityLoan>>* loan = nullptr;
    LiveQuery<std::vector<SamityLoanInstallment>>* schedule = nullptr;
    QVariantMap loanMap, suggestionMap;
    double suggested = -1;
    QString amountError, penaltyError;
};

SamityCollectController::SamityCollectController(QObject* parent)
    : FormController(parent)
    , d(std::make_unique<State>())
{
    if (auto* m = SamityProviders::samityMembersStreamProvider())
        connect(m, &LiveQueryBase::changed, this, &SamityCollectController::rebuild);
    connect(&Localization::instance(), &Localization::languageChanged, this, &SamityCollectController::rebuild);
}

SamityCollectController::~SamityCollectController() = default;

qint64 SamityCollectController::loanId() const { return d->loanId; }

void SamityCollectController::setLoanId(qint64 id)
{
    if (id == d->loanId)
        return;
    d->loanId = id;
    watch();
}

void SamityCollectController::watch()
{
    samity_watch::dropWatched(d->loan, d->schedule);
    if (d->loanId > 0) {
        const SamityLoanRepository repo = SamityProviders::samityLoanRepositoryProvider();
        d->loan = repo.watchLoan(d->loanId, this);
        d->schedule = repo.watchInstallments(d->loanId, this);
        samity_watch::rebuildOnChanges(this, &SamityCollectController::rebuild, {d->loan, d->schedule});
    }
    rebuild();
}

void SamityCollectController::rebuild()
{
    d->loanMap.clear();
    d->suggestionMap.clear();
    d->suggested = -1;
    if (d->loan && d->loan->isReady() && !d->loan->value().empty()) {
        const SamityLoan& l = d->loan->value().front();
        const QString name = SamityProviders::memberNameOf(l.memberId);
        d->loanMap = QVariantMap{{u"id"_s, l.id}, {u"member"_s, name},
            {u"loanNo"_s, l.loanNo.value_or(scc::collectText(u"ui_samity.common.number_pending"_s))},
            {u"due"_s, Fmt::money(l.totalDue)}, {u"collected"_s, Fmt::money(l.totalCollected)}, {u"dueValue"_s, l.totalDue}};
        // The next instalment: the first unpaid one of the schedule, grace instalments
        // never; its open part, never below 0 nor above what the loan still owes.
        if (d->schedule && d->schedule->isReady()) {
            std::vector<const SamityLoanInstallment*> rows;
            for (const SamityLoanInstallment& i : d->schedule->value())
                rows.push_back(&i);
            std::stable_sort(rows.begin(), rows.end(),
                [](const auto* a, const auto* b) { return a->installmentNo < b->installmentNo; });
            for (const SamityLoanInstallment* i : rows) {
                if (i->status == u"paid"_s || i->isGracePeriod)
                    continue;
                const double open = std::max(0.0, samity::money(i->amount - i->paidAmount));
                d->suggested = std::max(0.0, std::min(open, samity::money(l.totalDue)));
                d->suggestionMap = QVariantMap{{u"no"_s, i->installmentNo}, {u"dateText"_s, Fmt::date(i->dueDate)},
                    {u"amountText"_s, Fmt::money(d->suggested)}, {u"fill"_s, Fmt::amount(d->suggested)}};
                break;
            }
        }
    }
    emit changed();
}

QString SamityCollectController::state() const
{
    if (!d->loan || (!d->loan->isReady() && d->loan->error().isEmpty()))
        return u"loading"_s;
    if (!d->loan->isReady())
        return u"error"_s;
    if (d->loan->value().empty())
        return u"gone"_s;
    return d->loan->value().front().status == u"disbursed"_s ? u"form"_s : u"not_disbursed"_s;
}

QString SamityCollectController::loadError() const { return d->loan ? d->loan->error() : QString(); }
QVariantMap SamityCollectController::loan() const { return d->loanMap; }
QVariantMap SamityCollectController::suggestion() const { return d->suggested > 0 ? d->suggestionMap : QVariantMap(); }
double SamityCollectController::suggested() const { return d->suggested; }
QString SamityCollectController::amountError() const { return d->amountError; }
QString SamityCollectController::penaltyError() const { return d->penaltyError; }

void SamityCollectController::retry()
{
    if (d->loan)
        d->loan->refresh();
    else
        watch();
}

void SamityCollectController::collect(const QString& amount, const QString& penalty, const QDateTime& date, const QString& notes)
{
    collectAsync(amount, penalty, date, notes);
}

QCoro::Task<bool> SamityCollectController::collectAsync(QString amount, QString penalty, QDateTime date, QString notes)
{
    if (busy() || state() != u"form"_s)
        co_return false;
    const SamityLoan l = d->loan->value().front();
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
