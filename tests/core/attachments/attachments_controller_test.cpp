// The attachments section's state: what shows for a record without a server id,
// offline, without permission; the kept list; uploads, opens and deletes with their
// messages; a refused entity type.
#include "core/access/session_profile_store.h"
#include "platform/private_files.h"
#include "core/attachments/attachments_api.h"
#include "core/attachments/attachments_controller.h"
#include "core/attachments/attachments_list_cache.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/session_test_env.h"
#include "core/ui/snack_bus.h"
#include "support/language_scope.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>

#ifndef Q_OS_WIN
#include <csignal>
#include <tuple>
#include <sys/resource.h>
#endif

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Looks a text up in the language now in use, so the expected messages hold whichever language is
// set.
QString tr(const char* key, const QVariantMap& args = {})
{
    return Localization::instance().t(QString::fromLatin1(key), args);
}

// One attachment as the server lists it. 1536 bytes are 1.5 KB, shown rounded as 2 KB, and 04:00
// UTC is 10:00 in Dhaka on the same day, 5 March.
QJsonObject item(int id, const QString& name, const QString& mime)
{
    return QJsonObject{{u"id"_s, id}, {u"fileName"_s, name}, {u"mimeType"_s, mime}, {u"fileSize"_s, 1536},
        {u"createdAt"_s, u"2025-03-05T04:00:00Z"_s}};
}

// Sets up a signed-in section for invoices with a scripted list of two files: row 0 is a PDF,
// which may be opened, and row 1 a shell script, which is outside the allowed types. No record is
// set yet, so a test starts the loading itself with setEntityId.
class AttachmentsSectionTest : public SessionTest {
protected:
    AttachmentsSectionTest()
    {
        signIn();
        // The list cache and the snack bus are shared by the whole process; what an earlier test
        // left there would otherwise answer for this one.
        AttachmentsListCache::instance().clear();
        SnackBus::resetForTests();
        server.on("GET", "/api/attachments",
            ScriptedResponse::json(QJsonArray{item(1, u"bill.pdf"_s, u"application/pdf"_s), item(2, u"run.sh"_s, u"text/x-sh"_s)}));
        c.setEntityType(u"invoice"_s);
        c.setPermissionKeys({u"sales.invoice.create"_s});
    }
    ~AttachmentsSectionTest() override { AttachmentsListCache::instance().clear(); }

