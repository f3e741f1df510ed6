#include "web/PageContextMenu.h"

#include "app/Strings.h"
#include "platform/Shell.h"
#include "web/SpellCheck.h"

#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

bool IsWebAddress(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

PageContextMenu::PageContextMenu(QWebEnginePage* page, const QWebEngineContextMenuRequest& request,
                                 QWidget* parent)
    : QMenu(parent)
    , m_page(page)
{
    setObjectName(QStringLiteral("pageContextMenu"));
    setAttribute(Qt::WA_DeleteOnClose);
    AddSpelling(request);
    AddLink(request);
    AddImage(request);
    AddEditing(request);
}

void PageContextMenu::AddSpelling(const QWebEngineContextMenuRequest& request)
{
    const QString word = request.misspelledWord();
    if (word.isEmpty())
        return;
    const QStringList suggestions = request.spellCheckerSuggestions();
    for (const QString& given : suggestions) {
        // The Korean dictionary builds its words from jamo, and its
        // suggestions come with syllables left in pieces (되 + ᆻ for 됐):
        // shown and written as one syllable each, as typed text is.
        const QString suggestion = given.normalized(QString::NormalizationForm_C);
        connect(addAction(suggestion), &QAction::triggered, m_page,
                [page = m_page, suggestion] { page->replaceMisspelledWord(suggestion); });
    }
    if (suggestions.isEmpty())
        addAction(Strings::ContextNoSuggestions())->setEnabled(false);
    connect(addAction(Strings::ContextAddToDictionary()), &QAction::triggered, m_page,
            [page = m_page, word] { SpellCheck::AddWord(page->profile(), word); });
    addSeparator();
}

void PageContextMenu::AddLink(const QWebEngineContextMenuRequest& request)
{
    const QUrl link = request.linkUrl();
    if (!link.isValid())
        return;
    AddEngineAction(Strings::ContextCopyLink(), QWebEnginePage::CopyLinkToClipboard, true);
    // Through the program's one way to the user's browser, which takes web
    // addresses only; a link to anything else is not offered.
    QAction* open = addAction(Strings::OpenInBrowser());
    open->setEnabled(IsWebAddress(link));
    connect(open, &QAction::triggered, this, [link] { Shell::OpenWebAddress(link.toString()); });
    addSeparator();
}

void PageContextMenu::AddImage(const QWebEngineContextMenuRequest& request)
{
    if (request.mediaType() != QWebEngineContextMenuRequest::MediaTypeImage)
        return;
    const bool loaded = !request.mediaFlags().testFlag(QWebEngineContextMenuRequest::MediaInError);
    AddEngineAction(Strings::ContextCopyImage(), QWebEnginePage::CopyImageToClipboard, loaded);
    // A download like any other of the page: its name and folder follow
    // the download rules.
    AddEngineAction(Strings::ContextSaveImage(), QWebEnginePage::DownloadImageToDisk, loaded);
    addSeparator();
}

void PageContextMenu::AddEditing(const QWebEngineContextMenuRequest& request)
{
    const auto flags = request.editFlags();
    AddEngineAction(Strings::ContextCut(), QWebEnginePage::Cut,
                    flags.testFlag(QWebEngineContextMenuRequest::CanCut));
    AddEngineAction(Strings::ContextCopy(), QWebEnginePage::Copy,
                    flags.testFlag(QWebEngineContextMenuRequest::CanCopy));
    AddEngineAction(Strings::ContextPaste(), QWebEnginePage::Paste,
                    flags.testFlag(QWebEngineContextMenuRequest::CanPaste));
    AddEngineAction(Strings::ContextSelectAll(), QWebEnginePage::SelectAll,
                    flags.testFlag(QWebEngineContextMenuRequest::CanSelectAll));
}

void PageContextMenu::AddEngineAction(const QString& text, QWebEnginePage::WebAction action, bool enabled)
{
    QAction* entry = addAction(text);
    entry->setEnabled(enabled);
    connect(entry, &QAction::triggered, m_page,
            [page = m_page, action] { page->triggerAction(action); });
}
