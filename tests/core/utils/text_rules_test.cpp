#include "core/utils/debounced_stream.h"
#include "core/utils/payment_terms.h"
#include "core/utils/search_text.h"
#include "support/spin_until.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;
using namespace std::string_view_literals;

namespace {

struct TermCase {
    const char* input;
    const char* token; // nullptr: none
};
class PaymentTerms : public ::testing::TestWithParam<TermCase> { };
TEST_P(PaymentTerms, ReadsLooseInput)
{
    const auto got = paymentTermsToServer(QString::fromUtf8(GetParam().input));
    if (GetParam().token)
        EXPECT_EQ(got, QString::fromLatin1(GetParam().token)) << GetParam().input;
    else
        EXPECT_FALSE(got.has_value()) << GetParam().input;
}
INSTANTIATE_TEST_SUITE_P(Cases, PaymentTerms,
    ::testing::Values(TermCase{"Net 30 days", "net30"}, TermCase{"NET30", "net30"}, TermCase{"net-15", "net15"},
        TermCase{"net_60", "net60"}, TermCase{"Net 30", "net30"}, TermCase{"  Immediate ", "immediate"},
        TermCase{"30 days", nullptr}, TermCase{"", nullptr}, TermCase{"   ", nullptr}, TermCase{"net 45", nullptr}));

TEST(PaymentTermsLabels, LabelsThroughTheToken)
{
    EXPECT_EQ(paymentTermsToLabel(u"net 60"_s), u"Net 60 days"_s);
    EXPECT_EQ(paymentTermsToLabel(u"immediate"_s), u"Immediate"_s);
    EXPECT_FALSE(paymentTermsToLabel(std::nullopt).has_value());
    EXPECT_FALSE(paymentTermsToLabel(u"soon"_s).has_value());
    EXPECT_EQ(paymentTermLabels(), (QStringList{u"Immediate"_s, u"Net 15 days"_s, u"Net 30 days"_s, u"Net 60 days"_s}));
}

TEST(NormText, FoldsCaseBlanksNuktaAndJoiners)
{
    EXPECT_EQ(normText(u" Hello\t  World "_s), u"hello world"_s);
    EXPECT_EQ(normText(std::nullopt), u""_s);
    EXPECT_EQ(normText(u""_s), u""_s);
    // য + nukta equals the precomposed য়; the same for ড় and ঢ়.
    const QString decomposed = u"ন\u09AF\u09BC\u09A1\u09BC\u09A2\u09BC"_s;
    const QString composed = u"ন\u09DF\u09DC\u09DD"_s;
    EXPECT_EQ(normText(decomposed), normText(composed));
    EXPECT_EQ(normText(decomposed), composed);
    // A zero-width joiner inside a conjunct disappears, so does a non-joiner.
    EXPECT_EQ(normText(u"র\u200D\u09CDয"_s), u"র\u09CDয"_s);
    EXPECT_EQ(normText(u"a\u200Cb"_s), u"ab"_s);
    // The nukta after another letter stays.
    EXPECT_EQ(normText(u"ক\u09BC"_s), u"ক\u09BC"_s);
}

// Texts of ASCII and Bengali are folded in place, any other by the general fold: both
// give the same form, appended after what the buffer held.
TEST(NormText, TheInPlaceFoldMatchesTheGeneralOne)
{
    const struct {
        QString text, folded;
    } cases[] = {
        {u"  Soap\t\t12 "_s, u"soap 12"_s},
        {u"চাল  ডাল"_s, u"চাল ডাল"_s},
        {u"\u200C ডাল\u09A1\u09BC"_s, u"ডাল\u09DC"_s},
        {u"RICE কাপ\u09A1\u09BC "_s, u"rice কাপ\u09DC"_s},
        {u"\u09A1\u200C\u09BC"_s, u"\u09A1\u09BC"_s}, // a joiner between them: not composed
        {u"Ünïcode ÇASE"_s, u"ünïcode çase"_s},
        {u"a\u00A0 b"_s, u"a b"_s}, // a blank beyond ASCII
        {u" \u200D "_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(normText(c.text), c.folded);
        QString out = u"k:"_s;
        appendNormText(out, c.text);
        EXPECT_EQ(out, u"k:"_s + c.folded);
    }
}

// Every pair of ASCII and Bengali characters and joiners, with a third after it (a blank,
// a capital, a nukta, a joiner): the in-place fold gives what the general fold gives. A
// leading no-break space sends a text through the general fold and is trimmed by it, so
// it leaves the fold of the rest unchanged.
TEST(NormText, EveryAsciiAndBengaliPairFoldsAsTheGeneralFoldDoes)
{
    QList<char16_t> letters;
    for (char16_t c = 0; c < 0x80; ++c)
        letters << c;
    for (char16_t c = 0x0980; c < 0x0A00; ++c)
        letters << c;
    letters << 0x200C << 0x200D;
    const char16_t thirds[] = {u' ', u'Q', 0x09BC, 0x200D};
    int mismatches = 0;
    for (char16_t a : letters)
        for (char16_t b : letters)
            for (char16_t c : thirds) {
                const QChar chars[] = {QChar(a), QChar(b), QChar(c)};
                const QString text(chars, 3);
                const QString general = normText(u"\u00A0"_s + text);
                QString out = u"k:"_s;
                appendNormText(out, text);
                if (out != u"k:"_s + general && ++mismatches <= 5)
                    ADD_FAILURE() << std::hex << int(a) << ' ' << int(b) << ' ' << int(c) << ": "
                                  << out.toStdString() << " against " << general.toStdString();
                // The same fold on the UTF-8 bytes.
                const QByteArray bytes = text.toUtf8();
                const QByteArray expected = "k:" + general.toUtf8();
                std::string utf8 = "k:";
                appendNormText(utf8, std::string_view(bytes.constData(), size_t(bytes.size())));
                if (utf8 != std::string(expected.constData(), size_t(expected.size())) && ++mismatches <= 5)
                    ADD_FAILURE() << "UTF-8 " << std::hex << int(a) << ' ' << int(b) << ' ' << int(c) << ": " << utf8
                                  << " against " << expected.toStdString();
            }
    EXPECT_EQ(mismatches, 0);
    // Digits of both kinds, vowel signs, a virama and an other script's letters beside them.
    EXPECT_EQ(normText(u"Rice ৫ KG 5 কেজি"_s), u"rice ৫ kg 5 কেজি"_s);
    EXPECT_EQ(normText(u"ক্ষীর МОЛОКО"_s), u"ক্ষীর молоко"_s);
    EXPECT_EQ(normText(u"\u200C"_s), u""_s);
}

// The byte form is the same fold: what the product search keeps as UTF-8 compares with
// what normText gives, for ASCII (its own path) and the rest.
TEST(NormText, TheUtf8FoldIsNormTextByteForByte)
{
    const QString cases[] = {u""_s, u"   "_s, u" Hello\t  World "_s, u"A\r\nB\vC\fD"_s, u"RICE-MINIKET-25KG"_s,
        u"a\x1f b"_s, u"কাপ\u09A1\u09BC  সুতি "_s, u"র\u200D\u09CDযাব"_s, u"Ünïcode ÇASE"_s, u"\u00A0x\u00A0"_s,
        u"x\u200Cy\u200D"_s, u"Mix কাপড় ABC"_s};
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray bytes = text.toUtf8();
        const QByteArray expected = normText(text).toUtf8();
        EXPECT_EQ(normTextUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))),
            std::string(expected.constData(), size_t(expected.size())));
    }
    std::string out = "k:";
    appendNormText(out, " A  b ");
    EXPECT_EQ(out, "k:a b");
    // Bytes that are not UTF-8 (a cut or broken sequence, a lone continuation byte, a
    // sequence beyond the Bengali block) fold as normText reads them.
    for (const std::string_view bytes : {"\xE0\xA6"sv, "\xE0\xA6\x41 B"sv, "x\xA6y"sv, "\xE0\xA8\x95 \xE0\xA6\x95"sv,
             "\xE0\xA6\xA1\xE0\xA6"sv, "\xE2\x80 A"sv, "\xE2\x80\x8B"sv, "\xE0\xA6\xA1\xE0\xA6\xBC\xFF"sv}) {
        SCOPED_TRACE(std::string(bytes));
        const QByteArray expected = normText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))).toUtf8();
        EXPECT_EQ(normTextUtf8(bytes), std::string(expected.constData(), size_t(expected.size())));
    }
}

