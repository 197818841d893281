/*
 * Holds the notification rows and their state for QML, and sends the user's changes to the server.
 * Each change goes through sendAndReload, which awaits one repository call and, if it did not
 * throw, starts a new read; runReload then swaps in the new rows. The public methods start these
 * coroutines without awaiting them, so failures become text inside them. A coroutine that touches
 * the object after a co_await checks a QPointer first, since the object may have been destroyed
 * meanwhile.
 */
#include "features/notifications/providers/notifications_controller.h"

#include "core/auth/token_store.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "features/notifications/data/notification_repository.h"
#include "platform/platform.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// Rethrows the exception to sort it by type, so e must hold one. The specific types stand before
// std::exception, since the first matching handler wins. Anything else gives an empty string, for
// which feedErrorText puts a general line.
QString notificationErrorText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const NotificationException& n) {
        return n.message();
    } catch (const ApiError& a) {
        return a.userMessage();
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return {};
    }
}

// The feed's failure as its line says it; worded when read.
QString feedErrorText(std::exception_ptr e)
{
    const QString said = notificationErrorText(e);
    return said.isEmpty() ? Localization::instance().t(u"auto.failed_to_load_notifications"_s) : said;
}
} // namespace

NotificationsController::NotificationsController(QObject* parent) : QObject(parent)
{
    // The relative times are words of the page's language: a switch rewords the feed
    // shown, as of the moment it was read.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        for (QVariant& v : m_items) {
            // toMap gives a copy, so the reworded map has to be assigned back to v or the list
            // would keep the old words.
            QVariantMap item = v.toMap();
            const QDateTime at = item.value(u"createdAt"_s).toDateTime();
            item.insert(u"ago"_s, at.isValid() ? agoText(at, m_readAt) : QString());
            v = item;
        }
        emit changed();
    });
    reload();
}

// Each unit is cut down, not rounded: 59 s is just now, 3599 s is 59 minutes, 47 hours is 1 day. A
// time ahead of now gives negative seconds and so also reads as just now.
QString NotificationsController::agoText(const QDateTime& when, const QDateTime& now)
{
    auto& l = Localization::instance();
    const qint64 secs = when.secsTo(now);
    if (secs < 60)
        return l.t(u"auto.just_now"_s);
    const qint64 mins = secs / 60;
    if (mins < 60)
        return l.t(u"auto.minutes_ago"_s, {{u"count"_s, mins}}); // a number: in the page's digits
    const qint64 hours = mins / 60;
    if (hours > 23)
        return l.t(u"auto.days_ago"_s, {{u"count"_s, hours / 24}});
    return l.t(u"auto.hours_ago"_s, {{u"count"_s, hours}});
}

void NotificationsController::reload() { runReload(); }

QCoro::Task<> NotificationsController::runReload()
{
    QPointer guard{this};
    // Numbers this read. If read 2 starts while read 1 waits, read 1 finds 1 != 2 on return and
    // leaves rows, error and the loading flag to read 2.
    const int generation = ++m_generation;
    m_loading = true;
    emit changed();
    QList<AppNotification> feed;
    // Kept as what happened: the line follows a switch of language while it shows.
    LoadError failure;
    try {
        // Signed out there is nobody's feed to ask for.
        if (TokenStore::accessToken().value_or(QString()).isEmpty())
            throw keyedText<NotificationException>(u"notifications.signed_out"_s);
        NotificationRepository repo(ApiClient::instance());
        feed = co_await repo.fetchFeed();
    } catch (...) {
        failure.setFailure(std::current_exception(), feedErrorText);
    }
    // The guard is tested first because m_generation may only be read while the object lives.
    if (!guard || generation != m_generation)
        co_return;
    m_loading = false;
    // Assigned on success too, which clears an earlier error. After a failure the old rows,
    // m_readAt and m_loaded stay.
    m_error = failure;
    if (failure.isEmpty()) {
        // One instant serves all rows and m_readAt, so a later language switch rewords the same
        // relative times.
        const QDateTime now = Platform::clock().now();
        QVariantList items;
        for (const AppNotification& n : feed)
            items << QVariantMap{{u"id"_s, n.id}, {u"type"_s, n.type}, {u"title"_s, n.title},
                {u"message"_s, n.message.value_or(QString())}, {u"isRead"_s, n.isRead},
                {u"createdAt"_s, n.createdAt ? QVariant(*n.createdAt) : QVariant()},
                {u"ago"_s, n.createdAt ? agoText(*n.createdAt, now) : QString()}};
        m_items = items;
        m_readAt = now;
        m_loaded = true;
    }
    emit changed();
}

void NotificationsController::markRead(const QString& id, bool isRead)
{
    if (isRead)
        return;
    runMarkRead(id);
}

// The id is taken by value because the caller's reference may be gone when the coroutine resumes.
QCoro::Task<> NotificationsController::runMarkRead(QString id)
{
    co_await sendAndReload([id](NotificationRepository& repo) { return repo.markRead(id); }, u"notifications.mark_failed"_s);
}

void NotificationsController::markAllRead() { runMarkAll(); }

QCoro::Task<> NotificationsController::runMarkAll()
{
    co_await sendAndReload([](NotificationRepository& repo) { return repo.markAllRead(); }, u"notifications.mark_failed"_s);
}

void NotificationsController::runCheck(const QString& kind) { runCheckTask(kind); }

QCoro::Task<> NotificationsController::runCheckTask(QString kind)
{
    QPointer guard{this};
    // A kind other than "overdue" runs the low-stock check.
    const bool ok = co_await sendAndReload(
        [kind](NotificationRepository& repo) { return kind == u"overdue" ? repo.triggerOverdue() : repo.triggerLowStock(); },
        u"auto.check_failed"_s);
    if (ok && guard)
        emit notice(Localization::instance().t(u"auto.check_completed"_s), u"success"_s);
}

QCoro::Task<bool> NotificationsController::sendAndReload(
    std::function<QCoro::Task<>(NotificationRepository&)> call, QString failureKey)
{
    QPointer guard{this};
    // A separate flag, since the text of a failure can be empty.
    bool failed = false;
    QString failure;
    try {
        NotificationRepository repo(ApiClient::instance());
        co_await call(repo);
    } catch (...) {
        failed = true;
        failure = notificationErrorText(std::current_exception());
    }
    if (!guard)
        co_return false;
    if (failed) {
        // The rows stay as they were, and the user is told why.
        emit notice(Localization::instance().t(failureKey, {{u"error"_s, failure}}), u"error"_s);
        co_return false;
    }
    // Not awaited, so true speaks only for the change itself. The new read also outdates one still
    // in flight, whose answer may predate the change.
    reload();
    co_return true;
}

} // namespace brovan
