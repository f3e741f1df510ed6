#include "platform/HeapTrim.h"

#include "app/Logging.h"

#include <QElapsedTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace HeapTrim {

void Now()
{
#ifdef __GLIBC__
    QElapsedTimer clock;
    clock.start();
    // Every heap, not only the main one: the free pages inside them are
    // handed back too, not just the free end of each.
    const bool bGaveBack = malloc_trim(0) != 0;
    qCDebug(lcApp) << "heaps trimmed in" << clock.nsecsElapsed() / 1000 << "us;" << (bGaveBack ? "memory given back" : "nothing to give back");
#endif
}

} // namespace HeapTrim
