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
