#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <optional>

// One run of a program in XDG folders of its own, its output kept in its
// folder; stopped by its PID and every sub-process by theirs.
class BenchRun
{
public:
    struct Options
    {
        // QT_QPA_PLATFORM of the program; empty keeps this process's.
        QString strPlatform = QStringLiteral("offscreen");
        // The CPUs the program is held to (taskset -c), e.g. "0,1"; empty: all.
        QString strCpus;
        // Added to the program's environment.
        QProcessEnvironment extraEnvironment;
        // Written to its settings file ($XDG_CONFIG_HOME/Zintar/Zintar.conf) before it starts.
        QMap<QString, QVariant> settings;
        // The XDG folders of an earlier run (its Home()) instead of fresh
        // ones: a returning user's start, with that run's cookies and cache.
        QString strHome;
    };

    BenchRun(const QString& strProgram, const QStringList& arguments);
    BenchRun(const QString& strProgram, const QStringList& arguments, const Options& options);
    ~BenchRun() { Stop(); }

    qint64 Pid() const { return m_process.processId(); }
    // The folder that holds the run's XDG folders.
    QString Home() const { return m_strHome; }
    // The wall clock (NowMs) when the program was started.
    double StartedAt() const { return m_dStartedAt; }
    void Stop();
    // Whether the program ended by itself within nTimeoutMs.
    bool WaitForExit(int nTimeoutMs) { return m_process.waitForFinished(nTimeoutMs); }
    // Bytes to the program's standard input.
    void Write(const QByteArray& bytes) { m_process.write(bytes); }

private:
    // Fresh folders, unless the run was given an earlier run's.
    std::optional<QTemporaryDir> m_home;
    QString m_strHome;
    QProcess m_process;
    double m_dStartedAt = 0;
};