    // Returns at once when nothing is loading. It is enough after setEntityId because loading() is
    // already true when that call returns.
    void waitLoaded()
    {
        spinUntil([&] { return !c.loading(); });
    }
    // Saves a fetched profile with or without the one key the section asks for. A test that does
    // not call it runs with no profile fetched, where the permission counts as given.
    void allow(bool yes)
    {
        SessionProfile p;
        p.fetchedAt = QDateTime::currentDateTimeUtc();
        if (yes)
            p.permissions.insert(u"sales.invoice.create"_s);
        run(SessionProfileStore::save(p));
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(platform.root()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    AttachmentsController c;
};

TEST_F(AttachmentsSectionTest, WithoutAServerIdOnlyTheNoteShows)
{
    EXPECT_FALSE(c.hasRecord());
    EXPECT_FALSE(c.canAdd());
    EXPECT_TRUE(c.items().isEmpty());
    platform.connectivity->setOnline(false);
    EXPECT_FALSE(c.canAdd());
    // Gives a request that was wrongly queued the time to reach the server before the count is
    // checked.
    spin(20);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AttachmentsSectionTest, ListIsKeptPerRecordAndFollowsConnectivity)
{
    c.setEntityId(u"7"_s);
    EXPECT_TRUE(c.loading());
    waitLoaded();
    const QVariantList items = c.items();
    ASSERT_EQ(items.size(), 2);
    // Bengali is the default language: its digits.
    EXPECT_EQ(items[0].toMap().value(u"subtitle"_s).toString(), u"২ KB · ০৫-০৩-২০২৫"_s);
    EXPECT_EQ(items[0].toMap().value(u"icon"_s).toString(), u"pdf"_s);
    EXPECT_TRUE(c.canAdd());

    // A second section on the same record has its rows at once from the kept list: it does not
    // load, and the server's count stays at one.
    AttachmentsController again;
    again.setEntityType(u"invoice"_s);
    again.setEntityId(u"7"_s);
    EXPECT_FALSE(again.loading());
    EXPECT_EQ(again.items().size(), 2);
    EXPECT_EQ(server.count("GET", "/api/attachments"), 1);

    // Going offline empties the rows as well as closing the add button, even though the list had
    // been loaded.
    platform.connectivity->setOnline(false);
    EXPECT_FALSE(c.canAdd());
    EXPECT_TRUE(c.items().isEmpty());
}

TEST_F(AttachmentsSectionTest, WithoutPermissionFilesOpenButNothingChanges)
{
    allow(false);
    c.setEntityId(u"7"_s);
    waitLoaded();
    EXPECT_FALSE(c.canManage());
    EXPECT_FALSE(c.canAdd());
    // Asked for directly, past any hidden button, the delete must still stop before it sends a
    // request.
    run(c.removeNow(0));
    EXPECT_EQ(server.count("DELETE", "/api/attachments/1"), 0);

    server.on("GET", "/api/attachments/1/download", ScriptedResponse::text(200, "%PDF", "application/pdf"));
    run(c.openNow(0));
    ASSERT_EQ(platform.urls->opened.size(), 1);
    // What is opened is the local copy, named after the attachment's id and file name, not the
    // server's address.
    EXPECT_TRUE(platform.urls->opened[0].toLocalFile().endsWith(u"attach_1_bill.pdf"_s));
    // The new profile takes effect on the section as it stands, without loading the list again.
    allow(true);
    EXPECT_TRUE(c.canManage());
}

TEST_F(AttachmentsSectionTest, AFileOutsideTheAllowedTypesIsOnlyOfferedForSaving)
{
    c.setEntityId(u"7"_s);
    waitLoaded();
    server.on("GET", "/api/attachments/2/download", ScriptedResponse::text(200, "rm -rf ~", "text/x-sh"));
    const QString target = QDir(platform.root()).filePath(u"kept.sh"_s);
    // The answer the save dialog will give, standing in for the user's choice of a file.
    platform.dialogs->answers = {target};
    run(c.openNow(1));
    EXPECT_TRUE(platform.urls->opened.isEmpty());
    EXPECT_TRUE(QFile::exists(target));
    // Once the file is saved where the user chose, the copy in the private folder must be gone.
    EXPECT_TRUE(QDir(PrivateFiles::folder(u"attachments"_s)).entryList({u"attach_*"_s}, QDir::Files).isEmpty());
    EXPECT_EQ(SnackBus::instance().lastKind(), u"success"_s);
}

// An attachment is one company's paper: when the session ends while it is on its way
// (a sign-out, another sign-in, a switch of company), it is neither opened nor offered
// for saving to whoever is at the machine by then, and no copy of it stays behind.
TEST_F(AttachmentsSectionTest, AnAttachmentThatArrivesAfterTheSessionEndedIsNotOpened)
{
    c.setEntityId(u"7"_s);
    waitLoaded();
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row == 0 ? "a file the system opens" : "a file only offered for saving");
        ScriptedResponse late = row == 0 ? ScriptedResponse::text(200, "%PDF", "application/pdf")
                                         : ScriptedResponse::text(200, "echo", "text/x-sh");
        // The answer takes 300 ms and the session ends after 100 ms, so the file arrives when its
        // session is already over.
        late.delayMs = 300;
        server.on("GET", row == 0 ? "/api/attachments/1/download" : "/api/attachments/2/download", late);
        const QString target = QDir(platform.root()).filePath(u"late.sh"_s);
        // The dialog could answer, so a dialog shown by mistake would really save the file and be
        // caught below.
        platform.dialogs->answers = {target};
        QTimer::singleShot(100, [] { ScopeTicket::endSession(); });
        run(c.openNow(row));
        EXPECT_TRUE(platform.urls->opened.isEmpty());
        EXPECT_TRUE(platform.dialogs->asked.isEmpty());
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(QDir(PrivateFiles::folder(u"attachments"_s)).entryList({u"attach_*"_s}, QDir::Files).isEmpty());
        // A dropped result must still release the section, or no later action could start.
        EXPECT_FALSE(c.busy());
    }
}

// A download that fails once its session has ended (the server no longer has it) is
// told to nobody: the next user sees no error of another company's paper, and the
// section is free again.
TEST_F(AttachmentsSectionTest, AnAttachmentThatFailsAfterTheSessionEndedIsNotTold)
{
    c.setEntityId(u"7"_s);
    waitLoaded();
    ScriptedResponse gone = ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"gone"_s}});
    gone.delayMs = 300;
    server.on("GET", "/api/attachments/1/download", gone);
    // Cleared just before the download, so any text found afterwards can come from this failure
    // alone.
    SnackBus::resetForTests();
    QTimer::singleShot(100, [] { ScopeTicket::endSession(); });
    run(c.openNow(0));
    EXPECT_TRUE(platform.urls->opened.isEmpty());
    EXPECT_TRUE(SnackBus::instance().lastText().isEmpty()) << qPrintable(SnackBus::instance().lastText());
    EXPECT_FALSE(c.busy());
}

