#include "web/PermissionRequest.h"

#include <QObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>


// Qt 6.8 hands the program a permission object to grant or deny; before it,
// a signal named the origin and feature, and the answer went to the page.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#define ZINTAR_PERMISSION_OBJECTS 1
#include <QWebEnginePermission>
#endif

#ifdef ZINTAR_PERMISSION_OBJECTS

struct PermissionRequest::State
{
    QWebEnginePermission permission;
    bool bAnswered = false;
};

namespace {

using Kind = PermissionRequest::Kind;
using Type = QWebEnginePermission::PermissionType;

Kind KindOf(Type type)
{
    switch (type) {
    case Type::Notifications: return Kind::Notifications;
    case Type::Geolocation: return Kind::Geolocation;
    case Type::MediaAudioCapture: return Kind::Microphone;
    case Type::MediaVideoCapture: return Kind::Camera;
    case Type::MediaAudioVideoCapture: return Kind::CameraAndMicrophone;
    case Type::MouseLock: return Kind::MouseLock;
    case Type::DesktopVideoCapture: return Kind::Screen;
    case Type::DesktopAudioVideoCapture: return Kind::ScreenAndSound;
    case Type::ClipboardReadWrite: return Kind::Clipboard;
    case Type::LocalFontsAccess: return Kind::LocalFonts;
    case Type::Unsupported: break;
    }
    return Kind::Other;
}

} // namespace

PermissionRequest::Kind PermissionRequest::kind() const { return KindOf(m_state->permission.permissionType()); }
QUrl PermissionRequest::origin() const { return m_state->permission.origin(); }
bool PermissionRequest::isOpen() const { return !m_state->bAnswered && m_state->permission.isValid(); }

void PermissionRequest::grant() const
{
    if (!isOpen())
        return;
    m_state->bAnswered = true;
    m_state->permission.grant();
}

void PermissionRequest::deny() const
{
    if (!isOpen())
        return;
    m_state->bAnswered = true;
    m_state->permission.deny();
}

void PermissionRequest::Watch(QWebEnginePage* pPage, QObject* pContext,
                              std::function<void(const PermissionRequest&)> onRequested,
                              std::function<void(const PermissionRequest&)> onCanceled)
{
    // Qt 6.8 tells of no request that the engine drops: its permission
    // turns invalid, and answering it then does nothing.
    Q_UNUSED(onCanceled);
    QObject::connect(pPage, &QWebEnginePage::permissionRequested, pContext,
                     [onRequested](QWebEnginePermission permission) {
                         onRequested(PermissionRequest(std::make_shared<State>(State{std::move(permission)})));
                     });
}

void PermissionRequest::KeepNoAnswersInEngine(QWebEngineProfile* pProfile)
{
    // Qt 6.8 would keep answers on disk for a profile that keeps its data
    // there, and answer later requests from them without asking the
    // program: an origin taken off the trusted list would keep them.
    pProfile->setPersistentPermissionsPolicy(QWebEngineProfile::PersistentPermissionsPolicy::AskEveryTime);
}

#else

struct PermissionRequest::State
{
    QPointer<QWebEnginePage> pPage;
    QUrl origin;
    QWebEnginePage::Feature feature;
    bool bAnswered = false;
};

namespace {

using Kind = PermissionRequest::Kind;

Kind KindOf(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications: return Kind::Notifications;
    case QWebEnginePage::Geolocation: return Kind::Geolocation;
    case QWebEnginePage::MediaAudioCapture: return Kind::Microphone;
    case QWebEnginePage::MediaVideoCapture: return Kind::Camera;
    case QWebEnginePage::MediaAudioVideoCapture: return Kind::CameraAndMicrophone;
    case QWebEnginePage::MouseLock: return Kind::MouseLock;
    case QWebEnginePage::DesktopVideoCapture: return Kind::Screen;
    case QWebEnginePage::DesktopAudioVideoCapture: return Kind::ScreenAndSound;
    }
    return Kind::Other;
}

} // namespace

PermissionRequest::Kind PermissionRequest::kind() const { return KindOf(m_state->feature); }
QUrl PermissionRequest::origin() const { return m_state->origin; }
bool PermissionRequest::isOpen() const { return !m_state->bAnswered && m_state->pPage; }

void PermissionRequest::grant() const
{
    if (!isOpen())
        return;
    m_state->bAnswered = true;
    m_state->pPage->setFeaturePermission(m_state->origin, m_state->feature, QWebEnginePage::PermissionGrantedByUser);
}

void PermissionRequest::deny() const
{
    if (!isOpen())
        return;
    m_state->bAnswered = true;
    m_state->pPage->setFeaturePermission(m_state->origin, m_state->feature, QWebEnginePage::PermissionDeniedByUser);
}

void PermissionRequest::Watch(QWebEnginePage* pPage, QObject* pContext,
                              std::function<void(const PermissionRequest&)> onRequested,
                              std::function<void(const PermissionRequest&)> onCanceled)
{
    const auto make = [pPage](const QUrl& origin, QWebEnginePage::Feature feature) {
        return PermissionRequest(std::make_shared<State>(State{pPage, origin, feature}));
    };
    QObject::connect(pPage, &QWebEnginePage::featurePermissionRequested, pContext,
                     [make, onRequested](const QUrl& origin, QWebEnginePage::Feature feature) { onRequested(make(origin, feature)); });
    // The engine names the request that it dropped by its origin and
    // feature: every request of the same is gone.
    QObject::connect(pPage, &QWebEnginePage::featurePermissionRequestCanceled, pContext,
                     [make, onCanceled](const QUrl& origin, QWebEnginePage::Feature feature) { onCanceled(make(origin, feature)); });
}

void PermissionRequest::KeepNoAnswersInEngine(QWebEngineProfile*)
{
    // Before Qt 6.8 the engine keeps no answers of its own.
}

#endif

PermissionRequest::PermissionRequest(std::shared_ptr<State> pState)
    : m_state(std::move(pState))
{
}

QString PermissionRequest::StoredName(Kind kind)
{
    // The engine's own names of Qt 6.4, which the kept answers carry.
    switch (kind) {
    case Kind::Notifications: return QStringLiteral("Notifications");
    case Kind::Geolocation: return QStringLiteral("Geolocation");
    case Kind::Microphone: return QStringLiteral("MediaAudioCapture");
    case Kind::Camera: return QStringLiteral("MediaVideoCapture");
    case Kind::CameraAndMicrophone: return QStringLiteral("MediaAudioVideoCapture");
    case Kind::MouseLock: return QStringLiteral("MouseLock");
    case Kind::Screen: return QStringLiteral("DesktopVideoCapture");
    case Kind::ScreenAndSound: return QStringLiteral("DesktopAudioVideoCapture");
    case Kind::Clipboard: return QStringLiteral("ClipboardReadWrite");
    case Kind::LocalFonts: return QStringLiteral("LocalFontsAccess");
    case Kind::Other: break;
    }
    return QStringLiteral("Other");
}
