#include "XServer.h"

#include <QDeadlineTimer>
#include <QFile>

#include <csignal>

#include <sys/prctl.h>

namespace {

constexpr int kDisplayCount = 500;
constexpr int kStartTimeoutMs = 15000;

bool Taken(int display)
{
    return QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))
        || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display));
}

} // namespace

bool XServer::Start()
{
    bool isNumber = false;
    int first = qEnvironmentVariableIntValue("ZINTAR_DISPLAY_FIRST", &isNumber);
    if (!isNumber)
        first = 100;
    for (int display = first; display < first + kDisplayCount; ++display) {
        if (!Taken(display) && StartOn(display))
            return true;
    }
    return false;
}

bool XServer::StartOn(int display)
{
    // Xvfb writes the display's number once it accepts clients; it ends at
    // once when another server holds the display (a lock file of another
    // root, or its abstract socket).
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // A benchmark that stops on a fatal error runs no destructor: the
    // server ends with it all the same.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(display), QStringLiteral("-displayfd"),
                                              QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_process.waitForStarted(kStartTimeoutMs))
        return false;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    if (!m_process.canReadLine()) {
        Stop();
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(m_process.readLine().trimmed());
    return true;
}

void XServer::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
