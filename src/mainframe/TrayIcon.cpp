#include "mainframe/TrayIcon.h"

#include "app/AppHelpers.h"
#include "app/Strings.h"
#include "platform/DesktopNotifier.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// The sizes tray hosts ask for, so that none scales a marked icon itself.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};

QString TimeOfDay(const QDateTime& when)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString time = when.toString(QStringLiteral("HH:mm:ss"));
    return when.date() == now.date() ? time : when.toString(QStringLiteral("M월 d일 ")) + time;
}

// The program's picture without its colours: the server is out of reach.
QPixmap Greyed(const QPixmap& picture)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Lighter than its grey, so that it reads as "off" on dark and
            // light panels alike.
            const int grey = 64 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 3 / 4);
        }
    }
    return QPixmap::fromImage(image);
}

// The two bars of a pause in the picture's lower right corner.
void MarkPaused(QPixmap& picture)
{
    const int side = picture.width();
    const int badge = std::max(7, side / 2);
    const QRectF disc(side - badge, side - badge, badge, badge);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 40, 40));
    painter.drawEllipse(disc);
    painter.setBrush(Qt::white);
    const qreal barWidth = badge / 6.0;
    const qreal barHeight = badge / 2.0;
    const qreal top = disc.center().y() - barHeight / 2;
    painter.drawRect(QRectF(disc.center().x() - barWidth * 1.5, top, barWidth, barHeight));
    painter.drawRect(QRectF(disc.center().x() + barWidth * 0.5, top, barWidth, barHeight));
}

} // namespace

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

    // "열기" first: on a desktop whose tray does nothing on a click, the menu
    // is the only way back to a hidden window.
    m_menu = new QMenu;
    AddAction(m_menu, Strings::TrayOpen(), Action::Open);
    QMenu* pause = m_menu->addMenu(Strings::TrayPause());
    AddAction(pause, Strings::TrayPauseHour(), Action::PauseHour);
    AddAction(pause, Strings::TrayPauseMorning(), Action::PauseUntilMorning);
    m_resume = AddAction(m_menu, Strings::TrayResume(), Action::Resume);
    m_resume->setVisible(false);
    AddAction(m_menu, Strings::TrayHide(), Action::Hide);
    m_menu->addSeparator();
    AddAction(m_menu, Strings::TrayExit(), Action::Exit);
    m_icon->setContextMenu(m_menu);

    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT Clicked();
    });
    return true;
}

QAction* TrayIcon::AddAction(QMenu* menu, const QString& text, Action action)
{
    QAction* item = menu->addAction(text);
    connect(item, &QAction::triggered, this, [this, action] { Q_EMIT ActionChosen(action); });
    return item;
}

void TrayIcon::SetIconFromResource()
{
    if (!m_icon)
        return;
    UpdateIcon();
    // Shown once it has its picture: a tray host shows an empty icon otherwise.
    m_icon->show();
}

void TrayIcon::UpdateIcon()
{
    const bool paused = m_pausedUntil.isValid() || m_pausedByDesktop;
    if (!m_serverDown && !paused) {
        // The theme's icon by name where the program is installed (hosts
        // that take names draw it sharp at their size), the built-in
        // picture always.
        m_icon->setIcon(QIcon::fromTheme(QStringLiteral("zintar"), ProgramIcon()));
        return;
    }
    // A changed picture has no name in the theme: hosts take its pixels.
    const QIcon program = ProgramIcon();
    QIcon marked;
    for (const int side : kIconSizes) {
        QPixmap picture = program.pixmap(QSize(side, side));
        if (picture.size() != QSize(side, side))
            picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (m_serverDown)
            picture = Greyed(picture);
        if (paused)
            MarkPaused(picture);
        marked.addPixmap(picture);
    }
    m_icon->setIcon(marked);
}

void TrayIcon::UpdateTip()
{
    QStringList lines{m_tip};
    if (m_pausedUntil.isValid())
        lines.append(Strings::PausedUntil(TimeOfDay(m_pausedUntil)));
    else if (m_pausedByDesktop)
        lines.append(Strings::PausedByDesktop());
    if (m_serverDown) {
        lines.append(Strings::ServerDown());
        if (m_nextAttempt.isValid())
            lines.append(Strings::NextAttemptAt(TimeOfDay(m_nextAttempt)));
    }
    if (!m_progress.isEmpty())
        lines.append(m_progress);
    if (m_icon)
        m_icon->setToolTip(lines.join(QLatin1Char('\n')));
}

void TrayIcon::ShowProgress(const QString& strProgress)
{
    m_progress = strProgress;
    UpdateTip();
}

void TrayIcon::ShowServerDown(bool down, const QDateTime& nextAttempt)
{
    const bool changed = down != m_serverDown;
    m_serverDown = down;
    m_nextAttempt = down ? nextAttempt : QDateTime();
    UpdateTip();
    if (changed && m_icon)
        UpdateIcon();
}

void TrayIcon::ShowPaused(const QDateTime& until, bool byDesktop)
{
    m_pausedUntil = until;
    m_pausedByDesktop = byDesktop;
    if (m_resume)
        m_resume->setVisible(until.isValid());
    UpdateTip();
    if (m_icon)
        UpdateIcon();
}

void TrayIcon::ShowBalloon(const QString& strText)
{
    Notify(Strings::AppTitle(), strText, [this] { Q_EMIT Clicked(); });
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
