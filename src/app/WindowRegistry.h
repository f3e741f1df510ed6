#pragma once

class PageWindow;

// Keeps the open page windows: each one enters when it opens and leaves when
// it has closed. The application shell keeps them.
class WindowRegistry
{
public:
    // Entered once, however often it is called.
    virtual void Enter(PageWindow* pWindow) = 0;
    // Leaves after the current event, so that a window may call it while it
    // closes; the registry then deletes it. Entries of windows that are gone
    // already leave with it.
    virtual void Leave(PageWindow* pWindow) = 0;

protected:
    ~WindowRegistry() = default;
};
