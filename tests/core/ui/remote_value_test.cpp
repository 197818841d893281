#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/ui/remote_value.h"
#include "support/language_scope.h"
#include "support/spin_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QCoroTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace remote_value_test {

void spinMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A value that answers at once: it changes twice in one turn (loading, then ready).
RemoteValue* quickValue(QObject* parent, int* fetches)
{
    return new RemoteValue(
        [fetches]() -> QCoro::Task<QVariant> {
            ++*fetches;
            co_return QVariant(42);
        },
        parent);
}

// Waiting for a value ends once, whatever the value does afterwards: changes queued
// while the wait ends, a fetch again, the value gone.
TEST(RemoteValueSettled, EndsOnceWhateverTheValueDoesAfter)
{
    QObject owner;
    int fetches = 0;
    RemoteValue* v = quickValue(&owner, &fetches);
    int ended = 0;
    auto wait = [](RemoteValue* value, int* count) -> QCoro::Task<> {
        co_await remoteValueSettled(value);
        ++*count;
    };
    v->load();
    auto first = wait(v, &ended);
    v->invalidate();
    v->invalidate(); // more changes, queued behind the end of the wait
    spinMs(50);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(v->hasValue());

    // A wait on a value that goes away ends too.
    auto* slow = new RemoteValue(
        []() -> QCoro::Task<QVariant> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(150));
            co_return QVariant();
        },
        &owner);
    slow->load();
    int gone = 0;
    auto second = wait(slow, &gone);
    delete slow;
    spinMs(50);
    EXPECT_EQ(gone, 1);
    spinMs(200); // the fetch of the value gone ends and finds it gone

    // Settled already: no wait at all.
    int now = 0;
    auto third = wait(v, &now);
    EXPECT_EQ(now, 1);
}

// Dropping keys takes their values whether watched or not; a watcher of a dropped value
// that goes later does not count against the key's next value.
TEST(RemoteValueCacheDrop, DropsTheNamedKeysAndAStaleWatcherLeavesTheNextValueAlone)
{
    int fetches = 0;
    RemoteValueCache cache(RemoteValueCache::Keep::Kept, [&fetches](QString key) -> QCoro::Task<QVariant> {
        ++fetches;
        co_return QVariant(key);
    });
    auto stale = std::make_unique<QObject>();
    QObject other, fresh;
    cache.watch(u"a|x"_s, stale.get());
    cache.watch(u"a|y"_s, nullptr);
    cache.watch(u"b|x"_s, &other);
    spinMs(20);
    cache.dropWhere([](const QString& key) { return key.startsWith(u"a|"_s); });
    EXPECT_FALSE(cache.holds(u"a|x"_s));
    EXPECT_FALSE(cache.holds(u"a|y"_s));
    EXPECT_TRUE(cache.holds(u"b|x"_s));

    RemoteValue* next = cache.watch(u"a|x"_s, &fresh);
    spinMs(20);
    stale.reset();
    const int before = fetches;
    cache.invalidate(u"a|x"_s);
    EXPECT_TRUE(cache.holds(u"a|x"_s)) << "still watched: fetched again, not dropped";
    spinMs(20);
    EXPECT_EQ(fetches, before + 1);
    EXPECT_EQ(next->value().toString(), u"a|x"_s);
}

// A failed fetch's error is worded when read: after a switch of language it reads in the
// new language at once and the watchers are told; a text the server gave stays as it
// came, and a value fetched again after the failure no longer tells of switches.
TEST(RemoteValue, ItsErrorFollowsASwitchOfLanguage)
{
    const QString otherLanguage = Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s;
    QObject owner;
    bool fail = true;
    auto* offline = new RemoteValue(
        [&fail]() -> QCoro::Task<QVariant> {
            if (fail)
                throw ApiError(ApiError::Kind::ConnectionError, u"down"_s);
            co_return QVariant(7);
        },
        &owner);
    // No retry comes between the switches of this test.
    struct NoRetryMeanwhile {
        NoRetryMeanwhile() { RemoteValue::setRetryBaseForTests(60 * 1000); }
        ~NoRetryMeanwhile() { RemoteValue::setRetryBaseForTests(200); }
    } noRetry;
    int changes = 0;
    QObject::connect(offline, &RemoteValue::changed, &owner, [&changes] { ++changes; });
    offline->load();
    ASSERT_TRUE(spinUntil([&] { return offline->state() == RemoteValue::State::Failed; }));
    const QString before = offline->error();
    ASSERT_FALSE(before.isEmpty());
    {
        const int told = changes;
        test::LanguageScope other(otherLanguage);
        EXPECT_GT(changes, told);
        EXPECT_NE(offline->error().toStdString(), before.toStdString());
    }
    EXPECT_EQ(offline->error().toStdString(), before.toStdString());

    fail = false;
    offline->invalidate();
    ASSERT_TRUE(spinUntil([&] { return offline->state() == RemoteValue::State::Ready; }));
    {
        const int told = changes;
        test::LanguageScope other(otherLanguage);
        EXPECT_EQ(changes, told) << "no error shows: nothing to tell";
    }

    // The server's own words are no key of ours: they stay as they came.
    auto* closed = new RemoteValue(
        []() -> QCoro::Task<QVariant> {
            throw std::runtime_error("Store closed for the day");
            co_return QVariant();
        },
        &owner);
    closed->load();
    ASSERT_TRUE(spinUntil([&] { return closed->state() == RemoteValue::State::Failed; }));
    test::LanguageScope other(otherLanguage);
    EXPECT_EQ(closed->error(), u"Store closed for the day"_s);
}

} // namespace remote_value_test
} // namespace brovan::test
