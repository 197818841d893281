#include "core/database/live_query.h"

#include "core/database/app_database.h"
#include "core/database/db_executor.h"

#include <QMetaObject>

namespace brovan {

LiveQueryBase::LiveQueryBase(AppDatabase* db, QObject* parent)
    : QObject(parent), m_context(detail::resumeContext()), m_db(db)
{
    connect(db, &AppDatabase::tablesChanged, this, &LiveQueryBase::onTablesChanged);
}

LiveQueryBase::~LiveQueryBase()
{
    *m_alive = false;
}

void LiveQueryBase::refresh()
{
    if (m_running) {
        m_dirty = true;
        return;
    }
    m_running = true;
    auto run = runner();
    auto alive = m_alive;
    QObject* ctx = m_context;
    auto post = [ctx, alive, self = this](std::shared_ptr<void> result, QSet<QString> tables, QString error) {
        QMetaObject::invokeMethod(
            ctx,
            [alive, self, result = std::move(result), tables = std::move(tables), error = std::move(error)]() mutable {
                if (*alive)
                    self->finished(std::move(result), std::move(tables), std::move(error));
            },
            Qt::QueuedConnection);
    };
    m_db->submit(DbJob{
        [run, post](DbConnection& c) {
            c.takeReadTables();
            std::shared_ptr<void> result;
            QString error;
            try {
                result = run(c);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            post(std::move(result), c.takeReadTables(), std::move(error));
        },
        [post](std::exception_ptr e) {
            QString error;
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                error = QString::fromUtf8(ex.what());
            } catch (...) {
                error = QStringLiteral("database error");
            }
            post(nullptr, {}, error);
        }});
}

void LiveQueryBase::onTablesChanged(const QSet<QString>& tables)
{
    if (m_tables.intersects(tables))
        refresh();
}

void LiveQueryBase::finished(std::shared_ptr<void> result, QSet<QString> tables, QString error)
{
    m_running = false;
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
    if (m_dirty) {
        m_dirty = false;
        refresh();
    }
}

} // namespace brovan
