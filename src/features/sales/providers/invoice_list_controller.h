#pragma once

#include "core/ui/form_controller.h"
#include "features/sales/data/invoice_online_repository.h"
#include "features/sales/providers/invoice_list_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// One deletion of a server invoice, as the list's dialogs show it: checking the
// payments (a spinner), the payments dialog (void them one at a time), the
// confirmation, then the server delete and the local delete (which puts the stock
// back). Each step is a state the view's dialog objects follow; nothing pops a
// navigator. A void that succeeded is reported as done even when the list could not
// be read again afterwards (that is said apart, with a retry).
class InvoiceDeleteFlow : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString stage READ stage NOTIFY changed) // checking, payments, confirm, deleting, finished
    Q_PROPERTY(QString number READ number CONSTANT)
    Q_PROPERTY(QVariantList payments READ payments NOTIFY changed)
    Q_PROPERTY(bool refreshFailed READ refreshFailed NOTIFY changed)
public:
    InvoiceDeleteFlow(qint64 localId, QString remoteId, QString number, QObject* parent);

    QString stage() const { return m_stage; }
    QString number() const { return m_number; }
    QVariantList payments() const;
    bool refreshFailed() const { return m_refreshFailed; }

    QCoro::Task<void> start();
    // By the payment's server id, which stays right when the list is read again while
    // the void's dialog is open; an id no longer listed sends nothing.
    Q_INVOKABLE void voidPayment(const QString& paymentId);
    Q_INVOKABLE void refreshPayments();
    // The payments dialog's OK and any dismissal: nothing is deleted.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void confirm(bool yes);

    QCoro::Task<void> voidPaymentAsync(QString paymentId);
    QCoro::Task<void> refreshPaymentsAsync();
    QCoro::Task<void> confirmAsync(bool yes);

signals:
    void changed();
    void finished();

private:
    void setStage(const QString& s);
    // The delete could not go on: the failure is shown and the flow ends.
    void endFailed(const QString& error);
    qint64 m_localId;
    QString m_remoteId;
    QString m_number;
    QString m_stage = QStringLiteral("checking");
    std::vector<InvoicePayment> m_payments;
    bool m_refreshFailed = false;
    InvoiceOnlineRepository m_repo;
};

// The invoice list screen: its rows (`model`), the CSV export of the shown rows, the
// permissions of its actions (following profile changes) and the delete flow.
class InvoiceListController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brovan::InvoiceListModel* model READ model CONSTANT)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY permissionsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY permissionsChanged)
    Q_PROPERTY(brovan::InvoiceDeleteFlow* deleteFlow READ deleteFlow NOTIFY deleteFlowChanged)
public:
    explicit InvoiceListController(QObject* parent = nullptr);
    InvoiceListController(InvoiceListModel* model, QObject* parent);

    InvoiceListModel* model() const { return m_model; }
    bool exporting() const { return m_exporting; }
    bool canCreate() const;
    bool canDelete() const;
    InvoiceDeleteFlow* deleteFlow() const { return m_flow; }

    Q_INVOKABLE void exportCsv();
    // The invoice of a row as its menu was made (invoiceAt(row) then: a row that moved
    // since is not read again); needs a server id and "accounting.invoice.delete".
    Q_INVOKABLE void deleteInvoice(const QVariantMap& shownInvoice);
    Q_INVOKABLE void closeDeleteFlow();
    QCoro::Task<void> exportCsvAsync();

signals:
    void exportingChanged();
    void permissionsChanged();
    void deleteFlowChanged();

private:
    InvoiceListModel* m_model;
    bool m_exporting = false;
    QPointer<InvoiceDeleteFlow> m_flow;
};

} // namespace brovan
