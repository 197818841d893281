#pragma once

#include "features/banking/data/banking_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <optional>

namespace brovan {

class ApiClient;

// The one failure of the statement features. One made from a key or from a failure of
// the HTTP client is worded whenever it is read (describeError), so a screen's error line
// follows a switch of language; one made from a text (the server's) keeps that text.
class BankImportException : public BankingException {
public:
    using BankingException::BankingException;
    // In the program's own words: the key and its arguments.
    static BankImportException ofKey(const QString& key, const QVariantMap& args = {});
    // Made from the failure, worded as describeError words it.
    static BankImportException from(std::exception_ptr cause);
    // The failure this one was made from, if any.
    std::exception_ptr cause() const { return m_cause; }
    // The words now.
    QString text() const;

private:
    QString m_key;
    QVariantMap m_args;
    std::exception_ptr m_cause;
};

// One line of an uploaded statement as the server read it.
struct StatementRow {
    QString date; // as the server sent it
    QString description;
    double debitAmount = 0;
    double creditAmount = 0;
    std::optional<double> runningBalance;
    std::optional<QString> reference;
    bool isDuplicate = false; // only the JSON boolean true
    std::optional<QString> reason; // the server's note on the row

    static StatementRow fromJson(const QJsonObject& o);
    // What goes back on confirmation: a row the user chose is never a duplicate, and
    // the server's note stays behind.
    QJsonObject toConfirmJson() const;
};

struct ImportPreview {
    QList<StatementRow> rows;
    std::optional<QString> error;
    int duplicates() const;
    static ImportPreview fromJson(const QJsonObject& o);
};

// An invoice with a balance due that the server offers for a bank transaction.
struct InvoiceCandidate {
    QString invoiceId;
    QString invoiceNumber;
    double balanceDue = 0;
    std::optional<double> score; // the server's scale: up to 1 a fraction, above 1 a count
    std::optional<QString> reason;
    static InvoiceCandidate fromJson(const QJsonObject& o);
};

struct SuggestionTxn {
    QString id; // the bank transaction's server id
    QString transactionDate;
    QString description;
    double debitAmount = 0;
    double creditAmount = 0;
    QList<InvoiceCandidate> suggestions;
    double amount() const { return creditAmount > 0 ? creditAmount : debitAmount; }
    bool unmatched() const { return suggestions.isEmpty(); }
    static SuggestionTxn fromJson(const QJsonObject& o);
};

struct MatchSuggestions {
    QList<SuggestionTxn> transactions;
    int matched = 0;
    int unmatched = 0;
    static MatchSuggestions fromJson(const QJsonObject& o);
};

struct ReconciliationSummary {
    double currentBalance = 0;
    double unreconciledDebits = 0;
    double unreconciledCredits = 0;
    double adjustedBalance = 0;
    static ReconciliationSummary fromJson(const QJsonObject& o);
};

struct ApplyMatchResult {
    std::optional<QString> paymentNumber;
    double allocated = 0;
    static ApplyMatchResult fromJson(const QJsonObject& o);
};

// The server-only client of the bank-statement features: upload and preview, confirm,
// match suggestions, the reconciliation figures, applying a match and the reconciled
// toggle. It reads and writes nothing locally; what the server creates comes home
// through the change log. Every request goes through the shared API client (its base
// URL, headers, token refresh and time-outs). Ids are the server's, each sent as one
// percent-encoded path segment; a record without one is refused before any request.
// Every failure is a BankImportException with a translated message.
class BankImportApi {
public:
    static constexpr qint64 maxFileBytes = 5 * 1024 * 1024;

    explicit BankImportApi(ApiClient& api);

    // The extension (csv, xlsx, xls; any letter case), then at least one byte, then at
    // most 5 MiB. Throws BankImportException.
    static void validateFile(const QString& name, qint64 size);

    // The statement file goes up as the form part "file": from the bytes when given,
    // else streamed from the path.
    QCoro::Task<ImportPreview> preview(QString accountId, std::optional<QByteArray> bytes, QString name,
        std::optional<QString> path, qint64 size);
    // The count the server imported (0 when it does not say).
    QCoro::Task<int> confirm(QString accountId, QList<StatementRow> rows);
    // An import into the account whose answer was lost is held with other rows than
    // these: confirm sends those again, and these do not go.
    static bool heldImportIsOther(const QString& accountId, const QList<StatementRow>& rows);
    QCoro::Task<MatchSuggestions> matchSuggestions(QString accountId);
    QCoro::Task<ReconciliationSummary> reconciliationSummary(QString accountId);
    QCoro::Task<ApplyMatchResult> applyMatch(QString transactionId, QString invoiceId);
    // The invoice of a match of the transaction whose answer was lost: applyMatch sends
    // that one again, whatever invoice it is given.
    static std::optional<QString> heldMatchInvoice(const QString& transactionId);
    // Flips the transaction's reconciled flag on the server; the answer is the new state.
    QCoro::Task<bool> reconcile(QString transactionId);

    // The user's text for any failure: a BankImportException's message; 413 and 403 by
    // their own keys; then the server's "message" (a list on separate lines); no answer
    // at all "offline" (unless cancelled); else "server" with the status code or "—".
    static QString describeError(std::exception_ptr error);

    // The keys their money writes are held under while in doubt (MoneyWrites): the
    // import into one account, the match of one bank transaction.
    static QString importKey(const QString& accountId);
    static QString applyMatchKey(const QString& transactionId);

private:
    ApiClient& m_api;
};

// The one client over the process-wide API client.
BankImportApi& bankImportApiProvider();

} // namespace brovan
