#include "core/database/db_encryption.h"
#include "core/database/generated/system.g.h"
#include "core/database/schema_migrator.h"
#include "core/database/unreadable_file_notice.h"
#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"
#include "core/utils/fmt.h"
#include "db_test_env.h"

#include <QDir>
#include <functional>
#include <QFile>
#include <QProcess>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace db_encryption_test {

using test::await;

// Every message written while it lives.
class LogCapture {
public:
    LogCapture() { s_lines.clear(), m_old = qInstallMessageHandler(&handler); }
    ~LogCapture() { qInstallMessageHandler(m_old); }
    QString all() const { return s_lines.join(u'\n'); }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg) { s_lines << msg; }
    static inline QStringList s_lines;
    QtMessageHandler m_old;
};

// A real unencrypted SQLite file with one table and rows.
void makePlaintextFile(const QString& path, int userVersion = SchemaMigrator::schemaVersion)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray sql = "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); "
                           "INSERT INTO notes (body) VALUES ('এক'), ('two'); PRAGMA user_version = "
        + QByteArray::number(userVersion) + ";";
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The command-line tool's answer to a query on the file, optionally under a key.
QString cli(const QString& path, const QString& query, const std::optional<QString>& key = {})
{
    QProcess p;
    p.start(u"sqlcipher"_s, {u"-batch"_s, path});
    QByteArray script;
    if (key)
        script += "PRAGMA key = " + DbEncryption::sqlLiteral(*key).toUtf8() + ";\n";
    script += query.toUtf8() + ";\n";
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// An encrypted file in the format of the engine's previous major version (fewer key
// derivation rounds), under the given key.
void makeOlderFormatFile(const QString& path, const QString& key)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray sql = "PRAGMA key = " + DbEncryption::sqlLiteral(key).toUtf8()
        + "; PRAGMA kdf_iter = 4000; CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
          " INSERT INTO notes (body) VALUES ('পুরনো');";
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

class EncryptionTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        SnackBus::resetForTests();
        UnreadableFileNotice::resetForTests();
    }
    QStringList movedAsideFiles() const
    {
        return QDir(documents()).entryList({u"*.unreadable-*"_s}, QDir::Files);
    }
};

TEST_F(EncryptionTest, KeyIsCreatedOnceAndKeptInSecureStorage)
{
    const QString key = await(DbEncryption::keyOrCreate());
    EXPECT_EQ(key.size(), 44);
    EXPECT_EQ(QByteArray::fromBase64(key.toLatin1()).size(), 32);
    EXPECT_EQ(platform->secrets->peek(u"db_encryption_key"_s), key);
    EXPECT_EQ(await(DbEncryption::keyOrCreate()), key);
    platform->secrets->put(u"db_encryption_key"_s, u""_s);
    const QString fresh = await(DbEncryption::keyOrCreate());
    EXPECT_NE(fresh, key);
    EXPECT_EQ(platform->secrets->peek(u"db_encryption_key"_s), fresh);

    platform->secrets->failWrites = true;
    platform->secrets->put(u"db_encryption_key"_s, u""_s);
    EXPECT_TRUE(test::failureOf(DbEncryption::keyOrCreate()));
}

TEST_F(EncryptionTest, LiteralDoublesQuotes)
{
    EXPECT_EQ(DbEncryption::sqlLiteral(u"a'b"_s), u"'a''b'"_s);
    EXPECT_EQ(DbEncryption::sqlLiteral(u""_s), u"''"_s);
}

TEST_F(EncryptionTest, OnlyTheExactHeaderCountsAsPlaintext)
{
    const QString path = QDir(documents()).filePath(u"x.sqlite"_s);
    EXPECT_FALSE(DbEncryption::isPlaintext(path));
    makePlaintextFile(path);
    EXPECT_TRUE(DbEncryption::isPlaintext(path));
    for (const QByteArray& head : {QByteArray("SQLite format 3"), QByteArray("SQLite format 4\0xxxxxxxx", 24)}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head);
        f.close();
        EXPECT_FALSE(DbEncryption::isPlaintext(path));
        EXPECT_FALSE(DbEncryption::migrateToEncrypted(path, u"k"_s));
    }
}

