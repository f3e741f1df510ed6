#pragma once

#include <QMenu>
#include <QWebEnginePage>

class QWebEngineContextMenuRequest;

// The menu of a page, opened by a right click, the menu key or Shift+F10:
// of the engine's own actions only what a window of the service needs.
// On a misspelt word its corrections and 사전에 추가 come first; then, on a
// link, 링크 주소 복사 and 브라우저에서 열기 (the user's browser, for web
// addresses only); on an image, 이미지 복사 and 이미지 저장 (saved by the
// download rules); and always 잘라내기, 복사, 붙여넣기 and 모두 선택, greyed
// where they cannot act. Nothing in it takes the window elsewhere: no back,
// forward, reload, source or inspector.
class PageContextMenu : public QMenu
{
    Q_OBJECT
public:
    // The menu for what request describes, acting on page; it deletes
    // itself once closed.
    PageContextMenu(QWebEnginePage* page, const QWebEngineContextMenuRequest& request, QWidget* parent);

private:
    void AddSpelling(const QWebEngineContextMenuRequest& request);
    void AddLink(const QWebEngineContextMenuRequest& request);
    void AddImage(const QWebEngineContextMenuRequest& request);
    void AddEditing(const QWebEngineContextMenuRequest& request);
    // An entry that runs one of the engine's actions on the page.
    void AddEngineAction(const QString& text, QWebEnginePage::WebAction action, bool enabled);

    QWebEnginePage* const m_page;
};
