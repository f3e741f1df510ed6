#include "browser/PageWindowView.h"

#include "app/AppContext.h"
#include "app/Logging.h"
#include "browser/FrameGeometry.h"
#include "browser/PageWindow.h"
#include "packet/Packet.h"
#include "platform/WorkArea.h"
#include "web/AppKeys.h"
#include "web/BrowserView.h"
#include "web/PageRecovery.h"
#include "web/PageZoom.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QTimer>
#include <QWebEngineHistory>

#include <algorithm>

namespace {

constexpr int kBorderWidth = 2;
const QColor kBorderColour(153, 153, 153);

} // namespace

PageWindowView::PageWindowView(const AppContext& context, QWidget* pParent)
    : BrowserHost(context, pParent)
{
    connect(&m_deliveryTick, &QTimer::timeout, this, &PageWindowView::DeliverNext);
    m_dropBurst.setSingleShot(true);
    connect(&m_dropBurst, &QTimer::timeout, this, &PageWindowView::TellDropped);
    // The page covers the view; only the border is drawn by the view itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

PageWindowView::~PageWindowView()
{
    TellDropped();
    ClearQueue();
}

void PageWindowView::Navigate(const QString& strUrl)
{
    if (Browser())
        Browser()->LoadUrl(QUrl(CompleteUrl(strUrl)));
}

void PageWindowView::QueuePacket(std::unique_ptr<Packet> pPacket)
{
    if (WaitingCount() > kMaxWaiting) {
        // A burst of thousands clears the queue hundreds of times: told
        // once, with its count, when the burst is over.
        m_droppedUntold += int(WaitingCount());
        m_dropBurst.start(m_context.Timings().queueDropBurstMs);
        ClearQueue();
    }
    m_queue.push_back(std::move(pPacket));
    UpdateDelivery();
}

void PageWindowView::TellDropped()
{
    m_dropBurst.stop();
    if (m_droppedUntold == 0)
        return;
    const QString strPage = Browser() ? Browser()->url().toDisplayString(QUrl::RemoveQuery) : QString();
    qCWarning(lcPacket).noquote() << QStringLiteral("%1 packets for the page %2 dropped: more came than it could take")
                                          .arg(m_droppedUntold)
                                          .arg(strPage);
    m_droppedUntold = 0;
}

void PageWindowView::ClearQueue()
{
    m_queue.clear();
}

size_t PageWindowView::WaitingCount() const
{
    return m_queue.size();
}

Asker PageWindowView::PageAsker() const
{
    return m_frame && m_frame->Kind() == WindowKind::Main ? Asker::MainPage : Asker::FramePage;
}

std::unique_ptr<Packet> PageWindowView::TakeHead()
{
    if (m_queue.empty())
        return nullptr;
    std::unique_ptr<Packet> pPacket = std::move(m_queue.front());
    m_queue.pop_front();
    return pPacket;
}

void PageWindowView::SetMaximized(bool bMaximized)
{
    m_maximized = bMaximized;
    FitBrowser();
    update();
}

void PageWindowView::FitBrowser()
{
    if (!Browser())
        return;
    QRect rect = this->rect();
    if (!m_maximized)
        rect.adjust(1, 1, -1, -1);
    Browser()->setGeometry(rect);
}

void PageWindowView::OnBrowserArrived()
{
    Browser()->Keys()->Zoom()->SetKind(m_frame && m_frame->Kind() == WindowKind::Main ? QStringLiteral("Main")
                                                                         : QStringLiteral("Frame"));
    // The notice's close button closes as the page's own would: the main
    // browser window only hides, as from the tray's menu.
    Browser()->Recovery()->SetCloseAction([this] {
        if (m_frame && m_frame->Kind() == WindowKind::Main)
            m_frame->hide();
        else if (m_frame)
            m_frame->close();
        else
            window()->close();
    });
    UpdateDelivery();
    FitBrowser();
}

void PageWindowView::UpdateDelivery()
{
    if (!Browser()) {
        m_deliveryTick.stop();
        return;
    }
    if (m_queue.empty() || m_handOverDue || m_deliveryTick.isActive())
        return;
    m_sinceTick.start();
    if (!IsPageReady()) {
        // The tick looks for the end of the load.
        m_deliveryTick.start(TickMs());
        return;
    }
    // Posted, not handed over here: the packet may come from a call of the
    // engine or of a page, or from a broadcast whose packet empties the
    // queue once it is done, and reaches the page only after that call.
    m_handOverDue = true;
    QMetaObject::invokeMethod(this, &PageWindowView::HandOverAtOnce, Qt::QueuedConnection);
}

bool PageWindowView::IsPageReady() const
{
    return Browser() && !Browser()->IsLoading();
}

int PageWindowView::TickMs() const
{
    return std::max(1, m_context.Timings().deliveryTickMs);
}

int PageWindowView::DueCount()
{
    const qint64 nElapsedMs = m_sinceTick.restart();
    return int(std::clamp<qint64>(nElapsedMs / TickMs(), 1, qint64(kMaxWaiting) + 1));
}

bool PageWindowView::HandOver(int nDue)
{
    // In arrival order, never into a page that is loading.
    bool bHandedOver = false;
    for (; nDue > 0 && IsPageReady(); --nDue) {
        std::unique_ptr<Packet> pPacket = TakeHead();
        if (!pPacket)
            break;
        bHandedOver = true;
        SendToPage(*pPacket);
    }
    return bHandedOver;
}

void PageWindowView::HandOverAtOnce()
{
    m_handOverDue = false;
    if (!Browser() || m_queue.empty())
        return;
    // What comes from now on waits for the tick, as if this hand-over had
    // been one. The tick runs before the hand-over begins, so that a packet
    // queued during it waits its turn; and what the thread was held up for
    // since the first packet came is made up at once, as a late tick does.
    const int nDue = DueCount();
    m_deliveryTick.start(TickMs());
    HandOver(nDue);
}

void PageWindowView::DeliverNext()
{
    // One packet a millisecond. A tick that comes late (the thread was
    // drawing windows) makes up for the ones missed: otherwise the delivery
    // would run at the frame rate, fall behind the server and see the
    // waiting packets dropped.
    const bool bHandedOver = HandOver(DueCount());
    // A tick that found nothing to hand over ends the pacing: the next
    // packet goes at once.
    if (!Browser() || (!bHandedOver && m_queue.empty()))
        m_deliveryTick.stop();
}

void PageWindowView::paintEvent(QPaintEvent*)
{
    if (m_maximized)
        return;
    // A 2-pixel grey line centred on the edge of the 1-pixel inset, so one
    // pixel of it shows around the page.
    QPainter painter(this);
    painter.setPen(QPen(kBorderColour, kBorderWidth));
    const QRect r = rect().adjusted(1, 1, -1, -1);
    const int nRight = r.x() + r.width();
    const int nBottom = r.y() + r.height();
    painter.drawLine(r.x() - 2, r.y(), nRight, r.y());
    painter.drawLine(nRight, r.y(), nRight, nBottom);
    painter.drawLine(nRight, nBottom, r.x(), nBottom);
    painter.drawLine(r.x(), nBottom, r.x(), r.y());
}

void PageWindowView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    FitBrowser();
}

