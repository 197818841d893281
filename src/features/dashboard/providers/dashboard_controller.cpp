/*
 * Gathers the home screen's data from two local feeds and one server request, and turns it into
 * display values and a list of task banners. The constructor ties each source's change signal to a
 * signal of its own and to rebuildTasks, which reads whatever the sources hold at that moment, so
 * they may answer in any order. Start-up is a separate path that runs once per controller and
 * claims the scope before any sync begins. The coroutines hold a QPointer to the controller, since
 * it may be destroyed while they wait.
 */
#include "features/dashboard/providers/dashboard_controller.h"

#include "core/access/access_control_provider.h"
#include "core/access/session_profile_store.h"
#include "core/auth/session_hooks.h"
#include "core/auth/token_store.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/sync/pull/realtime_sync_service.h"
#include "core/sync/status/sync_client_state_dao.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_scheduler.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/dashboard/data/dashboard_kpi.h"
#include "features/dashboard/domain/today_collection.h"
#include "features/dashboard/domain/dashboard_alerts.h"
#include "features/dashboard/domain/dashboard_figures.h"
#include "features/dashboard/providers/dashboard_feed.h"
#include "features/sales/providers/invoice_list_model.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The real steps of the start-up, held as replaceable functions so that runStartUp fixes only
// their order and their conditions.
DashboardStartUp defaultDashboardStartUp()
{
    DashboardStartUp s;
    s.signedIn = [] { return !TokenStore::accessToken().value_or(QString()).isEmpty(); };
    s.claimScope = []() -> QCoro::Task<> {
        auto& hooks = SessionHooks::instance();
        // Without both hooks there is nothing to claim: the step completes normally, and
        // runStartUp counts that as claimed and goes on to sync.
        if (hooks.claimScope && hooks.currentScopeKey)
            co_await hooks.claimScope(hooks.currentScopeKey());
    };
    s.syncNow = [] { syncControllerProvider().syncNow(false); };
    s.startScheduler = [] { syncSchedulerProvider().start(); };
    s.startRealtime = [] { realtimeSyncServiceProvider().start(); };
    s.refreshProfile = [] { SessionProfileStore::refresh(); };
    s.reportFailure = [](const QString& m) { syncControllerProvider().reportStartFailure(m); };
    return s;
}

// The enums travel as integers because the feed's result is a QVariant; buildTasks compares them
// with the same enum values, so both ends must change together.
QVariantMap badgeVariant(const AlertBadge& b)
{
    return {{u"kind"_s, int(b.kind)}, {u"level"_s, int(b.level)}, {u"count"_s, b.count}, {u"amount"_s, b.amount}};
}

// The home feed: today's pulse, the recent transactions and the alert badges, in one
// run over the tables they read.
QVariant computeHomeFeed(DbConnection& c, const QString& collectionTitle)
{
    // One reading of the clock serves the pulse and both kinds of alert, so a run that crosses
    // midnight cannot mix two days in one result.
    const QDateTime now = Platform::clock().now();
    const TodayPulse p = todayPulse(c, now);
    QVariantList recent;
    for (const HomeTx& t : recentTransactions(c, collectionTitle, 3))
        recent << QVariantMap{{u"kind"_s, t.kind}, {u"title"_s, t.title}, {u"amount"_s, t.amount}, {u"date"_s, t.date}};
    std::vector<ChequeAlertRow> cheques;
    for (const SqlRow& r : c.query(u"SELECT type, amount, maturity_date, status FROM cheques WHERE status = 'pending'"_s))
        cheques.push_back({r.value(u"type"_s).toString(), r.value(u"amount"_s).toDouble(),
            QDateTime::fromSecsSinceEpoch(r.value(u"maturity_date"_s).toLongLong()), r.value(u"status"_s).toString()});
    std::vector<BatchAlertRow> batches;
    for (const SqlRow& r :
        c.query(u"SELECT status, expiry_date FROM batches WHERE status = 'active' AND expiry_date IS NOT NULL"_s))
        batches.push_back({r.value(u"status"_s).toString(), QDateTime::fromSecsSinceEpoch(r.value(u"expiry_date"_s).toLongLong())});
    QVariantList chequeBadges;
    for (const AlertBadge& b : chequeAlerts(cheques, now))
        chequeBadges << badgeVariant(b);
    QVariantList batchBadges;
    for (const AlertBadge& b : batchExpiryAlerts(batches, now))
        batchBadges << badgeVariant(b);
    // The parties of a collection round: their dues are resolved on the interface side.
    // One entry per party (`<<` of a list would append its three fields one by one). The
    // banner opens the collection schedule, which lists customers and "both" contacts
    // only: a supplier's opening balance is owed by the shop, not to it.
    QVariantList round;
    // Each party is a list read by position in rebuildTasks: 0 is the id, 1 the collection day, 2
    // the opening balance. A change to the order here must be made there too.
    for (const SqlRow& r : c.query(u"SELECT id, collection_day, opening_balance FROM customers"
                                    " WHERE collection_day IS NOT NULL AND collection_day <> ''"
                                    " AND contact_type IN ('customer', 'both')"_s))
        round.push_back(QVariant(QVariantList{r.value(u"id"_s), r.value(u"collection_day"_s), r.value(u"opening_balance"_s)}));
    // These keys are what pulse, recentTx and rebuildTasks look up; a key that is missing reads as
    // an empty value there and raises no error.
    return QVariantMap{{u"pulse"_s, QVariantMap{{u"collected"_s, p.collected}, {u"expense"_s, p.expense}, {u"sales"_s, p.sales}}},
        {u"recent"_s, recent}, {u"cheques"_s, chequeBadges}, {u"batches"_s, batchBadges},
        {u"round"_s, round}};
}

