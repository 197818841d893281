#include "features/notifications/data/notification_repository.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/sync/apply/json_coerce.h"

#include <QJsonArray>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

AppNotification AppNotification::fromJson(const QJsonObject& o)
{
    AppNotification n;
    // An absent or null id stays empty (not the text "null"): such a notice cannot be
    // marked read.
    n.id = jsonTextForm(o.value(u"id"_s)).value_or(QString());
    n.type = jsonTextForm(o.value(u"type"_s)).value_or(u"system"_s);
    n.title = jsonTextForm(o.value(u"title"_s)).value_or(QString());
    n.message = jsonTextForm(o.value(u"message"_s));
    n.isRead = o.value(u"isRead"_s).isBool() && o.value(u"isRead"_s).toBool();
    // A time without an offset is the company's wall time, as every server time is read:
    // the machine's zone would age a notice by the difference between the two.
    n.createdAt = coerceDate(o.value(u"createdAt"_s));
    return n;
}

QList<AppNotification> NotificationRepository::readFeed(const QJsonValue& answer)
{
    QList<AppNotification> out;
    if (!answer.isObject())
        return out;
    const QJsonValue items = answer.toObject().value(u"items"_s);
    if (items.isUndefined() || items.isNull())
        return out;
    if (!items.isArray())
        throw keyedText<NotificationException>(u"notifications.bad_feed"_s);
    for (const QJsonValue& v : items.toArray())
        if (v.isObject())
            out << AppNotification::fromJson(v.toObject());
    return out;
}

QCoro::Task<QList<AppNotification>> NotificationRepository::fetchFeed()
{
    QUrlQuery q;
    q.addQueryItem(u"limit"_s, u"30"_s);
    const ApiResponse r = co_await m_client.getData(u"/notifications/feed"_s, q);
    co_return readFeed(ApiClient::unwrap(r));
}

QCoro::Task<> NotificationRepository::markRead(QString id)
{
    if (id.trimmed().isEmpty())
        throw keyedText<NotificationException>(u"notifications.no_id"_s);
    co_await m_client.postData(u"/notifications/"_s + pathSegment(id) + u"/read"_s, QJsonObject());
}

QCoro::Task<> NotificationRepository::markAllRead()
{
    co_await m_client.postData(u"/notifications/read-all"_s, QJsonObject());
}

QCoro::Task<> NotificationRepository::triggerOverdue()
{
    co_await m_client.postData(u"/notifications/trigger/overdue-check"_s, QJsonObject());
}

QCoro::Task<> NotificationRepository::triggerLowStock()
{
    co_await m_client.postData(u"/notifications/trigger/low-stock-check"_s, QJsonObject());
}

} // namespace brovan
