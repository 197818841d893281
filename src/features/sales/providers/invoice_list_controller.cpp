/*
 * Drives the deletion of one server invoice through named stages, and gives the invoice list its
 * export, its permissions and its single open delete flow. The flow begins by reading the
 * invoice's payments. While any are listed it stays in the payments stage, and once none are left
 * it asks for confirmation, deletes on the server and then deletes the local copy. The work runs
 * in coroutines, so each holds a QPointer to its object and touches no member after a wait until
 * that pointer is checked. Failures become notices, which the list controller passes on as its
 * own.
 */
#include "features/sales/providers/invoice_list_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/scope_ticket.h"
#include "core/export/list_csv.h"
#include "core/export/list_export.h"
#include "core/network/api_error.h"
#include "core/utils/fmt.h"
#include "features/sales/providers/invoice_providers.h"
#include "features/sales/providers/new_sale_controller.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

InvoiceDeleteFlow::InvoiceDeleteFlow(qint64 localId, QString remoteId, QString number, QObject* parent)
    : FormController(parent), m_localId(localId), m_remoteId(std::move(remoteId)), m_number(std::move(number)),
      m_repo(invoiceOnlineRepositoryProvider())
{
}

QVariantList InvoiceDeleteFlow::payments() const
{
    QVariantList out;
    for (const InvoicePayment& p : m_payments)
        out.append(QVariantMap{{u"id"_s, p.id}, {u"number"_s, p.paymentNumber}, {u"amount"_s, p.amount},
            {u"amountText"_s, Fmt::money(p.amount)}});
    return out;
}

// Both signals fire at the last stage, changed first, so bindings already read "finished" when the
// finished signal arrives.
void InvoiceDeleteFlow::setStage(const QString& s)
{
    m_stage = s;
    emit changed();
    if (s == u"finished"_s)
        emit finished();
}

QCoro::Task<void> InvoiceDeleteFlow::start()
{
    QPointer guard{this};
    try {
        auto payments = co_await m_repo.fetchInvoicePayments(m_remoteId);
        if (!guard)
            co_return;
        m_payments = std::move(payments);
        // No payments goes straight to the confirmation; even one payment must be voided first.
        setStage(m_payments.empty() ? u"confirm"_s : u"payments"_s);
    } catch (...) {
        const QString error = errorTextOf(std::current_exception());
        if (!guard)
            co_return;
        endFailed(error);
    }
}

void InvoiceDeleteFlow::endFailed(const QString& error)
{
    showError(t(u"auto.delete_failed"_s, {{u"error"_s, error}}));
    setStage(u"finished"_s);
}

void InvoiceDeleteFlow::voidPayment(const QString& paymentId)
{
    voidPaymentAsync(paymentId);
}

// The id is taken by value because the coroutine outlives its caller's string: a reference could
// dangle after the first wait.
QCoro::Task<void> InvoiceDeleteFlow::voidPaymentAsync(QString paymentId)
{
    QPointer guard{this};
    const bool listed = std::any_of(m_payments.begin(), m_payments.end(), [&](const InvoicePayment& p) { return p.id == paymentId; });
    if (busy() || m_stage != u"payments"_s || paymentId.isEmpty() || !listed)
        co_return;
    setBusy(true);
    try {
        co_await m_repo.voidPayment(paymentId);
    } catch (...) {
        const QString error = errorTextOf(std::current_exception());
        if (!guard)
            co_return;
        setBusy(false);
        showError(t(u"auto.void_failed"_s) + u" — "_s + error);
        co_return;
    }
    if (!guard)
        co_return;
    // Told before the list is read again, so other screens learn of the void even when that read
    // fails or the flow is closed meanwhile.
    SaleEvents::instance().notifyBalancesChanged();
    // The void is done; the payments read afterwards is a step of its own.
    std::erase_if(m_payments, [&](const InvoicePayment& p) { return p.id == paymentId; });
    // Busy is still on from the void; this call turns it off at its end, whether the read succeeds
    // or fails.
    co_await refreshPaymentsAsync();
    if (!guard)
        co_return;
    // With the only payment voided and the read failed, the list is empty but the stage stays at
    // payments: the confirmation waits until a later refreshPayments succeeds and finds none.
    if (m_refreshFailed) {
        showInfo(t(u"auto.payment_voided_list_not_refreshed"_s));
        co_return;
    }
    if (m_payments.empty())
        setStage(u"confirm"_s);
    else
        showSuccess(t(u"auto.payment_voided"_s));
}

void InvoiceDeleteFlow::refreshPayments()
{
    refreshPaymentsAsync();
}

QCoro::Task<void> InvoiceDeleteFlow::refreshPaymentsAsync()
{
    QPointer guard{this};
    setBusy(true);
    try {
        auto payments = co_await m_repo.fetchInvoicePayments(m_remoteId);
        if (!guard)
            co_return;
        m_payments = std::move(payments);
        m_refreshFailed = false;
    } catch (...) {
        if (!guard)
            co_return;
        // The payments held are kept as they were, and the flag lets the view offer a retry.
        m_refreshFailed = true;
    }
    setBusy(false);
    emit changed();
    if (!m_refreshFailed && m_payments.empty() && m_stage == u"payments"_s)
        setStage(u"confirm"_s);
}

