#pragma once

#include "browser/WindowKind.h"
#include "browser/WindowOpacity.h"
#include "platform/WinRect.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppContext;
class PageWindowView;
class Packet;

// A top-level, borderless window that shows one of the service's pages. The
// page moves, sizes, hides and closes it through its requests. It owns
// itself: closing it unregisters it from the main frame and deletes it. A
// frame opened at another's request is that one's linked child: it follows
// its parent's moves and closes with it.
class PageWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PageWindow(const AppContext& context);
    ~PageWindow() override;

    // Makes the window from its opening packet (which the caller keeps):
    // type "TP", title "DLGTIT", page "URL", place "XX" "YY" "WW" "HH".
    // Registers with the main frame; the page opens a moment later (the
    // page-open interval, 10 ms), once the window is on screen.
    bool CreateFromPacket(const Packet& packet);

    // Hands a packet to the page's queue (the frame owns it from now on).
    void EnqueuePacket(std::unique_ptr<Packet> pPacket);
    void Navigate(const QString& strUrl);
    // Opacity in percent, 1 to 100 (shown no fainter than 20); 100 is opaque.
    void SetOpacity(int nPercent);
    void FitView();

    // Moves and sizes the frame as a page asks; a hidden frame shows again
    // when its size changes.
    void SetWindowPos(const WinRect& rect);
    WinRect WindowRect() const;

    WindowKind m_kind = WindowKind::Ordinary;
    std::unique_ptr<Packet> m_packet;
    PageWindowView* m_view = nullptr;
    // Null once the linked window is gone.
    QPointer<PageWindow> m_linkParent;
    QPointer<PageWindow> m_linkChild;
    bool m_linked = false;
    WindowOpacity m_layered;
    int m_opacity = 100;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    void PlaceFromPacket();
    void OpenPage();
    void NotifyLinkChild();
    void OnParentMoved();

    const AppContext& m_context;
};
