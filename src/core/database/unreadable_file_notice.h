#pragma once

#include "core/utils/cpp_owned_singleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// That a database file the stored key could not open was moved aside. The notice stays
// pending until someone acknowledges it: a message that times out could pass unseen
// under the app lock, and this one tells that local data was set aside.
class UnreadableFileNotice final : public QObject, public CppOwnedSingleton<UnreadableFileNotice> {
    Q_OBJECT
    QML_NAMED_ELEMENT(UnreadableFileNotice)
    QML_SINGLETON
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(QString movedTo READ movedTo NOTIFY changed)
    // How many changes of the file had not reached the server, as last counted.
    Q_PROPERTY(int unsent READ unsent NOTIFY changed)
    // What the notice says: where the old file is kept, and what cannot come back.
    Q_PROPERTY(QString body READ body NOTIFY changed)
public:
    static UnreadableFileNotice& instance();

    bool pending() const { return !m_movedTo.isEmpty(); }
    QString movedTo() const { return m_movedTo; }
    int unsent() const { return m_unsent; }
    QString body() const { return bodyText(m_movedTo, m_unsent); }
    static QString bodyText(const QString& movedTo, int unsent);

    // The file moved to movedTo ("<file>.unreadable-<stamp>"); the unsent count noted
    // for <file> is taken with it.
    void raise(const QString& movedTo);
    // The unsent changes of a database file, noted whenever their count changes. The
    // preference file keeps it: the one place a lost key leaves readable, so the notice
    // can say what the set-aside file held that the server never got.
    static void noteUnsent(const QString& databaseFile, int count);
    static int unsentNoted(const QString& databaseFile);
    Q_INVOKABLE void acknowledge();
    static void resetForTests();

signals:
    void changed();

private:
    explicit UnreadableFileNotice(QObject* parent = nullptr) : QObject(parent) { }
    QString m_movedTo;
    int m_unsent = 0;
};

} // namespace brovan
