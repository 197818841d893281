#pragma once

#include "core/ui/load_slot.h"
#include "features/banking/data/bank_import_api.h"
#include "features/banking/providers/bank_account_screen.h"

#include <QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <type_traits>

namespace brovan {

// The match and reconcile page of one bank account: the server's reconciliation figures
// and the bank transactions it offers for matching, each with its invoice candidates.
// Applying one (needs "banking.transaction.reconcile") makes the server record a payment
// that comes home through the change-log pull that follows. One apply at a time. The two
// fetches run and fail apart; a refresh keeps the last answers until new ones arrive.
class MatchReconcileController : public BankAccountScreen {
    Q_OBJECT
    QML_ELEMENT
    // False until the account row was read; then whether it has a server id.
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool synced READ synced NOTIFY stateChanged)
    Q_PROPERTY(bool canReconcile READ canReconcile NOTIFY stateChanged)
    // Suggestions: "waiting" (no answer yet), "error", "empty", "list".
    Q_PROPERTY(QString suggestionsState READ suggestionsState NOTIFY stateChanged)
    Q_PROPERTY(QString suggestionsError READ suggestionsError NOTIFY stateChanged)
    Q_PROPERTY(QVariantList transactions READ transactions NOTIFY stateChanged)
    Q_PROPERTY(QString matchedText READ matchedText NOTIFY stateChanged)
    Q_PROPERTY(QString unmatchedText READ unmatchedText NOTIFY stateChanged)
    // Summary: "waiting", "error", "figures".
    Q_PROPERTY(QString summaryState READ summaryState NOTIFY stateChanged)
    Q_PROPERTY(QString summaryError READ summaryError NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap summary READ summaryMap NOTIFY stateChanged)
    // The bank transaction whose match is being applied; empty when none.
    Q_PROPERTY(QString applyingId READ applyingId NOTIFY stateChanged)
public:
    explicit MatchReconcileController(QObject* parent = nullptr);

    bool loaded() const { return m_loaded; }
    bool synced() const { return m_serverId.has_value(); }
    bool canReconcile() const;
    QString suggestionsState() const;
    QString suggestionsError() const { return m_suggestions.error.text(); }
    QVariantList transactions() const;
    QString matchedText() const;
    QString unmatchedText() const;
    QString summaryState() const;
    QString summaryError() const { return m_summary.error.text(); }
    QVariantMap summaryMap() const;
    QString applyingId() const { return m_applyingId.value_or(QString()); }

    Q_INVOKABLE void refresh();
    // Called after the user confirmed the proposal.
    Q_INVOKABLE void apply(const QString& transactionId, const QString& invoiceId);
    // The confirmation text of one proposal.
    Q_INVOKABLE QString applyBody(const QString& transactionId, const QString& invoiceId) const;

    QCoro::Task<void> fetchSuggestions();
    QCoro::Task<void> fetchSummary();
    QCoro::Task<void> applyAsync(QString transactionId, QString invoiceId);
    // A score of up to 1 as a percentage, a larger one as a whole number.
    static QString scoreText(double score);
    // Adjusted less book balance counts as settled below half a paisa.
    static bool differenceSettled(double difference) { return std::abs(difference) < 0.005; }

private:
    // A new account starts with no answers and fetches both.
    void accountRead() override;
    // The account of an ended session: its answers go, and the page offers nothing.
    void accountLetGo() override;
    const SuggestionTxn* findTransaction(const QString& id) const;
    const InvoiceCandidate* findCandidate(const SuggestionTxn& t, const QString& invoiceId) const;

    // One of the page's two server reads. One runs at a time: asked for while it runs (an
    // apply that ended, a refresh), it runs once more when it ends, as the read under way
    // may hold the server's state from before.
    template <class Answer>
    struct AccountRead {
        std::optional<Answer> answer;
        LoadError error; // worded when read: it follows a switch of language
        bool running = false;
        bool stale = false;
        // The account let go: nothing of it stays, and no read is asked again.
        void forget()
        {
            answer.reset();
            error.clear();
            stale = false;
        }
    };
    struct ReadWay {
        // An earlier answer stays on screen over a failure (which then shows only without one).
        bool keepOnFailure = false;
        // The page is told at the start of the read, not only at its end.
        bool tellStart = false;
    };
    template <class Answer>
    QCoro::Task<void> fetch(AccountRead<Answer> MatchReconcileController::*which,
        QCoro::Task<std::type_identity_t<Answer>> (*ask)(QString accountId), ReadWay way);

    AccountRead<MatchSuggestions> m_suggestions;
    AccountRead<ReconciliationSummary> m_summary;
    std::optional<QString> m_applyingId;
};

} // namespace brovan
