#include "web/ClientApp.h"

#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

QString UserFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QStringLiteral("/Zintar");
}

} // namespace

ClientApp::ClientApp()
    : m_pProfile(std::make_unique<QWebEngineProfile>(QStringLiteral("Zintar")))
{
    // A named profile keeps its data on disk; where is the user's XDG folders.
    m_pProfile->setPersistentStoragePath(UserFolder(QStandardPaths::GenericDataLocation));
    m_pProfile->setCachePath(UserFolder(QStandardPaths::GenericCacheLocation));
    // The service keeps the user signed in with session cookies as well.
    m_pProfile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    m_pProfile->setHttpAcceptLanguage(QStringLiteral("ko-KR,ko"));
    m_pProfile->settings()->setDefaultTextEncoding(QStringLiteral("UTF-8"));
}

ClientApp::~ClientApp() = default;
