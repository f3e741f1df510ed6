#include "web/PageFullScreen.h"

#include "web/ClientHandler.h"

#include <QShortcut>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

PageFullScreen::PageFullScreen(QWebEnginePage* pPage, const ClientHandler* pHandler)
    : QObject(pPage)
    , m_pPage(pPage)
    , m_pHandler(pHandler)
{
    // The engine itself refuses every request of a page without it, and
    // the page hears no. A refusal of the program's would leave the page's
    // request unanswered.
    connect(pPage, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        m_pPage->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled,
                                          m_pHandler->IsTrusted(url.toString()));
    });
    connect(pPage, &QWebEnginePage::fullScreenRequested, this, &PageFullScreen::OnRequested);
}

PageFullScreen::~PageFullScreen()
{
    // A page that goes (its window reloads or closes) gives the window back.
    Leave();
}

void PageFullScreen::OnRequested(QWebEngineFullScreenRequest request)
{
    if (!request.toggleOn()) {
        Leave();
        request.accept();
        return;
    }
    if (m_pHandler->IsTrusted(request.origin().toString()) && m_pHandler->IsTrusted(m_pPage->url().toString())
        && Enter())
        request.accept();
    else
        request.reject();
}

bool PageFullScreen::Enter()
{
    if (m_pWindow)
        return true;
    QWebEngineView* pView = QWebEngineView::forPage(m_pPage);
    if (!pView)
        return false;
    m_pWindow = pView->window();
    m_rcBefore = m_pWindow->normalGeometry();
    m_bMaximizedBefore = m_pWindow->isMaximized();
    m_minimumBefore = m_pWindow->minimumSize();
    m_maximumBefore = m_pWindow->maximumSize();
    // A frame keeps above the panel and to its minimum size; the screen is
    // neither.
    m_pWindow->setMinimumSize(0, 0);
    m_pWindow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pWindow->showFullScreen();
    // The page cannot keep Esc from the user: it asks the page to leave, as
    // the page's own exit request would.
    m_pEscape = new QShortcut(QKeySequence(Qt::Key_Escape), m_pWindow, [this] {
        m_pPage->triggerAction(QWebEnginePage::ExitFullScreen);
    });
    return true;
}

void PageFullScreen::Leave()
{
    delete m_pEscape.data();
    QWidget* pWindow = m_pWindow;
    m_pWindow = nullptr;
    if (!pWindow)
        return;
    // Out of full screen first, then the size limits back: a window whose
    // limits make it smaller than the screen is resized, and a resize of a
    // full-screen window makes Qt take it for one that has left, so that the
    // showNormal() after it would do nothing and the window would stay over
    // the whole screen.
    if (m_bMaximizedBefore)
        pWindow->showMaximized();
    else
        pWindow->showNormal();
    pWindow->setMinimumSize(m_minimumBefore);
    pWindow->setMaximumSize(m_maximumBefore);
    if (!m_bMaximizedBefore)
        pWindow->setGeometry(m_rcBefore);
}
