#pragma once

#include "web/DownloadBurst.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <map>

class PageHandler;
class WebNotifications;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;

// Every download of every page. What a page of the service starts is saved
// without a question into the user's download folder under the name the
// server suggests (never over a file that is there already); what any other
// page starts is saved where the user says in a save dialog. A file is
// written under a partial name and gets its own name only once it is whole.
// A page that starts more than a handful at once is told to the user, once;
// the engine lets only some of such a burst through (DownloadBurst).
class DownloadManager : public QObject
{
    Q_OBJECT
public:
    DownloadManager(QWebEngineProfile* pProfile, const PageHandler* pHandler, WebNotifications* pNotifications,
                    QObject* pParent = nullptr);

    // The user's download folder (XDG_DOWNLOAD_DIR of user-dirs.dirs).
    static QString Folder();
    // How far the running downloads are, for the tray's tip; empty when none runs.
    QString ProgressText() const;

Q_SIGNALS:
    void ProgressChanged(const QString& strText);
    void Completed(const QString& strPath);
    void Failed(const QString& strName, const QString& strReason);

private:
    struct Running
    {
        QPointer<QWebEngineDownloadRequest> request;
        QString folder;
        QString name;
        // Chosen in the save dialog, which has asked about replacing a file.
        bool replace = false;
    };

    void OnRequested(QWebEngineDownloadRequest* pDownload);
    // One more download of its page's burst.
    void CountInBurst(const QWebEngineDownloadRequest* pDownload);
    // Saves to the chosen place from now on.
    void Start(QWebEngineDownloadRequest* pDownload, Running download);
    bool IsFromTrustedPage(const QWebEngineDownloadRequest* pDownload) const;
    // False when the user cancels the dialog.
    static bool AskTarget(QWebEngineDownloadRequest* pDownload, Running& target);
    void OnStateChanged(quint32 nId);
    // The whole file under its own name; empty (and why in strError) when
    // it could not be renamed.
    QString Finish(const Running& download, QString& strError) const;
    // Told on the desktop: a click on a finished download's notification
    // opens its folder in the desktop's file manager.
    void Complete(const QString& strPath);
    void Fail(const QString& strName, const QString& strReason);
    // Why a transfer broke off, in words.
    static QString ReasonText(int nReason);
    QSet<QString> Reserved(const QString& strFolder) const;
    void UpdateProgress();

    const PageHandler* m_handler;
    WebNotifications* m_notifications;
    std::map<quint32, Running> m_running;
    // Of each page that started a download, while it lives.
    std::map<const QWebEnginePage*, DownloadBurst> m_bursts;
    QElapsedTimer m_clock;
    QString m_progress;
};
