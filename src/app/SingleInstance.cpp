#include "app/SingleInstance.h"

#include "app/AppHelpers.h"
#include "app/Logging.h"
#include "platform/ProcessEnvironment.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>


namespace {

const QByteArray kShowMain = QByteArrayLiteral("SHOW_MAIN\n");
constexpr int kAskTimeoutMs = 1000;

QString LockPath(const QString& strFolder)
{
    return strFolder + QStringLiteral("/zintar.lock");
}

} // namespace

SingleInstance::SingleInstance(const QStringList& folders, QObject* pParent)
    : QObject(pParent)
    , m_folders(folders)
{
}

SingleInstance::~SingleInstance() = default;

QStringList SingleInstance::DefaultFolders()
{
    QStringList folders;
    const QString strRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!strRuntime.isEmpty() && QDir(strRuntime).exists())
        folders.append(strRuntime);
    // The temp folder is shared by all users: keep one folder per user.
    const QString strTemp = QDir::tempPath() + QStringLiteral("/zintar-%1").arg(ProcessEnvironment::UserId());
    QDir().mkpath(strTemp);
    QFile::setPermissions(strTemp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    folders.append(strTemp);
    return folders;
}

SingleInstance::Claim SingleInstance::TryLock()
{
    for (const QString& strFolder : m_folders) {
        const Claim claim = TryLockIn(strFolder);
        if (claim != Claim::NoLock)
            return claim;
        // Every instance walks the same folders, so the next one that can
        // hold a lock is where the others look too.
        qCWarning(lcApp) << "cannot hold the single-instance lock in" << strFolder << "- trying the next place";
    }
    m_lock.reset();
    m_folder.clear();
    return Claim::NoLock;
}

SingleInstance::Claim SingleInstance::TryLockIn(const QString& strFolder)
{
    m_folder = strFolder;
    m_lock = std::make_unique<QLockFile>(LockPath(strFolder));
    // Only a dead owner makes a lock stale, never its age: a program that
    // runs for days keeps its lock.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Claim::Owner;
    if (m_lock->error() != QLockFile::LockFailedError)
        return Claim::NoLock;
    return TakeOverIfStale() ? Claim::Owner : Claim::HeldByLive;
}

bool SingleInstance::TakeOverIfStale()
{
    if (!RemoveStaleLock(*m_lock) || !m_lock->tryLock(0))
        return false;
    qCWarning(lcApp) << "took over a stale single-instance lock in" << m_folder;
    return true;
}

QString SingleInstance::SocketPath() const
{
    return m_folder + QStringLiteral("/zintar.socket");
}

bool SingleInstance::Connect(QLocalSocket& socket) const
{
    socket.connectToServer(SocketPath());
    return socket.waitForConnected(kAskTimeoutMs);
}

bool SingleInstance::RunningAnswers()
{
    QLocalSocket socket;
    return Connect(socket);
}

bool SingleInstance::AskRunningToShowMain()
{
    QLocalSocket socket;
    if (!Connect(socket))
        return false;
    socket.write(kShowMain);
    if (!socket.waitForBytesWritten(kAskTimeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Listen(std::function<void()> onShowMain)
{
    // We hold the lock, so whatever lies where the socket goes (a socket
    // file of a killed instance, or any other file) is a leftover.
    QLocalServer::removeServer(SocketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this, onShowMain] {
        while (QLocalSocket* pSocket = m_server->nextPendingConnection()) {
            connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
            connect(pSocket, &QLocalSocket::readyRead, this, [pSocket, onShowMain] {
                while (pSocket->canReadLine()) {
                    if (pSocket->readLine() == kShowMain)
                        onShowMain();
                }
            });
        }
    });
    const bool bListening = m_server->listen(SocketPath());
    if (!bListening)
        qCWarning(lcApp) << "cannot serve the single-instance socket" << SocketPath() << m_server->errorString();
    return bListening;
}
