#include "ProcessFigures.h"

#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <functional>

QList<qint64> ProcessTreePids(qint64 nRootPid)
{
    QList<qint64> pids{nRootPid};
    for (const ProcessTree::Process& process : ProcessTree::Descendants(nRootPid))
        pids.append(process.nPid);
    return pids;
}

namespace {

// The sum of the smaps_rollup lines whose names are given, over the
// processes given.
qint64 SumOfRollup(const QList<qint64>& pids, const QList<QByteArray>& names)
{
    qint64 nTotal = 0;
    for (qint64 nPid : pids) {
        QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(nPid));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        bool bFound = false;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // "Pss:  1234 kB"; Pss_Anon, Pss_File … are parts of it.
            const qsizetype nColon = line.indexOf(':');
            if (nColon > 0 && names.contains(line.left(nColon))) {
                nTotal += line.mid(nColon + 1).trimmed().split(' ').value(0).toLongLong();
                bFound = true;
            }
        }
        if (!bFound)
            return -1;
    }
    return nTotal;
}

} // namespace

qint64 ProcessTreePssKb(qint64 nRootPid)
{
    return SumOfRollup(ProcessTreePids(nRootPid), {"Pss"});
}

qint64 ProcessTreeUssKb(qint64 nRootPid)
{
    return SumOfRollup(ProcessTreePids(nRootPid), {"Private_Clean", "Private_Dirty"});
}

qint64 ProcessUssKb(qint64 nPid)
{
    return SumOfRollup({nPid}, {"Private_Clean", "Private_Dirty"});
}

qint64 ProcessTreeCpuNs(qint64 nRootPid)
{
    qint64 nTotal = 0;
    for (qint64 nNs : ProcessTreeThreadCpuNs(nRootPid))
        nTotal += nNs;
    return nTotal;
}

namespace {

QString CommandName(const QString& strStatFolder)
{
    QFile file(strStatFolder + QStringLiteral("/comm"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().trimmed()) : QStringLiteral("?");
}

// Chromium names its sub-processes by their --type switch only.
QString ProcessKind(qint64 nPid, qint64 nRootPid)
{
    if (nPid == nRootPid)
        return QStringLiteral("main");
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(nPid));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // Chromium rewrites its zygotes' command lines as one text, the
    // arguments apart by spaces.
    for (const QByteArray& argument : file.readAll().replace('\0', ' ').split(' ')) {
        if (argument.startsWith("--type="))
            return QString::fromUtf8(argument.mid(7));
    }
    return QStringLiteral("other");
}

} // namespace

QHash<QString, qint64> ProcessTreePssByProcessKb(qint64 nRootPid)
{
    QHash<QString, qint64> processes;
    for (qint64 nPid : ProcessTreePids(nRootPid))
        processes.insert(QStringLiteral("%1 %2").arg(ProcessKind(nPid, nRootPid)).arg(nPid), SumOfRollup({nPid}, {"Pss"}));
    return processes;
}

QString ProcessTreePssByProcessText(qint64 nRootPid)
{
    const QHash<QString, qint64> processes = ProcessTreePssByProcessKb(nRootPid);
    QList<QPair<qint64, QString>> sorted;
    for (auto it = processes.cbegin(); it != processes.cend(); ++it)
        sorted.append(qMakePair(it.value(), it.key()));
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    QStringList shown;
    for (const auto& [nKb, strName] : sorted)
        shown.append(QStringLiteral("%1: %2").arg(strName).arg(double(nKb) / 1024.0, 0, 'f', 1));
    return shown.join(QStringLiteral(", "));
}

QHash<QString, qint64> ProcessTreeThreadCpuNs(qint64 nRootPid)
{
    QHash<QString, qint64> threads;
    for (qint64 nPid : ProcessTreePids(nRootPid)) {
        const QString strKind = ProcessKind(nPid, nRootPid);
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(nPid));
        for (const QString& strTid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile file(tasks.filePath(strTid + QStringLiteral("/schedstat")));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString strKey = QStringLiteral("%1 %2/%3 %4")
                                       .arg(strKind)
                                       .arg(nPid)
                                       .arg(strTid, CommandName(tasks.filePath(strTid)));
            threads.insert(strKey, file.readAll().split(' ').value(0).toLongLong());
        }
    }
    return threads;
}

QMap<QString, qint64> ProcessTreePssByKindKb(qint64 nRootPid)
{
    QMap<QString, qint64> kinds;
    for (qint64 nPid : ProcessTreePids(nRootPid)) {
        const qint64 nPss = SumOfRollup({nPid}, {"Pss"});
        if (nPss >= 0)
            kinds[ProcessKind(nPid, nRootPid)] += nPss;
    }
    return kinds;
}
