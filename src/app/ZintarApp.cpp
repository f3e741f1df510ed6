#include "app/ZintarApp.h"

#include "app/AboutDlg.h"
#include "app/AppHelpers.h"
#include "app/CommandLine.h"
#include "app/Logging.h"
#include "app/SingleInstance.h"
#include "app/Strings.h"
#include "mainframe/MainFrame.h"
#include "net/ProxyConfig.h"
#include "mainframe/TrayIcon.h"
#include "platform/ProcessEnvironment.h"
#include "platform/QuitSignals.h"
#include "platform/WindowSystem.h"
#include "web/ClientApp.h"
#include "web/DownloadManager.h"
#include "web/RenderingPath.h"

#include <QFile>
#include <QLibraryInfo>
#include <QLockFile>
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
    ApplyProxy();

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

void CZintarApp::ApplyProxy()
{
    // Before the web engine starts: it takes its proxy once, at its start.
    const CProxyConfig proxy = CProxyConfig::Make(m_settings.strProxy, QProcessEnvironment::systemEnvironment());
    if (!proxy.Error().isEmpty())
        qCWarning(lcNet).noquote() << "proxy:" << proxy.Error() << "- connecting directly";
    proxy.Apply();
    qCDebug(lcNet).noquote() << "proxy:" << proxy.Describe();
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
    return WriteProfile(strSection, {{strEntry, strValue}});
}

bool CZintarApp::WriteProfile(const QString& strSection, const QList<QPair<QString, QString>>& entries)
{
    RemoveStaleSettingsLock();
    const QVariantMap salvaged = SetAsideDamagedFile();
    QSettings settings = AppSettings::ProgramSettings();
    for (auto it = salvaged.begin(); it != salvaged.end(); ++it)
        settings.setValue(it.key(), it.value());
    for (const auto& [strEntry, strValue] : entries)
        settings.setValue(ProfileKey(strSection, strEntry), strValue);
    // QSettings replaces the file through a temporary one, once for all the
    // entries: a crash leaves them all old or all new, and a failed write
    // leaves the old file whole and is reported here.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void CZintarApp::RemoveStaleSettingsLock()
{
    // QSettings locks its file while it writes. A lock left empty by a crash
    // right after it was made names nobody, and QSettings would wait for it
    // to age (half a minute) with the whole program frozen.
    const QString strLock = AppSettings::ProgramSettings().fileName() + QStringLiteral(".lock");
    if (!QFile::exists(strLock))
        return;
    QLockFile lock(strLock);
    if (RemoveStaleLock(lock))
        qCWarning(lcApp) << "removed a stale lock of the settings file:" << strLock;
}

QVariantMap CZintarApp::SetAsideDamagedFile()
{
    QSettings settings = AppSettings::ProgramSettings();
    if (AppSettings::ReadsCleanly(settings))
        return {};
    // What the reader could not take would be gone from the file written
    // next; the user, or whoever helps them, may still want it.
    const QString strFile = settings.fileName();
    const QString strCopy = strFile + QStringLiteral(".bad");
    QFile::remove(strCopy);
    const bool bKept = QFile::copy(strFile, strCopy);
    qCWarning(lcApp).noquote() << "the settings file" << strFile << "cannot be read cleanly;"
                               << (bKept ? "kept as it was in" : "could not keep a copy in") << strCopy;
    // The new file starts from what the reader did take.
    QVariantMap salvaged;
    for (const QString& strKey : settings.allKeys())
        salvaged.insert(strKey, settings.value(strKey));
    if (bKept)
        QFile::remove(strFile);
    return salvaged;
}

bool CZintarApp::WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue)
{
    return WriteProfileString(strSection, strEntry, QString::number(nValue));
}

bool CZintarApp::WriteChatGeometry(const WinRect& rect)
{
    // One save: a place from one move and a size from another would put the
    // window somewhere it never was.
    return WriteProfile(QStringLiteral("CHAT"), {{QStringLiteral("XX"), QString::number(rect.left)},
                                                 {QStringLiteral("YY"), QString::number(rect.top)},
                                                 {QStringLiteral("WW"), QString::number(rect.Width())},
                                                 {QStringLiteral("HH"), QString::number(rect.Height())}});
}
