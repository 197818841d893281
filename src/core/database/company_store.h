#pragma once

#include "platform/preferences.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

namespace brovan {

class AppDatabase;
class DbConnection;

// The business data kept beside the company's rows rather than in the preference file:
// held counter sales, online money writes in doubt, report copies, what returns made
// here took back, the assistant's activity log. They live in the encrypted database
// (rows of sync_client_state whose key starts with rowPrefix), so they are as private
// as the books, follow the company's file on a switch and go with it on a reset.
//
// Reads come from a copy in memory, filled on the database worker whenever a file is
// opened, switched to or emptied, before the owner's thread hears of it: the interface
// reads at once and never waits for the worker. A write changes the copy at once and
// is queued to the worker in order.
class CompanyStore final : public Preferences {
public:
    static constexpr auto rowPrefix = "kept:";

    explicit CompanyStore(AppDatabase& db);

    std::optional<QVariant> value(const QString& key) const override;
    // False only when the database could not be opened; a write the worker then fails
    // is logged.
    bool setValue(const QString& key, const QVariant& value) override;
    bool remove(const QString& key) override;
    QStringList keys() const override;

    // Worker: the copy becomes the rows of the file now open.
    void loadOnWorker(DbConnection& c);
    // The keys an earlier version kept in the preference file for the company of the
    // scope digest move in here and leave that file. Another company's stay until its
    // own file is opened. Gives how many moved.
    int adoptFrom(Preferences& legacy, const QString& digest);
    // Whether a preference key names business data of this store.
    static bool isBusinessKey(const QString& key);

    // Tests: every write is refused, as by a database that cannot be opened.
    bool failWrites = false;

private:
    void queue(const QString& key, const std::optional<QString>& value);
    // Under the mutex: a write of the key is queued; one queued write has run (or failed).
    void markPending(const QString& key, const std::optional<QString>& value);
    void settleOne(const QString& key);

    // The latest value of each key whose write waits for the worker.
    struct Pending {
        std::optional<QString> value;
        int jobs = 0;
    };

    AppDatabase& m_db;
    mutable QMutex m_mutex;
    QHash<QString, QString> m_values;
    QHash<QString, Pending> m_pending;
};

// The store of the process-wide database (databaseProvider).
CompanyStore& companyStore();

} // namespace brovan
