// Permission requests of real pages in the real engine: every one is
// answered. Notifications are granted to the service's pages; location and
// the microphone are asked about once per origin, and the answer is kept;
// foreign pages and pop-ups are refused without a question.

#include "FixtureServer.h"
#include "HostWindow.h"
#include "MessageBoxCatcher.h"
#include "PageScript.h"
#include "TestMain.h"
#include "Wait.h"

#include "web/WebProfile.h"
#include "web/BrowserView.h"

#include <QApplication>
#include <QSettings>

class PermissionTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    std::unique_ptr<HostWindow> m_host;

    QString Trusted() const { return m_server.BaseUrl() + QStringLiteral("browser-asks.html"); }
    QString Foreign() const { return QStringLiteral("http://localhost:%1/browser-asks.html").arg(m_server.Port()); }

    BrowserView* Open(const QString& strUrl)
    {
        m_host = std::make_unique<HostWindow>();
        // A page asks for its location only while it can be seen.
        m_host->show();
        BrowserView* pBrowser = m_host->Open(*theApp().Web(), strUrl);
        return pBrowser && WaitFor([&] { return !pBrowser->IsLoading(); }, 15000) ? pBrowser : nullptr;
    }

    // Starts a request in the page and waits (up to nMs) for the answer the page sees.
    static QString Ask(BrowserView* pBrowser, const QString& strName, int nMs = 5000)
    {
        RunAndWait(pBrowser->page(), QStringLiteral("ask('%1')").arg(strName));
        QString strAnswer;
        WaitFor([&] {
            strAnswer = RunAndWait(pBrowser->page(), QStringLiteral("window.answers['%1'] || ''").arg(strName)).toString();
            return !strAnswer.isEmpty();
        }, nMs);
        return strAnswer;
    }

    static QString Stored(const QString& strFeature, const QString& strOrigin)
    {
        QSettings settings(QStringLiteral("Zintar"), QStringLiteral("Zintar"));
        return settings.value(QStringLiteral("Permissions/%1/%2").arg(strFeature, QString::fromLatin1(QUrl::toPercentEncoding(strOrigin)))).toString();
    }

