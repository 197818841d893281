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

TEST_F(DocNumberTest, TheFirstNumberTakesTheClocksLastEightDigitsAndTheNextOnesCountOn)
{
    platform.clock->setMs(1736412345678LL);
    EXPECT_EQ(DocNumber::next(u"PO"_s), u"PO-XX-12345678"_s); // before init
    platform.preferences->setString(u"device_code"_s, u"K7"_s);
    DocNumber::init();
    platform.clock->setMs(1736499999999LL);
    EXPECT_EQ(DocNumber::next(u"INV"_s), u"INV-K7-12345679"_s);
    EXPECT_EQ(platform.preferences->getInt(u"doc_number_serial"_s), 12345679);
    // The count wraps after eight nines, keeping eight digits.
    platform.preferences->setInt(u"doc_number_serial"_s, 99999999);
    DocNumber::resetForTests();
    DocNumber::init();
    EXPECT_EQ(DocNumber::next(u"SO"_s), u"SO-K7-00000000"_s);
    EXPECT_EQ(DocNumber::next(u"SO"_s), u"SO-K7-00000001"_s);
}

// The old numbers came from the clock alone: the same digits came round every
// 100,000,000 ms, and after a restart with the clock behind the last number.
TEST_F(DocNumberTest, NoNumberRepeatsAcrossRestartsAClockSetBackOrTheSameDigitsComingRound)
{
    platform.preferences->setString(u"device_code"_s, u"K7"_s);
    DocNumber::init();
    const qint64 t0 = 1736412345678LL;
    QSet<QString> seen;
    const auto take = [&](qint64 ms, int n) {
        platform.clock->setMs(ms);
        for (int i = 0; i < n; ++i) {
            const QString number = DocNumber::next(u"INV"_s);
            EXPECT_TRUE(QRegularExpression(u"^INV-K7-[0-9]{8}$"_s).match(number).hasMatch()) << qPrintable(number);
            EXPECT_FALSE(seen.contains(number)) << qPrintable(number);
            seen.insert(number);
        }
    };
    take(t0, 1000); // all in one millisecond
    take(t0 - 60'000, 3); // the clock set back a minute
    DocNumber::resetForTests(); // a restart, the clock still behind the last number
    DocNumber::init();
    take(t0 + 500, 3);
    take(t0 + 100'000'000, 3); // the same eight digits as t0 come round
    DocNumber::resetForTests();
    DocNumber::init();
    take(t0 + 100'000'000, 3);
    EXPECT_EQ(seen.size(), 1012);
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
