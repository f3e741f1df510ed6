#pragma once

#include "app/WindowRegistry.h"
#include "browser/BrowserHost.h"
#include "browser/WindowKind.h"
#include "browser/WindowOpacity.h"
#include "platform/WinRect.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class Packet;
class BrowserView;

// The alarm pop-up: a small borderless window above the others that shows up
// in the work area's bottom-right corner, fades (or slides) in, may chime,
// shows a page of the service, and closes itself a few seconds later. It
// never takes the focus, not even when clicked, so an alarm does not steal
// the user's typing. Nobody keeps it: it is not registered with the main
// frame (so it gets no broadcasts) and deletes itself once closed.
//
// A chat pop-up ("TP" 2) remembers its place and size in the profile and can
// ask for a companion window beside itself.
class AlarmPopup : public BrowserHost
{
    Q_OBJECT
public:
    // Alarms are fresh news: one past the registry's cap closes the oldest
    // open pop-up rather than being dropped.
    static constexpr WindowRegistry::Family kFamily = WindowRegistry::Family::AlarmPopup;

    explicit AlarmPopup(const AppContext& context);
    ~AlarmPopup() override;

    // Command 22: a pop-up made from the packet (which the caller keeps) and
    // shown. It owns itself; the pointer is only for a caller that wants to
    // look at it, and it is gone once the pop-up has closed.
    static AlarmPopup* CreateFromPacket(const AppContext& context, const Packet& packet);

    // Makes the window (not shown yet) from the opening packet: kind "TP",
    // size "WW" "HH", place "XX" "YY", appearance "ANIM" over "ANIM_TIME"
    // steps, automatic close "CLOSESEC", chime "SOUND", page "URL", title
    // "DLGTIT". The page is asked for a moment later (the pop-up's open
    // interval, 100 ms).
    bool Create(const Packet& packet);

    WinRect WindowRect() const;
    Asker PageAsker() const override { return Asker::PopupPage; }

    WindowKind Kind() const { return m_kind; }
    // The appearance's steps done so far.
    int Step() const { return m_step; }

protected:
    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // The opening packet's settings, read when they are needed.
    int Anim() const;
    int AnimSteps() const;
    int CloseSec() const;
    // The automatic close's delay for a positive number of seconds, each
    // second secondMs long.
    static int CloseDelayMs(int nSecs, int secondMs);

    void OnOpen();
    void OnAnimate();
    void OnBrowserArrived() override;
    void FitBrowser();

    // A request from the page: what concerns this window is done here, a
    // few commands go on to the main frame, other kinds to the server.
    void OnPacket(std::unique_ptr<Packet> pPacket) override;
    // What a pop-up does for its page; it may not ask for more (no
    // programs, no other pop-ups, not the server's address).
    void HideOrClose(Packet& packet) override;
    void MaximizeOrRestore(Packet& packet) override;
    // Only a chat pop-up opens a window itself, its companion; others hand
    // the request to the router. Nobody else is linked to a pop-up.
    void OpenWindow(Packet& packet) override;
    void OnCompanion(const Packet& packet);

    // Closes once the current event is done, as a posted close would.
    void PostClose();
    static void MakeRoomForOne(WindowRegistry& windows);

    // The appearance's steps, a tenth of a second apart (the pop-up's step
    // interval).
    QTimer m_animation;
    // The automatic close, counted from the end of the appearance.
    QTimer m_autoClose;
    std::unique_ptr<Packet> m_packet;
    int m_step = 0;
    WinRect m_target;
    WindowOpacity m_layered;
    WindowKind m_kind = WindowKind::Ordinary;
};
