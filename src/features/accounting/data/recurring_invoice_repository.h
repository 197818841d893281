#pragma once

#include "core/database/generated/documents.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <optional>

namespace brovan {

class AppDatabase;
class DbConnection;

// Recurring invoice templates: the server raises the invoices, this device keeps the
// templates and sends every change through the outbox, each write with its outbox row
// in one transaction. A template made for a customer still offline goes with the
// customer's server id once the customer has one (the push fills it in, or waits).
class RecurringInvoiceRepository {
public:
    struct NewTemplate {
        QString name;
        std::optional<qint64> contactId;
        QString frequency = QStringLiteral("monthly");
        int dayOfMonth = 1;
        int dueDays = 7;
        QDateTime startDate;
        std::optional<QDateTime> endDate;
        QString description;
        double amount = 0;
        std::optional<QString> notes;
        bool autoSend = false;
    };

    explicit RecurringInvoiceRepository(AppDatabase& db) : m_db(&db) { }

    // Gives the new template's local id.
    QCoro::Task<qint64> create(NewTemplate t) const;
    // Active templates first, then newest first.
    LiveQuery<std::vector<RecurringInvoice>>* watchAll(QObject* parent) const;
    // Flips the stored flag of the template with that id and queues one flip for the
    // server, also before the template's first push: the engine holds it behind the
    // CREATE and sends it with the server id, so the server ends as this device does.
    QCoro::Task<void> toggleActive(qint64 id) const;
    // Gives the rows deleted. A template that never reached the server withdraws its
    // unsent CREATE (and a toggle queued behind it) instead of queueing a DELETE.
    QCoro::Task<int> remove(qint64 id) const;

    // On the worker, inside the caller's transaction.
    static qint64 write(DbConnection& c, const NewTemplate& t);
    static void flip(DbConnection& c, qint64 id);
    static int removeTemplate(DbConnection& c, qint64 id);
    // The template's payload from its stored row: one item (the description, or the name
    // when it is empty, once at its amount); "contactId" only when the customer has a
    // server id; "endDate" and "notes" only when there are some. No active flag.
    static QJsonObject payload(DbConnection& c, const RecurringInvoice& row);

private:
    AppDatabase* m_db;
};

} // namespace brovan
