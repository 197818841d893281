#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

namespace brovan {

// Outcome of reading one secret. A read that fails is not the same as an absent value:
// callers decide whether to delete the unreadable entry.
struct SecureRead {
    enum class Status { Found, NotFound, Failed };
    Status status = Status::NotFound;
    QString value;
    QString error; // never contains the secret

    bool found() const { return status == Status::Found; }
    bool failed() const { return status == Status::Failed; }
    std::optional<QString> valueOrNone() const { return found() ? std::optional<QString>(value) : std::nullopt; }
};

// A credential store that refused a read, a write or a removal. `what()` names the
// operation in English for the log (never the secret); a screen shows its own translated
// message instead ("auth_keyring.store_failed").
class SecureStorageFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operating system's credential store. There is no clear-text fallback: when no
// backend is reachable every call fails and says so.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;
    virtual QCoro::Task<SecureRead> read(QString key) = 0;
    // true when the value was stored.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // true when the entry is gone afterwards (also when it was never there).
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

// Secrets kept by QtKeychain (Secret Service / KWallet on Linux, the credential
// manager on Windows) under one service name.
class KeychainSecureStorage final : public SecureStorage {
public:
    explicit KeychainSecureStorage(QString service);
    QCoro::Task<SecureRead> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString m_service;
};

// Secrets held in memory for the life of the object; the backend of tests.
// Failures can be injected per operation.
class MemorySecureStorage final : public SecureStorage {
public:
    QCoro::Task<SecureRead> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // Synchronous access for test set-up and assertions.
    std::optional<QString> peek(const QString& key) const;
    void put(const QString& key, const QString& value) { m_values.insert(key, value); }
    qsizetype size() const { return m_values.size(); }

    bool failReads = false;
    bool failWrites = false;
    QStringList failWritesOf; // writes of these keys fail, others are kept
    bool failRemoves = false;
    QStringList unreadableKeys; // reads of these keys fail as a damaged entry would
    int writeDelayMs = 0; // every write is kept only after this long, as a slow store's
    int readDelayMs = 0;  // every read answers only after this long

private:
    QHash<QString, QString> m_values;
};

} // namespace brovan
