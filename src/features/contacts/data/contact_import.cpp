#include "features/contacts/data/contact_import.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/json_members.h"
#include "core/network/money_write.h"
#include "core/sync/apply/json_coerce.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QNetworkRequest>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

int importAnswerCount(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return 0;
    const auto n = v.isDouble() ? coerceInt32(v) : std::nullopt;
    if (!n)
        throw ImportFormatError("the import answer's " + key.toStdString() + " is not a whole number in range");
    return *n;
}

namespace {

// The counts of an import answer, for readJsonMembers.
struct ImportCountReads {
    template <typename T>
    using Member = JsonMemberOf<T, int>;
    static int read(const QJsonObject& o, const QString& key, int) { return importAnswerCount(o, key); }
};

// The file's content as a hash, and its size: the same file imported again is the same
// upload, a file changed since is another one.
std::pair<QString, qint64> fileDigest(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        throw std::runtime_error(file.errorString().toStdString());
    return {QString::fromLatin1(hash.result().toHex()), file.size()};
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
    readJsonMembers<ImportCountReads>(o, out,
        {{u"imported", &ImportOutcome::imported}, {u"skipped", &ImportOutcome::skipped},
            {u"repaired", &ImportOutcome::repaired}, {u"failed", &ImportOutcome::failed}, {u"total", &ImportOutcome::total}});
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

QString ContactImportApi::uploadKey(const QString& path, const FormFields& fields, const QString& fileName, const QString& digest)
{
    // The import (route, fields, file name), then the content: an edited file is another
    // upload of the same import.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& [name, value] : fields)
        hash.addData((name + u'=' + value + u'\n').toUtf8());
    hash.addData(fileName.toUtf8());
    return MoneyWrites::uploadKeyPrefix + path + u'|' + QString::fromLatin1(hash.result().toHex()) + u'|' + digest;
}

QCoro::Task<QJsonValue> ContactImportApi::uploadForm(QString path, FormFields fields, QString fileName, QString filePath)
{
    // A bulk upload is stored row by row before the server answers, and a retry after a
    // lost answer must not store the rows again: the file's request id is kept until an
    // answer comes (the same file sent again carries it), and the answer may take the
    // time its size needs.
    const auto [digest, size] = fileDigest(filePath);
    const QString key = uploadKey(path, fields, fileName, digest);
    const QJsonObject held{{u"path"_s, path}, {u"fileName"_s, fileName}, {u"sha256"_s, digest}};
    const int answerMs = ApiClient::instance().uploadAnswerTimeMs(size);
    // The same file edited since an upload in doubt can never send that upload again as it
    // went: the new content is a new import, and the earlier one is let go rather than
    // held (and asked about at every quit) for good.
    const QString sameFile = uploadKey(path, fields, fileName, QString());
    while (const std::optional<MoneyAttempt> earlier = MoneyWrites::heldUnder(sameFile)) {
        if (earlier->key == key)
            break;
        MoneyWrites::succeeded(*earlier);
    }
    auto outcome = co_await MoneyWrites::send<QJsonValue>(key, held, [=](QJsonObject body) -> QCoro::Task<QJsonValue> {
        ApiRequest request;
        request.method = "POST";
        request.path = path;
        request.headers.append({QByteArrayLiteral("X-Client-Request-Id"), body.value(u"clientRequestId"_s).toString().toUtf8()});
        request.receiveTimeoutMs = answerMs;
        request.multipart = [fields, fileName, filePath]() {
            auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            for (const auto& [name, value] : fields)
                appendFormField(parts, name.toUtf8(), value);
            appendFormFile(parts, filePath, fileName, partTypeFor(fileName));
            return parts;
        };
        const ApiResponse r = co_await ApiClient::instance().send(std::move(request));
        co_return ApiClient::unwrap(r);
    });
    co_return std::move(outcome.answer);
}

QString ContactImportApi::failureText(std::exception_ptr failure, const QString& otherwise)
{
    const auto t = [](const QString& key) { return Localization::instance().t(key); };
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& e) {
        if (e.nothingReachedServer())
            return t(u"auto.import_no_connection"_s);
        // A time-out or a cut answer: the server may have stored every row.
        if (e.isConnectivity() && MoneyWrites::answerMayBeLost(failure))
            return t(u"auto.import_unanswered"_s);
    } catch (...) {
    }
    return otherwise;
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
