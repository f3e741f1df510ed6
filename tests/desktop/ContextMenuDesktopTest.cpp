// The menu of a page in a frame of the service under a real window manager,
// opened and used with the X server's own pointer and keys: on a link, and
// on a misspelt word whose correction is clicked in the menu. The session
// folder keeps a screenshot of each menu.

#include "FixtureServer.h"
#include "PageMenus.h"
#include "PageScript.h"
#include "TestMain.h"
#include "Wait.h"
#include "X11Tools.h"

#include "app/Strings.h"
#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "packet/Packet.h"
#include "web/BrowserView.h"

#include <QMenu>
#include <QWebEngineContextMenuRequest>

#include <functional>

using namespace X11Tools;

namespace {

QStringList Texts(const QMenu* pMenu)
{
    QStringList texts;
    for (const QAction* pAction : pMenu->actions())
        texts.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    return texts;
}

void Xdotool(const QStringList& arguments)
{
    Run(QStringLiteral("xdotool"), arguments);
}

void ClickAt(const QPoint& at, int nButton)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    Xdotool({QStringLiteral("click"), QString::number(nButton)});
}

} // namespace

class ContextMenuDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    QPointer<PageWindow> m_frame;

    BrowserView* Browser() const { return m_frame->View()->Browser(); }

    // Where an element of the page is on the screen.
    QPoint ScreenPoint(const QString& strScript) const
    {
        const QVariantList point = RunAndWait(Browser()->page(), strScript).toList();
        return Browser()->mapToGlobal(QPoint(point.value(0).toInt(), point.value(1).toInt()));
    }

    // Right-clicks there with the X pointer until the program's menu shows
    // what is wanted: a page just shown may not take input yet, and the
    // window manager may still be placing the window.
    QMenu* RightClickUntilMenu(const QString& strWhere, const std::function<bool()>& wanted) const
    {
        WaitFor(
            [&] {
                if (QMenu* pMenu = ShownPageMenu())
                    pMenu->close();
                ClickAt(ScreenPoint(strWhere), 3);
                return WaitFor([] { return ShownPageMenu() != nullptr; }, 2000) && wanted();
            },
            20000, 1);
        return ShownPageMenu();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.ServeTheProgram();
    }

    void init()
    {
        m_frame = new PageWindow(theApp().Context());
        m_frame->CreateFromPacket(Packet(QStringLiteral(
            "<PKT><TP>3</TP><DLGTIT>menus</DLGTIT><URL>context-menu.html</URL><XX>40</XX><YY>20</YY></PKT>")));
        m_frame->show();
        QVERIFY(WaitFor([&] { return Browser() && !Browser()->IsLoading(); }, 15000));
        QVERIFY(WaitFor([&] { return !VisibleWindows(QCoreApplication::applicationPid(), QStringLiteral("^menus$")).isEmpty(); },
                        10000));
        const quint64 nWindow = VisibleWindows(QCoreApplication::applicationPid(), QStringLiteral("^menus$")).value(0);
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(nWindow)});
        QVERIFY(WaitFor([&] { return ActiveWindow() == nWindow; }, 5000));
        // On the screen once the page's picture is: its blue square shows.
        const QPoint square = ScreenPoint(QStringLiteral("pointOf('picture')"));
        QVERIFY(Poll([&] { return Screenshot(QStringLiteral("page")).pixelColor(square).name() == QLatin1String("#2060c0"); },
                     15000));
    }

    void cleanup()
    {
        if (QMenu* pMenu = ShownPageMenu())
            pMenu->close();
        DeleteAllPageWindows();
    }

    void onLink()
    {
        QMenu* pMenu = RightClickUntilMenu(QStringLiteral("pointOf('web')"), [this] {
            return Browser()->lastContextMenuRequest() && Browser()->lastContextMenuRequest()->linkUrl().isValid();
        });
        QVERIFY(pMenu);
        QCOMPARE(Texts(pMenu).mid(0, 2), (QStringList{Strings::ContextCopyLink(), Strings::OpenInBrowser()}));
        Screenshot(QStringLiteral("menu-on-link"));
    }

    void onMisspeltWord()
    {
        RunAndWait(Browser()->page(), QStringLiteral("var a = document.getElementById('area'); a.focus(); "
                                                     "a.value = 'recieve 됬다'"));
        const quint64 nWindow = VisibleWindows(QCoreApplication::applicationPid(), QStringLiteral("^menus$")).value(0);
        QVERIFY(nWindow);
        // Typed by the user, the field's words are checked.
        QVERIFY(PressKey(nWindow, QStringLiteral("End")));
        QVERIFY(PressKey(nWindow, QStringLiteral("space")));
        QMenu* pMenu = RightClickUntilMenu(QStringLiteral("pointInField('area', '')"), [this] {
            return Browser()->lastContextMenuRequest()
                && Browser()->lastContextMenuRequest()->misspelledWord() == QLatin1String("recieve");
        });
        QVERIFY(pMenu);
        QVERIFY2(Texts(pMenu).contains(QStringLiteral("receive")), qPrintable(Texts(pMenu).join(QLatin1Char(' '))));
        QVERIFY(Texts(pMenu).contains(Strings::ContextAddToDictionary()));
        Screenshot(QStringLiteral("menu-on-misspelt-word"));
        QAction* pReceive = nullptr;
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->text() == QLatin1String("receive"))
                pReceive = pAction;
        }
        QVERIFY(pReceive);
        ClickAt(pMenu->mapToGlobal(pMenu->actionGeometry(pReceive).center()), 1);
        ZTRY_COMPARE_WITH_TIMEOUT(
            RunAndWait(Browser()->page(), QStringLiteral("document.getElementById('area').value")).toString(),
            QStringLiteral("receive 됬다 "), 10000);
        ZTRY_VERIFY(!ShownPageMenu());

        // The Korean word, marked too.
        pMenu = RightClickUntilMenu(QStringLiteral("pointInField('area', 'receive ')"), [this] {
            return Browser()->lastContextMenuRequest()
                && Browser()->lastContextMenuRequest()->misspelledWord() == QStringLiteral("됬다");
        });
        QVERIFY(pMenu);
        QVERIFY2(Texts(pMenu).contains(QStringLiteral("됐다")), qPrintable(Texts(pMenu).join(QLatin1Char(' '))));
        Screenshot(QStringLiteral("menu-on-misspelt-korean-word"));
    }
};

ZINTAR_TEST_MAIN(ContextMenuDesktopTest)
#include "ContextMenuDesktopTest.moc"
