#pragma once

#include <QCoroTask>

#include "features/accounting/data/mobile_banking_repository.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

// The mobile-banking sheet of one synchronised invoice (its server id): the gateways the
// server has set up, a payment link from the chosen one shown as a QR code, the link
// opened in the browser (https only), and a bKash payment's state on request. It keeps
// nothing once closed.
class MobileBankingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString invoiceId READ invoiceId WRITE setInvoiceId NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool statusKnown READ statusKnown NOTIFY stateChanged)
    Q_PROPERTY(bool bkashEnabled READ bkashEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool nagadEnabled READ nagadEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString gateway READ gateway NOTIFY stateChanged)
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY stateChanged)
    Q_PROPERTY(QString linkUrl READ linkUrl NOTIFY stateChanged)
    Q_PROPERTY(QString queryStatus READ queryStatus NOTIFY stateChanged)
public:
    explicit MobileBankingController(QObject* parent = nullptr);

    QString invoiceId() const { return m_invoiceId; }
    void setInvoiceId(const QString& id);
    bool loading() const { return m_loading; }
    bool creating() const { return m_creating; }
    // The error and the status line in the interface language of the moment, also after
    // a switch since they came.
    QString error() const;
    bool statusKnown() const { return m_status.has_value(); }
    bool bkashEnabled() const { return m_status && m_status->bkashEnabled; }
    bool nagadEnabled() const { return m_status && m_status->nagadEnabled; }
    QString gateway() const { return m_gateway; }
    bool hasLink() const { return m_link.has_value(); }
    QString linkUrl() const { return m_link ? m_link->url : QString(); }
    QString queryStatus() const;

    // The gateways, once per sheet.
    Q_INVOKABLE void load();
    // A new link of "bkash" or "nagad" (ignored while one is being made).
    Q_INVOKABLE void create(const QString& gateway);
    // The bKash payment's state, shown as the status line.
    Q_INVOKABLE void askStatus();
    // Opens the link in the system's browser; only an https link is opened.
    Q_INVOKABLE void openLink();

signals:
    void stateChanged();
    void notice(const QString& text, const QString& kind);

private:
    QCoro::Task<void> runLoad();
    QCoro::Task<void> runCreate(QString gateway);
    QCoro::Task<void> runQuery(QString paymentId);

    MobileBankingRepository m_repo;
    QString m_invoiceId;
    std::optional<GatewayStatus> m_status;
    bool m_loading = true;
    bool m_creating = false;
    bool m_loaded = false;
    std::optional<MobileBankingException> m_error; // worded when read
    QString m_gateway = QStringLiteral("bkash");
    std::optional<PaymentLink> m_link;
    std::optional<QString> m_query;
    bool m_queryUnknown = false; // the answer named no state: worded when read
    std::optional<MobileBankingException> m_queryFailure; // the asking failed: worded when read
    // Counts the status askings and the new links: an answer is shown only while no
    // later one of either has begun.
    quint64 m_queryRound = 0;
};

} // namespace brovan
