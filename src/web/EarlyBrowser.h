#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <vector>

class Packet;
class ClientBrowser;
class ClientHandler;
class QWebEngineProfile;

// A browser made before the window that will show it, so that its page loads
// while the program is still making that window. Until a window takes it, it
// lives in this widget, which is never shown and keeps every packet the page
// sends, in order. The window that takes it hears of it as of a new browser
// and then gets those packets, as if the page had sent them just then: what
// the page asked of its window is done, and answered, once there is one.
class EarlyBrowser : public QWidget
{
    Q_OBJECT
public:
    // Starts loading url at once, the page laid out at size.
    EarlyBrowser(ClientHandler* pHandler, QWebEngineProfile* pProfile, const QUrl& url, const QSize& size);
    ~EarlyBrowser() override;

    // The address it was made for; empty once a window has taken it.
    QUrl Url() const;
    // Packets the page has sent that wait for a window.
    size_t KeptCount() const { return m_kept.size(); }
    ClientBrowser* Browser() const;

    // Moves the browser into pHost at rect; pHost gets WM_BROWSER_CREATED and
    // then a WM_PACKET for each kept packet. Null when there is none to give
    // (taken already, or gone with its page).
    ClientBrowser* HandTo(QWidget* pHost, const QRect& rect);

protected:
    bool event(QEvent* pEvent) override;

private:
    ClientHandler* m_handler;
    QUrl m_url;
    QPointer<ClientBrowser> m_pBrowser;
    std::vector<std::unique_ptr<Packet>> m_kept;
};
