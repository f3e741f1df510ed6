#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Whether a program's page processes run in the engine's sandbox: a process
// of the engine's zygote or a renderer is sandboxed when it runs in a PID
// namespace of its own (the NSpid line of /proc/PID/status names more than
// one PID) and was not told --no-sandbox. Figures printed "as user" are only
// worth that name with every page process sandboxed.
struct PageSandbox
{
    int pageProcesses = 0;
    int sandboxed = 0;
    // A zygote process: the engine forks its pages from it.
    bool zygote = false;
    // "PID TYPE" of each page process outside the sandbox.
    QStringList outside;

    static PageSandbox Of(qint64 rootPid);
    bool AllSandboxed() const { return pageProcesses > 0 && sandboxed == pageProcesses; }
    QString Text() const;
};

class BenchRun;

// Notes the sandbox of a program's page processes once per program, and
// stops the run and ends the benchmark when one run as a user finds a page
// process outside the sandbox, or one run as root finds one inside it: its
// figures would say the wrong one.
void CheckPageSandbox(BenchRun& run, const QString& program);
