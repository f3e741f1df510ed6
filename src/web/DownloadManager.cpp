#include "web/DownloadManager.h"

#include "app/Logging.h"
#include "app/Strings.h"
#include "platform/FileNameLimit.h"
#include "web/PageHandler.h"
#include "web/DownloadNames.h"
#include "web/WebNotifications.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// A file that appeared under the chosen name since: how many further names are tried.
constexpr int kMaxRenameTries = 100;

QString PathOf(const QString& strFolder, const QString& strName)
{
    return strFolder + QLatin1Char('/') + strName;
}

} // namespace

DownloadManager::DownloadManager(QWebEngineProfile* pProfile, const PageHandler* pHandler,
                                 WebNotifications* pNotifications, QObject* pParent)
    : QObject(pParent)
    , m_handler(pHandler)
    , m_notifications(pNotifications)
{
    m_clock.start();
    // Direct: a request neither accepted nor cancelled while the signal is
    // delivered is dropped by the engine.
    connect(pProfile, &QWebEngineProfile::downloadRequested, this, &DownloadManager::OnRequested,
            Qt::DirectConnection);
}

QString DownloadManager::Folder()
{
    const QString strFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return strFolder.isEmpty() ? QDir::homePath() : strFolder;
}

bool DownloadManager::IsFromTrustedPage(const QWebEngineDownloadRequest* pDownload) const
{
    const QWebEnginePage* pPage = pDownload->page();
    return pPage && m_handler->IsTrusted(pPage->url().toString());
}

void DownloadManager::OnRequested(QWebEngineDownloadRequest* pDownload)
{
    // The engine asks again when it resumes a broken transfer by itself: the
    // download keeps the name it has.
    const auto known = m_running.find(pDownload->id());
    if (known != m_running.end()) {
        Start(pDownload, known->second);
        return;
    }
    CountInBurst(pDownload);
    Running download{pDownload, Folder(), QString(), false};
    const bool bTrusted = IsFromTrustedPage(pDownload);
    // Made first, so that its own file system says how long a name may be.
    if (bTrusted)
        QDir().mkpath(download.folder);
    const int nMaxBytes = FileNameLimit::MaxBytes(download.folder);
    download.name = DownloadNames::Clean(pDownload->suggestedFileName(), nMaxBytes);
    if (bTrusted) {
        download.name = DownloadNames::FreeName(download.folder, download.name, Reserved(download.folder), nMaxBytes);
    } else if (!AskTarget(pDownload, download)) {
        pDownload->cancel();
        return;
    }
    Start(pDownload, download);
}

void DownloadManager::CountInBurst(const QWebEngineDownloadRequest* pDownload)
{
    const QWebEnginePage* pPage = pDownload->page();
    if (!pPage)
        return;
    if (!m_bursts.count(pPage))
        connect(pPage, &QObject::destroyed, this, [this, pPage] { m_bursts.erase(pPage); });
    switch (m_bursts[pPage].Count(m_clock.elapsed())) {
    case DownloadBurst::News::ManyAtOnce:
        m_notifications->Notify(Strings::DownloadManyAtOnce(), pPage->url().host(), {});
        break;
    case DownloadBurst::News::EngineLimitReached:
        qCWarning(lcWeb).nospace() << "downloads dropped by the engine: "
                                   << pPage->url().toDisplayString(QUrl::RemoveQuery) << " started "
                                   << DownloadBurst::kEngineLimit
                                   << " within a second, all that the engine passes on of a frame's burst; "
                                      "it drops any more of the burst without telling";
        break;
    case DownloadBurst::News::None:
        break;
    }
}

void DownloadManager::Start(QWebEngineDownloadRequest* pDownload, Running download)
{
    pDownload->setDownloadDirectory(download.folder);
    pDownload->setDownloadFileName(DownloadNames::PartialName(download.name));
    const quint32 nId = pDownload->id();
    if (download.request != pDownload || !m_running.count(nId)) {
        download.request = pDownload;
        connect(pDownload, &QWebEngineDownloadRequest::stateChanged, this, [this, nId] { OnStateChanged(nId); });
        connect(pDownload, &QWebEngineDownloadRequest::receivedBytesChanged, this, &DownloadManager::UpdateProgress);
        connect(pDownload, &QWebEngineDownloadRequest::totalBytesChanged, this, &DownloadManager::UpdateProgress);
    }
    m_running[nId] = download;
    pDownload->accept();
    UpdateProgress();
}

