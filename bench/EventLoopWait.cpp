/*
 * Both waits spin a nested event loop that a timer quits, so other handlers can run before they
 * return.
 */
#include "EventLoopWait.h"

#include <QEventLoop>
#include <QTimer>

void Pause(int nMs)
{
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitUntil(const std::function<bool()>& pred, int nTimeoutMs)
{
    if (pred())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    QTimer::singleShot(nTimeoutMs, &loop, &QEventLoop::quit);
    check.start(1);
    loop.exec();
    // Asked afresh, since the time-out may have ended the loop.
    return pred();
}
