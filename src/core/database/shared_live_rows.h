#pragma once

#include "core/database/live_query.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace brovan {

// A watched table delivered as one shared list, as a screen follows it: the rows of the
// last delivery (none before the first), whether the query still runs, and the error of
// its last run. Each delivery is a new list, never changed once delivered, so a holder
// may keep it (`sharedRows`) in place of a copy. The owner makes the query and tells its
// own signals what each change means.
template <class Row>
class SharedLiveRows {
public:
    using Live = LiveQuery<std::shared_ptr<const std::vector<Row>>>;

    SharedLiveRows() = default;
    // The query's connections hold this holder: it stays where its owner made it.
    SharedLiveRows(const SharedLiveRows&) = delete;
    SharedLiveRows& operator=(const SharedLiveRows&) = delete;

    bool loading() const { return m_loading; }
    const QString& error() const { return m_error; }
    bool isReady() const { return m_live && m_live->isReady(); }
    const std::vector<Row>& rows() const
    {
        static const std::vector<Row> none;
        return m_live && m_live->value() ? *m_live->value() : none;
    }
    std::shared_ptr<const std::vector<Row>> sharedRows() const { return m_live ? m_live->value() : nullptr; }

    // Drops the running query, then follows the one `watch` makes (owned by `owner`):
    // loading as `loading` says until it answers; `delivered` runs after each new list,
    // `failed` after a failed run.
    template <class Watch, class Delivered, class Failed>
    void follow(QObject* owner, bool loading, Watch watch, Delivered delivered, Failed failed)
    {
        delete m_live;
        m_loading = loading;
        m_error.clear();
        m_live = watch();
        QObject::connect(m_live, &LiveQueryBase::changed, owner, [this, delivered] {
            m_loading = false;
            m_error.clear();
            delivered();
        });
        QObject::connect(m_live, &LiveQueryBase::errorChanged, owner, [this, failed] {
            m_loading = false;
            m_error = m_live->error();
            failed();
        });
    }

private:
    Live* m_live = nullptr;
    bool m_loading = true;
    QString m_error;
};

} // namespace brovan
