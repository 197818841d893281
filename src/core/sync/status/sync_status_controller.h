#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QMap>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <utility>

namespace brovan {

class SyncController;
class SyncService;
class LiveQueryBase;

// What the shell's sync status shows: a run going on, its summary, how many rows are
// unsent, which rows will not go without the user (refused, or blocked behind a
// refused one) and the newest file of rows set aside by a reset; and the user's
// actions: sync now, retry the stuck rows (a forced sync) and put the set-aside rows
// back into the outbox. Reads nothing before a session is signed in.
class SyncStatusController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool messageIsProblem READ messageIsProblem NOTIFY changed)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    Q_PROPERTY(int failedCount READ failedCount NOTIFY changed)
    Q_PROPERTY(int blockedCount READ blockedCount NOTIFY changed)
    Q_PROPERTY(QStringList stuckRows READ stuckRows NOTIFY changed)
    // The same rows as maps: outboxId, text, refused, entityType, localId, formType (the
    // screen type that corrects the record, or "" when none is known) and formProps.
    Q_PROPERTY(QVariantList stuckItems READ stuckItems NOTIFY changed)
    Q_PROPERTY(QString setAsideNotice READ setAsideNotice NOTIFY changed)
    Q_PROPERTY(QString setAsideFile READ setAsideFile NOTIFY changed)
    // Every set-aside file of this company not put back yet, oldest first: file (its
    // name), what it holds in the user's words ("2 to-dos, 1 instalment schedule") and
    // unknownCompany (a file that does not name its company: it may be another
    // company's, so it goes back only when the user asks for it by itself).
    Q_PROPERTY(QVariantList setAsideFiles READ setAsideFiles NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    // The outbox rows not yet accepted, newest first, followed live: id, operation,
    // entityType, localId, retryCount, lastError, status, createdAt. The pending count
    // is this list's length, so the line, the panel, the badge and the queue screen
    // always agree.
    Q_PROPERTY(QVariantList queue READ queue NOTIFY queueChanged)
    Q_PROPERTY(bool queueReady READ queueReady NOTIFY queueChanged)
    Q_PROPERTY(QString queueError READ queueError NOTIFY queueChanged)
    Q_PROPERTY(QDateTime lastSyncedAt READ lastSyncedAt NOTIFY changed)
    // Whether the user may discard unsent rows (they are gone for good): the settings
    // administrator's right, followed as the profile changes.
    Q_PROPERTY(bool canDiscard READ canDiscard NOTIFY changed)
public:
    static constexpr auto discardPermission = "settings.manage";
    static bool canDiscard();
    explicit SyncStatusController(QObject* parent = nullptr);
    // Tests: the controller and the service to read, and whether a session is signed in.
    SyncStatusController(std::function<SyncController&()> controller, std::function<SyncService&()> service,
        std::function<bool()> signedIn, QObject* parent = nullptr);

    bool syncing() const;
    QString message() const;
    bool messageIsProblem() const;
    int pendingCount() const { return m_pending; }
    int failedCount() const;
    int blockedCount() const;
    QStringList stuckRows() const;
    QVariantList stuckItems() const;
    QString setAsideNotice() const;
    // The newest set-aside file's name (without its folder), or "".
    QString setAsideFile() const;
    QVariantList setAsideFiles() const { return m_files; }
    // The form that corrects a record of the type, opened on the record by its local id,
    // and its properties; none for a type without a form of its own (its rows can still
    // be retried or discarded).
    static std::pair<QString, QVariantMap> formFor(const QString& entityType, qint64 localId);
    // What a set-aside file holds, by kind, in the interface's language.
    static QString setAsideWords(const QMap<QString, int>& counts);
    // "3 unsent · 1 refused · 2 blocked", or the last run's summary when nothing waits.
    QString summary() const;
    QVariantList queue() const;
    bool queueReady() const;
    QString queueError() const;
    QDateTime lastSyncedAt() const;
    bool needsAttention() const { return failedCount() + blockedCount() > 0 || !m_setAsidePath.isEmpty(); }
    // The last run could not reach the server.
    bool offline() const;
    // What quitting now would leave unsent (rows waiting, a money write in doubt), as
    // the question to ask before the window closes; empty when nothing waits.
    Q_INVOKABLE QString quitQuestion() const;

    Q_INVOKABLE void syncNow();
    // A forced sync: the refused rows start again, their dependants follow.
    Q_INVOKABLE void retryStuck();
    // Puts every set-aside file of this company back (records, outbox rows and the rows
    // that were this device's alone), then pushes. Files of no known company stay.
    Q_INVOKABLE void requeueSetAside();
    // Puts back the one listed file of no known company, by its name, once the user has
    // confirmed that its rows are this company's.
    Q_INVOKABLE void requeueUnknownFile(const QString& file);
    // Asks what a discard of the row takes with it: discardAsked names each row, the
    // view confirms, then discard(ids) removes exactly those. Both do nothing without
    // canDiscard (discard then reports -1).
    Q_INVOKABLE void askDiscard(qint64 outboxId);
    Q_INVOKABLE void discard(const QVariantList& outboxIds);
    // The queue screen's row and header actions (fired without waiting; their effect
    // shows through the watched queue).
    Q_INVOKABLE void retryOne(qint64 outboxId);
    Q_INVOKABLE void retryAll();
    Q_INVOKABLE void deleteSynced();
    Q_INVOKABLE void syncNowForced();
    // Reads the counts and the set-aside file again.
    Q_INVOKABLE void refresh();

signals:
    void changed();
    void queueChanged();
    // The outcome of a put-back, for the view's notice.
    void requeued(int count);
    // What a discard of the row would remove, by name (the row first), and their ids.
    void discardAsked(qint64 outboxId, const QStringList& names, const QVariantList& outboxIds);
    // The outcome of a discard: how many rows went (-1: it failed).
    void discarded(int count);

private:
    void connectController();
    void requeueFiles(const QStringList& paths);

    std::function<SyncController&()> m_controller;
    std::function<SyncService&()> m_service;
    std::function<bool()> m_signedIn;
    int m_pending = 0;
    QString m_setAsidePath;
    QVariantList m_files;
    QStringList m_filePaths;
    QStringList m_unknownPaths;
    bool m_connected = false;
    LiveQueryBase* m_queue = nullptr;
    QVariantList m_queueRows;
};

} // namespace brovan
