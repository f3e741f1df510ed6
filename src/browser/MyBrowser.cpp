#include "browser/MyBrowser.h"

#include "app/AppHelpers.h"
#include "app/Logging.h"
#include "app/ZintarApp.h"
#include "browser/BrowserFrame.h"
#include "browser/PopupGeometry.h"
#include "mainframe/MainFrame.h"
#include "packet/Packet.h"
#include "packet/PacketEvent.h"
#include "platform/Shell.h"
#include "platform/WindowDrag.h"
#include "web/BrowserCreatedEvent.h"
#include "web/ClientApp.h"
#include "web/AppKeys.h"
#include "web/ClientBrowser.h"
#include "web/PageZoom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSoundEffect>
#include <QTimerEvent>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace {

enum : int { GBN_COMMAND = 9000 };

const QString kChat = QStringLiteral("CHAT");

} // namespace

CMyBrowser::CMyBrowser()
    // A tool window has no taskbar entry; an alarm is not a task.
    : CBrowserHost(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus)
    , m_timers(this)
{
    // Neither showing it nor clicking it takes the focus from the window the
    // user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
}

CMyBrowser::~CMyBrowser()
{
    OpenList().removeAll(this);
}

QList<QPointer<CMyBrowser>>& CMyBrowser::OpenList()
{
    static QList<QPointer<CMyBrowser>> popups;
    return popups;
}

void CMyBrowser::MakeRoomForOne()
{
    QList<QPointer<CMyBrowser>>& open = OpenList();
    while (open.size() >= kMaxOpenPopups) {
        QPointer<CMyBrowser> pOldest = open.takeFirst();
        if (!pOldest)
            continue;
        qCWarning(lcApp) << "closing the oldest alarm pop-up:" << kMaxOpenPopups << "pop-ups are open";
        pOldest->close();
    }
}

CMyBrowser* CMyBrowser::CreateFromPacket(const CPacket& packet)
{
    MakeRoomForOne();
    auto* pPopup = new CMyBrowser;
    OpenList().append(pPopup);
    pPopup->Create(packet);
    pPopup->show();
    return pPopup;
}

bool CMyBrowser::Create(const CPacket& packet)
{
    m_pPacket = std::make_unique<CPacket>(packet.GetText());
    m_nType = m_pPacket->GetTagInt(QStringLiteral("TP"), 3);
    m_rcTarget = CPopupGeometry::Target(*m_pPacket, m_nType, GetWorkArea(),
        [](const QString& strEntry, int nDefault) { return theApp().GetProfileInt(kChat, strEntry, nDefault); });
    setGeometry(CPopupGeometry::Creation(m_rcTarget, Anim()).ToQRect());
    // Faint from the start: the page comes only with the first timer, and
    // until then the window would show as an empty opaque box.
    m_layered.SetOpacityPercent(this, 1);
    setWindowTitle(m_pPacket->GetTag(QStringLiteral("DLGTIT"), QString()));
    // Two pop-ups of the same packet take the same place: the newer covers
    // the older.
    m_timers.SetTimer(IDT_POPUP_OPEN, 100);
    return true;
}

int CMyBrowser::Anim() const
{
    return m_pPacket->GetTagInt(QStringLiteral("ANIM"), CPopupGeometry::ANIM_FADE);
}

int CMyBrowser::AnimSteps() const
{
    return CPopupGeometry::StepCount(m_pPacket->GetTagInt(QStringLiteral("ANIM_TIME"), 10));
}

int CMyBrowser::CloseSec() const
{
    return m_pPacket->GetTagInt(QStringLiteral("CLOSESEC"), 3);
}

WinRect CMyBrowser::WindowRect() const
{
    return WinRect::FromQRect(frameGeometry());
}

void CMyBrowser::SendToPage(const QString& strScriptText)
{
    RunScript(QStringLiteral("JSRecv(\"") + strScriptText + QStringLiteral("\")"));
}