void InvoiceDeleteFlow::cancel()
{
    if (!busy())
        setStage(u"finished"_s);
}

void InvoiceDeleteFlow::confirm(bool yes)
{
    confirmAsync(yes);
}

QCoro::Task<void> InvoiceDeleteFlow::confirmAsync(bool yes)
{
    QPointer guard{this};
    // The stage also stops a second confirm: once it is "deleting", another call returns here.
    if (m_stage != u"confirm"_s)
        co_return;
    if (!yes) {
        setStage(u"finished"_s);
        co_return;
    }
    // Checked again here because the permission may have changed since the flow was opened.
    if (refuseWithout(u"accounting.invoice.delete"_s)) {
        setStage(u"finished"_s);
        co_return;
    }
    setStage(u"deleting"_s);
    // The flow may close while the server deletes: the copy here is deleted all the same,
    // by the ids taken before the call. A sign-out or a switch of company on the way
    // leaves the file open by then alone: the same local id is another company's invoice
    // there, and the deleted one's own file learns of it from its change log.
    const qint64 localId = m_localId;
    const InvoiceOnlineRepository repo = m_repo;
    const ScopeTicket session;
    try {
        // The server goes first: if it refuses, the exception skips the local delete and the local
        // copy stays.
        co_await repo.deleteInvoice(m_remoteId);
        if (!session) {
            if (guard)
                setStage(u"finished"_s);
            co_return;
        }
        co_await InvoiceProviders::invoiceRepositoryProvider().deleteInvoice(localId);
    } catch (...) {
        const QString error = errorTextOf(std::current_exception());
        if (!guard)
            co_return;
        endFailed(error);
        co_return;
    }
    // Comes before the guard, since balances changed even if the dialog has gone.
    SaleEvents::instance().notifyBalancesChanged();
    if (!guard)
        co_return;
    showSuccess(t(u"auto.invoice_deleted"_s));
    setStage(u"finished"_s);
}

InvoiceListController::InvoiceListController(QObject* parent) : InvoiceListController(nullptr, parent) { }

// A model passed in is reparented, so either way it is destroyed with this controller.
InvoiceListController::InvoiceListController(InvoiceListModel* model, QObject* parent)
    : FormController(parent), m_model(model ? model : new InvoiceListModel(this))
{
    if (model)
        model->setParent(this);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &InvoiceListController::permissionsChanged);
}

bool InvoiceListController::canCreate() const
{
    return AccessControlProvider::instance().can(u"sales.invoice.create"_s);
}

bool InvoiceListController::canDelete() const
{
    return AccessControlProvider::instance().can(u"accounting.invoice.delete"_s);
}

void InvoiceListController::exportCsv()
{
    exportCsvAsync();
}

QCoro::Task<void> InvoiceListController::exportCsvAsync()
{
    QPointer guard{this};
    // The count covers the rows that pass the filter, not just those loaded, so zero means there
    // is nothing to export.
    if (m_exporting || m_model->rowCount() == 0)
        co_return;
    m_exporting = true;
    emit exportingChanged();
    // The export runner tells the save's outcome (saved to, or why not) on the window's
    // snack bar; what fails before it reaches the runner is told here.
    QString failure;
    try {
        // Reads every row passing the filters, including those the view has not scrolled to.
        const std::vector<Invoice> shown = co_await m_model->readShownRows();
        if (!guard)
            co_return;
        const auto table = ListCsv::invoices(QList<Invoice>(shown.begin(), shown.end()), m_model->names(), m_model->phones());
        co_await brovan::exportCsv(ListCsv::filename(u"invoices"_s), table.header, table.rows);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    if (!guard)
        co_return;
    // Reached after success and failure alike, so the export can be started again.
    m_exporting = false;
    emit exportingChanged();
    if (!failure.isEmpty())
        showError(t(u"export.failed"_s, {{u"error"_s, failure}}));
}

void InvoiceListController::deleteInvoice(const QVariantMap& inv)
{
    // One flow at a time: a second request is ignored until closeDeleteFlow clears the pointer. An
    // invoice without a server id has nothing to delete there.
    if (inv.isEmpty() || inv.value(u"remoteId"_s).toString().isEmpty() || m_flow)
        return;
    if (refuseWithout(u"accounting.invoice.delete"_s))
        return;
    auto* flow = new InvoiceDeleteFlow(inv.value(u"localId"_s).toLongLong(), inv.value(u"remoteId"_s).toString(),
        inv.value(u"number"_s).toString(), this);
    // Connected before start, which runs at once up to its first wait, so no notice is missed.
    connect(flow, &FormController::notice, this, &FormController::notice);
    m_flow = flow;
    emit deleteFlowChanged();
    flow->start();
}

void InvoiceListController::closeDeleteFlow()
{
    if (m_flow) {
        // Deleted later rather than at once, because this may be called from a handler of the
        // flow's own signal. Coroutines still waiting find their guard null once it is gone.
        m_flow->deleteLater();
        m_flow = nullptr;
        emit deleteFlowChanged();
    }
}

} // namespace brovan
