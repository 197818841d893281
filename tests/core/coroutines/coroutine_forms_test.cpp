// Coroutine forms that g++ 12 compiles wrongly (values destroyed twice, frames
// corrupted). The program is built with a compiler that passes every one of these; they
// stay as tests so that a change of compiler cannot bring the faults back unnoticed.
// Each form counts the live instances of a tracked type: a double destruction leaves the
// count below zero, a leak above it.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

struct Tracked {
    static inline int live = 0;
    int value = 0;
    explicit Tracked(int v = 0) : value(v) { ++live; }
    Tracked(const Tracked& o) : value(o.value) { ++live; }
    Tracked(Tracked&& o) noexcept : value(o.value) { ++live; }
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) = default;
    ~Tracked() { --live; }
};

struct TrackedError : std::runtime_error {
    Tracked payload{1};
    TrackedError() : std::runtime_error("tracked") {}
};

// Every awaited task really suspends, so the rest of each form runs on resumption, as it
// does behind a network reply or the database worker.
QCoro::Task<> tick() { co_await QCoro::sleepFor(1ms); }

template<typename F>
QCoro::Task<int> callLater(F f)
{
    co_await tick();
    co_return f();
}

QCoro::Task<int> takeLater(Tracked t)
{
    co_await tick();
    co_return t.value;
}

QCoro::Task<int> functionLater(std::function<int()> f)
{
    co_await tick();
    co_return f();
}

QCoro::Task<int> throwLater()
{
    co_await tick();
    throw TrackedError();
    co_return 0;
}

QCoro::Task<int> lambdaCapturedInsideAwait()
{
    Tracked t{7};
    const int r = co_await callLater([t] { return t.value; });
    co_return r;
}

QCoro::Task<int> conditionalTemporaryInsideAwait(bool fresh)
{
    Tracked other{3};
    const int r = co_await takeLater(fresh ? Tracked(5) : other);
    co_return r;
}

QCoro::Task<int> takeListLater(QList<Tracked> list)
{
    co_await tick();
    co_return list.front().value + list.back().value;
}

// A braced list argument, as a QJsonObject{{...}} argument is: g++ 12 refuses a list of
// two elements here outright ("array used as initializer").
QCoro::Task<int> bracedListInsideAwait()
{
    const int r = co_await takeListLater(QList<Tracked>{Tracked{6}, Tracked{1}});
    co_return r;
}

QCoro::Task<int> returnInsideHandler()
{
    std::optional<Tracked> fresh;
    Tracked before{1};
    try {
        fresh.emplace(co_await throwLater());
    } catch (const TrackedError& e) {
        co_return e.payload.value + before.value;
    }
    co_return -1;
}

QCoro::Task<int> functionParameter()
{
    Tracked t{4};
    const int r = co_await functionLater([t] { return t.value; });
    co_return r;
}

QCoro::Task<int> wrapperOfThrowingTask(Tracked t)
{
    co_return co_await throwLater() + t.value;
}

QCoro::Task<int> throwThroughWrapper()
{
    int r = 0;
    try {
        r = co_await wrapperOfThrowingTask(Tracked{2});
    } catch (const TrackedError& e) {
        r = 10 + e.payload.value;
    }
    co_return r;
}

struct Form {
    const char* id;
    const char* name;
    std::function<QCoro::Task<int>()> start;
    int expected;
};

void PrintTo(const Form& form, std::ostream* os)
{
    *os << form.name;
}

class CoroutineForms : public ::testing::TestWithParam<Form> {};

TEST_P(CoroutineForms, RunToTheirResultAndDestroyEachValueOnce)
{
    Tracked::live = 0;
    const Form& form = GetParam();
    const int result = QCoro::waitFor(form.start());
    EXPECT_EQ(result, form.expected) << form.name;
    EXPECT_EQ(Tracked::live, 0) << form.name << ": values destroyed "
                                << (Tracked::live < 0 ? "more often than made" : "fewer times than made");
}

INSTANTIATE_TEST_SUITE_P(
    Compiler, CoroutineForms,
    ::testing::Values(
        Form{"LambdaCapturedInsideAwait", "lambda with captures inside co_await", [] { return lambdaCapturedInsideAwait(); }, 7},
        Form{"ConditionalTemporary", "conditional temporary inside co_await", [] { return conditionalTemporaryInsideAwait(true); }, 5},
        Form{"ConditionalLvalue", "conditional lvalue branch inside co_await", [] { return conditionalTemporaryInsideAwait(false); }, 3},
        Form{"BracedList", "braced list argument inside co_await", [] { return bracedListInsideAwait(); }, 7},
        Form{"ReturnInsideHandler", "co_return inside a catch handler", [] { return returnInsideHandler(); }, 2},
        Form{"FunctionParameter", "std::function parameter", [] { return functionParameter(); }, 4},
        Form{"WrapperOfThrowingTask", "co_return co_await of a throwing task", [] { return throwThroughWrapper(); }, 11}),
    [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.id); });

} // namespace
