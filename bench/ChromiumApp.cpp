#include "ChromiumApp.h"

#include "XServer.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr int kHandOverTimeoutMs = 10000;

} // namespace

QString ChromiumApp::Program()
{
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

ChromiumApp::ChromiumApp(const XServer& display, const QString& url)
{
    m_options.strPlatform.clear();
    m_options.extraEnvironment.insert(QStringLiteral("DISPLAY"), display.Display());
    // The further starts find the browser through its user data folder.
    m_options.strHome = m_home.path();
    m_browser = std::make_unique<BenchRun>(Program(), Arguments(url), m_options);
}

bool ChromiumApp::OpenWindow(const QString& url)
{
    BenchRun handOver(Program(), Arguments(url), m_options);
    return handOver.WaitForExit(kHandOverTimeoutMs);
}

QStringList ChromiumApp::Arguments(const QString& url) const
{
    QStringList arguments{QStringLiteral("--user-data-dir=") + QDir(m_home.path()).filePath(QStringLiteral("chromium")),
                          QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
                          QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"), QStringLiteral("--disable-default-apps"),
                          QStringLiteral("--password-store=basic"),
                          // The client's frames are never smaller.
                          QStringLiteral("--window-size=1200,770"), QStringLiteral("--app=") + url};
    if (geteuid() == 0)
        arguments.append(QStringLiteral("--no-sandbox"));
    return arguments;
}
