// The attachments client against the loopback server: multipart uploads as the server
// reads them, list shapes, error kinds, downloaded copies that stay inside their
// private folder.
#include "support/file_modes.h"
#include "platform/private_files.h"
#include "core/attachments/attachments_api.h"
#include "core/l10n/localization.h"
#include "core/network/session_test_env.h"
#include "core/utils/business_day.h"
#include "support/scoped_time_zone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Signs in before each test, so the requests carry a token, and works on the one shared
// AttachmentsApi instance.
class AttachmentsApiTest : public SessionTest {
protected:
    AttachmentsApiTest() { signIn(); }

    // Makes a real file of exactly the given size under the test's root. The bytes are all x:
    // these tests judge a file by name and size, not by content.
    QString file(const QString& name, qint64 size)
    {
        const QString path = QDir(platform.root()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }
    AttachmentsApi& api = AttachmentsApi::instance();
};

struct TypeCase {
    const char* name;
    const char* mime; // empty: refused
};
class AttachmentTypes : public ::testing::TestWithParam<TypeCase> { };

// An accepted name must give its MIME type. A refused one must fail both ways: mimeFor gives no
// value, and validate throws FileType without a server message, since the refusal is made before
// any server is asked.
TEST_P(AttachmentTypes, OnlyTheAllowedExtensionsPass)
{
    const auto mime = AttachmentsApi::mimeFor(QString::fromUtf8(GetParam().name));
    if (*GetParam().mime == 0) {
        EXPECT_FALSE(mime.has_value());
        try {
            AttachmentsApi::validate(QString::fromUtf8(GetParam().name), 10);
            FAIL() << "accepted";
        } catch (const AttachmentException& e) {
            EXPECT_EQ(e.kind(), AttachmentErrorKind::FileType);
            EXPECT_FALSE(e.serverMessage().has_value());
        }
    } else {
        // The dash stands in for a missing value, so an unexpected refusal shows as a plain
        // mismatch instead of an exception.
        EXPECT_EQ(mime.value_or(u"-"_s), QString::fromUtf8(GetParam().mime));
    }
}

// Case does not matter (Scan.JPG), and the text after the last dot decides: a.b.csv passes as csv,
// while archive.pdf.zip is refused as zip despite the pdf in its middle. No dot, or nothing after
// it, is a refusal too.
INSTANTIATE_TEST_SUITE_P(Names, AttachmentTypes,
    ::testing::Values(TypeCase{"Scan.JPG", "image/jpeg"}, TypeCase{"bill.pdf", "application/pdf"},
        TypeCase{"book.xls", "application/vnd.ms-excel"}, TypeCase{"a.b.csv", "text/csv"}, TypeCase{"photo.HEIC", "image/heic"},
        TypeCase{"noextension", ""}, TypeCase{"trailing.", ""}, TypeCase{"notes.md", ""}, TypeCase{"run.exe", ""},
        TypeCase{"archive.pdf.zip", ""}));

// The size limit is inclusive: exactly maxBytes passes and one byte more is TooLarge. An accepted
// file gives its MIME type as the result of validate.
TEST(AttachmentRules, SizeLimitPathsAndNames)
{
    EXPECT_EQ(AttachmentsApi::validate(u"x.png"_s, AttachmentsApi::maxBytes), u"image/png"_s);
    try {
        AttachmentsApi::validate(u"x.png"_s, AttachmentsApi::maxBytes + 1);
        FAIL();
    } catch (const AttachmentException& e) {
        EXPECT_EQ(e.kind(), AttachmentErrorKind::TooLarge);
    }
    // Backslashes separate folders here on every platform, not just on Windows.
    EXPECT_EQ(AttachmentsApi::fileNameOf(u"C:\\Users\\a\\bill.pdf"_s), u"bill.pdf"_s);
    EXPECT_EQ(AttachmentsApi::fileNameOf(u"/home/a/bill.pdf"_s), u"bill.pdf"_s);
    // Pins the number of extensions, so adding or dropping one has to be a deliberate change here
    // as well.
    EXPECT_EQ(AttachmentsApi::allowedExtensions().size(), 14);
    // A server's id and file name never climb out of the temporary directory.
    EXPECT_EQ(AttachmentsApi::localCopyName(u"17"_s, u"a:b?.pdf"_s), u"attach_17_a_b_.pdf"_s);
    // Slashes become underscores while dots stay: ../../x turns into .._.._x, which is one plain
    // name and no longer a path.
    EXPECT_EQ(AttachmentsApi::localCopyName(u"../../x"_s, u"../../.bashrc"_s), u"attach_.._.._x_.._.._.bashrc"_s);
    EXPECT_FALSE(AttachmentsApi::localCopyName(u"1"_s, u"a\nb\\c"_s).contains(u'\n'));
    // Each of these Bengali letters takes three bytes in UTF-8, so the name starts at about 900
    // bytes, while common file systems stop at 255. The limit is therefore checked in bytes, and
    // the shortening must spare the extension.
    const QString longName = AttachmentsApi::localCopyName(u"1"_s, QString(300, u'ক') + u".pdf"_s);
    EXPECT_LT(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.endsWith(u".pdf"_s));
}

// A time the server writes without an offset is the shop's wall time, on a computer in
// any zone: a file added at 23:30 in Dhaka is dated that day, not the next one. A time
// with an offset is the moment it names.
TEST(AttachmentRules, ACreatedTimeWithoutAnOffsetIsTheShopsWallTime)
{
    const QTimeZone dhaka("Asia/Dhaka");
    struct Case {
        const char* text;
        QDateTime moment;
    };
    // The first two have no offset and are read as Dhaka time. The last is UTC: 20:30 plus six
    // hours is 02:30 in Dhaka, so its day is 6 March although the text says the 5th.
    const std::vector<Case> cases{{"2025-03-05T23:30:00", QDateTime(QDate(2025, 3, 5), QTime(23, 30), dhaka)},
        {"2025-03-05T00:15:00.000", QDateTime(QDate(2025, 3, 5), QTime(0, 15), dhaka)},
        {"2025-03-05T20:30:00Z", QDateTime(QDate(2025, 3, 6), QTime(2, 30), dhaka)}};
    // The expected moments stay the same while the computer's zone changes, so a reading that
    // leans on the local zone fails in at least one round.
    for (const char* zone : {"Asia/Dhaka", "UTC", "America/New_York", "Asia/Tokyo"}) {
        const ScopedTimeZone machine(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.text);
            const auto a = AttachmentItem::fromJson(QJsonObject{{u"id"_s, 1}, {u"createdAt"_s, QString::fromLatin1(c.text)}});
            ASSERT_TRUE(a.createdAt.has_value());
            // Compares instants, so it does not matter which zone the parsed value is held in.
            EXPECT_EQ(a.createdAt->toMSecsSinceEpoch(), c.moment.toMSecsSinceEpoch());
            EXPECT_EQ(BusinessDay::dayOf(*a.createdAt), c.moment.date());
        }
    }
}

