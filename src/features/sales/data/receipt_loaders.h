#pragma once

#include "features/sales/data/receipt_data.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace brovan {

class AppDatabase;

// What the receipt view shows of one document: its data, how to make its PDF (none:
// a picture of the card on an A4 page) and the record its attachments belong to.
struct ReceiptDocument {
    ReceiptData data;
    std::function<QCoro::Task<QByteArray>()> pdfBuilder;
    bool showsAttachments = false;
    std::optional<QString> attachmentsEntityId;
};

// Reads one local document for the receipt view; a document that is gone fails with
// std::runtime_error.
class ReceiptLoader {
public:
    virtual ~ReceiptLoader() = default;
    virtual QCoro::Task<ReceiptDocument> load(qint64 localId) = 0;
};

// A local sales invoice with its items, the settings row and its customer, in one read;
// its PDF is the A4 invoice.
class InvoiceReceiptLoader final : public ReceiptLoader {
public:
    explicit InvoiceReceiptLoader(AppDatabase& db) : m_db(&db) { }
    QCoro::Task<ReceiptDocument> load(qint64 localId) override;

private:
    AppDatabase* m_db;
};

// A local quotation with its lines, read straight from the quotation tables.
class QuotationReceiptLoader final : public ReceiptLoader {
public:
    explicit QuotationReceiptLoader(AppDatabase& db) : m_db(&db) { }
    QCoro::Task<ReceiptDocument> load(qint64 localId) override;

private:
    AppDatabase* m_db;
};

std::unique_ptr<ReceiptLoader> makeReceiptLoader(const QString& kind, AppDatabase& db);

} // namespace brovan