QString dashText(const QString& key, const QVariantMap& args = {}) { return Localization::instance().t(key, args); }

QVariantMap dashBanner(const QString& icon, const QString& tone, const QString& text, const QString& screen,
    const QVariantMap& props = {})
{
    return {{u"icon"_s, icon}, {u"tone"_s, tone}, {u"text"_s, text}, {u"screen"_s, screen}, {u"props"_s, props}};
}

} // namespace

// Returns a reference to the one shared set, so a caller can replace single steps before a
// controller starts. It is built on first use.
DashboardStartUp& DashboardStartUp::current()
{
    static DashboardStartUp s = defaultDashboardStartUp();
    return s;
}

void DashboardStartUp::resetForTests() { current() = defaultDashboardStartUp(); }

// The seed flag is read in the same run as the figures, so the two describe the same reading of
// the file. figuresLoading later uses the flag to tell real zeros from figures still to come.
DashboardFeed& DashboardController::statsFeed()
{
    return DashboardFeed::shared(databaseProvider(), u"stats"_s, [](DbConnection& c) {
        QVariantMap v = computeDashboardStats(c, Platform::clock().now()).toVariant();
        // A file not yet filled from the server holds no figures yet, only zeros.
        v.insert(u"awaitingSeed"_s, SyncClientStateDao::needsSeed(c));
        return QVariant(v);
    });
}

DashboardController::DashboardController(QObject* parent) : QObject(parent)
{
    // The worker runs reads in the order they are asked for, and the screen shows its
    // cards once the figures are in: they are asked for first, the home feed next. The
    // parties' dues (every document of every party, read whole) wait until a collection
    // round needs them (rebuildTasks).
    m_stats = &statsFeed();
    connect(m_stats, &DashboardFeed::changed, this, [this] {
        emit statsChanged();
        rebuildTasks();
    });
    // The title is looked up here and captured by value, so the feed's computation needs only its
    // connection and neither the controller nor the translations.
    const QString collection = dashText(u"auto.collection"_s);
    m_home = new DashboardFeed(
        databaseProvider(), [collection](DbConnection& c) { return computeHomeFeed(c, collection); }, this);
    connect(m_home, &DashboardFeed::changed, this, [this] {
        emit homeChanged();
        rebuildTasks();
    });
    // A failed or signed-out fetch becomes an invalid QVariant. That is how hasKpi tells "no
    // server figures" from figures that are all zero.
    m_kpi = new RemoteValue(
        []() -> QCoro::Task<QVariant> {
            const auto k = co_await fetchDashboardKpi(ApiClient::instance());
            co_return k ? QVariant(k->toVariant()) : QVariant();
        },
        this);
    connect(m_kpi, &RemoteValue::changed, this, [this] {
        emit kpiChanged();
        rebuildTasks();
    });
    // Every run of the sync controller that ends, whatever started it, brings the
    // server's figures anew.
    connect(&syncControllerProvider(), &SyncController::runFinished, m_kpi, &RemoteValue::invalidate);
    // A download that starts or ends changes whether the local figures are awaited.
    connect(&syncControllerProvider(), &SyncController::stateChanged, this, [this] {
        // The sync state changes the outcome of figuresLoading only while the file awaits its
        // seed. In other cases the signal would make readers fetch the same values again.
        if (m_stats->ready() && m_stats->value().toMap().value(u"awaitingSeed"_s).toBool())
            emit statsChanged();
    });
    // The load starts after the connections above, so its change signal cannot be missed.
    m_kpi->load();
    // The stats feed is shared and may already hold figures. The tasks are then built at once
    // instead of at its next change.
    if (m_stats->ready())
        rebuildTasks();
}