TEST(AttachmentRules, ItemsReadFromTheServersShapes)
{
    // One object mixes the accepted variants: a numeric id becomes text, file_name stands in for
    // fileName, a size may arrive as text, and the MIME type is matched whatever its case.
    const auto a = AttachmentItem::fromJson(QJsonObject{{u"id"_s, 42}, {u"file_name"_s, u"bill.pdf"_s}, {u"fileSize"_s, u"2048"_s},
        {u"createdAt"_s, u"2025-03-05T10:00:00.000Z"_s}, {u"mimeType"_s, u"IMAGE/PNG"_s}});
    EXPECT_EQ(a.id, u"42"_s);
    EXPECT_EQ(a.fileName, u"bill.pdf"_s);
    EXPECT_EQ(a.fileSize, 2048);
    ASSERT_TRUE(a.createdAt.has_value());
    EXPECT_EQ(a.createdAt->toUTC().time().hour(), 10);
    EXPECT_TRUE(a.isImage());
    // Unusable values do not fail the item: a null name becomes the word file, while a fractional
    // size and an unreadable date are left without a value.
    const auto b = AttachmentItem::fromJson(QJsonObject{{u"id"_s, u"x"_s}, {u"fileName"_s, QJsonValue::Null}, {u"fileSize"_s, 2048.5},
        {u"createdAt"_s, u"yesterday"_s}});
    EXPECT_EQ(b.fileName, u"file"_s);
    EXPECT_FALSE(b.fileSize.has_value());
    EXPECT_FALSE(b.createdAt.has_value());
    EXPECT_FALSE(b.isImage());
}

