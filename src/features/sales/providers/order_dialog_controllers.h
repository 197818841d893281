#pragma once

#include "core/ui/form_controller.h"
#include "features/sales/data/sales_order_models.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The invoice-from-order dialog: one server call that turns the order into an invoice.
// The failure stays in the dialog (errorText) until the next attempt starts; a success
// closes it with the server's answer (`saved`). The request id is kept per order until
// the conversion succeeds, so pressing again after a lost answer invoices once. An
// invoice made in a session that has ended since (a sign-out, a switch) is told to
// nobody: the dialog closes without an answer (`dropped`).
class InvoiceFromOrderController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant order READ order WRITE setOrder NOTIFY orderChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY orderChanged)
public:
    using FormController::FormController;

    QVariant order() const { return QVariant::fromValue(m_order); }
    void setOrder(const QVariant& order);
    QString headline() const;

    Q_INVOKABLE void submit() { runSubmit(); }
    QCoro::Task<bool> runSubmit();

signals:
    void orderChanged();
    void dropped();

private:
    SalesOrderModel m_order;
};

// The create-delivery dialog of one server order: one quantity field per line that has
// something left to deliver, starting at what is left; only quantities above 0 are sent,
// as entered. A success closes it with the new note ({id, deliveryNumber}); a note made in
// a session that has ended since is told to nobody, and closes it without one (`dropped`).
class CreateDeliveryNoteController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant order READ order WRITE setOrder NOTIFY orderChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY orderChanged)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY orderChanged)
    Q_PROPERTY(QDateTime deliveryDate READ deliveryDate WRITE setDeliveryDate NOTIFY dateChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
public:
    explicit CreateDeliveryNoteController(QObject* parent = nullptr);

    QVariant order() const { return QVariant::fromValue(m_order); }
    void setOrder(const QVariant& order);
    QString subtitle() const;
    QVariantList lines() const;
    QDateTime deliveryDate() const { return m_date; }
    void setDeliveryDate(const QDateTime& date);
    QString dateText() const;

    // The text of a line's field as the controller holds it (what a submit sends). A
    // field made anew (its row scrolled out of the list and back) shows this, not the
    // quantity it started at.
    Q_INVOKABLE QString quantityText(const QString& lineId) const { return m_texts.value(lineId); }
    Q_INVOKABLE void setQuantityText(const QString& lineId, const QString& text);
    Q_INVOKABLE void submit() { runSubmit(); }
    QCoro::Task<bool> runSubmit();

    // The lines to send: every field, in line order, whose text reads (Bengali or Latin
    // digits) as a number above 0.
    QList<DeliveryRequestLine> keptLines() const;
    // The reason the first quantity that is no number (or below 0) is refused; empty when
    // every field reads.
    QString refusedQuantity() const;

signals:
    void dropped();
    void orderChanged();
    void dateChanged();

private:
    SalesOrderModel m_order;
    QDateTime m_date;
    QStringList m_fieldOrder; // line ids with a field, in the order's line order
    QHash<QString, QString> m_texts;
};

// The day as the order dialogs show it (Fmt::date); empty for none.
QString orderDialogDateText(const QDateTime& t);

} // namespace brovan
