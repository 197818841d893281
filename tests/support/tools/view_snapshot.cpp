// Renders one view of the Brovan module to a PNG, over the test platform, so that a
// developer can look at it:  xvfb-run -a ./view_snapshot BrovanErpApp out.png 1366 800
// Options: --lang en|bn; --pref key=value (repeatable: a stored preference, such as
// theme_mode=dark or desktop_sidebar_collapsed=true, in place before the view loads).
#include "main.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"
#include "core/l10n/localization.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // The software renderer draws no layer effects: Material's raised buttons lose their
    // fill, so a highlighted button's white text vanishes on a white dialog. These
    // pictures must show what the program shows, so a backend inherited from the test
    // environment is dropped.
    if (qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software")) {
        std::fprintf(stderr, "%s: QT_QUICK_BACKEND=software ignored, the program's renderer is used\n", argv[0]);
        qunsetenv("QT_QUICK_BACKEND");
    }
    QApplication app(argc, argv);
    brovan::prepareApplication();
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: view_snapshot <TypeName> <out.png> [width height] [--lang en|bn] [--pref key=value]...\n");
        return 2;
    }
    const int langAt = int(args.indexOf(QStringLiteral("--lang")));
    if (langAt > 0 && langAt + 1 < args.size())
        brovan::Localization::instance().setLanguage(args.at(langAt + 1));
    QSize size(1366, 800);
    if (args.size() >= 5 && langAt != 3)
        size = QSize(args.at(3).toInt(), args.at(4).toInt());
    brovan::test::TestPlatform platform;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) != QStringLiteral("--pref"))
            continue;
        const QString pair = args.at(i + 1);
        const qsizetype eq = pair.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = pair.left(eq);
        const QString value = pair.mid(eq + 1);
        if (value == QStringLiteral("true") || value == QStringLiteral("false"))
            platform.preferences->setBool(key, value == QStringLiteral("true"));
        else
            platform.preferences->setString(key, value);
    }
    QString error;
    if (!brovan::test::renderToPng(args.at(1), args.at(2), size, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
