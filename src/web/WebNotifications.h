#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QUrl;
class QWebEngineNotification;
class QWebEngineProfile;

// The program's notifications on the desktop: those of pages (the web's
// Notification) and the program's own about downloads. They go where the
// balloons go: the desktop's notification service, else the tray's bubble.
// A click on a page's notification brings its window forward and tells the
// page (its onclick).
class WebNotifications : public QObject
{
    Q_OBJECT
public:
    explicit WebNotifications(QWebEngineProfile* pProfile, QObject* pParent = nullptr);
    ~WebNotifications() override;

    // Shows a notification; onClick runs when the user clicks it.
    void Notify(const QString& strTitle, const QString& strBody, std::function<void()> onClick);

Q_SIGNALS:
    // For whoever shows them (the tray icon); unconnected, nothing shows.
    // The program's own (downloads):
    void NotifyRequested(const QString& strTitle, const QString& strBody, const std::function<void()>& onClick);
    // A page's, which a pause of alarms holds like any alarm:
    void PageNotifyRequested(const QString& strTitle, const QString& strBody, const std::function<void()>& onClick);

private:
    void Present(std::unique_ptr<QWebEngineNotification> pNotification);
    // The window that shows a page of this origin comes forward: the active
    // one if it does, else the first one found.
    static void RaiseWindowOf(const QUrl& origin);

    QWebEngineProfile* m_profile;
};
