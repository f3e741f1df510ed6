#include "web/PlainWindow.h"

#include "app/AppHelpers.h"
#include "app/Logging.h"
#include "app/Strings.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"
#include "web/PageNavigation.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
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
    auto* pWindow = new PlainWindow(pBrowser, pHandler);
    pWindow->Place(request.requestedGeometry());
    request.openIn(pBrowser->page());
    pBrowser->show();
}

PlainWindow::PlainWindow(BrowserView* pBrowser, const PageHandler* pHandler)
    : QObject(pBrowser)
    , m_browser(pBrowser)
    , m_handler(pHandler)
    , m_bar(new QWidget(pBrowser))
{
    pBrowser->setWindowIcon(ProgramIcon());
    // The view's own signals, which follow a renewed page too.
    connect(pBrowser, &BrowserView::titleChanged, this, &PlainWindow::ShowSite);
    connect(pBrowser, &BrowserView::urlChanged, this, &PlainWindow::ShowSite);
    // Ctrl+W closes the window whatever the page makes of the key, as in a
    // browser: it never reaches the page. So does Ctrl+Shift+O, which opens
    // the address in the user's browser.
    auto* pClose = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), pBrowser);
    connect(pClose, &QShortcut::activated, pBrowser, &QWidget::close);
    auto* pOpen = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), pBrowser);
    connect(pOpen, &QShortcut::activated, this, &PlainWindow::OpenInBrowser);
    auto* pButton = new QToolButton(m_bar);
    pButton->setObjectName(QStringLiteral("openInBrowser"));
    pButton->setText(Strings::OpenInBrowser());
    pButton->setToolTip(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O).toString(QKeySequence::NativeText));
    connect(pButton, &QToolButton::clicked, this, &PlainWindow::OpenInBrowser);
    auto* pBarLayout = new QHBoxLayout(m_bar);
    pBarLayout->setContentsMargins(4, 2, 4, 2);
    pBarLayout->addStretch();
    pBarLayout->addWidget(pButton);
    m_bar->setAutoFillBackground(true);
    m_bar->hide();
    connect(pBrowser, &BrowserView::PageRenewed, this, &PlainWindow::WatchPage);
    WatchPage();
    pBrowser->installEventFilter(this);
    for (QObject* pChild : pBrowser->children())
        WatchPageWidget(pChild);
}

bool PlainWindow::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != m_browser) {
        // The page's widget: kept below the bar. Fitted once the engine's
        // own sizing has returned; a page whose widget is fitted while the
        // engine sizes it keeps the engine's size.
        if (pEvent->type() == QEvent::Resize || pEvent->type() == QEvent::Move) {
            QPointer<QWidget> pWidget = static_cast<QWidget*>(pWatched);
            QTimer::singleShot(0, this, [this, pWidget] {
                if (pWidget)
                    FitPageWidget(pWidget);
            });
        }
        return QObject::eventFilter(pWatched, pEvent);
    }
    if (pEvent->type() == QEvent::ChildAdded)
        WatchPageWidget(static_cast<QChildEvent*>(pEvent)->child());
    if (pEvent->type() == QEvent::Resize)
        PlaceBar();
    // The window manager moves a window when it frames it.
    if (!m_framed && pEvent->type() == QEvent::Move && !Frame().isNull()) {
        m_framed = true;
        if (!m_requested.isEmpty())
            Place(m_requested);
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void PlainWindow::WatchPageWidget(QObject* pChild)
{
    if (pChild != m_bar && pChild->isWidgetType())
        pChild->installEventFilter(this);
}

void PlainWindow::FitPageWidget(QWidget* pWidget)
{
    // The engine sizes a new page widget to the whole view when the page
    // moves to another page process (another site's), over the view's
    // margins: the page would lie under the bar. Only what the view lays out
    // itself: its other children (the find bar, the bar) have places of
    // their own.
    const QLayout* pLayout = m_browser->layout();
    if (!pLayout || pLayout->indexOf(pWidget) < 0 || pWidget->isHidden())
        return;
    const QRect area = m_browser->contentsRect();
    if (pWidget->geometry() != area)
        pWidget->setGeometry(area);
}

void PlainWindow::WatchPage()
{
    QWebEnginePage* pPage = m_browser->page();
    connect(pPage, &QWebEnginePage::geometryChangeRequested, this, &PlainWindow::OnGeometryRequested);
    connect(pPage, &QWebEnginePage::windowCloseRequested, m_browser, &QWidget::close);
}

void PlainWindow::OnGeometryRequested(const QRect& outer)
{
    Place(QRect(outer.topLeft(), outer.size().shrunkBy(Frame() + Bar())));
}

bool PlainWindow::ShowsForeignSite() const
{
    const QUrl url = m_browser->url();
    return !url.host().isEmpty() && !m_handler->IsTrusted(url.toString());
}

void PlainWindow::ShowSite()
{
    const bool bForeign = ShowsForeignSite();
    const QString strTitle = m_browser->title();
    // The host comes first, where no page title can push it out of sight.
    m_browser->setWindowTitle(bForeign ? Strings::ForeignWindowTitle(m_browser->url().host(), strTitle) : strTitle);
    if (bForeign == !m_bar->isHidden())
        return;
    m_bar->setVisible(bForeign);
    // The bar takes the top of the window, above the page, and the page
    // keeps the size it asked for. The view's own margins, not its layout's:
    // the view lays out its page's widget in its contents rectangle, and it
    // makes a new widget whenever the page moves to another page process
    // (another site's), which a layout's margins would not reach.
    m_browser->setContentsMargins(Bar());
    PlaceBar();
    if (!m_requested.isEmpty())
        Place(m_requested);
}

QMargins PlainWindow::Bar() const
{
    return QMargins(0, m_bar->isHidden() ? 0 : m_bar->sizeHint().height(), 0, 0);
}

void PlainWindow::PlaceBar()
{
    m_bar->setGeometry(0, 0, m_browser->width(), m_bar->sizeHint().height());
    m_bar->raise();
}

void PlainWindow::OpenInBrowser()
{
    PageNavigation::OpenInBrowser(m_browser->url());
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
    // The bar is one more part of the window around the page's area.
    const QRect placed = Placed(requested, pScreen->availableGeometry(), Frame() + Bar());
    m_browser->resize(placed.size().grownBy(Bar()));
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
