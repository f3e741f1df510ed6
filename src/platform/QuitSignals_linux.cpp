#include "platform/QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_quitPipe[2] = {-1, -1};

void OnSignal(int)
{
    // Only async-signal-safe work here: one byte wakes the UI thread.
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_quitPipe[1], &c, 1);
}

} // namespace

namespace QuitSignals {

void Install(QObject* pParent, std::function<void()> onQuit)
{
    if (g_quitPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_quitPipe) != 0)
        return;
    auto* pNotifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, pParent);
    QObject::connect(pNotifier, &QSocketNotifier::activated, pParent, [onQuit = std::move(onQuit)] {
        char buf[16];
        [[maybe_unused]] ssize_t n = ::read(g_quitPipe[0], buf, sizeof buf);
        onQuit();
    });

    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int nSignal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(nSignal, &sa, nullptr);
}

} // namespace QuitSignals
