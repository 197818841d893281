#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <exception>

namespace brovan {

// A company switch that did not happen; the message is ready to show. The sign-in,
// the tokens and the local data stay those of the company before.
class CompanySwitchException final : public std::exception {
public:
    explicit CompanySwitchException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }
    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Moves the signed-in login to another of its companies without mixing the two:
// the sync engine is held (a running run ends first, nothing starts), the server gives
// the other company's tokens, and only then, in one job on the database worker, the
// unsent rows are counted again and the database moves to the other company's own file,
// emptied, settings at their defaults. The tokens and the profile follow only once that
// succeeded; then a full sync brings the new company's data and the scheduler and the
// real-time stream start again.
class CompanySwitch {
public:
    // Unsent outbox rows: above 0 the switch is refused before the password is asked.
    static QCoro::Task<int> unsentCount();
    // Switches to the company entry (of TokenStore::companies). Throws
    // CompanySwitchException with the message to show; the password goes as typed.
    static QCoro::Task<> switchTo(QJsonObject company, QString password);

    // The slug the new session belongs to: the answer's, else the entry's; empty when
    // neither names one (the switch is then refused).
    static QString slugOf(const QJsonObject& answer, const QJsonObject& company);
    // The entry is the signed-in company's.
    static bool isCurrent(const QJsonObject& company);
};

} // namespace brovan
