#pragma once

#include "app/AppContext.h"
#include "app/AppSettings.h"
#include "app/ProfileStore.h"

#include <QApplication>

#include <memory>

class CMainFrame;
class CSingleInstance;
class ClientApp;

// The application object: start-up, the settings, what the windows share
// (their context), and shutdown.
class CZintarApp : public QApplication
{
    Q_OBJECT
public:
    // What must be decided before the application object exists (platform
    // plug-in, browser sandbox, shared GL contexts).
    static void PrepareProcess();

    CZintarApp(int& argc, char** argv);
    ~CZintarApp() override;

    // Start-up; false means the program ends (with ExitCode()) before its loop.
    bool InitInstance();
    // Shutdown: every window and page goes before the web profile.
    int ExitInstance();
    int ExitCode() const { return m_nExitCode; }

    void OnAppAbout();

    const AppSettings& Settings() const { return m_settings; }
    // Sets the settings without reading them (tests that make frames by hand).
    void SetSettings(const AppSettings& settings) { m_settings = settings; }

    CProfileStore& Profile() { return m_profile; }
    // What every window of the program is made with.
    AppContext& Context() { return m_context; }
    ClientApp* Client() const { return m_pClientApp.get(); }
    // The web engine's side of the program; every window made from now on
    // makes its browser with it.
    void SetClientApp(std::unique_ptr<ClientApp> pClientApp);

    CMainFrame* GetMainFrame() const { return m_pMainWnd; }
    // Makes the hidden main frame (start-up does this after its checks; a
    // test may make a fresh one).
    void CreateMainFrame();

private:
    // Pages and the push connection take the same proxy.
    void ApplyProxy();
    // False when another instance runs and was asked to show itself.
    bool ClaimSingleInstance();

    AppSettings m_settings;
    CProfileStore m_profile;
    AppContext m_context;
    std::unique_ptr<ClientApp> m_pClientApp;
    std::unique_ptr<CSingleInstance> m_pSingleInstance;
    CMainFrame* m_pMainWnd = nullptr;
    int m_nExitCode = 0;
};

// The one application object.
CZintarApp& theApp();
