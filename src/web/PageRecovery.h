#pragma once

#include "app/Intervals.h"

#include <QElapsedTimer>
#include <QNetworkInformation>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <functional>

class LoadFailureNotice;
class BrowserView;

// Brings a browser's page back by itself. When the page cannot be loaded
// the window shows the program's own notice instead of the engine's, and
// loads the page again after 2, 4, 8 … at most 60 seconds, and at once when
// the system reports the network back. When the page's process ends
// abnormally the page is loaded again once; a second end soon after shows
// the notice. While the page is missing nothing may be handed to it, and
// once it loads it is as if it had loaded the first time.
class PageRecovery : public QObject
{
    Q_OBJECT
public:
    enum class Failure { None, Refused, NameNotResolved, Unreachable, TimedOut, Offline, Tls, Other, RendererGone };

    // times: the program's (the context's), read whenever they are needed.
    PageRecovery(BrowserView* pBrowser, const Intervals::Recovery& times);
    ~PageRecovery() override;

    // True while the page that should be there is not: the notice shows, or
    // the page is being loaded again after its process ended.
    bool IsHoldingPage() const;
    // The notice while it shows, else null.
    LoadFailureNotice* Notice() const;
    // The wait before the next automatic attempt; 0 when none is planned.
    int PlannedRetryMs() const { return m_retryTimer.isActive() ? m_retryTimer.interval() : 0; }
    // What the close button does; closing the window unless set.
    void SetCloseAction(std::function<void()> closeAction) { m_closeAction = std::move(closeAction); }
    // Called as the view's destruction begins: nothing of the view may be
    // touched after that, by answers for its pages among others.
    void ViewGoing() { m_viewGoing = true; }
    // Loads the page again now (the retry button, a key, the network back).
    void RetryNow();

    // The kind of failure the engine reported; None for what is not one (an
    // answer of the server, a load that was stopped or replaced).
    static Failure FailureOf(QWebEngineLoadingInfo::ErrorDomain domain, int nErrorCode);
    static QString Describe(Failure failure, const QString& strHost);
    // False for a page process that could not be started at all.
    static bool IsEndOfRunningProcess(QWebEnginePage::RenderProcessTerminationStatus status, int nExitCode);
    // The wait before attempt nAttempt (0 the first): doubling, capped.
    static int RetryDelayMs(int nAttempt, const Intervals::Recovery& times);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int nExitCode);
    void WatchPage();
    void OnReachabilityChanged(QNetworkInformation::Reachability reachability);
    void LoadPageAgain();
    void OnPageBack(const QUrl& url);
    void CheckBridge(const QUrl& url);
    void ShowNotice(Failure failure);
    void CloseNotice();
    void PlanRetry();
    void FitNotice();
    QUrl PageUrl() const;

    BrowserView* m_browser;
    const Intervals::Recovery& m_times;
    QPointer<LoadFailureNotice> m_notice;
    QTimer m_retryTimer;
    int m_attempt = 0;
    Failure m_lastLogged = Failure::None;
    // The address of the page this browser is to show.
    QUrl m_url;
    bool m_reloadingAfterEnd = false;
    // The page's process ended and the page has not been renewed since.
    bool m_processGone = false;
    // The page was renewed after its process ended: its load is not the page
    // back until its bridge is seen, and how often it was renewed for that.
    bool m_bridgeToCheck = false;
    bool m_viewGoing = false;
    int m_bridgeRenewals = 0;
    QElapsedTimer m_sinceReloadAfterEnd;
    std::function<void()> m_closeAction;
};
