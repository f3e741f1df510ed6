#include "app/ProgramRestart.h"

#include "app/Logging.h"

#include <QDateTime>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

// The time of the last restart in this session, for the program it becomes.
const char kRestartedAt[] = "ZINTAR_RESTARTED_AT";

std::function<void()>& QuitAction()
{
    static std::function<void()> quit;
    return quit;
}

bool g_bRequested = false;

} // namespace

void CProgramRestart::SetQuitAction(std::function<void()> quit)
{
    QuitAction() = std::move(quit);
}

bool CProgramRestart::Allowed(qint64 nNow, qint64 nLast)
{
    return nLast <= 0 || nNow - nLast >= kLeastSecondsApart || nNow < nLast;
}

bool CProgramRestart::Request(const QString& strWhy)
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
    qputenv(kRestartedAt, QByteArray::number(nNow));
    // Not from inside the engine's own report.
    QTimer::singleShot(0, [] {
        if (QuitAction())
            QuitAction()();
    });
    return true;
}

bool CProgramRestart::Requested()
{
    return g_bRequested;
}

void CProgramRestart::ExecIfRequested(char** argv)
{
    if (!g_bRequested)
        return;
    // The engine's threads blocked signals that the new program needs.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::fflush(nullptr);
    execv("/proc/self/exe", argv);
    std::perror("zintar: starting again failed");
}
