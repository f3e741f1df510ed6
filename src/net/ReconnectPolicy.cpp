#include "net/ReconnectPolicy.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

ReconnectPolicy::ReconnectPolicy()
    : ReconnectPolicy(Intervals())
{
}

ReconnectPolicy::ReconnectPolicy(const Intervals& intervals, std::function<double()> random)
    : m_intervals(intervals)
    , m_random(std::move(random))
    , m_nBaseMs(intervals.nFirstMs)
{
    if (!m_random)
        m_random = [] { return QRandomGenerator::global()->generateDouble(); };
}

int ReconnectPolicy::NextDelay()
{
    // Uniform within base * (1 - jitter) .. base * (1 + jitter).
    const double dFactor = 1.0 + m_intervals.dJitter * (2.0 * m_random() - 1.0);
    const int nDelay = std::max(0, int(std::lround(m_nBaseMs * dFactor)));
    m_nBaseMs = int(std::min<qint64>(qint64(m_nBaseMs) * 2, m_intervals.nMaxMs));
    return nDelay;
}

void ReconnectPolicy::Reset()
{
    m_nBaseMs = m_intervals.nFirstMs;
}

void ReconnectPolicy::OnConnected(qint64 nNowMs)
{
    m_nConnectedAtMs = nNowMs;
}

bool ReconnectPolicy::OnLost(qint64 nNowMs)
{
    const bool bHealthy = m_nConnectedAtMs >= 0 && nNowMs - m_nConnectedAtMs >= m_intervals.nHealthyMs;
    if (bHealthy)
        Reset();
    m_nConnectedAtMs = -1;
    return bHealthy;
}
