/*
 * Writes the product import template to a temporary folder and reads it back as raw bytes, so the
 * byte order mark, the line endings and the exact Bengali code points are checked before any
 * decoding can hide them. The quoting rule is tested on its own strings, and a path that can't be
 * opened must end in an exception.
 */
#include "features/inventory/data/product_import_template.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

TEST(ProductImportTemplateTest, FileHoldsBomHeaderAndOneSampleWithLineFeeds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"products.csv"_s);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x')); // replaced whole, not overwritten in part
    }
    ProductImportTemplate::writeProductTemplateFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBFname,sku,"));
    // One line feed ends the header and one ends the sample.
    EXPECT_EQ(bytes.count('\n'), 2);
    EXPECT_EQ(bytes.count('\r'), 0);
    EXPECT_TRUE(bytes.endsWith('\n'));
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    // Twelve commas make thirteen columns. The count ignores quotes, so a quoted comma in the
    // sample would break it.
    EXPECT_EQ(lines[0].count(','), 12);
    EXPECT_EQ(lines[1].count(','), 12);
    // The DA + nukta pair, never the precomposed RRA.
    const QString sample = QString::fromUtf8(lines[1]);
    EXPECT_TRUE(sample.startsWith(u"\u09AA\u09AA\u09B2\u09BF\u09A8 \u0995\u09BE\u09AA\u09A1\u09BC,FAB-001,"_s));
    EXPECT_FALSE(sample.contains(QChar(0x09DC)));
}

TEST(ProductImportTemplateTest, QuotingRule)
{
    EXPECT_EQ(ProductImportTemplate::quote(u"a,b"_s), u"\"a,b\""_s);
    EXPECT_EQ(ProductImportTemplate::quote(u"say \"hi\""_s), u"\"say \"\"hi\"\"\""_s);
    EXPECT_EQ(ProductImportTemplate::quote(u"two\nlines"_s), u"\"two\nlines\""_s);
    // Only a comma, a quote or a line feed brings quotes here; a lone carriage return, a semicolon
    // or outer blanks pass unchanged.
    EXPECT_EQ(ProductImportTemplate::quote(u"cr\ronly"_s), u"cr\ronly"_s);
    EXPECT_EQ(ProductImportTemplate::quote(u" a;b "_s), u" a;b "_s);
}

TEST(ProductImportTemplateTest, UnwritablePathReachesTheCaller)
{
    EXPECT_THROW(ProductImportTemplate::writeProductTemplateFile(u"/nonexistent-dir/x/products.csv"_s), std::runtime_error);
}

} // namespace
} // namespace brovan
