#include "platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#ifdef _WIN32
#include "platform/windows/win_single_instance.h"
#endif

using namespace Qt::Literals::StringLiterals;

namespace brovan {

static const QByteArray restoreMessage = "restore\n"_ba;

SingleInstance::SingleInstance(QString name, QString lockDirectory, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_lockPath(QDir(lockDirectory).filePath(m_name + u".lock"_s))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (m_primary)
        return true;
#ifdef _WIN32
    // A named mutex, and the running window restored by this process directly.
    m_primary = win32::acquireSingleInstance(m_name.toStdWString());
    return m_primary;
#else
    QDir().mkpath(QFileInfo(m_lockPath).absolutePath());
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // A lock left by a crashed process is taken over (QLockFile checks the owner's pid).
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_primary = true;
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(m_name);
        if (m_server->listen(m_name))
            connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
        return true;
    }
    m_lock.reset();

    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(1000)) {
        socket.write(restoreMessage);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(500);
        // The running instance takes a moment to bring its window forward; only a start
        // that reached one waits for it.
        QThread::msleep(400);
    }
    return false;
#endif
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* conn = m_server->nextPendingConnection()) {
        connect(conn, &QLocalSocket::disconnected, conn, &QObject::deleteLater);
        connect(conn, &QLocalSocket::readyRead, this, [this, conn] {
            const QByteArray data = conn->readAll();
            if (data.contains("restore"))
                emit restoreRequested();
        });
    }
}

} // namespace brovan
