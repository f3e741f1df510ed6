#include "web/PagePermissions.h"

#include "app/AppSettings.h"
#include "app/Logging.h"
#include "app/Strings.h"
#include "app/ProfileStore.h"
#include "web/ClientHandler.h"

#include <QMessageBox>
#include <QMetaEnum>
#include <QPushButton>
#include <QWebEngineView>

namespace {

const QString kAllow = QStringLiteral("allow");
const QString kDeny = QStringLiteral("deny");

} // namespace

PagePermissions::PagePermissions(QWebEnginePage* pPage, const ClientHandler* pHandler)
    : QObject(pPage)
    , m_pPage(pPage)
    , m_pHandler(pHandler)
{
    connect(pPage, &QWebEnginePage::featurePermissionRequested, this, &PagePermissions::OnRequested);
    connect(pPage, &QWebEnginePage::featurePermissionRequestCanceled, this, &PagePermissions::OnCanceled);
}

PagePermissions::~PagePermissions()
{
    // A question about a page that is gone has nobody to answer.
    for (auto& [request, pBox] : m_questions)
        delete pBox.data();
}

QString PagePermissions::FeatureText(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications: return Strings::FeatureNotifications();
    case QWebEnginePage::Geolocation: return Strings::FeatureGeolocation();
    case QWebEnginePage::MediaAudioCapture: return Strings::FeatureMicrophone();
    case QWebEnginePage::MediaVideoCapture: return Strings::FeatureCamera();
    case QWebEnginePage::MediaAudioVideoCapture: return Strings::FeatureCameraAndMicrophone();
    case QWebEnginePage::MouseLock: return Strings::FeatureMouseLock();
    case QWebEnginePage::DesktopVideoCapture: return Strings::FeatureScreen();
    case QWebEnginePage::DesktopAudioVideoCapture: return Strings::FeatureScreenAndSound();
    }
    return QString::number(int(feature));
}

bool PagePermissions::IsTrusted(const QUrl& origin) const
{
    // Both the asking frame and the page around it: a frame of the service
    // inside a foreign page could be made to ask on that page's behalf.
    return m_pHandler->IsTrusted(origin.toString()) && m_pHandler->IsTrusted(m_pPage->url().toString());
}

void PagePermissions::OnRequested(const QUrl& origin, QWebEnginePage::Feature feature)
{
    const Request request{origin, feature};
    if (!IsTrusted(origin)) {
        qCDebug(lcWeb) << "permission refused to a foreign page:" << feature << origin;
        Answer(request, false);
        return;
    }
    if (feature == QWebEnginePage::Notifications) {
        Answer(request, true);
        return;
    }
    const QString strStored = StoredAnswer(request);
    if (strStored == kAllow || strStored == kDeny)
        Answer(request, strStored == kAllow);
    else
        Ask(request);
}

void PagePermissions::OnCanceled(const QUrl& origin, QWebEnginePage::Feature feature)
{
    const auto it = m_questions.find({origin, feature});
    if (it == m_questions.end())
        return;
    delete it->second.data();
    m_questions.erase(it);
}

void PagePermissions::Ask(const Request& request)
{
    if (QPointer<QMessageBox>& pOpen = m_questions[request]; pOpen)
        return;
    const QWebEngineView* pView = QWebEngineView::forPage(m_pPage);
    auto* pBox = new QMessageBox(QMessageBox::Question, Strings::AppTitle(),
                                 Strings::PermissionQuestion(AppSettings::OriginOf(request.first.toString()), FeatureText(request.second)),
                                 QMessageBox::Yes | QMessageBox::No, pView ? pView->window() : nullptr);
    pBox->setTextFormat(Qt::PlainText);
    pBox->button(QMessageBox::Yes)->setText(Strings::PermissionAllow());
    pBox->button(QMessageBox::No)->setText(Strings::PermissionDeny());
    pBox->setDefaultButton(QMessageBox::No);
    pBox->setEscapeButton(QMessageBox::No);
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    // Answered whenever the user gets to it: the page and the program go on
    // meanwhile, and the page's other windows take input.
    connect(pBox, &QMessageBox::finished, this, [this, request](int nResult) {
        m_questions.erase(request);
        const bool bGrant = nResult == QMessageBox::Yes;
        StoreAnswer(request, bGrant);
        Answer(request, bGrant);
    });
    m_questions[request] = pBox;
    pBox->open();
}

void PagePermissions::Answer(const Request& request, bool bGrant)
{
    m_pPage->setFeaturePermission(request.first, request.second,
                                  bGrant ? QWebEnginePage::PermissionGrantedByUser
                                         : QWebEnginePage::PermissionDeniedByUser);
}

QString PagePermissions::SectionOf(QWebEnginePage::Feature feature)
{
    return QStringLiteral("Permissions/") + QString::fromLatin1(QMetaEnum::fromType<QWebEnginePage::Feature>().valueToKey(feature));
}

QString PagePermissions::EntryOf(const QUrl& origin)
{
    // An origin's slashes and colon would make groups and keys of the profile.
    return QString::fromLatin1(QUrl::toPercentEncoding(AppSettings::OriginOf(origin.toString())));
}

QString PagePermissions::StoredAnswer(const Request& request) const
{
    return m_pHandler->Store().GetProfileString(SectionOf(request.second), EntryOf(request.first), QString());
}

void PagePermissions::StoreAnswer(const Request& request, bool bGrant)
{
    if (!m_pHandler->Store().WriteProfileString(SectionOf(request.second), EntryOf(request.first), bGrant ? kAllow : kDeny))
        qCWarning(lcWeb) << "permission answer not stored:" << request.second << request.first;
}
