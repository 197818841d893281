/*
 * Looks up a view's QML file among the resources compiled into the program.
 */
#include "app/app_views.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJSEngine>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

AppViews* AppViews::create(QQmlEngine*, QJSEngine*)
{
    static AppViews* views = new AppViews();
    QJSEngine::setObjectOwnership(views, QJSEngine::CppOwnership);
    return views;
}

QUrl AppViews::urlOf(const QString& typeName) const
{
    QDirIterator it(u":/Brovan"_s, {typeName + u".qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    // The first match wins: ":/Brovan/a/Login.qml" becomes "qrc:/Brovan/a/Login.qml", the form QML
    // loads.
    if (it.hasNext())
        return QUrl(u"qrc"_s + it.next());
    return {};
}

} // namespace brovan
