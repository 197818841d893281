#pragma once

// Shared by the database tests: a fresh fake platform with its own documents directory,
// a database over it, and a way to drive a task to its end that keeps its exception
// (QCoro::waitFor does not come back from a task that throws).

#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "support/test_platform.h"

#include <QCoroTask>
#include <QDir>
#include <exception>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace brovan::test {

template <class T>
QCoro::Task<std::pair<std::optional<detail::Stored<T>>, std::exception_ptr>> capture(QCoro::Task<T> task)
{
    std::pair<std::optional<detail::Stored<T>>, std::exception_ptr> out;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out.first.emplace();
        } else {
            out.first.emplace(co_await std::move(task));
        }
    } catch (...) {
        out.second = std::current_exception();
    }
    co_return out;
}

// Runs the task; a failure fails the test and rethrows.
template <class T>
T await(QCoro::Task<T> task)
{
    auto [value, error] = QCoro::waitFor(capture(std::move(task)));
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// The message of the task's failure, or nothing when it succeeded.
template <class T>
std::optional<QString> failureOf(QCoro::Task<T> task)
{
    auto [value, error] = QCoro::waitFor(capture(std::move(task)));
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("?");
}

class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform = std::make_unique<TestPlatform>();
        QDir().mkpath(documents());
        setDbScopeInputsSource([this] { return DbScopeInputs{server, tenant}; });
    }
    void TearDown() override
    {
        db.reset();
        setDbScopeInputsSource({});
        platform.reset();
    }
    QString documents() const { return platform->directories().documents(); }
    AppDatabase& open()
    {
        db = std::make_unique<AppDatabase>();
        await(db->ensureOpen());
        return *db;
    }
    QString scopedPath() const { return QDir(documents()).filePath(DbScope(server, tenant).fileName()); }

    QString server = QStringLiteral("https://erp.example.test/api");
    std::optional<QString> tenant = QStringLiteral("shop-one");
    std::unique_ptr<TestPlatform> platform;
    std::unique_ptr<AppDatabase> db;
};

} // namespace brovan::test
