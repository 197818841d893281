// Pictures the program shows from the company server (attachments, employee photos) come
// through the API client: the session's token goes with them, a large picture is decoded
// at the width asked for, and a body that is no picture ends with an error, not a blank.
#include "core/attachments/attachment_image_provider.h"
#include "core/network/session_test_env.h"
#include "features/hr/data/employee_photo_provider.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickTextureFactory>
#include <QUrl>
#include <memory>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Encodes a plain picture in memory, so the scripted server sends real PNG bytes whose size is
// known to the test.
std::string pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

struct Fetched {
    QImage image;
    QString error;
};

// Takes ownership of the response and runs the event loop until it reports finished, for at most
// five seconds. A response without a texture factory gives a null image, so a failure reads as
// null image plus error text.
Fetched fetch(QQuickImageResponse* raw)
{
    std::unique_ptr<QQuickImageResponse> response(raw);
    bool done = false;
    QObject::connect(response.get(), &QQuickImageResponse::finished, [&done] { done = true; });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(done) << "the response never finished";
    // textureFactory() hands a new object to its caller, hence the owning pointer.
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    return {texture ? texture->image() : QImage(), response->errorString()};
}

class ApiImageTest : public SessionTest {
protected:
    ApiImageTest() { signIn(); }
};

TEST_F(ApiImageTest, AnAttachmentAndAPhotoComeWithTheTokenAtTheWidthAsked)
{
    server.on("GET", "/api/attachments/a%2F7/download", ScriptedResponse::text(200, pngOf(400, 200), "image/png"));
    server.on("GET", "/api/hr/employees/e-1/photo", ScriptedResponse::text(200, pngOf(90, 60), "image/png"));

    AttachmentImageProvider attachments;
    // The id goes in percent-encoded, as it would stand in an image address. 400x200 at width 120
    // is a factor of 0.3, which gives 120x60.
    const Fetched thumb = fetch(attachments.requestImageResponse(QString::fromLatin1(QUrl::toPercentEncoding(u"a/7"_s)), {120, 120}));
    EXPECT_EQ(thumb.image.size(), QSize(120, 60)) << "scaled down to the width, keeping its shape";
    EXPECT_TRUE(thumb.error.isEmpty());

    EmployeePhotoProvider photos;
    const QString address = server.baseUrl() + u"/api/hr/employees/e-1/photo"_s;
    // For photos the id is the whole encoded address. At 90 wide the picture is below the 200
    // asked for, so it keeps its size.
    const Fetched photo = fetch(photos.requestImageResponse(QString::fromLatin1(QUrl::toPercentEncoding(address)), {200, 200}));
    EXPECT_EQ(photo.image.size(), QSize(90, 60)) << "a smaller picture is not blown up";

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The raw path is compared because a decoded one would read a/7 and hide a slash sent as two
    // segments.
    EXPECT_EQ(requests[0].rawPath, "/api/attachments/a%2F7/download") << "the id is one encoded segment";
    EXPECT_EQ(requests[1].rawPath, "/api/hr/employees/e-1/photo");
    for (const auto& r : requests)
        EXPECT_TRUE(r.header("authorization").startsWith(u"Bearer "_s)) << r.rawPath;
}

TEST_F(ApiImageTest, ABodyThatIsNoPictureOrARefusalEndsWithAnError)
{
    server.on("GET", "/api/attachments/9/download", ScriptedResponse::text(200, "not a picture", "image/png"));
    server.on("GET", "/api/attachments/10/download", ScriptedResponse::json(404, QJsonObject{}));
    AttachmentImageProvider attachments;
    // Id 9 answers 200 and claims to be a PNG, so the failure must come from decoding; id 10 fails
    // by its status.
    for (const char* id : {"9", "10"}) {
        const Fetched f = fetch(attachments.requestImageResponse(QString::fromLatin1(id), {}));
        EXPECT_TRUE(f.image.isNull()) << id;
        EXPECT_FALSE(f.error.isEmpty()) << id;
    }
}

} // namespace