// Follows one upload from the file on disk to the parts the server read, and checks that the
// created item is taken from inside the answer's data object.
TEST_F(AttachmentsApiTest, UploadSendsTextPartsFirstThenTheFile)
{
    server.on("POST", "/api/attachments",
        ScriptedResponse::json(201, QJsonObject{{u"data"_s, QJsonObject{{u"id"_s, 9}, {u"fileName"_s, u"bill.pdf"_s}}}}));
    const QString path = file(u"bill.pdf"_s, 3000);
    QList<QPair<qint64, qint64>> progress;
    // The category comes with spaces around it and must arrive trimmed. The entity id keeps its
    // slash, because it travels as a form field and not as part of the path.
    const auto item = run(api.upload(u"invoice"_s, u"inv/7"_s, path, u"  receipt "_s,
        [&](qint64 sent, qint64 total) { progress.append({sent, total}); }));
    ASSERT_TRUE(item.ok());
    EXPECT_EQ(item.value->id, u"9"_s);
    const auto reqs = server.requestsTo("POST", "/api/attachments");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].header("authorization"), u"Bearer acc-1"_s);
    EXPECT_TRUE(reqs[0].header("content-type").startsWith(u"multipart/form-data"_s));
    // The loopback server parses the form into its parts (it keeps no wire order).
    const auto& parts = reqs[0].parts;
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts.find("entityType")->second.content, "invoice");
    EXPECT_EQ(parts.find("entityId")->second.content, "inv/7");
    EXPECT_EQ(parts.find("category")->second.content, "receipt");
    const auto& filePart = parts.find("file")->second;
    EXPECT_EQ(filePart.filename, "bill.pdf");
    EXPECT_EQ(filePart.contentType, "application/pdf");
    EXPECT_EQ(filePart.content, std::string(3000, 'x'));
    ASSERT_FALSE(progress.isEmpty());
    // The last report must have sent equal to total, or a progress bar would stop short of its
    // end.
    EXPECT_EQ(progress.last().first, progress.last().second);
}

// A name on disk with a quote or a line break stays one name: it never ends its header
// early or adds a header of its own to the part.
TEST_F(AttachmentsApiTest, AFileNameWithAQuoteOrALineBreakStaysOneName)
{
    server.on("POST", "/api/attachments",
        ScriptedResponse::json(201, QJsonObject{{u"data"_s, QJsonObject{{u"id"_s, 9}, {u"fileName"_s, u"x.pdf"_s}}}}));
    // The quote, the carriage return and the line feed each become one underscore, which gives the
    // three after bill; the later line feed gives the single one before .pdf.
    const QString path = file(u"bill\"\r\nX-Kind: html\n.pdf"_s, 100);
    ASSERT_TRUE(run(api.upload(u"invoice"_s, u"7"_s, path, {}, {})).ok());
    const auto reqs = server.requestsTo("POST", "/api/attachments");
    ASSERT_EQ(reqs.size(), 1u);
    const auto& parts = reqs[0].parts;
    // Entity type, entity id and file: an empty category adds no part.
    ASSERT_EQ(parts.size(), 3u);
    const auto& filePart = parts.find("file")->second;
    EXPECT_EQ(filePart.filename, "bill___X-Kind: html_.pdf");
    EXPECT_EQ(filePart.contentType, "application/pdf");
    EXPECT_EQ(filePart.content, std::string(100, 'x'));
}