// An upload or a delete whose answer comes once its session has ended (a sign-out,
// another sign-in, a switch of company) tells the next user nothing, neither its
// success nor its failure, nor asks the server again for the last company's list;
// a refusal of the record's type does not hide the add button from the next session.
TEST_F(AttachmentsSectionTest, AnUploadOrADeleteAnsweredAfterTheSessionEndedIsNotTold)
{
    c.setEntityId(u"7"_s);
    waitLoaded();
    // One late answer: whether it belongs to an upload or a delete, and the status it brings.
    struct Case {
        const char* name;
        bool upload;
        int status;
    };
    for (const Case& k : {Case{"an upload that goes through", true, 201}, Case{"an upload refused", true, 400},
             Case{"an upload the server fails", true, 500}, Case{"a delete that goes through", false, 200},
             Case{"a delete the server fails", false, 500}}) {
        SCOPED_TRACE(k.name);
        // Each failure carries the words that mark an entity type as refused. If such a late
        // answer were still acted on, unsupported() would turn true and show it.
        const QJsonObject body = k.status < 300 ? (k.upload ? item(3, u"scan.pdf"_s, u"application/pdf"_s) : QJsonObject{})
                                                : QJsonObject{{u"message"_s, u"Unsupported entity type"_s}};
        ScriptedResponse late = ScriptedResponse::json(k.status, body);
        late.delayMs = 300;
        server.on(k.upload ? "POST" : "DELETE", k.upload ? "/api/attachments" : "/api/attachments/1", late);
        AttachmentsListCache::instance().clear();
        // Lets any loading end before the list requests are counted, so that a higher count later
        // can only come from the late answer.
        waitLoaded();
        const int lists = server.count("GET", "/api/attachments");
        SnackBus::resetForTests();
        QTimer::singleShot(100, [] { ScopeTicket::endSession(); });
        if (k.upload)
            run(c.upload(file(u"scan.pdf"_s, "%PDF")));
        else
            run(c.removeNow(0));
        // Leaves time for a reload started by mistake to reach the server before the counts are
        // compared.
        spin(50);
        EXPECT_TRUE(SnackBus::instance().lastText().isEmpty()) << qPrintable(SnackBus::instance().lastText());
        EXPECT_EQ(server.count("GET", "/api/attachments"), lists);
        EXPECT_FALSE(c.unsupported());
        EXPECT_FALSE(c.busy());
        EXPECT_FALSE(c.uploading());
    }
}

// Without the program's own folder for copies (here a file stands where it would be
// made), a download is not written to the folder the program was started from.
TEST_F(AttachmentsSectionTest, WithoutItsFolderACopyIsWrittenNowhereElse)
{
    c.setEntityId(u"7"_s);
    waitLoaded();
    server.on("GET", "/api/attachments/1/download", ScriptedResponse::text(200, "%PDF", "application/pdf"));
    {
        // A plain file named scratch takes the place of the folder, so the folder cannot be made.
        // The inner block closes the file before the download starts.
        QFile blocker(QDir(platform.directories().documents()).filePath(u"scratch"_s));
        QDir().mkpath(platform.directories().documents());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // The place where the copy would land if its name were used without a folder in front of it.
    const QString stray = QDir::current().filePath(AttachmentsApi::localCopyName(u"1"_s, u"bill.pdf"_s));
    run(c.openNow(0));
    // The result is noted before the removal, so a failing run leaves no file behind in the
    // working directory.
    const bool written = QFile::exists(stray);
    QFile::remove(stray);
    EXPECT_FALSE(written) << stray.toStdString();
    EXPECT_TRUE(platform.urls->opened.isEmpty());
    EXPECT_EQ(SnackBus::instance().lastKind(), u"error"_s);
    EXPECT_FALSE(c.busy());
}

#ifndef Q_OS_WIN
// A save dialog after which the disk takes no file bigger than a few bytes, as a full
// disk would: whatever writes the chosen file's bytes anew fails; a rename does not.
class FullDiskAfterChoosing final : public FileDialogs {
public:
    explicit FullDiskAfterChoosing(QString target) : m_target(std::move(target)) { }
    ~FullDiskAfterChoosing() override { restore(); }
    // Puts the limit and the signal handler back. It may be called more than once: the test calls
    // it early and the destructor again, for a test that ends before that.
    void restore()
    {
        if (!m_limited)
            return;
        // The limit goes back first: with the old handler already in place, a write over the small
        // limit could end the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
        m_limited = false;
    }
    QCoro::Task<std::optional<QString>> openFile(QString, QStringList) override { co_return std::nullopt; }
    QCoro::Task<QStringList> openFiles(QString, QStringList) override { co_return QStringList{}; }
    QCoro::Task<std::optional<QString>> directory(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString, QStringList) override
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error the
        // program can handle, as on a full disk.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        // Just the soft limit is lowered, since a process without privileges may raise that again
        // up to the hard one. Four bytes are less than the 15 of the new script, so its bytes
        // cannot be written a second time.
        small.rlim_cur = 4;
        setrlimit(RLIMIT_FSIZE, &small);
        m_limited = true;
        // The limit starts with the user's choice; the download was written to the private folder
        // before the dialog was asked.
        co_return m_target;
    }

private:
    QString m_target;
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_limited = false;
};

