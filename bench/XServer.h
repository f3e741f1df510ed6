#pragma once

#include <QProcess>
#include <QString>

// A private X server (Xvfb) for the programs that need one to open windows:
// Chromium opens a further --app window in a running instance only with a
// display, which its headless mode lacks. It takes the lowest free display
// from ZINTAR_DISPLAY_FIRST (default 100) up, as the desktop tests' sessions
// do, so that the machine's own displays are never touched; stopped by its PID.
class XServer
{
public:
    XServer() = default;
    ~XServer() { Stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // False when no display of the range could be had, or Xvfb is missing.
    bool Start();
    void Stop();
    // ":N" once started.
    QString Display() const { return m_display; }

private:
    bool StartOn(int display);

    QProcess m_process;
    QString m_display;
};
