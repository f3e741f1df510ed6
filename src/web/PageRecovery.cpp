#include "web/PageRecovery.h"

#include "app/Logging.h"
#include "app/ProgramRestart.h"
#include "app/Strings.h"
#include "platform/Shell.h"
#include "web/BrowserView.h"
#include "web/LoadFailureNotice.h"
#include "web/WebProfile.h"

#include <QChildEvent>
#include <QSystemTrayIcon>
#include <QWebEngineScript>

namespace {

// The engine's network error numbers (Chromium's net errors) that say what
// went wrong in words a user understands.
enum : int {
    ERR_ABORTED = -3,
    ERR_TIMED_OUT = -7,
    ERR_NETWORK_CHANGED = -21,
    ERR_CONNECTION_FAILED = -104,
    ERR_CONNECTION_REFUSED = -102,
    ERR_NAME_NOT_RESOLVED = -105,
    ERR_INTERNET_DISCONNECTED = -106,
    ERR_SSL_PROTOCOL_ERROR = -107,
    ERR_ADDRESS_INVALID = -108,
    ERR_ADDRESS_UNREACHABLE = -109,
    ERR_SSL_CLIENT_AUTH_CERT_NEEDED = -110,
    ERR_SSL_VERSION_OR_CIPHER_MISMATCH = -113,
    ERR_CONNECTION_TIMED_OUT = -118,
    ERR_PROXY_CONNECTION_FAILED = -130,
    ERR_NAME_RESOLUTION_FAILED = -137,
    ERR_SSL_HANDSHAKE_NOT_COMPLETED = -148,
    // Certificate errors are numbered -200 to -299.
    ERR_CERT_FIRST = -299,
    ERR_CERT_LAST = -200,
};

QNetworkInformation* NetworkInformation()
{
    // Loaded once for the program; a system without a network service to
    // ask (no NetworkManager) leaves only the timed attempts.
    static const bool bLoaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    return bLoaded ? QNetworkInformation::instance() : nullptr;
}

} // namespace

PageRecovery::PageRecovery(BrowserView* pBrowser, const Intervals::Recovery& times)
    : QObject(pBrowser)
    , m_browser(pBrowser)
    , m_times(times)
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &PageRecovery::RetryNow);
    WatchPage();
    connect(pBrowser, &BrowserView::PageRenewed, this, &PageRecovery::WatchPage);
    // The notice must stay over the engine's own widgets, which it may make
    // anew (after its page process ended) and which follow the view's size.
    pBrowser->installEventFilter(this);
}

PageRecovery::~PageRecovery() = default;

void PageRecovery::WatchPage()
{
    connect(m_browser->page(), &QWebEnginePage::loadingChanged, this, &PageRecovery::OnLoadingChanged);
    connect(m_browser->page(), &QWebEnginePage::renderProcessTerminated, this,
            &PageRecovery::OnRenderProcessTerminated);
}

bool PageRecovery::IsHoldingPage() const
{
    return m_notice || m_reloadingAfterEnd || m_bridgeToCheck;
}

LoadFailureNotice* PageRecovery::Notice() const
{
    return m_notice;
}

