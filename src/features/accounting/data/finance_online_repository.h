#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>
#include <stdexcept>

namespace brovan {

class ApiClient;

// One account of the server's chart of accounts.
struct AccountModel {
    QString id;
    std::optional<QString> parentId; // none for a top-level account
    QString code;
    QString name;
    std::optional<QString> nameBn;
    QString accountType; // "asset", "liability", "equity", "revenue", "expense" or the server's own
    std::optional<QString> accountSubtype;
    QString normalBalance = QStringLiteral("debit");
    std::optional<bool> isGroup, isSystem, isActive;

    static AccountModel fromJson(const QJsonObject& o);
};

// One line of a journal entry.
struct JournalLineModel {
    std::optional<QString> id;
    QString accountId;
    QString accountCode;
    QString accountName;
    std::optional<QString> description;
    double debitAmount = 0;
    double creditAmount = 0;

    static JournalLineModel fromJson(const QJsonObject& o);
    // What a new entry sends of a line: the account id, the description when there is
    // one, the two amounts. Code and name are the server's to know.
    QJsonObject toJson() const;
};

// One journal entry with its lines.
struct JournalEntryModel {
    QString id;
    QString entryNumber;
    std::optional<QDateTime> entryDate;
    QString description;
    QString status = QStringLiteral("draft"); // "draft", "posted", "voided"
    // Set when the server made the entry from a source document (an invoice, say); such
    // an entry is voided from that document, never here.
    std::optional<QString> referenceType;
    std::optional<QString> referenceId;
    QList<JournalLineModel> lines;

    double totalDebit() const;
    double totalCredit() const;
    static JournalEntryModel fromJson(const QJsonObject& o);
};

struct JournalEntryPage {
    QList<JournalEntryModel> entries;
    std::optional<qint64> page;
    std::optional<qint64> totalPages;
};

// The server's answer to a recorded payment.
struct PaymentModel {
    QString id;
    QString paymentNumber;
    QString paymentType;
    std::optional<QString> contactId;
    std::optional<QDateTime> paymentDate;
    double amount = 0;
    QString paymentMethod;
    std::optional<QString> referenceNumber;
    QString status = QStringLiteral("draft");

    static PaymentModel fromJson(const QJsonObject& o);
};

// One row of the server's ledger of a party.
struct ContactLedgerEntry {
    QDateTime entryDate;
    QString description;
    std::optional<QString> refNumber;
    QString entryType;
    double debit = 0;
    double credit = 0;
    double balance = 0;

    // `now` stands in for a date that is absent or cannot be read.
    static ContactLedgerEntry fromJson(const QJsonObject& o, const QDateTime& now);
};

// A payment as the payment screens send it.
struct PaymentRequest {
    double amount = 0;
    QString contactId; // the party's server id
    QString notes;
    QString paymentDate; // yyyy-MM-dd
    QString paymentMethod;
    QString paymentType; // "receipt" (from a customer) or "payment" (to a supplier)
    QString referenceNumber;
};

// A void refused before any request: the entry came from a source document.
class JournalVoidRefused : public std::logic_error {
public:
    JournalVoidRefused();
    static const char* const message;
};

// The ledger's client of the server's accounting resources: accounts, manual journal
// entries, payments and a party's ledger. It holds no state and keeps nothing in the
// database; what it creates comes back through the change log. HTTP failures reach the
// caller unchanged (ApiError), an answer of the wrong shape as a JsonFormatError.
class FinanceOnlineRepository {
public:
    explicit FinanceOnlineRepository(ApiClient& api) : m_api(&api) { }
    // Over the process-wide client.
    static FinanceOnlineRepository& instance();

    QCoro::Task<QList<AccountModel>> fetchAccounts(std::optional<QString> accountType) const;
    QCoro::Task<AccountModel> createAccount(QString accountType, QString code, QString name, QString normalBalance) const;
    QCoro::Task<JournalEntryPage> fetchJournalEntries() const;
    // The create alone, with the exact body to send (its client request id in it): the
    // draft it made.
    QCoro::Task<JournalEntryModel> createJournalEntry(QJsonObject body) const;
    QCoro::Task<JournalEntryModel> postJournalEntry(QString id) const;
    // Create, then post. The two calls are no transaction: when the post fails the draft
    // stays on the server and the failure reaches the caller.
    QCoro::Task<JournalEntryModel> createAndPostJournalEntry(QString description, QString entryDate,
        QList<JournalLineModel> lines) const;
    QCoro::Task<JournalEntryModel> voidJournalEntry(JournalEntryModel entry) const;
    QCoro::Task<PaymentModel> createPayment(PaymentRequest request) const;
    // The payment with the exact body to send (its client request id in it).
    QCoro::Task<PaymentModel> sendPayment(QJsonObject body) const;
    QCoro::Task<QList<ContactLedgerEntry>> fetchContactLedger(QString contactId) const;

    // The bodies and the readers, for the tests as much as for the calls.
    static QJsonObject journalEntryBody(const QString& description, const QString& entryDate,
        const QList<JournalLineModel>& lines);
    static QJsonObject paymentBody(const PaymentRequest& request);
    static QList<AccountModel> accountsFrom(const QJsonValue& unwrapped);
    static JournalEntryPage journalPageFrom(const QJsonValue& unwrapped);
    static QList<ContactLedgerEntry> ledgerFrom(const QJsonValue& unwrapped, const QDateTime& now);

private:
    ApiClient* m_api;
};

} // namespace brovan

Q_DECLARE_METATYPE(QList<brovan::AccountModel>)
Q_DECLARE_METATYPE(brovan::JournalEntryPage)
Q_DECLARE_METATYPE(QList<brovan::ContactLedgerEntry>)
