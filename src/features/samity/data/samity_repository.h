#pragma once

#include "core/database/generated/samity.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// The samity's reference data kept here: branches, centres and the two kinds of scheme.
// Each create writes its row and its outbox entry in one transaction; changes to them
// are the server's.
class SamityReferenceRepository {
public:
    explicit SamityReferenceRepository(AppDatabase& db) : m_db(&db) { }

    QCoro::Task<qint64> createBranch(QString name, std::optional<QString> nameBn, std::optional<QString> address,
        std::optional<QString> phone) const;
    QCoro::Task<qint64> createCenter(std::optional<QString> branchRemoteId, QString name, std::optional<qint64> meetingDay) const;
    QCoro::Task<qint64> createSavingsScheme(QString name, QString schemeType, double interestRate, QString interestInterval,
        double minBalance, std::optional<qint64> termMonths) const;
    QCoro::Task<qint64> createLoanScheme(QString name, QString interestMethod, double interestRate, double serviceChargePct,
        qint64 defaultTerm, QString installmentType, qint64 gracePeriods) const;

    // Active and inactive alike; rows without a code (not home from the server yet) first.
    LiveQuery<std::vector<SamityBranch>>* watchBranches(QObject* parent) const;
    LiveQuery<std::vector<SamityCenter>>* watchCenters(QObject* parent) const;
    LiveQuery<std::vector<SamitySavingsScheme>>* watchSavingsSchemes(QObject* parent) const;
    LiveQuery<std::vector<SamityLoanScheme>>* watchLoanSchemes(QObject* parent) const;

private:
    AppDatabase* m_db;
};

// The values a member form sends.
struct SamityMemberInput {
    QString name;
    QDateTime joinDate;
    QString memberType = QStringLiteral("general");
    double shareAmount = 0;
    std::optional<QString> mobile, nid, address, nomineeName, nomineeNid, nomineeRelation;
    std::optional<QString> branchRemoteId, centerRemoteId;
    QString status = QStringLiteral("active");
};

// Members enrolled and edited here. The server numbers them.
class SamityMemberRepository {
public:
    explicit SamityMemberRepository(AppDatabase& db) : m_db(&db) { }

    QCoro::Task<qint64> createMember(SamityMemberInput input) const;
    static qint64 createMember(DbConnection& c, const SamityMemberInput& input);
    // Writes the columns where `edited` differs from `loaded` (the row as the form read
    // it) onto the row as it is now, and queues those fields alone: laid over the
    // member's CREATE while that has not been sent, else an UPDATE that the engine holds
    // until the member has its server id. Nothing changed, nothing queued. The answer
    // names the columns written; false when the member is gone.
    QCoro::Task<bool> updateMember(SamityMember loaded, SamityMember edited) const;
    static bool updateMember(DbConnection& c, const SamityMember& loaded, const SamityMember& edited);

    // Active members first, then the newest.
    LiveQuery<std::vector<SamityMember>>* watchMembers(QObject* parent) const;
    LiveQuery<std::vector<SamityMember>>* watchMember(qint64 id, QObject* parent) const;

    static QJsonObject createPayload(const SamityMember& m);

private:
    AppDatabase* m_db;
};

// Savings accounts with their running balance, deposits and withdrawals.
class SamitySavingsRepository {
public:
    explicit SamitySavingsRepository(AppDatabase& db) : m_db(&db) { }

    // A negative opening deposit (after rounding) is refused.
    QCoro::Task<qint64> openAccount(qint64 memberId, QDateTime openedDate, std::optional<QString> schemeName,
        std::optional<QString> schemeRemoteId, double openingDeposit) const;
    static qint64 openAccount(DbConnection& c, qint64 memberId, const QDateTime& openedDate,
        const std::optional<QString>& schemeName, const std::optional<QString>& schemeRemoteId, double openingDeposit);
    // The rules are checked on the account as it is in the file, re-read in the
    // transaction that writes the entry, the new balance and the outbox entry.
    QCoro::Task<qint64> recordTransaction(qint64 accountId, QString type, double amount, QDateTime date,
        std::optional<QString> notes) const;
    static qint64 recordTransaction(DbConnection& c, qint64 accountId, const QString& type, double amount,
        const QDateTime& date, const std::optional<QString>& notes);

    LiveQuery<std::vector<SamitySavingsAccount>>* watchAccounts(std::optional<qint64> memberId, QObject* parent) const;
    LiveQuery<std::vector<SamitySavingsAccount>>* watchAccount(qint64 id, QObject* parent) const;
    // Oldest first.
    LiveQuery<std::vector<SamitySavingsTransaction>>* watchLedger(qint64 accountId, QObject* parent) const;
    // Newest first, over all the member's accounts.
    LiveQuery<std::vector<SamitySavingsTransaction>>* watchMemberLedger(qint64 memberId, QObject* parent) const;
    // The deposits and withdrawals the server refused for good, by local id, with why.
    LiveQuery<QHash<qint64, QString>>* watchRefusedTransactions(QObject* parent) const;

private:
    AppDatabase* m_db;
};

struct SamityLoanInput {
    qint64 memberId = 0;
    std::optional<QString> centerRemoteId, schemeRemoteId;
    double principal = 0;
    QString interestMethod = QStringLiteral("flat");
    double interestRate = 0;
    double serviceChargePct = 0;
    qint64 term = 12;
    QString installmentType = QStringLiteral("monthly");
    qint64 gracePeriods = 0;
    QDateTime applicationDate;
    std::optional<QString> guarantorName, guarantorMobile, notes;
};

// Loan applications and the collections taken on disbursed loans.
class SamityLoanRepository {
public:
    explicit SamityLoanRepository(AppDatabase& db) : m_db(&db) { }

    QCoro::Task<qint64> applyForLoan(SamityLoanInput input) const;
    static qint64 applyForLoan(DbConnection& c, const SamityLoanInput& input);
    // Checked on the loan as it is in the file, re-read in the transaction that writes
    // the collection, the loan's new totals (closed at a due of 0.005 or less) and the
    // outbox entry.
    QCoro::Task<qint64> collect(qint64 loanId, double amount, double penalty, QDateTime date,
        std::optional<QString> centerRemoteId, std::optional<QString> notes) const;
    static qint64 collect(DbConnection& c, qint64 loanId, double amount, double penalty, const QDateTime& date,
        const std::optional<QString>& centerRemoteId, const std::optional<QString>& notes);

    LiveQuery<std::vector<SamityLoan>>* watchLoans(std::optional<qint64> memberId, QObject* parent) const;
    LiveQuery<std::vector<SamityLoan>>* watchLoan(qint64 id, QObject* parent) const;
    LiveQuery<std::vector<SamityLoanInstallment>>* watchInstallments(qint64 loanId, QObject* parent) const;
    LiveQuery<std::vector<SamityLoanCollection>>* watchCollections(qint64 loanId, QObject* parent) const;
    // The collections the server refused for good, by local id, with why.
    LiveQuery<QHash<qint64, QString>>* watchRefusedCollections(QObject* parent) const;

private:
    AppDatabase* m_db;
};

} // namespace brovan
