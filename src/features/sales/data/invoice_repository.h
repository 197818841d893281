#pragma once

#include "core/database/generated/documents.g.h"
#include "core/database/live_query.h"
#include "features/sales/data/invoice_item_data.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// Local sales invoices. A new invoice is written with its lines, its stock movements,
// its batch draws and its outbox row in one transaction on the database worker, so a
// crash or a failing line leaves either all of it or nothing.
class InvoiceRepository {
public:
    explicit InvoiceRepository(AppDatabase& db) : m_db(&db) { }

    // Gives the new invoice's local id. A line whose product is missing fails it all.
    QCoro::Task<qint64> createInvoiceWithItems(InvoicesCompanion header, std::vector<InvoiceItemsCompanion> lines) const;
    // After the server copy was deleted: puts tracked stock back and deletes the rows;
    // queues nothing. Gives the invoices deleted (0 for an unknown id).
    QCoro::Task<int> deleteInvoice(qint64 invoiceId) const;
    QCoro::Task<std::vector<InvoiceItem>> getInvoiceItems(qint64 invoiceId) const;
    // All invoices, newest first; those with start <= created < end, newest first.
    LiveQuery<std::vector<Invoice>>* watchInvoices(QObject* parent) const;
    LiveQuery<std::vector<Invoice>>* watchInvoicesBetween(QDateTime start, QDateTime end, QObject* parent) const;

    // On the worker, inside the caller's transaction: the whole write of a new invoice.
    static qint64 writeInvoice(DbConnection& c, const InvoicesCompanion& header, const std::vector<InvoiceItemsCompanion>& lines);
    static std::vector<Invoice> readBetween(DbConnection& c, const QDateTime& start, const QDateTime& end);
    // The outbox payload of an invoice and its lines.
    static QJsonObject payload(DbConnection& c, const Invoice& header, const std::vector<InvoiceItem>& lines);
    // The product facts the payload names, per line: its server id ("" for none) and VAT rate.
    struct ProductFacts {
        QString remoteId;
        double vatRate = 0;
    };
    // The same with each line's product facts read already (one per line, in order).
    static QJsonObject payload(const Invoice& header, const std::vector<InvoiceItem>& lines, DbConnection& c,
        const std::vector<ProductFacts>& products);
    // Local time with milliseconds and no zone ("2025-01-31T23:30:00.000").
    static QString invoiceDateText(const QDateTime& at);
    // Local midnight of the day's calendar date and of the next one.
    static std::pair<QDateTime, QDateTime> dayWindow(const QDateTime& day);

private:
    AppDatabase* m_db;
};

// Records a sale made offline: numbers it on the device, decides its payment status
// and hands it to the repository.
class InvoiceService {
public:
    explicit InvoiceService(InvoiceRepository repository) : m_repository(repository) { }

    // Gives the new invoice's local id.
    QCoro::Task<qint64> createInvoice(std::optional<qint64> customerId, std::vector<InvoiceItemData> lines, double total,
        double paidAmount, double subTotal) const;
    // "Paid" when paid >= total, "Partial" when paid > 0, else "Pending".
    static QString paymentStatus(double paidAmount, double total);
    static InvoicesCompanion header(const QString& invoiceNumber, std::optional<qint64> customerId, double total,
        double paidAmount, double subTotal);
    static std::vector<InvoiceItemsCompanion> lines(const std::vector<InvoiceItemData>& items);

private:
    InvoiceRepository m_repository;
};

} // namespace brovan
