#include "mainframe/TrayIcon.h"

#include "app/AppHelpers.h"
#include "app/Strings.h"
#include "platform/DesktopNotifier.h"

#include <QIcon>
#include <QMenu>

TrayIcon::TrayIcon() = default;

TrayIcon::~TrayIcon()
{
    delete m_pMenu.data();
}

bool TrayIcon::Create(const QString& strTip)
{
    m_pIcon = std::make_unique<QSystemTrayIcon>();
    m_strTip = strTip;
    m_pIcon->setToolTip(strTip);

    m_pMenu = new QMenu;
    connect(m_pMenu->addAction(Strings::TrayHide()), &QAction::triggered, this,
            [this] { Q_EMIT Command(ID_TRAY_HIDE); });
    m_pMenu->addSeparator();
    connect(m_pMenu->addAction(Strings::TrayExit()), &QAction::triggered, this,
            [this] { Q_EMIT Command(ID_TRAY_EXIT); });
    m_pIcon->setContextMenu(m_pMenu);

    connect(m_pIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT Clicked();
    });
    return true;
}

void TrayIcon::SetIconFromResource()
{
    if (!m_pIcon)
        return;
    // The theme's icon by name where the program is installed (hosts that
    // take names draw it sharp at their size), the built-in picture always.
    m_pIcon->setIcon(QIcon::fromTheme(QStringLiteral("zintar"), ProgramIcon()));
    // Shown once it has its picture: a tray host shows an empty icon otherwise.
    m_pIcon->show();
}

void TrayIcon::ShowProgress(const QString& strProgress)
{
    if (m_pIcon)
        m_pIcon->setToolTip(strProgress.isEmpty() ? m_strTip : m_strTip + QLatin1Char('\n') + strProgress);
}

void TrayIcon::ShowBalloon(const QString& strText)
{
    Notify(QString(), strText, [this] { Q_EMIT Clicked(); });
}

void TrayIcon::Notify(const QString& strTitle, const QString& strBody, std::function<void()> onClick)
{
    if (!m_pNotifier)
        m_pNotifier = std::make_unique<DesktopNotifier>();
    if (m_pNotifier->Show(strTitle, strBody, std::move(onClick)))
        return;
    if (m_pIcon)
        m_pIcon->showMessage(strTitle, strBody, QSystemTrayIcon::NoIcon);
}

void TrayIcon::Remove()
{
    if (m_pIcon)
        m_pIcon->hide();
}
