#pragma once

#include "core/database/generated/ledger.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

struct LoanSummary {
    int active = 0;
    double outstanding = 0;
};

// The loans the business has taken. Recorded and removed here; the outstanding figure
// and the status change only with the server's rows. Each write and its outbox row are
// one transaction, and deleting a loan that never reached the server withdraws its CREATE.
class LoanRepository {
public:
    explicit LoanRepository(AppDatabase& db) : m_db(&db) { }
    static LoanRepository forCurrentDatabase();

    // Active loans first, newest first within each group.
    LiveQuery<std::vector<Loan>>* watchLoans(QObject* parent) const;
    QCoro::Task<qint64> createLoan(QString lenderName, QString loanType, QString notes, QDateTime startDate,
        int tenureMonths, double interestRate, double principal) const;
    static qint64 createLoan(DbConnection& c, const LoansCompanion& record);
    QCoro::Task<int> deleteLoan(qint64 id) const;
    static int deleteLoan(DbConnection& c, qint64 id);

    static QJsonObject loanPayload(const Loan& row);
    static LoanSummary summarise(const std::vector<Loan>& loans);

private:
    AppDatabase* m_db;
};

} // namespace brovan
