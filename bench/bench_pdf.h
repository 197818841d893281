#pragma once

// The baseline of a PDF: the same texts drawn as plain QPainter text on A4 pages of a
// QPdfWriter, a row of cells per line, no shaping cache, no layout of our own.

#include <QBuffer>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

namespace brovan::bench {

inline QByteArray plainPdf(const QList<QStringList>& rows, const QString& family, int rowsPerPage = 40)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter p(&writer);
    p.setFont(QFont(family, 10));
    const int width = writer.width();
    const int lineHeight = writer.height() / (rowsPerPage + 4);
    int onPage = 0;
    for (const QStringList& row : rows) {
        if (onPage == rowsPerPage) {
            writer.newPage();
            onPage = 0;
        }
        const int y = (onPage + 2) * lineHeight;
        const int cell = width / std::max<qsizetype>(1, row.size());
        for (qsizetype c = 0; c < row.size(); ++c)
            p.drawText(QRect(int(c) * cell, y, cell, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, row[c]);
        ++onPage;
    }
    p.end();
    return bytes;
}

} // namespace brovan::bench
