#pragma once

#include "browser/WindowKind.h"
#include "browser/WindowOpacity.h"
#include "platform/WinRect.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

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
    // Opened over the window that asked for it: set off from that window so
    // as not to hide it, unless its packet or its remembered place says
    // where it goes.
    void PlaceOver(const WinRect& opener);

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

    WindowKind Kind() const { return m_kind; }
    // The packet it was made from.
    const Packet& OpeningPacket() const { return *m_packet; }
    PageWindowView* View() const { return m_view; }
    // The opacity last set, in percent.
    int Opacity() const { return m_opacity; }

    // A linked window follows its parent's moves; the page can unlink it and
    // link it again. The parent and child are null once they are gone.
    bool IsLinked() const { return m_linked; }
    void SetLinked(bool bLinked) { m_linked = bLinked; }
    PageWindow* LinkParent() const { return m_linkParent; }
    PageWindow* LinkChild() const { return m_linkChild; }
    // Opened at pParent's request: linked, and its parent's child (a parent
    // that is no page window has none).
    void LinkTo(PageWindow* pParent);

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    void PlaceFromPacket();
    void OpenPage();
    void NotifyLinkChild();
    void OnParentMoved();
    // The main window's place and size, kept in the settings.
    void PlaceChanged();
    void RememberPlace();

    const AppContext& m_context;
    WindowKind m_kind = WindowKind::Ordinary;
    std::unique_ptr<Packet> m_packet;
    PageWindowView* m_view = nullptr;
    QPointer<PageWindow> m_linkParent;
    QPointer<PageWindow> m_linkChild;
    bool m_linked = false;
    WindowOpacity m_layered;
    int m_opacity = 100;
    // The packet or the settings said where the frame goes.
    bool m_placeGiven = false;
    // The main window's place as last written; a save is due while the
    // timer runs.
    std::optional<WinRect> m_rememberedPlace;
    QTimer m_placeSave;
};
