#include "core/database/live_query.h"

#include "core/database/app_database.h"
#include "core/database/db_executor.h"
#include "core/utils/exception_text.h"

#include <QMetaObject>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace detail {

QString describe(std::exception_ptr e)
{
    return exceptionText(e, u"database error"_s);
}

void runLiveQuery(DbConnection& c, const std::shared_ptr<LiveQueryCore>& core)
{
    core->dirty = false;
    if (!core->alive)
        return;
    c.takeReadTables();
    std::shared_ptr<void> result;
    QString error;
    try {
        result = core->run(c);
    } catch (...) {
        // Nothing may escape onto the worker's loop.
        error = describe(std::current_exception());
    }
    QSet<QString> tables = c.takeReadTables();
    // A failed run may have read nothing; the tables of the last good run still say
    // which writes should make it try again.
    if (!tables.isEmpty())
        core->tables = tables;
    handOver(core, std::move(result), std::move(tables), std::move(error));
}

void handOver(const std::shared_ptr<LiveQueryCore>& core, std::shared_ptr<void> result, QSet<QString> tables,
    QString error)
{
    {
        std::lock_guard lock(core->mutex);
        if (result)
            core->result = std::move(result); // an older undelivered result is dropped
        if (!tables.isEmpty())
            core->resultTables = std::move(tables);
        core->error = std::move(error);
        if (core->posted)
            return; // the delivery already on its way takes this outcome as well
        core->posted = true;
    }
    QMetaObject::invokeMethod(
        core->context,
        [core] {
            std::shared_ptr<void> r;
            QSet<QString> t;
            QString e;
            {
                std::lock_guard lock(core->mutex);
                core->posted = false;
                r = std::move(core->result);
                core->result.reset();
                t = std::exchange(core->resultTables, {});
                e = core->error;
            }
            if (core->alive)
                core->owner->finished(std::move(r), std::move(t), std::move(e));
        },
        Qt::QueuedConnection);
}

} // namespace detail

LiveQueryBase::LiveQueryBase(AppDatabase* db, QObject* parent)
    : QObject(parent), m_db(db), m_core(std::make_shared<detail::LiveQueryCore>())
{
    m_core->context = detail::resumeContext();
    m_core->owner = this;
}

LiveQueryBase::~LiveQueryBase()
{
    // The worker drops it from its list at its next look.
    m_core->alive = false;
}

void LiveQueryBase::start()
{
    m_core->run = runner();
    m_db->addLiveQuery(m_core);
}

void LiveQueryBase::refresh()
{
    auto core = m_core;
    m_db->submit(DbJob{[core](DbConnection& c) { detail::runLiveQuery(c, core); },
        [core](std::exception_ptr e) { detail::handOver(core, nullptr, {}, detail::describe(e)); }});
}

void LiveQueryBase::releaseLater(std::shared_ptr<void> spent) const
{
    m_db->releaseWhenIdle(std::move(spent));
}

void LiveQueryBase::finished(std::shared_ptr<void> result, QSet<QString> tables, QString error)
{
    if (!tables.isEmpty())
        m_tables = std::move(tables);
    if (error != m_error) {
        m_error = error;
        emit errorChanged();
    }
    if (result) {
        deliver(std::move(result));
        m_ready = true;
        emit changed();
    }
}

} // namespace brovan
