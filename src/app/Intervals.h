#pragma once

// Every wait and period of the program, in one set that the application
// context holds: each class reads its own from there, so that a test can
// shorten what it would otherwise sit through. The defaults are the
// program's own. Milliseconds unless a name says otherwise.
struct Intervals
{
    // The waits before the push server is tried again: the first one soon,
    // each further one twice the one before, up to the longest.
    struct Reconnect
    {
        int firstMs = 1000;
        int longestMs = 30000;
        // Each wait lies within this fraction above or below its base.
        double spread = 0.2;
        // A connection that lived this long starts the waits over.
        int healthyMs = 60000;
    };

    // The push connection.
    struct Push
    {
        // Between keep-alives of a live connection.
        int keepAliveMs = 10000;
        // Bytes waiting this long with none taken end the connection.
        int stallMs = 30000;
        // An attempt (the name's lookup and the connect) that has not
        // connected by then is given up: a server whose address drops what
        // is sent to it would otherwise hold each attempt for the system's
        // own connect timeout, a minute or more.
        int connectMs = 10000;
        Reconnect reconnect;
        // A connection down (lost, or never made) this long shows on the
        // tray icon: a short gap between two attempts does not.
        int downShownMs = 10000;
        // Down this long, one notification says so.
        int downNotifiedMs = 60000;
    };

    // A page that could not be loaded, or whose process ended.
    struct Recovery
    {
        // The wait before it is loaded again, doubled after each failed
        // attempt up to the longest.
        int firstRetryMs = 2000;
        int longestRetryMs = 60000;
        // A process that ends again within this time after a reload is not
        // reloaded once more: the notice shows instead.
        int rendererAgainMs = 30000;
    };

    // From the shell's creation to the main page window.
    int startupMs = 100;
    // Started with the session, the main window waits this long at most for
    // a tray to keep it in (the session may start its panel after the
    // program), looking again at each poll; no tray by then: it shows.
    int trayWaitMs = 5000;
    int trayPollMs = 200;
    // The main window's place is written this long after it last moved or
    // changed size (a drag moves it many times), and at once when it hides.
    int windowPlaceSaveMs = 500;
    // Until the main page hears the program's version, and again for as
    // long as the main page window is hidden.
    int versionCheckMs = 15000;
    Push push;

    // From a page window's creation to its page being asked for: the window
    // is on screen first.
    int pageOpenMs = 10;
    // Between two packets handed to a page, while packets wait for it.
    int deliveryTickMs = 1;

    // From an alarm pop-up's creation to its page being asked for and its
    // appearance beginning.
    int popupOpenMs = 100;
    // Between two steps of a pop-up's appearance (the packet's ANIM_TIME
    // steps: a second for the default ten).
    int popupStepMs = 100;
    // One of the seconds of the packet's CLOSESEC: the pop-up closes that
    // many of them after its appearance.
    int popupCloseSecondMs = 1000;

    Recovery recovery;
    // A page's jsPacket calls that were dropped are told at most once per
    // this, for each page.
    int dropWarningMs = 10000;
    // Packets dropped from a page window's full queue are told once a burst
    // of them is over: when none has been dropped for this long.
    int queueDropBurstMs = 1000;
    // From the first browser of a burst that goes to the trim of the heaps
    // that covers the burst.
    int heapTrimMs = 2000;
};