DashboardController::~DashboardController() = default;

bool DashboardController::statsReady() const { return m_stats->ready(); }
QString DashboardController::statsError() const { return m_stats->error(); }
QVariantMap DashboardController::stats() const { return m_stats->value().toMap(); }

// With the seed awaited, the result is true before the first run has ended, false once a run has
// ended without filling the file, and true again while another run is going on. Without the seed
// flag it is false whatever the sync does.
bool DashboardController::figuresAwaited(bool awaitingSeed, bool syncing, bool runEnded)
{
    // A run that ended without filling the file (offline, refused) leaves what the
    // file holds as the figures: the cards never wait for a download nobody makes.
    return awaitingSeed && (syncing || !runEnded);
}

// Until the feed's first result the answer is true. After that a run counts as ended if it left
// either a sync time or a message, so a failure with a message also ends the wait.
bool DashboardController::figuresLoading() const
{
    if (!m_stats->ready())
        return true;
    const SyncState& s = syncControllerProvider().state();
    return figuresAwaited(m_stats->value().toMap().value(u"awaitingSeed"_s).toBool(), s.isSyncing,
        s.lastSyncedAt.has_value() || s.message.has_value());
}

// Both tests are needed: the request may have finished and still hold an invalid QVariant, which
// means there are no server figures.
bool DashboardController::hasKpi() const { return m_kpi->hasValue() && m_kpi->value().isValid(); }
QVariantMap DashboardController::kpi() const
{
    if (!hasKpi())
        return {};
    QVariantMap k = m_kpi->value().toMap();
    // The latest invoices as the user reads them: the status in words and the walk-in
    // buyer in the interface's language (the server's codes stay beside them).
    QVariantList invoices;
    // The list and its maps are copies, so the changed entries are collected in a new list that
    // replaces the old one below. The stored server value stays as it came.
    for (const QVariant& v : k.value(u"recentInvoices"_s).toList()) {
        QVariantMap i = v.toMap();
        const QString status = i.value(u"status"_s).toString();
        const QString key = InvoiceListModel::statusLabelKey(status);
        // A status without a label key is shown as its own code, so a status unknown here still
        // appears on the screen.
        i.insert(u"statusLabel"_s, key.isEmpty() ? status : dashText(key));
        const QString name = i.value(u"contactName"_s).toString();
        i.insert(u"contactLabel"_s, name == u"Walk-in" ? dashText(u"global_search.walk_in"_s) : name);
        invoices << i;
    }
    k.insert(u"recentInvoices"_s, invoices);
    return k;
}

QVariantMap DashboardController::pulse() const
{
    const QVariantMap p = m_home->value().toMap().value(u"pulse"_s).toMap();
    // Before the home feed has a result its map is empty, and zeros under the same keys stand in,
    // so readers find all three figures from the start.
    if (!p.isEmpty())
        return p;
    return {{u"collected"_s, 0.0}, {u"expense"_s, 0.0}, {u"sales"_s, 0.0}};
}

QVariantList DashboardController::recentTx() const { return m_home->value().toMap().value(u"recent"_s).toList(); }

// Each limit is the first hour of the next greeting: 11 is morning, 12 to 15 afternoon, 16 to 18
// evening, and 19 to 23 night. Hours after midnight count as morning, so 2 gives the morning
// greeting.
QString DashboardController::greetingKeyFor(int hour)
{
    if (hour < 12)
        return u"dashboard.greeting_morning"_s;
    if (hour < 16)
        return u"dashboard.greeting_afternoon"_s;
    if (hour < 19)
        return u"dashboard.greeting_evening"_s;
    return u"dashboard.greeting_night"_s;
}

QString DashboardController::greetingKey() const { return greetingKeyFor(BusinessDay::wallTime(Platform::clock().now()).time().hour()); }

QString DashboardController::userName() const { return TokenStore::userName().value_or(QString()).trimmed(); }

