#pragma once

#include <QList>
#include <QtGlobal>

// A process and every live process below it: the program with its browser
// sub-processes.
QList<qint64> ProcessTreePids(qint64 nRootPid);

// Total proportional set size of the tree in KiB (the Pss lines of
// /proc/PID/smaps_rollup), so pages shared between the browser processes are
// counted once in all. -1 when a process's figure cannot be read.
qint64 ProcessTreePssKb(qint64 nRootPid);
