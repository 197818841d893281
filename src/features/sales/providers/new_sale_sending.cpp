// Sending the new sale: completing it (with its confirmation), a customer made here
// pushed first, the sale or the edit sent, and a sale whose answer was lost held and
// sent again as it went, with money received since recorded as a payment.

#include "features/sales/providers/new_sale_controller.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/money_write.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/ui/snack_bus.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/accounting/data/finance_online_repository.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/counter_checkout.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace NewSaleRules;

namespace {

// A failed sale's words, and that it stays held while its answer is in doubt.
QString newSaleFailureText(const QString& error)
{
    return MoneyWrites::inDoubt(NewSaleController::saleKey())
        ? error + u"\n"_s + Localization::instance().t(u"ui_sales.new_sale_kept_in_doubt"_s)
        : error;
}

QCoro::Task<void> newSaleNothingToSend()
{
    co_return;
}

} // namespace

QString NewSaleController::saleKey()
{
    return CartNotifier::formSaleKey();
}

bool NewSaleController::saleInDoubt() const
{
    return !isEdit() && MoneyWrites::inDoubt(saleKey());
}

QString NewSaleController::doubtText() const
{
    return isEdit() ? QString() : heldSaleText();
}

QString NewSaleController::heldSaleText()
{
    const std::optional<MoneyAttempt> held = MoneyWrites::held(saleKey());
    if (!held)
        return QString();
    return t(u"ui_sales.new_sale_in_doubt"_s,
        {{u"lines"_s, CounterCheckout::heldLinesText(held->body)}, {u"amount"_s, Fmt::money(held->body.value(u"paidAmount"_s).toDouble())}});
}

void NewSaleController::retryNow()
{
    if (!saleInDoubt() || m_submitting || cart().checkoutRunning() || refuseWithout(u"sales.invoice.create"_s))
        return;
    setSubmitting(true);
    // An empty cart (gone with a restart) sends the held sale as it went; a cart of the
    // held lines sends it with the form's changes to follow as an edit.
    if (cart().state().items().empty()) {
        QPointer guard(this);
        [](QPointer<NewSaleController> guard) -> QCoro::Task<void> {
            co_await retryHeldSale();
            if (!guard)
                co_return;
            guard->setSubmitting(false);
        }(guard);
        return;
    }
    send(QPointer(this), buildRequest(), QString());
}

QCoro::Task<bool> NewSaleController::retryHeldSale()
{
    const std::optional<MoneyAttempt> held = MoneyWrites::held(saleKey());
    CartNotifier& cart = cartProvider();
    if (!held || cart.checkoutRunning())
        co_return false;
    const InvoiceOnlineRepository repo = invoiceOnlineRepositoryProvider();
    // Once the session the sale is made in has ended (a sign-out, another sign-in, a
    // switch) the sale is the last company's, never sent under the next session, and
    // its answer is told to nobody.
    const SessionTicket sameSession;
    cart.beginCheckout();
    QString error;
    try {
        // The held request is made sure of in the file before it goes: a session ended
        // meanwhile sends nothing, and the sale stays held for its own company.
        co_await MoneyWrites::send<QString>(saleKey(), held->body, [repo, sameSession](QJsonObject sent) {
            if (!sameSession())
                throw ScopeEnded();
            return repo.sendQuickSale(std::move(sent));
        });
    } catch (...) {
        error = errorTextOf(std::current_exception());
    }
    CartNotifier& after = cartProvider();
    after.endCheckout();
    after.noteDoubtMoved();
    const bool told = sameSession();
    if (!error.isEmpty()) {
        if (told)
            SnackBus::instance().show(newSaleFailureText(t(u"ui_sales.sale_not_saved_x"_s, {{u"error"_s, error}})), u"error"_s);
        co_return false;
    }
    // The cart held the sale's lines (it takes no changes while the sale is in doubt).
    after.clearCart();
    SaleEvents::instance().notifyBalancesChanged();
    if (told)
        SnackBus::instance().show(t(u"auto.sale_completed"_s), u"success"_s);
    co_return true;
}

void NewSaleController::complete()
{
    if (!canComplete())
        return;
    if (confirmBeforeCompleting()) {
        emit confirmationRequested(hasCustomer() ? customerName() : t(u"auto.customer"_s), leftOnAccount());
        return;
    }
    submit();
}

void NewSaleController::confirmComplete()
{
    if (canComplete())
        submit();
}