// The banners appear in the order they are appended: overdue receivables, leave requests, cheques,
// batches, collection round, low stock. A null `kpi` leaves out the first two, which only the
// server's figures can supply. The result depends on the arguments and the interface language, not
// on the controller's state.
QVariantList DashboardController::buildTasks(const QVariantMap* kpi, const QVariantList& chequeBadges,
    const QVariantList& batchBadges, qint64 lowStockCount, const QVariantMap& collection)
{
    QVariantList out;
    if (kpi) {
        const qint64 overdue = kpi->value(u"overdueCount"_s).toLongLong();
        if (overdue > 0)
            out << dashBanner(u"warning"_s, u"destructive"_s,
                dashText(u"auto.overdue_receivables"_s,
                    {{u"count"_s, Fmt::count(double(overdue))},
                        {u"amount"_s, Fmt::money(kpi->value(u"overdueAmount"_s).toDouble())}}),
                u"PartyListScreen"_s, {{u"partyType"_s, u"customer"_s}, {u"balanceFilter"_s, u"due"_s}});
        const qint64 leave = kpi->value(u"pendingLeaveCount"_s).toLongLong();
        if (leave > 0)
            out << dashBanner(u"event_busy"_s, u"warning"_s,
                dashText(u"auto.pending_leave_requests"_s, {{u"count"_s, Fmt::count(double(leave))}}), u"LeaveScreen"_s);
    }
    for (const QVariant& v : chequeBadges) {
        const QVariantMap b = v.toMap();
        const bool overdue = b.value(u"level"_s).toInt() == int(AlertLevel::overdue);
        // Any kind other than chequeReceivable is worded as the shop's own cheque, so only cheque
        // badges may be passed in this list.
        const bool received = b.value(u"kind"_s).toInt() == int(AlertKind::chequeReceivable);
        const QString key = received ? (overdue ? u"auto.cheque_deposit_overdue"_s : u"auto.cheque_deposit_due"_s)
                                     : (overdue ? u"auto.own_cheque_overdue"_s : u"auto.own_cheque_clearing"_s);
        out << dashBanner(overdue ? u"warning"_s : u"event_note"_s, overdue ? u"destructive"_s : u"warning"_s,
            dashText(key,
                {{u"count"_s, Fmt::count(b.value(u"count"_s).toDouble())},
                    {u"amount"_s, Fmt::money(b.value(u"amount"_s).toDouble())}}),
            u"ChequeListScreen"_s);
    }
    for (const QVariant& v : batchBadges) {
        const QVariantMap b = v.toMap();
        const bool overdue = b.value(u"level"_s).toInt() == int(AlertLevel::overdue);
        out << dashBanner(overdue ? u"dangerous"_s : u"schedule"_s, overdue ? u"destructive"_s : u"warning"_s,
            dashText(overdue ? u"auto.batch_expired"_s : u"auto.batch_expiring_soon"_s,
                {{u"count"_s, Fmt::count(b.value(u"count"_s).toDouble())}}),
            u"BatchListScreen"_s);
    }
    // An empty map reads as count 0, which is how rebuildTasks says that no round is due, not
    // permitted or not yet known.
    if (collection.value(u"count"_s).toInt() > 0)
        out << dashBanner(u"event_available"_s, u"gold"_s,
            dashText(u"auto.today_collection_schedule"_s,
                {{u"day"_s, collection.value(u"dayLabel"_s).toString()},
                    {u"count"_s, Fmt::count(collection.value(u"count"_s).toDouble())},
                    {u"amount"_s, Fmt::moneyWhole(collection.value(u"total"_s).toDouble())}}),
            u"CollectionScheduleScreen"_s);
    if (lowStockCount > 0)
        out << dashBanner(u"inventory_2"_s, u"warning"_s,
            dashText(u"auto.low_stock_reorder"_s, {{u"count"_s, Fmt::count(double(lowStockCount))}}), u"StockReportScreen"_s);
    return out;
}