// Saving over a file already there: when the new bytes cannot be written, the old file
// must not be gone as well. Names as a shopkeeper gives them: Bengali, quotes, spaces.
TEST_F(AttachmentsSectionTest, SavingOverAFileOnAFullDiskKeepsAFileThere)
{
    c.setEntityId(u"7"_s);
    waitLoaded();
    server.on("GET", "/api/attachments/2/download", ScriptedResponse::text(200, "echo new script", "text/x-sh"));
    for (const QString& name : {u"kept.sh"_s, u"হিসাব 'মার্চ' \"১\".sh"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString target = QDir(platform.root()).filePath(name);
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        auto dialogs = std::make_shared<FullDiskAfterChoosing>(target);
        Platform::setFileDialogs(dialogs);
        run(c.openNow(1));
        // The limit holds for the whole process, so it is lifted before the checks, which may have
        // to write output of their own.
        dialogs->restore();
        Platform::setFileDialogs(platform.dialogs);
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "neither the old file nor the new one is there";
        // The new bytes are there although no file over four bytes could be written, so the
        // downloaded copy must have been moved into place and not copied.
        EXPECT_EQ(kept.readAll(), QByteArray("echo new script"));
        EXPECT_EQ(SnackBus::instance().lastKind(), u"success"_s);
        // No half-made file may stay beside the target.
        EXPECT_TRUE(QDir(platform.root()).entryList({u"*.part"_s}, QDir::Files).isEmpty());
    }
}
#endif

TEST_F(AttachmentsSectionTest, UploadReloadsTheListAndReportsProgress)
{
    c.setEntityId(u"7"_s);
    waitLoaded();
    server.on("POST", "/api/attachments", ScriptedResponse::json(201, item(3, u"scan.png"_s, u"image/png"_s)));
    QList<int> percents;
    // Percentages are collected while the upload runs, because the section has left that state by
    // the time upload() returns.
    QObject::connect(&c, &AttachmentsController::stateChanged, &c, [&] {
        if (c.uploading())
            percents << c.progressPercent();
    });
    run(c.upload(file(u"scan.png"_s, QByteArray(50000, 'p'))));
    EXPECT_FALSE(c.busy());
    EXPECT_FALSE(c.uploading());
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    EXPECT_EQ(SnackBus::instance().lastText(), tr("attachments.uploaded"));
    waitLoaded();
    // One request from the first load and one from the reload after the upload.
    EXPECT_EQ(server.count("GET", "/api/attachments"), 2);
}

TEST_F(AttachmentsSectionTest, AWideGalleryPhotoGoesUpScaledDown)
{
    c.setEntityId(u"7"_s);
    waitLoaded();
    QImage wide(3000, 1500, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    const QString path = QDir(platform.root()).filePath(u"wide.png"_s);
    ASSERT_TRUE(wide.save(path));
    server.on("POST", "/api/attachments", ScriptedResponse::json(item(4, u"wide.jpg"_s, u"image/jpeg"_s)));
    // The picture is 3000 wide and goes up 2000 wide; the same factor of two thirds takes its
    // height from 1500 to 1000.
    run(c.upload(path, true));
    const auto reqs = server.requestsTo("POST", "/api/attachments");
    ASSERT_EQ(reqs.size(), 1u);
    const auto file = reqs[0].parts.find("file");
    ASSERT_NE(file, reqs[0].parts.end());
    EXPECT_EQ(file->second.filename, "wide.jpg");
    // Decoding strictly as JPEG shows that the content was converted too, not just the name from
    // .png to .jpg.
    const QImage sent = QImage::fromData(QByteArray::fromStdString(file->second.content), "JPEG");
    EXPECT_EQ(sent.width(), 2000);
    EXPECT_EQ(sent.height(), 1000);
}

TEST_F(AttachmentsSectionTest, ARefusedEntityTypeHidesTheAddButtonForGood)
{
    c.setEntityId(u"7"_s);
    waitLoaded();
    server.on("POST", "/api/attachments", ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"Unsupported entity type"_s}}));
    run(c.upload(file(u"a.pdf"_s, "x")));
    // The server's refusal of the type is remembered by the section, which closes the add button
    // although the permission and the connection are still there.
    EXPECT_TRUE(c.unsupported());
    EXPECT_FALSE(c.canAdd());
    EXPECT_EQ(SnackBus::instance().lastText(), tr("attachments.errors.unsupported"));
    EXPECT_EQ(SnackBus::instance().lastKind(), u"error"_s);

    run(c.upload(QDir(platform.root()).filePath(u"missing.pdf"_s)));
    // The reason at the end is the system's own wording, so the expected text is built with an
    // empty reason and compared as a prefix.
    EXPECT_TRUE(SnackBus::instance().lastText().startsWith(tr("attachments.errors.upload_failed", {{u"error"_s, u""_s}})));
    EXPECT_FALSE(c.busy());
}

