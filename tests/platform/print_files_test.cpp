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
#endif
