#include "features/contacts/data/contact_import.h"

#include "core/network/api_client.h"
#include "core/sync/apply/json_coerce.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QNetworkRequest>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

int importCount(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return 0;
    const auto n = v.isDouble() ? coerceInt32(v) : std::nullopt;
    if (!n)
        throw ImportFormatError("the import answer's " + key.toStdString() + " is not a whole number in range");
    return *n;
}

QString importText(const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    return {};
}

} // namespace

ImportFailure ImportFailure::fromJson(const QJsonObject& o)
{
    ImportFailure f;
    const QJsonValue row = o.value(u"row"_s);
    f.row = row.isDouble() ? coerceInt32(row).value_or(0) : 0;
    f.name = importText(o.value(u"name"_s));
    f.reason = importText(o.value(u"reason"_s));
    return f;
}

ImportOutcome ImportOutcome::fromJson(const QJsonObject& o)
{
    ImportOutcome out;
    out.imported = importCount(o, u"imported"_s);
    out.skipped = importCount(o, u"skipped"_s);
    out.repaired = importCount(o, u"repaired"_s);
    out.failed = importCount(o, u"failed"_s);
    out.total = importCount(o, u"total"_s);
    const QJsonValue failures = o.value(u"failures"_s);
    if (failures.isUndefined() || failures.isNull())
        return out;
    if (!failures.isArray())
        throw ImportFormatError("the import answer's failures are not a list");
    for (const QJsonValue& f : failures.toArray()) {
        if (!f.isObject())
            throw ImportFormatError("an import failure is not an object");
        out.failures.append(ImportFailure::fromJson(f.toObject()));
    }
    return out;
}

QString ContactImportApi::serverType(const QString& partyType)
{
    return partyType == u"supplier"_s ? u"vendor"_s : u"customer"_s;
}

QByteArray ContactImportApi::partTypeFor(const QString& fileName)
{
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(fileName);
    if (types.isEmpty() || !types.first().isValid() || types.first().isDefault())
        return QByteArrayLiteral("application/octet-stream");
    return types.first().name().toLatin1();
}

QCoro::Task<QJsonObject> ContactImportApi::uploadImportForm(QString path, FormFields fields, QString fileName, QString filePath)
{
    const QJsonValue body = co_await uploadForm(std::move(path), std::move(fields), std::move(fileName), std::move(filePath));
    if (!body.isObject())
        throw ImportFormatError("the import answer is not an object");
    co_return body.toObject();
}

QCoro::Task<QJsonValue> ContactImportApi::uploadForm(QString path, FormFields fields, QString fileName, QString filePath)
{
    ApiRequest request;
    request.method = "POST";
    request.path = path;
    request.multipart = [fields, fileName, filePath]() {
        auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto& [name, value] : fields) {
            QHttpPart field;
            field.setHeader(QNetworkRequest::ContentDispositionHeader,
                QByteArray("form-data; name=\"") + name.toUtf8() + '"');
            field.setBody(value.toUtf8());
            parts->append(field);
        }
        auto* file = new QFile(filePath, parts);
        if (!file->open(QIODevice::ReadOnly)) {
            const std::string why = file->errorString().toStdString();
            delete parts;
            throw std::runtime_error(why);
        }
        QString quoted = fileName;
        quoted.replace(u'"', u'_');
        quoted.replace(u'\r', u'_');
        quoted.replace(u'\n', u'_');
        QHttpPart filePart;
        filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
            QByteArray("form-data; name=\"file\"; filename=\"") + quoted.toUtf8() + '"');
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, partTypeFor(fileName));
        filePart.setBodyDevice(file);
        parts->append(filePart);
        return parts;
    };
    const ApiResponse r = co_await ApiClient::instance().send(std::move(request));
    co_return ApiClient::unwrap(r);
}

QCoro::Task<ImportOutcome> ContactImportApi::importContacts(QString defaultType, QString fileName, QString path)
{
    const QJsonObject answer = co_await uploadImportForm(
        u"/data-import/contacts"_s, {{u"defaultType"_s, defaultType}}, fileName, path);
    co_return ImportOutcome::fromJson(answer);
}

QCoro::Task<QJsonObject> ContactImportApi::purgeContacts(QString word, QString serverType)
{
    const ApiResponse r = co_await ApiClient::instance().postData(
        u"/accounting/contacts/purge"_s, QJsonObject{{u"type"_s, serverType}, {u"confirm"_s, word}});
    const QJsonValue body = ApiClient::unwrap(r);
    if (!body.isObject())
        throw ImportFormatError("the purge answer is not an object");
    co_return body.toObject();
}

} // namespace brovan
