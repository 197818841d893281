#include "core/ui/fonts.h"

#include "core/l10n/localization.h"

#include <QDir>
#include <QFontDatabase>
#include <QApplication>

using namespace Qt::Literals::StringLiterals;

namespace brovan::Fonts {

QString resourcePath(const QString& fileName)
{
    return u":/assets/fonts/"_s + fileName;
}

QStringList registerBundled()
{
    QStringList families;
    const QDir dir(u":/assets/fonts"_s);
    for (const auto& file : dir.entryList({u"*.ttf"_s}, QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        if (id < 0) {
            qWarning("could not load bundled font %s", qPrintable(file));
            continue;
        }
        for (const auto& f : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(f))
                families << f;
    }
    return families;
}

QFont applicationFont(qreal pointSize)
{
    QFont f;
    // Bengali first: Qt asks the first family of the list for the OpenType tables that
    // Bengali shaping needs, and that font has no Latin letters, so Latin text falls
    // through to Noto Sans character by character.
    f.setFamilies({QString::fromLatin1(bengaliFamily), QString::fromLatin1(latinFamily)});
    f.setPointSizeF(pointSize);
    return f;
}

static void applyApplicationFontForLanguage()
{
    // Through QApplication, which passes the font on to the widgets (tray menu, message
    // boxes) that exist already.
    QApplication::setFont(applicationFont(applicationPointSize * Localization::instance().textScale()));
}

void followLanguage()
{
    static bool following = false;
    applyApplicationFontForLanguage();
    if (following)
        return;
    following = true;
    QObject::connect(&Localization::instance(), &Localization::languageChanged, qApp, &applyApplicationFontForLanguage);
}

} // namespace brovan::Fonts
