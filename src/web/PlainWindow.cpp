#include "web/PlainWindow.h"

#include "app/AppHelpers.h"
#include "app/Logging.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QWebEngineNewWindowRequest>
#include <QWindow>

#include <algorithm>
#include <utility>

void PlainWindow::Open(QWebEngineNewWindowRequest& request, PageHandler* pHandler, QWebEngineProfile* pProfile)
{
    WindowRegistry& windows = pHandler->Windows();
    if (!windows.HasRoom(kFamily)) {
        // Said once while the bound holds windows back, not for each one.
        if (windows.FirstRefusal(kFamily))
            qCWarning(lcWeb) << "refusing windows that pages open:" << WindowRegistry::kMaxOpen
                             << "such windows are open";
        return;
    }
    auto* pBrowser = new BrowserView(pHandler, pProfile, nullptr, false);
    pBrowser->setAttribute(Qt::WA_DeleteOnClose);
    windows.Enter(kFamily, pBrowser);
    auto* pWindow = new PlainWindow(pBrowser);
    pWindow->Place(request.requestedGeometry());
    request.openIn(pBrowser->page());
    pBrowser->show();
}

PlainWindow::PlainWindow(BrowserView* pBrowser)
    : QObject(pBrowser)
    , m_browser(pBrowser)
{
    pBrowser->setWindowIcon(ProgramIcon());
    // The view's own title signal, which follows a renewed page too.
    connect(pBrowser, &BrowserView::titleChanged, pBrowser, &QWidget::setWindowTitle);
    // Ctrl+W closes the window whatever the page makes of the key, as in a
    // browser: it never reaches the page.
    auto* pClose = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), pBrowser);
    connect(pClose, &QShortcut::activated, pBrowser, &QWidget::close);
    connect(pBrowser, &BrowserView::PageRenewed, this, &PlainWindow::WatchPage);
    WatchPage();
    pBrowser->installEventFilter(this);
}

bool PlainWindow::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The window manager moves a window when it frames it.
    if (!m_framed && pEvent->type() == QEvent::Move && !Frame().isNull()) {
        m_framed = true;
        if (!m_requested.isEmpty())
            Place(m_requested);
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void PlainWindow::WatchPage()
{
    QWebEnginePage* pPage = m_browser->page();
    connect(pPage, &QWebEnginePage::geometryChangeRequested, this, &PlainWindow::OnGeometryRequested);
    connect(pPage, &QWebEnginePage::windowCloseRequested, m_browser, &QWidget::close);
}

void PlainWindow::OnGeometryRequested(const QRect& outer)
{
    Place(QRect(outer.topLeft(), outer.size().shrunkBy(Frame())));
}

QMargins PlainWindow::Frame() const
{
    // Known once the window manager has framed the window.
    return m_browser->windowHandle() ? m_browser->windowHandle()->frameMargins() : QMargins();
}

void PlainWindow::Place(const QRect& requested)
{
    m_requested = requested;
    if (requested.isEmpty()) {
        // Nothing asked for: the usual size, where the window manager puts it.
        m_browser->resize(kDefaultSize);
        return;
    }
    QScreen* pScreen = QGuiApplication::screenAt(requested.topLeft());
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return;
    const QRect placed = Placed(requested, pScreen->availableGeometry(), Frame());
    m_browser->resize(placed.size());
    // A window's move() places its frame's corner.
    m_browser->move(placed.topLeft());
}

QRect PlainWindow::Placed(const QRect& requested, const QRect& available, const QMargins& frame)
{
    const QSize room = available.size().shrunkBy(frame);
    QSize size = requested.isEmpty() ? kDefaultSize : requested.size();
    size = size.expandedTo(kMinimumSize).boundedTo(room).expandedTo(QSize(1, 1));
    // The outer corner: the page's left and top, moved in so that the frame
    // and the page's area lie on the screen.
    const QSize outer = size.grownBy(frame);
    const int nLastLeft = std::max(available.x(), available.x() + available.width() - outer.width());
    const int nLastTop = std::max(available.y(), available.y() + available.height() - outer.height());
    return QRect(QPoint(std::clamp(requested.x(), available.x(), nLastLeft),
                        std::clamp(requested.y(), available.y(), nLastTop)),
                 size);
}
