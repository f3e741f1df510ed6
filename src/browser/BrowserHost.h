#pragma once

#include "packet/Commands.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppContext;
class Packet;
class BrowserView;

// A window that hosts a browser: it keeps the browser it made, takes the
// packets its page sends, hands packets to the page, and does what a page
// may ask of the window it is in. The browser view of a frame and the alarm
// pop-up are two.
class BrowserHost : public QWidget, public WindowCommands
{
    Q_OBJECT
public:
    BrowserHost(const AppContext& context, QWidget* pParent = nullptr, Qt::WindowFlags flags = {});

    // Runs script in the page's main frame; no result is awaited.
    void RunScript(const QString& strScript);
    // Hands a packet to the page's JSRecv() at once, escaped for the
    // script's string: a quote in the packet must not end it.
    void SendToPage(const Packet& packet);

    // Makes the browser of a page name or address, filling this host, and
    // takes it as its own (a browser it had before goes); false where no
    // web engine runs.
    bool CreateBrowser(const QString& strUrl, const QSize& size);

    // Who the page is when it asks for a command.
    virtual Asker PageAsker() const = 0;

    // The page address for a "URL" value: used as it is when it begins with
    // "http", otherwise appended to the start URL.
    static QString CompleteUrl(const QString& strUrl, const QString& strStartUrl);

    // The page's browser; null until it is made, and once it is gone.
    BrowserView* Browser() const;

protected:
    // A request from the page; the host owns it.
    virtual void OnPacket(std::unique_ptr<Packet> pPacket) = 0;
    // The browser has just become m_browser.
    virtual void OnBrowserArrived() {}

    QString CompleteUrl(const QString& strUrl) const;
    // Runs a command packet of the page through the command table: this
    // window carries out what is its own, the router gets what the program
    // does for the whole program, and what the page may not ask for is
    // dropped (logged).
    void RunCommand(Packet& packet);
    // Hands the packet to the router as this window's page's. With
    // bLinksNewWindow, a window that it opens is linked to this one.
    void ToRouter(const Packet& packet, bool bLinksNewWindow = false);

    // The requests every hosted page may make of its window, the same in
    // every window.
    void Minimize(Packet& packet) override;
    void MoveOrResize(Packet& packet) override;
    void OpenAddress(Packet& packet) override;
    void Flash(Packet& packet) override;
    // Only a frame's page may ask for these (the command table says so): a
    // window that is no frame has nothing to do for them.
    void TellOrSetPlace(Packet& packet) override;
    void SetOpacity(Packet& packet) override;
    void SetLinked(Packet& packet) override;
    void TellHistory(Packet& packet) override;

    // Maximises the window, or restores it from maximised or minimised.
    // The new state (true: maximised); none when it only came back from
    // minimised.
    std::optional<bool> ToggleMaximized();

    const AppContext& m_context;

private:
    void Adopt(BrowserView* pBrowser);

    QPointer<BrowserView> m_browser;
    void OnPageText(const QString& strText);
};