// The requests a page makes of its own window (OnPacket).

namespace {

void BringToFront(QWidget* pWindow)
{
    pWindow->raise();
    pWindow->activateWindow();
}

} // namespace

void PageWindowView::OnPacket(std::unique_ptr<Packet> pPacket)
{
    // The request is ours for the whole call and goes with it, whatever the
    // path: also when closing the frame takes this view with it.
    if (pPacket->Is(PacketKind::Command)) {
        // A view outside a frame has no window to act on.
        if (m_frame)
            RunCommand(*pPacket);
    } else if (pPacket->Is(PacketKind::MaxStateQuery)) {
        pPacket->SetTagInt(QStringLiteral("MAXSTATE"), m_maximized ? 1 : 0);
        // Past the queue, at once.
        SendToPage(*pPacket);
    } else {
        ToRouter(*pPacket);
    }
}

void PageWindowView::SetOpacity(Packet& packet)
{
    m_frame->SetOpacity(packet.GetTagInt(QStringLiteral("V"), 0));
}

void PageWindowView::SetLinked(Packet& packet)
{
    m_frame->SetLinked(packet.GetTagInt(QStringLiteral("V"), 0) != 0);
}

void PageWindowView::TellHistory(Packet& packet)
{
    packet.SetTagInt(QStringLiteral("B"), Browser() && Browser()->history()->canGoBack() ? 1 : 0);
    packet.SetTagInt(QStringLiteral("F"), Browser() && Browser()->history()->canGoForward() ? 1 : 0);
    SendToPage(packet);
}