// Money received after the held sale went (paid 0, then 500 by bKash) is a payment of
// the party, recorded as the payment form records one, so the books and the party's
// dues see it; the edit that follows leaves the invoice's paid amount as it went. A
// walk-in sale has no party to pay: its edit carries the amount.
QCoro::Task<void> NewSaleController::recordLaterPayment(QString invoiceId, QJsonObject sent, QuickSaleRequest& request)
{
    const double wentPaid = sent.value(u"paidAmount"_s).toDouble();
    const QString contact = sent.value(u"contactId"_s).toString();
    const double more = request.paidAmount - wentPaid;
    if (contact.isEmpty() || more <= 0.005)
        co_return;
    PaymentRequest payment;
    payment.amount = more;
    payment.contactId = contact;
    payment.paymentDate = request.invoiceDate.isEmpty() ? Fmt::isoDate(BusinessDay::today()) : request.invoiceDate;
    payment.paymentMethod = request.paymentMethod;
    payment.paymentType = u"receipt"_s;
    payment.notes = request.notes;
    // It goes once kept in the file, and only in the sale's session (checked by the
    // caller just before): a session ended meanwhile sends nothing under the next token.
    const SessionTicket session;
    co_await MoneyWrites::send<PaymentModel>(u"sale-later-payment|"_s + invoiceId, FinanceOnlineRepository::paymentBody(payment),
        [session](QJsonObject body) {
            session.check();
            return FinanceOnlineRepository::instance().sendPayment(std::move(body));
        });
    request.paidAmount = wentPaid;
}

QCoro::Task<void> NewSaleController::submit()
{
    // A sale of this cart already on its way (from the counter) is not sent a second time.
    if (!canComplete() || cart().checkoutRunning() || refuseWithout(u"sales.invoice.create"_s))
        return newSaleNothingToSend();
    setSubmitting(true);
    std::optional<qint64> waitingCustomer;
    if (const auto& c = cart().state().selectedCustomer(); c && (!c->remoteId || c->remoteId->isEmpty()))
        waitingCustomer = c->id;
    return send(QPointer(this), buildRequest(), m_invoiceId, waitingCustomer);
}

