#include "app/StartupCheck.h"

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "app/Strings.h"
#include "app/ZintarApp.h"
#include "platform/MessageBox.h"
#include "platform/ProcessEnvironment.h"

#include <cstdio>

QString StartupCheck::Problem(const CommandLine& commandLine, QSettings& settings)
{
    if (!commandLine.error.isEmpty())
        return commandLine.error + Strings::UsageText();
    if (!commandLine.startUrl.isEmpty()) {
        if (!AppSettings::IsServiceAddress(commandLine.startUrl))
            return Strings::BadStartUrl(Strings::StartUrlFromCommandLine(), commandLine.startUrl);
        return QString();
    }
    // No stored address means the default one, which is right.
    const QString strStored = AppSettings::StoredStartUrl(settings);
    if (!strStored.isEmpty() && !AppSettings::IsServiceAddress(strStored))
        return Strings::BadStartUrl(Strings::StartUrlFromSettings(settings.fileName()), strStored);
    return QString();
}

QString StartupCheck::DisplayProblem()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || ProcessEnvironment::XServerReachable())
        return QString();
    if (ProcessEnvironment::WaylandSession())
        return Strings::NoXServerOnWayland();
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return Strings::NoDisplay();
    return Strings::XServerUnreachable(qEnvironmentVariable("DISPLAY"));
}

QByteArray StartupCheck::MessageBoxPlatforms()
{
    ProcessEnvironment::PreferXcbOnWayland();
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty() && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        platforms = "wayland";
    else if (platforms.isEmpty() && qEnvironmentVariableIsSet("DISPLAY"))
        platforms = "xcb";
    if (platforms.isEmpty() || platforms.startsWith("offscreen") || platforms.startsWith("minimal"))
        return QByteArray();
    // A display that is named but cannot be reached must not end the
    // program with an abort instead of the refusal: Qt falls back to the
    // next plug-in of the list.
    return platforms + ";offscreen";
}

int StartupCheck::Refuse(int& argc, char** argv, const QString& strProblem)
{
    std::fputs(strProblem.toLocal8Bit().constData(), stderr);
    const QByteArray platforms = MessageBoxPlatforms();
    if (platforms.isEmpty())
        return kRefusedExitCode;
    qputenv("QT_QPA_PLATFORM", platforms);
    ZintarApp app(argc, argv, ZintarApp::PrepareProcess());
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        ShowMessageBox(strProblem.trimmed(), QMessageBox::Ok, QMessageBox::Critical);
    return kRefusedExitCode;
}
