#include "web/EarlyBrowser.h"

#include "web/BrowserView.h"

#include <utility>

EarlyBrowser::EarlyBrowser(PageHandler* pHandler, QWebEngineProfile* pProfile, const QUrl& url,
                           const QSize& size)
    : m_url(url)
{
    resize(size);
    m_browser = new BrowserView(pHandler, pProfile, this, true);
    m_browser->resize(size);
    connect(m_browser, &BrowserView::PacketSent, this, [this](const QString& strText) { m_kept.append(strText); });
    m_browser->LoadUrl(url);
}

EarlyBrowser::~EarlyBrowser() = default;

QUrl EarlyBrowser::Url() const
{
    return m_browser ? m_url : QUrl();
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
    // The window takes them with the browser, ahead of whatever the page
    // sends once it is there.
    pBrowser->KeepForWindow(std::exchange(m_kept, {}));
    return pBrowser;
}
