// Renders one view of the Brovan module to a PNG, over the test platform, so that a
// developer can look at it:  xvfb-run -a ./view_snapshot BrovanErpApp out.png 1366 800
#include "main.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"
#include "core/l10n/localization.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    brovan::prepareApplication();
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: view_snapshot <TypeName> <out.png> [width height] [--lang en|bn]\n");
        return 2;
    }
    const int langAt = int(args.indexOf(QStringLiteral("--lang")));
    if (langAt > 0 && langAt + 1 < args.size())
        brovan::Localization::instance().setLanguage(args.at(langAt + 1));
    QSize size(1366, 800);
    if (args.size() >= 5 && langAt != 3)
        size = QSize(args.at(3).toInt(), args.at(4).toInt());
    brovan::test::TestPlatform platform;
    QString error;
    if (!brovan::test::renderToPng(args.at(1), args.at(2), size, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