private Q_SLOTS:
    void initTestCase() { m_server.ServeTheProgram(); }
    void cleanup() { m_host.reset(); }

    void notifications_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("service page") << true << QStringLiteral("granted");
        QTest::newRow("foreign page") << false << QStringLiteral("denied");
    }
    // Granted or refused at once: no question either way.
    void notifications()
    {
        QFETCH(bool, trusted);
        QFETCH(QString, expected);
        MessageBoxCatcher catcher(QMessageBox::Yes);
        BrowserView* pBrowser = Open(trusted ? Trusted() : Foreign());
        QVERIFY(pBrowser);
        QCOMPARE(Ask(pBrowser, QStringLiteral("askNotification"), 1000), expected);
        QCOMPARE(catcher.Texts(), QStringList{});
    }

    // A pop-up that a page of the service opens onto a foreign site is that
    // site's page.
    void foreignPopupRefused()
    {
        BrowserView* pBrowser = Open(Trusted());
        QVERIFY(pBrowser);
        RunAndWait(pBrowser->page(), QStringLiteral("window.open('%1'); true").arg(Foreign()));
        BrowserView* pPopup = nullptr;
        ZTRY_VERIFY([&] {
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                if (auto* p = qobject_cast<BrowserView*>(pWidget); p && p->url().toString() == Foreign() && !p->IsLoading())
                    pPopup = p;
            }
            return pPopup != nullptr;
        }());
        QCOMPARE(Ask(pPopup, QStringLiteral("askNotification"), 1000), QStringLiteral("denied"));
        QCOMPARE(Ask(pPopup, QStringLiteral("geolocation"), 1000), QStringLiteral("denied"));
        pPopup->close();
    }

    void foreignRefusedWithoutQuestion_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("location") << QStringLiteral("geolocation");
        QTest::newRow("microphone") << QStringLiteral("microphone");
    }
    void foreignRefusedWithoutQuestion()
    {
        QFETCH(QString, request);
        MessageBoxCatcher catcher(QMessageBox::Yes);
        BrowserView* pBrowser = Open(Foreign());
        QVERIFY(pBrowser);
        QCOMPARE(Ask(pBrowser, request, 1000), QStringLiteral("denied"));
        QCOMPARE(catcher.Texts(), QStringList{});
    }

    // A frame of the service inside a foreign page asks on that page's
    // behalf: refused without a question, though the frame's own origin is
    // trusted.
    void serviceFrameInForeignPageRefused()
    {
        MessageBoxCatcher catcher(QMessageBox::Yes);
        const QString strFrame = Trusted() + QStringLiteral("#ask=geolocation");
        BrowserView* pBrowser = Open(QStringLiteral("http://localhost:%1/framed-asks.html?src=%2")
                                           .arg(m_server.Port())
                                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(strFrame))));
        QVERIFY(pBrowser);
        QString strAnswer;
        ZTRY_VERIFY_WITH_TIMEOUT([&] {
            strAnswer = RunAndWait(pBrowser->page(), QStringLiteral("window.answers.geolocation || ''")).toString();
            return !strAnswer.isEmpty();
        }(), 5000);
        QCOMPARE(strAnswer, QStringLiteral("denied"));
        QCOMPARE(catcher.Texts(), QStringList{});
    }

    void trustedAskedOnce_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("expected");
        QTest::newRow("location allowed") << QStringLiteral("geolocation") << QStringLiteral("Geolocation")
                                          << QStringLiteral("위치 정보") << int(QMessageBox::Yes) << QStringLiteral("allowed");
        QTest::newRow("microphone refused") << QStringLiteral("microphone") << QStringLiteral("MediaAudioCapture")
                                            << QStringLiteral("마이크") << int(QMessageBox::No) << QStringLiteral("denied");
    }
    // The user is asked in Korean, naming the origin and the feature; the
    // answer reaches the page and is kept, so the next request of the same
    // origin is answered without a question.
    void trustedAskedOnce()
    {
        QFETCH(QString, request);
        QFETCH(QString, feature);
        QFETCH(QString, words);
        QFETCH(int, button);
        QFETCH(QString, expected);
        const QString strOrigin = m_server.BaseUrl().chopped(1);
        {
            MessageBoxCatcher catcher(static_cast<QMessageBox::StandardButton>(button));
            BrowserView* pBrowser = Open(Trusted());
            QVERIFY(pBrowser);
            QCOMPARE(Ask(pBrowser, request, 3000), expected);
            QCOMPARE(catcher.Texts().size(), 1);
            QVERIFY2(catcher.Texts().first().contains(strOrigin), qPrintable(catcher.Texts().first()));
            QVERIFY2(catcher.Texts().first().contains(words), qPrintable(catcher.Texts().first()));
            QCOMPARE(catcher.m_seen.first().strTitle, QStringLiteral("Zintar"));
            QCOMPARE(Stored(feature, strOrigin), button == QMessageBox::Yes ? QStringLiteral("allow") : QStringLiteral("deny"));
        }
        MessageBoxCatcher later(QMessageBox::Yes);
        BrowserView* pBrowser = Open(Trusted());
        QVERIFY(pBrowser);
        QCOMPARE(Ask(pBrowser, request, 1000), expected);
        QCOMPARE(later.Texts(), QStringList{});
    }

    // The program's own kept answers are the only ones: with an answer taken
    // out of the user's settings (or an origin taken off the trusted list),
    // the engine must not answer from a store of its own.
    // What the engine of Qt 6.4 refuses by itself, Qt 6.8 asks about; the
    // program refuses it on both, without a question, even to the service.
    void clipboardReadRefused()
    {
        MessageBoxCatcher catcher(QMessageBox::Yes);
        BrowserView* pBrowser = Open(Trusted());
        QVERIFY(pBrowser);
        QCOMPARE(Ask(pBrowser, QStringLiteral("clipboardRead"), 3000), QStringLiteral("denied"));
        QCOMPARE(catcher.Texts(), QStringList{});
    }

    void onlyTheProgramKeepsAnswers()
    {
        const QString strOrigin = m_server.BaseUrl().chopped(1);
        const QString strKey = QStringLiteral("Permissions/Geolocation/%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(strOrigin)));
        for (const auto& [button, expected] : {std::pair{QMessageBox::Yes, QStringLiteral("allowed")},
                                               std::pair{QMessageBox::No, QStringLiteral("denied")}}) {
            {
                QSettings settings(QStringLiteral("Zintar"), QStringLiteral("Zintar"));
                settings.remove(strKey);
                settings.sync();
            }
            MessageBoxCatcher catcher(button);
            BrowserView* pBrowser = Open(Trusted());
            QVERIFY(pBrowser);
            QCOMPARE(Ask(pBrowser, QStringLiteral("geolocation"), 3000), expected);
            QCOMPARE(catcher.Texts().size(), 1);
        }
    }
};

ZINTAR_TEST_MAIN(PermissionTest)
#include "PermissionTest.moc"
