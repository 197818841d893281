#include "features/service/providers/service_hub_controller.h"

#include "core/network/money_write.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/ui/load_into.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/service/data/service_repository.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString kServiceMoveKey = u"sales.order.create"_s;
const QString kServiceNewJobKey = u"service-job-new"_s;

QString serviceStatusLabel(const ServiceStatus& s)
{
    return s.labelKey.isEmpty() ? s.code : Localization::instance().t(s.labelKey);
}

QVariantMap serviceJobMap(const ServiceJob& j)
{
    const ServiceStatus status = serviceStatusOf(j.status);
    QVariantList next;
    for (const QString& code : status.next) {
        const ServiceStatus n = serviceStatusOf(code);
        next.append(QVariantMap{{u"code"_s, code}, {u"label"_s, serviceStatusLabel(n)}, {u"colour"_s, n.colourRole}});
    }
    return {{u"id"_s, j.id}, {u"jobNumber"_s, j.jobNumber}, {u"customerName"_s, j.customerName},
        {u"customerPhone"_s, j.customerPhone.value_or(QString())}, {u"itemLabel"_s, j.itemLabel()},
        {u"problem"_s, j.problemDescription}, {u"technician"_s, j.technicianName.value_or(QString())},
        {u"status"_s, j.status}, {u"statusLabel"_s, serviceStatusLabel(status)}, {u"statusColour"_s, status.colourRole},
        {u"quotedAmount"_s, j.quotedAmount}, {u"finalAmount"_s, j.finalAmount}, {u"advancePaid"_s, j.advancePaid},
        {u"receivedDate"_s, j.receivedDate}, {u"promisedDate"_s, j.promisedDate.value_or(QString())}, {u"next"_s, next}};
}

} // namespace

// Read by the screen whenever it shows the error, so no failure may escape from here: a
// service failure gives its message, any other is worded by the service centre's texts.
QString ServiceHubController::jobsErrorText(std::exception_ptr failure)
{
    return KeyedFailure::messageOf(failure, ServiceException::texts());
}

ServiceHubController::ServiceHubController(QObject* parent)
    : StatusFilterController(serviceStatuses(), QString(), parent)
{
    // Another company's file open: its jobs and figures are read, and the last
    // company's leave the page at once, so no card of theirs is moved under this one.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        m_jobs.clear();
        m_figures.clear();
        m_figuresState = u"loading"_s;
        emit jobsChanged();
        emit figuresChanged();
        refresh();
    });
    refresh();
}

bool ServiceHubController::canCreate() const
{
    return AccessControlProvider::instance().canAny({u"sales.order.create"_s, u"pos.sale.create"_s});
}

bool ServiceHubController::jobInDoubt() const
{
    return MoneyWrites::inDoubt(kServiceNewJobKey);
}

bool ServiceHubController::canMove() const
{
    return AccessControlProvider::instance().can(kServiceMoveKey);
}

void ServiceHubController::refresh()
{
    reloadJobs();
    loadFigures(++m_figuresGeneration);
}

void ServiceHubController::reloadJobs()
{
    loadJobs();
}

QCoro::Task<> ServiceHubController::loadJobs()
{
    return loadRowsOfStatus(this, &m_jobsLoad, &m_jobs, statusFilter(), &ServiceRepository::jobs, serviceJobMap,
        {.wordError = &ServiceHubController::jobsErrorText, .changed = [this] { emit jobsChanged(); }});
}

QCoro::Task<> ServiceHubController::loadFigures(int generation)
{
    // Figures read for a session that ended meanwhile are that session's company's.
    const ScopeTicket session(this);
    std::optional<ServiceDashboard> d;
    try {
        d = co_await ServiceRepository::shared().dashboard();
    } catch (const ServiceException&) {
        d.reset(); // the figures row is left out, without a message
    }
    if (!session || generation != m_figuresGeneration)
        co_return;
    m_figuresState = d ? u"ready"_s : u"failed"_s;
    if (d)
        m_figures = {{u"active"_s, d->active}, {u"ready"_s, d->ready}, {u"todayDelivered"_s, d->todayDelivered}};
    emit figuresChanged();
}

