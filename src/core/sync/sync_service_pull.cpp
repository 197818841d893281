/*
 * Brings the server's state onto this device: a run works through the change log, then fetches the
 * stock levels and the settings, and last removes what the server no longer holds. The steps are
 * coroutines sharing m_db and m_api, and a ScopeTicket taken before their first wait tells them
 * afterwards whether the session they began in still stands. A failure in the change log, the
 * stock or the settings ends the run and becomes one message, while a failed removal is dropped.
 */
#include "core/sync/sync_service.h"

#include "core/database/app_database.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/sync/apply/change_applier_registry.h"
#include "core/sync/pull/change_log_sync.h"
#include "core/sync/pull/settings_pull.h"
#include "core/sync/pull/stock_level_pull.h"
#include "core/sync/push/sync_helpers.h"
#include "core/database/scope_ticket.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QCoro::Task<SyncResult> SyncService::pullFromServer()
{
    ScopeTicket guard{this};
    const bool online = co_await isOnline();
    if (!online)
        co_return offlineResult();
    SyncResult result;
    std::exception_ptr error;
    try {
        ChangeLogSync changeLog(m_db, m_api, changeApplierRegistry(*this));
        // The hook may be called long after this line, so it holds its own copy of the ticket and
        // tests it before touching the service through the captured pointer. It returns nothing:
        // how the push went does not reach the pull.
        changeLog.setBeforeReset([this, guard]() -> QCoro::Task<void> {
            if (!guard)
                co_return;
            auto pushing = pushEverything();
            co_await std::move(pushing);
        });
        auto pulling = changeLog.run();
        const ChangeLogSync::Outcome outcome = co_await std::move(pulling);
        // Has to come before the tests of the ticket below, which decide whether the later steps
        // run and whether the result is reported at all.
        if (outcome.reset)
            guard.adoptOwnReset();
        result.count = outcome.count;
        result.parked = outcome.parked;
        result.dropped = outcome.dropped;
        result.setAside = outcome.setAside;
        if (guard) {
            auto stock = pullStockLevels();
            co_await std::move(stock);
        }
        if (guard) {
            auto settings = pullSettings();
            co_await std::move(settings);
        }
    } catch (...) {
        // Kept rather than worded here, so the ticket is tested first: an error out of an ended
        // session gives an empty result, not a message.
        error = std::current_exception();
    }
    // A pull whose session or database ended on its way has nothing to report to the
    // session that followed.
    if (!guard)
        co_return SyncResult{};
    if (error) {
        const QString reason = formatError(error);
        // The counts gathered so far are not reported: with 12 changes applied and the settings
        // request then failing, the result carries zeros and the message, and the removals wait
        // for another pull.
        co_return SyncResult{0, 0, Localization::instance().t(u"auto.sync"_s) + u": "_s + reason};
    }
    if (guard) {
        // What the server deleted is removed on a best-effort basis: its failure never
        // spoils a pull that brought the changes home.
        try {
            auto reconcile = reconcileServerDeletions();
            co_await std::move(reconcile);
        } catch (...) {
        }
    }
    co_return result;
}

QCoro::Task<void> SyncService::pullStockLevels()
{
    // Asked before the request too: with every product held back, nothing is fetched.
    auto held = m_db.run([](DbConnection& c) { return !StockLevelPull::heldProducts(c).has_value(); });
    const ScopeTicket session{this};
    if (co_await std::move(held))
        co_return;
    session.check(); // the service may be gone with its file while the database read
    auto get = m_api.getData(u"/inventory/products/stock-levels"_s);
    const ApiResponse response = co_await std::move(get);
    // Checked again because the request was a second wait: an answer that comes after a switch
    // must not be written.
    session.check();
    auto levels = StockLevelPull::levelsFrom(response.body);
    auto write = m_db.run([levels = std::move(levels)](DbConnection& c) { return StockLevelPull::apply(c, levels); });
    co_await std::move(write);
}

QCoro::Task<void> SyncService::pullSettings()
{
    const ScopeTicket session{this};
    auto get = m_api.getData(u"/settings"_s);
    const ApiResponse response = co_await std::move(get);
    session.check();
    const auto settings = SettingsPull::settingsOf(response.body);
    // An answer without readable settings leaves the stored ones alone and is no error, so the
    // pull goes on.
    if (!settings)
        co_return;
    auto columns = SettingsPull::columnsFrom(*settings);
    auto write = m_db.run([columns = std::move(columns)](DbConnection& c) { return SettingsPull::apply(c, columns); });
    co_await std::move(write);
}

// Rethrows the stored exception to regain its type, so the pointer must not be null. The status is
// looked at first, then a timeout, then the server's own description.
QString SyncService::formatError(const std::exception_ptr& error)
{
    auto& l10n = Localization::instance();
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        // An error without a status becomes 0, matches no case and is worded by its kind or
        // description below.
        switch (e.status().value_or(0)) {
        case 503:
            return l10n.t(u"auto.server_temporarily_down_503"_s);
        case 500:
            return l10n.t(u"auto.server_error_500"_s);
        case 404:
            return l10n.t(u"auto.not_found_on_server_404"_s);
        case 401:
            return l10n.t(u"auto.unauthorized_access_401"_s);
        default:
            break;
        }
        if (e.kind() == ApiError::Kind::ConnectionTimeout || e.kind() == ApiError::Kind::ReceiveTimeout)
            return l10n.t(u"auto.connection_timeout"_s);
        if (!e.description().isEmpty())
            return e.description();
        return l10n.t(u"auto.network_error"_s);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return l10n.t(u"auto.network_error"_s);
}

} // namespace brovan
