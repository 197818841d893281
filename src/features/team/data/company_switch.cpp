#include "features/team/data/company_switch.h"

#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/auth/auth_service.h"
#include "core/auth/session_hooks.h"
#include "core/auth/token_store.h"
#include "core/network/api_error.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_config.h"
#include "core/sync/pull/realtime_sync_service.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_scheduler.h"

#include <QDir>
#include <QtDebug>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace company_switch_detail {
QString tText(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// The message of a failed request: the server's words when it answered with an
// object, else the hint to check the password (the usual cause).
QString requestFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CompanySwitchException& e) {
        return e.message();
    } catch (const ApiError& e) {
        const QJsonValue body = e.body();
        if (e.hasResponse() && body.isObject()) {
            const QJsonValue m = body.toObject().value(u"message"_s);
            const QString text = m.isString() ? m.toString() : messageText(m);
            return text.isEmpty() ? tText(u"auto.switch_failed_short"_s) : text;
        }
    } catch (...) {
    }
    return tText(u"auto.switch_failed_check_password"_s);
}

// Holds the sync engine for the length of a switch; on every way out the engine is
// released and, unless a switch succeeded and restarted it, the scheduler and the
// stream go on for the company that stays.
struct HeldSync {
    bool schedulerWasOn = false;
    bool streamWasOn = false;
    bool restarted = false;
    ~HeldSync()
    {
        if (restarted)
            return;
        syncControllerProvider().releaseRuns();
        if (schedulerWasOn)
            syncSchedulerProvider().start();
        if (streamWasOn)
            realtimeSyncServiceProvider().start();
    }
};

// The first sync of the new company: forced, so it pulls whatever the interval says;
// then the scheduler and the stream take over again.
QCoro::Task<> syncTheNewCompany()
{
    co_await syncControllerProvider().syncNow(true, true);
    if (TokenStore::isLoggedIn()) {
        syncSchedulerProvider().start();
        realtimeSyncServiceProvider().start();
    }
}
} // namespace company_switch_detail

using namespace company_switch_detail;

QCoro::Task<int> CompanySwitch::unsentCount()
{
    co_return co_await AuthService::pendingUnsyncedCount();
}

QString CompanySwitch::slugOf(const QJsonObject& answer, const QJsonObject& company)
{
    const QJsonValue fromAnswer = answer.value(u"tenantSlug"_s);
    if (fromAnswer.isString() && !fromAnswer.toString().trimmed().isEmpty())
        return fromAnswer.toString();
    const QJsonValue fromEntry = company.value(u"tenantSlug"_s);
    if (fromEntry.isString() && !fromEntry.toString().trimmed().isEmpty())
        return fromEntry.toString();
    return {};
}

bool CompanySwitch::isCurrent(const QJsonObject& company)
{
    const QJsonValue slug = company.value(u"tenantSlug"_s);
    const auto current = TokenStore::tenantSlug();
    return slug.isString() && current && slug.toString() == *current;
}

