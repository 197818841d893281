/*
 * Checks Code128 from several sides: its symbols must read back as the value, number what the
 * table says, and take no more modules than libzint's symbol for the same text. Each table case
 * passes the result of encode through decode, then compares it with libzint by turning both
 * symbols into rows of dark and light modules. Separate tests cover the values that are refused
 * and the geometry that layout gives the bars and the text under them.
 */
#include "core/export/code128.h"

#include <QString>
#include <gtest/gtest.h>
#include <zint.h>

#include <memory>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace code128_test {

// Reads symbol values back into text the way a scanner does (start, sets, shifts,
// pairs), checking the modulo-103 check character on the way. Empty on any fault.
std::optional<QString> decode(const QList<int>& s)
{
    // The size is tested first because last() and first() need a list that is not empty. 106 is
    // the stop.
    if (s.size() < 3 || s.last() != 106)
        return std::nullopt;
    // The start counts once and each data symbol is weighted by its position from 1; check and
    // stop stay out of the sum. For "42" the symbols are 105, 42, 44, 106: 105 + 1 * 42 = 147, and
    // 147 % 103 = 44.
    int sum = s.first();
    for (qsizetype i = 1; i + 2 < s.size(); ++i)
        sum += s.at(i) * int(i);
    if (sum % 103 != s.at(s.size() - 2))
        return std::nullopt;
    char set = s.first() == 103 ? 'A' : s.first() == 104 ? 'B' : s.first() == 105 ? 'C' : 0;
    if (!set)
        return std::nullopt;
    QString out;
    bool shifted = false;
    for (qsizetype i = 1; i + 2 < s.size(); ++i) {
        const int v = s.at(i);
        // A shift swaps A and B for one symbol only, so the flag is cleared as soon as it is used
        // and `set` itself stays as it was.
        const char now = shifted ? (set == 'A' ? 'B' : 'A') : set;
        shifted = false;
        if (now == 'C') {
            // In set C the values below 100 are digit pairs, padded so that 7 reads as "07". This
            // branch comes before the tests below because 98 and 99 are plain pairs here, not a
            // shift or a switch.
            if (v < 100)
                out += QString::number(v).rightJustified(2, u'0');
            else if (v == 100)
                set = 'B';
            else if (v == 101)
                set = 'A';
            else
                return std::nullopt;
            continue;
        }
        if (v < 96) {
            // Set A holds blank to underscore in 0 to 63 and the control characters from 64 on, so
            // a tab is 73 - 64 = 9. Set B runs straight on from the blank, up to 95 + 32 = 127,
            // DEL.
            out += QChar(now == 'A' ? (v < 64 ? v + 32 : v - 64) : v + 32);
        } else if (v == 98) {
            shifted = true;
        } else if (v == 99) {
            set = 'C';
        } else if (v == (now == 'A' ? 100 : 101)) {
            // The switch to the other letter set has a different value in each: 100 leaves A, 101
            // leaves B. The same number in the wrong set falls through to the refusal.
            set = now == 'A' ? 'B' : 'A';
        } else {
            return std::nullopt; // FNC characters: never written here
        }
    }
    return out;
}

// The modules of libzint's own Code 128 for the same data (none when it refuses it).
std::optional<std::vector<bool>> zintModules(const QString& value)
{
    // The deleter frees the symbol on the early return as well.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> sym(ZBarcode_Create(), ZBarcode_Delete);
    sym->symbology = BARCODE_CODE128;
    sym->input_mode = DATA_MODE;
    const QByteArray data = value.toLatin1();
    // Results below ZINT_ERROR are warnings, which still leave a symbol to compare.
    if (ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) >= ZINT_ERROR)
        return std::nullopt;
    std::vector<bool> modules;
    for (int x = 0; x < sym->width; ++x)
        modules.push_back((sym->encoded_data[0][x >> 3] >> (x & 7)) & 1);
    return modules;
}

// Spreads the bar and space widths into single modules, starting dark: widths 2, 1, 1 become dark,
// dark, light, dark. Quiet zones are not part of the row, as they are not part of libzint's.
std::vector<bool> ourModules(const QList<int>& symbols)
{
    std::vector<bool> modules;
    bool dark = true;
    for (int w : Code128::widths(symbols)) {
        modules.insert(modules.end(), size_t(w), dark);
        dark = !dark;
    }
    return modules;
}

struct Code128Case {
    const char* what;
    QString value;
    // "12345" takes 7: start C, the pairs 12 and 34, the switch to B, the digit 5, check and stop.
    int symbols; // start, data, check and stop: the shortest possible symbol
    bool zintAgrees; // libzint picks the same symbol (else only its length is compared)
};

class Code128Table : public ::testing::TestWithParam<Code128Case> { };

TEST_P(Code128Table, ShortestSymbolThatReadsBack)
{
    const Code128Case& c = GetParam();
    ASSERT_TRUE(Code128::isValid(c.value)) << c.what;
    const auto symbols = Code128::encode(c.value);
    // The optional is dereferenced from here on, so a refusal has to end the case.
    ASSERT_TRUE(symbols) << c.what;
    EXPECT_EQ(symbols->size(), c.symbols) << c.what;
    EXPECT_EQ(decode(*symbols), c.value) << c.what;
    for (int v : *symbols)
        ASSERT_TRUE(v >= 0 && v <= 106) << c.what;
    // Every pattern is 11 modules wide, the stop 13.
    EXPECT_EQ(Code128::totalModules(*symbols), 11 * int(symbols->size()) + 2 + 2 * Code128::quietModules) << c.what;

    if (const auto zint = zintModules(c.value)) {
        const std::vector<bool> ours = ourModules(*symbols);
        EXPECT_LE(ours.size(), zint->size()) << c.what << ": libzint found a shorter symbol";
        if (c.zintAgrees)
            EXPECT_EQ(ours, *zint) << c.what;
    } else {
        // Only a long value may be refused by libzint; a short one would mean the comparison above
        // was silently skipped.
        EXPECT_GT(c.value.size(), 100) << c.what << ": libzint refused a short value";
    }
}

