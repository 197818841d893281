#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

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

// The two bulk calls on contacts, made online: the import of a CSV or Excel file and
// the deletion of every contact of one kind. The kinds are the server's ("customer",
// "vendor").
class ContactImportApi {
public:
    static QString serverType(const QString& partyType);
    static QCoro::Task<ImportOutcome> importContacts(QString defaultType, QString fileName, QString path);
    static QCoro::Task<QJsonObject> purgeContacts(QString word, QString serverType);
};

} // namespace brovan
