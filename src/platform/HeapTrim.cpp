#include "platform/HeapTrim.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace HeapTrim {

namespace {

int g_nCount = 0;

// One timer for the program, made with the first window that goes; it goes
// with the application object.
QPointer<QTimer>& Timer()
{
    static QPointer<QTimer> pTimer;
    return pTimer;
}

} // namespace

void Soon(int delayMs)
{
    if (!QCoreApplication::instance())
        return;
    QPointer<QTimer>& pTimer = Timer();
    if (!pTimer) {
        pTimer = new QTimer(QCoreApplication::instance());
        pTimer->setSingleShot(true);
        QObject::connect(pTimer, &QTimer::timeout, [] {
            Now();
            ++g_nCount;
        });
    }
    // Not restarted: windows that close one after the other all day must not
    // put the trim off for ever.
    if (!pTimer->isActive())
        pTimer->start(delayMs);
}

bool IsDue()
{
    return Timer() && Timer()->isActive();
}

int Count()
{
    return g_nCount;
}

} // namespace HeapTrim
