#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDBusMessage;

// Notifications on the desktop through the session's notification service
// (org.freedesktop.Notifications), shown with the program's name, icon and
// desktop entry, so the desktop groups them under the program and keeps them
// in its history. Calls never wait for the service: a service that hangs
// cannot stall the program.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* pParent = nullptr);

    // True when a notification service runs on the session bus right now.
    static bool IsServiceRunning();

    // Sends a notification (false when no service runs). A click on it (the
    // service's "default" action, labelled "열기") calls onClick.
    bool Show(const QString& strTitle, const QString& strBody, std::function<void()> onClick = {});

    // The program's icon as the service takes it: the theme's name once the
    // program is installed, else a copy of the built-in picture on disk.
    static QString AppIcon();

private Q_SLOTS:
    void OnActionInvoked(uint nId, const QString& strAction);
    void OnClosed(uint nId, uint nReason);

private:
    bool BodyTakesMarkup();
    void OnSent(const QDBusMessage& reply, std::function<void()> onClick);

    // What a click on each notification shown does, until it closes.
    QHash<uint, std::function<void()>> m_onClick;
    std::optional<bool> m_bodyMarkup;
    bool m_listening = false;
};
