#pragma once

#include "features/sales/data/sales_return_models.h"
#include "features/sales/providers/return_form_controller.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brovan {

// The sales return (credit note) screen: finds a past sale by its invoice number, lets
// the user step the quantity returned of each line (whole steps, the last one stopping
// at the quantity sold) and settles it as a cash refund or, for a sale with a customer,
// as a credit note. Online only. The posted return keeps its request id until the
// server has taken it, so a retry after a lost answer refunds once.
class SalesReturnController : public ReturnFormOf<SaleLookup> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString invoiceNumber READ invoiceNumber WRITE setInvoiceNumber NOTIFY changed)
    Q_PROPERTY(bool lookingUp READ lookingUp NOTIFY changed)
    // No look-up while one runs or while a return is posted (it would replace the sale).
    Q_PROPERTY(bool canLookUp READ canLookUp NOTIFY changed)
    Q_PROPERTY(bool hasSale READ hasSale NOTIFY changed)
    Q_PROPERTY(QString saleHeadline READ saleHeadline NOTIFY changed)
    Q_PROPERTY(QString customerLine READ customerLine NOTIFY changed)
    Q_PROPERTY(QString totalLine READ totalLine NOTIFY changed)
    Q_PROPERTY(QString refundMode READ refundMode WRITE chooseRefundMode NOTIFY changed)
    Q_PROPERTY(QString refundMethod READ refundMethod WRITE setRefundMethod NOTIFY changed)
    Q_PROPERTY(QStringList refundMethods READ refundMethods CONSTANT)
    Q_PROPERTY(bool creditAllowed READ creditAllowed NOTIFY changed)
    Q_PROPERTY(double refundTotal READ refundTotal NOTIFY changed)
    Q_PROPERTY(bool returnInDoubt READ returnInDoubt NOTIFY changed)
public:
    using ReturnFormOf::ReturnFormOf;

    QString invoiceNumber() const { return m_invoiceNumber; }
    void setInvoiceNumber(const QString& n);
    bool lookingUp() const { return m_lookingUp; }
    bool canLookUp() const { return !m_lookingUp && !busy(); }
    bool hasSale() const { return hasDocument(); }
    const std::optional<SaleLookup>& sale() const { return m_document; }
    QString saleHeadline() const;
    QString customerLine() const;
    QString totalLine() const;
    QVariantList items() const override;
    QString refundMode() const { return m_refundMode; }
    void chooseRefundMode(const QString& mode);
    QString refundMethod() const { return m_refundMethod; }
    void setRefundMethod(const QString& method);
    QStringList refundMethods() const;
    bool creditAllowed() const { return m_document && m_document->contactId.has_value(); }
    double refundTotal() const;
    QString submitLabel() const override;
    // A return of the sale in doubt can be sent again with nothing chosen: the server's
    // sale may already count it, leaving nothing to choose.
    bool canSubmit() const override { return !busy() && (refundTotal() > 0 || returnInDoubt()); }
    // A return of the sale on the screen whose answer was lost is held.
    bool returnInDoubt() const;
    // The lines to send: touched items above 0, in the order they were first touched.
    QList<ReturnLine> returnLines() const;

    Q_INVOKABLE void lookup() { runLookup(); }
    QCoro::Task<> runLookup();
    QCoro::Task<bool> runSubmit() override;

    // A quantity as the screen shows it: up to two decimals, none when whole.
    static QString qtyText(double q);

signals:
    // The server took the return: the dialog's lines, then the screen closes.
    void completed(const QVariantMap& result);

private:
    // The looked-up sale (m_document) goes with what was chosen of it and the note.

    QString m_invoiceNumber;
    bool m_lookingUp = false;
    QString m_refundMode = QStringLiteral("cash");
    QString m_refundMethod = QStringLiteral("cash");
};

} // namespace brovan
