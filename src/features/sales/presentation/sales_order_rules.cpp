/*
 * Maps order and delivery-note codes to what their screens show: actions, label keys, colour
 * roles, filtered lists and quantity texts. Codes are compared exactly, case included, and an
 * unknown one falls back to a default instead of failing. The functions change none of their
 * arguments, and the lookup tables are constant, so calls can come in any order.
 */
#include "features/sales/presentation/sales_order_rules.h"
#include "core/utils/fmt.h"

#include <QHash>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace SalesOrderRules {

QStringList actionsFor(const QString& status, const QString& fulfillment)
{
    QStringList out;
    if (status == u"draft"_s)
        out << u"confirm"_s;
    // A confirmed order not yet fulfilled offers delivery and invoice, and an invoiced one keeps
    // both until its fulfilment is complete. A cancelled or unknown status matches no test and
    // gets an empty list.
    if ((status == u"confirmed"_s || status == u"invoiced"_s) && fulfillment != u"fulfilled"_s)
        out << u"delivery"_s;
    if (status == u"confirmed"_s || status == u"fulfilled"_s || status == u"invoiced"_s)
        out << u"invoice"_s;
    return out;
}

QStringList statusCodes()
{
    return {u"draft"_s, u"confirmed"_s, u"invoiced"_s, u"fulfilled"_s, u"cancelled"_s};
}

QString statusLabelKey(const QString& status)
{
    // Must come before the general case, which would otherwise build "auto.status_fulfilled"
    // because the code is also in statusCodes.
    if (status == u"fulfilled"_s)
        return u"auto.status_delivered"_s;
    if (statusCodes().contains(status))
        return u"auto.status_"_s + status;
    return status;
}

QString statusTone(const QString& status)
{
    static const QHash<QString, QString> tones{{u"confirmed"_s, u"accent"_s}, {u"invoiced"_s, u"purple"_s},
        {u"fulfilled"_s, u"success"_s}, {u"cancelled"_s, u"destructive"_s}};
    // A draft has no entry of its own and shares "muted" with unknown codes.
    return tones.value(status, u"muted"_s);
}

QString fulfillmentLabelKey(const QString& fulfillment)
{
    static const QHash<QString, QString> keys{{u"unfulfilled"_s, u"auto.status_reserved"_s},
        {u"partially_delivered"_s, u"auto.status_partial"_s}, {u"fulfilled"_s, u"auto.status_delivered"_s}};
    return keys.value(fulfillment, fulfillment);
}

QString fulfillmentTone(const QString& fulfillment)
{
    static const QHash<QString, QString> tones{{u"partially_delivered"_s, u"cyan"_s}, {u"fulfilled"_s, u"success"_s}};
    return tones.value(fulfillment, u"warning"_s);
}

QList<SalesOrderModel> filterOrders(const QList<SalesOrderModel>& orders, const QString& query, const QString& status)
{
    const QString q = query.trimmed().toLower();
    QList<SalesOrderModel> out;
    for (const SalesOrderModel& o : orders) {
        // An order without a contact name is searched as if the name were empty, so only its
        // number can match a query.
        const bool matches = q.isEmpty() || o.orderNumber.toLower().contains(q)
            || o.contactName.value_or(QString()).toLower().contains(q);
        if (matches && (status == u"all"_s || o.status == status))
            out.append(o);
    }
    return out;
}

QList<DeliveryNoteModel> filterNotes(const QList<DeliveryNoteModel>& notes, const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return notes;
    QList<DeliveryNoteModel> out;
    for (const DeliveryNoteModel& n : notes)
        if (n.deliveryNumber.toLower().contains(q) || n.contactName.value_or(QString()).toLower().contains(q)
            || n.orderNumber.value_or(QString()).toLower().contains(q))
            out.append(n);
    return out;
}

NoteStatus noteStatus(const DeliveryNoteModel& note)
{
    // Tested first, so a reversal row stays one even if it carries a reversedAt, and canReverse
    // refuses it.
    if (note.reversalOfId)
        return NoteStatus::ReversalRow;
    return note.reversedAt ? NoteStatus::Reversed : NoteStatus::Active;
}

bool canReverse(const DeliveryNoteModel& note)
{
    return noteStatus(note) == NoteStatus::Active;
}

QString deliveryQtyText(double q)
{
    // NaN and infinity are shown as 0 rather than as "nan" or "inf".
    if (!std::isfinite(q))
        q = 0;
    return q == std::floor(q) ? QString::number(q, 'f', 0) : QString::number(q, 'f', 4);
}

QString totalQtyText(double q)
{
    if (!std::isfinite(q))
        q = 0;
    // Wholeness is tested before rounding, so 3 gives "3" but 2.999 gives "3.00".
    return q == std::floor(q) ? QString::number(q, 'f', 0) : Fmt::fixed(q);
}

} // namespace SalesOrderRules

} // namespace brovan
