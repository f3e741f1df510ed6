#include "app/CheckReport.h"

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "app/Strings.h"
#include "app/ZintarApp.h"
#include "browser/AlarmSound.h"
#include "mainframe/AutoStart.h"
#include "net/ProxyConfig.h"
#include "platform/ProcessEnvironment.h"
#include "web/SpellCheck.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kStartPageTimeoutMs = 5000;

QString Yes(bool b)
{
    return b ? Strings::CheckYes() : Strings::CheckNo();
}

// The display the report runs on; without one it still runs, offscreen.
void ChooseDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The input-method framework that Qt programs of this session use.
QString InputFramework()
{
    for (const char* pName : {"QT_IM_MODULE", "GTK_IM_MODULE"}) {
        const QString strValue = qEnvironmentVariable(pName);
        if (!strValue.isEmpty())
            return strValue;
    }
    const QString strModifiers = qEnvironmentVariable("XMODIFIERS");
    return strModifiers.startsWith(QLatin1String("@im=")) ? strModifiers.mid(4) : QString();
}

// Whether the framework has a Hangul engine installed.
bool HasHangulEngine(const QString& strFramework)
{
    if (strFramework.startsWith(QLatin1String("ibus")))
        return QFile::exists(QStringLiteral("/usr/share/ibus/component/hangul.xml"));
    if (strFramework.startsWith(QLatin1String("fcitx")))
        return QFile::exists(QStringLiteral("/usr/share/fcitx5/inputmethod/hangul.conf"))
            || QFile::exists(QStringLiteral("/usr/share/fcitx/inputmethod/hangul.conf"));
    return false;
}

bool CanWrite(const QString& strFile)
{
    const QFileInfo info(strFile);
    if (info.exists())
        return info.isWritable();
    // Not there yet: the first folder on the way that exists must take it.
    QString strFolder = info.absolutePath();
    while (!QFileInfo::exists(strFolder) && strFolder != QFileInfo(strFolder).absolutePath())
        strFolder = QFileInfo(strFolder).absolutePath();
    return QFileInfo(strFolder).isWritable();
}

} // namespace

int CheckReport::Run(int& argc, char** argv)
{
    ChooseDisplay();
    ZintarApp app(argc, argv, ZintarApp::PrepareProcess());
    const CommandLine commandLine = CommandLine::Parse(app.arguments().mid(1));
    QSettings settings(QStringLiteral("Zintar"), QStringLiteral("Zintar"));
    const AppSettings appSettings = AppSettings::Load(settings, commandLine.startUrl);
    const ProxyConfig proxy = ProxyConfig::Make(appSettings.proxy, QProcessEnvironment::systemEnvironment());
    proxy.Apply();

    CheckReport report(appSettings.startUrl, proxy);
    report.AddEngine();
    report.AddDesktop();
    report.AddInputMethod();
    report.Add(Strings::CheckProxy(), proxy.Describe());
    report.AddSettings();
    report.AddSpelling(appSettings.spellCheckLanguages);
    report.AddAlarmSound();
    const bool bAnswers = report.AddStartPage();
    report.AddAutoStart();
    std::fputs(report.Text().toUtf8().constData(), stdout);
    return bAnswers ? 0 : 1;
}

CheckReport::CheckReport(const QString& strStartUrl, const ProxyConfig& proxy)
    : m_startUrl(strStartUrl)
    , m_proxy(proxy)
{
}

void CheckReport::Add(const QString& strLabel, const QString& strValue)
{
    m_lines.append(strLabel + QStringLiteral(": ") + strValue);
}

QString CheckReport::Text() const
{
    return m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void CheckReport::AddEngine()
{
    Add(Strings::CheckEngine(), QStringLiteral("Chromium %1 (Qt WebEngine %2)")
                                    .arg(QLatin1String(qWebEngineChromiumVersion()), QLatin1String(qWebEngineVersion())));
    // The program turns the sandbox off itself only when it runs as root.
    Add(Strings::CheckSandbox(), ProcessEnvironment::SandboxOff()
                                     ? Strings::CheckSandboxOff(ProcessEnvironment::RunningAsRoot())
                                     : Strings::CheckSandboxOn());
}

void CheckReport::AddDesktop()
{
    Add(Strings::CheckDisplay(), QGuiApplication::platformName());
    Add(Strings::CheckTray(), Yes(QSystemTrayIcon::isSystemTrayAvailable()));
    QDBusConnectionInterface* pBus = QDBusConnection::sessionBus().interface();
    Add(Strings::CheckNotifications(),
        Yes(pBus && pBus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"))));
}

void CheckReport::AddInputMethod()
{
    const QString strFramework = InputFramework();
    Add(Strings::CheckInputMethod(), strFramework.isEmpty() ? Strings::CheckNone() : strFramework);
    Add(Strings::CheckHangul(), Yes(HasHangulEngine(strFramework)));
}

void CheckReport::AddSettings()
{
    const QString strFile = QSettings(QStringLiteral("Zintar"), QStringLiteral("Zintar")).fileName();
    Add(Strings::CheckSettings(), QStringLiteral("%1 (%2)").arg(strFile, CanWrite(strFile) ? Strings::CheckWritable()
                                                                                            : Strings::CheckNotWritable()));
}

void CheckReport::AddSpelling(const QStringList& languages)
{
    if (languages.isEmpty()) {
        Add(Strings::CheckSpelling(), Strings::CheckSpellingOff());
        return;
    }
    const QString strFolder = SpellCheck::DictionaryFolder();
    QStringList found;
    for (const QString& strLanguage : languages) {
        found.append(QFileInfo::exists(strFolder + QLatin1Char('/') + strLanguage + QStringLiteral(".bdic"))
                         ? strLanguage
                         : Strings::CheckNoDictionary(strLanguage));
    }
    Add(Strings::CheckSpelling(), QStringLiteral("%1 (%2)").arg(found.join(QStringLiteral(", ")), strFolder));
}

void CheckReport::AddAlarmSound()
{
    Add(Strings::CheckAlarmSound(),
        AlarmSound::Player() ? AlarmSound::ModulePath()
                             : Strings::CheckNoSoundModule(AlarmSound::ModulePath(), AlarmSound::LoadError()));
}

bool CheckReport::AddStartPage()
{
    if (m_startUrl.isEmpty()) {
        Add(Strings::CheckStartPage(), Strings::CheckNoStartPage());
        return false;
    }
    QNetworkAccessManager manager;
    const QUrl url(m_startUrl);
    manager.setProxy(m_proxy.ForHost(url.host()));
    QNetworkRequest request(url);
    request.setTransferTimeout(kStartPageTimeoutMs);
    std::unique_ptr<QNetworkReply> pReply(manager.get(request));
    QEventLoop loop;
    QObject::connect(pReply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kStartPageTimeoutMs + 500, &loop, &QEventLoop::quit);
    if (!pReply->isFinished())
        loop.exec();
    const QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool bAnswers = status.isValid() && status.toInt() < 400;
    QString strValue = m_startUrl + QStringLiteral(" - ");
    if (status.isValid())
        strValue += QStringLiteral("HTTP %1").arg(status.toInt());
    else if (!pReply->isFinished())
        strValue += Strings::CheckNoAnswer(kStartPageTimeoutMs / 1000);
    else
        strValue += pReply->errorString();
    Add(Strings::CheckStartPage(), strValue);
    return bAnswers;
}

void CheckReport::AddAutoStart()
{
    const QString strPath = AutoStartEntryPath();
    Add(Strings::CheckAutoStart(), QFile::exists(strPath) ? Strings::CheckAutoStartOn(strPath) : Strings::CheckAutoStartOff());
}
