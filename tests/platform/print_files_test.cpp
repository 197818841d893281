// What the print dialog's "print to file" leaves on disk: a business document, so the
// owner's alone, as every other document the program saves.
#include "platform/print_service.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

// The paper the print dialog opens on: a landscape report or VAT form is A4 turned on
// its side, not a custom sheet of A4's points in portrait, which an office printer may
// scale or refuse; a roll label and A4 portrait keep their own size and shape.
TEST(PrintPaper, AStandardSheetOnItsSideIsThatSheetInLandscape)
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
    struct Case {
        const char* name;
        QSizeF page;
        QPageSize::PageSizeId id;
        QPageLayout::Orientation orientation;
    } cases[] = {
        {"A4 landscape", a4.transposed(), QPageSize::A4, QPageLayout::Landscape},
        {"A4 portrait", a4, QPageSize::A4, QPageLayout::Portrait},
        {"A5 landscape", a5.transposed(), QPageSize::A5, QPageLayout::Landscape},
        {"roll label", QSizeF(164.41, 85.04), QPageSize::Custom, QPageLayout::Portrait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPageLayout layout = DialogPrintService::paperFor(c.page);
        EXPECT_EQ(layout.pageSize().id(), c.id) << layout.pageSize().name().toStdString();
        EXPECT_EQ(layout.orientation(), c.orientation);
        EXPECT_EQ(layout.margins(), QMarginsF());
        // What the printer is set to: the sheet as the page stands, wide side across
        // where the page is wide.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(layout);
        printer.setFullPage(true);
        EXPECT_EQ(printer.pageLayout().pageSize().id(), c.id);
        EXPECT_EQ(printer.pageLayout().orientation(), c.orientation);
        const QRectF paper = printer.paperRect(QPrinter::Point);
        EXPECT_NEAR(paper.width(), c.page.width(), 1.0);
        EXPECT_NEAR(paper.height(), c.page.height(), 1.0);
    }
}

#ifndef Q_OS_WIN
namespace {

QByteArray onePagePdf()
{
    QByteArray pdf;
    QBuffer out(&pdf);
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), u"Receipt INV-0042"_s);
    painter.end();
    return pdf;
}

QFile::Permissions othersAndGroup()
{
    return QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
        | QFile::ExeOther;
}

} // namespace

TEST(PrintToFile, TheFileIsTheOwnersAloneNewOrReplaced)
{
    QByteArray pdf = onePagePdf();
    QBuffer source(&pdf);
    source.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&source);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);

    QTemporaryDir dir;
    // A new file, and one an earlier save left open to everyone.
    const QString fresh = dir.filePath(u"INV-0042.pdf"_s);
    const QString replaced = dir.filePath(u"INV-0041.pdf"_s);
    {
        QFile old(replaced);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_TRUE(QFile::setPermissions(replaced, QFile::permissions(replaced) | QFile::ReadOther | QFile::ReadGroup));
    for (const QString& path : {fresh, replaced}) {
        SCOPED_TRACE(path.toStdString());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageLayout(DialogPrintService::paperFor(document.pagePointSize(0)));
        printer.setFullPage(true);
        DialogPrintService::printPages(document, printer, 0, 0);
        const QFileInfo written(path);
        ASSERT_TRUE(written.exists());
        EXPECT_GT(written.size(), 100) << "the pages were written";
        EXPECT_EQ(written.permissions() & othersAndGroup(), QFile::Permissions{});
        EXPECT_TRUE(written.permissions() & QFile::ReadOwner);
    }
}
// "Print to file" of the whole document saves the document itself, so its text stays
// text (a page rendered for the printer is a picture); a part of it is printed page by
// page. Either file is the owner's alone.
TEST(PrintToFile, TheWholeDocumentIsSavedAsWrittenAPartIsPrinted)
{
    QByteArray pdf;
    {
        QBuffer out(&pdf);
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setPageSize(QPageSize(QPageSize::A6));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), u"Receipt INV-0042"_s);
        writer.newPage();
        painter.drawText(QPointF(100, 100), u"Page two"_s);
        painter.end();
    }
    QBuffer source(&pdf);
    source.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&source);
    ASSERT_EQ(document.pageCount(), 2);

    QTemporaryDir dir;
    struct Case {
        const char* name;
        int from, to;
        bool asWritten;
    } cases[] = {{"whole", 0, 1, true}, {"second page", 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + u".pdf"_s);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageLayout(DialogPrintService::paperFor(document.pagePointSize(0)));
        printer.setFullPage(true);
        DialogPrintService::printDocument(pdf, document, printer, c.from, c.to);
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll() == pdf, c.asWritten);
        EXPECT_EQ(written.permissions() & othersAndGroup(), QFile::Permissions{});
    }
}
#endif
