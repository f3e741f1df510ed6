// The rules behind a window's notice: which engine failures are told in
// which words, how long the window waits before each attempt, and which
// ends of a page process are ones that a reload can mend.

#include "web/PageRecovery.h"

#include <QTest>

using Failure = PageRecovery::Failure;
Q_DECLARE_METATYPE(Failure)
using Status = QWebEnginePage::RenderProcessTerminationStatus;

class PageRecoveryRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failureOf_data()
    {
        QTest::addColumn<QWebEngineLoadingInfo::ErrorDomain>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<Failure>("failure");
        using D = QWebEngineLoadingInfo;
        QTest::newRow("refused") << D::ConnectionErrorDomain << -102 << Failure::Refused;
        QTest::newRow("name not resolved") << D::DnsErrorDomain << -105 << Failure::NameNotResolved;
        QTest::newRow("other dns failure") << D::DnsErrorDomain << -800 << Failure::NameNotResolved;
        QTest::newRow("offline") << D::ConnectionErrorDomain << -106 << Failure::Offline;
        QTest::newRow("unreachable") << D::ConnectionErrorDomain << -109 << Failure::Unreachable;
        QTest::newRow("timed out") << D::ConnectionErrorDomain << -118 << Failure::TimedOut;
        QTest::newRow("tls handshake") << D::ConnectionErrorDomain << -107 << Failure::Tls;
        QTest::newRow("certificate") << D::CertificateErrorDomain << -202 << Failure::Tls;
        QTest::newRow("certificate number elsewhere") << D::InternalErrorDomain << -201 << Failure::Tls;
        QTest::newRow("connection reset") << D::ConnectionErrorDomain << -101 << Failure::Other;
        // Not failures: the server's own error page, a load that was replaced.
        QTest::newRow("http 404") << D::HttpStatusCodeDomain << 404 << Failure::None;
        QTest::newRow("http 500") << D::HttpStatusCodeDomain << 500 << Failure::None;
        QTest::newRow("aborted") << D::InternalErrorDomain << -3 << Failure::None;
        QTest::newRow("no error") << D::NoErrorDomain << 0 << Failure::None;
    }

    void failureOf()
    {
        QFETCH(QWebEngineLoadingInfo::ErrorDomain, domain);
        QFETCH(int, code);
        QTEST(PageRecovery::FailureOf(domain, code), "failure");
    }

    // Each failure names the host, except being offline, which is no host's.
    void describeNamesTheHost()
    {
        for (Failure failure : {Failure::Refused, Failure::NameNotResolved, Failure::Unreachable,
                                Failure::TimedOut, Failure::Tls, Failure::Other, Failure::RendererGone}) {
            const QString strText = PageRecovery::Describe(failure, QStringLiteral("svc.example"));
            QVERIFY2(strText.startsWith(QStringLiteral("svc.example ")), qPrintable(strText));
        }
        QVERIFY(!PageRecovery::Describe(Failure::Offline, QStringLiteral("svc.example")).contains(QStringLiteral("svc")));
        QVERIFY(PageRecovery::Describe(Failure::Refused, QStringLiteral("h"))
                != PageRecovery::Describe(Failure::Unreachable, QStringLiteral("h")));
    }

    void retryDelay_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("first") << 0 << 2000;
        QTest::newRow("second") << 1 << 4000;
        QTest::newRow("third") << 2 << 8000;
        QTest::newRow("fifth") << 4 << 32000;
        QTest::newRow("capped") << 5 << 60000;
        QTest::newRow("long outage does not overflow") << 5000 << 60000;
    }

    void retryDelay()
    {
        QFETCH(int, attempt);
        QTEST(PageRecovery::RetryDelayMs(attempt, Intervals::Recovery()), "delayMs");
    }

    void endOfRunningProcess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("running");
        QTest::newRow("ended, cause unknown") << int(QWebEnginePage::NormalTerminationStatus) << 0 << true;
        QTest::newRow("exited with an error") << int(QWebEnginePage::AbnormalTerminationStatus) << 1 << true;
        QTest::newRow("crashed") << int(QWebEnginePage::CrashedTerminationStatus) << 11 << true;
        QTest::newRow("killed") << int(QWebEnginePage::KilledTerminationStatus) << 9 << true;
        // Qt 6.8: a process that could not start is an abnormal end with
        // the launch-failure code; Qt 6.4 gives it a status of no name.
        QTest::newRow("could not start, Qt 6.8") << int(QWebEnginePage::AbnormalTerminationStatus) << 1002 << false;
        QTest::newRow("could not start, status of no name") << 6 << 1002 << false;
    }
    void endOfRunningProcess()
    {
        QFETCH(int, status);
        QFETCH(int, exitCode);
        QFETCH(bool, running);
        QCOMPARE(PageRecovery::IsEndOfRunningProcess(Status(status), exitCode), running);
    }
};

QTEST_APPLESS_MAIN(PageRecoveryRulesTest)
#include "PageRecoveryRulesTest.moc"
