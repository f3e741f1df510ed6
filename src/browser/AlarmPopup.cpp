#include "browser/AlarmPopup.h"

#include "app/AppContext.h"
#include "app/AppSettings.h"
#include "app/Logging.h"
#include "app/ProfileStore.h"
#include "browser/AlarmSound.h"
#include "browser/PopupGeometry.h"
#include "packet/Packet.h"
#include "platform/WindowSystem.h"
#include "platform/WorkArea.h"
#include "web/AppKeys.h"
#include "web/BrowserView.h"
#include "web/PageZoom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QUrl>

#include <algorithm>
#include <limits>

AlarmPopup::AlarmPopup(const AppContext& context)
    // A window of its own that belongs to no other (not even to the hidden
    // window that leads the program's group), so that window managers place
    // it where it is put, in the work area's corner, rather than by an owner;
    // no taskbar entry either, as an alarm is not a task.
    : BrowserHost(context, nullptr, WindowSystem::FreestandingPopupFlags())
{
    m_animation.setInterval(context.Timings().popupStepMs);
    connect(&m_animation, &QTimer::timeout, this, &AlarmPopup::OnAnimate);
    m_autoClose.setSingleShot(true);
    connect(&m_autoClose, &QTimer::timeout, this, &AlarmPopup::PostClose);
    // Neither showing it nor clicking it takes the focus from the window the
    // user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    // An alarm that closes is never the end of the program.
    setAttribute(Qt::WA_QuitOnClose, false);
}

bool AlarmPopup::event(QEvent* pEvent)
{
    // The window manager reads what kind of window it is when the window is
    // mapped, and the native window may be made anew (for the page's OpenGL
    // surface): each one is described before it is shown.
    if (pEvent->type() == QEvent::WinIdChange)
        WindowSystem::DescribeFreestandingPopup(this);
    return BrowserHost::event(pEvent);
}

AlarmPopup::~AlarmPopup() = default;

void AlarmPopup::MakeRoomForOne(WindowRegistry& windows)
{
    while (!windows.HasRoom(kFamily)) {
        QWidget* pOldest = windows.Open(kFamily).constFirst();
        qCWarning(lcApp) << "closing the oldest alarm pop-up:" << WindowRegistry::kMaxOpen << "pop-ups are open";
        windows.Leave(pOldest);
        pOldest->close();
    }
}

AlarmPopup* AlarmPopup::CreateFromPacket(const AppContext& context, const Packet& packet)
{
    WindowRegistry& windows = context.Windows();
    MakeRoomForOne(windows);
    auto* pPopup = new AlarmPopup(context);
    windows.Enter(kFamily, pPopup);
    pPopup->Create(packet);
    pPopup->show();
    return pPopup;
}

bool AlarmPopup::Create(const Packet& packet)
{
    m_packet = std::make_unique<Packet>(packet.GetText());
    m_kind = WindowKindOf(*m_packet);
    m_target = PopupGeometry::Target(*m_packet, m_kind, WorkAreaRect(), m_context.Profile().ChatGeometryReader());
    setGeometry(PopupGeometry::Creation(m_target, Anim()).ToQRect());
    // Faint from the start: the page comes only with the first timer, and
    // until then the window would show as an empty opaque box.
    m_layered.SetOpacityPercent(this, 1);
    setWindowTitle(m_packet->GetTag(QStringLiteral("DLGTIT"), QString()));
    // Two pop-ups of the same packet take the same place: the newer covers
    // the older.
    QTimer::singleShot(m_context.Timings().popupOpenMs, this, &AlarmPopup::OnOpen);
    return true;
}

int AlarmPopup::Anim() const
{
    return m_packet->GetTagInt(QStringLiteral("ANIM"), PopupGeometry::ANIM_FADE);
}

int AlarmPopup::AnimSteps() const
{
    return PopupGeometry::StepCount(m_packet->GetTagInt(QStringLiteral("ANIM_TIME"), 10));
}

int AlarmPopup::CloseSec() const
{
    return m_packet->GetTagInt(QStringLiteral("CLOSESEC"), 3);
}

WinRect AlarmPopup::WindowRect() const
{
    return WinRect::FromQRect(frameGeometry());
}

void AlarmPopup::OnBrowserArrived()
{
    Browser()->Keys()->Zoom()->SetKind(QStringLiteral("Popup"));
    FitBrowser();
}

