#pragma once

#include "core/database/db_connection.h"
#include "core/database/db_job.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace brovan {

class DbTransaction;
class DbExecutor;

namespace detail {
// A QObject living on the calling thread, through which the worker resumes a coroutine
// on the thread that awaited.
QObject* resumeContext();
void resumeOn(QObject* context, std::coroutine_handle<> h);

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
class DbAwaiter {
public:
    DbAwaiter(DbExecutor* executor, std::function<T(DbConnection&)> fn)
        : m_executor(executor), m_fn(std::move(fn))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    T await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_result);
    }

private:
    DbExecutor* m_executor;
    std::function<T(DbConnection&)> m_fn;
    std::optional<Stored<T>> m_result;
    std::exception_ptr m_error;
};
} // namespace detail

// Where database work is handed in: the database object itself, or an open
// asynchronous transaction (work submitted through it joins the transaction). Work
// runs on the database worker in submission order; the awaiting coroutine resumes on
// its own thread.
class DbExecutor {
public:
    virtual ~DbExecutor() = default;
    virtual void submit(DbJob job) = 0;

    // Runs fn(DbConnection&) on the worker and gives its result.
    template <class F>
    auto run(F fn) -> QCoro::Task<std::invoke_result_t<F, DbConnection&>>
    {
        using T = std::invoke_result_t<F, DbConnection&>;
        co_return co_await detail::DbAwaiter<T>(this, std::function<T(DbConnection&)>(std::move(fn)));
    }

    // Runs fn(DbConnection&) as one transaction (a savepoint inside an open one); an
    // exception rolls it back and reaches the caller.
    template <class F>
    auto transaction(F fn) -> QCoro::Task<std::invoke_result_t<F, DbConnection&>>
    {
        return run([fn = std::move(fn)](DbConnection& c) mutable { return c.transaction(fn); });
    }

    // An asynchronous transaction: fn(DbTransaction&) is a coroutine whose database work,
    // submitted through the given transaction, forms one transaction. The worker is held
    // for it until it ends: other work waits. An exception rolls it back. Work submitted
    // to the database object itself while the transaction is open waits behind it, so
    // the body must use the transaction it is given.
    template <class F>
    auto transactionAsync(F fn) -> std::invoke_result_t<F, DbTransaction&>;

    // --- shorthands of single statements ---
    template <class C>
    QCoro::Task<qint64> insert(C record)
    {
        return run([record = std::move(record)](DbConnection& c) { return c.insert(record); });
    }
    template <class C>
    QCoro::Task<int> update(C record, QString where, QVariantList args = {})
    {
        return run([record = std::move(record), where = std::move(where), args = std::move(args)](
                       DbConnection& c) { return c.update(record, where, args); });
    }
    template <class T>
    QCoro::Task<std::vector<typename T::Row>> select(const T& table, QString tail = {}, QVariantList args = {})
    {
        return run([table = T(table), tail = std::move(tail), args = std::move(args)](
                       DbConnection& c) { return c.select(table, tail, args); });
    }
    template <class T>
    QCoro::Task<typename T::Row> selectOne(const T& table, QString tail = {}, QVariantList args = {})
    {
        return run([table = T(table), tail = std::move(tail), args = std::move(args)](
                       DbConnection& c) { return c.selectOne(table, tail, args); });
    }
    template <class T>
    QCoro::Task<std::optional<typename T::Row>> selectOneOrNull(
        const T& table, QString tail = {}, QVariantList args = {})
    {
        return run([table = T(table), tail = std::move(tail), args = std::move(args)](
                       DbConnection& c) { return c.selectOneOrNull(table, tail, args); });
    }
    template <class T>
    QCoro::Task<int> deleteWhere(const T& table, QString where = {}, QVariantList args = {})
    {
        return run([table = T(table), where = std::move(where), args = std::move(args)](
                       DbConnection& c) { return c.deleteWhere(table, where, args); });
    }
    QCoro::Task<int> execute(QString sql, QVariantList args = {});
    QCoro::Task<std::vector<SqlRow>> query(QString sql, QVariantList args = {});
    QCoro::Task<QVariant> scalar(QString sql, QVariantList args = {});
};

template <class T>
void detail::DbAwaiter<T>::await_suspend(std::coroutine_handle<> h)
{
    QObject* ctx = resumeContext();
    m_executor->submit(DbJob{
        [this, h, ctx](DbConnection& c) {
            try {
                if constexpr (std::is_void_v<T>) {
                    m_fn(c);
                    m_result.emplace();
                } else {
                    m_result.emplace(m_fn(c));
                }
            } catch (...) {
                m_error = std::current_exception();
            }
            resumeOn(ctx, h);
        },
        [this, h, ctx](std::exception_ptr e) {
            m_error = e;
            resumeOn(ctx, h);
        }});
}

} // namespace brovan