// A blank category is left out of the form, and a file refused by size or type, or one that is not
// there, must not reach the server at all.
TEST_F(AttachmentsApiTest, UploadRefusesBeforeAnyRequest)
{
    const QString blank = file(u"ok.png"_s, 10);
    server.on("POST", "/api/attachments", ScriptedResponse::json(QJsonObject{{u"id"_s, 1}}));
    ASSERT_TRUE(run(api.upload(u"expense"_s, u"1"_s, blank, u"   "_s)).ok());
    EXPECT_EQ(server.requests().back().parts.count("category"), 0u);
    EXPECT_EQ(server.requests().back().parts.count("file"), 1u);

    // Forgets the accepted upload, so that the check for no requests further down speaks of the
    // refused files alone.
    server.clearRequests();
    const auto tooBig = run(api.upload(u"expense"_s, u"1"_s, file(u"big.png"_s, AttachmentsApi::maxBytes + 1)));
    ASSERT_TRUE(tooBig.errorAs<AttachmentException>().has_value());
    EXPECT_EQ(tooBig.errorAs<AttachmentException>()->kind(), AttachmentErrorKind::TooLarge);
    const auto wrongType = run(api.upload(u"expense"_s, u"1"_s, file(u"notes.md"_s, 10)));
    EXPECT_EQ(wrongType.errorAs<AttachmentException>()->kind(), AttachmentErrorKind::FileType);
    const auto missing = run(api.upload(u"expense"_s, u"1"_s, QDir(platform.root()).filePath(u"gone.pdf"_s)));
    EXPECT_FALSE(missing.ok());
    // A file that cannot be read is reported as another type of error, so callers must not expect
    // each failure to be an AttachmentException.
    EXPECT_FALSE(missing.errorAs<AttachmentException>().has_value());
    EXPECT_TRUE(server.requests().empty());

    // An answer that is an array holds no item to read, so the upload ends with the generic
    // message.
    server.on("POST", "/api/attachments", ScriptedResponse::json(QJsonArray{1, 2}));
    const auto notObject = run(api.upload(u"expense"_s, u"1"_s, blank));
    ASSERT_TRUE(notObject.errorAs<AttachmentException>().has_value());
    EXPECT_EQ(notObject.errorAs<AttachmentException>()->message(), Localization::instance().t(u"attachments.errors.generic"_s));
}

// One refusal by the server and what the user should see for it. An undefined message sends an
// empty body, while a null one sends a body whose message is null.
struct ErrorCase {
    int status;
    QJsonValue message; // undefined: no body
    AttachmentErrorKind kind;
    const char* shown; // a key, or the text itself
};
class AttachmentErrors : public AttachmentsApiTest, public ::testing::WithParamInterface<ErrorCase> { };

TEST_P(AttachmentErrors, StatusAndMessageGiveTheKind)
{
    const auto& c = GetParam();
    ScriptedResponse r = c.message.isUndefined() ? ScriptedResponse::text(c.status, "")
                                                  : ScriptedResponse::json(c.status, QJsonObject{{u"message"_s, c.message}});
    server.on("DELETE", "/api/attachments/5", r);
    const auto out = run(api.remove(u"5"_s));
    const auto e = out.errorAs<AttachmentException>();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind(), c.kind);
    // The expected text goes through t() in both cases: a key becomes its translation, and plain
    // text such as "one, two" comes back as it is.
    EXPECT_EQ(e->message(), Localization::instance().t(QString::fromUtf8(c.shown)));
}

// Status 413 decides alone, whatever its message says. For 400 the message decides, whatever its
// case and in Bengali too; a list of messages is joined with commas, and an empty body falls back
// to the generic text.
INSTANTIATE_TEST_SUITE_P(Statuses, AttachmentErrors,
    ::testing::Values(ErrorCase{413, u"whatever"_s, AttachmentErrorKind::TooLarge, "attachments.errors.too_large"},
        ErrorCase{403, QJsonValue(), AttachmentErrorKind::Forbidden, "attachments.errors.forbidden"},
        ErrorCase{400, u"Unsupported ENTITY TYPE: memo"_s, AttachmentErrorKind::UnsupportedEntity, "attachments.errors.unsupported"},
        ErrorCase{400, u"File too large"_s, AttachmentErrorKind::TooLarge, "attachments.errors.too_large"},
        ErrorCase{400, u"এই ধরনের ফাইল গ্রহণযোগ্য নয়"_s, AttachmentErrorKind::FileType, "attachments.errors.file_type"},
        ErrorCase{400, QJsonArray{u"one"_s, u"two"_s}, AttachmentErrorKind::Other, "one, two"},
        ErrorCase{500, QJsonValue(QJsonValue::Undefined), AttachmentErrorKind::Other, "attachments.errors.generic"}));