bool DownloadManager::AskTarget(QWebEngineDownloadRequest* pDownload, Running& target)
{
    const QWebEngineView* pView = pDownload->page() ? QWebEngineView::forPage(pDownload->page()) : nullptr;
    QFileDialog dialog(pView ? pView->window() : nullptr, Strings::DownloadSaveCaption(),
                       PathOf(target.folder, target.name));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    target.folder = chosen.absolutePath();
    target.name = chosen.fileName();
    target.replace = true;
    return true;
}

QSet<QString> DownloadManager::Reserved(const QString& strFolder) const
{
    QSet<QString> names;
    for (const auto& [nId, download] : m_running) {
        if (download.folder == strFolder)
            names.insert(download.name);
    }
    return names;
}

void DownloadManager::OnStateChanged(quint32 nId)
{
    const auto it = m_running.find(nId);
    if (it == m_running.end() || !it->second.request)
        return;
    const Running download = it->second;
    QWebEngineDownloadRequest* pRequest = download.request;
    switch (pRequest->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted: {
        m_running.erase(it);
        QString strError;
        const QString strPath = Finish(download, strError);
        if (strPath.isEmpty())
            Fail(download.name, strError);
        else
            Complete(strPath);
        break;
    }
    case QWebEngineDownloadRequest::DownloadInterrupted:
        m_running.erase(it);
        QFile::remove(PathOf(download.folder, DownloadNames::PartialName(download.name)));
        qCWarning(lcWeb) << "download failed:" << download.name << pRequest->interruptReasonString();
        Fail(download.name, ReasonText(pRequest->interruptReason()));
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        m_running.erase(it);
        break;
    default:
        return;
    }
    pRequest->deleteLater();
    UpdateProgress();
}

QString DownloadManager::Finish(const Running& download, QString& strError) const
{
    QFile partial(PathOf(download.folder, DownloadNames::PartialName(download.name)));
    QString strName = download.name;
    if (download.replace)
        QFile::remove(PathOf(download.folder, strName));
    // The rename never replaces a file; one that took the name meanwhile
    // moves this one on to the next free name.
    for (int nTry = 0; nTry < kMaxRenameTries; ++nTry) {
        if (partial.rename(PathOf(download.folder, strName)))
            return PathOf(download.folder, strName);
        if (!QFileInfo::exists(PathOf(download.folder, strName)))
            break;
        strName = DownloadNames::FreeName(download.folder, download.name, Reserved(download.folder),
                                          FileNameLimit::MaxBytes(download.folder));
    }
    strError = partial.errorString();
    qCWarning(lcWeb) << "download not renamed:" << partial.fileName() << strError;
    return QString();
}

void DownloadManager::Complete(const QString& strPath)
{
    const QFileInfo file(strPath);
    const QString strFolder = file.absolutePath();
    m_notifications->Notify(Strings::DownloadFinished(file.fileName()), QDir::toNativeSeparators(strFolder),
                             [strFolder] { QDesktopServices::openUrl(QUrl::fromLocalFile(strFolder)); });
    Q_EMIT Completed(strPath);
}

void DownloadManager::Fail(const QString& strName, const QString& strReason)
{
    m_notifications->Notify(Strings::DownloadFailed(strName, strReason), QString(), {});
    Q_EMIT Failed(strName, strReason);
}

QString DownloadManager::ReasonText(int nReason)
{
    // The engine numbers its reasons by where the fault lies: the file (1-19),
    // the network (20-29) or the server (30-39).
    if (nReason >= QWebEngineDownloadRequest::NetworkFailed && nReason < QWebEngineDownloadRequest::ServerFailed)
        return Strings::DownloadNetworkError();
    if (nReason >= QWebEngineDownloadRequest::ServerFailed && nReason < QWebEngineDownloadRequest::UserCanceled)
        return Strings::DownloadServerError();
    return Strings::DownloadFileError();
}

QString DownloadManager::ProgressText() const
{
    return m_progress;
}

void DownloadManager::UpdateProgress()
{
    qint64 nReceived = 0;
    qint64 nTotal = 0;
    for (const auto& [nId, download] : m_running) {
        if (download.request && download.request->totalBytes() > 0) {
            nReceived += download.request->receivedBytes();
            nTotal += download.request->totalBytes();
        }
    }
    const int nPercent = nTotal > 0 ? int(nReceived * 100 / nTotal) : 0;
    const QString strProgress = m_running.empty() ? QString() : Strings::DownloadProgress(int(m_running.size()), nPercent);
    if (strProgress == m_progress)
        return;
    m_progress = strProgress;
    Q_EMIT ProgressChanged(m_progress);
}
