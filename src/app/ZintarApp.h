#pragma once

#include "app/AppContext.h"
#include "app/AppSettings.h"
#include "app/ProfileStore.h"
#include "app/WindowRegistry.h"
#include "net/ProxyConfig.h"
#include "web/RenderingPath.h"

#include <QApplication>

#include <memory>
#include <optional>

class AppShell;
class SingleInstance;
class WebProfile;

// The application object: start-up, the settings, what the windows share
// (their context), and shutdown.
class ZintarApp : public QApplication
{
    Q_OBJECT
public:
    // What must be decided before the application object exists (platform
    // plug-in, browser sandbox, shared GL contexts), and the rendering path
    // as far as it is known by then; the application object takes it.
    static std::optional<RenderingPath::Kind> PrepareProcess();

    // earlyRendering: what PrepareProcess() chose; none leaves the choice
    // to Start(), for this machine.
    ZintarApp(int& argc, char** argv, std::optional<RenderingPath::Kind> earlyRendering = std::nullopt);
    ~ZintarApp() override;

    // Start-up; false means the program ends (with ExitCode()) before its loop.
    bool Start();
    // Shutdown: every window and page goes before the web profile.
    int Finish();
    int ExitCode() const { return m_exitCode; }

    void OnAppAbout();

    const AppSettings& Settings() const { return m_settings; }
    // Sets the settings without reading them (tests that make frames by hand).
    void SetSettings(const AppSettings& settings) { m_settings = settings; }

    ProfileStore& Profile() { return m_profile; }
    // What every window of the program is made with.
    AppContext& Context() { return m_context; }
    WebProfile* Web() const { return m_webProfile.get(); }
    // The web engine's side of the program; every window made from now on
    // makes its browser with it.
    void SetWebProfile(std::unique_ptr<WebProfile> pWeb);

    AppShell* GetMainFrame() const { return m_mainWnd; }
    // Makes the hidden main frame (start-up does this after its checks; a
    // test may make a fresh one).
    void CreateMainFrame();

private:
    // Pages and the push connection take the same proxy.
    void ApplyProxy();
    // False when another instance runs and was asked to show itself.
    bool ClaimSingleInstance();

    AppSettings m_settings;
    ProfileStore m_profile;
    // Direct until the settings are read at start.
    ProxyConfig m_proxy;
    WindowRegistry m_windows;
    AppContext m_context;
    std::optional<RenderingPath::Kind> m_earlyRendering;
    std::unique_ptr<WebProfile> m_webProfile;
    std::unique_ptr<SingleInstance> m_singleInstance;
    AppShell* m_mainWnd = nullptr;
    int m_exitCode = 0;
};

// The one application object.
ZintarApp& theApp();
