#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

// The program's open windows of the three families that pages and the
// server make, each with its cap: page windows (frames, the main one
// included), alarm pop-ups, and windows that pages open themselves. Each
// holds a page and its renderer, and a page or server that opens windows in
// a loop would otherwise take all the machine's memory. A window enters
// when it opens and leaves when it closes; one that is destroyed is gone
// from the registry too. The application keeps it; every window reaches it
// through its context.
class WindowRegistry
{
public:
    enum class Family { PageWindow, AlarmPopup, PageOpened };
    // Windows of one family open at once.
    static constexpr int kMaxOpen = 32;

    // Entered once, however often it is called, as the newest of its family.
    void Enter(Family family, QWidget* pWindow);
    void Leave(QWidget* pWindow);
    // The live windows of a family, oldest first.
    QList<QWidget*> Open(Family family) const;
    int OpenCount(Family family) const;
    bool HasRoom(Family family) const { return OpenCount(family) < kMaxOpen; }
    // True once for each run of refusals: a window of the family was refused
    // for want of room, and none entered since the last refusal said so.
    bool FirstRefusal(Family family);

private:
    struct Entry
    {
        Family family;
        QPointer<QWidget> window;
    };
    std::vector<Entry> m_entries;
    // Families whose refusal was said since a window of theirs last entered.
    QList<Family> m_refusing;
};