TEST_F(AttachmentsSectionTest, DeleteReloadsAndAFailedLoadOffersRetry)
{
    c.setEntityId(u"7"_s);
    waitLoaded();
    server.on("DELETE", "/api/attachments/1", ScriptedResponse::json(QJsonObject{}));
    // Changed after the first load, so it is the reload following the delete that fails. The
    // delete still counts as done and says so; the failed list shows its own error in the section.
    server.on("GET", "/api/attachments", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"down"_s}}));
    run(c.removeNow(0));
    EXPECT_EQ(SnackBus::instance().lastText(), tr("attachments.deleted"));
    waitLoaded();
    EXPECT_EQ(c.errorText(), u"down"_s);
    server.on("GET", "/api/attachments", ScriptedResponse::json(QJsonArray{}));
    // The retry must clear the old error as well as load: an empty list afterwards is a valid
    // result and not a failure.
    c.retry();
    waitLoaded();
    EXPECT_TRUE(c.errorText().isEmpty());
    EXPECT_TRUE(c.items().isEmpty());
}

// A failed list's words are worded when read: after a switch of language the section's
// error reads in the new language and the section is told; the server's own words stay
// as they came.
TEST_F(AttachmentsSectionTest, AFailedListsWordsFollowASwitchOfLanguage)
{
    // The answer, and whether the words shown are ours.
    const std::tuple<const char*, ScriptedResponse, bool> cases[] = {
        {"refused", ScriptedResponse::json(403, QJsonObject{}), true},
        {"server's words", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"down"_s}}), false},
    };
    int record = 10;
    for (const auto& [name, answer, ourWords] : cases) {
        server.on("GET", "/api/attachments", answer);
        // Each case gets a record of its own, 11 and then 12, so that setting it starts a new load
        // with that case's answer.
        c.setEntityId(QString::number(++record));
        waitLoaded();
        const QString before = c.errorText();
        ASSERT_FALSE(before.isEmpty()) << name;
        // Set up after the load has ended, so it counts the signals of the language switch and not
        // those of the loading.
        QSignalSpy told(&c, &AttachmentsController::listChanged);
        {
            LanguageScope other(Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s);
            if (ourWords) {
                EXPECT_GE(told.count(), 1) << name;
                EXPECT_EQ(c.errorText().toStdString(), tr("attachments.errors.forbidden").toStdString()) << name;
                EXPECT_NE(c.errorText().toStdString(), before.toStdString()) << name;
            } else {
                EXPECT_EQ(c.errorText(), u"down"_s) << name;
            }
        }
        // Back in the first language the text reads as it did before, so it follows the language
        // both ways.
        EXPECT_EQ(c.errorText().toStdString(), before.toStdString()) << name;
    }
}

