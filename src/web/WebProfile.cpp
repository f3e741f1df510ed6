#include "web/WebProfile.h"

#include "app/AppSettings.h"
#include "app/Logging.h"
#include "platform/OpenFiles.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"
#include "web/DownloadManager.h"
#include "web/EarlyBrowser.h"
#include "web/PermissionRequest.h"
#include "web/SpellCheck.h"
#include "web/StartPageNotice.h"
#include "web/WebNotifications.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <QThread>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

// How long the end of the program waits for the profile's stores to be
// written and closed, and how often it looks.
constexpr int kStoresClosingMs = 3000;
constexpr int kStoresClosingCheckMs = 2;

QString UserFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QStringLiteral("/Zintar");
}

QString ReadResource(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing resource %s", qPrintable(strPath));
    return QString::fromUtf8(file.readAll());
}

} // namespace

WebProfile::WebProfile(const QStringList& trustedOrigins, ProfileStore* pStore, WindowRegistry* pWindows,
                     const Intervals& timings, const QStringList& spellCheckLanguages)
    : m_handler(std::make_unique<PageHandler>(trustedOrigins, pStore, pWindows, timings))
    , m_profile(std::make_unique<QWebEngineProfile>(QStringLiteral("Zintar")))
{
    // A named profile keeps its data on disk; where is the user's XDG folders.
    m_profile->setPersistentStoragePath(UserFolder(QStandardPaths::GenericDataLocation));
    m_profile->setCachePath(UserFolder(QStandardPaths::GenericCacheLocation));
    // The service keeps the user signed in with session cookies as well.
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    PermissionRequest::KeepNoAnswersInEngine(m_profile.get());
    m_profile->setHttpAcceptLanguage(QStringLiteral("ko-KR,ko"));
    m_profile->settings()->setDefaultTextEncoding(QStringLiteral("UTF-8"));
    SpellCheck::Apply(m_profile.get(), spellCheckLanguages, SpellCheck::DictionaryFolder());
    m_notifications = std::make_unique<WebNotifications>(m_profile.get());
    m_downloads = std::make_unique<DownloadManager>(m_profile.get(), m_handler.get(), m_notifications.get());
    // Every page process gets the profile's scripts when it starts, filed
    // for the process as a whole: no frame that goes takes them along, and
    // they reach a foreign frame in a process of its own, where a page's own
    // scripts reach only frames whose page's top frame is in that process
    // too (on Qt 6.5 and later). A process the engine starts again after it
    // ended gets none of them, so every page carries the scripts too
    // (BrowserPage).
    m_profile->scripts()->insert(BridgeInjection());
}

WebProfile::~WebProfile()
{
    // Its page goes before the profile, and so do the downloads and
    // notifications that follow the profile.
    delete m_early.data();
    m_downloads.reset();
    m_notifications.reset();
    const QString strStorage = m_profile->persistentStoragePath();
    m_profile.reset();
    WaitForStoresClosed(strStorage);
}

void WebProfile::WaitForStoresClosed(const QString& strStorage)
{
    // The engine's own threads write and close the stores; nothing of this
    // thread's is needed for that (a few milliseconds, more on a busy machine).
    QElapsedTimer waited;
    waited.start();
    QStringList open = OpenFiles::Under(strStorage);
    while (!open.isEmpty() && waited.elapsed() < kStoresClosingMs) {
        QThread::msleep(kStoresClosingCheckMs);
        open = OpenFiles::Under(strStorage);
    }
    if (!open.isEmpty())
        qCWarning(lcWeb) << "the web engine's stores still open after" << kStoresClosingMs << "ms:" << open;
}

QString WebProfile::ObjectScript()
{
    // A frame is given the script twice (see BridgeInjection): the second
    // to run finds the object made.
    return QStringLiteral("(function () {\nif (window.Zintar && window.Zintar.jsPacket)\n    return;\n")
        + ReadResource(QStringLiteral(":/web/zintar-object.js")) + QStringLiteral("\n})();\n");
}

QString WebProfile::BridgeScript()
{
    // A top frame is given the script twice (see BridgeInjection): the
    // second to run finds the bridge made. The mark is a name of the
    // bridge's own world, which the page cannot see.
    return QStringLiteral("(function () {\nif (window.zintarBridgeMade)\n    return;\n"
                          "window.zintarBridgeMade = true;\n")
        + ReadResource(QStringLiteral(":/web/zintar-bridge.js")) + QStringLiteral("\n})();\n");
}

QList<QWebEngineScript> WebProfile::BridgeInjection()
{
    static_assert(kBridgeWorld == QWebEngineScript::ApplicationWorld);
    static const QString strObject = ObjectScript();
    static const QString strBridge = BridgeScript();
    // Scripts made here, not copies of ones made once: a copy keeps the
    // number by which the engine's page process files a script, and that
    // process drops a script's text once any frame it was given to goes.
    // Pages that shared one number in one process (every window of the
    // service) lost each other's bridge whenever a window closed or a frame
    // moved to another process.
    QWebEngineScript object;
    object.setName(QStringLiteral("zintar-object"));
    object.setSourceCode(strObject);
    object.setInjectionPoint(QWebEngineScript::DocumentCreation);
    object.setWorldId(QWebEngineScript::MainWorld);
    object.setRunsOnSubFrames(true);
    // Sub-frames have no channel: their calls go to the top frame's bridge.
    QWebEngineScript bridge;
    bridge.setName(QStringLiteral("zintar-bridge"));
    bridge.setSourceCode(strBridge);
    bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridge.setWorldId(kBridgeWorld);
    bridge.setRunsOnSubFrames(false);
    return QList<QWebEngineScript>{bridge, object};
}

BrowserView* WebProfile::CreateBrowser(QWidget* pParent, const QString& strUrl, const QRect& rect)
{
    if (!pParent)
        return nullptr;
    if (m_early && m_early->Url() == QUrl(strUrl)) {
        BrowserView* pTaken = m_early->HandTo(pParent, rect);
        // Taken once: its holder's work is done, whether or not the browser
        // still lived.
        delete m_early.data();
        if (pTaken)
            return pTaken;
    }
    auto* pBrowser = new BrowserView(m_handler.get(), m_profile.get(), pParent, true);
    pBrowser->setGeometry(rect);
    pBrowser->show();
    if (strUrl.isEmpty()) {
        // No start page is set, and so no address at all: the browser says
        // where one is set instead of failing to load nothing.
        new StartPageNotice(pBrowser);
        qCWarning(lcWeb).noquote() << "no start page is set: StartUrl in" << StartPageNotice::UserSettingsFile()
                                   << "or" << AppSettings::SystemSettingsFile();
        return pBrowser;
    }
    pBrowser->LoadUrl(QUrl(strUrl));
    return pBrowser;
}

void WebProfile::MakeEarlyBrowser(const QString& strUrl, const QSize& size)
{
    delete m_early.data();
    m_early = new EarlyBrowser(m_handler.get(), m_profile.get(), QUrl(strUrl), size);
}
