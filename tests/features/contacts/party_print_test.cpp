// The printed party list: pages of 32 rows drawn as text, the page number only
// on lists of more than one page and the total on the last page only. BROVAN_SNAPSHOT_DIR
// keeps the PDFs (to render with pdftoppm and look at).
#include "features/contacts/presentation/party_print.h"

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/language_scope.h"
#include "support/pdf_readback.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace party_print_test {

PartyPrintJob jobOf(int rows)
{
    PartyPrintJob job;
    job.title = u"গ্রাহক তালিকা"_s;
    job.isCustomer = true;
    job.today = QDate(2026, 7, 1);
    for (int i = 0; i < rows; ++i) {
        Customer c;
        c.id = i + 1;
        c.name = i % 2 ? u"রহিম স্টোর %1"_s.arg(i + 1) : u"Karim Traders %1"_s.arg(i + 1);
        c.phone = i % 5 == 0 ? std::nullopt : std::optional<QString>(u"0171100%1"_s.arg(1000 + i));
        c.areaZone = i % 3 == 0 ? std::optional<QString>(u"কালীবাজার"_s) : (i % 3 == 1 ? std::optional<QString>(u""_s) : std::nullopt);
        c.openingBalance = (i % 4 == 0 ? -1 : 1) * (100.5 + i);
        c.contactType = u"customer"_s;
        job.rows.push_back(c);
    }
    job.dues.insert(1, 250.0); // the map wins over the opening balance
    return job;
}

int pdfPageCount(const QByteArray& pdf)
{
    static const QRegularExpression page(u"/Type\\s*/Page[^s]"_s);
    return int(QString::fromLatin1(pdf).count(page));
}

