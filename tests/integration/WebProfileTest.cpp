// What the web profile keeps on disk is there when the profile has gone:
// the engine writes its stores on threads of its own as it closes them, and
// the program's end waits for that.

#include "FixtureServer.h"
#include "TestMain.h"
#include "Wait.h"

#include "platform/OpenFiles.h"
#include "web/PageHandler.h"
#include "web/WebProfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>

class WebProfileTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;

    // Loads page in a page of the program's profile and waits for the page
    // to report the report path; returns that report's query.
    QString LoadAndReport(const QString& strPage, const QString& strReport)
    {
        const qsizetype nBefore = m_server.RequestsFor(strReport).size();
        QWebEnginePage page(theApp().Web()->Profile());
        page.load(QUrl(m_server.BaseUrl() + strPage));
        if (!WaitFor([&] { return m_server.RequestsFor(strReport).size() > nBefore; }, 15000))
            return QStringLiteral("<no report>");
        return m_server.RequestsFor(strReport).last().query;
    }

private Q_SLOTS:
    void initTestCase() { m_server.ServeTheProgram(); }

    // The files of this process that the helper lists are the ones open in
    // the folder, at any depth, and only while they are open.
    void openFilesAreListedWhileOpen()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
        QFile inner(dir.filePath(QStringLiteral("a/b/store")));
        QFile outside(dir.filePath(QStringLiteral("../") + QFileInfo(dir.path()).fileName() + QStringLiteral("-beside")));
        QVERIFY(inner.open(QIODevice::WriteOnly));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        QCOMPARE(OpenFiles::Under(dir.path()), QStringList{QFileInfo(inner).absoluteFilePath()});
        QCOMPARE(OpenFiles::Under(dir.path() + QStringLiteral("/a/")), QStringList{QFileInfo(inner).absoluteFilePath()});
        inner.close();
        QCOMPARE(OpenFiles::Under(dir.path()), QStringList());
        outside.remove();
    }

    // A cookie set just before the profile goes (a user who signs in and
    // quits at once) is on disk when the profile is gone, and a new profile
    // on the same folder has it.
    void storesAreWrittenWhenTheProfileGoes()
    {
        QCOMPARE(LoadAndReport(QStringLiteral("setcookie.html"), QStringLiteral("/report/cookie-set")),
                 QStringLiteral("cookie=zintar_session%3Dkept-42"));
        const QString strStorage = theApp().Web()->Profile()->persistentStoragePath();
        QVERIFY(!strStorage.isEmpty());

        theApp().SetWebProfile(nullptr);
        QCOMPARE(OpenFiles::Under(strStorage), QStringList());

        theApp().SetWebProfile(std::make_unique<WebProfile>(QStringList{}, &theApp().Profile(),
                                                            &theApp().Context().Windows(),
                                                            theApp().Context().Timings()));
        m_server.ServeTheProgram();
        QCOMPARE(theApp().Web()->Profile()->persistentStoragePath(), strStorage);
        QCOMPARE(LoadAndReport(QStringLiteral("index.html"), QStringLiteral("/report/loaded")),
                 QStringLiteral("cookie=zintar_session%3Dkept-42"));
    }
};

ZINTAR_TEST_MAIN(WebProfileTest)
#include "WebProfileTest.moc"
