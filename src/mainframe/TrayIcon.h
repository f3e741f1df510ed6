#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class DesktopNotifier;
class QMenu;

// The program's icon in the system tray: the only thing of it that is always
// on screen. A click shows the main browser window; its menu hides that
// window or ends the program; pages show balloon messages through it.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    // What the icon's menu offers.
    enum class Action { Hide, Exit };

    TrayIcon();
    ~TrayIcon() override;

    // Puts the icon in the tray with its tip text.
    bool Create(const QString& strTip);
    void SetIconFromResource();
    // The running downloads' progress under the tip; empty when none runs.
    void ShowProgress(const QString& strProgress);
    // A balloon with this text and no title: a desktop notification where
    // the session has a notification service (a click on it counts as a
    // click on the icon), else the tray's own bubble.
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
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<DesktopNotifier> m_notifier;
    QString m_tip;
    // A top-level widget: the program's shutdown may delete it before us.
    QPointer<QMenu> m_menu;
};
