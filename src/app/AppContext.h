#pragma once

#include <QObject>
#include <QPointer>

class ClientApp;
class ProfileStore;
struct AppSettings;

// What the program's windows need of the program, handed to each window
// when it is made: the settings, the store of kept values, the maker of
// browsers, and the hub (the hidden main frame) that their requests go up to
// as posted or sent events. The application object owns it; a window keeps
// a reference, so a hub made anew (tests do) is the one it reaches.
class AppContext
{
public:
    AppContext(const AppSettings& settings, ProfileStore& profile)
        : m_settings(settings)
        , m_profile(profile)
    {
    }

    const AppSettings& Settings() const { return m_settings; }
    ProfileStore& Profile() const { return m_profile; }
    // Null until the web engine runs, and in a process without one.
    ClientApp* Client() const { return m_client; }
    // Null while no main frame exists (start-up, shutdown).
    QObject* Hub() const { return m_hub; }

    void SetClient(ClientApp* pClient) { m_client = pClient; }
    void SetHub(QObject* pHub) { m_hub = pHub; }

private:
    const AppSettings& m_settings;
    ProfileStore& m_profile;
    ClientApp* m_client = nullptr;
    QPointer<QObject> m_hub;
};
