#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brovan {

// That a database file the stored key could not open was moved aside. The notice stays
// pending until someone acknowledges it: a message that times out could pass unseen
// under the app lock, and this one tells that local data was set aside.
class UnreadableFileNotice final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UnreadableFileNotice)
    QML_SINGLETON
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(QString movedTo READ movedTo NOTIFY changed)
public:
    static UnreadableFileNotice& instance();
    static UnreadableFileNotice* create(QQmlEngine*, QJSEngine*);

    bool pending() const { return !m_movedTo.isEmpty(); }
    QString movedTo() const { return m_movedTo; }

    void raise(const QString& movedTo);
    Q_INVOKABLE void acknowledge();
    static void resetForTests();

signals:
    void changed();

private:
    explicit UnreadableFileNotice(QObject* parent = nullptr) : QObject(parent) { }
    QString m_movedTo;
};

} // namespace brovan
