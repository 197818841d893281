#pragma once

#include "core/database/generated/ledger.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// What is still to come in and to go out: pending cheques only.
struct ChequeSummary {
    double payable = 0;
    double receivable = 0;
};

// The cheques the business received and issued, with their state. Local first: each
// write and its outbox row are one transaction. A state change is queued also before the
// cheque's first push (the engine holds it behind the CREATE), and deleting a cheque
// that never reached the server withdraws what was queued for it.
class ChequeRepository {
public:
    explicit ChequeRepository(AppDatabase& db) : m_db(&db) { }
    static ChequeRepository forCurrentDatabase();

    // Every cheque, the earliest maturity first, the later entry first on an equal one.
    LiveQuery<std::vector<Cheque>>* watchCheques(QObject* parent) const;

    // Texts are stored as given (the form trims them); the new local id.
    QCoro::Task<qint64> createCheque(QString number, QString type, QString bankName, QString branch, double amount,
        QDateTime issueDate, QDateTime maturityDate, std::optional<qint64> contactId, QString notes) const;
    static qint64 createCheque(DbConnection& c, const ChequesCompanion& record);
    // Sets the status alone, and only from "pending" to "cleared", "bounced" or
    // "cancelled", judged on the stored row; the others are final. False (nothing
    // written or queued) for any other move and for a cheque that is no longer here.
    QCoro::Task<bool> updateStatus(qint64 id, QString status) const;
    static bool updateStatus(DbConnection& c, qint64 id, const QString& status);
    static bool canMove(const QString& from, const QString& to);
    // The number of rows deleted.
    QCoro::Task<int> deleteCheque(qint64 id) const;
    static int deleteCheque(DbConnection& c, qint64 id);

    static QJsonObject chequePayload(DbConnection& c, const Cheque& row);
    // Every type other than "received" counts as issued.
    static ChequeSummary summarise(const std::vector<Cheque>& cheques);

private:
    AppDatabase* m_db;
};

} // namespace brovan
