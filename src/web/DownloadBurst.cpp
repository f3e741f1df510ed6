#include "web/DownloadBurst.h"

DownloadBurst::News DownloadBurst::Count(qint64 nMs)
{
    if (m_count == 0 || nMs - m_last >= kBurstGapMs)
        m_count = 0;
    m_last = nMs;
    ++m_count;
    if (m_count > kHandful && !m_toldMany) {
        m_toldMany = true;
        return News::ManyAtOnce;
    }
    if (m_count >= kEngineLimit && !m_toldLimit) {
        m_toldLimit = true;
        return News::EngineLimitReached;
    }
    return News::None;
}