void keep(const QByteArray& pdf, const QString& name)
{
    const QString dir = qEnvironmentVariable("BROVAN_SNAPSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QFile f(dir + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
}

TEST(PartyPrint, PageCountsForTheEdgeSizes)
{
    for (const auto& [rows, pages] : std::vector<std::pair<int, int>>{{0, 1}, {32, 1}, {33, 2}, {1000, 32}}) {
        SCOPED_TRACE(rows);
        const PartyPrintJob job = jobOf(rows);
        EXPECT_EQ(partyPageCount(rows), pages);
        QElapsedTimer t;
        t.start();
        const QByteArray pdf = partyListPdf(job);
        if (rows == 1000)
            std::printf("1,000-row party list PDF: %lld ms, %lld bytes\n", qint64(t.elapsed()), qint64(pdf.size()));
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        EXPECT_EQ(pdfPageCount(pdf), pages);
        keep(pdf, u"party-list-%1.pdf"_s.arg(rows));
    }
}

// The list carries its text in either language: every name, phone, area and figure the
// screen shows reads back from the PDF, and a list of 1,000 stays well under 1 MB.
TEST(PartyPrint, EveryRowReadsBackInBothLanguagesAndTheListStaysSmall)
{
    if (!havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    for (const QString& language : {u"bn"_s, u"en"_s}) {
        SCOPED_TRACE(language.toStdString());
        LanguageScope scope(language);
        const PartyPrintJob job = jobOf(40);
        const QByteArray pdf = partyListPdf(job);
        EXPECT_FALSE(pdf.contains("/Subtype /Image"));
        EXPECT_TRUE(pdfFontsEmbedded(pdf));
        const QString back = squeezed(pdfToText(pdf));
        EXPECT_TRUE(back.contains(job.title));
        for (const Customer& c : job.rows) {
            EXPECT_TRUE(back.contains(c.name)) << c.name.toStdString();
            if (c.phone)
                EXPECT_TRUE(back.contains(*c.phone)) << c.phone->toStdString();
            EXPECT_TRUE(back.contains(Fmt::money(std::abs(dueFigure(c, &job.dues))))) << c.name.toStdString();
        }
        EXPECT_TRUE(back.contains(u"কালীবাজার"_s));
        EXPECT_TRUE(back.contains(Fmt::money(partyPrintTotal(job))));
    }
    const QByteArray thousand = partyListPdf(jobOf(1000));
    EXPECT_LT(thousand.size(), 1 << 20) << thousand.size();
}

TEST(PartyPrint, TotalOnTheLastPageAndAdvancesSaidAsAdvances)
{
    const PartyPrintJob job = jobOf(33);
    const QImage first = paintPartyPage(job, 0);
    const QImage last = paintPartyPage(job, 1);
    EXPECT_EQ(first.width(), int(kPartySheetWidth * kPartyPrintScale));
    // The last page holds one row and the total line: shorter than a full page, taller
    // than an empty one.
    EXPECT_LT(last.height(), first.height());
    EXPECT_GT(last.height(), paintPartyPage(jobOf(0), 0).height());

    const QString before = Localization::instance().language();
    // Each case: the rows' due figures, the amounts the rows print and the total printed,
    // worked out by hand. An advance reads as one, and the total is what the printed
    // column adds up to, each row rounded as it is printed.
    struct Case {
        const char* language;
        std::vector<double> dues;
        QStringList printed;
        QString total;
    };
    const Case cases[] = {
        {"bn", {1000, -500, 1234.567}, {u"৳১,০০০.০০"_s, u"অগ্রিম ৳৫০০.০০"_s, u"৳১,২৩৪.৫৭"_s}, u"৳১,৭৩৪.৫৭"_s},
        {"en", {1000, -500, 1234.567}, {u"৳1,000.00"_s, u"Advance ৳500.00"_s, u"৳1,234.57"_s}, u"৳1,734.57"_s},
        // Three rows that each print 0.34: the total is 1.02, not the 1.01 of the exact sum.
        {"en", {0.335, 0.335, 0.335}, {u"৳0.34"_s, u"৳0.34"_s, u"৳0.34"_s}, u"৳1.02"_s},
        // More held in advance than owed: the total is an advance too.
        {"en", {-300, 100.5}, {u"Advance ৳300.00"_s, u"৳100.50"_s}, u"Advance ৳199.50"_s},
        // An advance that rounds to nothing is no advance.
        {"en", {-0.004, 20}, {u"৳0.00"_s, u"৳20.00"_s}, u"৳20.00"_s},
        {"bn", {250, -250}, {u"৳২৫০.০০"_s, u"অগ্রিম ৳২৫০.০০"_s}, u"৳০.০০"_s},
    };
    for (const Case& k : cases) {
        Localization::instance().setLanguage(QString::fromUtf8(k.language));
        PartyPrintJob small = jobOf(int(k.dues.size()));
        small.dues.clear();
        for (size_t i = 0; i < k.dues.size(); ++i)
            small.rows[i].openingBalance = k.dues[i];
        QStringList texts;
        paintPartyPage(small, 0, &texts);
        // title, date, the rows' amounts, the total's label and figure
        ASSERT_EQ(texts.size(), 2 + k.printed.size() + 2) << qPrintable(texts.join(u" | "_s));
        EXPECT_EQ(texts.mid(2, k.printed.size()), k.printed);
        EXPECT_EQ(texts.last(), k.total);
    }
    Localization::instance().setLanguage(before);
    // The map wins over the opening balance.
    PartyPrintJob mapped = jobOf(1);
    mapped.rows[0].openingBalance = -75;
    mapped.dues.insert(mapped.rows[0].id, 250);
    EXPECT_DOUBLE_EQ(partyPrintTotal(mapped), 250);
}

// What each page says, read from the painter: the page number only on a list of more
// than one page, the total line only on the last page.
TEST(PartyPrint, PageNumberOnlyOnSeveralPagesAndTheTotalOnTheLastOnly)
{
    const QString totalLabel = Localization::instance().t(u"auto.total_due"_s);
    const auto pageLabel = [](int no, int count) {
        return Localization::instance().t(u"auto.page_number"_s, {{u"pageNo"_s, no}, {u"pageCount"_s, count}});
    };
    for (const int rows : {0, 32, 33, 1000}) {
        const PartyPrintJob job = jobOf(rows);
        const int pages = partyPageCount(rows);
        for (int i = 0; i < pages; ++i) {
            QStringList texts;
            paintPartyPage(job, i, &texts);
            const bool last = i == pages - 1;
            EXPECT_EQ(texts.contains(pageLabel(i + 1, pages)), pages > 1) << rows << " rows, page " << i + 1;
            EXPECT_EQ(texts.contains(totalLabel), last) << rows << " rows, page " << i + 1;
            EXPECT_EQ(texts.last() == partyPrintAmount(partyPrintTotal(job)), last) << rows << " rows, page " << i + 1;
            const int rowsHere = std::min(kPartyRowsPerPage, rows - i * kPartyRowsPerPage);
            EXPECT_EQ(texts.size(), 2 + (pages > 1 ? 1 : 0) + rowsHere + (last ? 2 : 0)) << qPrintable(texts.join(u" | "_s));
        }
    }
}

} // namespace party_print_test
} // namespace brovan::test
