#pragma once

#include "web/PermissionRequest.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <map>
#include <utility>
#include <vector>

class PageHandler;
class QMessageBox;
class QWebEnginePage;

// Answers every permission request of one page, so that no request of a
// page is left waiting. A page of the service may show notifications; for
// anything else (location, camera, microphone, the screen) the user is asked
// once for each origin and feature, and the answer is kept in the profile.
// A foreign page, or a frame inside one, is refused without a question.
class PagePermissions : public QObject
{
    Q_OBJECT
public:
    PagePermissions(QWebEnginePage* pPage, const PageHandler* pHandler);
    ~PagePermissions() override;

    // The feature in the user's words, as the question names it.
    static QString FeatureText(PermissionRequest::Kind kind);

private:
    // What a question is about: an origin and a feature.
    using Subject = std::pair<QUrl, PermissionRequest::Kind>;
    struct Question
    {
        QPointer<QMessageBox> box;
        // Every request of the same subject waits for the one answer.
        std::vector<PermissionRequest> waiting;
    };

    void OnRequested(const PermissionRequest& request);
    void OnCanceled(const PermissionRequest& request);
    bool IsTrusted(const QUrl& origin) const;
    // False for what is refused without a question, whoever asks.
    static bool IsAskedAbout(PermissionRequest::Kind kind);
    void Ask(const PermissionRequest& request);
    void OnAnswered(const Subject& subject, bool bGrant);
    static void Answer(const PermissionRequest& request, bool bGrant);
    static Subject SubjectOf(const PermissionRequest& request);

    // The answer kept for an origin and feature: "allow", "deny" or empty.
    QString StoredAnswer(const Subject& subject) const;
    void StoreAnswer(const Subject& subject, bool bGrant);
    static QString SectionOf(PermissionRequest::Kind kind);
    static QString EntryOf(const QUrl& origin);

    QWebEnginePage* m_page;
    const PageHandler* m_handler;
    // The open question of each subject.
    std::map<Subject, Question> m_questions;
};
