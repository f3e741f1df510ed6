#pragma once

#include "app/Intervals.h"

#include <QObject>
#include <QPointer>

class WebProfile;
class PacketRouter;
class ProfileStore;
class ProxyConfig;
class WindowRegistry;
struct AppSettings;

// What the program's windows need of the program, handed to each window
// when it is made: the settings, the store of kept values, the proxy, the
// program's intervals, the maker of browsers, the registry of open windows,
// and the router that takes the packets they do not handle (the application
// shell). The application object owns it; a window keeps a reference, so a
// shell made anew (tests do) is the one it reaches.
class AppContext
{
public:
    AppContext(const AppSettings& settings, ProfileStore& profile, const ProxyConfig& proxy,
               WindowRegistry& windows)
        : m_settings(settings)
        , m_profile(profile)
        , m_proxy(proxy)
        , m_windows(windows)
    {
    }

    const AppSettings& Settings() const { return m_settings; }
    // The proxy the program's connections take, the pages' too.
    const ProxyConfig& Proxy() const { return m_proxy; }
    ProfileStore& Profile() const { return m_profile; }
    // Every wait and period of the program. What is timed reads its own when
    // it starts, so a test shortens them before it makes what would wait.
    const Intervals& Timings() const { return m_timings; }
    void SetTimings(const Intervals& timings) { m_timings = timings; }
    // Null until the web engine runs, and in a process without one.
    WebProfile* Web() const { return m_web; }
    // Null while no application shell exists (start-up, shutdown).
    QObject* Hub() const { return m_hub; }
    PacketRouter* Router() const { return m_hub ? m_router : nullptr; }
    // The open windows of the program, with their caps.
    WindowRegistry& Windows() const { return m_windows; }

    void SetWeb(WebProfile* pWeb) { m_web = pWeb; }
    // The shell: the object that ends the program when it closes, and its
    // router.
    void SetHub(QObject* pHub, PacketRouter* pRouter)
    {
        m_hub = pHub;
        m_router = pRouter;
    }
    // A test's router in place of the shell's; returns the one it replaces.
    PacketRouter* SetRouter(PacketRouter* pRouter)
    {
        PacketRouter* pBefore = m_router;
        m_router = pRouter;
        return pBefore;
    }

private:
    const AppSettings& m_settings;
    ProfileStore& m_profile;
    const ProxyConfig& m_proxy;
    WindowRegistry& m_windows;
    Intervals m_timings;
    WebProfile* m_web = nullptr;
    QPointer<QObject> m_hub;
    PacketRouter* m_router = nullptr;
};
