#pragma once

#include <QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace brovan {

class AppDatabase;
class DbConnection;

struct SamityRefreshResult {
    int updated = 0;
    int unmatched = 0;
    std::optional<int> serverMembers;

    SamityRefreshResult operator+(const SamityRefreshResult& o) const
    {
        return {updated + o.updated, unmatched + o.unmatched, o.serverMembers ? o.serverMembers : serverMembers};
    }
    bool operator==(const SamityRefreshResult&) const = default;
    // The snack bar's text: the empty message when nothing changed and nothing was skipped.
    QString summary(const QString& emptyMessage) const;
};

// The samity's data read from the server on demand, every row through the same appliers
// as the change log (op "I"). Each list, and each page of members, is looked up and
// written in one transaction on the database worker, so two refreshes or a refresh and
// a pull never store one server id twice; pages and steps done stay when a later fails.
// One full refresh runs at a time in the process: a second caller waits for it and gets
// its result.
class SamityCatalogApi {
public:
    explicit SamityCatalogApi(AppDatabase& db) : m_db(&db) { }

    QCoro::Task<SamityRefreshResult> refreshAll() const;
    QCoro::Task<SamityRefreshResult> refreshLoan(QString loanRemoteId) const;
    QCoro::Task<SamityRefreshResult> refreshMember(QString memberRemoteId) const;
    QCoro::Task<SamityRefreshResult> refreshLedger(QString accountRemoteId) const;

    // The rows of an answer: a list's objects; a map's "data" (else "items") list, or the
    // map itself as one row.
    static QJsonArray rowsOf(const QJsonValue& body);
    // Applies the rows to the table on the caller's connection (inside its transaction):
    // a row without "id" or whose parent is not here counts as unmatched.
    static SamityRefreshResult applyRows(DbConnection& c, const QString& table, const QJsonArray& rows);
    // Member pages fetched are kept and applied this many at a time, in one transaction:
    // each commit encrypts and writes every page of the file it touched, so a refresh of
    // many small pages spent most of its time committing. A transaction holds whole pages
    // only, and none is open across a network wait.
    static constexpr int kMemberPagesPerApply = 25;
    // One loan as the server gives it (a map; anything else applies nothing), and after
    // it its "installments", on the caller's connection.
    static SamityRefreshResult applyLoan(DbConnection& c, const QJsonValue& loan);
    // The preference keys of the last full refresh (in the database scope).
    static QString refreshedAtKey();
    static QString serverMembersKey();
    // Both keys of the company whose database file this is are removed when that
    // database is emptied, so another company never shows this one's refresh.
    static void wipeScopeOfDatabase(const QString& databaseFile);

private:
    QCoro::Task<SamityRefreshResult> runAll() const;
    QCoro::Task<SamityRefreshResult> pull(QString path, QString table) const;
    QCoro::Task<SamityRefreshResult> pullMembers() const;
    QCoro::Task<SamityRefreshResult> applyOnWorker(QString table, QJsonArray rows) const;
    AppDatabase* m_db;
};

// The server's decisions on a loan, online only; their effects come home through the
// change log. Every failure is a SamityException. The disbursement moves money: it is
// held with its request id until the server answers (MoneyWrites).
class SamityLoanActionApi {
public:
    QCoro::Task<void> approve(QString loanRemoteId) const;
    QCoro::Task<void> reject(QString loanRemoteId) const;
    QCoro::Task<void> disburse(QString loanRemoteId, QDate date) const;
    static QString disburseKey(const QString& loanRemoteId);
};

} // namespace brovan
