#pragma once

#include <QCoroTask>

#include "core/ui/load_slot.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace brovan {

class NotificationRepository;

// The notifications screen's state: the feed fetched anew on every opening and after
// every change, marking one notice or all read (a failure is shown and the rows stay),
// and the two server checks.
class NotificationsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // id, type, title, message ("" when none), isRead, createdAt (invalid when none),
    // ago (the relative time's text).
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
public:
    explicit NotificationsController(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    QString error() const { return m_error.text(); }
    QVariantList items() const { return m_items; }

    // The relative time with the count as the named argument `count`.
    static QString agoText(const QDateTime& when, const QDateTime& now);

    Q_INVOKABLE void reload();
    // Acts on the notice whose id the row captured; a read notice is left alone.
    Q_INVOKABLE void markRead(const QString& id, bool isRead);
    Q_INVOKABLE void markAllRead();
    // "low_stock" or "overdue".
    Q_INVOKABLE void runCheck(const QString& kind);

signals:
    void changed();
    // A message for the snack bar: kind "success" or "error".
    void notice(const QString& text, const QString& kind);

private:
    QCoro::Task<> runReload();
    QCoro::Task<> runMarkRead(QString id);
    QCoro::Task<> runMarkAll();
    QCoro::Task<> runCheckTask(QString kind);
    // Sends one change to the server, then reads the feed again; a failure is shown in
    // the words of `failureKey` and the feed is left as it is. False when it failed.
    QCoro::Task<bool> sendAndReload(std::function<QCoro::Task<>(NotificationRepository&)> call, QString failureKey);

    bool m_loading = false;
    bool m_loaded = false;
    LoadError m_error; // worded when read: a switch of language tells `changed`
    QVariantList m_items;
    QDateTime m_readAt; // when the feed shown was read: what its relative times count from
    int m_generation = 0;
};

} // namespace brovan
