// Record data is drawn as plain text: a name holding "<b>" must not show bold, one
// holding an image address must not make the program fetch it. The views' sources are
// read from the application's resources, so every screen is held to it, the ones no
// test opens included.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text between the brace at `open` and its partner.
QString blockAt(const QString& s, qsizetype open)
{
    int depth = 1;
    qsizetype i = open + 1;
    for (; i < s.size() && depth > 0; ++i) {
        if (s.at(i) == u'{')
            ++depth;
        else if (s.at(i) == u'}')
            --depth;
    }
    return s.mid(open + 1, i - open - 2);
}

// A block's own lines: what its nested blocks (children, handlers, bindings written as
// blocks) hold left out.
QString ownLines(const QString& body)
{
    QString out;
    int depth = 0;
    for (const QChar c : body) {
        if (c == u'{')
            ++depth;
        else if (c == u'}')
            --depth;
        else if (depth == 0)
            out += c;
    }
    return out;
}

QString withoutComments(QString s)
{
    static const QRegularExpression comment(u"(^|\\s)//[^\\n]*"_s);
    return s.replace(comment, u"\\1"_s);
}

// The Text and Label blocks of one view that could draw a record as markup: a text
// bound to anything but a fixed string, or a text type whose text its user gives
// (an inline component, a file whose root is a text), without a format of its own.
QStringList unformattedTexts(const QString& file, const QString& source)
{
    static const QRegularExpression textBlock(u"(?<![\\w.])(Text|Label)\\s*\\{"_s);
    static const QRegularExpression component(u"component\\s+(\\w+)\\s*:\\s*(Text|Label)\\s*\\{"_s);
    static const QRegularExpression root(u"^(?:\\s*(?:import|pragma)[^\\n]*\\n|\\s)*(Text|Label)\\s*\\{"_s);
    static const QRegularExpression binding(u"(?:^|[;\\n])\\s*text\\s*:\\s*([^;\\n]*)"_s);
    static const QRegularExpression fixed(u"^(qsTr\\(\"[^\"]*\"\\)|\"[^\"]*\"|'[^']*')\\s*$"_s);
    const QString s = withoutComments(source);
    const auto lineOf = [&](qsizetype at) { return s.left(at).count(u'\n') + 1; };
    QStringList out;
    const auto own = [&](const QRegularExpressionMatch& m) { return ownLines(blockAt(s, m.capturedEnd() - 1)); };
    for (auto it = textBlock.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString lines = own(m);
        if (lines.contains(u"textFormat"_s))
            continue;
        const QRegularExpressionMatch text = binding.match(lines);
        if (text.hasMatch() && !fixed.match(text.captured(1).trimmed()).hasMatch())
            out << u"%1:%2 text: %3"_s.arg(file).arg(lineOf(m.capturedStart())).arg(text.captured(1).trimmed());
    }
    for (auto it = component.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!own(m).contains(u"textFormat"_s))
            out << u"%1:%2 component %3"_s.arg(file).arg(lineOf(m.capturedStart())).arg(m.captured(1));
    }
    if (const QRegularExpressionMatch m = root.match(s); m.hasMatch() && !own(m).contains(u"textFormat"_s))
        out << u"%1: the file's root %2"_s.arg(file, m.captured(1));
    return out;
}

} // namespace

// The check itself, on small views: what it must find and what it must let pass.
TEST(RecordTextFormat, TheCheckFindsWhatCouldDrawMarkup)
{
    struct Case {
        const char* qml;
        int found;
    };
    const Case cases[] = {
        {"Item { Text { text: modelData.name } }", 1},
        {"Item { Label { text: ctl.note; textFormat: Text.PlainText } }", 0},
        {"Item { Text { text: qsTr(\"auto.save\") } Label { text: \"\\u2014\" } }", 0},
        {"Item { Text { text: I18n.fill(qsTr(\"auto.n\"), { name: row.name }) } }", 1},
        {"Item { Text { text: { return row.name } } }", 1},
        {"Item { Text { textFormat: Text.StyledText; text: \"<b>\" + row.code + \"</b>\" } }", 0},
        {"Item {\n component Cell: Text { elide: Text.ElideRight }\n Cell { text: row.name } }", 1},
        {"import QtQuick\nText { font.bold: true }", 1},
        {"Item { Text { // text: row.name\n } }", 0},
        {"Item { Text { textFormat: Text.PlainText; Text { text: row.name } } }", 1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(unformattedTexts(u"x.qml"_s, QString::fromUtf8(k.qml)).size(), k.found) << k.qml;
}

TEST(RecordTextFormat, EveryViewDrawsItsBoundTextsAsPlainText)
{
    QStringList found;
    int files = 0;
    // Our views only: the style's own files join the resources once it is loaded.
    for (QDirIterator it(u":/Brovan"_s, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        found << unformattedTexts(path, QString::fromUtf8(f.readAll()));
    }
    // The views are in the resources at all (a few hundred of them).
    EXPECT_GT(files, 300);
    EXPECT_TRUE(found.isEmpty()) << found.size() << " texts:\n" << found.join(u'\n').toStdString();
}
