#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

// Memory and CPU figures of a process tree: the program with its browser
// sub-processes, as ProcessTree finds them.

// A process and every live process below it.
QList<qint64> ProcessTreePids(qint64 nRootPid);

// Total proportional set size of the tree in KiB (the Pss lines of
// /proc/PID/smaps_rollup), so pages shared between the browser processes are
// counted once in all. -1 when a process's figure cannot be read.
qint64 ProcessTreePssKb(qint64 nRootPid);

// The tree's private memory (USS) in KiB: the Private_Clean and
// Private_Dirty lines. Unlike PSS it does not drop when other programs map the
// same libraries. -1 when a process's figure cannot be read.
qint64 ProcessTreeUssKb(qint64 nRootPid);
// The same of one process alone: the program without its sub-processes.
qint64 ProcessUssKb(qint64 nPid);
// The PSS of each process of the tree in KiB, keyed "KIND PID" (KIND as for
// ProcessTreeThreadCpuNs below): where the tree's memory is.
QHash<QString, qint64> ProcessTreePssByProcessKb(qint64 nRootPid);
// The same as text for a note: "KIND PID: MB, ...", largest first.
QString ProcessTreePssByProcessText(qint64 nRootPid);

// The tree's PSS in KiB by kind of process (the keys of
// ProcessTreeThreadCpuNs: "main", "zygote" for the renderers, ...).
QMap<QString, qint64> ProcessTreePssByKindKb(qint64 nRootPid);

// Time on a CPU of every thread of the tree so far, in nanoseconds (the first
// field of /proc/PID/task/TID/schedstat). Finer than the 10 ms clock ticks of
// /proc/PID/stat, which a few idle seconds of a browser barely register; a
// thread that ends takes its share with it.
qint64 ProcessTreeCpuNs(qint64 nRootPid);

// The same per thread, keyed "KIND PID/TID NAME". KIND is "main" for the
// root, else the process's Chromium --type switch: "zygote" for the
// renderers, which the zygote forks, "gpu-process", "utility".
QHash<QString, qint64> ProcessTreeThreadCpuNs(qint64 nRootPid);
