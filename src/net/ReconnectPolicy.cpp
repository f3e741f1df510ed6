#include "net/ReconnectPolicy.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

ReconnectPolicy::ReconnectPolicy()
    : ReconnectPolicy(Intervals::Reconnect())
{
}

ReconnectPolicy::ReconnectPolicy(const Intervals::Reconnect& intervals, std::function<double()> random)
    : m_intervals(intervals)
    , m_random(std::move(random))
    , m_baseMs(intervals.firstMs)
{
    if (!m_random)
        m_random = [] { return QRandomGenerator::global()->generateDouble(); };
}

int ReconnectPolicy::NextDelay()
{
    // Uniform within base * (1 - jitter) .. base * (1 + jitter).
    const double dFactor = 1.0 + m_intervals.spread * (2.0 * m_random() - 1.0);
    const int nDelay = std::max(0, int(std::lround(m_baseMs * dFactor)));
    m_baseMs = int(std::min<qint64>(qint64(m_baseMs) * 2, m_intervals.longestMs));
    return nDelay;
}

void ReconnectPolicy::Reset()
{
    m_baseMs = m_intervals.firstMs;
}

void ReconnectPolicy::OnConnected(qint64 nNowMs)
{
    m_connectedAtMs = nNowMs;
}

bool ReconnectPolicy::OnLost(qint64 nNowMs)
{
    const bool bHealthy = m_connectedAtMs >= 0 && nNowMs - m_connectedAtMs >= m_intervals.healthyMs;
    if (bHealthy)
        Reset();
    m_connectedAtMs = -1;
    return bHealthy;
}