TEST_F(EncryptionTest, PlaintextFileIsConvertedAndUnreadableWithoutTheKey)
{
    LogCapture log;
    makePlaintextFile(scopedPath());
    ASSERT_EQ(cli(scopedPath(), u"SELECT count(*) FROM notes"_s), u"2"_s);

    AppDatabase& db = open();
    const QString key = *platform->secrets->peek(u"db_encryption_key"_s);
    EXPECT_FALSE(DbEncryption::isPlaintext(scopedPath())) << log.all().toStdString();
    EXPECT_FALSE(QFile::exists(scopedPath() + u".plaintext-backup"_s));
    EXPECT_EQ(await(db.scalar(u"SELECT body FROM notes WHERE id = 1"_s)).toString(), u"এক"_s);
    db.deleteLater();
    this->db.reset();

    EXPECT_NE(cli(scopedPath(), u"SELECT count(*) FROM notes"_s), u"2"_s);
    EXPECT_TRUE(cli(scopedPath(), u"SELECT count(*) FROM notes"_s).contains(u"not a database"_s));
    EXPECT_EQ(cli(scopedPath(), u"SELECT count(*) FROM notes"_s, key), u"2"_s);
    EXPECT_FALSE(log.all().contains(key));
}

// The file's moves (the encrypted copy over the original, a leftover copy back into the
// file's place) work in a folder named in Bengali, as a user's own folder may be.
TEST_F(EncryptionTest, FilesAreMovedInAFolderWithABengaliName)
{
    const QString folder = QDir(documents()).filePath(u"রহিম করিম"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(u"দোকান.sqlite"_s);
    const QString key = u"k-1"_s;
    makePlaintextFile(file);
    ASSERT_TRUE(DbEncryption::migrateToEncrypted(file, key));
    EXPECT_FALSE(DbEncryption::isPlaintext(file));
    EXPECT_TRUE(DbEncryption::opensUnderKey(file, key));
    EXPECT_FALSE(QFile::exists(file + QString::fromLatin1(DbEncryption::encryptingSuffix)));

    const QString backup = file + QString::fromLatin1(DbEncryption::backupSuffix);
    ASSERT_TRUE(QFile::rename(file, backup));
    DbEncryption::removeLeftovers(file, key);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_TRUE(DbEncryption::opensUnderKey(file, key));
}

// A conversion that fails on a readable unencrypted file leaves the file as it was and
// opens it unencrypted: the business stays usable, and the next start tries again.
TEST_F(EncryptionTest, FailedConversionOpensPlaintextAndLogsWithoutTheKey)
{
    LogCapture log;
    makePlaintextFile(scopedPath());
    // The conversion writes its encrypted copy beside the file; a folder of that name
    // makes it fail.
    ASSERT_TRUE(QDir().mkpath(scopedPath() + QString::fromLatin1(DbEncryption::encryptingSuffix)));

    AppDatabase& db = open();
    const QString key = *platform->secrets->peek(u"db_encryption_key"_s);
    EXPECT_TRUE(log.all().contains(u"database encryption migration failed, opening plaintext: "_s)) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains(key));
    EXPECT_EQ(await(db.scalar(u"SELECT body FROM notes WHERE id = 1"_s)).toString(), u"এক"_s);
    EXPECT_TRUE(DbEncryption::isPlaintext(scopedPath()));
    EXPECT_FALSE(QFile::exists(scopedPath() + u".plaintext-backup"_s));
}

// A file whose header claims SQLite but whose body is not cannot be converted nor
// opened: the open fails, and the file is left exactly as it was.
TEST_F(EncryptionTest, FailedConversionOfAnUnreadableFileFailsTheOpenAndKeepsTheFile)
{
    LogCapture log;
    QFile f(scopedPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x7f'));
    f.close();
    const QByteArray original = [&] {
        QFile r(scopedPath());
        r.open(QIODevice::ReadOnly);
        return r.readAll();
    }();
    db = std::make_unique<AppDatabase>();
    EXPECT_TRUE(test::failureOf(db->ensureOpen()));
    const QString key = *platform->secrets->peek(u"db_encryption_key"_s);
    EXPECT_TRUE(log.all().contains(u"database encryption migration failed, opening plaintext: "_s)) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains(key));
    QFile r(scopedPath());
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), original); // restored as it was
    EXPECT_FALSE(QFile::exists(scopedPath() + u".plaintext-backup"_s));
}

