#include "BenchRun.h"

#include "BenchOutput.h"
#include "EventLoopWait.h"
#include "ProcessFigures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include <csignal>

BenchRun::BenchRun(const QString& strProgram, const QStringList& arguments)
    : BenchRun(strProgram, arguments, Options())
{
}

BenchRun::BenchRun(const QString& strProgram, const QStringList& arguments, const Options& options)
{
    if (options.strHome.isEmpty())
        m_strHome = m_home.emplace().path();
    else
        m_strHome = options.strHome;
    QDir root(m_strHome);
    for (const char* name : {"config", "cache", "data", "runtime", "tmp"})
        root.mkpath(QString::fromLatin1(name));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!options.settings.isEmpty()) {
        QSettings file(root.filePath(QStringLiteral("config/Zintar/Zintar.conf")), QSettings::IniFormat);
        for (auto it = options.settings.cbegin(); it != options.settings.cend(); ++it)
            file.setValue(it.key(), it.value());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
    if (!options.strPlatform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), options.strPlatform);
    env.insert(options.extraEnvironment);
    m_process.setProcessEnvironment(env);
    m_process.setStandardOutputFile(root.filePath(QStringLiteral("output.log")));
    m_process.setStandardErrorFile(root.filePath(QStringLiteral("output.log")), QIODevice::Append);
    m_dStartedAt = NowMs();
    // taskset runs the program in its own process: the PID stays the program's.
    if (options.strCpus.isEmpty())
        m_process.start(strProgram, arguments);
    else
        m_process.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), options.strCpus, strProgram} + arguments);
    if (!m_process.waitForStarted(10000))
        qFatal("%s did not start", qPrintable(strProgram));
}

void BenchRun::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    const QList<qint64> pids = ProcessTreePids(Pid());
    ::kill(pid_t(Pid()), SIGTERM);
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Browser sub-processes follow their parent; whichever has not after
    // 5 s is ended by its PID.
    QElapsedTimer waited;
    waited.start();
    auto alive = [&] {
        QList<qint64> live;
        for (qint64 nPid : pids) {
            if (nPid != Pid() && QFile::exists(QStringLiteral("/proc/%1").arg(nPid)))
                live.append(nPid);
        }
        return live;
    };
    while (!alive().isEmpty() && waited.elapsed() < 5000)
        Pause(50);
    for (qint64 nPid : alive()) {
        Note(QStringLiteral("sub-process %1 outlived its program; killed").arg(nPid));
        ::kill(pid_t(nPid), SIGKILL);
    }
}
