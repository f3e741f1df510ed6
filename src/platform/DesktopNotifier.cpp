#include "platform/DesktopNotifier.h"

#include "app/Strings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
const QString kDesktopEntry = QStringLiteral("zintar");
const QString kIconName = QStringLiteral("zintar");
// Only the capability query waits for an answer, once, and not for long.
constexpr int kCapabilitiesTimeoutMs = 1000;

QDBusMessage Call(const QString& strMethod)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, strMethod);
}

} // namespace

DesktopNotifier::DesktopNotifier(QObject* pParent)
    : QObject(pParent)
{
}

bool DesktopNotifier::IsServiceRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
}

QString DesktopNotifier::AppIcon()
{
    if (QIcon::hasThemeIcon(kIconName))
        return kIconName;
    // Not installed (run from a build folder): the service reads a file.
    const QString strDir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                           + QStringLiteral("/Zintar");
    const QString strFile = strDir + QStringLiteral("/zintar.png");
    if (!QFile::exists(strFile)) {
        QFile source(QStringLiteral(":/zintar.png"));
        QSaveFile target(strFile);
        if (!QDir().mkpath(strDir) || !source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)
            || target.write(source.readAll()) < 0 || !target.commit())
            return kIconName;
    }
    return QStringLiteral("file://") + strFile;
}

bool DesktopNotifier::Show(const QString& strTitle, const QString& strBody, std::function<void()> onClick)
{
    if (!IsServiceRunning())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!m_listening) {
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(OnActionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(OnClosed(uint, uint)));
        m_listening = true;
    }
    // A service that reads markup would take "<" in a text from outside as
    // the start of a tag (a link, a picture): the text stays text.
    const QString strText = BodyTakesMarkup() ? strBody.toHtmlEscaped() : strBody;
    QDBusMessage notify = Call(QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), kDesktopEntry}};
    // The label says what the click does; daemons that draw the default
    // action as a button show it.
    const QStringList actions = onClick ? QStringList{kDefaultAction, Strings::NotificationOpen()} : QStringList{};
    notify << Strings::AppTitle() << uint(0) << AppIcon() << strTitle << strText << actions << hints << int(-1);
    auto* pWatcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(pWatcher, &QDBusPendingCallWatcher::finished, this,
            [this, pWatcher, onClick = std::move(onClick)] {
                pWatcher->deleteLater();
                OnSent(pWatcher->reply(), onClick);
            });
    return true;
}

void DesktopNotifier::OnSent(const QDBusMessage& reply, std::function<void()> onClick)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    if (onClick)
        m_onClick.insert(reply.arguments().constFirst().toUInt(), std::move(onClick));
}

bool DesktopNotifier::BodyTakesMarkup()
{
    if (!m_bodyMarkup) {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(Call(QStringLiteral("GetCapabilities")),
                                                                      QDBus::Block, kCapabilitiesTimeoutMs);
        const QStringList capabilities = reply.arguments().value(0).toStringList();
        m_bodyMarkup = capabilities.contains(QStringLiteral("body-markup"));
    }
    return *m_bodyMarkup;
}

void DesktopNotifier::OnActionInvoked(uint nId, const QString& strAction)
{
    // Other programs' notifications are announced too: only ours count.
    const auto it = m_onClick.constFind(nId);
    if (it == m_onClick.constEnd() || strAction != kDefaultAction)
        return;
    const std::function<void()> onClick = it.value();
    onClick();
}

void DesktopNotifier::OnClosed(uint nId, uint)
{
    m_onClick.remove(nId);
}
