#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class QDBusMessage;
class QDBusServiceWatcher;
class QDBusVariant;

// Whether the desktop asks programs to keep quiet (its do-not-disturb),
// where it says so: the notification service's "Inhibited" property (and
// its change), and GNOME's org.gnome.desktop.notifications show-banners
// set to false, read through the desktop portal's settings, which is how a
// program reads another's settings without a library of that desktop. Every
// read is asynchronous, so a service that hangs cannot stall the program,
// and each source followed while the program runs; a desktop that has
// neither source, or a GNOME without the schema, is simply never quiet.
class DesktopQuiet : public QObject
{
    Q_OBJECT
public:
    explicit DesktopQuiet(QObject* parent = nullptr);

    // Reads both sources and follows them from now on.
    void Start();
    bool IsQuiet() const { return m_inhibited || m_bannersOff; }

Q_SIGNALS:
    void Changed(bool quiet);

private Q_SLOTS:
    void OnNotificationProperties(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);
    void OnPortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void ReadInhibited();
    void ReadShowBanners();
    void SetInhibited(bool inhibited);
    void SetBannersOff(bool off);
    // Sends a call and hands its first answer (a variant, unwrapped) to
    // take, when it comes; an error answer is not handed on.
    void AskAsync(const QDBusMessage& call, void (DesktopQuiet::*take)(const QVariant&));
    void TakeInhibited(const QVariant& value);
    void TakeShowBanners(const QVariant& value);

    QDBusServiceWatcher* m_services = nullptr;
    bool m_inhibited = false;
    bool m_bannersOff = false;
};
