/*
 * Checks that reading a secret ends as found, absent or failed, and that a failure is not taken
 * for absence. The memory store is driven through its failure switches and its direct put and
 * peek, the keychain store against whatever the machine runs. QCoro::waitFor blocks until each
 * coroutine ends, so the steps run in order.
 */
#include "platform/platform.h"
#include "platform/secure_storage.h"

#include <QCoroTask>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

TEST(MemorySecureStorage, FoundAbsentAndFailedAreThreeOutcomes)
{
    MemorySecureStorage s;
    EXPECT_TRUE(QCoro::waitFor(s.write(u"access_token"_s, u"tok-1"_s)));
    auto found = QCoro::waitFor(s.read(u"access_token"_s));
    EXPECT_TRUE(found.found());
    EXPECT_EQ(found.value, u"tok-1"_s);

    auto absent = QCoro::waitFor(s.read(u"refresh_token"_s));
    EXPECT_EQ(absent.status, SecureRead::Status::NotFound);
    EXPECT_FALSE(absent.valueOrNone().has_value());

    // The mark goes by key, so it also covers the value put afterwards. The test never lifts it,
    // yet once the entry is removed the key must read as absent, not as failed.
    s.unreadableKeys << u"device_token"_s;
    s.put(u"device_token"_s, u"dev"_s);
    auto damaged = QCoro::waitFor(s.read(u"device_token"_s));
    EXPECT_TRUE(damaged.failed());
    EXPECT_TRUE(damaged.value.isEmpty()) << "a failed read never hands out a value";
    EXPECT_FALSE(damaged.error.contains(u"dev"_s));
    // Deleting the damaged entry makes it readable as absent again.
    EXPECT_TRUE(QCoro::waitFor(s.remove(u"device_token"_s)));
    EXPECT_EQ(QCoro::waitFor(s.read(u"device_token"_s)).status, SecureRead::Status::NotFound);
}

TEST(MemorySecureStorage, InjectedWriteAndRemoveFailuresKeepTheOldValue)
{
    MemorySecureStorage s;
    s.put(u"db_encryption_key"_s, u"k1"_s);
    s.failWrites = true;
    EXPECT_FALSE(QCoro::waitFor(s.write(u"db_encryption_key"_s, u"k2"_s)));
    s.failRemoves = true;
    EXPECT_FALSE(QCoro::waitFor(s.remove(u"db_encryption_key"_s)));
    EXPECT_EQ(s.peek(u"db_encryption_key"_s), u"k1"_s);
}

// The real credential store, where this machine runs one (a Secret Service on the
// session bus). Without one every call must fail cleanly, never fall back to a file.
TEST(KeychainSecureStorage, RoundTripOrCleanFailure)
{
    KeychainSecureStorage s(u"com.brovantech.business.desktop.test"_s);
    // The time in milliseconds keeps an entry left by an earlier run from being read as this
    // one's.
    const QString key = u"probe_%1"_s.arg(QDateTime::currentMSecsSinceEpoch());
    const bool wrote = QCoro::waitFor(s.write(key, u"secret-value"_s));
    if (!wrote) {
        auto r = QCoro::waitFor(s.read(key));
        // An absent entry and a failed read both pass here. The skip then ends the test, so the
        // steps below run only where the write succeeded.
        EXPECT_FALSE(r.found()) << "a store that refused the write must not hand the value back";
        GTEST_SKIP() << "no credential store is running on this machine (no Secret Service on the session bus)";
    }
    auto r = QCoro::waitFor(s.read(key));
    ASSERT_TRUE(r.found());
    EXPECT_EQ(r.value, u"secret-value"_s);
    EXPECT_TRUE(QCoro::waitFor(s.remove(key)));
    EXPECT_EQ(QCoro::waitFor(s.read(key)).status, SecureRead::Status::NotFound);
}
