// The requests a page makes of its own window (CMyBrowserView::OnPacket).

#include "browser/BrowserView.h"

#include "app/AppContext.h"
#include "platform/WorkArea.h"
#include "browser/BrowserFrame.h"
#include "browser/FrameGeometry.h"
#include "packet/Packet.h"
#include "packet/PacketEvent.h"
#include "web/ClientBrowser.h"

#include <QApplication>
#include <QTimer>
#include <QWebEngineHistory>

namespace {

void BringToFront(QWidget* pWindow)
{
    pWindow->raise();
    pWindow->activateWindow();
}

} // namespace

void CMyBrowserView::OnPacket(std::unique_ptr<CPacket> pPacket)
{
    // The request is ours for the whole call and goes with it, whatever the
    // path: also when closing the frame takes this view with it.
    const int nKind = pPacket->GetTagInt(QStringLiteral("GBN"), 0);
    if (nKind == GBN_COMMAND) {
        OnCommand(pPacket->GetTagInt(QStringLiteral("CMD"), 0), *pPacket);
    } else if (nKind == GBN_MAXSTATE_QUERY) {
        pPacket->SetTagInt(QStringLiteral("MAXSTATE"), m_bMaximized ? 1 : 0);
        // Past the queue, at once.
        SendToPage(*pPacket);
    } else {
        ForwardToMain(*pPacket, PacketEvent::ROUTE_SERVER);
    }
}

void CMyBrowserView::OnCommand(int nCommand, CPacket& packet)
{
    if (!m_pFrame || !TakesCommand(nCommand, packet, PacketEvent::ROUTE_WINDOW))
        return;
    switch (nCommand) {
    case 1: OnHide(packet); break;
    case 2: m_pFrame->showMinimized(); break;
    case 3: OnMaximizeOrRestore(packet); break;
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
        StartSystemMoveOrResize(nCommand);
        break;
    case 19: OnGeometry(packet); break;
    case 20: OnOpenWindow(packet); break;
    case 21: m_pFrame->SetOpacity(packet.GetTagInt(QStringLiteral("V"), 0)); break;
    case 23: OpenAddress(packet); break;
    case 24: QApplication::alert(m_pFrame); break;
    case 29: m_pFrame->m_bLinked = packet.GetTagInt(QStringLiteral("V"), 0) != 0; break;
    case 41:
        packet.SetTagInt(QStringLiteral("B"), m_browser && m_browser->history()->canGoBack() ? 1 : 0);
        packet.SetTagInt(QStringLiteral("F"), m_browser && m_browser->history()->canGoForward() ? 1 : 0);
        SendToPage(packet);
        break;
    default:
        break;
    }
}

void CMyBrowserView::OnHide(const CPacket& packet)
{
    switch (packet.GetTagInt(QStringLiteral("HIDE"), 0)) {
    case 1:
        m_pFrame->hide();
        break;
    case 2:
        // The program ends, once this request is done.
        if (QObject* pMain = m_context.Hub())
            QMetaObject::invokeMethod(pMain, "close", Qt::QueuedConnection);
        break;
    default:
        // The main browser window only hides: the program lives on in the tray.
        if (m_pFrame->m_nType == 1)
            m_pFrame->hide();
        else
            m_pFrame->close();
        break;
    }
}

void CMyBrowserView::OnMaximizeOrRestore(const CPacket& packet)
{
    const std::optional<bool> maximized = ToggleMaximized();
    if (!maximized) {
        m_bMaximized = false;
        BringToFront(m_pFrame);
        return;
    }
    const bool bMaximize = *maximized;
    m_bMaximized = bMaximize;
    FitBrowser();
    update();
    auto pReply = std::make_unique<CPacket>(packet.GetText());
    pReply->SetTag(QStringLiteral("WND"), bMaximize ? QStringLiteral("MAXIMIZE") : QStringLiteral("NORMAL"));
    m_pFrame->EnqueuePacket(std::move(pReply));
    BringToFront(m_pFrame);
}

void CMyBrowserView::OnGeometry(const CPacket& packet)
{
    const WinRect frame = m_pFrame->WindowRect();
    if (packet.GetTagInt(QStringLiteral("CALL"), 0) > 0) {
        auto pReply = std::make_unique<CPacket>(packet.GetText());
        pReply->SetTagInt(QStringLiteral("XX"), frame.left);
        pReply->SetTagInt(QStringLiteral("YY"), frame.top);
        pReply->SetTagInt(QStringLiteral("WW"), frame.Width());
        pReply->SetTagInt(QStringLiteral("HH"), frame.Height());
        QueuePacket(std::move(pReply));
        return;
    }
    const bool bLogout = packet.GetTagInt(QStringLiteral("LOGOUT"), 0) == 1;
    m_pFrame->SetWindowPos(CFrameGeometry::Requested(packet, frame, GetWorkArea(), bLogout));
}

void CMyBrowserView::OnOpenWindow(const CPacket& packet)
{
    CPacket request(packet.GetText());
    if (m_pFrame->m_nType != 2 && request.GetTagInt(QStringLiteral("TP"), 0) != 4) {
        ForwardToMain(request, PacketEvent::ROUTE_NONE);
        return;
    }
    // Opened beside this frame as its linked child; its title differs from
    // this one's, since windows are found again by their titles.
    request.SetTag(QStringLiteral("DLGTIT"), m_pFrame->windowTitle() + QStringLiteral(",s"));
    const CFrameGeometry::Beside beside = CFrameGeometry::LinkedChild(m_pFrame->WindowRect(), GetWorkArea());
    request.SetTagInt(QStringLiteral("XX"), beside.rcChild.left);
    request.SetTagInt(QStringLiteral("YY"), beside.rcChild.top);
    request.SetTagInt(QStringLiteral("WW"), beside.rcChild.Width());
    request.SetTagInt(QStringLiteral("HH"), beside.rcChild.Height());
    QPointer<CMyBrowserFrame> pFrame = m_pFrame;
    ForwardToMain(request, PacketEvent::ROUTE_WINDOW);
    // The child exists now and follows the frame as it makes room.
    if (pFrame && beside.bMoveFrame) {
        pFrame->move(beside.rcFrame.left, beside.rcFrame.top);
        pFrame->FitView();
    }
}
