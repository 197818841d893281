// The code-to-text tables the status tones and label keys are read from: a code is
// matched whole and case as sent, the first entry wins, and anything else falls back.
#include "core/utils/code_text.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

TEST(CodeText, AnswersTheEntryOfTheCodeElseTheFallback)
{
    struct Case {
        QString code;
        QString want;
    };
    const Case cases[] = {
        {u"open"_s, u"warning"_s},
        {u"done"_s, u"success"_s},
        // The first entry that names a code wins over a later one.
        {u"twice"_s, u"first"_s},
        // Matched whole and as sent: no prefix, no other case, no trimming.
        {u"ope"_s, u"muted"_s},
        {u"Open"_s, u"muted"_s},
        {u" open"_s, u"muted"_s},
        {QString(), u"muted"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOfCode(c.code,
                      {{u"open", u"warning"}, {u"done", u"success"}, {u"twice", u"first"}, {u"twice", u"second"}},
                      u"muted"_s),
            c.want)
            << c.code.toStdString();
}

TEST(CodeText, FallsBackToAnEmptyTextUnlessToldOtherwise)
{
    EXPECT_TRUE(textOfCode(u"cash", {{u"bank", u"ui.bank"}}).isNull());
    EXPECT_TRUE(textOfCode(u"cash", {}).isNull());
    EXPECT_EQ(textOfCode(u"bank", {{u"bank", u"ui.bank"}}), u"ui.bank"_s);
}

} // namespace brovan::test
