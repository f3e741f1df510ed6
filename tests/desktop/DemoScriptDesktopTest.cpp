// The demo script as a person runs it (scripts/run-demo.sh, against this
// build): one line for the set-up and build, whose output goes to a log
// file; then the demo server's own lines, and a packet text written to the
// script's input reaches the client through the server.

#include "ProcessTree.h"
#include "Wait.h"
#include "ZintarProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

class DemoScriptDesktopTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheServerAndTakesTypedPackets()
    {
        const QString strBuild = QFileInfo(qEnvironmentVariable("ZINTAR_BINARY")).absolutePath();
        const QString strScript = QDir(qEnvironmentVariable("ZINTAR_FIXTURES")).filePath(QStringLiteral("../../scripts/run-demo.sh"));
        ZintarProcess::Home home;
        QProcess script;
        QProcessEnvironment env = home.Environment();
        env.insert(QStringLiteral("ZINTAR_BUILD_DIR"), strBuild);
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("/bin/bash"), {strScript});
        QVERIFY(script.waitForStarted(10000));
        // Whatever happens below, nothing the script started outlives the
        // test: its processes are stopped by their ids, the script last.
        const qint64 nScript = script.processId();
        const auto stopAll = qScopeGuard([&] {
            if (script.state() == QProcess::NotRunning)
                return;
            for (const ProcessTree::Process& process : ProcessTree::Descendants(nScript))
                ::kill(pid_t(process.nPid), SIGKILL);
            script.kill();
            script.waitForFinished(10000);
        });
        QByteArray output;
        const auto said = [&] { return (output += script.readAll()).constData(); };
        const auto saw = [&](const char* text) {
            return WaitFor([&] { return QByteArray(said()).contains(text); }, 120000);
        };

        QVERIFY2(saw("client connected"), output.constData());
        // Before the server's first line, only the set-up's one line.
        const QList<QByteArray> before = output.left(output.indexOf("http-port")).split('\n');
        QVERIFY2(before.size() == 2 && before[0].startsWith("setting up and building zintar (output in ")
                     && before[0].endsWith("run-demo.log) ... done"),
                 output.constData());
        QVERIFY(QFileInfo(QDir(strBuild).filePath(QStringLiteral("run-demo.log"))).size() > 0);

        const QByteArray packet = QStringLiteral("<PKT><GBN>1</GBN><MSG>새 소식</MSG></PKT>").toUtf8();
        script.write(packet + '\n');
        QVERIFY2(saw("sent(1) " + packet), output.constData());

        // The client ends; the script then stops the server and ends too.
        qint64 nClient = 0;
        const QList<ProcessTree::Process> started = ProcessTree::Descendants(nScript);
        for (const ProcessTree::Process& process : started) {
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(process.nPid)).symLinkTarget()
                == QFileInfo(qEnvironmentVariable("ZINTAR_BINARY")).canonicalFilePath())
                nClient = process.nPid;
        }
        QVERIFY(nClient > 0);
        QCOMPARE(::kill(pid_t(nClient), SIGTERM), 0);
        QVERIFY2(script.waitForFinished(30000), said());
        QCOMPARE(script.exitStatus(), QProcess::NormalExit);
        // The server went with the script (reaped by it, so gone from /proc).
        QVERIFY(started.size() >= 2);
        for (const ProcessTree::Process& process : started)
            QVERIFY2(WaitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(process.nPid)); }, 10000),
                     qPrintable(QString::number(process.nPid)));
    }
};

QTEST_GUILESS_MAIN(DemoScriptDesktopTest)
#include "DemoScriptDesktopTest.moc"