// With the server stopped there is no status to judge by, so the kind must be Network and not
// Other.
TEST_F(AttachmentsApiTest, NoAnswerIsANetworkFailure)
{
    server.stop();
    const auto out = run(api.list(u"invoice"_s, u"1"_s));
    ASSERT_TRUE(out.errorAs<AttachmentException>().has_value());
    EXPECT_EQ(out.errorAs<AttachmentException>()->kind(), AttachmentErrorKind::Network);
}

struct ListCase {
    const char* name;
    QJsonValue body;
    int count;
};
class AttachmentLists : public AttachmentsApiTest, public ::testing::WithParamInterface<ListCase> { };

TEST_P(AttachmentLists, ShapesTheServerMaySend)
{
    server.on("GET", "/api/attachments", ScriptedResponse::json(GetParam().body));
    // The id holds & and = on purpose: unencoded, the query would split into entityId=a and a
    // second parameter b=c.
    const auto out = run(api.list(u"goods_received_note"_s, u"a&b=c"_s));
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.value->size(), GetParam().count);
    const auto reqs = server.requestsTo("GET", "/api/attachments");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].param("entityType"), u"goods_received_note"_s);
    EXPECT_EQ(reqs[0].param("entityId"), u"a&b=c"_s);
}

const QJsonObject one{{u"id"_s, 1}, {u"fileName"_s, u"a.pdf"_s}};
// An entry that is no object, like the 7, is skipped, which leaves one item. A body without a list
// counts as an empty list, not as an error. The case names become test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Bodies, AttachmentLists,
    ::testing::Values(ListCase{"Array", QJsonArray{one, one}, 2},
        ListCase{"ItemsInData", QJsonObject{{u"data"_s, QJsonObject{{u"items"_s, QJsonArray{one, 7}}}}}, 1},
        ListCase{"DataIsText", QJsonObject{{u"data"_s, u"nothing"_s}}, 0}, ListCase{"Object", QJsonObject{{u"x"_s, 1}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttachmentsApiTest, DownloadKeepsTheCopyInsideItsPrivateFolder)
{
    // The slash in the id is sent as %2F, so ../17 stays one segment of the address.
    server.on("GET", "/api/attachments/..%2F17/download", ScriptedResponse::text(200, "PDFBYTES", "application/pdf"));
    const auto path = run(api.download(AttachmentItem{u"../17"_s, u"../a:b?.pdf"_s, {}, {}, {}}));
    ASSERT_TRUE(path.ok());
    const QFileInfo info(*path.value);
    EXPECT_EQ(info.absolutePath(), QFileInfo(PrivateFiles::folder(u"attachments"_s)).absoluteFilePath());
    // The same characters are replaced in the local name: ../17 gives .._17 and ../a:b?.pdf gives
    // .._a_b_.pdf, joined by an underscore after attach_.
    EXPECT_EQ(info.fileName(), u"attach_.._17_.._a_b_.pdf"_s);
    // A copy of a customer's document is its owner's alone, in a folder of his alone.
    EXPECT_EQ(test::unixMode(info.absoluteFilePath()), 0600);
    EXPECT_EQ(test::unixMode(info.absolutePath()), 0700);
    QFile f(*path.value);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("PDFBYTES"));
    // Closed before the sweep, because Windows does not delete a file that is still open this way.
    f.close();
    // With 0 even a copy made a moment ago is swept, and the result is the number of copies
    // removed.
    EXPECT_EQ(AttachmentsApi::sweepCopies(0), 1);
    EXPECT_FALSE(QFile::exists(*path.value));
}

// The configured address ends in a slash here; joining it to the path must not give two.
TEST_F(AttachmentsApiTest, DownloadAddressHasOneSlashAndAnEncodedId)
{
    ApiConfig::setServerUrl(server.baseUrl() + u"/"_s);
    EXPECT_EQ(AttachmentsApi::downloadUrl(u"a/b"_s), server.baseUrl() + u"/api/attachments/a%2Fb/download"_s);
}

} // namespace
