#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brovan {

// Finds a view of the module by its type name, so the root view can show a screen of
// another area once that area is built (empty when there is none yet).
class AppViews final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static AppViews* create(QQmlEngine*, QJSEngine*);
    Q_INVOKABLE QUrl urlOf(const QString& typeName) const;

private:
    using QObject::QObject;
};

} // namespace brovan
