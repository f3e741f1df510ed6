#include "app/ZintarApp.h"

#include "app/AboutDialog.h"
#include "app/AppHelpers.h"
#include "app/CommandLine.h"
#include "app/Logging.h"
#include "app/ProgramRestart.h"
#include "app/SingleInstance.h"
#include "app/Strings.h"
#include "browser/BrowserHost.h"
#include "browser/FrameGeometry.h"
#include "mainframe/AppShell.h"
#include "mainframe/TrayIcon.h"
#include "net/NetLogging.h"
#include "net/ProxyConfig.h"
#include "platform/ProcessEnvironment.h"
#include "platform/QuitSignals.h"
#include "platform/WindowSystem.h"
#include "web/SpellCheck.h"
#include "web/WebProfile.h"
#include "web/DownloadManager.h"
#include "web/RenderingPath.h"
#include "web/WebNotifications.h"

#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QLocale>
#include <QTimer>
#include <QTranslator>


ZintarApp& theApp()
{
    return *static_cast<ZintarApp*>(QCoreApplication::instance());
}

std::optional<RenderingPath::Kind> ZintarApp::PrepareProcess()
{
    Logging::SetQuietDefaults();
    ProcessEnvironment::KeepLargeBuffersOffTheHeap();
    ProcessEnvironment::PreferXcbOnWayland();
    ProcessEnvironment::DisableSandboxWhenRoot();
    ProcessEnvironment::StartPagesWithoutZygoteWhenUnsandboxed();
    ProcessEnvironment::IsolateOrigins();
    QSettings settings = AppSettings::ProgramSettings();
    const std::optional<RenderingPath::Kind> rendering =
        RenderingPath::ChooseEarly(AppSettings::StoredRendering(settings));
    if (RenderingPath::NeedsSharedContexts(rendering))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Known now, it holds for every window and browser the process makes.
    if (rendering)
        RenderingPath::Apply(*rendering);
    return rendering;
}

