#pragma once

#include <QString>

#include <functional>

// The last resort when the web engine can start no page process any more:
// with its sandbox on, the engine forks every page process from its zygote,
// which it makes once, when it starts; once that is gone (killed, ended by
// the system when memory ran out) no window can show a page again. The
// program then ends as it does when asked to quit (cookies and settings
// kept, the session closed) and starts again in the same process, with the
// same arguments. At most once in kLeastSecondsApart: an engine that fails
// again soon after is left as it is, its windows showing their notice.
class ProgramRestart
{
public:
    static constexpr qint64 kLeastSecondsApart = 10 * 60;

    // How the program ends itself (its quit).
    static void SetQuitAction(std::function<void()> quit);
    // Asks for the restart; false (and logged) when the last one was less
    // than kLeastSecondsApart ago.
    static bool Request(const QString& strWhy);
    static bool Requested();
    // For main(), once the application is gone: when a restart was asked
    // for, the process becomes the program again (and does not return).
    static void ExecIfRequested(char** argv);

    // Whether a restart may follow one made at nLast (seconds since the
    // epoch; 0 for none in this session).
    static bool Allowed(qint64 nNow, qint64 nLast);
};
