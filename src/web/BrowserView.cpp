#include "web/BrowserView.h"

#include "app/Intervals.h"
#include "web/AppKeys.h"
#include "web/PageContextMenu.h"
#include "web/PageHandler.h"
#include "web/BrowserPage.h"
#include "web/PagePrinting.h"
#include "web/PageZoom.h"
#include "web/PageRecovery.h"
#include "platform/HeapTrim.h"
#include "packet/Packet.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QResizeEvent>
#include <QSGRendererInterface>
#include <QWebEngineContextMenuRequest>
#include <QWheelEvent>

namespace {

int NextIdentifier()
{
    static int nNext = 0;
    return ++nNext;
}

bool IsDragEvent(const QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

BrowserView::BrowserView(PageHandler* pHandler, QWebEngineProfile* pProfile, QWidget* pParent,
                             bool bWithBridge)
    : QWebEngineView(pParent)
    , m_identifier(NextIdentifier())
    , m_heapTrimMs(pHandler->Timings().heapTrimMs)
{
    setPage(new BrowserPage(pHandler, pProfile, this, bWithBridge));
    m_recovery = new PageRecovery(this, pHandler->Timings().recovery);
    m_keys = new AppKeys(this, &pHandler->Store());
    m_keys->Watch(pParent);
    setAcceptDrops(false);
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    connect(this, &QWebEngineView::loadFinished, this, [this] { m_loading = false; });
}

BrowserView::~BrowserView()
{
    m_recovery->ViewGoing();
    // Alarm pop-ups come and go by the dozen: without this the allocator
    // would keep what each one's page used in the browser process.
    HeapTrim::Soon(m_heapTrimMs);
}

void BrowserView::RenewPage()
{
    auto* pOld = static_cast<BrowserPage*>(page());
    auto* pNew = new BrowserPage(pOld->Handler(), pOld->profile(), this, pOld->webChannel() != nullptr);
    pNew->setZoomFactor(pOld->zoomFactor());
    setPage(pNew);
    pOld->deleteLater();
    Q_EMIT PageRenewed();
}

bool BrowserView::KeepWhilePrinting(QWidget* pWindow)
{
    PagePrinting* pPrinting = static_cast<BrowserPage*>(page())->Printing();
    if (!pPrinting->IsWriting())
        return false;
    // Out of sight at once; the page goes with its window once the engine
    // is done with the file, or with the page itself if that goes first.
    connect(pPrinting, &PagePrinting::Finished, pWindow, &QObject::deleteLater);
    connect(pPrinting, &QObject::destroyed, pWindow, &QObject::deleteLater);
    return true;
}

void BrowserView::closeEvent(QCloseEvent* pEvent)
{
    // A browser that is a window of its own (a page's window.open) and goes
    // when closed waits for its print in the same way.
    if (isWindow() && testAttribute(Qt::WA_DeleteOnClose) && KeepWhilePrinting(this))
        setAttribute(Qt::WA_DeleteOnClose, false);
    QWebEngineView::closeEvent(pEvent);
}

void BrowserView::Deliver(const QStringList& texts)
{
    const QPointer<BrowserView> self(this);
    for (const QString& text : texts) {
        if (text.isEmpty())
            continue;
        if (!m_afterCall.isEmpty() || Packet(text).AsksOfProgram()) {
            if (m_afterCall.isEmpty())
                QMetaObject::invokeMethod(this, &BrowserView::DeliverAfterCall, Qt::QueuedConnection);
            m_afterCall.append(text);
            continue;
        }
        Q_EMIT PacketSent(text);
        if (!self)
            return;
    }
}

void BrowserView::DeliverAfterCall()
{
    const QPointer<BrowserView> self(this);
    // A packet may close the window, browser and all: what is left goes with it.
    while (self && !m_afterCall.isEmpty())
        Q_EMIT PacketSent(m_afterCall.takeFirst());
}

bool BrowserView::IsLoading() const
{
    return m_loading || m_recovery->IsHoldingPage();
}

void BrowserView::LoadUrl(const QUrl& url)
{
    // Loading from the request on, not only once the engine reports it, so
    // nothing is handed to the page that is about to be replaced.
    m_loading = true;
    // A document that is being printed into a file is left only once the
    // file is done: the engine forgets a print whose document goes to
    // another page process (a page of another site, the error page of a
    // failed load) and never reports it, and the page would not print again.
    PagePrinting* pPrinting = static_cast<BrowserPage*>(page())->Printing();
    if (pPrinting->IsWriting()) {
        if (m_urlAfterPrint.isEmpty())
            connect(pPrinting, &PagePrinting::Finished, this,
                    [this] { load(std::exchange(m_urlAfterPrint, {})); }, Qt::SingleShotConnection);
        m_urlAfterPrint = url;
        return;
    }
    load(url);
}

void BrowserView::SetHost(QWidget* pHost)
{
    if (QWidget* pOld = parentWidget())
        pOld->removeEventFilter(m_keys);
    setParent(pHost);
    m_keys->Watch(pHost);
}

bool BrowserView::event(QEvent* pEvent)
{
    // The engine draws into a child widget of its own, which receives the
    // keys and the drags; watch every such child.
    if (pEvent->type() == QEvent::ChildAdded) {
        QObject* pChild = static_cast<QChildEvent*>(pEvent)->child();
        if (pChild->isWidgetType()) {
            pChild->installEventFilter(this);
            static_cast<QWidget*>(pChild)->setAcceptDrops(false);
        }
    }
    return QWebEngineView::event(pEvent);
}

bool BrowserView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A minimised window keeps it: one is back on the screen before its
    // scene hears that it shows, too late to make the picture.
    if (pEvent->type() == QEvent::Show || (pEvent->type() == QEvent::Hide && !pEvent->spontaneous()))
        KeepScenePictureWhileShown(pWatched, pEvent->type() == QEvent::Show);
    if (IsDragEvent(pEvent)) {
        pEvent->ignore();
        return true;
    }
    if (pEvent->type() == QEvent::Wheel && (static_cast<QWheelEvent*>(pEvent)->modifiers() & Qt::ControlModifier)) {
        // Ctrl+wheel zooms in the same steps as the keys, and is remembered.
        if (const int nDelta = static_cast<QWheelEvent*>(pEvent)->angleDelta().y())
            m_keys->Zoom()->Step(nDelta > 0 ? 1 : -1);
        return true;
    }
    if (pEvent->type() == QEvent::ShortcutOverride || pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const QWebEnginePage::WebAction action = EditActionOf(pKey);
        if (action != QWebEnginePage::NoWebAction) {
            // The engine must see neither: from the shortcut check it would
            // remember the command and run it with the next key.
            if (pEvent->type() == QEvent::KeyPress)
                page()->triggerAction(action);
            pEvent->accept();
            return true;
        }
    }
    return QWebEngineView::eventFilter(pWatched, pEvent);
}

void BrowserView::KeepScenePictureWhileShown(QObject* pWatched, bool bShown)
{
    // The engine draws the page through a Qt Quick scene of its own, which
    // on the software path paints into a picture as large as the view and
    // keeps it while hidden. Seen before the scene's own handlers: it lets
    // go of the picture as it hides, and a resize to its own size makes the
    // picture again and paints the page's last frame into it as it shows,
    // before the window is back on the screen.
    auto* pScene = qobject_cast<QQuickWidget*>(pWatched);
    const QSGRendererInterface* pRenderer = pScene ? pScene->quickWindow()->rendererInterface() : nullptr;
    if (!pRenderer || pRenderer->graphicsApi() != QSGRendererInterface::Software)
        return;
    if (!bShown) {
        // The scene's own slot for it; a Qt without it keeps the picture.
        QMetaObject::invokeMethod(pScene, "destroyFramebufferObject", Qt::DirectConnection);
        return;
    }
    QResizeEvent resize(pScene->size(), pScene->size());
    QCoreApplication::sendEvent(pScene, &resize);
}

QWebEnginePage::WebAction BrowserView::EditActionOf(const QKeyEvent* pEvent)
{
    if (!(pEvent->modifiers() & Qt::ControlModifier))
        return QWebEnginePage::NoWebAction;
    switch (pEvent->key()) {
    case Qt::Key_C: return QWebEnginePage::Copy;
    case Qt::Key_V: return QWebEnginePage::Paste;
    case Qt::Key_X: return QWebEnginePage::Cut;
    default: return QWebEnginePage::NoWebAction;
    }
}

void BrowserView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    const QWebEngineContextMenuRequest* pRequest = lastContextMenuRequest();
    if (!pRequest)
        return;
    // One menu at a time: a request the engine answers late must not leave
    // the menu of an earlier click open beside the new one.
    if (m_contextMenu)
        m_contextMenu->close();
    m_contextMenu = new PageContextMenu(page(), *pRequest, this);
    m_contextMenu->popup(pEvent->globalPos());
}

void BrowserView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    pEvent->ignore();
}

void BrowserView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    pEvent->ignore();
}

void BrowserView::dropEvent(QDropEvent* pEvent)
{
    pEvent->ignore();
}
