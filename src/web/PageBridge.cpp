#include "web/PageBridge.h"

#include "app/AppSettings.h"
#include "app/Intervals.h"
#include "app/Logging.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"
#include "web/BrowserPage.h"

#include <algorithm>
#include <utility>

PageBridge::PageBridge(BrowserPage* pPage)
    : QObject(pPage)
    , m_page(pPage)
{
    connect(pPage, &QWebEnginePage::urlChanged, this, &PageBridge::OnUrlChanged);
}

void PageBridge::jsPackets(const QStringList& texts)
{
    Pass({true, QString(), texts});
}

void PageBridge::jsPacketsFromFrame(const QString& origin, const QStringList& texts)
{
    Pass({false, origin, texts});
}

void PageBridge::Pass(const Calls& calls)
{
    // The engine tells a new page its address a little after the page's
    // scripts may have run: on a busy machine a page's first packets (the
    // main page's request to connect, sent as it loads) came before it, and
    // were judged as a page of no address and dropped. They wait for it.
    if (m_page->url().isEmpty()) {
        const qsizetype room = std::max<qsizetype>(0, kMaxWaitingForAddress - m_waitingCalls);
        const qsizetype kept = std::min(room, calls.texts.size());
        if (kept > 0) {
            m_waiting.append({calls.fromTop, calls.frameOrigin, calls.texts.first(kept)});
            m_waitingCalls += kept;
        }
        if (kept < calls.texts.size())
            jsPacketsDropped(int(calls.texts.size() - kept));
        return;
    }
    if (m_topOrigin.isNull())
        m_topOrigin = AppSettings::OriginOf(m_page->url().toString());
    m_page->Handler()->OnJsPacket(m_page->Browser(), m_topOrigin, calls.fromTop ? m_topOrigin : calls.frameOrigin,
                                  calls.texts);
}

void PageBridge::OnUrlChanged(const QUrl& url)
{
    m_topOrigin = AppSettings::OriginOf(url.toString());
    if (url.isEmpty())
        return;
    const QList<Calls> waiting = std::exchange(m_waiting, {});
    m_waitingCalls = 0;
    for (const Calls& calls : waiting)
        Pass(calls);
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