ZintarApp::ZintarApp(int& argc, char** argv, std::optional<RenderingPath::Kind> earlyRendering)
    : QApplication(argc, argv)
    , m_context(m_settings, m_profile, m_proxy, m_windows)
    , m_earlyRendering(earlyRendering)
{
    setOrganizationName(QStringLiteral("Zintar"));
    setApplicationName(QStringLiteral("Zintar"));
    setApplicationVersion(QStringLiteral(ZINTAR_VERSION));
    setDesktopFileName(QStringLiteral("zintar"));
    setWindowIcon(ProgramIcon());
    WindowSystem::SendRequestsBeforeWaiting();
    // The program speaks Korean whatever the locale: Qt's own buttons and
    // texts, and the web engine's (its error pages, form controls and
    // dialogs), which takes the default locale when it starts.
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    for (const QString& strName : {QStringLiteral("qtbase_ko"), QStringLiteral("qtwebengine_ko")}) {
        auto* pTranslator = new QTranslator(this);
        if (pTranslator->load(strName, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            installTranslator(pTranslator);
        else
            delete pTranslator;
    }
    // Before any profile: from the first one on the engine's threads run.
    SpellCheck::PrepareDictionaryFolder();
}

ZintarApp::~ZintarApp()
{
    Finish();
}

bool ZintarApp::Start()
{
    // main() has refused a wrong command line before the application existed.
    const CommandLine commandLine = CommandLine::Parse(arguments().mid(1));
    QSettings settings = AppSettings::ProgramSettings();
    m_settings = AppSettings::Load(settings, commandLine.startUrl);
    m_context.SetTimings(AppSettings::StoredTimings(settings));
    ApplyProxy();

    if (!ClaimSingleInstance())
        return false;

    // The hidden main frame decides when the program ends, not its last window.
    setQuitOnLastWindowClosed(false);
    // The main frame first: its start-up timer then runs while the web
    // engine starts, which blocks this thread for about a tenth of a second,
    // and the main window opens as soon as both are done.
    CreateMainFrame();
    if (commandLine.inTray)
        m_mainWnd->StartInTray();
    if (!m_earlyRendering)
        RenderingPath::Apply(RenderingPath::ForThisMachine());
    SetWebProfile(std::make_unique<WebProfile>(m_settings.trustedOrigins, &m_profile, &m_windows, m_context.Timings(),
                                               m_settings.spellCheckLanguages));
    // The main browser window's page loads from now on, while the start-up
    // timer still runs; the window takes it, loaded or not, when it opens.
    if (!m_settings.startUrl.isEmpty())
        m_webProfile->MakeEarlyBrowser(BrowserHost::CompleteUrl(QString(), m_settings.startUrl),
                                       QSize(FrameGeometry::kDefaultWidth, FrameGeometry::kDefaultHeight));
    const auto quit = [this] {
        if (m_mainWnd)
            m_mainWnd->close();
    };
    QuitSignals::Install(this, quit);
    ProgramRestart::SetQuitAction(quit);
    return true;
}

void ZintarApp::ApplyProxy()
{
    // Before the web engine starts: it takes its proxy once, at its start.
    m_proxy = ProxyConfig::Make(m_settings.proxy, QProcessEnvironment::systemEnvironment());
    if (!m_proxy.Error().isEmpty())
        qCWarning(lcNet).noquote() << "proxy:" << m_proxy.Error() << "- connecting directly";
    m_proxy.Apply();
    qCDebug(lcNet).noquote() << "proxy:" << m_proxy.Describe();
}

bool ZintarApp::ClaimSingleInstance()
{
    m_singleInstance = std::make_unique<SingleInstance>(SingleInstance::DefaultFolders());
    switch (m_singleInstance->TryLock()) {
    case SingleInstance::Claim::Owner:
        break;
    case SingleInstance::Claim::HeldByLive:
        // Only an instance that answers counts as running; one that holds
        // the lock but does not answer is treated as one without a main
        // window yet: this one starts in full, and leaves the other's
        // socket alone.
        if (m_singleInstance->RunningAnswers()) {
            QMessageBox::information(nullptr, Strings::AppTitle(), Strings::AlreadyRunning());
            if (m_singleInstance->AskRunningToShowMain())
                return false;
        }
        qCWarning(lcApp) << "another instance holds the lock in" << m_singleInstance->Folder()
                         << "but does not answer; starting anyway";
        return true;
    case SingleInstance::Claim::NoLock:
        qCWarning(lcApp) << "no folder can hold the single-instance lock; starting without one";
        return true;
    }
    m_singleInstance->Listen([this] {
        if (m_mainWnd)
            QTimer::singleShot(0, m_mainWnd, &AppShell::ShowMain);
    });
    return true;
}

void ZintarApp::SetWebProfile(std::unique_ptr<WebProfile> pWeb)
{
    m_webProfile = std::move(pWeb);
    m_context.SetWeb(m_webProfile.get());
    if (!m_webProfile)
        return;
    // Downloads and the pages' notifications show on the tray icon.
    connect(m_webProfile->Downloads(), &DownloadManager::ProgressChanged, this, [this](const QString& strProgress) {
        if (m_mainWnd && m_mainWnd->trayIcon())
            m_mainWnd->trayIcon()->ShowProgress(strProgress);
    });
    connect(m_webProfile->Notifications(), &WebNotifications::NotifyRequested, this,
            [this](const QString& strTitle, const QString& strBody, const std::function<void()>& onClick) {
                if (m_mainWnd && m_mainWnd->trayIcon())
                    m_mainWnd->trayIcon()->Notify(strTitle, strBody, onClick);
                else
                    qCWarning(lcWeb) << "notification not shown, no main frame:" << strTitle;
            });
    connect(m_webProfile->Notifications(), &WebNotifications::PageNotifyRequested, this,
            [this](const QString& strTitle, const QString& strBody, const std::function<void()>& onClick) {
                if (m_mainWnd && m_mainWnd->trayIcon())
                    m_mainWnd->ShowPageNotification(strTitle, strBody, onClick);
                else
                    qCWarning(lcWeb) << "notification not shown, no main frame:" << strTitle;
            });
}

void ZintarApp::CreateMainFrame()
{
    delete m_mainWnd;
    m_mainWnd = new AppShell(m_context);
    connect(m_mainWnd, &AppShell::AboutRequested, this, &ZintarApp::OnAppAbout);
    m_context.SetHub(m_mainWnd, m_mainWnd);
}

int ZintarApp::Finish()
{
    // Pages first, then the profile that they use. The main frame goes
    // first: it owns the tray icon and its menu.
    delete m_mainWnd;
    m_mainWnd = nullptr;
    QList<QPointer<QWidget>> windows;
    for (QWidget* pWidget : topLevelWidgets())
        windows.append(pWidget);
    for (const QPointer<QWidget>& pWidget : windows)
        delete pWidget.data();
    SetWebProfile(nullptr);
    m_singleInstance.reset();
    return m_exitCode;
}

void ZintarApp::OnAppAbout()
{
    AboutDialog dlg;
    dlg.exec();
}
