// The menu of a page in the real engine, on a real page: what it lists on
// text, a link, an image and a misspelt word, and what its entries do (the
// clipboard, the user's browser, the download folder, the corrected word);
// the menu key and Shift+F10 open it too; and the spell check marks
// misspelt English and Korean words, with a missing dictionary logged.

#include "FixtureServer.h"
#include "HostWindow.h"
#include "LogRecorder.h"
#include "PageMenus.h"
#include "PageScript.h"
#include "TestMain.h"
#include "UrlCatcher.h"
#include "Wait.h"

#include "app/Strings.h"
#include "web/BrowserView.h"
#include "web/DownloadManager.h"
#include "web/SpellCheck.h"
#include "web/WebProfile.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <functional>

namespace {

// How long a right click or the menu key is given to bring its menu before
// it is sent again (a loaded machine takes seconds).
constexpr int kMenuWaitMs = 8000;

const QString kPage = QStringLiteral("context-menu.html");

void CloseMenus()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(pWidget) && pWidget->isVisible())
            pWidget->close();
    }
}

// Asks for the page's menu (a right click, the menu key) until one shows,
// and returns it; null when none came. Asked again only when no menu came
// for a long while: the engine's answer to a request repeated too soon
// comes after the first one's, and its menu takes the place of the one the
// test holds (and deletes it) or opens in the next step.
QMenu* MenuAfter(const std::function<void()>& ask)
{
    WaitFor(
        [&] {
            CloseMenus();
            ask();
            return WaitFor([] { return ShownPageMenu() != nullptr; }, kMenuWaitMs);
        },
        3 * kMenuWaitMs, 1);
    return ShownPageMenu();
}

// The menu's entries in order, "-" for a separator and a greyed entry in
// brackets.
QStringList Entries(const QMenu* pMenu)
{
    QStringList entries;
    for (const QAction* pAction : pMenu->actions()) {
        if (pAction->isSeparator())
            entries.append(QStringLiteral("-"));
        else
            entries.append(pAction->isEnabled() ? pAction->text() : QLatin1Char('[') + pAction->text() + QLatin1Char(']'));
    }
    return entries;
}

QAction* EntryNamed(const QMenu* pMenu, const QString& strText)
{
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->text() == strText)
            return pAction;
    }
    return nullptr;
}

// Chooses the entry, as a click on it would; false when there is none.
bool Choose(const QMenu* pMenu, const QString& strText)
{
    QAction* pAction = EntryNamed(pMenu, strText);
    if (!pAction)
        return false;
    pAction->trigger();
    return true;
}

QStringList Editing(bool bCut, bool bCopy, bool bPaste, bool bSelectAll)
{
    const auto entry = [](bool bEnabled, const QString& strText) {
        return bEnabled ? strText : QLatin1Char('[') + strText + QLatin1Char(']');
    };
    return {entry(bCut, Strings::ContextCut()), entry(bCopy, Strings::ContextCopy()),
            entry(bPaste, Strings::ContextPaste()), entry(bSelectAll, Strings::ContextSelectAll())};
}

} // namespace

class ContextMenuTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    std::unique_ptr<HostWindow> m_host;
    UrlCatcher m_browser;
    QString m_downloads;
    std::unique_ptr<LogRecorder> m_log;

    BrowserView* Open()
    {
        m_host = std::make_unique<HostWindow>();
        m_host->resize(800, 600);
        m_host->show();
        BrowserView* pBrowser = m_host->Open(*theApp().Web(), m_server.BaseUrl() + kPage);
        if (!pBrowser || !WaitFor([&] { return !pBrowser->IsLoading() && pBrowser->focusProxy(); }, 15000))
            return nullptr;
        return pBrowser;
    }

    static QPoint PointOf(BrowserView* pBrowser, const QString& strId)
    {
        const QVariantList point =
            RunAndWait(pBrowser->page(), QStringLiteral("pointOf('%1')").arg(strId)).toList();
        return point.size() == 2 ? QPoint(point[0].toInt(), point[1].toInt()) : QPoint(-1, -1);
    }

    // Right-clicks the element and waits for the program's menu. A page
    // just shown may not take input yet, so the click is repeated until a
    // menu comes (the page counts the clicks that reached it).
    static QMenu* MenuOn(BrowserView* pBrowser, const QString& strId)
    {
        const QPoint at = PointOf(pBrowser, strId);
        return MenuAfter([&] { QTest::mouseClick(pBrowser->focusProxy(), Qt::RightButton, {}, at); });
    }

    // Puts word into the text field and waits until the spell check has
    // marked it: until a right click on it names it misspelt. The menu of
    // that click is left open; null when the word was never marked.
    static QMenu* MenuOnMisspelt(BrowserView* pBrowser, const QString& strId, const QString& strWord)
    {
        RunAndWait(pBrowser->page(), QStringLiteral("var a = document.getElementById('%1'); a.focus(); "
                                                    "a.value = '%2'; a.setSelectionRange(0, 0)")
                                         .arg(strId, strWord));
        // The engine checks a field's words once the user has typed in it.
        QTest::keyClick(pBrowser->focusProxy(), Qt::Key_End);
        QTest::keyClick(pBrowser->focusProxy(), Qt::Key_Space);
        QMenu* pMenu = nullptr;
        WaitFor(
            [&] {
                pMenu = MenuOn(pBrowser, strId);
                const QWebEngineContextMenuRequest* pRequest = pBrowser->lastContextMenuRequest();
                return pMenu && pRequest && pRequest->misspelledWord() == strWord;
            },
            15000, 200);
        return pMenu;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString strConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
        m_downloads = QDir::cleanPath(strConfig + QStringLiteral("/../받은 파일"));
        QVERIFY(QDir().mkpath(m_downloads));
        QVERIFY(QDir().mkpath(strConfig));
        QFile dirs(strConfig + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + m_downloads.toUtf8() + "\"\n");
        dirs.close();
        QCOMPARE(DownloadManager::Folder(), m_downloads);
        m_server.ServeTheProgram();
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "Open");
        m_log = std::make_unique<LogRecorder>("zintar.web");
    }

    void cleanup()
    {
        CloseMenus();
        m_host.reset();
        m_browser.m_urls.clear();
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        m_log.reset();
    }

    // What the menu lists for each kind of thing clicked: the program's
    // entries only, in order, greyed where they cannot act; never one of
    // the engine's that would take the window elsewhere.
    void entries_data()
    {
        QTest::addColumn<QString>("strId");
        QTest::addColumn<QString>("strBefore");
        QTest::addColumn<QStringList>("expected");
        const QStringList linkEntries{Strings::ContextCopyLink(), Strings::OpenInBrowser(), QStringLiteral("-")};
        QTest::newRow("text, nothing selected") << "text" << "" << Editing(false, false, false, true);
        QTest::newRow("selected text") << "text"
                                       << "getSelection().selectAllChildren(document.getElementById('text'))"
                                       << Editing(false, true, false, true);
        QTest::newRow("empty text field, clipboard full")
            << "other" << "document.getElementById('other').focus()" << Editing(false, false, true, false);
        // A word of the dictionary: the spell check may have marked a
        // made-up one by the time of the click, and its menu then starts
        // with the corrections.
        QTest::newRow("selected text in a field")
            << "other"
            << "var o = document.getElementById('other'); o.value = 'apple'; o.focus(); o.select()"
            << Editing(true, true, true, true);
        QTest::newRow("web link") << "web" << "" << linkEntries + Editing(false, false, false, true);
        QTest::newRow("mail link") << "mail" << ""
                                   << QStringList{Strings::ContextCopyLink(),
                                                  QLatin1Char('[') + Strings::OpenInBrowser() + QLatin1Char(']'),
                                                  QStringLiteral("-")}
                + Editing(false, false, false, true);
        QTest::newRow("image") << "picture" << ""
                               << QStringList{Strings::ContextCopyImage(), Strings::ContextSaveImage(),
                                              QStringLiteral("-")}
                + Editing(false, false, false, true);
    }
    void entries()
    {
        QFETCH(QString, strId);
        QFETCH(QString, strBefore);
        QFETCH(QStringList, expected);
        QGuiApplication::clipboard()->setText(QStringLiteral("붙여넣을 글"));
        BrowserView* pBrowser = Open();
        QVERIFY(pBrowser);
        if (!strBefore.isEmpty())
            RunAndWait(pBrowser->page(), strBefore);
        QMenu* pMenu = MenuOn(pBrowser, strId);
        QVERIFY(pMenu);
        QCOMPARE(Entries(pMenu), expected);
        for (const QWebEnginePage::WebAction action :
             {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload, QWebEnginePage::ViewSource,
              QWebEnginePage::InspectElement, QWebEnginePage::SavePage, QWebEnginePage::OpenLinkInThisWindow,
              QWebEnginePage::OpenLinkInNewWindow}) {
            const QString strEngine = pBrowser->page()->action(action)->text();
            QVERIFY2(!EntryNamed(pMenu, strEngine), qPrintable(strEngine));
        }
        // The page saw the click as well, and could have handled it.
        QVERIFY(RunAndWait(pBrowser->page(), QStringLiteral("window.rightClicks")).toInt() >= 1);
    }

    // The editing entries act on the page: copy, cut, paste, select all.
    void editing()
    {
        QClipboard* pClipboard = QGuiApplication::clipboard();
        BrowserView* pBrowser = Open();
        QVERIFY(pBrowser);
        RunAndWait(pBrowser->page(), QStringLiteral("getSelection().selectAllChildren(document.getElementById('text'))"));
        QMenu* pMenu = MenuOn(pBrowser, QStringLiteral("text"));
        QVERIFY(pMenu);
        QVERIFY(Choose(pMenu, Strings::ContextCopy()));
        ZTRY_COMPARE(pClipboard->text(), QStringLiteral("복사할 글입니다"));

        pMenu = MenuOn(pBrowser, QStringLiteral("other"));
        QVERIFY(pMenu);
        QVERIFY(Choose(pMenu, Strings::ContextPaste()));
        ZTRY_COMPARE(RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('other').value")),
                     QVariant(QStringLiteral("복사할 글입니다")));

        pMenu = MenuOn(pBrowser, QStringLiteral("other"));
        QVERIFY(pMenu);
        QVERIFY(Choose(pMenu, Strings::ContextSelectAll()));
        ZTRY_COMPARE(RunAndWait(pBrowser->page(), QStringLiteral("var o = document.getElementById('other'); "
                                                                 "o.selectionEnd - o.selectionStart")),
                     QVariant(8));
        pClipboard->setText(QStringLiteral("other"));
        pMenu = MenuOn(pBrowser, QStringLiteral("other"));
        QVERIFY(pMenu);
        QVERIFY(Choose(pMenu, Strings::ContextCut()));
        ZTRY_COMPARE(pClipboard->text(), QStringLiteral("복사할 글입니다"));
        ZTRY_COMPARE(RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('other').value")),
                     QVariant(QString()));
    }

    // A link's address goes to the clipboard, or to the user's browser.
    void link()
    {
        const QString strLink = QStringLiteral("https://zintar.example/news?id=7");
        BrowserView* pBrowser = Open();
        QVERIFY(pBrowser);
        QMenu* pMenu = MenuOn(pBrowser, QStringLiteral("web"));
        QVERIFY(pMenu);
        QVERIFY(Choose(pMenu, Strings::ContextCopyLink()));
        ZTRY_COMPARE(QGuiApplication::clipboard()->text(), strLink);

        pMenu = MenuOn(pBrowser, QStringLiteral("web"));
        QVERIFY(pMenu);
        QVERIFY(Choose(pMenu, Strings::OpenInBrowser()));
        ZTRY_COMPARE(m_browser.m_urls, QList<QUrl>{QUrl(strLink)});
        // The window stays where it is.
        QCOMPARE(pBrowser->url().toString(), m_server.BaseUrl() + kPage);
    }

    // An image goes to the clipboard, or is saved by the download rules:
    // from a page of the service, into the download folder under its name.
    void image()
    {
        QFile fixture(qEnvironmentVariable("ZINTAR_FIXTURES") + QStringLiteral("/pages/pixel.png"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray png = fixture.readAll();
        QGuiApplication::clipboard()->clear();
        BrowserView* pBrowser = Open();
        QVERIFY(pBrowser);
        QMenu* pMenu = MenuOn(pBrowser, QStringLiteral("picture"));
        QVERIFY(pMenu);
        QVERIFY(Choose(pMenu, Strings::ContextCopyImage()));
        ZTRY_COMPARE(QGuiApplication::clipboard()->image().size(), QSize(40, 40));
        QCOMPARE(QGuiApplication::clipboard()->image().pixelColor(20, 20).name(), QStringLiteral("#2060c0"));

        QSignalSpy completed(theApp().Web()->Downloads(), &DownloadManager::Completed);
        pMenu = MenuOn(pBrowser, QStringLiteral("picture"));
        QVERIFY(pMenu);
        QVERIFY(Choose(pMenu, Strings::ContextSaveImage()));
        ZTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
        const QString strSaved = m_downloads + QStringLiteral("/pixel.png");
        QCOMPARE(completed.first().first().toString(), strSaved);
        QFile saved(strSaved);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), png);
    }

    // The menu key and Shift+F10 open the menu of the focused field.
    void keyboard_data()
    {
        QTest::addColumn<int>("nKey");
        QTest::addColumn<int>("nModifiers");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void keyboard()
    {
        QFETCH(int, nKey);
        QFETCH(int, nModifiers);
        QGuiApplication::clipboard()->setText(QStringLiteral("붙여넣을 글"));
        BrowserView* pBrowser = Open();
        QVERIFY(pBrowser);
        RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('other').focus()"));
        QVERIFY(MenuAfter(
            [&] { QTest::keyClick(pBrowser->focusProxy(), Qt::Key(nKey), Qt::KeyboardModifiers(nModifiers)); }));
        QCOMPARE(Entries(ShownPageMenu()), Editing(false, false, true, false));
    }

    // A misspelt word is marked in either language; the menu offers the
    // dictionary's corrections first, and one of them replaces the word.
    void misspeltWord_data()
    {
        QTest::addColumn<QString>("strWord");
        QTest::addColumn<QString>("strCorrection");
        QTest::newRow("English") << "recieve" << "receive";
        QTest::newRow("Korean") << "됬다" << "됐다";
    }
    void misspeltWord()
    {
        QFETCH(QString, strWord);
        QFETCH(QString, strCorrection);
        BrowserView* pBrowser = Open();
        QVERIFY(pBrowser);
        QMenu* pMenu = MenuOnMisspelt(pBrowser, QStringLiteral("area"), strWord);
        QVERIFY2(pMenu, qPrintable(QStringLiteral("'%1' was not marked misspelt").arg(strWord)));
        const QStringList suggestions = pBrowser->lastContextMenuRequest()->spellCheckerSuggestions();
        QStringList shown;
        for (const QString& strSuggestion : suggestions)
            shown.append(strSuggestion.normalized(QString::NormalizationForm_C));
        QVERIFY2(shown.contains(strCorrection), qPrintable(shown.join(QLatin1Char(' '))));
        const QStringList first = shown + QStringList{Strings::ContextAddToDictionary(), QStringLiteral("-")};
        QCOMPARE(Entries(pMenu).mid(0, first.size()), first);
        const QString strBefore =
            RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('area').value")).toString();
        // The field was read in an event loop, where a late answer to an
        // earlier click may have put its own menu in this one's place.
        pMenu = ShownPageMenu();
        QVERIFY(pMenu);
        QCOMPARE(Entries(pMenu).mid(0, first.size()), first);
        QVERIFY(Choose(pMenu, strCorrection));
        ZTRY_COMPARE(RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('area').value")),
                     QVariant(QString(strBefore).replace(strWord, strCorrection)));
    }

    // A word added to the dictionary is right for the engine from its next
    // start: a profile that starts with the list the menu wrote takes it,
    // and still marks another misspelt word.
    void addedWordIsTakenByTheEngine()
    {
        const QString strWord = QStringLiteral("zintarish");
        BrowserView* pBrowser = Open();
        QVERIFY(pBrowser);
        QMenu* pMenu = MenuOnMisspelt(pBrowser, QStringLiteral("area"), strWord);
        QVERIFY(pMenu);
        QVERIFY(Choose(pMenu, Strings::ContextAddToDictionary()));
        const QString strList = theApp().Web()->Profile()->persistentStoragePath()
            + QStringLiteral("/Custom Dictionary.txt");
        ZTRY_VERIFY(QFile::exists(strList));

        // Not a QTemporaryDir: the engine leaves files there that only the
        // test's own folder removes.
        const QDir storage(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/words-profile"));
        QVERIFY(QDir().mkpath(storage.path()));
        QVERIFY(QFile::copy(strList, storage.filePath(QStringLiteral("Custom Dictionary.txt"))));
        QWebEngineProfile profile(QStringLiteral("ContextMenuTestWords"));
        profile.setPersistentStoragePath(storage.path());
        profile.setCachePath(storage.filePath(QStringLiteral("cache")));
        profile.setSpellCheckLanguages({QStringLiteral("en-US")});
        profile.setSpellCheckEnabled(true);
        QWebEngineView view;
        view.setPage(new QWebEnginePage(&profile, &view));
        view.setContextMenuPolicy(Qt::CustomContextMenu);
        view.resize(800, 600);
        view.show();
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        view.load(QUrl(m_server.BaseUrl() + kPage));
        ZTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 15000);
        ZTRY_VERIFY(view.focusProxy());
        // The added word, then another misspelt one: the engine checks the
        // field's words together.
        RunAndWait(view.page(), QStringLiteral("var a = document.getElementById('area'); a.focus(); "
                                               "a.value = '%1 recieve'; a.setSelectionRange(0, 0)")
                                    .arg(strWord));
        QTest::keyClick(view.focusProxy(), Qt::Key_End);
        QTest::keyClick(view.focusProxy(), Qt::Key_Space);
        QSignalSpy asked(&view, &QWidget::customContextMenuRequested);
        const auto misspeltAt = [&](const QString& strBefore) {
            const QVariantList point =
                RunAndWait(view.page(), QStringLiteral("pointInField('area', '%1')").arg(strBefore)).toList();
            asked.clear();
            QTest::mouseClick(view.focusProxy(), Qt::RightButton, {},
                              QPoint(point.value(0).toInt(), point.value(1).toInt()));
            return WaitFor([&] { return !asked.isEmpty(); }, 5000) ? view.lastContextMenuRequest()->misspelledWord()
                                                                   : QStringLiteral("<no menu>");
        };
        const QString strBeforeOther = strWord + QLatin1Char(' ');
        WaitFor([&] { return misspeltAt(strBeforeOther) == QLatin1String("recieve"); }, 15000, 200);
        QCOMPARE(misspeltAt(strBeforeOther), QStringLiteral("recieve"));
        QCOMPARE(misspeltAt(QString()), QString());
    }

    // A language without a dictionary is logged, once, and the others are
    // checked all the same.
    void missingDictionary()
    {
        const QString strFolder = SpellCheck::DictionaryFolder();
        QVERIFY(QFile::exists(strFolder + QStringLiteral("/en-US.bdic")));
        m_log->Clear();
        theApp().SetWebProfile(std::make_unique<WebProfile>(
            QStringList{}, &theApp().Profile(), &theApp().Context().Windows(), theApp().Context().Timings(),
            QStringList{QStringLiteral("xx-XX"), QStringLiteral("en-US")}));
        m_server.ServeTheProgram();
        QCOMPARE(theApp().Web()->Profile()->spellCheckLanguages(), QStringList{QStringLiteral("en-US")});
        // (The old profile going may be logged too, by its stores.)
        const auto dictionaryWarnings = [this] {
            return m_log->m_warnings.filter(QStringLiteral("spell-check dictionary"));
        };
        QCOMPARE(dictionaryWarnings().size(), 1);
        QVERIFY2(dictionaryWarnings().first().contains(QLatin1String("xx-XX")), qPrintable(dictionaryWarnings().first()));
        BrowserView* pBrowser = Open();
        QVERIFY(pBrowser);
        QVERIFY(MenuOnMisspelt(pBrowser, QStringLiteral("area"), QStringLiteral("recieve")));
        QCOMPARE(dictionaryWarnings().size(), 1);
    }
};

ZINTAR_TEST_MAIN(ContextMenuTest)
#include "ContextMenuTest.moc"
