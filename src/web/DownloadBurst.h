#pragma once

#include <QtGlobal>

// The downloads that one page starts at once, as the program sees them.
//
// The engine passes on at most ten download requests of one frame in a
// burst (a second from the first of them); it counts them in the page's own
// process and drops every further one of that burst there, with no word to
// the page or to the program, which never sees them and cannot keep them. A
// page that starts 200 at once gets ten. So a burst is judged by the
// downloads that reach the program: each less than a second after the one
// before is part of the same burst.
class DownloadBurst
{
public:
    // What the engine passes on of one frame's burst.
    static constexpr int kEngineLimit = 10;
    // More than this at once, and the user hears of it.
    static constexpr int kHandful = 5;
    static constexpr qint64 kBurstGapMs = 1000;

    enum class News {
        None,
        // The page starts more than a handful at once; told once a page.
        ManyAtOnce,
        // The burst reached what the engine passes on: any more of it were
        // dropped by the engine; told once a page.
        EngineLimitReached,
    };

    // Counts one download that reached the program at nMs (of a steady
    // clock).
    News Count(qint64 nMs);

private:
    qint64 m_last = 0;
    int m_count = 0;
    bool m_toldMany = false;
    bool m_toldLimit = false;
};
