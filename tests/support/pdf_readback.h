#pragma once

// What a reader gets back from a PDF: the text poppler's pdftotext extracts (UTF-8,
// reading order), and the fonts pdffonts lists. Null when the tools are missing.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace brovan::test {

inline bool havePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty();
}

inline QString pdfTool(const QString& tool, QStringList args, const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    f.close();
    args << path;
    if (tool == QStringLiteral("pdftotext"))
        args << QStringLiteral("-");
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of every page, as pdftotext gives it.
inline QString pdfToText(const QByteArray& pdf)
{
    return pdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8")}, pdf);
}

// pdffonts' table: one line per font, "emb" and "uni" columns yes or no.
inline QString pdfFonts(const QByteArray& pdf)
{
    return pdfTool(QStringLiteral("pdffonts"), {}, pdf);
}

// Every font of the PDF is embedded (pdffonts' "emb" column).
inline bool pdfFontsEmbedded(const QByteArray& pdf)
{
    const QStringList lines = pdfFonts(pdf).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 3)
        return false;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList cols = lines[i].split(u' ', Qt::SkipEmptyParts);
        // name type... encoding emb sub uni object ID: emb is the sixth column from the end.
        if (cols.size() < 7 || cols.at(cols.size() - 5) != QStringLiteral("yes"))
            return false;
    }
    return true;
}

// Words separated by any run of white space are one space apart: pdftotext breaks lines
// where the page does.
inline QString squeezed(const QString& text)
{
    return text.simplified();
}

} // namespace brovan::test
