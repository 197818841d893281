/*
 * Keeps one job running on the executor for as long as a transaction is open, and feeds it work
 * through a shared queue. begin() submits that job, which opens the level and then blocks on the
 * queue. submit() adds jobs to it, and finish() adds an end item that commits or rolls back and
 * lets the worker go. The queue is first in, first out, so work submitted before finish() runs
 * before the end.
 */
#include "core/database/db_transaction.h"

namespace brovan {

struct DbTransaction::Queue {
    struct Item {
        DbJob job;
        bool end = false;
        bool commit = false;
        std::function<void(std::exception_ptr)> done;
    };
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Item> items;
    std::exception_ptr failed; // the database could not be opened
    bool finished = false;

    void push(Item item)
    {
        {
            std::lock_guard lock(mutex);
            if (!failed && !finished) {
                // Accepted even before the holding job has started; the items wait here until it
                // takes them.
                items.push_back(std::move(item));
                ready.notify_one();
                return;
            }
        }
        // Nothing holds the worker any more: answer at once.
        std::exception_ptr e = failed;
        if (item.end)
            item.done(e);
        else if (item.job.fail)
            item.job.fail(e ? e : std::make_exception_ptr(DatabaseError(DatabaseError::Kind::Closed,
                QStringLiteral("the transaction has ended"))));
    }
    Item take()
    {
        std::unique_lock lock(mutex);
        ready.wait(lock, [this] { return !items.empty(); });
        Item i = std::move(items.front());
        items.pop_front();
        return i;
    }
    void fail(std::exception_ptr e)
    {
        // Swapped out under the lock but answered after it is released: a callback that pushes
        // again would otherwise block on this same mutex.
        std::deque<Item> pending;
        {
            std::lock_guard lock(mutex);
            failed = e;
            pending.swap(items);
        }
        for (auto& i : pending) {
            if (i.end)
                i.done(e);
            else
                i.job.fail(e);
        }
    }
};

void DbTransaction::submit(DbJob job)
{
    m_queue->push(Queue::Item{std::move(job)});
}

std::shared_ptr<DbTransaction> DbTransaction::begin(DbExecutor& executor)
{
    auto q = std::make_shared<Queue>();
    executor.submit(DbJob{
        [q](DbConnection& c) {
            std::exception_ptr beginError;
            try {
                c.beginLevel();
            } catch (...) {
                // A failed begin does not leave the loop: each job taken is failed with this error
                // until the end item arrives, which reports it too.
                beginError = std::current_exception();
            }
            for (;;) {
                Queue::Item item = q->take();
                if (item.end) {
                    std::exception_ptr e = beginError;
                    // Without a level begun there is none to end.
                    if (!beginError) {
                        try {
                            c.endLevel(item.commit);
                        } catch (...) {
                            e = std::current_exception();
                        }
                    }
                    {
                        // Set before done() runs, so a job submitted from then on is refused with
                        // Closed instead of waiting in a queue nobody reads.
                        std::lock_guard lock(q->mutex);
                        q->finished = true;
                    }
                    item.done(e);
                    return;
                }
                if (beginError)
                    item.job.fail(beginError);
                else
                    item.job.run(c);
            }
        },
        [q](std::exception_ptr e) { q->fail(e); }});
    return std::make_shared<DbTransaction>(q);
}

namespace {
struct FinishAwaiter {
    std::shared_ptr<DbTransaction::Queue> queue;
    bool commit;
    std::exception_ptr error;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        // Taken here, while still on the awaiting side, because done() may run on the worker.
        QObject* ctx = detail::resumeContext();
        DbTransaction::Queue::Item item;
        item.end = true;
        item.commit = commit;
        item.done = [this, h, ctx](std::exception_ptr e) {
            error = e;
            detail::resumeOn(ctx, h);
        };
        // Must stay the last step: the coroutine may resume, and this awaiter be gone, before
        // push() returns.
        queue->push(std::move(item));
    }
    void await_resume()
    {
        if (error)
            std::rethrow_exception(error);
    }
};
} // namespace

QCoro::Task<void> DbTransaction::finish(bool commit)
{
    co_await FinishAwaiter{m_queue, commit, nullptr};
}

} // namespace brovan