// An employee's documents: whoever may see the employee adds and opens, only the
// manage right deletes; a row acts on the file it was made for, whatever the list
// holds by then.
TEST_F(AttachmentsSectionTest, DeleteKeysAloneAllowADeleteAndRowsActByTheirId)
{
    c.setEntityType(u"employee"_s);
    // Either key is enough to add and open: the viewer below has just the first and still gets
    // canManage(). The delete keys are checked apart from these.
    c.setPermissionKeys({u"hr.employee.view"_s, u"hr.employee.manage"_s});
    c.setDeleteKeys({u"hr.employee.manage"_s});
    SessionProfile viewer;
    viewer.fetchedAt = QDateTime::currentDateTimeUtc();
    viewer.permissions.insert(u"hr.employee.view"_s);
    run(SessionProfileStore::save(viewer));
    c.setEntityId(u"emp-1"_s);
    waitLoaded();
    ASSERT_EQ(c.items().size(), 2);
    EXPECT_TRUE(c.canManage());
    EXPECT_FALSE(c.canDelete());
    server.on("DELETE", "/api/attachments/1", ScriptedResponse::json(QJsonObject{}));
    server.on("DELETE", "/api/attachments/2", ScriptedResponse::json(QJsonObject{}));
    // removeId gives nothing to wait for, so the loop runs a little before the server's count is
    // read.
    c.removeId(u"1"_s);
    spin(50);
    EXPECT_EQ(server.count("DELETE", "/api/attachments/1"), 0) << "viewing the employee is not enough to delete";

    server.on("GET", "/api/attachments/1/download", ScriptedResponse::text(200, "%PDF", "application/pdf"));
    c.openId(u"99"_s);
    c.openId(u""_s);
    spin(50);
    EXPECT_TRUE(platform.urls->opened.isEmpty()) << "an id the list does not hold opens nothing";
    c.openId(u"1"_s);
    spinUntil([&] { return !platform.urls->opened.isEmpty(); });
    ASSERT_EQ(platform.urls->opened.size(), 1);
    EXPECT_TRUE(platform.urls->opened[0].toLocalFile().endsWith(u"attach_1_bill.pdf"_s));
    // Lets the opening end before the profile changes and the delete begins.
    spinUntil([&] { return !c.busy(); });

    SessionProfile manager = viewer;
    manager.permissions.insert(u"hr.employee.manage"_s);
    run(SessionProfileStore::save(manager));
    EXPECT_TRUE(c.canDelete());
    // Id 2 is the second row. Both deletes are scripted above, so one sent for the wrong row would
    // be counted and not lost as an unknown address.
    c.removeId(u"2"_s);
    spinUntil([&] { return server.count("DELETE", "/api/attachments/2") > 0; });
    EXPECT_EQ(server.count("DELETE", "/api/attachments/2"), 1);
    EXPECT_EQ(server.count("DELETE", "/api/attachments/1"), 0) << "the row's own file, not the one at its old place";
}

struct SizeCase {
    qint64 bytes;
    const char* text;
};
class AttachmentSizes : public ::testing::TestWithParam<SizeCase> { };
TEST_P(AttachmentSizes, Text)
{
    EXPECT_EQ(AttachmentsController::sizeText(GetParam().bytes), QString::fromLatin1(GetParam().text));
}
// Below 1024 the size stays in bytes, so 1023 is not rounded up to a KB. KB has no decimals (1536
// gives 2) while MB has one, starting at 1024 times 1024. The digits are Latin here; a row's
// subtitle shows them in the language in use.
INSTANTIATE_TEST_SUITE_P(Bytes, AttachmentSizes,
    ::testing::Values(SizeCase{512, "512 B"}, SizeCase{1023, "1023 B"}, SizeCase{1536, "2 KB"}, SizeCase{1048576, "1.0 MB"},
        SizeCase{10485760, "10.0 MB"}));

// The order of the checks matters for text/csv: it must be found as a table before the wider text
// rule makes it a document. An unknown or absent type falls back to the plain file icon, and case
// is ignored.
TEST(AttachmentIcons, FirstMatchWins)
{
    EXPECT_EQ(AttachmentsController::iconFor(u"application/vnd.ms-excel"_s), u"table"_s);
    EXPECT_EQ(AttachmentsController::iconFor(u"text/plain"_s), u"document"_s);
    EXPECT_EQ(AttachmentsController::iconFor(u"text/csv"_s), u"table"_s);
    EXPECT_EQ(AttachmentsController::iconFor(u"application/zip"_s), u"file"_s);
    EXPECT_EQ(AttachmentsController::iconFor(std::nullopt), u"file"_s);
    EXPECT_EQ(AttachmentsController::iconFor(u"APPLICATION/PDF"_s), u"pdf"_s);
}

} // namespace