void CMyBrowser::OnBrowserArrived()
{
    m_browser->Keys()->Zoom()->SetKind(QStringLiteral("Popup"));
    FitBrowser();
}

void CMyBrowser::FitBrowser()
{
    // The page covers the whole window: a pop-up has no border of its own.
    if (m_browser)
        m_browser->setGeometry(rect());
}

void CMyBrowser::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    FitBrowser();
}

void CMyBrowser::timerEvent(QTimerEvent* pEvent)
{
    if (const int nId = m_timers.IdOf(pEvent))
        OnTimer(nId);
    else
        QWidget::timerEvent(pEvent);
}

void CMyBrowser::OnTimer(int nIDEvent)
{
    switch (nIDEvent) {
    case IDT_POPUP_OPEN:
        m_timers.KillTimer(IDT_POPUP_OPEN);
        OnOpen();
        break;
    case IDT_POPUP_ANIMATE:
        OnAnimate();
        break;
    case IDT_POPUP_CLOSE:
        m_timers.KillTimer(IDT_POPUP_CLOSE);
        PostClose();
        break;
    default:
        break;
    }
}

void CMyBrowser::OnOpen()
{
    const QString strStartUrl = theApp().Settings().strStartUrl;
    const QString strUrl = m_pPacket->GetTag(QStringLiteral("URL"), strStartUrl);
    // A browser that cannot be made leaves the pop-up empty; it still
    // appears and closes as usual.
    if (theApp().m_clientApp) {
        theApp().m_clientApp->CreateChildBrowser(this, CMyBrowserFrame::CompleteUrl(strUrl, strStartUrl), 0, 0,
                                                 width(), height());
    }
    m_layered.SetOpacityPercent(this, 1);
    const QPoint start = CPopupGeometry::StartPlace(m_rcTarget, Anim(), WindowRect());
    if (start != pos())
        move(start);
    if (m_pPacket->GetTagInt(QStringLiteral("SOUND"), 0) > 0)
        PlayAlarmSound();
    // The appearance does not wait for the page.
    m_timers.SetTimer(IDT_POPUP_ANIMATE, 100);
}

void CMyBrowser::OnAnimate()
{
    ++m_nStep;
    const CPopupGeometry::Step step = CPopupGeometry::AnimationStep(m_rcTarget, Anim(), m_nStep, AnimSteps());
    if (step.bLast)
        m_timers.KillTimer(IDT_POPUP_ANIMATE);
    m_layered.SetOpacityPercent(this, step.nPercent);
    if (step.place)
        move(*step.place);
    if (step.bLast) {
        // Counted from the end of the appearance; 0 or less: stays until the
        // page or the user closes it.
        if (const int nSecs = CloseSec(); nSecs > 0)
            m_timers.SetTimer(IDT_POPUP_CLOSE, CloseDelayMs(nSecs));
    }
}

int CMyBrowser::CloseDelayMs(int nSecs)
{
    // Counted in 64 bits and kept to what a timer takes (about 24 days): a
    // huge value from the server must not wrap round to a short one.
    return static_cast<int>(std::min<qint64>(qint64(nSecs) * 1000, std::numeric_limits<int>::max()));
}

void CMyBrowser::OnPacket(std::unique_ptr<CPacket> pPacket)
{
    // The request is ours for the whole call and goes with it, on every path.
    if (pPacket->GetTagInt(QStringLiteral("GBN"), 0) == GBN_COMMAND)
        OnCommand(pPacket->GetTagInt(QStringLiteral("CMD"), 0), *pPacket);
    else
        ForwardToMain(*pPacket, PacketEvent::ROUTE_SERVER);
}

