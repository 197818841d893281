#pragma once

#include "core/network/keyed_failure.h"
#include "features/sales/data/receipt_data.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace brovan {

class AppDatabase;

// What the receipt view shows of one document: its data, how to make its PDF (none:
// the card's data on A4 in the invoice's layout) and the server id its attachments belong to.
struct ReceiptDocument {
    ReceiptData data;
    std::function<QCoro::Task<QByteArray>()> pdfBuilder;
    std::optional<QString> attachmentsEntityId;
};

// What the view follows while it is open: the settings row, the contacts and the
// document's own row (its server id arrives with the pull after the view opened).
struct ReceiptLive {
    std::optional<AppSetting> settings;
    std::function<std::optional<Customer>(std::optional<qint64> id)> contact;
    // The header row's server id as it stands now; none while unknown or unsynced.
    std::optional<QString> remoteId;

    std::optional<Customer> contactOf(std::optional<qint64> id) const
    {
        return contact && id ? contact(id) : std::nullopt;
    }
};

// One document as read once per opening: its rows, and how the document is made from
// them and the live parts each time one of those changes.
struct ReceiptSource {
    QString headerTable; // its row's server id is followed; empty: nothing followed
    qint64 localId = 0;
    std::function<ReceiptDocument(const ReceiptLive& live)> compose;
};

// Reads one local document for the receipt view; a document that is gone fails with
// the keyed failure of `receiptGone()` (a `KeyedFailure`, not a std::runtime_error),
// worded when the view shows it, so its line follows a switch of language.
class ReceiptLoader {
public:
    virtual ~ReceiptLoader() = default;
    virtual QCoro::Task<ReceiptSource> load(qint64 localId) = 0;
};

// A loader of a document stored in this device's database, the one it reads from.
class LocalReceiptLoader : public ReceiptLoader {
public:
    explicit LocalReceiptLoader(AppDatabase& db) : m_db(&db) { }

protected:
    AppDatabase* m_db;
};

// A local sales invoice with its items; its PDF is the A4 invoice.
class InvoiceReceiptLoader final : public LocalReceiptLoader {
public:
    using LocalReceiptLoader::LocalReceiptLoader;
    QCoro::Task<ReceiptSource> load(qint64 localId) override;
};

// A local quotation with its lines.
class QuotationReceiptLoader final : public LocalReceiptLoader {
public:
    using LocalReceiptLoader::LocalReceiptLoader;
    QCoro::Task<ReceiptSource> load(qint64 localId) override;
};

// "invoice", "quotation" or a kind another area registered; none for another kind.
std::unique_ptr<ReceiptLoader> makeReceiptLoader(const QString& kind, AppDatabase& db);
// Adds a kind of document (another feature area's); returns true, so a file can
// register its kind in the initialiser of a file-local constant.
using ReceiptLoaderFactory = std::function<std::unique_ptr<ReceiptLoader>(AppDatabase& db)>;
bool registerReceiptLoader(const QString& kind, ReceiptLoaderFactory make);
// The failure of a document that is not (or no longer) on this device: kept as its key
// and worded whenever it is read, so an error line that shows it follows a switch of
// language.
KeyedFailure receiptGone();

} // namespace brovan
