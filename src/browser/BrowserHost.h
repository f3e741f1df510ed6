#pragma once

#include "packet/Commands.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppContext;
class Packet;
class ClientBrowser;

// A window that hosts a browser: it keeps the browser the engine announces
// (WM_BROWSER_CREATED), takes the packets its page sends (WM_PACKET), hands
// packets to the page, and does what a page may ask of the window it is in.
// The browser view of a frame and the alarm pop-up are two.
class BrowserHost : public QWidget
{
    Q_OBJECT
public:
    BrowserHost(const AppContext& context, QWidget* pParent = nullptr, Qt::WindowFlags flags = {});

    // Runs script in the page's main frame; no result is awaited.
    void RunScript(const QString& strScript);
    // Hands a packet to the page's JSRecv() at once, escaped for the
    // script's string: a quote in the packet must not end it.
    void SendToPage(const Packet& packet);

    // Makes the browser of a page name or address, filling this host; false
    // where no web engine runs. It arrives later, as WM_BROWSER_CREATED.
    bool CreateBrowser(const QString& strUrl, const QSize& size);

    // Who the page is when it asks for a command.
    virtual Asker Kind() const = 0;

    // The page address for a "URL" value: used as it is when it begins with
    // "http", otherwise appended to the start URL.
    static QString CompleteUrl(const QString& strUrl, const QString& strStartUrl);

    QPointer<ClientBrowser> m_browser;

protected:
    bool event(QEvent* pEvent) override;
    // A request from the page; the host owns it.
    virtual void OnPacket(std::unique_ptr<Packet> pPacket) = 0;
    // The browser has just become m_browser.
    virtual void OnBrowserArrived() {}

    QString CompleteUrl(const QString& strUrl) const;
    // True for a command this window carries out itself. A command the
    // page may not ask for is dropped (logged); one that the program
    // carries out for the whole program goes to the router.
    bool TakesCommand(int nCommand, const Packet& packet);
    // Hands the packet to the router as this window's page's. With
    // bLinksNewWindow, a window that it opens is linked to this one.
    void ToRouter(const Packet& packet, bool bLinksNewWindow = false);
    // The requests every hosted page may make of its window.
    void StartSystemMoveOrResize(int nCommand);
    void OpenAddress(const Packet& packet);
    // Maximises the window, or restores it from maximised or minimised.
    // The new state (true: maximised); none when it only came back from
    // minimised.
    std::optional<bool> ToggleMaximized();

    const AppContext& m_context;

private:
    void OnBrowserCreated(ClientBrowser* pBrowser);
};
