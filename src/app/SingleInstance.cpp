#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

const QByteArray kShowMain = QByteArrayLiteral("SHOW_MAIN\n");
constexpr int kAskTimeoutMs = 1000;

} // namespace

CSingleInstance::CSingleInstance(const QString& strDir, QObject* pParent)
    : QObject(pParent)
    , m_strSocketPath(strDir + QStringLiteral("/zintar.socket"))
    , m_lock(strDir + QStringLiteral("/zintar.lock"))
{
    // Only a dead owner makes a lock stale, never its age: a program that
    // runs for days keeps its lock.
    m_lock.setStaleLockTime(0);
}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::DefaultFolder()
{
    QString strDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (strDir.isEmpty() || !QDir(strDir).exists()) {
        // The temp folder is shared by all users: keep one folder per user.
        strDir = QDir::tempPath() + QStringLiteral("/zintar-%1").arg(getuid());
        QDir().mkpath(strDir);
        QFile::setPermissions(strDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
    }
    return strDir;
}

bool CSingleInstance::TryLock()
{
    return m_lock.tryLock(0);
}

bool CSingleInstance::AskRunningToShowMain()
{
    QLocalSocket socket;
    socket.connectToServer(m_strSocketPath);
    if (!socket.waitForConnected(kAskTimeoutMs))
        return false;
    socket.write(kShowMain);
    if (!socket.waitForBytesWritten(kAskTimeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool CSingleInstance::Listen(std::function<void()> onShowMain)
{
    // We hold the lock, so a socket file that is still there belongs to a
    // killed instance.
    QLocalServer::removeServer(m_strSocketPath);
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, [this, onShowMain] {
        while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
            connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
            connect(pSocket, &QLocalSocket::readyRead, this, [pSocket, onShowMain] {
                while (pSocket->canReadLine()) {
                    if (pSocket->readLine() == kShowMain)
                        onShowMain();
                }
            });
        }
    });
    return m_pServer->listen(m_strSocketPath);
}
