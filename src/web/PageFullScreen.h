#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class PageHandler;
class QShortcut;
class QWebEngineFullScreenRequest;
class QWebEnginePage;
class QWidget;

// Full screen for one page: when a page of the service asks (an element's or
// a video's requestFullscreen), the window that shows it fills the screen;
// Esc or the page's own exit request brings the window back to where it was,
// at the size it had. Foreign pages are refused.
class PageFullScreen : public QObject
{
    Q_OBJECT
public:
    PageFullScreen(QWebEnginePage* pPage, const PageHandler* pHandler);
    ~PageFullScreen() override;

    bool IsFullScreen() const { return m_window != nullptr; }

private:
    void OnRequested(QWebEngineFullScreenRequest request);
    bool Enter();
    void Leave();

    QWebEnginePage* m_page;
    const PageHandler* m_handler;
    // The window while it is full screen, and what it was before.
    QPointer<QWidget> m_window;
    QRect m_before;
    QSize m_minimumBefore;
    QSize m_maximumBefore;
    bool m_maximizedBefore = false;
    QPointer<QShortcut> m_escape;
};
