#include "app/WindowRegistry.h"

#include <algorithm>

void WindowRegistry::Enter(Family family, QWidget* pWindow)
{
    if (!pWindow)
        return;
    // Entries of windows that are gone go first, so the list stays as long
    // as the windows that live.
    std::erase_if(m_entries, [](const Entry& entry) { return !entry.window; });
    m_refusing.removeAll(family);
    const bool bKnown = std::any_of(m_entries.begin(), m_entries.end(),
                                    [pWindow](const Entry& entry) { return entry.window == pWindow; });
    if (!bKnown)
        m_entries.push_back({family, pWindow});
}

void WindowRegistry::Leave(QWidget* pWindow)
{
    std::erase_if(m_entries, [pWindow](const Entry& entry) { return !entry.window || entry.window == pWindow; });
}

QList<QWidget*> WindowRegistry::Open(Family family) const
{
    QList<QWidget*> open;
    for (const Entry& entry : m_entries) {
        if (entry.family == family && entry.window)
            open.append(entry.window);
    }
    return open;
}

int WindowRegistry::OpenCount(Family family) const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [family](const Entry& entry) { return entry.family == family && entry.window; }));
}

bool WindowRegistry::FirstRefusal(Family family)
{
    if (m_refusing.contains(family))
        return false;
    m_refusing.append(family);
    return true;
}
