#pragma once

#include "core/attachments/attachment_item.h"
#include "core/ui/load_slot.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

namespace brovan {

// The lists of attachments per record (entity type, entity id): each loaded once and
// kept until an upload, a delete or a retry invalidates it, so reopening a record shows
// its list at once. Members are never dropped for want of a viewer. Emits `changed`
// with the key whenever a member starts loading or settles.
class AttachmentsListCache final : public QObject {
    Q_OBJECT
public:
    using Key = QPair<QString, QString>;
    struct Entry {
        bool loading = true;
        std::optional<QList<AttachmentItem>> items;
        LoadError error; // the failure when the load failed, worded when read
    };

    static AttachmentsListCache& instance();

    // The member for the key; starts a load when there is none yet.
    Entry get(const QString& entityType, const QString& entityId);
    void invalidate(const QString& entityType, const QString& entityId);
    int loads() const { return m_loads; } // requests started (tests)
    // Drops every member (a new session, another company, tests).
    void clear();

signals:
    void changed(const QString& entityType, const QString& entityId);

private:
    explicit AttachmentsListCache(QObject* parent = nullptr) : QObject(parent) { }
    void load(const Key& key, bool announceNow = true);

    QHash<Key, Entry> m_entries;
    QHash<Key, quint64> m_generation;
    quint64 m_next = 0;
    int m_loads = 0;
};

} // namespace brovan
