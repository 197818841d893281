/*
 * Turns delivery notes into display rows and reverses a note on request. The constructor follows
 * the notes provider, and rebuild() makes the filtered rows out of the value held. runReverse()
 * claims the row, sends the reversal as a money write, invalidates the notes and the sales orders
 * after a success, and then reports the result and releases the row. The two share m_notes, which
 * rebuild() fills and runReverse() reads for the note's number.
 */
#include "features/sales/providers/delivery_notes_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "core/utils/fmt.h"
#include "features/sales/presentation/sales_order_rules.h"
#include "features/sales/providers/sales_order_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Reversing a delivery puts goods back: the delivery key of the permission catalogue.
const QString reverseKey = u"sales.delivery.manage"_s;

} // namespace

DeliveryNotesController::DeliveryNotesController(QObject* parent) : ServerListController(parent)
{
    follow(SalesOrderProviders::deliveryNotesOnlineProvider(this));
}

void DeliveryNotesController::retry()
{
    SalesOrderProviders::invalidateDeliveryNotesOnline();
}

void DeliveryNotesController::rebuild()
{
    // Kept unfiltered, so a note's number can be found even when the current query hides its row.
    m_notes = SalesOrderProviders::notesOf(m_value);
    // Read once per rebuild, so a changed permission reaches the rows only with the next one;
    // runReverse() passes the same key to beginRowAction().
    const bool mayReverse = AccessControlProvider::instance().can(reverseKey);
    m_rows.clear();
    for (const DeliveryNoteModel& n : SalesOrderRules::filterNotes(m_notes, m_query)) {
        const auto status = SalesOrderRules::noteStatus(n);
        const QString label = status == SalesOrderRules::NoteStatus::ReversalRow ? u"auto.reversal_row"_s
            : status == SalesOrderRules::NoteStatus::Active                     ? u"auto.active"_s
                                                                                : u"auto.reversed"_s;
        // Follows the same order of cases as the label above: whatever is neither a reversal row
        // nor active counts as reversed. A new status needs a case in both.
        const QString tone = status == SalesOrderRules::NoteStatus::ReversalRow ? u"lightBlue"_s
            : status == SalesOrderRules::NoteStatus::Active                    ? u"success"_s
                                                                               : u"destructive"_s;
        m_rows.append(QVariantMap{{u"id"_s, n.id}, {u"deliveryNumber"_s, n.deliveryNumber},
            {u"date"_s, Fmt::date(n.deliveryDate.value_or(QDateTime()))},
            {u"orderNumber"_s, n.orderNumber.value_or(QString::fromUtf16(Fmt::emptyMark))},
            {u"customer"_s, n.contactName.value_or(QString::fromUtf16(Fmt::emptyMark))},
            {u"itemCount"_s, QString::number(n.itemCount)}, {u"totalQty"_s, SalesOrderRules::totalQtyText(n.totalQty)},
            {u"statusLabel"_s, t(label)}, {u"statusTone"_s, tone},
            {u"canReverse"_s, mayReverse && SalesOrderRules::canReverse(n)}, {u"busy"_s, isBusy(n.id)}});
    }
    emit changed();
}

QCoro::Task<bool> DeliveryNotesController::runReverse(QString noteId, QDateTime date, QString reason)
{
    // A refused start returns without endRowAction(), since this call holds no row to release.
    if (!beginRowAction(noteId, reverseKey))
        co_return false;
    QString number;
    // Copied out before the send, because a rebuild during the wait can replace m_notes. An id not
    // found leaves the number empty and does not stop the reversal.
    for (const DeliveryNoteModel& n : m_notes)
        if (n.id == noteId)
            number = n.deliveryNumber;
    // Turns null if the controller is destroyed during the wait; the messages and endRowAction()
    // further down need it alive.
    QPointer guard{this};
    // A note is reversed once: its request id is kept until the reversal succeeds.
    const QString trimmed = reason.trimmed();
    QString failure;
    bool ok = false;
    bool ended = false;
    // The session the write goes out in: its answer is that session's alone.
    const SessionTicket session;
    try {
        // A reason of nothing but spaces is sent as no reason. The sending lambda copies noteId
        // and gets the repository from its provider, so it does not depend on this controller.
        co_await MoneyWrites::send<bool>(u"delivery-reverse|"_s + noteId,
            SalesOrderOnlineRepository::reversalBody(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed), date),
            [noteId](QJsonObject body) {
                return SalesOrderProviders::salesOrderOnlineRepositoryProvider().sendReversal(noteId, std::move(body));
            });
        ok = true;
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing went, and there is nobody to tell.
        ended = true;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (ok) {
        // Done before the guard check, so lists shown elsewhere are refreshed even when this
        // controller is gone by the time the answer comes.
        SalesOrderProviders::invalidateDeliveryNotesOnline();
        SalesOrderProviders::invalidateSalesOrdersOnline();
    }
    if (!guard)
        co_return ok;
    // Never sent, or answered after a sign-out or a switch: whoever works on now is told
    // nothing of it.
    if (ended || !session) {
        // The row is released on this silent path too; otherwise it would stay busy in a
        // controller that lives on.
        endRowAction(noteId);
        co_return false;
    }
    if (ok)
        showSuccess(t(u"auto.delivery_reversed"_s, {{u"number"_s, number}}));
    else
        showError(t(u"auto.failed_with_error"_s, {{u"error"_s, failure}}));
    endRowAction(noteId);
    co_return ok;
}

} // namespace brovan
