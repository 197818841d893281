/*
 * Carries a coroutine's continuation back to the thread that awaited, and wraps single SQL
 * statements as jobs. An awaiter takes its thread's context before submitting; resumeOn later
 * posts the continuation there.
 */
#include "core/database/db_executor.h"

#include <QMetaObject>
#include <QThread>

namespace brovan {

namespace detail {
QObject* resumeContext()
{
    // One per thread that awaits database work; lives as long as the thread.
    thread_local QObject* context = nullptr;
    if (!context) {
        context = new QObject();
        QObject::connect(QThread::currentThread(), &QThread::finished, context, &QObject::deleteLater);
    }
    return context;
}

void resumeOn(QObject* context, std::coroutine_handle<> h)
{
    // Queued even on the context's own thread: a job that fails during submission must not resume
    // the coroutine before await_suspend has returned. The awaiting thread needs a running event
    // loop.
    QMetaObject::invokeMethod(context, [h] { h.resume(); }, Qt::QueuedConnection);
}
} // namespace detail

QCoro::Task<int> DbExecutor::execute(QString sql, QVariantList args)
{
    return run([sql = std::move(sql), args = std::move(args)](DbConnection& c) { return c.execute(sql, args); });
}

QCoro::Task<std::vector<SqlRow>> DbExecutor::query(QString sql, QVariantList args)
{
    return run([sql = std::move(sql), args = std::move(args)](DbConnection& c) { return c.query(sql, args); });
}

QCoro::Task<QVariant> DbExecutor::scalar(QString sql, QVariantList args)
{
    return run([sql = std::move(sql), args = std::move(args)](DbConnection& c) { return c.scalar(sql, args); });
}

} // namespace brovan