PageRecovery::Failure PageRecovery::FailureOf(QWebEngineLoadingInfo::ErrorDomain domain, int nErrorCode)
{
    // An answer of the server is its own page to show, and a stopped or
    // replaced load is not a failure.
    if (domain == QWebEngineLoadingInfo::NoErrorDomain || domain == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return Failure::None;
    const int nError = nErrorCode > 0 ? -nErrorCode : nErrorCode;
    if (nError == ERR_ABORTED)
        return Failure::None;
    if (domain == QWebEngineLoadingInfo::CertificateErrorDomain || (nError >= ERR_CERT_FIRST && nError <= ERR_CERT_LAST))
        return Failure::Tls;
    switch (nError) {
    case ERR_CONNECTION_REFUSED:
        return Failure::Refused;
    case ERR_NAME_NOT_RESOLVED:
    case ERR_NAME_RESOLUTION_FAILED:
        return Failure::NameNotResolved;
    case ERR_INTERNET_DISCONNECTED:
        return Failure::Offline;
    case ERR_TIMED_OUT:
    case ERR_CONNECTION_TIMED_OUT:
        return Failure::TimedOut;
    case ERR_NETWORK_CHANGED:
    case ERR_CONNECTION_FAILED:
    case ERR_ADDRESS_INVALID:
    case ERR_ADDRESS_UNREACHABLE:
    case ERR_PROXY_CONNECTION_FAILED:
        return Failure::Unreachable;
    case ERR_SSL_PROTOCOL_ERROR:
    case ERR_SSL_CLIENT_AUTH_CERT_NEEDED:
    case ERR_SSL_VERSION_OR_CIPHER_MISMATCH:
    case ERR_SSL_HANDSHAKE_NOT_COMPLETED:
        return Failure::Tls;
    default:
        return domain == QWebEngineLoadingInfo::DnsErrorDomain ? Failure::NameNotResolved : Failure::Other;
    }
}

QString PageRecovery::Describe(Failure failure, const QString& strHost)
{
    switch (failure) {
    case Failure::Refused: return Strings::NoticeRefused(strHost);
    case Failure::NameNotResolved: return Strings::NoticeNameNotResolved(strHost);
    case Failure::Unreachable: return Strings::NoticeUnreachable(strHost);
    case Failure::TimedOut: return Strings::NoticeTimedOut(strHost);
    case Failure::Offline: return Strings::NoticeOffline();
    case Failure::Tls: return Strings::NoticeTls(strHost);
    case Failure::RendererGone: return Strings::NoticeRendererGone(strHost);
    case Failure::None:
    case Failure::Other:
        break;
    }
    return Strings::NoticeOther(strHost);
}

int PageRecovery::RetryDelayMs(int nAttempt, const Intervals::Recovery& times)
{
    qint64 nDelay = times.firstRetryMs;
    for (int i = 0; i < nAttempt && nDelay < times.longestRetryMs; ++i)
        nDelay *= 2;
    return int(std::min<qint64>(nDelay, times.longestRetryMs));
}

QUrl PageRecovery::PageUrl() const
{
    return m_url.isValid() ? m_url : m_browser->url();
}

void PageRecovery::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_url = info.url();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        // The engine's own error page is not the page coming back.
        if (info.isErrorPage())
            break;
        // A web page with the channel is looked at for its bridge before
        // anything is handed to it.
        if (m_bridgeToCheck || (m_browser->page()->webChannel() && Shell::IsWebAddress(info.url())))
            CheckBridge(info.url());
        else
            OnPageBack(info.url());
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus: {
        const Failure failure = FailureOf(info.errorDomain(), info.errorCode());
        if (failure == Failure::None)
            break;
        if (failure != m_lastLogged) {
            qCWarning(lcWeb).noquote() << "page load failed:" << info.url().toString() << "-" << info.errorString()
                                       << QStringLiteral("(%1)").arg(info.errorCode());
            m_lastLogged = failure;
        }
        m_url = info.url();
        m_reloadingAfterEnd = false;
        ShowNotice(failure);
        break;
    }
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        break;
    }
}

void PageRecovery::OnPageBack(const QUrl& url)
{
    if (m_notice || m_lastLogged != Failure::None)
        qCWarning(lcWeb) << "page loaded again:" << url.toString();
    m_reloadingAfterEnd = false;
    m_bridgeToCheck = false;
    m_bridgeRenewals = 0;
    m_attempt = 0;
    m_lastLogged = Failure::None;
    CloseNotice();
}

