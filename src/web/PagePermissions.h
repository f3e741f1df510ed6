#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

#include <map>
#include <utility>

class ClientHandler;
class QMessageBox;

// Answers every permission request of one page, so that no request of a
// page is left waiting. A page of the service may show notifications; for
// anything else (location, camera, microphone, the screen) the user is asked
// once for each origin and feature, and the answer is kept in the profile.
// A foreign page, or a frame inside one, is refused without a question.
class PagePermissions : public QObject
{
    Q_OBJECT
public:
    PagePermissions(QWebEnginePage* pPage, const ClientHandler* pHandler);
    ~PagePermissions() override;

    // The feature in the user's words, as the question names it.
    static QString FeatureText(QWebEnginePage::Feature feature);

private:
    using Request = std::pair<QUrl, QWebEnginePage::Feature>;

    void OnRequested(const QUrl& origin, QWebEnginePage::Feature feature);
    void OnCanceled(const QUrl& origin, QWebEnginePage::Feature feature);
    bool IsTrusted(const QUrl& origin) const;
    void Ask(const Request& request);
    void Answer(const Request& request, bool bGrant);

    // The answer kept for an origin and feature: "allow", "deny" or empty.
    QString StoredAnswer(const Request& request) const;
    void StoreAnswer(const Request& request, bool bGrant);
    static QString SectionOf(QWebEnginePage::Feature feature);
    static QString EntryOf(const QUrl& origin);

    QWebEnginePage* m_pPage;
    const ClientHandler* m_pHandler;
    // The open question of each request (one for any number of the same).
    std::map<Request, QPointer<QMessageBox>> m_questions;
};
