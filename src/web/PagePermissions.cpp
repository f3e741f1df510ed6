#include "web/PagePermissions.h"

#include "app/AppSettings.h"
#include "app/Logging.h"
#include "app/Strings.h"
#include "app/ProfileStore.h"
#include "web/PageHandler.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

const QString kAllow = QStringLiteral("allow");
const QString kDeny = QStringLiteral("deny");

} // namespace

PagePermissions::PagePermissions(QWebEnginePage* pPage, const PageHandler* pHandler)
    : QObject(pPage)
    , m_page(pPage)
    , m_handler(pHandler)
{
    PermissionRequest::Watch(
        pPage, this, [this](const PermissionRequest& request) { OnRequested(request); },
        [this](const PermissionRequest& request) { OnCanceled(request); });
}

PagePermissions::~PagePermissions()
{
    // A question about a page that is gone has nobody to answer.
    for (auto& [subject, question] : m_questions)
        delete question.box.data();
}

QString PagePermissions::FeatureText(PermissionRequest::Kind kind)
{
    using Kind = PermissionRequest::Kind;
    switch (kind) {
    case Kind::Notifications: return Strings::FeatureNotifications();
    case Kind::Geolocation: return Strings::FeatureGeolocation();
    case Kind::Microphone: return Strings::FeatureMicrophone();
    case Kind::Camera: return Strings::FeatureCamera();
    case Kind::CameraAndMicrophone: return Strings::FeatureCameraAndMicrophone();
    case Kind::MouseLock: return Strings::FeatureMouseLock();
    case Kind::Screen: return Strings::FeatureScreen();
    case Kind::ScreenAndSound: return Strings::FeatureScreenAndSound();
    case Kind::Clipboard:
    case Kind::LocalFonts:
    case Kind::Other:
        break;
    }
    return QString();
}

bool PagePermissions::IsAskedAbout(PermissionRequest::Kind kind)
{
    // Reading the clipboard and listing the computer's fonts are refused
    // by the engine itself before Qt 6.8, which asks about them instead:
    // they stay refused, and the user meets no question that older systems
    // never ask. A page pastes through the keyboard and the context menu.
    // A feature this program has no words for is nothing a page of the
    // service needs either.
    using Kind = PermissionRequest::Kind;
    return kind != Kind::Clipboard && kind != Kind::LocalFonts && kind != Kind::Other;
}

bool PagePermissions::IsTrusted(const QUrl& origin) const
{
    // Both the asking frame and the page around it: a frame of the service
    // inside a foreign page could be made to ask on that page's behalf.
    return m_handler->IsTrusted(origin.toString()) && m_handler->IsTrusted(m_page->url().toString());
}

PagePermissions::Subject PagePermissions::SubjectOf(const PermissionRequest& request)
{
    return {request.origin(), request.kind()};
}

void PagePermissions::OnRequested(const PermissionRequest& request)
{
    using Kind = PermissionRequest::Kind;
    if (!IsTrusted(request.origin()) || !IsAskedAbout(request.kind())) {
        qCDebug(lcWeb) << "permission refused:" << PermissionRequest::StoredName(request.kind()) << request.origin();
        Answer(request, false);
        return;
    }
    if (request.kind() == Kind::Notifications) {
        Answer(request, true);
        return;
    }
    const QString strStored = StoredAnswer(SubjectOf(request));
    if (strStored == kAllow || strStored == kDeny)
        Answer(request, strStored == kAllow);
    else
        Ask(request);
}

void PagePermissions::OnCanceled(const PermissionRequest& request)
{
    // Every request of the same origin and feature is gone with it: nobody
    // waits for the answer any more.
    const auto it = m_questions.find(SubjectOf(request));
    if (it == m_questions.end())
        return;
    delete it->second.box.data();
    m_questions.erase(it);
}

void PagePermissions::Ask(const PermissionRequest& request)
{
    const Subject subject = SubjectOf(request);
    Question& question = m_questions[subject];
    question.waiting.push_back(request);
    if (question.box)
        return;
    const QWebEngineView* pView = QWebEngineView::forPage(m_page);
    auto* pBox = new QMessageBox(QMessageBox::Question, Strings::AppTitle(),
                                 Strings::PermissionQuestion(AppSettings::OriginOf(subject.first.toString()), FeatureText(subject.second)),
                                 QMessageBox::Yes | QMessageBox::No, pView ? pView->window() : nullptr);
    pBox->setTextFormat(Qt::PlainText);
    pBox->button(QMessageBox::Yes)->setText(Strings::PermissionAllow());
    pBox->button(QMessageBox::No)->setText(Strings::PermissionDeny());
    pBox->setDefaultButton(QMessageBox::No);
    pBox->setEscapeButton(QMessageBox::No);
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    // Answered whenever the user gets to it: the page and the program go on
    // meanwhile, and the page's other windows take input.
    connect(pBox, &QMessageBox::finished, this,
            [this, subject](int nResult) { OnAnswered(subject, nResult == QMessageBox::Yes); });
    question.box = pBox;
    pBox->open();
}

void PagePermissions::OnAnswered(const Subject& subject, bool bGrant)
{
    const auto it = m_questions.find(subject);
    if (it == m_questions.end())
        return;
    const std::vector<PermissionRequest> waiting = std::move(it->second.waiting);
    m_questions.erase(it);
    StoreAnswer(subject, bGrant);
    for (const PermissionRequest& request : waiting)
        Answer(request, bGrant);
}

void PagePermissions::Answer(const PermissionRequest& request, bool bGrant)
{
    if (bGrant)
        request.grant();
    else
        request.deny();
}

QString PagePermissions::SectionOf(PermissionRequest::Kind kind)
{
    return QStringLiteral("Permissions/") + PermissionRequest::StoredName(kind);
}

QString PagePermissions::EntryOf(const QUrl& origin)
{
    // An origin's slashes and colon would make groups and keys of the profile.
    return QString::fromLatin1(QUrl::toPercentEncoding(AppSettings::OriginOf(origin.toString())));
}

QString PagePermissions::StoredAnswer(const Subject& subject) const
{
    return m_handler->Store().ReadString(SectionOf(subject.second), EntryOf(subject.first), QString());
}

void PagePermissions::StoreAnswer(const Subject& subject, bool bGrant)
{
    if (!m_handler->Store().WriteString(SectionOf(subject.second), EntryOf(subject.first), bGrant ? kAllow : kDeny))
        qCWarning(lcWeb) << "permission answer not stored:" << PermissionRequest::StoredName(subject.second) << subject.first;
}
