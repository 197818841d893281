/*
 * Checks that among instances sharing a name and directory the first to acquire becomes primary,
 * and that later ones are refused and make it emit restoreRequested. All instances live in this
 * one process, so the primary gets its signal while the spy's wait runs the event loop.
 */
#include "platform/single_instance.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {
QString uniqueName()
{
    // A fresh UUID for each test keeps its instances from meeting those of another test or of a
    // parallel run.
    return u"BrovanTest-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
}
} // namespace

TEST(SingleInstance, SecondStartAsksTheFirstToRestore)
{
    QTemporaryDir dir;
    const QString name = uniqueName();
    SingleInstance first(name, dir.path());
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(first.isPrimary());
    QSignalSpy restored(&first, &SingleInstance::restoreRequested);

    SingleInstance second(name, dir.path());
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(second.isPrimary());
    // The wait counts only a signal emitted while it runs, so the request must arrive after
    // acquire() has returned. The 20 seconds are a limit, not a delay: it returns at the first
    // signal.
    EXPECT_TRUE(restored.wait(20000));
    EXPECT_EQ(restored.count(), 1);

    // A third start does the same; the first instance stays the one.
    SingleInstance third(name, dir.path());
    EXPECT_FALSE(third.acquire());
    EXPECT_TRUE(restored.wait(20000));
}

TEST(SingleInstance, TheNextStartTakesOverWhenTheFirstHasEnded)
{
    QTemporaryDir dir;
    const QString name = uniqueName();
    {
        SingleInstance first(name, dir.path());
        ASSERT_TRUE(first.acquire());
    }
    SingleInstance next(name, dir.path());
    EXPECT_TRUE(next.acquire());
}

TEST(SingleInstance, AStaleSocketFileDoesNotBlockTheFirstStart)
{
    QTemporaryDir dir;
    const QString name = uniqueName();
    // A server socket left behind by a crash: listening again must replace it.
    {
        QLocalServer leftover;
        leftover.listen(name);
    }
    SingleInstance first(name, dir.path());
    ASSERT_TRUE(first.acquire());
    QSignalSpy restored(&first, &SingleInstance::restoreRequested);
    SingleInstance second(name, dir.path());
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(restored.wait(20000));
}
