#include "web/ClientBridge.h"

#include "app/AppSettings.h"
#include "app/Logging.h"
#include "web/ClientBrowser.h"
#include "web/ClientHandler.h"
#include "web/ClientPage.h"

ClientBridge::ClientBridge(ClientPage* pPage)
    : QObject(pPage)
    , m_page(pPage)
{
}

void ClientBridge::jsPacket(const QString& strText, const QString&)
{
    const QString strTop = AppSettings::OriginOf(m_page->url().toString());
    m_page->Handler()->OnJsPacket(m_page->Browser(), strTop, strTop, strText);
}

void ClientBridge::jsPacketFromFrame(const QString& strOrigin, const QString& strText, const QString&)
{
    const QString strTop = AppSettings::OriginOf(m_page->url().toString());
    m_page->Handler()->OnJsPacket(m_page->Browser(), strTop, strOrigin, strText);
}

void ClientBridge::jsPacketsDropped(int nCount)
{
    if (nCount <= 0)
        return;
    m_droppedUntold += nCount;
    if (m_sinceDropWarning.isValid() && m_sinceDropWarning.elapsed() < kDropWarningMs)
        return;
    qCWarning(lcWeb).noquote() << QStringLiteral("page %1 sends packets faster than they can be passed on: %2 dropped")
                                      .arg(m_page->url().toString())
                                      .arg(m_droppedUntold);
    m_droppedUntold = 0;
    m_sinceDropWarning.start();
}
