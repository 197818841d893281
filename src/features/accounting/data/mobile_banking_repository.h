#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <exception>
#include <stdexcept>

namespace brovan {

// Which gateways the server has set up; a flag is on only when the answer says true
// (the text "true" is not).
struct GatewayStatus {
    bool bkashEnabled = false;
    bool nagadEnabled = false;
    static GatewayStatus fromJson(const QJsonValue& answer);
};

// A payment link for one invoice: bKash's "bkashUrl" and "paymentId", or Nagad's
// "callUrl" and "orderId", each "" when the answer leaves it out.
struct PaymentLink {
    QString url;
    QString paymentId;
};

// A failed gateway call with the message to show: the server's own "message", else the
// missing connection, else the status code.
class MobileBankingException : public std::runtime_error {
public:
    explicit MobileBankingException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }
    static MobileBankingException from(std::exception_ptr failure);

private:
    QString m_message;
};

// The server's mobile-banking calls. The application never talks to bKash or Nagad
// itself and records nothing: what the server records comes home through the change log.
// Every failure arrives as a MobileBankingException.
class MobileBankingRepository {
public:
    QCoro::Task<GatewayStatus> status();
    QCoro::Task<PaymentLink> bkashCreate(QString invoiceId);
    QCoro::Task<PaymentLink> nagadCreate(QString invoiceId);
    QCoro::Task<QJsonObject> bkashQuery(QString paymentId);
};

} // namespace brovan
