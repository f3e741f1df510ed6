#include "ProcessCpu.h"

#include "ProcessFigures.h"

#include <QFile>

#include <unistd.h>

namespace {

// User and system time of one process so far, in clock ticks: fields of
// /proc/PID/stat after the command name in parentheses; 0 for a process
// that has ended.
qint64 Ticks(qint64 nPid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(nPid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = file.readAll();
    const qsizetype nClose = line.lastIndexOf(')');
    if (nClose < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(nClose + 2).split(' ');
    // state ppid ... utime(12th after the name) stime(13th)
    if (fields.size() < 13)
        return 0;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

} // namespace

qint64 ProcessTreeCpuMs(qint64 nRootPid)
{
    qint64 nTicks = 0;
    for (qint64 nPid : ProcessTreePids(nRootPid))
        nTicks += Ticks(nPid);
    return nTicks * 1000 / sysconf(_SC_CLK_TCK);
}
