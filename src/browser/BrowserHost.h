#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class CPacket;
class ClientBrowser;

// A window that hosts a browser: it keeps the browser the engine announces
// (WM_BROWSER_CREATED), takes the packets its page sends (WM_PACKET) and runs
// script in the page. The browser view of a frame and the alarm pop-up are two.
class CBrowserHost : public QWidget
{
    Q_OBJECT
public:
    explicit CBrowserHost(QWidget* pParent = nullptr, Qt::WindowFlags flags = {});

    // Runs script in the page's main frame; no result is awaited.
    void RunScript(const QString& strScript);

    QPointer<ClientBrowser> m_browser;

protected:
    bool event(QEvent* pEvent) override;
    // A request from the page; the host owns it.
    virtual void OnPacket(std::unique_ptr<CPacket> pPacket) = 0;
    // The browser has just become m_browser.
    virtual void OnBrowserArrived() {}

private:
    void OnBrowserCreated(ClientBrowser* pBrowser);
};
