#include "browser/BrowserView.h"

#include "browser/BrowserFrame.h"
#include "packet/Packet.h"
#include "web/ClientBrowser.h"
#include "web/AppKeys.h"
#include "web/PageRecovery.h"
#include "web/PageZoom.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kBorderWidth = 2;
const QColor kBorderColour(153, 153, 153);

} // namespace

CMyBrowserView::CMyBrowserView(const AppContext& context, QWidget* pParent)
    : CBrowserHost(context, pParent)
{
    m_deliveryTick.setInterval(kDeliverIntervalMs);
    connect(&m_deliveryTick, &QTimer::timeout, this, &CMyBrowserView::DeliverNext);
    // The page covers the view; only the border is drawn by the view itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

CMyBrowserView::~CMyBrowserView()
{
    ClearQueue();
}

void CMyBrowserView::Navigate(const QString& strUrl)
{
    if (m_browser)
        m_browser->LoadUrl(QUrl(CompleteUrl(strUrl)));
}

void CMyBrowserView::QueuePacket(std::unique_ptr<CPacket> pPacket)
{
    if (WaitingCount() > kMaxWaiting)
        ClearQueue();
    m_queue.push_back(std::move(pPacket));
    UpdateDelivery();
}

void CMyBrowserView::ClearQueue()
{
    m_queue.clear();
}

size_t CMyBrowserView::WaitingCount() const
{
    return m_queue.size();
}

Asker CMyBrowserView::Kind() const
{
    return m_pFrame && m_pFrame->m_nType == 1 ? Asker::MainPage : Asker::FramePage;
}

std::unique_ptr<CPacket> CMyBrowserView::TakeHead()
{
    if (m_queue.empty())
        return nullptr;
    std::unique_ptr<CPacket> pPacket = std::move(m_queue.front());
    m_queue.pop_front();
    return pPacket;
}

void CMyBrowserView::FitBrowser()
{
    if (!m_browser)
        return;
    QRect rect = this->rect();
    if (!m_bMaximized)
        rect.adjust(1, 1, -1, -1);
    m_browser->setGeometry(rect);
}

void CMyBrowserView::OnBrowserArrived()
{
    // Inside a frame, right clicks do nothing: the frame consumes them.
    m_browser->SetRightButtonBlocked(m_pFrame != nullptr);
    m_browser->Keys()->Zoom()->SetKind(m_pFrame && m_pFrame->m_nType == 1 ? QStringLiteral("Main")
                                                                         : QStringLiteral("Frame"));
    // The notice's close button closes as the page's own would: the main
    // browser window only hides, as from the tray's menu.
    m_browser->Recovery()->SetCloseAction([this] {
        if (m_pFrame && m_pFrame->m_nType == 1)
            m_pFrame->hide();
        else if (m_pFrame)
            m_pFrame->close();
        else
            window()->close();
    });
    UpdateDelivery();
    FitBrowser();
}

void CMyBrowserView::UpdateDelivery()
{
    const bool bWanted = m_browser && WaitingCount() > 0;
    if (bWanted && !m_deliveryTick.isActive()) {
        m_deliveryTick.start();
        m_sinceTick.start();
    } else if (!bWanted && m_deliveryTick.isActive()) {
        m_deliveryTick.stop();
    }
}

int CMyBrowserView::DueCount()
{
    const qint64 nElapsedMs = m_sinceTick.restart();
    return int(std::clamp<qint64>(nElapsedMs / kDeliverIntervalMs, 1, qint64(kMaxWaiting) + 1));
}

void CMyBrowserView::DeliverNext()
{
    // One packet a millisecond, in arrival order, never into a page that is
    // loading. A tick that comes late (the thread was drawing windows) makes
    // up for the ones missed: otherwise the delivery would run at the frame
    // rate, fall behind the server and see the waiting packets dropped.
    for (int nDue = DueCount(); nDue > 0 && m_browser && !m_browser->IsLoading(); --nDue) {
        std::unique_ptr<CPacket> pPacket = TakeHead();
        if (!pPacket)
            break;
        SendToPage(*pPacket);
    }
    UpdateDelivery();
}

void CMyBrowserView::paintEvent(QPaintEvent*)
{
    if (m_bMaximized)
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

void CMyBrowserView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    FitBrowser();
}
