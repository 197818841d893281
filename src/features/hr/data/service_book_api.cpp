/*
 * Checks an employee photo, uploads it and returns the address the server gives it. It also makes
 * a reduced JPEG copy of a picked image and turns a stored address into an image source for the
 * page. The copy and the upload are separate steps: uploadEmployeePhoto sends the file it is given
 * and does not scale it.
 */
#include "features/hr/data/service_book_api.h"

#include "core/attachments/attachments_api.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "platform/directories.h"
#include "platform/private_files.h"
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <QUuid>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace service_book_api {

ServiceBookException refusal(const char* key)
{
    return ServiceBookException(Localization::instance().t(QString::fromLatin1(key)));
}

QString photoMime(const QString& ext)
{
    if (ext == u"png"_s)
        return u"image/png"_s;
    if (ext == u"webp"_s)
        return u"image/webp"_s;
    // Reached by jpg and jpeg in an upload, since checkPhoto has already refused the other
    // extensions.
    return u"image/jpeg"_s;
}

QString extensionOf(const QString& name)
{
    // A name without a dot is taken whole as its extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

} // namespace service_book_api

void ServiceBookApi::checkPhoto(const QString& filePath, qint64 size)
{
    const QString name = AttachmentsApi::fileNameOf(filePath);
    static const QStringList allowed{u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s};
    if (!allowed.contains(service_book_api::extensionOf(name)))
        throw service_book_api::refusal("ui_hr.errors.photo_format");
    if (size > maxPhotoBytes)
        throw service_book_api::refusal("ui_hr.errors.photo_size");
}

QCoro::Task<QString> ServiceBookApi::uploadEmployeePhoto(QString filePath) const
{
    const QFileInfo info(filePath);
    // The type first: a wrong file is refused for its type whatever it holds.
    checkPhoto(filePath, 0);
    // A missing file or a folder is a plain runtime_error, not a ServiceBookException, so it
    // carries no translated text.
    if (!info.exists() || !info.isFile())
        throw std::runtime_error(QStringLiteral("cannot read %1").arg(filePath).toStdString());
    checkPhoto(filePath, info.size());
    const QString name = AttachmentsApi::fileNameOf(filePath);
    const QString mime = service_book_api::photoMime(service_book_api::extensionOf(name));

    ApiRequest request;
    request.method = "POST";
    request.path = u"/hr/employees/media"_s;
    request.sameChange = ApiRequest::fileChange(filePath);
    // The factory makes a new multipart at each call and captures its values by copy, so it does
    // not depend on this coroutine's variables.
    request.multipart = [filePath, name, mime]() {
        auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        appendFormFile(parts, filePath, name, mime.toUtf8());
        return parts;
    };
    const ApiResponse response = co_await ApiClient::instance().send(std::move(request));
    const QJsonValue body = ApiClient::unwrap(response);
    // A number or a boolean is accepted as text too. Null, a missing key or an empty text falls
    // through to the refusal at the end.
    if (body.isObject()) {
        const QJsonValue url = body.toObject().value(u"photoUrl"_s);
        QString text;
        if (url.isString())
            text = url.toString();
        else if (url.isDouble())
            text = QString::number(url.toDouble(), 'g', 17);
        else if (url.isBool())
            text = url.toBool() ? u"true"_s : u"false"_s;
        if (!text.isEmpty())
            co_return text;
    }
    throw service_book_api::refusal("ui_hr.errors.photo_no_url");
}

std::optional<QString> ServiceBookApi::scaledPhotoCopy(const QString& filePath)
{
    QImageReader reader(filePath);
    reader.setAutoTransform(true);
    // The scaled size has to be set before read(). A 4000 by 3000 image becomes 1280 by 960. A
    // 5000 by 1 strip would round to height 0, so the height is held at 1 or more.
    const QSize size = reader.size();
    if (size.isValid() && size.width() > photoMaxWidth)
        reader.setScaledSize(
            QSize(photoMaxWidth, std::max(1, int(std::lround(double(size.height()) * photoMaxWidth / size.width())))));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QString base = AttachmentsApi::fileNameOf(filePath);
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    // A name such as "..jpg" is cut to "." above, which is no usable file name.
    if (base.isEmpty() || base == u"."_s || base == u".."_s)
        base = u"photo"_s;
    // A new folder for each copy lets two picks with the same name stand side by side.
    const QString dir = PrivateFiles::folder(u"photo-"_s + QUuid::createUuid().toString(QUuid::Id128));
    const QString out = QDir(dir).filePath(base + u".jpg"_s);
    // The empty folder name is tested first, so nothing is saved without a folder. After a failed
    // save the folder is removed here, as the caller gets no path to clean up.
    if (dir.isEmpty() || !image.save(out, "JPEG", photoQuality)) {
        if (!dir.isEmpty())
            QDir(dir).removeRecursively();
        return std::nullopt;
    }
    Directories::keepFilePrivate(out);
    return out;
}

QString ServiceBookApi::photoSource(const std::optional<QString>& photoUrl)
{
    const QString url = photoUrl.value_or(QString()).trimmed();
    if (url.isEmpty())
        return {};
    // Encoding keeps the address in one piece inside the image id: "/a b" becomes "%2Fa%20b".
    return u"image://employeephoto/"_s + QString::fromLatin1(QUrl::toPercentEncoding(url));
}

} // namespace brovan
