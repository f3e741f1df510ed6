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
        Reconnect reconnect;
    };

    // From the shell's creation to the main page window.
    int startupMs = 100;
    // Until the main page hears the program's version, and again for as
    // long as the main page window is hidden.
    int versionCheckMs = 15000;
    Push push;
};
