#pragma once

#include <QCoroTask>
#include <QString>

namespace brovan {

// The database key and the one-time conversion of an unencrypted file. Holds no state.
class DbEncryption {
public:
    static constexpr auto keyName = "db_encryption_key";
    // Names of files beside the database that a conversion cut off may have left:
    // an unencrypted copy kept by earlier builds, the half-written encrypted file.
    static constexpr auto backupSuffix = ".plaintext-backup";
    static constexpr auto encryptingSuffix = ".encrypting";
    // A file the key did not open, kept when the unencrypted copy took its place.
    static constexpr auto replacedSuffix = ".replaced-by-backup";

    // The installation's key from the secure storage, created (32 random bytes in
    // Base64) and stored on first use. Fails when the storage cannot be read or the new
    // key cannot be stored: a key that is not kept would lock the file at the next start.
    static QCoro::Task<QString> keyOrCreate();

    // True when the file exists and starts with SQLite's unencrypted header.
    static bool isPlaintext(const QString& file);

    // Converts an unencrypted file to an encrypted one under the key: the data is
    // exported into a new encrypted file beside it, checked under the key, and swapped
    // in with one rename. True when it converted, false when there was nothing to
    // convert. On failure the unencrypted file is as it was and the error (never holding
    // the key) is thrown. Leftovers of a conversion cut off earlier go first.
    static bool migrateToEncrypted(const QString& file, const QString& key);
    // Tidies what a cut-off conversion left beside the file (see the suffixes): the
    // unencrypted copy goes only when the file is unencrypted or opens under the key;
    // otherwise the copy is put back in the file's place (to be encrypted again).
    static void removeLeftovers(const QString& file, const QString& key);
    // True when the key opens the file (in the current or an earlier format).
    static bool opensUnderKey(const QString& file, const QString& key);

    // The text as an SQL string literal: quotes around it, every quote doubled.
    static QString sqlLiteral(const QString& text);
};

} // namespace brovan