void AlarmPopup::FitBrowser()
{
    // The page covers the whole window: a pop-up has no border of its own.
    if (Browser())
        Browser()->setGeometry(rect());
}

void AlarmPopup::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    FitBrowser();
}

void AlarmPopup::OnOpen()
{
    const QString strUrl = m_packet->GetTag(QStringLiteral("URL"), m_context.Settings().startUrl);
    // A browser that cannot be made leaves the pop-up empty; it still
    // appears and closes as usual.
    CreateBrowser(strUrl, size());
    m_layered.SetOpacityPercent(this, 1);
    const QPoint start = PopupGeometry::StartPlace(m_target, Anim(), WindowRect());
    if (start != pos())
        move(start);
    if (m_packet->GetTagInt(QStringLiteral("SOUND"), 0) > 0)
        AlarmSound::Play();
    // The appearance does not wait for the page.
    m_animation.start();
}

void AlarmPopup::OnAnimate()
{
    ++m_step;
    const PopupGeometry::Step step = PopupGeometry::AnimationStep(m_target, Anim(), m_step, AnimSteps());
    if (step.last)
        m_animation.stop();
    m_layered.SetOpacityPercent(this, step.percent);
    if (step.place)
        move(*step.place);
    if (step.last) {
        // Counted from the end of the appearance; 0 or less: stays until the
        // page or the user closes it.
        if (const int nSecs = CloseSec(); nSecs > 0)
            m_autoClose.start(CloseDelayMs(nSecs, m_context.Timings().popupCloseSecondMs));
    }
}

int AlarmPopup::CloseDelayMs(int nSecs, int secondMs)
{
    // Counted in 64 bits and kept to what a timer takes (about 24 days): a
    // huge value from the server must not wrap round to a short one.
    return static_cast<int>(std::min<qint64>(qint64(nSecs) * secondMs, std::numeric_limits<int>::max()));
}

void AlarmPopup::OnPacket(std::unique_ptr<Packet> pPacket)
{
    // The request is ours for the whole call and goes with it, on every path.
    if (pPacket->Is(PacketKind::Command))
        RunCommand(*pPacket);
    else
        ToRouter(*pPacket);
}

void AlarmPopup::HideOrClose(Packet&)
{
    PostClose();
}

void AlarmPopup::OpenWindow(Packet& packet)
{
    if (m_kind == WindowKind::Chat)
        OnCompanion(packet);
    else
        ToRouter(packet);
}

void AlarmPopup::MaximizeOrRestore(Packet& packet)
{
    // "To the front" is only raising it: the pop-up never takes the focus.
    const std::optional<bool> maximized = ToggleMaximized();
    if (maximized) {
        // The page learns which it is now from its own request, sent back.
        packet.SetTag(QStringLiteral("WND"), *maximized ? QStringLiteral("MAXIMIZE") : QStringLiteral("NORMAL"));
        SendToPage(packet);
    }
    raise();
}

void AlarmPopup::OnCompanion(const Packet& packet)
{
    Packet request(packet.GetText());
    // Windows are found again by their titles, so the companion's differs.
    request.SetTag(QStringLiteral("DLGTIT"), windowTitle() + QStringLiteral(",s"));
    const PopupGeometry::Companion beside = PopupGeometry::CompanionBeside(WindowRect(), WorkAreaRect());
    if (beside.popup != WindowRect())
        move(beside.popup.left, beside.popup.top);
    request.SetTagInt(QStringLiteral("XX"), beside.companion.left);
    request.SetTagInt(QStringLiteral("YY"), beside.companion.top);
    request.SetTagInt(QStringLiteral("WW"), beside.companion.Width());
    request.SetTagInt(QStringLiteral("HH"), beside.companion.Height());
    // The main frame opens the companion (or moves the one with that title)
    // there; the pop-up keeps nothing of it.
    ToRouter(request, true);
}

void AlarmPopup::PostClose()
{
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void AlarmPopup::closeEvent(QCloseEvent* pEvent)
{
    // Opaque while it goes.
    setWindowOpacity(1.0);
    if (m_kind == WindowKind::Chat)
        m_context.Profile().WriteChatGeometry(WindowRect().ToQRect());
    // The window goes, the page with it, and then the object itself.
    m_context.Windows().Leave(this);
    pEvent->accept();
}