QCoro::Task<> CompanySwitch::switchTo(QJsonObject company, QString password)
{
    auto& hooks = SessionHooks::instance();
    SyncController& controller = syncControllerProvider();
    // Nothing of the old company may run into the emptied database: the scheduler and
    // the stream stop, and a run under way (a slow pull, say) ends before anything else.
    HeldSync held;
    held.schedulerWasOn = syncSchedulerProvider().isStarted();
    held.streamWasOn = realtimeSyncServiceProvider().isStarted();
    syncSchedulerProvider().dispose();
    if (hooks.stopRealtime)
        hooks.stopRealtime();
    else
        realtimeSyncServiceProvider().stop();
    co_await controller.holdRuns();

    QJsonObject answer;
    QString slug;
    std::exception_ptr failure;
    try {
        QJsonObject body;
        body.insert(u"tenantId"_s, company.value(u"tenantId"_s));
        body.insert(u"password"_s, password);
        const ApiResponse response = co_await ApiClient::instance().postData(u"/auth/switch-company"_s, body);
        const QJsonValue payload = ApiClient::unwrap(response);
        if (!payload.isObject())
            throw CompanySwitchException(tText(u"auto.switch_failed_check_password"_s));
        answer = payload.toObject();
        const QJsonValue access = answer.value(u"accessToken"_s);
        const QJsonValue refresh = answer.value(u"refreshToken"_s);
        if (!access.isString() || access.toString().isEmpty() || !refresh.isString())
            throw CompanySwitchException(tText(u"auto.switch_failed_check_password"_s));
        slug = slugOf(answer, company);
        // A session of no tenant would bind the database to an anonymous scope.
        if (slug.isEmpty())
            throw CompanySwitchException(tText(u"auto.switch_failed_short"_s));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw CompanySwitchException(requestFailure(failure));

    const QString accessToken = answer.value(u"accessToken"_s).toString();
    const QString refreshToken = answer.value(u"refreshToken"_s).toString();
    // The new tokens and the company they belong to are stored before the database
    // moves, together or not at all: the next start must never read one company's
    // tokens with the other's slug (it would pull the first one's rows into the other
    // one's file).
    try {
        co_await TokenStore::storeSwitch(accessToken, refreshToken, slug);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw CompanySwitchException(tText(u"auto.switch_failed_store"_s));
    // Every way out below that leaves the old company open puts its tokens back.
    const auto undoTokens = []() -> QCoro::Task<> {
        if (!co_await TokenStore::unstoreSwitch())
            qWarning("company switch: the session's own tokens could not be put back");
    };

    // The other company's own file, chosen as a start-up with its session would choose.
    const DbScope scope(dbScopeInputs().server, slug);
    AppDatabase& db = databaseProvider();
    DbOpenPlan plan;
    try {
        plan = co_await AppDatabase::defaultPlan();
        plan.path = QDir(QFileInfo(plan.path).absolutePath()).filePath(scope.fileName());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qWarning("company switch: the other company's database cannot be prepared");
        co_await undoTokens();
        throw CompanySwitchException(tText(u"auto.switch_failed_short"_s));
    }
    AppDatabase::CompanyFileSwitch moved;
    try {
        moved = co_await db.switchToCompanyFile(plan, scope.fileName());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            qWarning().noquote() << u"company switch: the database could not move: "_s + QString::fromUtf8(e.what());
        }
        co_await undoTokens();
        throw CompanySwitchException(tText(u"auto.switch_failed_short"_s));
    }
    if (moved.unsent > 0) {
        co_await undoTokens();
        throw CompanySwitchException(tText(u"auto.company_switch_aborted_pending"_s, {{u"count"_s, moved.unsent}}));
    }

    // From here the new company is the session's.
    TokenStore::commitSwitch(accessToken, refreshToken, slug);
    // Only now does the current scope name the new company: carts, held sales and the
    // scope-keyed caches that react to the new file read it, and must not file the old
    // company's answers under it (or fetch them again with the old tokens).
    db.announceCompanyFile(moved);
    // The switch has happened; a profile that cannot be fetched now is fetched at the
    // next start (reporting a failure here would leave the user believing the old
    // company is still the signed-in one).
    // The old company's grant never carries over: without a list of its own in the
    // answer every check is denied until "/auth/me" answers for the new company.
    try {
        if (const auto profile = SessionProfile::fromAuthBody(answer)) {
            co_await SessionProfileStore::save(*profile);
        } else {
            co_await SessionProfileStore::restrictUntilRefreshed();
            co_await SessionProfileStore::refresh();
        }
    } catch (...) {
        qWarning("company switch: the new company's profile could not be loaded");
    }

    renewSyncService();
    controller.releaseRuns();
    held.restarted = true;
    // Runs on after the screen has closed; its outcome shows in the sync status.
    syncTheNewCompany();
}

} // namespace brovan
