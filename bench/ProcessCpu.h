#pragma once

#include <QtGlobal>

// CPU time (user + system) used so far by a process and every live process
// below it, in milliseconds: the program with its browser sub-processes.
qint64 ProcessTreeCpuMs(qint64 nRootPid);