// Runs on every change of a source and builds the whole list anew from current values. A source
// without a result yet contributes empty lists or zeros, so its banners are simply absent until
// its own change signal calls this again.
void DashboardController::rebuildTasks()
{
    const QVariantMap k = kpi();
    const QVariantMap home = m_home->value().toMap();
    QVariantMap collection;
    if (AccessControlProvider::current().hasAddonFeature(u"wholesale.collectionSchedule"_s)) {
        std::vector<Customer> round;
        for (const QVariant& v : home.value(u"round"_s).toList()) {
            const QVariantList f = v.toList();
            Customer c;
            c.id = f.value(0).toLongLong();
            c.collectionDay = f.value(1).toString();
            c.openingBalance = f.value(2).toDouble();
            round.push_back(std::move(c));
        }
        // The dues provider is created once, on the first round that has a party in it, and kept
        // from then on. Its change signal leads back here, and that later pass is the one that can
        // show the banner.
        if (!round.empty() && !m_dues) {
            m_dues = std::make_unique<PartyDuesProvider>(databaseProvider());
            connect(m_dues.get(), &PartyDuesProvider::changed, this, &DashboardController::rebuildTasks);
        }
        // Before the dues are read a party's figure would be its opening balance alone,
        // which its documents and payments may long have changed: no banner until then.
        if (m_dues && m_dues->ready()) {
            // These customers carry only the id, collection day and opening balance, the fields
            // the feed supplies; todayCollection must not come to depend on others without the
            // feed's query being extended.
            const TodayCollection t = todayCollection(round, m_dues->customerDuesResolved(), BusinessDay::dayOf(Platform::clock().now()));
            collection = {{u"count"_s, t.count}, {u"dayLabel"_s, t.dayLabel}, {u"total"_s, t.total}};
        }
    }
    // `next` is built while `k` is in scope, as buildTasks receives only a pointer to it.
    QVariantList next = buildTasks(hasKpi() ? &k : nullptr, home.value(u"cheques"_s).toList(),
        home.value(u"batches"_s).toList(), stats().value(u"lowStockCount"_s).toLongLong(), collection);
    // Several sources can change without altering a banner. Comparing first spares the view a
    // reset of an identical list.
    if (next != m_tasks) {
        m_tasks = std::move(next);
        emit tasksChanged();
    }
}

// Counts calendar days, not hours: 23:50 seen at 00:10 the next day gives 1 and reads as
// yesterday. A later day gives a negative number and falls through to the plain date.
QString DashboardController::relativeDayAt(const QDateTime& when, const QDateTime& now)
{
    const qint64 days = BusinessDay::dayOf(when).daysTo(BusinessDay::dayOf(now));
    if (days == 0)
        return dashText(u"ui_dashboard.today"_s);
    if (days == 1)
        return dashText(u"auto.yesterday"_s);
    return Fmt::date(when);
}

QString DashboardController::relativeDay(const QDateTime& when) const
{
    return relativeDayAt(when, Platform::clock().now());
}

void DashboardController::startUp()
{
    if (m_started)
        return;
    // Set before the coroutine runs, so a repeated call cannot start a second one while the first
    // is waiting. It is not cleared after a failed claim; a new controller has its own flag.
    m_started = true;
    runStartUp();
}

QCoro::Task<> DashboardController::runStartUp()
{
    QPointer guard{this};
    // A copy, kept in the coroutine for its whole life, so replacing the shared steps during the
    // wait cannot change or destroy the functions this run still has to call.
    DashboardStartUp steps = DashboardStartUp::current();
    if (!steps.signedIn || !steps.signedIn()) {
        emit startUpFinished();
        co_return;
    }
    // A flag, not the message: a failure without a text must stop the start-up too.
    bool claimed = false;
    QString failure;
    try {
        co_await steps.claimScope();
        // Reached only when the claim did not throw. An exception that is not a std::exception
        // leaves `failure` empty, but `claimed` still stops the run.
        claimed = true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
    }
    if (!claimed) {
        // Syncing into a file bound to another company would mix two companies' data,
        // so nothing is sent; the sync line says why, and the next dashboard tries again.
        steps.reportFailure(dashText(u"dashboard.scope_claim_failed"_s, {{u"error"_s, failure}}));
        // The failure above is reported even if the controller died during the wait, since that
        // call does not touch it; the signal needs a living object.
        if (guard)
            emit startUpFinished();
        co_return;
    }
    // If the dashboard was destroyed during the claim, none of the steps below are started on its
    // behalf.
    if (!guard)
        co_return;
    steps.syncNow();
    steps.startScheduler();
    steps.startRealtime();
    steps.refreshProfile();
    emit startUpFinished();
}

void DashboardController::refreshAll()
{
    // A second request during a refresh is dropped, not queued.
    if (m_refreshing)
        return;
    runRefresh();
}

QCoro::Task<> DashboardController::runRefresh()
{
    QPointer guard{this};
    m_refreshing = true;
    emit refreshingChanged();
    co_await syncControllerProvider().syncNow(true);
    // Nothing may be read from or written to the controller after the wait until this check has
    // passed, and that includes the flag.
    if (!guard)
        co_return;
    // The figures are invalidated only after the sync has finished, so they are read from what it
    // brought in.
    m_kpi->invalidate();
    m_stats->invalidate();
    // Cleared before the signal, so a listener that reads the flag in its handler sees the refresh
    // as over.
    m_refreshing = false;
    emit refreshingChanged();
}

// Asks for the local and the server figures again without running a sync, unlike refreshAll.
void DashboardController::retry()
{
    m_stats->invalidate();
    m_kpi->invalidate();
}

} // namespace brovan