void PageWindowView::HideOrClose(Packet& packet)
{
    switch (packet.GetTagInt(QStringLiteral("HIDE"), 0)) {
    case 1:
        m_frame->hide();
        break;
    case 2:
        // The program ends, once this request is done.
        if (QObject* pMain = m_context.Hub())
            QMetaObject::invokeMethod(pMain, "close", Qt::QueuedConnection);
        break;
    default:
        // The main browser window only hides: the program lives on in the tray.
        if (m_frame->Kind() == WindowKind::Main)
            m_frame->hide();
        else
            m_frame->close();
        break;
    }
}

void PageWindowView::MaximizeOrRestore(Packet& packet)
{
    const std::optional<bool> maximized = ToggleMaximized();
    if (!maximized) {
        m_maximized = false;
        BringToFront(m_frame);
        return;
    }
    const bool bMaximize = *maximized;
    m_maximized = bMaximize;
    FitBrowser();
    update();
    auto pReply = std::make_unique<Packet>(packet.GetText());
    pReply->SetTag(QStringLiteral("WND"), bMaximize ? QStringLiteral("MAXIMIZE") : QStringLiteral("NORMAL"));
    m_frame->EnqueuePacket(std::move(pReply));
    BringToFront(m_frame);
}

void PageWindowView::TellOrSetPlace(Packet& packet)
{
    const WinRect frame = m_frame->WindowRect();
    if (packet.GetTagInt(QStringLiteral("CALL"), 0) > 0) {
        auto pReply = std::make_unique<Packet>(packet.GetText());
        pReply->SetTagInt(QStringLiteral("XX"), frame.left);
        pReply->SetTagInt(QStringLiteral("YY"), frame.top);
        pReply->SetTagInt(QStringLiteral("WW"), frame.Width());
        pReply->SetTagInt(QStringLiteral("HH"), frame.Height());
        QueuePacket(std::move(pReply));
        return;
    }
    const bool bLogout = packet.GetTagInt(QStringLiteral("LOGOUT"), 0) == 1;
    m_frame->SetWindowPos(FrameGeometry::Requested(packet, frame, WorkAreaRect(), bLogout));
}

void PageWindowView::OpenWindow(Packet& packet)
{
    Packet request(packet.GetText());
    if (m_frame->Kind() != WindowKind::Chat && WindowKindOf(request) != WindowKind::Beside) {
        ToRouter(request);
        return;
    }
    // Opened beside this frame as its linked child; its title differs from
    // this one's, since windows are found again by their titles.
    request.SetTag(QStringLiteral("DLGTIT"), m_frame->windowTitle() + QStringLiteral(",s"));
    const FrameGeometry::Beside beside = FrameGeometry::LinkedChild(m_frame->WindowRect(), WorkAreaRect());
    request.SetTagInt(QStringLiteral("XX"), beside.child.left);
    request.SetTagInt(QStringLiteral("YY"), beside.child.top);
    request.SetTagInt(QStringLiteral("WW"), beside.child.Width());
    request.SetTagInt(QStringLiteral("HH"), beside.child.Height());
    QPointer<PageWindow> pFrame = m_frame;
    ToRouter(request, true);
    // The child exists now and follows the frame as it makes room.
    if (pFrame && beside.moveFrame) {
        pFrame->move(beside.frame.left, beside.frame.top);
        pFrame->FitView();
    }
}
