#include "web/EarlyBrowser.h"

#include "web/BrowserView.h"


EarlyBrowser::EarlyBrowser(PageHandler* pHandler, QWebEngineProfile* pProfile, const QUrl& url,
                           const QSize& size)
    : m_url(url)
{
    resize(size);
    m_browser = new BrowserView(pHandler, pProfile, this, true);
    m_browser->resize(size);
    // Kept by the browser itself, for the window that takes it.
    connect(m_browser, &BrowserView::PacketSent, this,
            [pBrowser = m_browser.data()](const QString& strText) { pBrowser->KeepForWindow(strText); });
    m_browser->LoadUrl(url);
}

EarlyBrowser::~EarlyBrowser() = default;

QUrl EarlyBrowser::Url() const
{
    return m_browser ? m_url : QUrl();
}

qsizetype EarlyBrowser::KeptCount() const
{
    return m_browser ? m_browser->KeptForWindowCount() : 0;
}

BrowserView* EarlyBrowser::Browser() const
{
    return m_browser;
}

BrowserView* EarlyBrowser::HandTo(QWidget* pHost, const QRect& rect)
{
    if (!m_browser || !pHost)
        return nullptr;
    BrowserView* pBrowser = m_browser;
    m_browser = nullptr;
    // Packets the page sent that are still on their way (Deliver) go to the
    // window from now on, after the kept ones, which it takes first.
    disconnect(pBrowser, &BrowserView::PacketSent, this, nullptr);
    pBrowser->SetHost(pHost);
    pBrowser->setGeometry(rect);
    pBrowser->show();
    return pBrowser;
}
