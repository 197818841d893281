#include "core/database/db_encryption.h"

#include "core/database/database_error.h"
#include "platform/platform.h"

#include <QFile>
#include <QRandomGenerator>
#include <filesystem>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
constexpr char kSignature[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// A raw connection for the conversion, closed on every path.
class RawDb {
public:
    explicit RawDb(const QString& path)
    {
        const QByteArray p = path.toUtf8();
        const int rc = sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK)
            fail(rc, u"open"_s);
    }
    ~RawDb() { sqlite3_close_v2(m_db); }

    // Runs one statement with text values bound to ?1, ?2, ...
    void run(const QString& sql, const QStringList& args = {})
    {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * 2), &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            fail(rc, u"prepare"_s);
        }
        for (int i = 0; i < args.size(); ++i)
            sqlite3_bind_text16(st, i + 1, args[i].utf16(), int(args[i].size() * 2), SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) { }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            fail(rc, u"step"_s);
    }
    qint64 integer(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * 2), &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            fail(rc, u"prepare"_s);
        }
        rc = sqlite3_step(st);
        const qint64 v = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(rc, u"step"_s);
        return v;
    }
    // The key statement: its text is never part of the error.
    void key(const QString& key)
    {
        const QByteArray sql = (u"PRAGMA key = "_s + DbEncryption::sqlLiteral(key)).toUtf8();
        const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc, u"key"_s);
    }

private:
    [[noreturn]] void fail(int rc, const QString& what)
    {
        const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw DatabaseError(DatabaseError::Kind::Engine, what + u": "_s + msg, rc);
    }
    sqlite3* m_db = nullptr;
};

void removeIfExists(const QString& path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw DatabaseError(DatabaseError::Kind::Engine, u"cannot remove "_s + path);
}

void renameOver(const QString& from, const QString& to)
{
    std::error_code ec;
    // From UTF-16, not UTF-8: a narrow path is read in the ANSI code page on Windows, where
    // a data folder under a Bengali user name would not be found.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), ec);
    if (ec)
        throw DatabaseError(DatabaseError::Kind::Engine,
            u"cannot rename "_s + from + u": "_s + QString::fromStdString(ec.message()));
}
} // namespace

QCoro::Task<QString> DbEncryption::keyOrCreate()
{
    const QString name = QString::fromLatin1(keyName);
    const SecureRead stored = co_await Platform::secureStorage().read(name);
    if (stored.failed())
        throw DatabaseError(DatabaseError::Kind::Engine, u"the secure storage cannot be read: "_s + stored.error);
    if (stored.found() && !stored.value.isEmpty())
        co_return stored.value;
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QString key = QString::fromLatin1(bytes.toBase64());
    if (!co_await Platform::secureStorage().write(name, key))
        throw DatabaseError(DatabaseError::Kind::Engine, u"the database key cannot be stored"_s);
    co_return key;
}

bool DbEncryption::isPlaintext(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    return head.size() == 16 && memcmp(head.constData(), kSignature, 16) == 0;
}

bool DbEncryption::opensUnderKey(const QString& file, const QString& key)
{
    // Also in an earlier format, tried as the opening of the database tries it (brought
    // to the current format in place, or read as it stands): such a file is the
    // business, not a stray copy. A file the key does not open stays as it was.
    for (const char* setting : {"", "PRAGMA cipher_migrate", "PRAGMA cipher_compatibility = 3"}) {
        try {
            RawDb db(file);
            db.key(key);
            if (*setting)
                db.run(QString::fromLatin1(setting));
            db.integer(u"SELECT count(*) FROM sqlite_master"_s);
            return true;
        } catch (const DatabaseError&) {
        }
    }
    return false;
}

void DbEncryption::removeLeftovers(const QString& file, const QString& key)
{
    // An unencrypted copy of the business left by an earlier conversion that was cut
    // off (or by a build that kept one during the conversion). It is worth nothing only
    // once the file is known to hold the business: still the unencrypted original, or
    // the encrypted result opening under the key. A file the key does not open is not
    // that result: the copy takes its place and is encrypted again, and the unopened
    // file is kept beside it rather than lost. A half-written encrypted file is worthless.
    const QString backup = file + QString::fromLatin1(backupSuffix);
    if (QFile::exists(backup)) {
        if (!QFile::exists(file)) {
            renameOver(backup, file); // the only copy there is: it takes the file's place
        } else if (isPlaintext(file) || opensUnderKey(file, key)) {
            removeIfExists(backup);
        } else {
            renameOver(file, file + QString::fromLatin1(replacedSuffix));
            renameOver(backup, file);
        }
    }
    QFile::remove(file + QString::fromLatin1(encryptingSuffix));
}

bool DbEncryption::migrateToEncrypted(const QString& file, const QString& key)
{
    removeLeftovers(file, key);
    if (!isPlaintext(file))
        return false;
    const QString fresh = file + QString::fromLatin1(encryptingSuffix);
    // The original is only read until the final rename, so a failure at any point
    // leaves it as it was; no unencrypted copy is ever made.
    try {
        {
            // PRAGMA rekey encrypts nothing on a plaintext file with this SQLCipher;
            // the data is exported into a new encrypted database instead.
            RawDb plain(file);
            const qint64 version = plain.integer(u"PRAGMA user_version"_s);
            plain.run(u"ATTACH DATABASE ?1 AS encrypted KEY ?2"_s, {fresh, key});
            plain.run(u"SELECT sqlcipher_export('encrypted')"_s);
            plain.run(u"PRAGMA encrypted.user_version = "_s + QString::number(version));
            plain.run(u"DETACH DATABASE encrypted"_s);
        }
        {
            RawDb check(fresh);
            check.key(key);
            check.integer(u"SELECT count(*) FROM sqlite_master"_s);
        }
        renameOver(fresh, file);
        return true;
    } catch (...) {
        QFile::remove(fresh);
        throw;
    }
}

QString DbEncryption::sqlLiteral(const QString& text)
{
    QString s = text;
    s.replace(u'\'', u"''"_s);
    return u'\'' + s + u'\'';
}

} // namespace brovan
