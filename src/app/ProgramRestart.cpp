#include "app/ProgramRestart.h"

#include "app/Logging.h"

#include <QDateTime>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The time of the last restart in this session, for the program it becomes.
const char kRestartedAt[] = "ZINTAR_RESTARTED_AT";

std::function<void()>& QuitAction()
{
    static std::function<void()> quit;
    return quit;
}

bool g_bRequested = false;
// When this program asked to start again, for the program it becomes.
qint64 g_nRequestedAt = 0;

// This program's environment with the time of the restart. Built here rather
// than set in this process: adding a variable moves the environment's table
// while the web engine's threads may be reading it.
std::vector<std::string> EnvironmentOfTheRestart()
{
    const std::string strPrefix = std::string(kRestartedAt) + '=';
    std::vector<std::string> env;
    for (char** ppEntry = environ; *ppEntry; ++ppEntry) {
        if (std::string_view(*ppEntry).substr(0, strPrefix.size()) != strPrefix)
            env.emplace_back(*ppEntry);
    }
    env.push_back(strPrefix + std::to_string(g_nRequestedAt));
    return env;
}

} // namespace

void ProgramRestart::SetQuitAction(std::function<void()> quit)
{
    QuitAction() = std::move(quit);
}

bool ProgramRestart::Allowed(qint64 nNow, qint64 nLast)
{
    return nLast <= 0 || nNow - nLast >= kLeastSecondsApart || nNow < nLast;
}

bool ProgramRestart::Request(const QString& strWhy)
{
    if (g_bRequested)
        return true;
    const qint64 nNow = QDateTime::currentSecsSinceEpoch();
    if (!Allowed(nNow, qEnvironmentVariableIntValue(kRestartedAt))) {
        static bool bTold = false;
        if (!std::exchange(bTold, true))
            qCWarning(lcApp).noquote() << strWhy << "- the program was started again less than"
                                       << kLeastSecondsApart / 60 << "minutes ago, and is not once more";
        return false;
    }
    qCWarning(lcApp).noquote() << strWhy << "- starting the program again";
    g_bRequested = true;
    g_nRequestedAt = nNow;
    // Not from inside the engine's own report.
    QTimer::singleShot(0, [] {
        if (QuitAction())
            QuitAction()();
    });
    return true;
}

bool ProgramRestart::Requested()
{
    return g_bRequested;
}

void ProgramRestart::ExecIfRequested(char** argv)
{
    if (!g_bRequested)
        return;
    // The engine's threads blocked signals that the new program needs.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<std::string> env = EnvironmentOfTheRestart();
    std::vector<char*> envp;
    for (std::string& strEntry : env)
        envp.push_back(strEntry.data());
    envp.push_back(nullptr);
    std::fflush(nullptr);
    execve("/proc/self/exe", argv, envp.data());
    std::perror("zintar: starting again failed");
}
