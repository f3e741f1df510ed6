#include "PageSandbox.h"

#include "BenchOutput.h"
#include "BenchRun.h"
#include "ProcessTree.h"

#include <QFile>
#include <QSet>

#include <unistd.h>

namespace {

bool InOwnPidNamespace(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("NSpid:"))
            return line.mid(6).simplified().split(' ').size() > 1;
    }
    return false;
}

// The process's arguments. Chromium rewrites the command line of its zygotes
// as one text, its arguments apart by spaces, where Qt WebEngine keeps them
// apart by zero bytes: both are taken apart.
QList<QByteArray> CommandLine(qint64 pid)
{
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!commandLine.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = commandLine.readAll();
    return text.replace('\0', ' ').split(' ');
}

} // namespace

PageSandbox PageSandbox::Of(qint64 rootPid)
{
    PageSandbox sandbox;
    for (const ProcessTree::Process& process : ProcessTree::Descendants(rootPid)) {
        const bool zygote = process.strType == QLatin1String("zygote");
        if (!zygote && process.strType != QLatin1String("renderer"))
            continue;
        const QList<QByteArray> arguments = CommandLine(process.nPid);
        // The engine's second zygote, and what it forks, start its helper
        // processes that run unsandboxed by design (the network service);
        // it holds no page.
        if (arguments.contains("--no-zygote-sandbox"))
            continue;
        sandbox.zygote = sandbox.zygote || zygote;
        ++sandbox.pageProcesses;
        if (InOwnPidNamespace(process.nPid) && !arguments.contains("--no-sandbox"))
            ++sandbox.sandboxed;
        else
            sandbox.outside.append(QStringLiteral("%1 %2").arg(process.nPid).arg(process.strType));
    }
    return sandbox;
}

QString PageSandbox::Text() const
{
    return QStringLiteral("%1 of %2 page processes sandboxed, %3")
        .arg(sandboxed)
        .arg(pageProcesses)
        .arg(zygote ? QStringLiteral("forked from the zygote") : QStringLiteral("no zygote"))
        + (outside.isEmpty() || sandboxed == 0 ? QString() : QStringLiteral(" (outside: %1)").arg(outside.join(QStringLiteral(", "))));
}

void CheckPageSandbox(BenchRun& run, const QString& program)
{
    const PageSandbox sandbox = PageSandbox::Of(run.Pid());
    const bool asUser = geteuid() != 0;
    if (asUser ? !sandbox.AllSandboxed() : sandbox.sandboxed > 0) {
        run.Stop();
        qFatal("%s as %s: %s", qPrintable(program), asUser ? "user" : "root", qPrintable(sandbox.Text()));
    }
    static QSet<QString> noted;
    if (noted.contains(program))
        return;
    noted.insert(program);
    Note(QStringLiteral("%1 as %2: %3").arg(program, asUser ? QStringLiteral("user") : QStringLiteral("root"), sandbox.Text()));
}
