#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brovan {

// The root view's session actions.
class AppSession final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static AppSession* create(QQmlEngine*, QJSEngine*);
    // Stops the real-time stream and logs out, wiping the local business rows; the
    // signed-out state brings the login screen back.
    Q_INVOKABLE void signOut();

private:
    using QObject::QObject;
};

} // namespace brovan
