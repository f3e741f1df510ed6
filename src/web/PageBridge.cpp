#include "web/PageBridge.h"

#include "app/AppSettings.h"
#include "app/Intervals.h"
#include "app/Logging.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"
#include "web/BrowserPage.h"

#include <utility>

PageBridge::PageBridge(BrowserPage* pPage)
    : QObject(pPage)
    , m_page(pPage)
{
    connect(pPage, &QWebEnginePage::urlChanged, this, &PageBridge::PassWaiting);
}

void PageBridge::jsPacket(const QString& strText, const QString&)
{
    Pass({true, QString(), strText});
}

void PageBridge::jsPacketFromFrame(const QString& strOrigin, const QString& strText, const QString&)
{
    Pass({false, strOrigin, strText});
}

void PageBridge::Pass(const Call& call)
{
    // The engine tells a new page its address a little after the page's
    // scripts may have run: on a busy machine a page's first packets (the
    // main page's request to connect, sent as it loads) came before it, and
    // were judged as a page of no address and dropped. They wait for it.
    if (m_page->url().isEmpty()) {
        if (m_waiting.size() < kMaxWaitingForAddress)
            m_waiting.append(call);
        else
            jsPacketsDropped(1);
        return;
    }
    const QString strTop = AppSettings::OriginOf(m_page->url().toString());
    m_page->Handler()->OnJsPacket(m_page->Browser(), strTop, call.fromTop ? strTop : call.frameOrigin,
                                  call.text);
}

void PageBridge::PassWaiting()
{
    if (m_page->url().isEmpty())
        return;
    const QList<Call> waiting = std::exchange(m_waiting, {});
    for (const Call& call : waiting)
        Pass(call);
}

void PageBridge::jsPacketsDropped(int nCount)
{
    if (nCount <= 0)
        return;
    m_droppedUntold += nCount;
    if (m_sinceDropWarning.isValid() && m_sinceDropWarning.elapsed() < m_page->Handler()->Timings().dropWarningMs)
        return;
    qCWarning(lcWeb).noquote() << QStringLiteral("page %1 sends packets faster than they can be passed on: %2 dropped")
                                      .arg(m_page->url().toString())
                                      .arg(m_droppedUntold);
    m_droppedUntold = 0;
    m_sinceDropWarning.start();
}