// The lowered texts of an index kept one after another: each is what toLower makes of it,
// whatever the script (U+0130 lowers to two code units), and nothing before it moves.
TEST(AppendLower, EachTextComesOutAsToLowerMakesIt)
{
    const QString cases[] = {u""_s, u"PUR-0042"_s, u"pur-0107"_s, u"মেঘনা এজেন্সি"_s, u"\u0130STANBUL"_s, u"ÄBC Ünï"_s,
        u"МОЛОКО 5"_s, u"A\u200Cb"_s, u"চাল MINIKET ২৫ KG"_s, u"চা ÄB"_s, u"\u09FFZ\u0A00Y"_s};
    QString out = u"k:"_s;
    QString expected = out;
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        appendLower(out, text);
        expected += text.toLower();
        EXPECT_EQ(out, expected);
    }
}

class Debounce : public ::testing::Test {
protected:
    DebouncedStream stream;
    QSignalSpy delivered{&stream, &DebouncedStream::delivered};
    QSignalSpy finished{&stream, &DebouncedStream::finished};
};

TEST_F(Debounce, BurstGivesOneEventCarryingTheLastValue)
{
    QElapsedTimer clock;
    for (int i = 1; i <= 5; ++i) {
        stream.push(i);
        if (i < 5)
            QTest::qWait(100);
    }
    clock.start();
    ASSERT_TRUE(delivered.wait(30000));
    const auto quiet = clock.elapsed();
    EXPECT_GE(quiet, 350);
    EXPECT_LE(quiet, 900);
    QTest::qWait(500);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.at(0).at(0).toInt(), 5);
}

TEST_F(Debounce, EndDeliversThePendingEventAtOnceAndCloses)
{
    stream.push(u"last"_s);
    QTest::qWait(100);
    stream.end();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.at(0).at(0).toString(), u"last"_s);
    EXPECT_EQ(finished.size(), 1);
    stream.push(u"after"_s);
    QTest::qWait(500);
    EXPECT_EQ(delivered.size(), 1);
}

TEST_F(Debounce, SpacedEventsAllArriveAndErrorsPassAtOnce)
{
    QSignalSpy failed(&stream, &DebouncedStream::failed);
    // Each is pushed once the one before it has arrived: a fixed pause a little longer
    // than the quiet time could end, on a busy machine, before the event loop had
    // delivered, and the next push would then join the pending one.
    for (int i = 0; i < 3; ++i) {
        stream.push(i);
        test::spinUntil([&] { return delivered.size() > i; });
    }
    EXPECT_EQ(delivered.size(), 3);
    stream.fail(u"boom"_s);
    EXPECT_EQ(failed.size(), 1);
}

TEST_F(Debounce, CancelStopsAPendingEvent)
{
    stream.push(1);
    stream.cancel();
    QTest::qWait(500);
    EXPECT_EQ(delivered.size(), 0);
}

} // namespace
