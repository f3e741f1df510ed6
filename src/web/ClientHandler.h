#pragma once

#include <QStringList>

class ProfileStore;
class ClientBrowser;
class QString;

// Ties every browser to the window that hosts it (its parent widget): tells
// the window about its new browser and turns each packet a trusted page sends
// into a Packet posted to that window.
class ClientHandler
{
public:
    // Origins (scheme://host[:port]) whose frames may send packets; pStore
    // keeps what every browser remembers (zoom, permission answers).
    ClientHandler(const QStringList& trustedOrigins, ProfileStore* pStore);

    // The browser exists: its hosting window learns of it after the caller returns.
    void OnAfterCreated(ClientBrowser* pBrowser);
    // A jsPacket call of a frame of pBrowser. strTopOrigin is the origin of
    // the page in the browser's top frame; strFrameOrigin that of the calling
    // frame (the same for the top frame itself).
    void OnJsPacket(ClientBrowser* pBrowser, const QString& strTopOrigin, const QString& strFrameOrigin,
                    const QString& strText);

    bool IsTrusted(const QString& strOrigin) const;
    void SetTrustedOrigins(const QStringList& trustedOrigins);

    ProfileStore& Store() const { return *m_store; }

private:
    QStringList m_trustedOrigins;  // normalised
    ProfileStore* m_store;
};
