#pragma once

#include "core/database/db_executor.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace brovan {

// An open asynchronous transaction. It holds the database worker from its BEGIN to its
// end: work submitted through it runs inside the transaction, in order; other work
// waits until it ends. Made by DbExecutor::transactionAsync.
class DbTransaction final : public DbExecutor {
public:
    struct Queue;

    void submit(DbJob job) override;

    // Submits the holding work to the executor; the transaction begins when it runs.
    static std::shared_ptr<DbTransaction> begin(DbExecutor& executor);
    // Commits (or rolls back) and gives the outcome; a failed commit is rolled back.
    QCoro::Task<void> finish(bool commit);

    explicit DbTransaction(std::shared_ptr<Queue> queue) : m_queue(std::move(queue)) { }

private:
    std::shared_ptr<Queue> m_queue;
};

template <class F>
auto DbExecutor::transactionAsync(F fn) -> std::invoke_result_t<F, DbTransaction&>
{
    using TaskT = std::invoke_result_t<F, DbTransaction&>;
    using T = typename TaskT::value_type;
    auto held = DbTransaction::begin(*this);
    std::exception_ptr error;
    std::optional<detail::Stored<T>> result;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await fn(*held);
            result.emplace();
        } else {
            result.emplace(co_await fn(*held));
        }
    } catch (...) {
        error = std::current_exception();
    }
    co_await held->finish(!error);
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*result);
}

} // namespace brovan
