/*
 * Adds up the user and system CPU time of a process and its descendants from /proc. One pass
 * stores each readable process's parent and clock ticks by PID; each stored process is then traced
 * up through those parents to see whether it meets the root. Only the total is converted to
 * milliseconds.
 */
#include "ProcessCpu.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>

#include <unistd.h>

namespace {

struct Stat
{
    qint64 nParent = 0;
    qint64 nTicks = 0;
};

// Fields of /proc/PID/stat after the command name in parentheses.
bool ReadStat(const QString& strPid, Stat& stat)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(strPid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readAll();
    // The command name may itself contain spaces and parentheses, so only the last one marks its
    // end.
    const qsizetype nClose = line.lastIndexOf(')');
    if (nClose < 0)
        return false;
    const QList<QByteArray> fields = line.mid(nClose + 2).split(' ');
    // state ppid ... utime(12th after the name) stime(13th)
    if (fields.size() < 13)
        return false;
    stat.nParent = fields[1].toLongLong();
    stat.nTicks = fields[11].toLongLong() + fields[12].toLongLong();
    return true;
}

} // namespace

qint64 ProcessTreeCpuMs(qint64 nRootPid)
{
    QHash<qint64, Stat> stats;
    for (const QString& strEntry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool bNumber = false;
        const qint64 nPid = strEntry.toLongLong(&bNumber);
        Stat stat;
        if (bNumber && ReadStat(strEntry, stat))
            stats.insert(nPid, stat);
    }
    qint64 nTicks = 0;
    for (auto it = stats.cbegin(); it != stats.cend(); ++it) {
        // A parent missing from the table reads as 0, which ends the climb uncounted.
        for (qint64 nPid = it.key(); nPid > 1; nPid = stats.value(nPid).nParent) {
            if (nPid == nRootPid) {
                nTicks += it->nTicks;
                break;
            }
        }
    }
    // Multiplying first keeps the fraction: 7 ticks at 100 a second give 70 ms, not 0.
    return nTicks * 1000 / sysconf(_SC_CLK_TCK);
}
