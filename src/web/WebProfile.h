#pragma once

#include "app/AppSettings.h"
#include "web/EarlyBrowser.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class ProfileStore;
class WindowRegistry;
struct Intervals;
class BrowserView;
class PageHandler;
class DownloadManager;
class WebNotifications;
class QRect;
class QSize;
class QWebEngineScript;
class QString;
class QWebEngineProfile;
class QWidget;

// The browser side of the program: the one web profile that every page of
// every window shares (so cookies and storage are the same everywhere), the
// Zintar script object in all of its frames, and the making of browsers.
class WebProfile
{
public:
    // pStore keeps what the pages' windows remember (zoom, permission
    // answers); windows that pages open enter pWindows; timings are the
    // program's intervals (the context's), which outlive the browsers. The
    // pages' text fields are spell checked in spellCheckLanguages.
    WebProfile(const QStringList& trustedOrigins, ProfileStore* pStore, WindowRegistry* pWindows,
              const Intervals& timings,
              const QStringList& spellCheckLanguages = AppSettings::DefaultSpellCheckLanguages());
    // Every page must be gone before the profile goes: that is when the
    // engine writes the cookie store to disk. Returns once the engine has
    // closed the profile's stores (at most a few seconds).
    ~WebProfile();

    WebProfile(const WebProfile&) = delete;
    WebProfile& operator=(const WebProfile&) = delete;

    // A visible browser as a child of parent at rect, loading url; null
    // without a parent. Its page's packets come as its PacketSent signal:
    // the caller connects to it before it returns to the event loop. The
    // first such call for the address of a browser made early takes that
    // browser, with the page it has loaded meanwhile and the packets that
    // page sent.
    BrowserView* CreateBrowser(QWidget* pParent, const QString& strUrl, const QRect& rect);
    // A browser that starts loading url now, before the window that will
    // show it exists (see EarlyBrowser); one at a time.
    void MakeEarlyBrowser(const QString& strUrl, const QSize& size);
    // The early browser that waits for its window, or null.
    EarlyBrowser* WaitingEarlyBrowser() const { return m_early; }

    QWebEngineProfile* Profile() const { return m_profile.get(); }
    PageHandler* Handler() const { return m_handler.get(); }
    DownloadManager* Downloads() const { return m_downloads.get(); }
    WebNotifications* Notifications() const { return m_notifications.get(); }

    // The Zintar object that every frame's own scripts see.
    static QString ObjectScript();
    // The bridge of a top frame, in a script world of its own: the web
    // channel's client and the queue of the page's calls.
    static QString BridgeScript();
    // The script world of the bridge and its web channel, which no page
    // script can reach.
    static constexpr quint32 kBridgeWorld = 1;  // QWebEngineScript::ApplicationWorld
    // Both scripts, injected when a frame's document is made: new ones for
    // each page (BrowserPage inserts them) and for the profile.
    static QList<QWebEngineScript> BridgeInjection();

private:
    // The engine writes a profile's stores after the profile has gone, on
    // threads of its own; a program that ended first would lose them.
    static void WaitForStoresClosed(const QString& strStorage);

    std::unique_ptr<PageHandler> m_handler;
    std::unique_ptr<QWebEngineProfile> m_profile;
    // These go before the profile whose downloads and notifications they
    // follow; the downloads before the notifications they show.
    std::unique_ptr<WebNotifications> m_notifications;
    std::unique_ptr<DownloadManager> m_downloads;
    // Not owned alone: at exit every window of the program goes, shown or not.
    QPointer<EarlyBrowser> m_early;
};
