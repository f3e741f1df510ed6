#pragma once

#include <QLockFile>
#include <QObject>

#include <functional>
#include <memory>

class QLocalServer;

// One running instance per user session. The lock is a file that the
// running process holds; a lock left behind by a killed process is stale and
// taken over, as a kernel mutex would die with its process. Beside it lies a
// local socket on which the running instance accepts "show yourself".
class CSingleInstance : public QObject
{
    Q_OBJECT
public:
    // strDir: the folder for the lock and the socket ($XDG_RUNTIME_DIR).
    explicit CSingleInstance(const QString& strDir, QObject* pParent = nullptr);
    ~CSingleInstance() override;

    static QString DefaultFolder();

    // True when this process now holds the lock.
    bool TryLock();
    // Asks the running instance to show its main window; false when nobody
    // answers on the socket.
    bool AskRunningToShowMain();
    // Serves the socket; onShowMain runs on the UI thread for each request.
    bool Listen(std::function<void()> onShowMain);

private:
    QString m_strSocketPath;
    QLockFile m_lock;
    QLocalServer* m_pServer = nullptr;
};
