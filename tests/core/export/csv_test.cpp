/*
 * Checks the two CSV writers, CsvBuilder and Csv, first field by field and then as whole
 * documents, since they agree on guarding formulas but not on blanks, non-finite numbers or the
 * end of the last record. It then follows parties and invoices through ListCsv into rows, and
 * those of the parties on into finished text. Last, a file from CsvBuilder goes through
 * LibreOffice and back, to show that a spreadsheet reads it as meant.
 */
#include "core/export/csv.h"
#include "core/export/list_csv.h"
#include "core/l10n/localization.h"
#include "support/office_csv.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

struct EscapeCase {
    // The type held decides the guard: the number -12.5 is written bare, while the text "-12.5"
    // gets an apostrophe.
    QVariant value;
    QString builder; // CsvBuilder::escape
    QString report;  // Csv::field
};
class CsvFields : public ::testing::TestWithParam<EscapeCase> { };

TEST_P(CsvFields, BothWritersQuoteAndGuardFormulas)
{
    EXPECT_EQ(CsvBuilder::escape(GetParam().value), GetParam().builder);
    EXPECT_EQ(Csv::field(GetParam().value), GetParam().report);
}

// Where the two columns differ, CsvBuilder quotes a field with an outer blank, no-break space or
// U+FEFF, and leaves NaN and infinity empty; Csv writes all of these as they are or by name. Whole
// doubles keep their ".0", integers do not.
INSTANTIATE_TEST_SUITE_P(Cases, CsvFields,
    ::testing::Values(EscapeCase{QVariant(), u""_s, u""_s}, EscapeCase{u"+8801711"_s, u"'+8801711"_s, u"'+8801711"_s},
        EscapeCase{u" name"_s, u"\" name\""_s, u" name"_s}, EscapeCase{u"=SUM(A1)"_s, u"'=SUM(A1)"_s, u"'=SUM(A1)"_s},
        EscapeCase{u"@cmd"_s, u"'@cmd"_s, u"'@cmd"_s},
        EscapeCase{u"\tx"_s, u"'\tx"_s, u"'\tx"_s},             // guarded, then no outer blank left
        EscapeCase{u"\rx"_s, u"\"'\rx\""_s, u"\"'\rx\""_s},     // guarded, then quoted for the CR
        EscapeCase{-12.5, u"-12.5"_s, u"-12.5"_s}, EscapeCase{u"-12.5"_s, u"'-12.5"_s, u"'-12.5"_s},
        EscapeCase{u"a \"b\", c"_s, u"\"a \"\"b\"\", c\""_s, u"\"a \"\"b\"\", c\""_s},
        EscapeCase{u"two\nlines"_s, u"\"two\nlines\""_s, u"\"two\nlines\""_s}, EscapeCase{1500.0, u"1500.0"_s, u"1500.0"_s},
        EscapeCase{0.0, u"0.0"_s, u"0.0"_s}, EscapeCase{7.5, u"7.5"_s, u"7.5"_s}, EscapeCase{1e21, u"1e+21"_s, u"1e+21"_s},
        EscapeCase{42, u"42"_s, u"42"_s}, EscapeCase{qQNaN(), u""_s, u"NaN"_s}, EscapeCase{qInf(), u""_s, u"Infinity"_s},
        EscapeCase{u"trail\u00A0"_s, u"\"trail\u00A0\""_s, u"trail\u00A0"_s}, EscapeCase{u"\uFEFFx"_s, u"\"\uFEFFx\""_s, u"\uFEFFx"_s},
        EscapeCase{u"দোকান"_s, u"দোকান"_s, u"দোকান"_s}));

TEST(CsvDocuments, RecordEndsDiffer)
{
    const QByteArray empty = CsvBuilder::encode({u"Name"_s, u"Phone"_s}, {});
    EXPECT_EQ(empty, QByteArray("\xEF\xBB\xBFName,Phone\r\n"));
    // CsvBuilder ends every record with CR LF, so the empty second row still leaves a line end of
    // its own. Csv puts line ends only between records.
    const QByteArray two = CsvBuilder::encode({u"a"_s}, {{1}, {}});
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, and the "a" is one.
    EXPECT_EQ(two, QByteArray("\xEF\xBB\xBF" "a\r\n1\r\n\r\n"));
    EXPECT_EQ(Csv::document({{u"x"_s, 1}}), u"x,1"_s);
    EXPECT_EQ(Csv::toBytes(Csv::document({{u"a"_s}, {u"b"_s}})), QByteArray("\xEF\xBB\xBF" "a\r\nb"));
}

// ListCsv is handed this local type and reads its fields by name. The test fills it by position,
// so the order of the fields matters as well.
struct Party {
    QString name;
    QString contactType;
    std::optional<QString> phone, email, address, areaZone, taxId;
    double openingBalance = 0;
    std::optional<double> creditLimit;
};
struct Invoice {
    QString invoiceNumber;
    QDateTime createdAt;
    std::optional<qint64> customerId;
    double subTotal, discount, grandTotal, paidAmount;
    QString status;
};

