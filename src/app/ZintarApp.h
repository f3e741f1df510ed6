#pragma once

#include "app/AppSettings.h"
#include "platform/WinRect.h"

#include <QApplication>
#include <QVariantMap>

#include <memory>

class CMainFrame;
class CSingleInstance;
class ClientApp;

// The application object: start-up, the settings, the values shared by the
// main frame and the server session, and shutdown.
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

    // This program runs on a current system; the answer is asked for once.
    int GetOSMajorVersion();

    const AppSettings& Settings() const { return m_settings; }
    // Sets the settings without reading them (tests that make frames by hand).
    void SetSettings(const AppSettings& settings) { m_settings = settings; }

    // Values the program keeps between runs, by section and entry. Each write
    // is on disk when the call returns; false when it could not be stored.
    QString GetProfileString(const QString& strSection, const QString& strEntry,
                             const QString& strDefault) const;
    int GetProfileInt(const QString& strSection, const QString& strEntry, int nDefault) const;
    bool WriteProfileString(const QString& strSection, const QString& strEntry,
                            const QString& strValue);
    bool WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue);
    // The place and size of the chat window (section "CHAT", entries "XX",
    // "YY", "WW", "HH").
    bool WriteChatGeometry(const WinRect& rect);

    CMainFrame* GetMainFrame() const { return m_pMainWnd; }
    // Makes the hidden main frame (start-up does this after its checks; a
    // test may make a fresh one).
    void CreateMainFrame();

    std::unique_ptr<ClientApp> m_clientApp;
    int m_nServerSeq = 0;
    QString m_strServerHost;
    int m_nServerPort = 0;

private:
    // Pages and the push connection take the same proxy.
    void ApplyProxy();
    // False when another instance runs and was asked to show itself.
    bool ClaimSingleInstance();
    // Entries of one section in one save of the file.
    bool WriteProfile(const QString& strSection, const QList<QPair<QString, QString>>& entries);
    // Keeps a file the reader cannot take cleanly as Zintar.conf.bad and
    // removes it; returns what the reader did take from it (nothing when
    // the file is sound).
    static QVariantMap SetAsideDamagedFile();
    static void RemoveStaleSettingsLock();

    AppSettings m_settings;
    std::unique_ptr<CSingleInstance> m_pSingleInstance;
    CMainFrame* m_pMainWnd = nullptr;
    int m_nOSMajorVersion = -1;
    int m_nExitCode = 0;
};

// The one application object.
CZintarApp& theApp();
