#include "web/ClientBridge.h"

#include "app/AppSettings.h"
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
