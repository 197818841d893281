#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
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
// missing connection, else the status code. A text that came with the failure is kept
// as it came; the program's own words are kept as a key and its arguments and worded
// each time the message is read, so a sheet left open follows a switch of language.
class MobileBankingException : public std::runtime_error {
public:
    explicit MobileBankingException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    static MobileBankingException ofKey(const QString& key, const QVariantMap& args = {});
    // In the interface language of the moment.
    QString message() const;
    static MobileBankingException from(std::exception_ptr failure);

private:
    QString m_message; // as it came, or the key
    bool m_isKey = false;
    QVariantMap m_args;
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
