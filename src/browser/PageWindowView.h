#pragma once

#include "browser/BrowserHost.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <memory>

class PageWindow;
class Packet;
class BrowserView;

// The child window of a browser frame that hosts the frame's browser. It
// keeps the browser fitted inside a thin grey border, and hands packets to
// the page one at a time through the page's JSRecv(), never while a page is
// loading: a packet for a ready page that has had none for a tick goes as
// soon as the current call has returned, the others one a tick.
class PageWindowView : public BrowserHost
{
    Q_OBJECT
public:
    // More than this many waiting packets are dropped before a new one is queued.
    static constexpr size_t kMaxWaiting = 20;

    explicit PageWindowView(const AppContext& context, QWidget* pParent = nullptr);
    ~PageWindowView() override;

    // Loads an address in the page; a page name is appended to the start URL.
    void Navigate(const QString& strUrl);
    // Queues a packet for the page (the view owns it from now on).
    void QueuePacket(std::unique_ptr<Packet> pPacket);
    // Drops every waiting packet.
    void ClearQueue();
    // Fits the browser to the view, inside the border unless maximised.
    void FitBrowser();

    size_t WaitingCount() const;
    // True while a hand-over is due or the delivery tick runs.
    bool IsDelivering() const { return m_handOverDue || m_deliveryTick.isActive(); }

    // The main browser window's page, or another frame's.
    Asker PageAsker() const override;

    // The frame it shows the page of; null for a view outside a frame,
    // which carries out no commands.
    PageWindow* Frame() const { return m_frame; }
    void SetFrame(PageWindow* pFrame) { m_frame = pFrame; }
    // The page fills the window, without the border, while its frame is
    // maximised at the page's request.
    bool IsMaximized() const { return m_maximized; }
    // Fits the page to the window with or without the border.
    void SetMaximized(bool bMaximized);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    // A request from the page: what concerns only this window is done here,
    // the rest goes on to the main frame.
    void OnPacket(std::unique_ptr<Packet> pPacket) override;
    void OnBrowserArrived() override;

    // What a frame does for its page.
    void HideOrClose(Packet& packet) override;
    void MaximizeOrRestore(Packet& packet) override;
    void TellOrSetPlace(Packet& packet) override;
    void OpenWindow(Packet& packet) override;
    void SetOpacity(Packet& packet) override;
    void SetLinked(Packet& packet) override;
    void TellHistory(Packet& packet) override;

private:

    void DeliverNext();
    // The first packet after a quiet tick, handed over from the event loop.
    void HandOverAtOnce();
    // Hands up to nDue waiting packets to a ready page; true if any went.
    bool HandOver(int nDue);
    // How many packets are due since the last tick: one a tick while the
    // loop keeps up, one for every interval past when a repaint held it up.
    int DueCount();
    int TickMs() const;
    bool IsPageReady() const;
    // Plans the next hand-over for what waits: at once when the page is
    // ready and the tick is quiet, else by the tick.
    void UpdateDelivery();
    std::unique_ptr<Packet> TakeHead();
    // Tells the packets dropped from the full queue since it was last told.
    void TellDropped();

    std::deque<std::unique_ptr<Packet>> m_queue;
    // Runs while packets wait for a browser that exists, and for one tick
    // after a packet was handed over.
    QTimer m_deliveryTick;
    QElapsedTimer m_sinceTick;
    // A hand-over at once is posted and has not run yet.
    bool m_handOverDue = false;
    // Packets dropped from the full queue in this burst, told when it ends.
    int m_droppedUntold = 0;
    QTimer m_dropBurst;
    PageWindow* m_frame = nullptr;
    bool m_maximized = false;
};
