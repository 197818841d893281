/*
 * Records loans, removes them and adds up what is still owed on the active ones. The member
 * createLoan gathers the form's values into a companion record and passes it, on the database's
 * connection, to the static overload, which inserts the row and queues loanPayload's JSON in one
 * transaction. Deleting takes the same route, with the queue step deciding whether the local row
 * goes.
 */
#include "features/banking/data/loan_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/local_row_queue.h"
#include "core/utils/business_day.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

LoanRepository LoanRepository::forCurrentDatabase()
{
    return LoanRepository(databaseProvider());
}

LiveQuery<std::vector<Loan>>* LoanRepository::watchLoans(QObject* parent) const
{
    // The CASE turns the status into 0 for active and 1 for anything else, so a status not known
    // here sorts with the closed loans.
    return m_db->watch(
        LoansTable(), u"ORDER BY CASE WHEN status = 'active' THEN 0 ELSE 1 END ASC, id DESC"_s, {}, parent);
}

// The outstanding principal and the status are not part of what is sent. Empty notes are left out
// just like missing ones.
QJsonObject LoanRepository::loanPayload(const Loan& row)
{
    QJsonObject p;
    p.insert(u"lenderName"_s, row.lenderName);
    p.insert(u"loanType"_s, row.loanType);
    p.insert(u"principalAmount"_s, row.principalAmount);
    p.insert(u"interestRate"_s, row.interestRate);
    p.insert(u"tenureMonths"_s, row.tenureMonths);
    p.insert(u"startDate"_s, BusinessDay::dayOf(row.startDate).toString(u"yyyy-MM-dd"_s));
    if (row.notes && !row.notes->isEmpty())
        p.insert(u"notes"_s, *row.notes);
    return p;
}

qint64 LoanRepository::createLoan(DbConnection& c, const LoansCompanion& record)
{
    return c.transaction(
        [&](DbConnection& t) { return insertAndQueueCreate<LoansTable>(t, record, u"Loan"_s, loanPayload); });
}

QCoro::Task<qint64> LoanRepository::createLoan(QString lenderName, QString loanType, QString notes,
    QDateTime startDate, int tenureMonths, double interestRate, double principal) const
{
    LoansCompanion rest;
    rest.loanType = loanType;
    rest.principalAmount = principal;
    rest.interestRate = interestRate;
    rest.tenureMonths = qint64(tenureMonths);
    rest.startDate = startDate;
    // Nothing has been repaid on a new loan, so it starts out owing the full principal.
    rest.outstandingPrincipal = principal;
    rest.notes = std::optional<QString>(notes);
    const LoansCompanion record = LoansCompanion::insert(lenderName, rest);
    return m_db->run([record](DbConnection& c) { return createLoan(c, record); });
}

QCoro::Task<int> LoanRepository::deleteLoan(qint64 id) const
{
    return m_db->run([id](DbConnection& c) { return deleteLoan(c, id); });
}

int LoanRepository::deleteLoan(DbConnection& c, qint64 id)
{
        return c.transaction([&](DbConnection& t) {
            // If queueDelete returns false the row stays and the caller gets 0; otherwise the
            // result is the number of rows the DELETE removed.
            if (!queueDelete<LoansTable>(t, u"Loan"_s, id))
                return 0;
            return t.execute(u"DELETE FROM loans WHERE id = ?"_s, {id});
        });
}

// Loans that are not active add to neither figure: active loans owing 5,000 and 2,000 beside a
// closed one give a count of 2 and 7,000 outstanding. An empty list gives zeros.
LoanSummary LoanRepository::summarise(const std::vector<Loan>& loans)
{
    LoanSummary s;
    for (const Loan& l : loans)
        if (l.status == u"active"_s) {
            ++s.active;
            s.outstanding += l.outstandingPrincipal;
        }
    return s;
}

} // namespace brovan
