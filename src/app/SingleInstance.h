#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running instance per user session. The lock is a file that the
// running process holds; a lock left behind by a crashed or killed process is
// stale and taken over, as a kernel mutex would die with its process. Beside
// it lies a local socket on which the running instance accepts "show
// yourself".
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // folders: where the lock and the socket may live, the preferred first.
    explicit SingleInstance(const QStringList& folders, QObject* pParent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR, then a folder of this user's under the temp folder.
    static QStringList DefaultFolders();

    enum class Claim {
        Owner,      // this process holds the lock now
        HeldByLive, // a live instance holds it
        NoLock,     // no folder could hold a lock at all
    };
    // Takes the lock in the first folder that can hold one.
    Claim TryLock();
    // The folder of the lock (and the socket) that TryLock settled on.
    QString Folder() const { return m_folder; }

    // True when an instance accepts connections on the socket.
    bool RunningAnswers();
    // Asks the running instance to show its main window; false when nobody
    // answers on the socket.
    bool AskRunningToShowMain();
    // Serves the socket; onShowMain runs on the UI thread for each request.
    bool Listen(std::function<void()> onShowMain);

private:
    Claim TryLockIn(const QString& strFolder);
    bool TakeOverIfStale();
    QString SocketPath() const;
    bool Connect(QLocalSocket& socket) const;

    QStringList m_folders;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
