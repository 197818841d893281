#pragma once

#include <QCoroTask>

#include "core/network/keyed_failure.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brovan {

class ApiClient;

// One notice of the server's feed for the signed-in user.
struct AppNotification {
    QString id; // the id's text form; empty when the notice has none
    QString type;
    QString title;
    std::optional<QString> message;
    bool isRead = false;
    std::optional<QDateTime> createdAt;

    static AppNotification fromJson(const QJsonObject& o);
};

// Thrown when the feed answer has the wrong shape, or a notice without an id is to be
// marked read; made from a key (keyedText), it is worded whenever it is read.
class NotificationException : public KeyedFailure {
public:
    using KeyedFailure::KeyedFailure;
};

// The feed is online only: nothing of it is stored here, nothing goes through the
// outbox. Every POST sends an empty object and does not read the answer.
class NotificationRepository {
public:
    explicit NotificationRepository(ApiClient& client) : m_client(client) { }

    QCoro::Task<QList<AppNotification>> fetchFeed();
    // Refuses a notice without an id: it would name no notice in the path.
    QCoro::Task<> markRead(QString id);
    QCoro::Task<> markAllRead();
    QCoro::Task<> triggerOverdue();
    QCoro::Task<> triggerLowStock();

    // The notices of one feed answer (already unwrapped); throws for "items" that is
    // present but no list.
    static QList<AppNotification> readFeed(const QJsonValue& answer);

private:
    ApiClient& m_client;
};

} // namespace brovan
