#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace brovan {

class DashboardFeed;
class PartyDuesProvider;
class RemoteValue;

// What a dashboard starts after its first frame (the services by default; tests put
// their own). claimScope throws when the local data cannot be bound to the company.
struct DashboardStartUp {
    std::function<bool()> signedIn;
    std::function<QCoro::Task<>()> claimScope;
    std::function<void()> syncNow;
    std::function<void()> startScheduler;
    std::function<void()> startRealtime;
    std::function<void()> refreshProfile;
    std::function<void(const QString&)> reportFailure;

    static DashboardStartUp& current();
    static void resetForTests();
};

// The home screen's state: the local figures (long-lived, following the database
// quietly), the server figures (fetched per dashboard and again after every run of
// the sync controller), today's pulse, the recent transactions, the alerts and the
// task banners built from them; the start-up and the refresh.
class DashboardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool statsReady READ statsReady NOTIFY statsChanged)
    Q_PROPERTY(QString statsError READ statsError NOTIFY statsChanged)
    Q_PROPERTY(QVariantMap stats READ stats NOTIFY statsChanged)
    // The local figures are not known yet: they have not been read, or the database
    // still waits for its first download and the sync has not yet ended a run. The
    // cards show placeholders then, never a zero that is not the figure.
    Q_PROPERTY(bool figuresLoading READ figuresLoading NOTIFY statsChanged)
    Q_PROPERTY(bool hasKpi READ hasKpi NOTIFY kpiChanged)
    Q_PROPERTY(QVariantMap kpi READ kpi NOTIFY kpiChanged)
    Q_PROPERTY(QVariantMap pulse READ pulse NOTIFY homeChanged)
    Q_PROPERTY(QVariantList recentTx READ recentTx NOTIFY homeChanged)
    // Banners: icon, tone ("destructive", "warning", "gold"), text, screen (a view type
    // name) and props.
    Q_PROPERTY(QVariantList tasks READ tasks NOTIFY tasksChanged)
    Q_PROPERTY(QString greetingKey READ greetingKey NOTIFY clockChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY clockChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
public:
    explicit DashboardController(QObject* parent = nullptr);
    ~DashboardController() override;

    bool statsReady() const;
    QString statsError() const;
    QVariantMap stats() const;
    bool figuresLoading() const;
    // Whether figures read from a database in that state are placeholders: one never
    // seeded while its download goes on or has not yet been tried in this process.
    static bool figuresAwaited(bool awaitingSeed, bool syncing, bool runEnded);
    bool hasKpi() const;
    QVariantMap kpi() const;
    QVariantMap pulse() const;
    QVariantList recentTx() const;
    QVariantList tasks() const { return m_tasks; }
    QString greetingKey() const;
    QString userName() const;
    bool refreshing() const { return m_refreshing; }

    static QString greetingKeyFor(int hour);
    // The banners from their inputs, in the task list's order.
    // collection: count, dayLabel, total of today's collection round, or empty when
    // the add-on is off.
    static QVariantList buildTasks(const QVariantMap* kpi, const QVariantList& chequeBadges,
        const QVariantList& batchBadges, qint64 lowStockCount, const QVariantMap& collection = {});
    // The local figures' feed of the current database (made on first use).
    static DashboardFeed& statsFeed();

    // A transaction's day: today, yesterday, else the shared form (Fmt::date).
    Q_INVOKABLE QString relativeDay(const QDateTime& when) const;
    static QString relativeDayAt(const QDateTime& when, const QDateTime& now);
    // After the first frame: binds the data to the company, one sync, scheduler and
    // stream (once per process), a profile refresh.
    Q_INVOKABLE void startUp();
    // A forced sync, then both kinds of figures anew.
    Q_INVOKABLE void refreshAll();
    // The error view's retry: the local figures, then the server ones.
    Q_INVOKABLE void retry();

signals:
    void statsChanged();
    void kpiChanged();
    void homeChanged();
    void tasksChanged();
    void clockChanged();
    void refreshingChanged();
    void startUpFinished();

private:
    QCoro::Task<> runStartUp();
    QCoro::Task<> runRefresh();
    void rebuildTasks();

    // Made once the home feed lists a party with a collection day (the round's banner
    // needs their dues); a shop without a round never reads them here.
    std::unique_ptr<PartyDuesProvider> m_dues;
    DashboardFeed* m_stats = nullptr;
    DashboardFeed* m_home = nullptr;
    RemoteValue* m_kpi = nullptr;
    QVariantList m_tasks;
    bool m_refreshing = false;
    bool m_started = false;
};

} // namespace brovan
