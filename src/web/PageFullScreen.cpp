#include "web/PageFullScreen.h"

#include "web/PageHandler.h"

#include <QShortcut>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

PageFullScreen::PageFullScreen(QWebEnginePage* pPage, const PageHandler* pHandler)
    : QObject(pPage)
    , m_page(pPage)
    , m_handler(pHandler)
{
    // The engine itself refuses every request of a page without it, and
    // the page hears no. A refusal of the program's would leave the page's
    // request unanswered.
    connect(pPage, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        m_page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled,
                                          m_handler->IsTrusted(url.toString()));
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
    if (m_handler->IsTrusted(request.origin().toString()) && m_handler->IsTrusted(m_page->url().toString())
        && Enter())
        request.accept();
    else
        request.reject();
}

bool PageFullScreen::Enter()
{
    if (m_window)
        return true;
    QWebEngineView* pView = QWebEngineView::forPage(m_page);
    if (!pView)
        return false;
    m_window = pView->window();
    m_before = m_window->normalGeometry();
    m_maximizedBefore = m_window->isMaximized();
    m_minimumBefore = m_window->minimumSize();
    m_maximumBefore = m_window->maximumSize();
    // A frame keeps above the panel and to its minimum size; the screen is
    // neither.
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_window->showFullScreen();
    // The page cannot keep Esc from the user: it asks the page to leave, as
    // the page's own exit request would.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_window, [this] {
        m_page->triggerAction(QWebEnginePage::ExitFullScreen);
    });
    return true;
}

void PageFullScreen::Leave()
{
    delete m_escape.data();
    QWidget* pWindow = m_window;
    m_window = nullptr;
    if (!pWindow)
        return;
    // Out of full screen first, then the size limits back: a window whose
    // limits make it smaller than the screen is resized, and a resize of a
    // full-screen window makes Qt take it for one that has left, so that the
    // showNormal() after it would do nothing and the window would stay over
    // the whole screen.
    if (m_maximizedBefore)
        pWindow->showMaximized();
    else
        pWindow->showNormal();
    pWindow->setMinimumSize(m_minimumBefore);
    pWindow->setMaximumSize(m_maximumBefore);
    if (!m_maximizedBefore)
        pWindow->setGeometry(m_before);
}
