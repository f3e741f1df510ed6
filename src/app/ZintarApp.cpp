#include "app/ZintarApp.h"

#include "app/AboutDlg.h"
#include "app/CommandLine.h"
#include "app/Logging.h"
#include "app/SingleInstance.h"
#include "app/Strings.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TrayIcon.h"
#include "platform/ProcessEnvironment.h"
#include "platform/QuitSignals.h"
#include "platform/WindowSystem.h"
#include "web/ClientApp.h"
#include "web/DownloadManager.h"
#include "web/RenderingPath.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QLocale>
#include <QTranslator>


namespace {

// The major version reported for this platform: the program's behaviour is
// that of a current system.
constexpr int kCurrentOSMajorVersion = 10;

// The rendering path as far as it is known before the application object
// exists (PrepareProcess); the rest is decided once it does.
std::optional<RenderingPath::Kind> g_earlyRendering;

QString ProfileKey(const QString& strSection, const QString& strEntry)
{
    return strSection + QLatin1Char('/') + strEntry;
}

} // namespace

CZintarApp& theApp()
{
    return *static_cast<CZintarApp*>(QCoreApplication::instance());
}

void CZintarApp::PrepareProcess()
{
    Logging::SetQuietDefaults();
    ProcessEnvironment::KeepLargeBuffersOffTheHeap();
    ProcessEnvironment::PreferXcbOnWayland();
    ProcessEnvironment::DisableSandboxWhenRoot();
    QSettings settings = AppSettings::ProgramSettings();
    g_earlyRendering = RenderingPath::ChooseEarly(AppSettings::StoredRendering(settings));
    if (RenderingPath::NeedsSharedContexts(g_earlyRendering))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Known now, it holds for every window and browser the process makes.
    if (g_earlyRendering)
        RenderingPath::Apply(*g_earlyRendering);
}

CZintarApp::CZintarApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Zintar"));
    setApplicationName(QStringLiteral("Zintar"));
    setApplicationVersion(QStringLiteral(ZINTAR_VERSION));
    setDesktopFileName(QStringLiteral("zintar"));
    setWindowIcon(QIcon(QStringLiteral(":/zintar.png")));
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
}

CZintarApp::~CZintarApp()
{
    ExitInstance();
}

bool CZintarApp::InitInstance()
{
    // main() has refused a wrong command line before the application existed.
    const CommandLine commandLine = CommandLine::Parse(arguments().mid(1));
    QSettings settings = AppSettings::ProgramSettings();
    m_settings = AppSettings::Load(settings, commandLine.strStartUrl);

    if (!ClaimSingleInstance())
        return false;

    // The hidden main frame decides when the program ends, not its last window.
    setQuitOnLastWindowClosed(false);
    // The main frame first: its start-up timer then runs while the web
    // engine starts, which blocks this thread for about a tenth of a second,
    // and the main window opens as soon as both are done.
    CreateMainFrame();
    if (!g_earlyRendering)
        RenderingPath::Apply(RenderingPath::ForThisMachine());
    m_clientApp = std::make_unique<ClientApp>(m_settings.trustedOrigins);
    connect(m_clientApp->Downloads(), &DownloadManager::ProgressChanged, this, [this](const QString& strProgress) {
        if (m_pMainWnd && m_pMainWnd->TrayIcon())
            m_pMainWnd->TrayIcon()->ShowProgress(strProgress);
    });
    QuitSignals::Install(this, [this] {
        if (m_pMainWnd)
            m_pMainWnd->close();
    });
    return true;
}

bool CZintarApp::ClaimSingleInstance()
{
    m_pSingleInstance = std::make_unique<CSingleInstance>(CSingleInstance::DefaultFolders());
    switch (m_pSingleInstance->TryLock()) {
    case CSingleInstance::Claim::Owner:
        break;
    case CSingleInstance::Claim::HeldByLive:
        // Only an instance that answers counts as running; one that holds
        // the lock but does not answer is treated as one without a main
        // window yet: this one starts in full, and leaves the other's
        // socket alone.
        if (m_pSingleInstance->RunningAnswers()) {
            QMessageBox::information(nullptr, Strings::AppTitle(), Strings::AlreadyRunning());
            if (m_pSingleInstance->AskRunningToShowMain())
                return false;
        }
        qCWarning(lcApp) << "another instance holds the lock in" << m_pSingleInstance->Folder()
                         << "but does not answer; starting anyway";
        return true;
    case CSingleInstance::Claim::NoLock:
        qCWarning(lcApp) << "no folder can hold the single-instance lock; starting without one";
        return true;
    }
    m_pSingleInstance->Listen([this] {
        if (m_pMainWnd)
            QCoreApplication::postEvent(m_pMainWnd, new QEvent(EventType(WM_SHOW_MAIN)));
    });
    return true;
}

void CZintarApp::CreateMainFrame()
{
    delete m_pMainWnd;
    m_pMainWnd = new CMainFrame;
}

int CZintarApp::ExitInstance()
{
    // Pages first, then the profile that they use. The main frame goes
    // first: it owns the tray icon and its menu.
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    QList<QPointer<QWidget>> windows;
    for (QWidget* pWidget : topLevelWidgets())
        windows.append(pWidget);
    for (const QPointer<QWidget>& pWidget : windows)
        delete pWidget.data();
    m_clientApp.reset();
    m_pSingleInstance.reset();
    return m_nExitCode;
}

void CZintarApp::OnAppAbout()
{
    CAboutDlg dlg;
    dlg.exec();
}

int CZintarApp::GetOSMajorVersion()
{
    if (m_nOSMajorVersion < 0)
        m_nOSMajorVersion = kCurrentOSMajorVersion;
    return m_nOSMajorVersion;
}

QString CZintarApp::GetProfileString(const QString& strSection, const QString& strEntry,
                                     const QString& strDefault) const
{
    return AppSettings::ProgramSettings().value(ProfileKey(strSection, strEntry), strDefault).toString();
}

int CZintarApp::GetProfileInt(const QString& strSection, const QString& strEntry,
                              int nDefault) const
{
    bool bOk = false;
    const int nValue = AppSettings::ProgramSettings().value(ProfileKey(strSection, strEntry)).toInt(&bOk);
    return bOk ? nValue : nDefault;
}

bool CZintarApp::WriteProfileString(const QString& strSection, const QString& strEntry,
                                    const QString& strValue)
{
    QSettings settings = AppSettings::ProgramSettings();
    settings.setValue(ProfileKey(strSection, strEntry), strValue);
    // QSettings replaces the file through a temporary one; a failed write
    // leaves the old file whole and is reported here.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool CZintarApp::WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue)
{
    return WriteProfileString(strSection, strEntry, QString::number(nValue));
}
