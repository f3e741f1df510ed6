#pragma once

#include <QWebEnginePage>

class ClientBrowser;
class ClientHandler;

// The page of a browser. With a bridge it carries the web channel through
// which its top frame sends packets; pages a script opens with window.open get
// none and live in plain windows of their own that no program window knows.
class ClientPage : public QWebEnginePage
{
    Q_OBJECT
public:
    ClientPage(ClientHandler* pHandler, QWebEngineProfile* pProfile, ClientBrowser* pBrowser,
               bool bWithBridge);

    ClientHandler* Handler() const { return m_pHandler; }
    ClientBrowser* Browser() const { return m_pBrowser; }

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    ClientHandler* m_pHandler;
    ClientBrowser* m_pBrowser;
};
