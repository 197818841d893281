#pragma once

#include "features/contacts/data/contact_import.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <exception>
#include <optional>

namespace brovan {

// The server's answer to an opening-balance import.
struct OpeningBalanceOutcome {
    std::optional<QString> journalEntryId;
    int linesImported = 0;
    bool replaced = false;
    std::optional<double> totalDebit, totalCredit;
    int total = 0;
    QStringList skippedUnknownCodes;
    // Throws ImportFormatError when a count or total has the wrong kind.
    static OpeningBalanceOutcome fromJson(const QJsonObject& o);
};

// The server's answer to the accounting program's XML import.
struct TallyImportOutcome {
    int contacts = 0, products = 0;
    static TallyImportOutcome fromJson(const QJsonObject& o);
};

// The uploads of the data import page. Each sends one multipart POST through the shared
// client (its token, refresh and time-outs) and reads the answer strictly: a count must
// be a number (2.9 counts 2), a text "3" fails the call. Nothing is written locally;
// the rows the server makes come home through the sync.
class DataImportApi {
public:
    static QCoro::Task<ImportOutcome> importProducts(QString fileName, QString filePath);
    // asOfDate as "yyyy-MM-dd".
    static QCoro::Task<OpeningBalanceOutcome> importOpeningBalances(QString asOfDate, QString fileName, QString filePath);
    static QCoro::Task<TallyImportOutcome> importFromTally(QString fileName, QString filePath);

    // The text fields each import sends before its file, in order.
    static ContactImportApi::FormFields openingBalanceFields(const QString& asOfDate);
    static ContactImportApi::FormFields tallyFields();

    // The text a failed import shows: the server's "message" (any kind, in its text
    // form) when the answer is an object holding one that is not null, else the
    // failure's own text.
    static QString errorMessage(std::exception_ptr error);
};

} // namespace brovan
