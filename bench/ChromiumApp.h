#pragma once

#include "BenchRun.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class XServer;

// Debian's Chromium showing pages as --app windows, as a user opens a web
// application in windows of its own: one browser in a user data folder of
// its own, on a private X server, its sandbox on unless it runs as root
// (Chromium refuses to run sandboxed as root; the client makes the same
// choice). Kept off the network: loopback pages only, none of its
// background requests. Stopped by its PID, and its sub-processes by theirs.
class ChromiumApp
{
public:
    // The program, or empty when Chromium is not installed.
    static QString Program();

    ChromiumApp(const XServer& display, const QString& url);

    qint64 Pid() const { return m_browser->Pid(); }
    BenchRun& Run() { return *m_browser; }
    // A further --app window on url in the running browser: a second
    // start hands its address to the first and ends. False when it did not
    // end within a few seconds.
    bool OpenWindow(const QString& url);

private:
    QStringList Arguments(const QString& url) const;

    // The XDG folders of every start, and the user data folder in them.
    QTemporaryDir m_home;
    BenchRun::Options m_options;
    std::unique_ptr<BenchRun> m_browser;
};
