#include "mainframe/TrayIcon.h"

#include "app/AppHelpers.h"
#include "app/Strings.h"
#include "platform/DesktopNotifier.h"

#include <QIcon>
#include <QMenu>

TrayIcon::TrayIcon() = default;

TrayIcon::~TrayIcon()
{
    delete m_menu.data();
}

bool TrayIcon::Create(const QString& strTip)
{
    m_icon = std::make_unique<QSystemTrayIcon>();
    m_tip = strTip;
    m_icon->setToolTip(strTip);

    m_menu = new QMenu;
    connect(m_menu->addAction(Strings::TrayHide()), &QAction::triggered, this,
            [this] { Q_EMIT ActionChosen(Action::Hide); });
    m_menu->addSeparator();
    connect(m_menu->addAction(Strings::TrayExit()), &QAction::triggered, this,
            [this] { Q_EMIT ActionChosen(Action::Exit); });
    m_icon->setContextMenu(m_menu);

    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT Clicked();
    });
    return true;
}

void TrayIcon::SetIconFromResource()
{
    if (!m_icon)
        return;
    // The theme's icon by name where the program is installed (hosts that
    // take names draw it sharp at their size), the built-in picture always.
    m_icon->setIcon(QIcon::fromTheme(QStringLiteral("zintar"), ProgramIcon()));
    // Shown once it has its picture: a tray host shows an empty icon otherwise.
    m_icon->show();
}

void TrayIcon::ShowProgress(const QString& strProgress)
{
    if (m_icon)
        m_icon->setToolTip(strProgress.isEmpty() ? m_tip : m_tip + QLatin1Char('\n') + strProgress);
}

void TrayIcon::ShowBalloon(const QString& strText)
{
    Notify(QString(), strText, [this] { Q_EMIT Clicked(); });
}

void TrayIcon::Notify(const QString& strTitle, const QString& strBody, std::function<void()> onClick)
{
    if (!m_notifier)
        m_notifier = std::make_unique<DesktopNotifier>();
    if (m_notifier->Show(strTitle, strBody, std::move(onClick)))
        return;
    if (m_icon)
        m_icon->showMessage(strTitle, strBody, QSystemTrayIcon::NoIcon);
}

void TrayIcon::Remove()
{
    if (m_icon)
        m_icon->hide();
}
