#include "web/EarlyBrowser.h"

#include "packet/Packet.h"
#include "packet/PacketEvent.h"
#include "web/ClientBrowser.h"
#include "web/ClientHandler.h"

#include <QCoreApplication>

EarlyBrowser::EarlyBrowser(ClientHandler* pHandler, QWebEngineProfile* pProfile, const QUrl& url,
                           const QSize& size)
    : m_handler(pHandler)
    , m_url(url)
{
    resize(size);
    // The page's packets come here (the browser's parent) until a window
    // takes it.
    m_pBrowser = new ClientBrowser(pHandler, pProfile, this, true);
    m_pBrowser->resize(size);
    m_pBrowser->LoadUrl(url);
}

EarlyBrowser::~EarlyBrowser() = default;

QUrl EarlyBrowser::Url() const
{
    return m_pBrowser ? m_url : QUrl();
}

ClientBrowser* EarlyBrowser::Browser() const
{
    return m_pBrowser;
}

bool EarlyBrowser::event(QEvent* pEvent)
{
    if (pEvent->type() != EventType(WM_PACKET))
        return QWidget::event(pEvent);
    if (std::unique_ptr<Packet> pPacket = static_cast<PacketEvent*>(pEvent)->TakePacket())
        m_kept.push_back(std::move(pPacket));
    return true;
}

ClientBrowser* EarlyBrowser::HandTo(QWidget* pHost, const QRect& rect)
{
    if (!m_pBrowser || !pHost)
        return nullptr;
    // Packets the page sent that are still on their way here come first:
    // once the browser has moved, the page's next ones go to the window.
    QCoreApplication::sendPostedEvents(this, EventType(WM_PACKET));
    ClientBrowser* pBrowser = m_pBrowser;
    m_pBrowser = nullptr;
    pBrowser->SetHost(pHost);
    pBrowser->setGeometry(rect);
    pBrowser->show();
    m_handler->OnAfterCreated(pBrowser);
    for (std::unique_ptr<Packet>& pPacket : m_kept)
        QCoreApplication::postEvent(pHost, new PacketEvent(std::move(pPacket)));
    m_kept.clear();
    return pBrowser;
}