QString ServiceHubController::finalBillText(const QVariantMap& job) const
{
    const double finalAmount = job.value(u"finalAmount"_s).toDouble();
    const double v = finalAmount > 0 ? finalAmount : job.value(u"quotedAmount"_s).toDouble();
    // The stored figure itself: rounding it here would send 1,500 for a bill of 1,499.50
    // on an unchanged confirm.
    QString out = Fmt::fixed(v);
    while (out.endsWith(u'0'))
        out.chop(1);
    if (out.endsWith(u'.'))
        out.chop(1);
    return out;
}

void ServiceHubController::advance(const QString& jobId, const QString& next, const QString& finalAmountText)
{
    advanceAsync(jobId, next, finalAmountText);
}

QCoro::Task<bool> ServiceHubController::advanceAsync(QString jobId, QString next, QString finalAmountText)
{
    if (refuseWithout(kServiceMoveKey))
        co_return false;
    std::optional<QString> completedDate;
    std::optional<double> finalAmount;
    if (next == u"delivered"_s) {
        completedDate = BusinessDay::dayOf(Platform::clock().now()).toString(u"yyyy-MM-dd"_s);
        // A bill is an amount like every other of the area: 0 or more, read by the shared
        // reader; an empty field sends no figure (the server keeps the quote).
        if (!finalAmountText.trimmed().isEmpty()) {
            const TypedNumber bill = checkTypedNumber(finalAmountText, NumberRule::NonNegative);
            if (!bill.ok()) {
                showError(bill.error(t(u"auto.final_amount_taka"_s)));
                co_return false;
            }
            finalAmount = bill.value;
        }
    }
    const QString billKey = u"service-final-bill|"_s + jobId;
    if (next == u"delivered"_s) {
        // A bill whose answer was lost goes again as it was sent, whatever is typed now:
        // a different amount typed meanwhile is not sent, and the user is told so rather
        // than seeing the job delivered as if the new amount had gone.
        if (const std::optional<MoneyAttempt> held = MoneyWrites::held(billKey)) {
            const QJsonValue heldAmount = held->body.value(u"finalAmount"_s);
            const bool sameAmount = finalAmount ? heldAmount.isDouble() && heldAmount.toDouble() == *finalAmount
                                                : heldAmount.isUndefined();
            if (!sameAmount)
                showInfo(t(u"auto.final_bill_settling_earlier_changed"_s));
        }
    }
    QPointer guard{this};
    QString failure;
    bool ended = false;
    // The session the move goes out in: its answer is that session's alone. The file
    // open then is its company's, whose list the job shows in.
    const SessionTicket session;
    const ScopeTicket file;
    try {
        if (next == u"delivered"_s) {
            // The final bill moves money: its request id is kept until the server has
            // answered, and a retry after a lost answer sends that same request again.
            co_await MoneyWrites::send<bool>(billKey,
                ServiceRepository::statusBody(next, completedDate, finalAmount),
                [jobId](QJsonObject body) -> QCoro::Task<bool> {
                    co_await ServiceRepository::shared().sendStatus(jobId, std::move(body));
                    co_return true;
                });
        } else {
            co_await ServiceRepository::shared().updateStatus(jobId, next, completedDate, finalAmount);
        }
    } catch (const ServiceException& e) {
        failure = e.message();
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing went, and there is nobody to tell.
        ended = true;
    }
    if (!guard || ended)
        co_return failure.isEmpty() && !ended;
    // Answered after a sign-out or a switch: whoever works on now is told nothing of it.
    // A move the server made is read into the list while its company's file is open, so
    // the job is not billed again; after a switch the list is that of the file open now,
    // read for it and not on this answer's account.
    if (!session) {
        if (failure.isEmpty() && file.holdsScope())
            refresh();
        co_return false;
    }
    if (!failure.isEmpty()) {
        showError(next == u"delivered"_s && MoneyWrites::inDoubt(billKey)
                ? failure + u"\n"_s + t(u"auto.final_bill_kept_in_doubt"_s)
                : failure);
        co_return false;
    }
    refresh();
    co_return true;
}