void PageRecovery::CheckBridge(const QUrl& url)
{
    // The engine gives a page process the profile's copy of the bridge when
    // it starts it, and each page's own copy to the page's frames. Neither
    // reaches a page in every case:
    // - A page that comes back after its process ended is loaded once every
    //   page of the old process has gone (LoadPageAgain), so that it gets a
    //   new process; should anything else keep the old process in the
    //   engine, the process started again has only the page's own copy.
    // - A page made while the last page of its site's process is going (a
    //   window closed and another of the service opened in the same turn)
    //   can be given that same process, which the engine then starts again:
    //   again no profile copy, and the page's own copy, sent while the old
    //   process was still taken for alive, is lost with it. Seen about once
    //   in a few hundred such swaps under load, on Qt 6.8.
    // The bridge is made when the document is, before any of the page's
    // scripts, so a page that has loaded either has it or never will: it is
    // looked for, and a page without it is made anew (a new page gets its
    // own copy sent to a process that is alive), at most a few times. The
    // page is held until then.
    constexpr int kMostRenewals = 3;
    m_bridgeToCheck = true;
    QPointer<QWebEnginePage> pPage = m_browser->page();
    // The engine answers even for a page that is being deleted, when the
    // view may be half gone (ViewGoing) or this object gone.
    QPointer<PageRecovery> pSelf = this;
    // Asked in the bridge's own world, where no page script can change the
    // answer.
    pPage->runJavaScript(QStringLiteral("[String(window.zintarBridgeMade), document.readyState]"), WebProfile::kBridgeWorld,
                         [this, pSelf, pPage, url](const QVariant& result) {
        if (!pSelf || m_viewGoing || !pPage || pPage != m_browser->page())
            return;
        const QStringList answer = result.toStringList();
        // Only the loaded document tells: with no answer (the page went on
        // to another address, or its process ended), or from the next
        // document, whose bridge may still be on its way, the next load is
        // looked at instead.
        const bool bLoadedDocument = answer.size() == 2 && answer.at(1) == QLatin1String("complete");
        const bool bHasBridge = bLoadedDocument && answer.at(0) == QLatin1String("true");
        if (!bLoadedDocument || bHasBridge || m_bridgeRenewals >= kMostRenewals) {
            if (bLoadedDocument && !bHasBridge)
                qCWarning(lcWeb) << "page still without its bridge after" << kMostRenewals << "new pages:" << url.toString();
            OnPageBack(url);
            return;
        }
        ++m_bridgeRenewals;
        qCWarning(lcWeb) << "page loaded without its bridge, made anew:" << url.toString();
        m_browser->RenewPage();
        m_browser->LoadUrl(url);
    });
}

void PageRecovery::OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int nExitCode)
{
    // A page's process does not end by itself while the page is shown: a
    // "normal" end is one whose cause the engine could not learn (it asks
    // its zygote, and that is what has gone), and the page is just as gone.
    qCWarning(lcWeb) << "page process ended:" << status << "exit code" << nExitCode << "page"
                     << PageUrl().toString();
    m_processGone = true;
    if (!IsEndOfRunningProcess(status, nExitCode)) {
        // The engine could not start one: it will not for any page now.
        ProgramRestart::Request(QStringLiteral("the web engine cannot start page processes any more"));
        ShowNotice(Failure::RendererGone);
        return;
    }
    const bool bEndedAgain = m_sinceReloadAfterEnd.isValid()
        && m_sinceReloadAfterEnd.elapsed() < m_times.rendererAgainMs;
    if (bEndedAgain || m_notice) {
        m_reloadingAfterEnd = false;
        ShowNotice(Failure::RendererGone);
        return;
    }
    // Once by itself: the page (and its bridge) come back as on a first load.
    m_reloadingAfterEnd = true;
    m_sinceReloadAfterEnd.start();
    LoadPageAgain();
}

bool PageRecovery::IsEndOfRunningProcess(QWebEnginePage::RenderProcessTerminationStatus status, int nExitCode)
{
    // A process that could not be started at all ends with Chromium's
    // launch-failure code. The engine of Qt 6.4 gives it a status it has no
    // name for; that of Qt 6.8 calls it abnormal and keeps the code.
    constexpr int kLaunchFailedExitCode = 1002;
    switch (status) {
    case QWebEnginePage::AbnormalTerminationStatus:
        return nExitCode != kLaunchFailedExitCode;
    case QWebEnginePage::NormalTerminationStatus:
    case QWebEnginePage::CrashedTerminationStatus:
    case QWebEnginePage::KilledTerminationStatus:
        return true;
    }
    return false;
}

