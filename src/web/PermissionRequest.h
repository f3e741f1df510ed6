#pragma once

#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;
class QWebEnginePage;
class QWebEngineProfile;

// One request of a page for a permission (notifications, location, the
// microphone, ...), as the engine makes it, and the answer to it. Qt 6.8
// replaced the way the engine asks (a permission object that is granted or
// denied, in place of a signal and an answer on the page); this class is the
// one place that knows both, so the rest of the program reads the same on
// every Qt it builds with. Copies are the same request: answering one
// answers them all.
class PermissionRequest
{
public:
    // What is asked for. The names stored with a kept answer come from here
    // (StoredName), not from the engine's enums, so the answers a user gave
    // stay valid whichever Qt the program runs on.
    enum class Kind {
        Notifications,
        Geolocation,
        Microphone,
        Camera,
        CameraAndMicrophone,
        MouseLock,
        Screen,
        ScreenAndSound,
        Clipboard,
        LocalFonts,
        Other,
    };

    Kind kind() const;
    QUrl origin() const;
    // False once the request is answered, or once the engine has let it go
    // (its page is gone; on Qt 6.8, its permission turned invalid);
    // answering it then does nothing.
    bool isOpen() const;
    void grant() const;
    void deny() const;

    static QString StoredName(Kind kind);

    // Calls onRequested for every request that the page makes, and
    // onCanceled when the requests of an origin and feature end unanswered
    // (Qt 6.8 tells of none), as long as context lives.
    static void Watch(QWebEnginePage* pPage, QObject* pContext,
                      std::function<void(const PermissionRequest&)> onRequested,
                      std::function<void(const PermissionRequest&)> onCanceled);

    // The program keeps the user's answers itself and checks the origin on
    // every request; the engine must not answer from a store of its own.
    static void KeepNoAnswersInEngine(QWebEngineProfile* pProfile);

    struct State;

private:
    explicit PermissionRequest(std::shared_ptr<State> pState);
    std::shared_ptr<State> m_state;
};
