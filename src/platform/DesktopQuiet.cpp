#include "platform/DesktopQuiet.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInhibited = QStringLiteral("Inhibited");

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGnomeNotifications = QStringLiteral("org.gnome.desktop.notifications");
const QString kShowBanners = QStringLiteral("show-banners");

// A variant as D-Bus hands it on, without the wrappers: the portal's Read
// wraps its value twice.
QVariant Unwrapped(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

DesktopQuiet::DesktopQuiet(QObject* parent)
    : QObject(parent)
{
}

void DesktopQuiet::Start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(kNotifications, kNotificationsPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(OnNotificationProperties(QString, QVariantMap, QStringList)));
    bus.connect(kPortal, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                SLOT(OnPortalSettingChanged(QString, QString, QDBusVariant)));
    // A service that starts (or starts again) later is read then; one that
    // goes away takes its do-not-disturb with it.
    m_services = new QDBusServiceWatcher(this);
    m_services->setConnection(bus);
    m_services->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    m_services->addWatchedService(kNotifications);
    m_services->addWatchedService(kPortal);
    connect(m_services, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString& service, const QString&, const QString& newOwner) {
                const bool notifications = service == kNotifications;
                if (newOwner.isEmpty())
                    notifications ? SetInhibited(false) : SetBannersOff(false);
                else
                    notifications ? ReadInhibited() : ReadShowBanners();
            });
    ReadInhibited();
    ReadShowBanners();
}

void DesktopQuiet::ReadInhibited()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kNotifications, kNotificationsPath, kProperties,
                                                       QStringLiteral("Get"));
    call << kNotifications << kInhibited;
    // Reading must not start a service that is not running.
    call.setAutoStartService(false);
    AskAsync(call, &DesktopQuiet::TakeInhibited);
}

void DesktopQuiet::ReadShowBanners()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    call << kGnomeNotifications << kShowBanners;
    call.setAutoStartService(false);
    AskAsync(call, &DesktopQuiet::TakeShowBanners);
}

void DesktopQuiet::AskAsync(const QDBusMessage& call, void (DesktopQuiet::*take)(const QVariant&))
{
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, take] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // No such property or setting: that source says nothing.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            (this->*take)(Unwrapped(reply.arguments().constFirst()));
    });
}

void DesktopQuiet::TakeInhibited(const QVariant& value)
{
    SetInhibited(value.toBool());
}

void DesktopQuiet::TakeShowBanners(const QVariant& value)
{
    // Only a boolean counts: anything else is not the setting we know.
    if (value.userType() == QMetaType::Bool)
        SetBannersOff(!value.toBool());
}

void DesktopQuiet::OnNotificationProperties(const QString& interface, const QVariantMap& changed,
                                            const QStringList& invalidated)
{
    if (interface != kNotifications)
        return;
    if (changed.contains(kInhibited))
        TakeInhibited(Unwrapped(changed.value(kInhibited)));
    else if (invalidated.contains(kInhibited))
        ReadInhibited();
}

void DesktopQuiet::OnPortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == kGnomeNotifications && key == kShowBanners)
        TakeShowBanners(Unwrapped(value.variant()));
}

void DesktopQuiet::SetInhibited(bool inhibited)
{
    const bool wasQuiet = IsQuiet();
    m_inhibited = inhibited;
    if (IsQuiet() != wasQuiet)
        Q_EMIT Changed(IsQuiet());
}

void DesktopQuiet::SetBannersOff(bool off)
{
    const bool wasQuiet = IsQuiet();
    m_bannersOff = off;
    if (IsQuiet() != wasQuiet)
        Q_EMIT Changed(IsQuiet());
}