void PageRecovery::LoadPageAgain()
{
    const QUrl url = PageUrl();
    if (!m_processGone) {
        m_browser->LoadUrl(url);
        return;
    }
    // The page comes back as a new page, loaded once the ended one has gone.
    // While a page of an ended process is left, the engine starts that same
    // process again for the next page of its site, and a process started
    // again that way gets none of the profile's scripts (the bridge among
    // them). Every window of the process learns of its end at once and lets
    // go of its old page in this turn: loading after that gives the first of
    // them a new process, with the profile's scripts as on a first start.
    m_processGone = false;
    m_bridgeToCheck = true;
    QWebEnginePage* pEnded = m_browser->page();
    m_browser->RenewPage();
    connect(pEnded, &QObject::destroyed, this, [this, url] {
        QMetaObject::invokeMethod(this, [this, url] { m_browser->LoadUrl(url); }, Qt::QueuedConnection);
    });
}

void PageRecovery::OnReachabilityChanged(QNetworkInformation::Reachability reachability)
{
    if (m_notice && reachability == QNetworkInformation::Reachability::Online)
        RetryNow();
}

void PageRecovery::RetryNow()
{
    m_retryTimer.stop();
    if (m_notice)
        m_notice->SetStatus(Strings::NoticeRetrying());
    LoadPageAgain();
}

void PageRecovery::ShowNotice(Failure failure)
{
    if (!m_notice) {
        // The network's return matters only while a notice is up; asking the
        // system for it then, not when the browser is made, keeps a
        // start-up's page from waiting for the system's network service.
        if (QNetworkInformation* pInfo = NetworkInformation())
            connect(pInfo, &QNetworkInformation::reachabilityChanged, this, &PageRecovery::OnReachabilityChanged,
                    Qt::UniqueConnection);
        // Hiding is offered only to windows of the program, and only where a
        // tray icon brings them back.
        const bool bCanHide = m_browser->parentWidget() && QSystemTrayIcon::isSystemTrayAvailable();
        m_notice = new LoadFailureNotice(m_browser, bCanHide);
        connect(m_notice, &LoadFailureNotice::RetryClicked, this, &PageRecovery::RetryNow);
        connect(m_notice, &LoadFailureNotice::HideClicked, this, [this] { m_browser->window()->hide(); });
        connect(m_notice, &LoadFailureNotice::CloseClicked, this, [this] {
            if (m_closeAction)
                m_closeAction();
            else
                m_browser->window()->close();
        });
        FitNotice();
        m_notice->show();
    }
    m_notice->SetReason(Describe(failure, PageUrl().host()));
    PlanRetry();
}

void PageRecovery::PlanRetry()
{
    const int nDelayMs = RetryDelayMs(m_attempt++, m_times);
    m_retryTimer.start(nDelayMs);
    m_notice->SetStatus(Strings::NoticeRetryIn((nDelayMs + 999) / 1000));
}

void PageRecovery::CloseNotice()
{
    m_retryTimer.stop();
    if (m_notice)
        m_notice->deleteLater();
    m_notice = nullptr;
}

void PageRecovery::FitNotice()
{
    if (!m_notice)
        return;
    m_notice->setGeometry(m_browser->rect());
    m_notice->raise();
}

bool PageRecovery::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_browser && m_notice) {
        if (pEvent->type() == QEvent::Resize)
            FitNotice();
        else if (pEvent->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(pEvent)->child() != m_notice)
            QMetaObject::invokeMethod(this, &PageRecovery::FitNotice, Qt::QueuedConnection);
    }
    return QObject::eventFilter(pWatched, pEvent);
}
