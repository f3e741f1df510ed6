#pragma once

#include "app/Intervals.h"

#include <QtGlobal>

#include <functional>

// How long the program waits before it tries the push server again. The
// first retry comes soon, later ones less and less often up to a ceiling, so
// a server that is down for long costs next to nothing; each wait is spread
// at random so that the clients of a restarted server do not all come back in
// the same instant. Once a connection has lived long enough to count as
// healthy, the waits start over from the first one; a server that accepts and
// drops every connection at once keeps them long.
class ReconnectPolicy
{
public:
    ReconnectPolicy();
    // random: a number in [0, 1) per call; the system's generator when empty.
    explicit ReconnectPolicy(const Intervals::Reconnect& intervals, std::function<double()> random = {});

    // The wait before the next attempt, and the base of the one after it
    // doubled (up to the ceiling).
    int NextDelay();
    // The next wait is the first one again.
    void Reset();
    // A connection was made, or the one made was lost, at nNowMs (any
    // steady clock). A loss after a healthy connection resets the waits and
    // answers true.
    void OnConnected(qint64 nNowMs);
    bool OnLost(qint64 nNowMs);

    int BaseDelay() const { return m_baseMs; }
    const Intervals::Reconnect& GetIntervals() const { return m_intervals; }

private:
    Intervals::Reconnect m_intervals;
    std::function<double()> m_random;
    int m_baseMs;
    // When the live connection was made; -1 when there is none.
    qint64 m_connectedAtMs = -1;
};