// Static: the outcome reaches the cart even when the form has closed during the call.
QCoro::Task<void> NewSaleController::send(
    QPointer<NewSaleController> guard, QuickSaleRequest request, QString invoiceId, std::optional<qint64> waitingCustomer)
{
    const InvoiceOnlineRepository repo = invoiceOnlineRepositoryProvider();
    const bool edit = !invoiceId.isEmpty();
    // Once the session the sale is made in has ended (a sign-out, another sign-in, a
    // switch) the sale is the last company's, never sent under the next session, and
    // its answer is told to nobody.
    const SessionTicket sameSession;
    // A new sale never sells stock past its expiry date unless the shop allows it (then
    // it says so); the server's settings are read as the sale goes, only when it would.
    // A sale in doubt goes again as it went.
    if (!edit && !MoneyWrites::inDoubt(saleKey())) {
        const CounterCheckout::ExpiryVerdict expiry = co_await CounterCheckout::checkExpiredStock(
            cartProvider().state().items(), [repo]() -> QCoro::Task<bool> {
                co_return (co_await repo.fetchTransactionSettings()).allowExpiredSale;
            });
        if (!sameSession()) {
            if (guard)
                guard->setSubmitting(false);
            co_return;
        }
        if (!expiry.refusal.isEmpty()) {
            if (guard) {
                guard->setSubmitting(false);
                guard->showError(expiry.refusal);
            }
            co_return;
        }
        if (!expiry.warning.isEmpty())
            SnackBus::instance().show(expiry.warning, u"warning"_s);
    }
    // While a new sale is on its way the cart takes no changes, so what leaves the cart
    // on success is what was sent.
    if (!edit)
        cartProvider().beginCheckout();
    QString error;
    // A new sale settled after it was in doubt, sent again as it went the first time,
    // while the form holds other values now: they go as an edit of the stored invoice.
    bool editedAfterDoubt = false;
    bool editFailed = false;
    // The held sale had other lines or another customer (its cart went with a restart):
    // it is settled, and this one is still to be sent, never written over it.
    bool otherSaleSettled = false;
    QString storedId;
    try {
        // A customer made on this device reaches the server first: a sale sent without
        // its contact would be a walk-in sale, its credit booked to nobody.
        if (waitingCustomer) {
            co_await syncControllerProvider().pushNow();
            const qint64 id = *waitingCustomer;
            QCoro::Task<std::optional<QString>> read
                = databaseProvider().run([id](DbConnection& c) { return SyncHelpers::customerRemoteId(c, id); });
            const std::optional<QString> remote = co_await std::move(read);
            if (remote && !remote->isEmpty())
                request.contactId = *remote;
            else
                error = t(u"ui_sales.customer_not_on_server"_s);
            // The customer was read from the last company's file.
            if (!sameSession())
                throw ScopeEnded();
        }
        if (error.isEmpty()) {
            if (edit) {
                co_await repo.updateQuickSale(invoiceId, request);
            } else {
                const QJsonObject body = InvoiceOnlineRepository::quickSaleBody(request, true);
                // As the held sale's retry: the request is made sure of in the file before
                // it goes, and a session ended meanwhile sends nothing (a sale never sent
                // is dropped; one held from before stays in doubt for its own company).
                const MoneyOutcome<QString> outcome
                    = co_await MoneyWrites::send<QString>(saleKey(), body, [repo, sameSession](QJsonObject sent) {
                          if (!sameSession())
                              throw ScopeEnded();
                          return repo.sendQuickSale(std::move(sent));
                      });
                storedId = outcome.answer;
                otherSaleSettled = outcome.attempt.changed
                    && (outcome.attempt.body.value(u"items"_s) != body.value(u"items"_s)
                        || outcome.attempt.body.value(u"contactId"_s) != body.value(u"contactId"_s));
                // The money received since and the form's changes go after the sale only
                // in its own session: answered after it ended, the sale is stored, and
                // nothing more goes to the next session's server under its token.
                if (outcome.attempt.changed && !otherSaleSettled && sameSession()) {
                    editedAfterDoubt = true;
                    try {
                        co_await recordLaterPayment(storedId, outcome.attempt.body, request);
                        // The payment is answered after a wait of its own: a session
                        // ended in it sends no edit under the next session's token.
                        sameSession.check();
                        co_await repo.updateQuickSale(storedId, request);
                    } catch (...) {
                        editFailed = true;
                        error = errorTextOf(std::current_exception());
                    }
                }
            }
        }
    } catch (...) {
        error = errorTextOf(std::current_exception());
    }
    CartNotifier& cart = cartProvider();
    if (!edit) {
        cart.endCheckout();
        cart.noteDoubtMoved();
    }
    const bool told = sameSession();
    if (otherSaleSettled) {
        // The cart and the form stay: Complete now sends this sale as a new one.
        SaleEvents::instance().notifyBalancesChanged();
        if (guard)
            guard->setSubmitting(false);
        if (!told)
            co_return;
        if (guard)
            guard->showInfo(t(u"ui_sales.earlier_sale_settled_send_again"_s));
        else
            SnackBus::instance().show(t(u"ui_sales.earlier_sale_settled_send_again"_s), u"default"_s);
        co_return;
    }
    const bool recorded = error.isEmpty() || editFailed;
    if (recorded) {
        // The cart held for the sale in doubt is the one sent (it took no changes since);
        // an edit leaves it to the form.
        if (!edit || guard)
            cart.clearCart();
        SaleEvents::instance().notifyBalancesChanged();
        if (edit || editedAfterDoubt)
            syncControllerProvider().syncNow(true);
    }
    // Through the window's bar: the form closes with this success, or has closed.
    if (recorded && told) {
        if (editFailed)
            SnackBus::instance().show(t(u"ui_sales.sale_recorded_edit_failed_x"_s, {{u"error"_s, error}}), u"error"_s);
        else
            SnackBus::instance().show(t(edit ? u"ui_sales.invoice_updated"_s
                    : editedAfterDoubt       ? u"ui_sales.sale_recorded_then_edited"_s
                                             : u"auto.sale_completed"_s),
                u"success"_s);
    }
    if (!guard) {
        // The form has gone: the window's bar tells that the sale was not saved.
        if (!recorded && told)
            SnackBus::instance().show(t(u"ui_sales.sale_not_saved_x"_s, {{u"error"_s, error}}), u"error"_s);
        co_return;
    }
    guard->setSubmitting(false);
    if (!told)
        co_return;
    if (!recorded) {
        guard->showError(newSaleFailureText(error));
        co_return;
    }
    emit guard->saved(QVariant());
}

} // namespace brovan
