#include "core/utils/doc_number.h"
#include "support/test_platform.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

class DocNumberTest : public ::testing::Test {
protected:
    void SetUp() override { DocNumber::resetForTests(); }
    void TearDown() override { DocNumber::resetForTests(); }
    test::TestPlatform platform;
};

TEST_F(DocNumberTest, FreshInstallStoresACodeThatTheNextStartReuses)
{
    DocNumber::init();
    const auto stored = platform.preferences->getString(u"device_code"_s);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, DocNumber::deviceCode());
    EXPECT_TRUE(QRegularExpression(u"^[A-HJ-NP-Z2-9]{2}$"_s).match(*stored).hasMatch()) << qPrintable(*stored);
    DocNumber::resetForTests(); // a new process
    DocNumber::init();
    EXPECT_EQ(DocNumber::deviceCode(), *stored);
}

TEST_F(DocNumberTest, EmptyStoredCodeIsReplacedAndFailingStoreKeepsAMemoryCode)
{
    platform.preferences->setString(u"device_code"_s, u""_s);
    DocNumber::init();
    EXPECT_EQ(DocNumber::deviceCode().size(), 2);
    EXPECT_EQ(platform.preferences->getString(u"device_code"_s), DocNumber::deviceCode());

    DocNumber::resetForTests();
    platform.preferences->failReads = true;
    platform.preferences->failWrites = true;
    DocNumber::init();
    EXPECT_EQ(DocNumber::deviceCode().size(), 2);
}

TEST_F(DocNumberTest, NumberIsPrefixCodeAndLastEightDigitsOfTheTime)
{
    platform.clock->setMs(1736412345678LL);
    EXPECT_EQ(DocNumber::next(u"PO"_s), u"PO-XX-12345678"_s); // before init
    platform.preferences->setString(u"device_code"_s, u"K7"_s);
    DocNumber::init();
    platform.clock->setMs(1736499999999LL);
    EXPECT_EQ(DocNumber::next(u"INV"_s), u"INV-K7-99999999"_s);
}

TEST_F(DocNumberTest, CallsInTheSameMillisecondNeverRepeat)
{
    platform.clock->setMs(1736412345678LL);
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(DocNumber::next(u"INV"_s));
    EXPECT_EQ(seen.size(), 1000);
    // A clock that steps back (a time correction) does not repeat either.
    platform.clock->setMs(1736412345000LL);
    EXPECT_FALSE(seen.contains(DocNumber::next(u"INV"_s)));
}

TEST_F(DocNumberTest, RandomCodesUseTheAlphabetOnly)
{
    QSet<QChar> used;
    for (int i = 0; i < 2000; ++i)
        for (QChar c : DocNumber::randomCode())
            used.insert(c);
    for (QChar bad : {u'I', u'O', u'0', u'1'})
        EXPECT_FALSE(used.contains(bad));
    EXPECT_EQ(used.size(), 32);
}

} // namespace
