#pragma once

#include "platform/Messages.h"

#include <QEvent>
#include <QPointer>

#include "web/ClientBrowser.h"


// WM_BROWSER_CREATED: a hosting window's new browser, with its identifier.
// Posted, so that it arrives after the call that asked for the browser.
class BrowserCreatedEvent : public QEvent
{
public:
    BrowserCreatedEvent(int nIdentifier, ClientBrowser* pBrowser)
        : QEvent(EventType(WM_BROWSER_CREATED))
        , m_identifier(nIdentifier)
        , m_pBrowser(pBrowser)
    {
    }

    int m_identifier;
    QPointer<ClientBrowser> m_pBrowser;
};
