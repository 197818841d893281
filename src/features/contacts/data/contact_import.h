#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>

namespace brovan {

// One row the server could not import.
struct ImportFailure {
    int row = 0;
    QString name;
    QString reason;
    static ImportFailure fromJson(const QJsonObject& o);
};

// The server's answer to an import (contacts here, products in the data services).
struct ImportOutcome {
    int imported = 0, skipped = 0, repaired = 0, failed = 0, total = 0;
    QList<ImportFailure> failures;
    // Throws ImportFormatError when a count is no number or "failures" no list of objects.
    static ImportOutcome fromJson(const QJsonObject& o);
};

class ImportFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A count of an import's answer (here and in the data services): a JSON number cut
// toward zero, 0 for null or absent; any other kind, or a number out of range, throws
// ImportFormatError.
int importAnswerCount(const QJsonObject& o, const QString& key);

// The two bulk calls on contacts, made online: the import of a CSV or Excel file and
// the deletion of every contact of one kind. The kinds are the server's ("customer",
// "vendor").
class ContactImportApi {
public:
    static QString serverType(const QString& partyType);
    static QCoro::Task<ImportOutcome> importContacts(QString defaultType, QString fileName, QString path);
    static QCoro::Task<QJsonObject> purgeContacts(QString word, QString serverType);

    // The one upload of the data imports (contacts here, products, opening balances and
    // the accounting program's XML in the data services): a POST of a multipart form
    // whose text fields go first, in the order given, then the "file" part, streamed
    // from disk under `fileName`. The answer inside its envelope must be an object.
    using FormFields = QList<QPair<QString, QString>>;
    static QCoro::Task<QJsonObject> uploadImportForm(QString path, FormFields fields, QString fileName, QString filePath);
    // The same upload giving the answer inside its envelope as it is (store images).
    // Every upload carries a request id ("X-Client-Request-Id") kept for that file (its
    // route, fields, name and content) until an answer comes, so the same file sent
    // again after a lost answer is stored once; its answer may take the time that the
    // file's size needs (ApiClient::uploadAnswerTimeMs).
    static QCoro::Task<QJsonValue> uploadForm(QString path, FormFields fields, QString fileName, QString filePath);
    // The key an upload is held under while its answer is in doubt: the import (route,
    // fields, file name), then the content's digest; an empty digest gives the prefix of
    // every content of that file.
    static QString uploadKey(const QString& path, const FormFields& fields, const QString& fileName, const QString& digest);
    // What a failed upload tells the user: no connection (nothing was imported), or no
    // answer in time (the server may have stored it, the same file again is stored once);
    // `otherwise` for any other failure.
    static QString failureText(std::exception_ptr failure, const QString& otherwise);
    // The file part's type, from the name's extension; "application/octet-stream" when
    // the extension says nothing.
    static QByteArray partTypeFor(const QString& fileName);
};

} // namespace brovan
