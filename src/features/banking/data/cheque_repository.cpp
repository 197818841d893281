#include "features/banking/data/cheque_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/local_row_queue.h"
#include "core/utils/business_day.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace cheque_repository {
QString localDay(const QDateTime& value)
{
    return BusinessDay::dayOf(value).toString(u"yyyy-MM-dd"_s);
}
} // namespace cheque_repository

ChequeRepository ChequeRepository::forCurrentDatabase()
{
    return ChequeRepository(databaseProvider());
}

LiveQuery<std::vector<Cheque>>* ChequeRepository::watchCheques(QObject* parent) const
{
    return m_db->watch(ChequesTable(), u"ORDER BY maturity_date ASC, id DESC"_s, {}, parent);
}

QJsonObject ChequeRepository::chequePayload(DbConnection& c, const Cheque& row)
{
    QJsonObject p;
    p.insert(u"chequeNumber"_s, row.chequeNumber);
    p.insert(u"type"_s, row.type);
    p.insert(u"bankName"_s, row.bankName);
    if (row.bankBranch && !row.bankBranch->isEmpty())
        p.insert(u"bankBranch"_s, *row.bankBranch);
    if (row.accountName && !row.accountName->isEmpty())
        p.insert(u"accountName"_s, *row.accountName);
    p.insert(u"amount"_s, row.amount);
    p.insert(u"issueDate"_s, cheque_repository::localDay(row.issueDate));
    p.insert(u"maturityDate"_s, cheque_repository::localDay(row.maturityDate));
    // A party still offline is named at push time, when it has its server id.
    if (const auto party = SyncHelpers::customerRemoteId(c, row.contactId); party && !party->isEmpty())
        p.insert(u"contactId"_s, *party);
    if (row.notes && !row.notes->isEmpty())
        p.insert(u"notes"_s, *row.notes);
    return p;
}

qint64 ChequeRepository::createCheque(DbConnection& c, const ChequesCompanion& record)
{
    return c.transaction([&](DbConnection& t) {
        return insertAndQueueCreate<ChequesTable>(
            t, record, u"Cheque"_s, [&t](const Cheque& row) { return chequePayload(t, row); });
    });
}

QCoro::Task<qint64> ChequeRepository::createCheque(QString number, QString type, QString bankName, QString branch,
    double amount, QDateTime issueDate, QDateTime maturityDate, std::optional<qint64> contactId, QString notes) const
{
    ChequesCompanion rest;
    rest.type = type;
    rest.bankBranch = std::optional<QString>(branch);
    rest.accountName = std::optional<QString>();
    rest.amount = amount;
    rest.issueDate = issueDate;
    rest.maturityDate = maturityDate;
    rest.contactId = contactId;
    rest.notes = std::optional<QString>(notes);
    const ChequesCompanion record = ChequesCompanion::insert(number, bankName, rest);
    return m_db->run([record](DbConnection& c) { return createCheque(c, record); });
}

QCoro::Task<bool> ChequeRepository::updateStatus(qint64 id, QString status) const
{
    return m_db->run([id, status](DbConnection& c) { return updateStatus(c, id, status); });
}

bool ChequeRepository::canMove(const QString& from, const QString& to)
{
    return from == u"pending"_s && (to == u"cleared"_s || to == u"bounced"_s || to == u"cancelled"_s);
}

bool ChequeRepository::updateStatus(DbConnection& c, qint64 id, const QString& status)
{
        return c.transaction([&](DbConnection& t) {
            // The stored state decides, not the one a list showed: a pull may have
            // cleared or bounced the cheque since, and a final state stays final.
            const auto row = t.selectOneOrNull(ChequesTable(), u"WHERE id = ?"_s, {id});
            if (!row || !canMove(row->status, status))
                return false;
            t.execute(u"UPDATE cheques SET status = ? WHERE id = ?"_s, {status, id});
            // Queued also before the first push: the engine holds it behind the CREATE and
            // sends it with the server id, so the server's copy does not set it back.
            QJsonObject payload = serverIdPayload(row->remoteId);
            payload.insert(u"status"_s, status);
            SyncHelpers::enqueueUpdate(t, u"ChequeStatus"_s, id, payload);
            return true;
        });
}

QCoro::Task<int> ChequeRepository::deleteCheque(qint64 id) const
{
    return m_db->run([id](DbConnection& c) { return deleteCheque(c, id); });
}

int ChequeRepository::deleteCheque(DbConnection& c, qint64 id)
{
        return c.transaction([&](DbConnection& t) {
            const auto row = queueDelete<ChequesTable>(t, u"Cheque"_s, id);
            if (!row)
                return 0;
            // Never pushed: with its unsent CREATE goes every state change queued for the
            // cheque (a companion type of its own).
            if (!row->remoteId || row->remoteId->isEmpty())
                SyncHelpers::withdrawQueuedRows(t, {u"ChequeStatus"_s}, {id});
            return t.execute(u"DELETE FROM cheques WHERE id = ?"_s, {id});
        });
}

ChequeSummary ChequeRepository::summarise(const std::vector<Cheque>& cheques)
{
    ChequeSummary s;
    for (const Cheque& c : cheques) {
        if (c.status != u"pending"_s)
            continue;
        if (c.type == u"received"_s)
            s.receivable += c.amount;
        else
            s.payable += c.amount;
    }
    return s;
}

} // namespace brovan
