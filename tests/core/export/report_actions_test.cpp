// Print, PDF and CSV of a local report: what is written where, the messages, one
// action at a time, failures in one message.
#include "core/export/report_actions_controller.h"
#include "core/export/report_pdf.h"
#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"
#include "support/test_platform.h"

#include <QRegularExpression>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/export/export_test_texts.h"

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class ReportActionsTest : public ::testing::Test {
protected:
    ReportActionsTest()
    {
        SnackBus::resetForTests();
        actions.setDocumentSource([this] {
            ++builds;
            return doc;
        });
        doc.title = u"বিক্রয়: মার্চ/২০২৫"_s;
        doc.columns = {u"পণ্য"_s, u"মোট"_s};
        doc.rows = {{u"চাল"_s, u"৳১,২০০.০০"_s}, {u"=cmd"_s}};
        doc.summary = {{u"মোট"_s, u"৳১,২০০.০০"_s}};
    }
    QString path(const QString& name) const { return QDir(platform.root()).filePath(name); }
    QByteArray read(const QString& p) const
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    test::TestPlatform platform;
    ReportActionsController actions;
    ReportDoc doc;
    int builds = 0;
};

TEST_F(ReportActionsTest, SavesAPdfUnderTheTitlesStem)
{
    platform.dialogs->answers = {path(u"march.pdf"_s)};
    QCoro::waitFor(actions.savePdfNow());
    EXPECT_TRUE(read(path(u"march.pdf"_s)).startsWith("%PDF"));
    ASSERT_EQ(platform.dialogs->asked.size(), 1);
    EXPECT_EQ(platform.dialogs->asked[0].title, tr("auto.save_pdf"));
    EXPECT_EQ(platform.dialogs->asked[0].suggestedName, u"বিক্রয়- মার্চ-২০২৫.pdf"_s);
    EXPECT_EQ(SnackBus::instance().lastText(), tr("auto.export_complete"));
    EXPECT_TRUE(platform.urls->opened.isEmpty()); // saved, not opened
    EXPECT_FALSE(actions.busy());
}

TEST_F(ReportActionsTest, SavesTheCsvWithItsSummaryAndGuard)
{
    platform.dialogs->answers = {path(u"march.csv"_s)};
    QCoro::waitFor(actions.saveCsvNow());
    const QByteArray bytes = read(path(u"march.csv"_s));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // the byte-order mark (fromUtf8 drops it)
    EXPECT_EQ(QString::fromUtf8(bytes),
        u"পণ্য,মোট\r\nচাল,1200.0\r\n'=cmd\r\n\r\nমোট,1200.0"_s); // amounts as numbers a spreadsheet sums
    EXPECT_EQ(platform.dialogs->asked[0].suggestedName, u"বিক্রয়- মার্চ-২০২৫.csv"_s);
}

TEST_F(ReportActionsTest, ADismissedDialogShowsNothing)
{
    QCoro::waitFor(actions.saveCsvNow());
    QCoro::waitFor(actions.savePdfNow());
    EXPECT_FALSE(SnackBus::instance().showing());
    EXPECT_FALSE(actions.busy());
}

TEST_F(ReportActionsTest, OneActionAtATime)
{
    platform.dialogs->answers = {path(u"a.pdf"_s), path(u"b.pdf"_s)};
    // The second action is asked for while the first is making its document: from inside
    // the document source, so the test does not depend on how fast the PDF is made.
    bool busyWhileBuilding = false;
    actions.setDocumentSource([this, &busyWhileBuilding] {
        ++builds;
        busyWhileBuilding = actions.busy();
        if (builds == 1)
            QCoro::waitFor(actions.saveCsvNow()); // refused while the PDF is being made
        return doc;
    });
    QCoro::waitFor(actions.savePdfNow());
    EXPECT_TRUE(busyWhileBuilding);
    EXPECT_EQ(platform.dialogs->asked.size(), 1);
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(actions.busy());
}

TEST_F(ReportActionsTest, AFailureEndsInOneMessage)
{
    actions.setDocumentSource([]() -> ReportDoc { throw std::runtime_error("no data"); });
    QCoro::waitFor(actions.savePdfNow());
    EXPECT_EQ(SnackBus::instance().lastText(), tr("auto.export_failed", {{u"error"_s, u"no data"_s}}));
    EXPECT_EQ(SnackBus::instance().lastKind(), u"error"_s);
    EXPECT_FALSE(actions.busy());

    platform.dialogs->answers = {path(u"missing/dir/x.csv"_s)};
    actions.setDocumentSource([this] { return doc; });
    QCoro::waitFor(actions.saveCsvNow());
    EXPECT_EQ(SnackBus::instance().lastKind(), u"error"_s);
}

TEST_F(ReportActionsTest, PrintsTheSamePagesUnderTheTitlesJobName)
{
    QCoro::waitFor(actions.printNow());
    ASSERT_EQ(platform.printer->jobs.size(), 1);
    EXPECT_EQ(platform.printer->jobs.first().jobName, doc.title + u".pdf"_s);
    // The same pages; the writer stamps each file with the second it was made in, so two
    // renderings a second apart differ there alone.
    const auto unstamped = [](QByteArray pdf) {
        return QString::fromLatin1(pdf).remove(QRegularExpression(u"/CreationDate \\(D:[^)]*\\)"_s));
    };
    EXPECT_EQ(unstamped(platform.printer->jobs.first().pdf), unstamped(QCoro::waitFor(reportPdfBytes(doc))));
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(SnackBus::instance().showing());
}

TEST(ReportDocFromViews, ReadsTheScreensObject)
{
    const QVariantMap m{{u"title"_s, u"Stock"_s}, {u"subtitle"_s, QVariant()}, {u"columns"_s, QVariantList{u"A"_s, u"B"_s}},
        // One row: the inner list is wrapped in a QVariant, since a braced list of one
        // list would copy that list instead of holding it.
        {u"rows"_s, QVariantList{QVariant(QVariantList{u"1"_s, 2})}},
        {u"summary"_s, QVariantList{QVariantList{u"Total"_s, u"2"_s}, QVariantMap{{u"label"_s, u"Items"_s}, {u"value"_s, u"1"_s}}}}};
    const ReportDoc d = ReportActionsController::docFromVariant(m);
    EXPECT_EQ(d.title, u"Stock"_s);
    EXPECT_FALSE(d.subtitle.has_value());
    EXPECT_EQ(d.rows.at(0), (QStringList{u"1"_s, u"2"_s}));
    ASSERT_EQ(d.summary.size(), 2);
    EXPECT_EQ(d.summary.at(1).first, u"Items"_s);
}

} // namespace
