#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class DesktopNotifier;
class QAction;
class QMenu;

// The program's icon in the system tray: the only thing of it that is always
// on screen. A click shows the main browser window; its menu opens or hides
// that window, pauses the alarms or ends the program; pages show balloon
// messages through it. The icon and its tip tell whether alarms can arrive:
// greyed while the server is out of reach, marked while alarms are paused.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    // What the icon's menu offers.
    enum class Action { Open, PauseHour, PauseUntilMorning, Resume, Hide, Exit };

    TrayIcon();
    ~TrayIcon() override;

    // Puts the icon in the tray with its tip text.
    bool Create(const QString& strTip);
    void SetIconFromResource();
    // The running downloads' progress under the tip; empty when none runs.
    void ShowProgress(const QString& strProgress);
    // The server out of reach, with the time of the next attempt; or not.
    void ShowServerDown(bool down, const QDateTime& nextAttempt = {});
    // Alarms paused by the user until then (invalid: not by the user), or
    // by the desktop's do-not-disturb.
    void ShowPaused(const QDateTime& until, bool byDesktop);
    // A balloon with this text under the program's name: a desktop
    // notification where the session has a notification service (a click
    // on it counts as a click on the icon), else the tray's own bubble.
    void ShowBalloon(const QString& strText);
    // A notification with a title as well, the same way; onClick runs when
    // the user clicks the desktop's notification.
    void Notify(const QString& strTitle, const QString& strBody, std::function<void()> onClick);
    void Remove();

    QSystemTrayIcon* Icon() const { return m_icon.get(); }

Q_SIGNALS:
    // A left click (or double click) on the icon.
    void Clicked();
    // A menu item was chosen.
    void ActionChosen(TrayIcon::Action action);

private:
    QAction* AddAction(QMenu* menu, const QString& text, Action action);
    void UpdateTip();
    void UpdateIcon();

    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<DesktopNotifier> m_notifier;
    QString m_tip;
    QString m_progress;
    bool m_serverDown = false;
    QDateTime m_nextAttempt;
    QDateTime m_pausedUntil;
    bool m_pausedByDesktop = false;
    // A top-level widget: the program's shutdown may delete it before us.
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_resume;
};
