// The tray icon in a real tray host (XEmbed): a click shows the hidden main
// window, the menu hides it or asks before ending the program, and a page's
// balloon shows its text.

#include "FixtureServer.h"
#include "MessageBoxCatcher.h"
#include "TestMain.h"
#include "Wait.h"
#include "X11Tools.h"

#include "app/AppSettings.h"
#include "browser/PageWindow.h"
#include "mainframe/AppShell.h"
#include "mainframe/TrayIcon.h"
#include "packet/Packet.h"
#include "web/WebProfile.h"
#include "web/PageHandler.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include <functional>

using namespace X11Tools;

namespace {

// Clicks the icon as a user would. A click that follows the one before on
// the icon within the double-click time would be the second of a double
// click, which opens no menu: it waits until it is a click of its own.
void ClickIcon(const char* button)
{
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() <= QApplication::doubleClickInterval())
        Pause(int(QApplication::doubleClickInterval() - sinceLast.elapsed()) + 50);
    const QPoint at = Main()->trayIcon()->Icon()->geometry().center();
    Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("click"), QLatin1String(button)});
    sinceLast.start();
}

QMenu* OpenMenu()
{
    for (int i = 0; i < 3; ++i) {
        ClickIcon("3");
        QMenu* pMenu = nullptr;
        WaitFor([&] {
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                if (auto* p = qobject_cast<QMenu*>(pWidget); p && p->isVisible())
                    pMenu = p;
            }
            return pMenu != nullptr;
        }, 3000);
        if (pMenu)
            return pMenu;
    }
    return nullptr;
}

// Clicks item nIndex of the tray menu as a user would, until acted says the
// program has acted on it. Right after it opens, the menu's X window can
// still be on its way to where Qt put it (seen on a loaded machine), and a
// click then misses the item: the menu closes, or stays, without acting.
// Both actions act within the click itself (the question is asked in it),
// so a click that hit is seen at once and is never repeated.
bool ClickMenuItem(int nIndex, const std::function<bool()>& acted)
{
    for (int nTry = 0; nTry < 3; ++nTry) {
        QMenu* pMenu = OpenMenu();
        if (!pMenu || nIndex >= pMenu->actions().size())
            return false;
        // Shown where it will stay: the X server has the window where Qt has it.
        Poll([&] { return pMenu->isVisible() && Geometry(pMenu->winId()) == pMenu->geometry(); }, 5000);
        const QPoint at = pMenu->mapToGlobal(pMenu->actionGeometry(pMenu->actions()[nIndex]).center());
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                        QStringLiteral("click"), QStringLiteral("1")});
        if (WaitFor(acted, 5000))
            return true;
        pMenu->hide();
        if (!WaitFor([&] { return !pMenu->isVisible(); }))
            return false;
    }
    return false;
}

// The index of the menu's item with this text; -1 when there is none.
int ItemIndex(QMenu* pMenu, const QString& strText)
{
    const QList<QAction*> actions = pMenu ? pMenu->actions() : QList<QAction*>();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->text() == strText)
            return int(i);
    }
    return -1;
}

} // namespace

class TrayDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        m_server.ServeTheProgram();
        theApp().CreateMainFrame();
        QVERIFY(WaitFor([] { return !Main()->Frames().empty(); }, 5000));
        // The icon sits in the tray host's panel.
        QVERIFY(WaitFor([] { return Main()->trayIcon()->Icon()->geometry().isValid(); }, 10000));
        const QRect icon = Main()->trayIcon()->Icon()->geometry();
        QVERIFY2(icon.y() >= WorkArea().y() + WorkArea().height(), "in the panel below the work area");
    }

    void clickShowsTheHiddenMainWindow()
    {
        PageWindow* pMain = Main()->GetMainBrowserFrame();
        pMain->hide();
        ZTRY_VERIFY(!pMain->isVisible());
        ClickIcon("1");
        ZTRY_VERIFY(pMain->isVisible());
        ZTRY_VERIFY(ActiveWindow() != 0 && PidOf(ActiveWindow()) == QCoreApplication::applicationPid());
    }

    void menuHides()
    {
        PageWindow* pMain = Main()->GetMainBrowserFrame();
        ZTRY_VERIFY(pMain->isVisible());
        QMenu* pMenu = OpenMenu();
        QVERIFY(pMenu);
        QStringList texts;
        for (const QAction* pAction : pMenu->actions()) {
            if (pAction->isVisible())
                texts.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("열기"), QStringLiteral("알림 멈춤"), QStringLiteral("숨기기"),
                                     QStringLiteral("-"), QStringLiteral("종료")}));
        pMenu->hide();
        ZTRY_VERIFY(!pMenu->isVisible());
        QVERIFY(ClickMenuItem(ItemIndex(pMenu, QStringLiteral("숨기기")), [&] { return !pMain->isVisible(); }));
        QVERIFY(Main()->trayIcon()->Icon()->isVisible());
    }

    // "종료", then No: the program keeps running, icon and all.
    void exitAsksFirst()
    {
        QPointer<AppShell> pMainFrame = Main();
        MessageBoxCatcher boxes(QMessageBox::No);
        QVERIFY(ClickMenuItem(ItemIndex(Main()->trayIcon()->Icon()->contextMenu(), QStringLiteral("종료")), [&] { return !boxes.Texts().isEmpty(); }));
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("Zintar를 종료하시겠습니까?")});
        Pause(300);
        QVERIFY(pMainFrame);
        QVERIFY(Main()->trayIcon()->Icon()->isVisible());
    }

    // A page's command 26 shows a balloon with its text and no title; with
    // no notification service in the session, in the tray's own bubble.
    void balloonShowsTheText()
    {
        Packet packet(QStringLiteral("<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>새 알림 abc</MSG></PKT>"));
        Main()->FromPage(packet, {Asker::MainPage, Main()->GetMainBrowserFrame(), false});
        QStringList texts;
        QVERIFY(WaitFor([&] {
            texts.clear();
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                if (pWidget->isVisible() && pWidget->inherits("QBalloonTip")) {
                    for (QLabel* pLabel : pWidget->findChildren<QLabel*>())
                        texts.append(pLabel->text());
                }
            }
            return texts.contains(QStringLiteral("새 알림 abc"));
        }, 5000));
        QCOMPARE(Main()->trayIcon()->Icon()->toolTip(), QStringLiteral("Zintar"));
    }
};

ZINTAR_TEST_MAIN(TrayDesktopTest)
#include "TrayDesktopTest.moc"