void CMyBrowser::OnCommand(int nCommand, CPacket& packet)
{
    switch (nCommand) {
    case 1: PostClose(); break;
    case 2: showMinimized(); break;
    case 3: OnMaximizeOrRestore(packet); break;
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
        OnStartSystemMoveOrResize(nCommand);
        break;
    case 20:
        if (m_nType == 2)
            OnCompanion(packet);
        else
            ForwardToMain(packet, PacketEvent::ROUTE_NONE);
        break;
    case 23: OnOpenAddress(packet); break;
    case 24: QApplication::alert(this); break;
    case 26: ForwardToMain(packet, PacketEvent::ROUTE_NONE); break;
    default:
        // Not a request of a pop-up: what a frame's page may pass on to the
        // main frame (opening windows, programs, the server) a pop-up's page
        // may not.
        break;
    }
}

void CMyBrowser::OnMaximizeOrRestore(CPacket& packet)
{
    // "To the front" is only raising it: the pop-up never takes the focus.
    if (isMinimized()) {
        showNormal();
        raise();
        return;
    }
    const bool bMaximize = !isMaximized();
    if (bMaximize)
        showMaximized();
    else
        showNormal();
    // The page learns which it is now from its own request, sent back.
    packet.SetTag(QStringLiteral("WND"), bMaximize ? QStringLiteral("MAXIMIZE") : QStringLiteral("NORMAL"));
    SendToPage(packet.GetScriptText());
    raise();
}

void CMyBrowser::OnStartSystemMoveOrResize(int nCommand)
{
    WindowDrag::StartFromPage(this, nCommand);
}

void CMyBrowser::OnCompanion(const CPacket& packet)
{
    CPacket request(packet.GetText());
    // Windows are found again by their titles, so the companion's differs.
    request.SetTag(QStringLiteral("DLGTIT"), windowTitle() + QStringLiteral(",s"));
    const CPopupGeometry::Companion beside = CPopupGeometry::CompanionBeside(WindowRect(), GetWorkArea());
    if (beside.rcPopup != WindowRect())
        move(beside.rcPopup.left, beside.rcPopup.top);
    request.SetTagInt(QStringLiteral("XX"), beside.rcCompanion.left);
    request.SetTagInt(QStringLiteral("YY"), beside.rcCompanion.top);
    request.SetTagInt(QStringLiteral("WW"), beside.rcCompanion.Width());
    request.SetTagInt(QStringLiteral("HH"), beside.rcCompanion.Height());
    // The main frame opens the companion (or moves the one with that title)
    // there; the pop-up keeps nothing of it.
    ForwardToMain(request, PacketEvent::ROUTE_WINDOW);
}

void CMyBrowser::OnOpenAddress(const CPacket& packet)
{
    Shell::OpenWebAddress(packet.GetTag(QStringLiteral("URL"), QString()));
}

void CMyBrowser::ForwardToMain(const CPacket& packet, int nRoute)
{
    CMainFrame* pMain = theApp().GetMainFrame();
    if (!pMain)
        return;
    CPacket copy(packet.GetText());
    PacketEvent forward(&copy, nRoute, nRoute == PacketEvent::ROUTE_WINDOW ? this : nullptr);
    QCoreApplication::sendEvent(pMain, &forward);
}

void CMyBrowser::PostClose()
{
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMyBrowser::closeEvent(QCloseEvent* pEvent)
{
    // Opaque while it goes.
    setWindowOpacity(1.0);
    if (m_nType == 2)
        SaveChatGeometry();
    // The window goes, the page with it, and then the object itself.
    OpenList().removeAll(this);
    pEvent->accept();
}

void CMyBrowser::SaveChatGeometry()
{
    theApp().WriteChatGeometry(WindowRect());
}

QSoundEffect* CMyBrowser::AlarmSound()
{
    // One effect for the whole program: the sound is read once, and the next
    // alarm plays the same samples without reading them again.
    static QPointer<QSoundEffect> pEffect;
    if (!pEffect) {
        pEffect = new QSoundEffect(qApp);
        pEffect->setSource(QUrl(QStringLiteral("qrc:/alarm.wav")));
    }
    return pEffect;
}

void CMyBrowser::PlayAlarmSound()
{
    // Returns at once; an effect still loading plays as soon as it is ready.
    AlarmSound()->play();
}
