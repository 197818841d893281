// Desktop notifications: nothing before initialisation, one number per notification.
#include "core/notifications/desktop_toast.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

TEST(DesktopToastTest, NothingIsShownBeforeInit)
{
    test::TestPlatform platform;
    DesktopToast::resetForTests();
    EXPECT_EQ(QCoro::waitFor(DesktopToast::show(u"t"_s, u"b"_s)), -1);
    EXPECT_TRUE(platform.notifier->shown.isEmpty());
}

TEST(DesktopToastTest, EveryNotificationHasItsOwnNumber)
{
    test::TestPlatform platform;
    DesktopToast::resetForTests();
    QCoro::waitFor(DesktopToast::init());
    QCoro::waitFor(DesktopToast::init()); // a second shell initialises again: no reset
    const int first = QCoro::waitFor(DesktopToast::show(u"নতুন ভার্সন"_s, u"1.5.0"_s));
    const int second = QCoro::waitFor(DesktopToast::show(u"নতুন ভার্সন"_s, u"1.6.0"_s));
    EXPECT_GE(first, 0);
    EXPECT_NE(first, second);
    ASSERT_EQ(platform.notifier->shown.size(), 2);
    EXPECT_EQ(platform.notifier->shown[1].second, u"1.6.0"_s);
}

TEST(DesktopToastTest, AFailingNotifierIsIgnored)
{
    test::TestPlatform platform;
    DesktopToast::resetForTests();
    platform.notifier->succeed = false;
    QCoro::waitFor(DesktopToast::init());
    EXPECT_GE(QCoro::waitFor(DesktopToast::show(u"t"_s, u"b"_s)), 0);
}
