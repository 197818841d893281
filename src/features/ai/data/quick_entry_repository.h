#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <exception>
#include <optional>

namespace brovan {

class AppDatabase;

// A failed call to the server's AI endpoints: a message ready to show, and whether the
// server could not be reached at all (then quick entry keeps the sentence as a draft).
class AiException : public std::exception {
public:
    AiException(QString message, bool offline = false);
    QString message() const { return m_message; }
    bool offline() const { return m_offline; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    // Any failure as the assistant's screens word it: a missing consent, the statuses
    // 503, 429 and 500, an unreachable server (offline), another status, anything else.
    static AiException from(std::exception_ptr error);

private:
    QString m_message;
    bool m_offline = false;
    QByteArray m_utf8;
};

struct EntryDraftItem {
    QString name;
    double quantity = 1;
    std::optional<double> unitPrice;
};

struct EntryDraft {
    std::optional<QString> contactName;
    QList<EntryDraftItem> items;
    std::optional<double> totalAmount;
    std::optional<double> paidNow;
    std::optional<QString> paymentMethod;
    std::optional<QString> categoryText;
    std::optional<QString> note;
    QString date; // yyyy-MM-dd; today's local date when the server gives none
    static EntryDraft fromJson(const QJsonObject& o);
};

struct ProductCandidate {
    QString id;
    QString name;
    double salePrice = 0;
};
struct ItemResolution {
    std::optional<QString> matchedProductId;
    QList<ProductCandidate> candidates;
};
struct ContactCandidate {
    QString id;
    QString name;
    std::optional<QString> phone;
};
struct AccountCandidate {
    QString id;
    QString code;
    QString name;
    // The account's Bengali name where the answer carries one: only shown, never sent.
    QString nameBn;
};
struct OpenInvoice {
    QString id;
    QString invoiceNumber;
    double balanceDue = 0;
};

struct EntryResolution {
    std::optional<QString> matchedContactId;
    QList<ContactCandidate> contactCandidates;
    QList<ItemResolution> items;
    QList<OpenInvoice> openInvoices;
    std::optional<QString> matchedCategoryAccountId;
    QList<AccountCandidate> categoryCandidates;
    std::optional<QString> defaultPaymentAccountId;
    QMap<QString, QString> paymentAccountIdByMethod;
    static EntryResolution fromJson(const QJsonObject& o);
};

// What the server made of one sentence.
struct ParseEntryResult {
    QString intent = QStringLiteral("other");
    QString confidence = QStringLiteral("low");
    std::optional<QString> answer;
    std::optional<EntryDraft> draft;
    std::optional<EntryResolution> resolution;
    // An entry the card can write: one of the four money intents, with its draft and
    // its matches.
    bool isConfirmable() const;
    static ParseEntryResult fromJson(const QJsonObject& o);
};

struct QuickSaleLine {
    QString description;
    std::optional<QString> productId;
    double quantity = 0;
    double unitPrice = 0;
};

// The role and text of one earlier message ("user" or "assistant").
using QuickEntryTurn = QPair<QString, QString>;

// Quick entry's server calls and its local drafts. Every write carries a client request
// id under `writeKey` (the card's own), so a write whose answer was lost is sent again
// as it went and never doubled.
class QuickEntryRepository {
public:
    static constexpr auto newContactMarker = "__new__";
    static constexpr int historyLimit = 8;

    explicit QuickEntryRepository(AppDatabase& db);
    static QuickEntryRepository forCurrentDatabase();

    // Fails only with AiException.
    QCoro::Task<ParseEntryResult> parse(QString sentence, QList<QuickEntryTurn> history) const;
    // The new invoice's number ("" when the answer names none).
    QCoro::Task<QString> confirmSale(QString writeKey, std::optional<QString> contactId, QString date,
        QList<QuickSaleLine> lines, std::optional<QString> notes, QString paymentMethod, double paidAmount) const;
    QCoro::Task<void> confirmExpense(QString writeKey, QString categoryAccountId, QString date,
        std::optional<QString> note, std::optional<QString> payee, QString paymentAccountId, double amount) const;
    // True when the payment was recorded and confirmed; false when it was recorded but
    // its confirmation failed or could not be asked (it waits for approval).
    QCoro::Task<bool> confirmPayment(QString writeKey, std::optional<double> allocatedAmount,
        std::optional<QString> invoiceId, std::optional<QString> contactId, QString date, bool receipt, double amount,
        std::optional<QString> notes, QString paymentMethod) const;
    // The party to write with: an id as held, none for "", a new contact for the marker
    // with a name; the marker without a usable name is no party.
    QCoro::Task<std::optional<QString>> ensureContact(QString writeKey, QString contactId, bool vendor,
        std::optional<QString> partyName) const;

    QCoro::Task<qint64> saveDraft(QString sentence) const;
    QCoro::Task<void> deleteDraft(qint64 id) const;

    // The bodies as they are sent (tests read them too).
    static QJsonObject parseBody(const QString& sentence, const QList<QuickEntryTurn>& history);
    static QJsonObject saleBody(const std::optional<QString>& contactId, const QString& date,
        const QList<QuickSaleLine>& lines, const std::optional<QString>& notes, const QString& method, double paid);

private:
    QCoro::Task<void> nameCategoriesInBengali(QList<AccountCandidate>& candidates) const;

    AppDatabase* m_db;
};

} // namespace brovan