QString repeatText(const QString& unit, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

// The cases are named by index because a test name may hold only letters, digits and underscores,
// which the descriptions do not keep to. The counts show where a switch pays: "AB12CD" costs 9
// symbols in B, while going to C and back for one pair would cost 10.
INSTANTIATE_TEST_SUITE_P(Values, Code128Table,
    ::testing::Values(Code128Case{"one letter", u"A"_s, 4, false},
        Code128Case{"one digit", u"7"_s, 4, false},
        Code128Case{"two digits pair up", u"42"_s, 4, true},
        Code128Case{"EAN-13 digits: six pairs, then the odd one in B", u"2010007919007"_s, 11, false},
        Code128Case{"even run of digits", u"1234567890"_s, 8, true},
        Code128Case{"odd run of digits", u"12345"_s, 7, false},
        Code128Case{"lower case", u"abc"_s, 6, true},
        Code128Case{"four digits at the end switch to C", u"RIC-0001"_s, 10, false},
        Code128Case{"two digits in letters stay in B", u"AB12CD"_s, 9, false},
        Code128Case{"digits inside letters switch to C", u"ab12345678cd"_s, 13, true},
        Code128Case{"control characters start in A", u"\tA\r"_s, 6, false},
        Code128Case{"one control character in B is a shift", u"a\tb"_s, 7, false},
        Code128Case{"lower case in A is a shift", u"\t\ta\t"_s, 8, false},
        Code128Case{"DEL is in B", u"x\x7F"_s, 5, false},
        Code128Case{"1,000 digits", repeatText(u"0"_s, 1000), 503, false},
        Code128Case{"1,000 mixed characters", repeatText(u"Ab1"_s, 333) + u"Z"_s, 1003, false}),
    [](const ::testing::TestParamInfo<Code128Case>& info) { return "case" + std::to_string(info.index); });

// The limit is inclusive: 1000 characters pass and 1001 do not. For text outside the set, encode
// gives no value and layout an empty list.
TEST(Code128Refusals, EmptyTooLongAndOutsideTheSet)
{
    EXPECT_EQ(Code128::check(QString()), Code128::Refusal::Empty);
    EXPECT_EQ(Code128::check(repeatText(u"1"_s, 1001)), Code128::Refusal::TooLong);
    EXPECT_EQ(Code128::check(repeatText(u"1"_s, 1000)), Code128::Refusal::None);
    EXPECT_EQ(Code128::check(u"চাল-01"_s), Code128::Refusal::OutsideSet);
    EXPECT_EQ(Code128::check(u"caf\u00E9"_s), Code128::Refusal::OutsideSet); // Latin-1 needs FNC4: no escapes
    EXPECT_FALSE(Code128::encode(u"চাল"_s));
    EXPECT_TRUE(Code128::layout(u"চাল"_s, QRectF(0, 0, 140, 40), true, 9).isEmpty());
}

TEST(Code128Layout, BarsFillTheBoxInsideQuietZonesWithTheTextBelow)
{
    const QRectF box(10, 20, 286, 50);
    const auto elements = Code128::layout(u"AB12\t"_s, box, true, 9);
    ASSERT_FALSE(elements.isEmpty());
    const auto symbols = *Code128::encode(u"AB12\t"_s);
    // The module width comes from the whole symbol with both quiet zones, so the bars scale to the
    // box. "AB12" with a tab fits set A in 8 symbols, which is 8 * 11 + 2 = 90 modules besides the
    // quiet zones.
    const double module = box.width() / Code128::totalModules(symbols);
    const Code128Element& first = elements.first();
    EXPECT_TRUE(first.dark);
    EXPECT_DOUBLE_EQ(first.rect.left(), box.left() + Code128::quietModules * module);
    // The text takes 9 of the box's height of 50 and leaves 41 to the bars.
    EXPECT_DOUBLE_EQ(first.rect.height(), 41);
    const Code128Element& text = elements.last();
    ASSERT_TRUE(text.isText);
    EXPECT_EQ(text.text, u"AB12 "_s); // control characters show as blanks
    EXPECT_DOUBLE_EQ(text.rect.top(), box.top() + 41);
    EXPECT_DOUBLE_EQ(text.rect.height(), 9);
    // The text is the last element, so the last bar stands just before it. Spaces are elements
    // too, which is why the loop below can expect dark at even indexes.
    const Code128Element& lastBar = elements.at(elements.size() - 2);
    EXPECT_NEAR(lastBar.rect.right(), box.right() - Code128::quietModules * module, 1e-9);
    // Bars and spaces alternate, dark first and last.
    for (qsizetype i = 0; i + 1 < elements.size(); ++i)
        EXPECT_EQ(elements.at(i).dark, i % 2 == 0);
    EXPECT_TRUE(lastBar.dark);
}

} // namespace code128_test
} // namespace brovan
