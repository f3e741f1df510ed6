#pragma once

#include <QStringList>

class ProfileStore;
class WindowRegistry;
class BrowserView;
class QString;
struct Intervals;

// The gate between pages and the program: only frames of trusted origins may
// send packets, and what they send goes on through their browser's
// PacketSent to the window that hosts it. It also holds what every browser
// remembers (the profile store) and the program's intervals, which its
// pages time their recovery and their drop warnings by.
class PageHandler
{
public:
    // Origins (scheme://host[:port]) whose frames may send packets; pStore
    // keeps what every browser remembers (zoom, permission answers).
    // Windows that pages open enter pWindows. The intervals are the
    // program's, and outlive the handler.
    PageHandler(const QStringList& trustedOrigins, ProfileStore* pStore, WindowRegistry* pWindows,
                  const Intervals& timings);

    // jsPacket calls of one frame of pBrowser, their texts in call order.
    // topOrigin is the origin of the page in the browser's top frame;
    // frameOrigin that of the calling frame (the same for the top frame
    // itself).
    void OnJsPacket(BrowserView* pBrowser, const QString& topOrigin, const QString& frameOrigin,
                    const QStringList& texts);

    bool IsTrusted(const QString& strOrigin) const;
    void SetTrustedOrigins(const QStringList& trustedOrigins);

    ProfileStore& Store() const { return *m_store; }
    WindowRegistry& Windows() const { return *m_windows; }
    const Intervals& Timings() const { return m_timings; }

private:
    QStringList m_trustedOrigins;  // normalised
    ProfileStore* m_store;
    WindowRegistry* m_windows;
    const Intervals& m_timings;
};
