#include "features/sales/providers/order_dialog_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "platform/platform.h"
#include "features/sales/presentation/sales_order_rules.h"
#include "features/sales/providers/sales_order_providers.h"

#include <QLocale>
#include <QPointer>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString orderDialogDateText(const QDateTime& t)
{
    return t.isValid() ? Fmt::date(t) : QString();
}

void InvoiceFromOrderController::setOrder(const QVariant& order)
{
    m_order = order.value<SalesOrderModel>();
    emit orderChanged();
}

QString InvoiceFromOrderController::headline() const
{
    return m_order.orderNumber + u" — "_s + m_order.contactName.value_or(t(u"auto.no_name"_s));
}

QCoro::Task<bool> InvoiceFromOrderController::runSubmit()
{
    if (busy() || m_order.id.isEmpty() || refuseWithout(u"sales.invoice.create"_s))
        co_return false;
    QPointer guard{this};
    setBusy(true);
    setErrorText(QString());
    // One order becomes one invoice: the request is held until the conversion is settled.
    const QString orderId = m_order.id;
    std::optional<QJsonObject> answer;
    std::exception_ptr failure;
    bool ended = false;
    // The session the conversion goes out in: its answer is that session's alone. The
    // list the order shows in is that session's company's.
    const SessionTicket session;
    const QString listKey = SalesOrderProviders::salesOrdersKey();
    try {
        answer = (co_await MoneyWrites::send<QJsonObject>(u"order-invoice|"_s + orderId, QJsonObject{},
                      [orderId](QJsonObject body) {
                          return SalesOrderProviders::salesOrderOnlineRepositoryProvider().sendInvoiceFromOrder(
                              orderId, std::move(body));
                      }))
                     .answer;
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing went, and there is nobody to tell.
        ended = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Made after a sign-out or a switch: the order is invoiced in its company's list all
    // the same.
    if (answer && !session)
        SalesOrderProviders::invalidateSalesOrdersOnline(listKey);
    if (!guard)
        co_return answer.has_value();
    setBusy(false);
    // Never sent, or answered after a sign-out or a switch: whoever works on now is told
    // nothing of it. An invoice made drops the dialog, whose press would make another.
    if (ended || !session) {
        if (answer)
            emit dropped();
        co_return false;
    }
    if (!answer) {
        // Kept as what happened: the dialog's error line follows a switch of language.
        setFailure(failure);
        co_return false;
    }
    emit saved(answer->toVariantMap());
    co_return true;
}

CreateDeliveryNoteController::CreateDeliveryNoteController(QObject* parent)
    : FormController(parent), m_date(Platform::clock().now())
{
}

void CreateDeliveryNoteController::setOrder(const QVariant& order)
{
    m_order = order.value<SalesOrderModel>();
    m_fieldOrder.clear();
    m_texts.clear();
    for (const SalesOrderLineModel& line : m_order.items) {
        if (line.remaining() > 0) {
            m_fieldOrder << line.id;
            m_texts.insert(line.id, SalesOrderRules::deliveryQtyText(line.remaining()));
        }
    }
    emit orderChanged();
}

QString CreateDeliveryNoteController::subtitle() const
{
    return t(u"auto.order_partial_or_full_delivery_qty"_s, {{u"orderNumber"_s, m_order.orderNumber}});
}

QVariantList CreateDeliveryNoteController::lines() const
{
    QVariantList out;
    for (const SalesOrderLineModel& line : m_order.items)
        out.append(QVariantMap{{u"lineId"_s, line.id}, {u"description"_s, line.description},
            {u"ordered"_s, SalesOrderRules::deliveryQtyText(line.quantity)},
            {u"remaining"_s, SalesOrderRules::deliveryQtyText(line.remaining())},
            {u"editable"_s, m_texts.contains(line.id)}});
    return out;
}

void CreateDeliveryNoteController::setDeliveryDate(const QDateTime& date)
{
    if (!date.isValid() || date == m_date)
        return;
    m_date = date;
    emit dateChanged();
}

QString CreateDeliveryNoteController::dateText() const
{
    return orderDialogDateText(m_date);
}

void CreateDeliveryNoteController::setQuantityText(const QString& lineId, const QString& text)
{
    if (m_texts.contains(lineId))
        m_texts.insert(lineId, text);
}

QList<DeliveryRequestLine> CreateDeliveryNoteController::keptLines() const
{
    QList<DeliveryRequestLine> out;
    for (const QString& id : m_fieldOrder) {
        const double q = checkTypedNumber(m_texts.value(id), NumberRule::NonNegative, 0.0).value.value_or(0);
        if (q > 0)
            out.append(DeliveryRequestLine{id, q});
    }
    return out;
}

QString CreateDeliveryNoteController::refusedQuantity() const
{
    for (const QString& id : m_fieldOrder) {
        const TypedNumber n = checkTypedNumber(m_texts.value(id), NumberRule::NonNegative, 0.0);
        if (!n.ok())
            return n.error(t(u"auto.quantity"_s));
    }
    return {};
}

QCoro::Task<bool> CreateDeliveryNoteController::runSubmit()
{
    if (busy() || m_order.id.isEmpty())
        co_return false;
    // A quantity that is no number is refused with its reason, never taken as none.
    if (const QString refused = refusedQuantity(); !refused.isEmpty()) {
        showError(refused);
        co_return false;
    }
    const QList<DeliveryRequestLine> kept = keptLines();
    if (kept.isEmpty()) {
        showInfo(t(u"auto.enter_at_least_one_delivery_qty"_s));
        co_return false;
    }
    if (refuseWithout(u"sales.delivery.manage"_s))
        co_return false;
    // A delivery of this order whose answer was lost is still in doubt when the user
    // presses again, whatever was changed in between (another day, other quantities) and
    // also from a dialog opened anew: it keeps its request id until it succeeds. After a
    // success the next delivery of the order is a new one.
    // The request sent then goes again, its day and quantities as they were: a delivery
    // cannot be edited, so values changed since are told not sent.
    const QString orderId = m_order.id;
    const QDateTime date = m_date;
    DeliveryNoteModel note;
    bool changedAfterDoubt = false;
    // The session the note goes out in, and the lists it shows in (that session's
    // company's): a note made after the session ended is told to nobody, yet it drops the
    // dialog, whose press would deliver the same goods again, and its lists are read again.
    QPointer guard{this};
    const SessionTicket session;
    const QString listKey = SalesOrderProviders::salesOrdersKey();
    bool made = false;
    const bool told = co_await runWrite(
        [orderId, date, kept, &note, &changedAfterDoubt, &made]() -> QCoro::Task<> {
            const MoneyOutcome<DeliveryNoteModel> outcome = co_await MoneyWrites::send<DeliveryNoteModel>(
                u"order-delivery|"_s + orderId, SalesOrderOnlineRepository::deliveryBody(date, kept), [orderId](QJsonObject sent) {
                    return SalesOrderProviders::salesOrderOnlineRepositoryProvider().sendDelivery(orderId, std::move(sent));
                });
            note = outcome.answer;
            changedAfterDoubt = outcome.attempt.changed;
            made = true;
        },
        {.failureKey = u"auto.failed_with_error"_s, .done = [this, &note, &changedAfterDoubt] {
             if (changedAfterDoubt)
                 showInfo(t(u"auto.delivery_recorded_as_first_sent"_s, {{u"number"_s, note.deliveryNumber}}));
             emit saved(QVariantMap{{u"id"_s, note.id}, {u"deliveryNumber"_s, note.deliveryNumber}});
         }});
    if (made && !session) {
        SalesOrderProviders::invalidateSalesOrdersOnline(listKey);
        SalesOrderProviders::invalidateDeliveryNotesOnline(listKey);
        if (guard)
            emit guard->dropped();
    }
    co_return told;
}

} // namespace brovan
