#include "web/ClientBridge.h"

#include "app/AppSettings.h"
#include "app/Logging.h"
#include "web/ClientBrowser.h"
#include "web/ClientHandler.h"
#include "web/ClientPage.h"

ClientBridge::ClientBridge(ClientPage* pPage)
    : QObject(pPage)
    , m_pPage(pPage)
{
}

void ClientBridge::jsPacket(const QString& strText, const QString&)
{
    const QString strTop = AppSettings::OriginOf(m_pPage->url().toString());
    m_pPage->Handler()->OnJsPacket(m_pPage->Browser(), strTop, strTop, strText);
}

void ClientBridge::jsPacketFromFrame(const QString& strOrigin, const QString& strText, const QString&)
{
    const QString strTop = AppSettings::OriginOf(m_pPage->url().toString());
    m_pPage->Handler()->OnJsPacket(m_pPage->Browser(), strTop, strOrigin, strText);
}

void ClientBridge::jsPacketsDropped(int nCount)
{
    if (nCount <= 0)
        return;
    m_nDroppedUntold += nCount;
    if (m_sinceDropWarning.isValid() && m_sinceDropWarning.elapsed() < kDropWarningMs)
        return;
    qCWarning(lcWeb).noquote() << QStringLiteral("page %1 sends packets faster than they can be passed on: %2 dropped")
                                      .arg(m_pPage->url().toString())
                                      .arg(m_nDroppedUntold);
    m_nDroppedUntold = 0;
    m_sinceDropWarning.start();
}