TEST(ListCsvExports, PartiesAndInvoicesRows)
{
    test::TestPlatform platform;
    // Moments of the shop's own days, whatever zone the machine runs in.
    const QTimeZone dhaka("Asia/Dhaka");
    // The file name takes its date from this clock, so it must be set before filename is called.
    platform.clock->set(QDateTime(QDate(2025, 3, 5), QTime(10, 0), dhaka));
    EXPECT_EQ(ListCsv::filename(u"customers"_s), u"customers-2025-03-05.csv"_s);
    // Fields without a value become empty cells, the last one leaving a comma at the end of the
    // record. The balance 1234.567 is rounded to 1234.57.
    const auto parties = ListCsv::parties(QList<Party>{{u"রহিম স্টোর"_s, u"customer"_s, u"+8801711000000"_s, std::nullopt,
        u"ঢাকা"_s, std::nullopt, std::nullopt, 1234.567, std::nullopt}});
    ASSERT_EQ(parties.header.size(), 9);
    const QString csv = CsvBuilder::build(parties.header, parties.rows);
    EXPECT_TRUE(csv.contains(u"রহিম স্টোর,customer,'+8801711000000,,ঢাকা,,,1234.57,\r\n"_s)) << qPrintable(csv);

    // Names and phones are looked up by customer id; 7 is the customer of the first invoice, and
    // the second has none.
    const QHash<qint64, QString> names{{7, u"Karim"_s}};
    const QHash<qint64, QString> phones{{7, u"017"_s}};
    // 23:00 in Dhaka is already 3 January in zones an hour or more to the east, so a date taken in
    // the machine's zone could come out wrong.
    const auto inv = ListCsv::invoices(QList<Invoice>{{u"INV-1"_s, QDateTime(QDate(2025, 1, 2), QTime(23, 0), dhaka), 7, 1000, 0, 1000, 400, u"Partial"_s},
                                          {u"INV-2"_s, QDateTime(QDate(2025, 1, 3), QTime(9, 0), dhaka), std::nullopt, 1500, 0, 1500, 1500, u"Paid"_s}},
        names, phones);
    ASSERT_EQ(inv.rows.size(), 2);
    // Cells are still typed values at this point; escape shows the text they would be written as.
    EXPECT_EQ(CsvBuilder::escape(inv.rows.at(0).at(1)), u"2025-01-02"_s);
    // What is still owed: 1000 less the 400 paid.
    EXPECT_EQ(CsvBuilder::escape(inv.rows.at(0).at(8)), u"600.0"_s);
    // An invoice without a customer gets the translated walk-in label and a null phone. Comparing
    // with the translation keeps the test independent of the language.
    EXPECT_EQ(inv.rows.at(1).at(2).toString(), Localization::instance().t(u"auto.walk_in"_s));
    EXPECT_TRUE(inv.rows.at(1).at(3).isNull());
    EXPECT_EQ(CsvBuilder::escape(inv.rows.at(1).at(4)), u"1500.0"_s);
}

// A spreadsheet program reads the file back with its Bengali text and keeps the
// guarded phone number as text.
TEST(CsvSpreadsheet, LibreOfficeRoundTripKeepsBengaliText)
{
    const QString soffice = test::officeProgram();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // The directory is deleted with this object, so it has to outlive the round trip.
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(u"parties.csv"_s);
    QFile f(csvPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CsvBuilder::encode({u"নাম"_s, u"ফোন"_s, u"বাকি"_s},
        {{u"রহিম স্টোর"_s, u"+8801711000000"_s, 1234.5}, {u"=HYPERLINK(\"x\")"_s, u"a, \"b\""_s, -12.5}}));
    // Closing writes out what is still buffered, before another program opens the file.
    f.close();
    const std::optional<QString> back = test::officeCsvRoundTrip(soffice, csvPath);
    ASSERT_TRUE(back.has_value());
    const QString text = *back;
    // The office suite quotes every text cell on the way back; numbers stay bare.
    EXPECT_TRUE(text.contains(u"\"নাম\",\"ফোন\",\"বাকি\""_s)) << qPrintable(text);
    // The apostrophe comes back as part of the text, and 1234.5 without quotes shows that it was
    // read as a number.
    EXPECT_TRUE(text.contains(u"\"রহিম স্টোর\",\"'+8801711000000\",1234.5"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"'=HYPERLINK"_s)) << qPrintable(text); // stays text, never a formula
    EXPECT_TRUE(text.contains(u",-12.5"_s));
    EXPECT_FALSE(text.startsWith(QChar(0xFEFF))); // the mark was read as such, not as text
}

} // namespace
