#pragma once

// What a reader gets back from a PDF: the text poppler's pdftotext extracts (UTF-8,
// reading order), and the fonts pdffonts lists. Null when the tools are missing.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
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

// Distinct words of letters alone ("naab", "naac", ...): pdftotext -bbox parts a word
// whose digits are drawn from another font than its letters.
inline QStringList letterWords(QChar prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out.append(QString(prefix) + QChar(u'a' + i / 676 % 26) + QChar(u'a' + i / 26 % 26) + QChar(u'a' + i % 26));
    return out;
}

// How a long text lies over a document's pages, as pdftotext -bbox places its words:
// how often each word of the document stands, how many pages hold words of the text,
// which of them stand lower than `foot` (points from the page's top), and whether each
// page that holds some also holds `header` (a table's column title; empty: none asked).
struct WordSpread {
    QHash<QString, int> seen;
    int pages = 0;
    int pagesWithText = 0;
    QStringList belowFoot;
    bool headerOnEach = true;
};

inline WordSpread wordSpread(const QByteArray& pdf, const QStringList& text, double foot, const QString& header)
{
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="[\d.]+" yMin="[\d.]+" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re"));
    const QSet<QString> ours(text.begin(), text.end());
    const QStringList pages = pdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8")}, pdf)
                                  .split(QStringLiteral("<page ")).mid(1);
    WordSpread out;
    out.pages = int(pages.size());
    for (const QString& page : pages) {
        bool here = false, headed = header.isEmpty();
        for (auto it = word.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            const QString w = m.captured(2);
            ++out.seen[w];
            headed = headed || w == header;
            if (ours.contains(w)) {
                here = true;
                if (m.captured(1).toDouble() > foot)
                    out.belowFoot.append(w);
            }
        }
        out.pagesWithText += here ? 1 : 0;
        out.headerOnEach = out.headerOnEach && (!here || headed);
    }
    return out;
}

} // namespace brovan::test
