#include "web/WebNotifications.h"

#include "app/AppHelpers.h"
#include "app/AppSettings.h"
#include "app/Logging.h"

#include <QApplication>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <QWebEngineView>

WebNotifications::WebNotifications(QWebEngineProfile* pProfile, QObject* pParent)
    : QObject(pParent)
    , m_profile(pProfile)
{
    pProfile->setNotificationPresenter(
        [this](std::unique_ptr<QWebEngineNotification> pNotification) { Present(std::move(pNotification)); });
}

WebNotifications::~WebNotifications()
{
    // The presenter calls into this object: the profile may outlive it.
    m_profile->setNotificationPresenter({});
}

void WebNotifications::Notify(const QString& strTitle, const QString& strBody, std::function<void()> onClick)
{
    Q_EMIT NotifyRequested(strTitle, strBody, onClick);
}

void WebNotifications::Present(std::unique_ptr<QWebEngineNotification> pNotification)
{
    // The engine's notification lives as long as the desktop's may be
    // clicked: the click reaches the page through it.
    std::shared_ptr<QWebEngineNotification> pShown(pNotification.release());
    pShown->show();
    // A page's texts are cut as a balloon's are, before the desktop lays
    // out a text of any length.
    Q_EMIT PageNotifyRequested(CutForDisplay(pShown->title()), CutForDisplay(pShown->message()), [pShown] {
        RaiseWindowOf(pShown->origin());
        pShown->click();
    });
}

void WebNotifications::RaiseWindowOf(const QUrl& origin)
{
    const QString strOrigin = AppSettings::OriginOf(origin.toString());
    QWidget* pFound = nullptr;
    for (QWidget* pWidget : QApplication::allWidgets()) {
        auto* pView = qobject_cast<QWebEngineView*>(pWidget);
        if (!pView || AppSettings::OriginOf(pView->url().toString()) != strOrigin)
            continue;
        if (!pFound || pView->window()->isActiveWindow())
            pFound = pView->window();
    }
    if (!pFound)
        return;
    if (pFound->isMinimized())
        pFound->showNormal();
    pFound->show();
    pFound->raise();
    pFound->activateWindow();
}