void ServiceHubController::createJob(const QVariantMap& inputs)
{
    createJobAsync(inputs);
}

QCoro::Task<bool> ServiceHubController::createJobAsync(QVariantMap in)
{
    if (busy())
        co_return false;
    const auto text = [&](const char16_t* key) { return in.value(QString::fromUtf16(key)).toString(); };
    if (text(u"customerName").trimmed().isEmpty() || text(u"item").trimmed().isEmpty()
        || text(u"problem").trimmed().isEmpty()) {
        showInfo(t(u"auto.enter_customer_item_problem"_s));
        co_return false;
    }
    if (!canCreate()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    for (const auto& [key, label] : {std::pair{u"estimate", u"auto.estimated_cost_taka"}, std::pair{u"advance", u"auto.advance_taka"}}) {
        const TypedNumber n = checkTypedNumber(text(key), NumberRule::NonNegative, 0.0);
        if (!n.ok()) {
            showError(n.error(t(QString::fromUtf16(label))));
            co_return false;
        }
    }
    const QJsonObject body = ServiceRepository::newJobBody(text(u"customerName"), text(u"phone"), text(u"item"),
        text(u"brand"), text(u"problem"), text(u"estimate"), text(u"advance"), text(u"technician"),
        BusinessDay::dayOf(Platform::clock().now()));
    // An earlier card whose answer was lost is settled first: the same request goes
    // again, whatever the form holds now, and the user is told why.
    bool differs = false;
    if (MoneyWrites::inDoubt(kServiceNewJobKey)) {
        const std::optional<MoneyAttempt> held = MoneyWrites::held(kServiceNewJobKey);
        QJsonObject heldBody = held ? held->body : QJsonObject();
        heldBody.remove(u"clientRequestId"_s);
        differs = held && heldBody != body;
        showInfo(t(differs ? u"auto.job_card_settling_earlier_changed"_s : u"auto.job_card_settling_earlier"_s));
    }
    QPointer guard{this};
    setBusy(true);
    QString failure;
    bool ended = false;
    // The session the card goes out in: its answer is that session's alone.
    const SessionTicket session;
    try {
        // A job card takes the customer's advance: one card per request id, held until
        // the server has answered (a lost answer retried makes no second card).
        co_await MoneyWrites::send<bool>(kServiceNewJobKey, body, [](QJsonObject sent) -> QCoro::Task<bool> {
            co_await ServiceRepository::shared().create(std::move(sent));
            co_return true;
        });
    } catch (const ServiceException& e) {
        failure = e.message();
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing went, and there is nobody to tell.
        ended = true;
    }
    if (!guard)
        co_return failure.isEmpty() && !ended;
    setBusy(false);
    emit jobDoubtChanged();
    // Never sent, or answered after a sign-out or a switch: whoever works on now is told
    // nothing of it. A card the server made closes its sheet, so a second press does not
    // make it again with its advance.
    if (ended || !session) {
        if (!ended && failure.isEmpty() && !differs)
            emit jobCreated();
        co_return false;
    }
    if (!failure.isEmpty()) {
        showError(MoneyWrites::inDoubt(kServiceNewJobKey) ? failure + u"\n"_s + t(u"auto.job_card_kept_in_doubt"_s) : failure);
        co_return false;
    }
    refresh();
    // When the form held another card than the one resent, that card was not made: the
    // sheet stays open with it, and the next press sends it as a new card.
    showSuccess(u"✅ "_s + t(differs ? u"auto.job_card_earlier_settled"_s : u"auto.job_card_created"_s));
    if (differs)
        co_return true;
    emit jobCreated();
    co_return true;
}

} // namespace brovan
