#pragma once

// One table row far taller than a page, written by a document writer: it must go on over
// the pages after it, none of it lost, twice or below the page's foot.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

#include "support/pdf_readback.h"

namespace brovan::test {

struct TallRowCase {
    // Writes the document whose long row holds `longText`.
    std::function<QByteArray(const QString& longText)> write;
    QChar prefix;   // of the long text's words
    int words = 0;  // enough for the row to outgrow a page
    double foot = 0; // where the table ends, in points from the page's top
    QString header;  // a column title every page with the row repeats; empty: none
    QStringList once; // the other rows' texts and the long row's figures
};

inline void expectTallRowGoesOn(const TallRowCase& c)
{
    const QStringList text = letterWords(c.prefix, c.words);
    const WordSpread spread = wordSpread(c.write(text.join(u' ')), text, c.foot, c.header);
    ASSERT_GE(spread.pages, 3);
    EXPECT_EQ(spread.belowFoot, QStringList{}) << "these stand below the table's foot";
    EXPECT_TRUE(spread.headerOnEach) << "the row goes on under the table's header";
    EXPECT_GE(spread.pagesWithText, 2);
    for (const QString& w : text)
        EXPECT_EQ(spread.seen.value(w), 1) << w.toStdString();
    for (const QString& w : c.once)
        EXPECT_EQ(spread.seen.value(w), 1) << w.toStdString();
}

} // namespace brovan::test
