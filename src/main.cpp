#include "app/AppSettings.h"
#include "app/CheckReport.h"
#include "app/CommandLine.h"
#include "app/ProgramRestart.h"
#include "app/StartupCheck.h"
#include "app/Strings.h"
#include "app/ZintarApp.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    // --help, --version and a refused command line answer without a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine commandLine = CommandLine::Parse(arguments);
    if (commandLine.help) {
        std::fputs(qPrintable(Strings::UsageText()), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::printf("zintar %s\n", ZINTAR_VERSION);
        return 0;
    }
    {
        QSettings settings = AppSettings::ProgramSettings();
        const QString strProblem = StartupCheck::Problem(commandLine, settings);
        if (!strProblem.isEmpty())
            return StartupCheck::Refuse(argc, argv, strProblem);
    }
    if (commandLine.check)
        return CheckReport::Run(argc, argv);
    // Without a window system Qt would abort; the user is told what is
    // missing instead.
    if (const QString strProblem = StartupCheck::DisplayProblem(); !strProblem.isEmpty()) {
        std::fputs(strProblem.toLocal8Bit().constData(), stderr);
        return StartupCheck::kRefusedExitCode;
    }

    const auto earlyRendering = ZintarApp::PrepareProcess();
    int nStatus = 0;
    {
        ZintarApp app(argc, argv, earlyRendering);
        if (app.Start())
            app.exec();
        nStatus = app.Finish();
    }
    ProgramRestart::ExecIfRequested(argv);
    return nStatus;
}
