#pragma once

// Shared by the tests of the session: runs coroutines to the end (QCoro::waitFor never
// returns when a task throws), and a fixture with the fake platform, the loopback
// server and every session holder back to a fresh process.

#include "core/access/access_control_provider.h"
#include "core/access/session_profile_store.h"
#include "core/auth/token_store.h"
#include "core/network/api_client.h"
#include "core/network/api_config.h"
#include "support/spin_until.h"
#include "support/test_platform.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <exception>
#include <gtest/gtest.h>
#include <optional>

namespace brovan::test {

template<typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    template<typename E>
    std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
    bool ok() const { return !error; }
};

struct Done { };

template<typename T>
QCoro::Task<Outcome<T>> captureTask(QCoro::Task<T> task)
{
    Outcome<T> o;
    try {
        o.value = co_await std::move(task);
    } catch (...) {
        o.error = std::current_exception();
    }
    co_return o;
}

inline QCoro::Task<Outcome<Done>> captureVoid(QCoro::Task<> task)
{
    Outcome<Done> o;
    try {
        co_await std::move(task);
        o.value = Done{};
    } catch (...) {
        o.error = std::current_exception();
    }
    co_return o;
}

template<typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(captureTask(std::move(task)));
}

inline Outcome<Done> run(QCoro::Task<> task)
{
    return QCoro::waitFor(captureVoid(std::move(task)));
}

// Runs the event loop for a while (fire-and-forget work finishes meanwhile).
inline void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class SessionTest : public ::testing::Test {
protected:
    SessionTest()
    {
        ApiConfig::setServerUrl(server.baseUrl());
        reset();
    }
    ~SessionTest() override
    {
        spin(20);
        reset();
    }
    static void reset()
    {
        ApiClient::resetForTests();
        TokenStore::resetForTests();
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
    }

    // Signs in directly in memory and in the fake secure storage.
    void signIn(const QString& access = QStringLiteral("acc-1"), const QString& refresh = QStringLiteral("ref-1"),
        const QString& tenant = QStringLiteral("shop-a"))
    {
        run(TokenStore::save(access, QStringLiteral("a@b.co"), QStringLiteral("Rahim"), refresh, tenant));
    }

    TestPlatform platform;
    TestServer server;
};

} // namespace brovan::test