TEST_F(EncryptionTest, WrongKeyMovesTheFileAsideAndStartsAfresh)
{
    {
        AppDatabase& first = open();
        await(first.insert(QuickEntryDraftsCompanion{.entryText = u"kept"_s}));
        db.reset();
    }
    // A customer saved offline, not sent when the program closed.
    UnreadableFileNotice::noteUnsent(scopedPath(), 1);
    platform->secrets->put(u"db_encryption_key"_s, u"another key"_s);
    platform->clock->set(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5)));
    db = std::make_unique<AppDatabase>();
    QString movedTo;
    QObject::connect(db.get(), &AppDatabase::unreadableFileMovedAside, [&](const QString& p) { movedTo = p; });
    await(db->ensureOpen());
    EXPECT_EQ(await(db->scalar(u"SELECT count(*) FROM quick_entry_drafts"_s)).toInt(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(movedTo, scopedPath() + u".unreadable-20260301-093005"_s);
    EXPECT_TRUE(QFile::exists(movedTo));
    EXPECT_FALSE(platform->notifier->shown.isEmpty());
    // The window says it as well, until acknowledged: a desktop notice alone passes unseen.
    EXPECT_TRUE(UnreadableFileNotice::instance().pending());
    EXPECT_EQ(UnreadableFileNotice::instance().movedTo(), movedTo);
    // It says where the old file is kept and what of it the server never got.
    const QString body = UnreadableFileNotice::instance().body();
    EXPECT_EQ(UnreadableFileNotice::instance().unsent(), 1);
    EXPECT_TRUE(body.contains(movedTo)) << body.toStdString();
    EXPECT_TRUE(body.contains(Localization::instance().t(u"database.unreadable_unsent"_s, {{u"count"_s, Fmt::count(1)}})))
        << body.toStdString();
    EXPECT_EQ(platform->notifier->shown.constLast().second, body);
    // The fresh file in its place has nothing unsent.
    EXPECT_EQ(UnreadableFileNotice::unsentNoted(scopedPath()), 0);
    db.reset();
}

// An upgrade of the encryption engine reports a file of its previous format as "not a
// database", as a wrong key would: with the right key stored, the file is read in the
// older format and kept, never moved aside.
TEST_F(EncryptionTest, OlderFormatFileUnderTheRightKeyIsKeptAndRead)
{
    const QString key = await(DbEncryption::keyOrCreate());
    makeOlderFormatFile(scopedPath(), key);
    ASSERT_TRUE(cli(scopedPath(), u"SELECT count(*) FROM notes"_s, key).contains(u"not a database"_s));

    AppDatabase& db = open();
    EXPECT_EQ(await(db.scalar(u"SELECT body FROM notes"_s)).toString(), u"পুরনো"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(movedAsideFiles().isEmpty());
    EXPECT_TRUE(platform->notifier->shown.isEmpty());
    EXPECT_FALSE(UnreadableFileNotice::instance().pending());
    this->db.reset();
    // Brought to the current format: it opens under the key as it stands now.
    EXPECT_EQ(cli(scopedPath(), u"SELECT body FROM notes"_s, key), u"পুরনো"_s);
}

// A wrong key still moves an older-format file aside: the retries do not mistake it.
TEST_F(EncryptionTest, OlderFormatFileUnderAnotherKeyIsMovedAside)
{
    makeOlderFormatFile(scopedPath(), u"the lost key"_s);
    AppDatabase& db = open();
    EXPECT_EQ(await(db.scalar(u"SELECT count(*) FROM sqlite_master WHERE name = 'notes'"_s)).toInt(), 0);
    EXPECT_EQ(movedAsideFiles().size(), 1);
    // Untouched by the attempts: still in its older format, readable under its own key.
    EXPECT_EQ(cli(QDir(documents()).filePath(movedAsideFiles().value(0)),
                  u"PRAGMA kdf_iter = 4000; SELECT body FROM notes"_s, u"the lost key"_s),
        u"পুরনো"_s);
}

// An unencrypted copy of the business beside the file, left by a conversion that was
// cut off after its rename (or by a build that kept one), goes at the next opening;
// the conversion itself never leaves one behind.
TEST_F(EncryptionTest, LeftoverPlaintextCopyIsRemovedAtTheNextOpening)
{
    {
        AppDatabase& first = open();
        await(first.insert(QuickEntryDraftsCompanion{.entryText = u"kept"_s}));
        db.reset();
    }
    const QString backup = scopedPath() + QString::fromLatin1(DbEncryption::backupSuffix);
    const QString encrypting = scopedPath() + QString::fromLatin1(DbEncryption::encryptingSuffix);
    makePlaintextFile(backup);
    QFile::copy(scopedPath(), encrypting);
    ASSERT_TRUE(DbEncryption::isPlaintext(backup));

    AppDatabase& db = open();
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_FALSE(QFile::exists(encrypting));
    EXPECT_EQ(await(db.scalar(u"SELECT entry_text FROM quick_entry_drafts"_s)).toString(), u"kept"_s);
}

// The unencrypted copy beside a file the key does not open is the business: it takes
// the file's place and is encrypted again instead of the file being moved aside, and the
// unopened file is kept. Beside a file the key opens (in either format) it only goes.
TEST_F(EncryptionTest, LeftoverPlaintextCopyGoesOnlyWhenTheFileOpensUnderTheKey)
{
    const QString key = await(DbEncryption::keyOrCreate());
    const QString backup = scopedPath() + QString::fromLatin1(DbEncryption::backupSuffix);
    const QString replaced = scopedPath() + QString::fromLatin1(DbEncryption::replacedSuffix);
    struct Case {
        const char* name;
        std::function<void()> makeFile;
        bool restored;
    };
    const std::vector<Case> cases = {
        {"under another key",
            [&] { cli(scopedPath(), u"CREATE TABLE other (a); INSERT INTO other VALUES (1)"_s, u"another key"_s); },
            true},
        {"older format under the key", [&] { makeOlderFormatFile(scopedPath(), key); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.reset();
        QFile::remove(scopedPath());
        QFile::remove(replaced);
        c.makeFile();
        ASSERT_FALSE(DbEncryption::isPlaintext(scopedPath()));
        makePlaintextFile(backup);

        AppDatabase& opened = open();
        EXPECT_FALSE(QFile::exists(backup));
        EXPECT_TRUE(movedAsideFiles().isEmpty());
        EXPECT_FALSE(DbEncryption::isPlaintext(scopedPath()));
        EXPECT_EQ(QFile::exists(replaced), c.restored);
        const QString notes = await(opened.scalar(u"SELECT group_concat(body, '|') FROM notes"_s)).toString();
        EXPECT_EQ(notes, c.restored ? u"এক|two"_s : u"পুরনো"_s);
        if (c.restored)
            EXPECT_EQ(cli(replaced, u"SELECT a FROM other"_s, u"another key"_s), u"1"_s);
    }
}

// A cut-off conversion before its rename leaves the unencrypted original untouched: it
// is converted at the next opening, and no copy of it stays.
TEST_F(EncryptionTest, ConversionMakesNoUnencryptedCopy)
{
    makePlaintextFile(scopedPath());
    makePlaintextFile(scopedPath() + QString::fromLatin1(DbEncryption::backupSuffix));
    AppDatabase& db = open();
    EXPECT_EQ(await(db.scalar(u"SELECT count(*) FROM notes"_s)).toInt(), 2);
    EXPECT_FALSE(DbEncryption::isPlaintext(scopedPath()));
    const QStringList plain = [&] {
        QStringList out;
        for (const QString& f : QDir(documents()).entryList(QDir::Files))
            if (DbEncryption::isPlaintext(QDir(documents()).filePath(f)))
                out << f;
        return out;
    }();
    EXPECT_TRUE(plain.isEmpty()) << plain.join(u", "_s).toStdString();
}

} // namespace db_encryption_test
} // namespace brovan
