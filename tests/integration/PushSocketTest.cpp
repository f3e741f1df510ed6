// The server session against real loopback TCP servers: the test's own push
// server, which writes exactly the bytes a case gives it, and the demo
// service's push server.

#include "CuttingCases.h"
#include "PushTestServer.h"
#include "TestMain.h"
#include "Wait.h"

#include "net/PushSocket.h"
#include "packet/Packet.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <functional>
#include <memory>

using CuttingCases::Bytes;

namespace {

QByteArray Wire(const QString& strText)
{
    return Packet(strText).ToUtf8();
}

// The main frame's place: records what the session tells.
class SessionWatch : public QObject
{
public:
    struct Delivery
    {
        QString text;
        qint64 nReadBytes = 0;  // what the session had read by then
        qint64 nAtMs = 0;
    };
    struct Loss
    {
        bool bWasConnected;
        QString strReason;
    };

    explicit SessionWatch(PushSocket* pSocket)
    {
        Watch(pSocket);
    }

    void Watch(PushSocket* pSocket)
    {
        connect(pSocket, &PushSocket::PacketReceived, this, [this, pSocket](const QString& strText) {
            deliveries.append({strText, pSocket->ReceivedBytes(), QDateTime::currentMSecsSinceEpoch()});
            // As the main frame's handler would, inside the delivery.
            if (onPacket)
                onPacket(strText);
        });
        connect(pSocket, &PushSocket::Connected, this, [this] { ++nConnected; });
        connect(pSocket, &PushSocket::Down, this,
                [this](bool bWasConnected, const QString& strReason) { losses.append({bWasConnected, strReason}); });
    }

    std::function<void(const QString&)> onPacket;
    QList<Delivery> deliveries;
    int nConnected = 0;
    QList<Loss> losses;

    QStringList Texts() const
    {
        QStringList texts;
        for (const Delivery& delivery : deliveries)
            texts.append(delivery.text);
        return texts;
    }
};

const QByteArray kGreetingPrefix = QByteArrayLiteral("<PKT><GBN>7501</GBN><ZINTARSEQ>");

QByteArray Greeting(int nSeq)
{
    return kGreetingPrefix + QByteArray::number(nSeq) + QByteArrayLiteral("</ZINTARSEQ></PKT>") + Bytes("\0\0");
}

// A line of the demo server's output, waited for.
bool WaitForLine(QProcess& process, QByteArray& output, const QByteArray& line, int nTimeoutMs = 10000)
{
    QDeadlineTimer deadline(nTimeoutMs);
    while (!output.split('\n').contains(line)) {
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return false;
        process.waitForReadyRead(50);
        output += process.readAllStandardOutput();
        QCoreApplication::processEvents();
    }
    return true;
}

} // namespace

// Runs a helper that checks with ZTRY_* and ends the test if it failed.
#define CHECKED(call)                      \
    do {                                   \
        call;                              \
        if (QTest::currentTestFailed())    \
            return;                        \
    } while (false)

class PushSocketTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PushTestServer> m_server;
    std::unique_ptr<PushSocket> m_socket;
    std::unique_ptr<SessionWatch> m_sink;
    // Bytes the test server has written on the session's connection.
    qint64 m_written = 0;

    // A session connected to the test server, past its greeting.
    void ConnectSession()
    {
        m_socket->ConnectServer(QStringLiteral("127.0.0.1"), m_server->Port());
        ZTRY_VERIFY_WITH_TIMEOUT(m_socket->IsConnected(), 5000);
        ZTRY_COMPARE_WITH_TIMEOUT(m_server->ConnectionCount(), 1, 5000);
        ZTRY_VERIFY_WITH_TIMEOUT(m_server->Received(0).startsWith(kGreetingPrefix), 5000);
    }

    // Writes bytes and waits until the session has read all of them.
    void WriteAndWaitForRead(const QByteArray& bytes, int nTimeoutMs = 5000)
    {
        m_written += bytes.size();
        m_server->Write(bytes);
        ZTRY_COMPARE_WITH_TIMEOUT(m_socket->ReceivedBytes(), m_written, nTimeoutMs);
    }

    // Starts the demo server on free ports; the push port, or 0.
    quint16 StartDemoServer(QProcess& process, QByteArray& output, const QStringList& extra)
    {
        process.start(qEnvironmentVariable("ZINTAR_DEMO_SERVER"),
                      QStringList{QStringLiteral("--http-port"), QStringLiteral("0"),
                                  QStringLiteral("--push-port"), QStringLiteral("0")} + extra);
        if (!process.waitForStarted(5000))
            return 0;
        QDeadlineTimer deadline(10000);
        static const QRegularExpression portLine(QStringLiteral("^push-port (\\d+)$"),
                                                 QRegularExpression::MultilineOption);
        QRegularExpressionMatch match;
        while (!(match = portLine.match(QString::fromUtf8(output))).hasMatch() && !deadline.hasExpired()) {
            process.waitForReadyRead(100);
            output += process.readAllStandardOutput();
        }
        return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
    }

    void StopDemoServer(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();  // SIGTERM to its PID
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<PushTestServer>();
        m_socket = std::make_unique<PushSocket>();
        m_sink = std::make_unique<SessionWatch>(m_socket.get());
        m_written = 0;
    }

    void cleanup()
    {
        m_socket.reset();
        m_sink.reset();
        m_server.reset();
    }

    // How the byte stream from the server is cut into packets, over a live
    // connection. Each chunk is written on its own and read by the session
    // before the next one goes; "delivered" lists the packets that must have
    // been told once each chunk has been read, all of them as soon as it was.
    void cutting_data() { CuttingCases::AddRows(); }

    void cutting()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QStringList>, delivered);
        CHECKED(ConnectSession());

        QStringList expected;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            const qsizetype nBefore = m_sink->deliveries.size();
            CHECKED(WriteAndWaitForRead(chunks[i]));
            expected += delivered[i];
            QCOMPARE(m_sink->Texts(), expected);
            // Told in the read that completed them, none left for later.
            for (qsizetype k = nBefore; k < m_sink->deliveries.size(); ++k)
                QCOMPARE(m_sink->deliveries[k].nReadBytes, m_written);
        }
        QVERIFY(m_socket->IsConnected());
    }

    void greetingOpensEveryConnection()
    {
        m_socket->SetServerSeq(4711);
        m_socket->ConnectServer(QStringLiteral("127.0.0.1"), m_server->Port());
        ZTRY_VERIFY_WITH_TIMEOUT(m_socket->IsConnected(), 5000);
        ZTRY_COMPARE_WITH_TIMEOUT(m_server->Received(0), Greeting(4711), 5000);

        // A new connection (by name this time) greets again, with the number
        // as it is now; the old connection is closed.
        m_socket->SetServerSeq(12);
        m_socket->ConnectServer(QStringLiteral("localhost"), m_server->Port());
        ZTRY_COMPARE_WITH_TIMEOUT(m_sink->nConnected, 2, 10000);
        ZTRY_COMPARE_WITH_TIMEOUT(m_server->Received(1), Greeting(12), 5000);
        ZTRY_VERIFY_WITH_TIMEOUT(!m_server->IsOpen(0), 5000);
        QCOMPARE(m_server->Received(0), Greeting(4711));
        // The old connection was left, not lost: nothing told of it.
        QCOMPARE(m_sink->losses.size(), 0);
        QCOMPARE(m_server->ConnectionCount(), 2);
    }

    void sentPacketsEndInTwoZeroBytes()
    {
        CHECKED(ConnectSession());
        const QString keepAlive = QStringLiteral("<PKT><GBN>900000</GBN></PKT>");
        const QString hangul = QStringLiteral("<PKT><GBN>9000</GBN><MSG>안녕</MSG></PKT>");
        QCOMPARE(m_socket->SendPacket(Packet(keepAlive)), int(keepAlive.size()) + 2);
        QCOMPARE(m_socket->SendPacket(Packet(hangul)), int(hangul.toUtf8().size()) + 2);
        const QByteArray expected = Greeting(0) + keepAlive.toUtf8() + Bytes("\0\0") + hangul.toUtf8()
            + Bytes("\0\0");
        ZTRY_COMPARE_WITH_TIMEOUT(m_server->Received(0), expected, 5000);
        QVERIFY(m_socket->IsConnected());
    }

    // A failed connection is told once, as a failed attempt, with the
    // reason in words, and leaves the session down; a name that cannot be
    // looked up is told as such.
    void connectFailures_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("reasons");  // any of these
        QTest::newRow("connection refused") << "127.0.0.1" << QStringList{"connection refused"};
        QTest::newRow("name not found") << "nonexistent.invalid" << QStringList{"host not found", "name lookup failed"};
    }

    void connectFailures()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, reasons);
        m_socket->ConnectServer(host, PushTestServer::UnusedPort());
        QVERIFY(m_socket->IsConnecting() || !m_sink->losses.isEmpty());
        // The resolver may take its time over a name; the wait is bounded.
        ZTRY_COMPARE_WITH_TIMEOUT(m_sink->losses.size(), 1, 15000);
        QCOMPARE(m_sink->losses.front().bWasConnected, false);
        QVERIFY2(reasons.contains(m_sink->losses.front().strReason), qPrintable(m_sink->losses.front().strReason));
        QCOMPARE(m_sink->nConnected, 0);
        QVERIFY(!m_socket->IsConnected());
        QVERIFY(!m_socket->IsConnecting());
        QCOMPARE(m_socket->SendPacket(Packet(QStringLiteral("<PKT></PKT>"))), -1);
    }

    // A server whose address takes no connection and refuses none (its
    // connections are dropped unanswered: here a listening socket whose
    // queue of connections waiting to be accepted is full) costs an attempt
    // the connect timeout, not the system's minute or more; the attempt is
    // told as timed out and leaves nothing behind.
    void unansweredConnectIsGivenUp()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        const auto closeListener = qScopeGuard([listener] { ::close(listener); });
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        QVERIFY(::listen(listener, 0) == 0);
        socklen_t nLength = sizeof address;
        QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &nLength) == 0);
        const quint16 nPort = ntohs(address.sin_port);
        // A queue of none holds one connection; it is never accepted.
        QTcpSocket filler;
        filler.connectToHost(QHostAddress::LocalHost, nPort);
        QVERIFY(filler.waitForConnected(5000));
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, nPort);

        constexpr int kTimeoutMs = 300;
        m_socket->SetConnectTimeout(kTimeoutMs);
        QElapsedTimer attempt;
        attempt.start();
        m_socket->ConnectServer(QStringLiteral("127.0.0.1"), nPort);
        ZTRY_COMPARE_WITH_TIMEOUT(m_sink->losses.size(), 1, 10000);
        // A coarse timer, as the program's are, may end up to 5% early.
        QVERIFY2(attempt.elapsed() >= kTimeoutMs * 9 / 10, qPrintable(QString::number(attempt.elapsed())));
        QCOMPARE(m_sink->losses.front().bWasConnected, false);
        QCOMPARE(m_sink->losses.front().strReason, QStringLiteral("timed out"));
        QVERIFY(!m_socket->IsConnecting());
        QVERIFY(!m_socket->IsConnected());
        // The address really took no connection meanwhile.
        QCOMPARE(probe.state(), QAbstractSocket::ConnectingState);
        QCOMPARE(m_sink->nConnected, 0);
    }

    void serverClosingEndsSession()
    {
        CHECKED(ConnectSession());
        // What the server sent right before closing still arrives.
        m_server->Write(Bytes("<PKT><A>last</A></PKT>\0"));
        m_server->CloseNewest();
        ZTRY_VERIFY_WITH_TIMEOUT(!m_socket->IsConnected(), 5000);
        QCOMPARE(m_sink->losses.size(), 1);
        QCOMPARE(m_sink->losses.front().bWasConnected, true);
        QCOMPARE(m_sink->losses.front().strReason, QStringLiteral("closed by the server"));
        QCOMPARE(m_sink->Texts(), QStringList{QStringLiteral("<PKT><A>last</A></PKT>")});
        QCOMPARE(m_socket->SendPacket(Packet(QStringLiteral("<PKT></PKT>"))), -1);

        // The main frame's reconnect works on the same object.
        m_socket->ConnectServer(QStringLiteral("127.0.0.1"), m_server->Port());
        ZTRY_VERIFY_WITH_TIMEOUT(m_socket->IsConnected(), 5000);
        ZTRY_COMPARE_WITH_TIMEOUT(m_server->Received(1), Greeting(0), 5000);
    }

    // Closed, or never connected, the session sends nothing, holds nothing
    // and tells nothing; it connects again on request.
    void closedSessionIsQuiet()
    {
        QCOMPARE(m_socket->SendPacket(Packet(QStringLiteral("<PKT></PKT>"))), -1);
        QVERIFY(!m_socket->IsConnecting());
        CHECKED(ConnectSession());
        m_server->Pause();
        QVERIFY(m_socket->SendPacket(Packet(QStringLiteral("<PKT><V>%1</V></PKT>").arg(QString(1 << 20, 'v')))) > 0);
        QVERIFY(m_socket->WaitingBytes() > 0);
        m_socket->Close();
        QVERIFY(!m_socket->IsConnected());
        QCOMPARE(m_socket->WaitingBytes(), 0);
        QCOMPARE(m_socket->SendPacket(Packet(QStringLiteral("<PKT></PKT>"))), -1);
        ZTRY_VERIFY_WITH_TIMEOUT(!m_server->IsOpen(0), 5000);
        QCOMPARE(m_sink->losses.size(), 0);

        m_socket->ConnectServer(QStringLiteral("127.0.0.1"), m_server->Port());
        ZTRY_COMPARE_WITH_TIMEOUT(m_server->Received(1), Greeting(0), 5000);
        QCOMPARE(m_sink->nConnected, 2);
    }

    // ConnectServer() answers at once: a name is being looked up when it
    // returns, an address connecting (or, on loopback, perhaps connected);
    // either way exactly one connection is made and told.
    void connectAnswersAtOnce_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("lookup");
        QTest::newRow("dotted address") << "127.0.0.1" << false;
        QTest::newRow("name") << "localhost" << true;
    }

    void connectAnswersAtOnce()
    {
        QFETCH(QString, host);
        QFETCH(bool, lookup);
        m_socket->ConnectServer(host, m_server->Port());
        if (lookup)
            QVERIFY(m_socket->IsConnecting() && !m_socket->IsConnected());
        else
            QVERIFY(m_socket->IsConnecting() || m_socket->IsConnected());
        ZTRY_COMPARE_WITH_TIMEOUT(m_sink->nConnected, 1, 10000);
        ZTRY_COMPARE_WITH_TIMEOUT(m_server->Received(0), Greeting(0), 5000);
        QCOMPARE(m_sink->nConnected, 1);
        QCOMPARE(m_server->ConnectionCount(), 1);
        QCOMPARE(m_sink->losses.size(), 0);
    }

    void closeCancelsPendingLookup()
    {
        m_socket->ConnectServer(QStringLiteral("localhost"), m_server->Port());
        QVERIFY(m_socket->IsConnecting());
        m_socket->Close();
        QVERIFY(!m_socket->IsConnecting());
        // Long enough for a lookup of localhost to have answered.
        Pause(500);
        QCOMPARE(m_sink->nConnected, 0);
        QCOMPARE(m_sink->losses.size(), 0);
        QCOMPARE(m_server->ConnectionCount(), 0);

        // Cancelled and started again at once: only the second one connects.
        m_socket->ConnectServer(QStringLiteral("localhost"), m_server->Port());
        m_socket->Close();
        m_socket->ConnectServer(QStringLiteral("localhost"), m_server->Port());
        ZTRY_COMPARE_WITH_TIMEOUT(m_sink->nConnected, 1, 10000);
        Pause(300);
        QCOMPARE(m_sink->nConnected, 1);
        QCOMPARE(m_sink->losses.size(), 0);
        QCOMPARE(m_server->ConnectionCount(), 1);
    }

    // Bytes held without a complete packet are capped: past the cap they are
    // dropped and the connection goes on; a big packet under the cap is whole.
    void bufferCap_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("delivered");
        const QByteArray good = Bytes("<PKT><GBN>1</GBN></PKT>\0");
        const QString goodText = QStringLiteral("<PKT><GBN>1</GBN></PKT>");
        // Opens like a packet and never ends: held up to the cap, then gone.
        const QByteArray endless = "<PKT><V>" + QByteArray(PushSocket::kMaxBuffered + 1000, 'x');
        QTest::newRow("past the cap") << endless + good << QStringList{goodText};
        const QByteArray value(3 * 1024 * 1024, 'y');
        QTest::newRow("big packet under the cap")
            << "<PKT><V>" + value + "</V></PKT>" + Bytes("\0") + good
            << QStringList{QStringLiteral("<PKT><V>") + QString::fromLatin1(value) + QStringLiteral("</V></PKT>"),
                           goodText};
    }

    void bufferCap()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, delivered);
        CHECKED(ConnectSession());
        CHECKED(WriteAndWaitForRead(bytes, 20000));
        QCOMPARE(m_sink->deliveries.size(), delivered.size());
        // Compared without printing megabytes on failure.
        for (qsizetype i = 0; i < delivered.size(); ++i)
            QVERIFY2(m_sink->deliveries[i].text == delivered[i],
                     qPrintable(QStringLiteral("packet %1: %2 characters, %3 expected")
                                    .arg(i).arg(m_sink->deliveries[i].text.size()).arg(delivered[i].size())));
        QVERIFY(m_socket->IsConnected());
        CHECKED(WriteAndWaitForRead(Bytes("<PKT><GBN>2</GBN></PKT>\0")));
        QCOMPARE(m_sink->deliveries.size(), delivered.size() + 1);
        QCOMPARE(m_server->ConnectionCount(), 1);
    }

    // Everything that arrives is read, even when Qt has announced it only
    // once: the last packet of a burst does not wait for another one.
    void largeBurstIsNotStranded()
    {
        CHECKED(ConnectSession());
        constexpr int kPackets = 5000;
        QByteArray burst;
        for (int i = 0; i < kPackets; ++i)
            burst += "<PKT><GBN>1</GBN><N>" + QByteArray::number(i) + "</N></PKT>" + Bytes("\0");
        m_server->Write(burst);
        ZTRY_COMPARE_WITH_TIMEOUT(m_sink->deliveries.size(), kPackets, 20000);
        for (int i = 0; i < kPackets; i += 499)
            QCOMPARE(m_sink->deliveries[i].text, QStringLiteral("<PKT><GBN>1</GBN><N>%1</N></PKT>").arg(i));
        QCOMPARE(m_sink->deliveries.last().text,
                 QStringLiteral("<PKT><GBN>1</GBN><N>%1</N></PKT>").arg(kPackets - 1));
    }

    // TCP holds a small write back until the previous one is acknowledged
    // (Nagle's algorithm, on unless a socket turns it off), and once a
    // connection carries packets both ways the system delays its
    // acknowledgements by 40 ms. Either way a steady stream would arrive in
    // bursts 40 ms apart, which overflow the pages' queues. Each trial
    // exchanges packets first, then times the second of two packets sent 2 ms
    // apart: from a server with the algorithm on, which the session has to
    // acknowledge at once, and from the session itself, which must not wait.
    void smallPacketsAreNotHeldBack_data()
    {
        QTest::addColumn<bool>("fromServer");
        QTest::newRow("server to session") << true;
        QTest::newRow("session to server") << false;
    }

    void smallPacketsAreNotHeldBack()
    {
        QFETCH(bool, fromServer);
        CHECKED(ConnectSession());
        int nPushed = 0;
        auto push = [&] {
            const qsizetype nBefore = m_sink->deliveries.size();
            QElapsedTimer clock;
            clock.start();
            m_server->Write("<PKT><GBN>1</GBN><N>" + QByteArray::number(nPushed++) + "</N></PKT>" + Bytes("\0"));
            WaitFor([&] { return m_sink->deliveries.size() > nBefore; }, 2000);
            return clock.elapsed();
        };
        auto send = [&] {
            const qsizetype nBefore = m_server->Received(0).size();
            QElapsedTimer clock;
            clock.start();
            m_socket->SendPacket(Packet(QStringLiteral("<PKT><GBN>9000</GBN></PKT>")));
            WaitFor([&] { return m_server->Received(0).size() > nBefore; }, 2000);
            return clock.elapsed();
        };
        QList<qint64> delays;
        for (int nTrial = 0; nTrial < 9; ++nTrial) {
            // The receiving side answers each packet at once, as an
            // interactive peer does.
            for (int nExchange = 0; nExchange < 3; ++nExchange) {
                fromServer ? push() : send();
                fromServer ? send() : push();
            }
            fromServer ? push() : send();
            Pause(2);
            delays.append(fromServer ? push() : send());
        }
        QCOMPARE(m_sink->deliveries.size(), nPushed);
        std::sort(delays.begin(), delays.end());
        QStringList shown;
        for (qint64 nMs : delays)
            shown.append(QString::number(nMs));
        QVERIFY2(delays[delays.size() / 2] < 20,
                 qPrintable(QStringLiteral("the second packet took (ms): ") + shown.join(QLatin1Char(' '))));
    }

    // A server that does not read fills the socket's buffers; what does not
    // fit is kept and sent, in order, once the server reads again.
    void sendThatCannotGoAtOnceIsKept()
    {
        CHECKED(ConnectSession());
        ZTRY_COMPARE_WITH_TIMEOUT(m_server->Received(0), Greeting(0), 5000);
        m_server->Pause();
        QByteArray expected = Greeting(0);
        const QString big = QStringLiteral("<PKT><GBN>9000</GBN><V>%1</V></PKT>")
                                .arg(QString(8 * 1024 * 1024, QLatin1Char('z')));
        QList<QString> packets{big};
        for (int i = 0; i < 3; ++i)
            packets.append(QStringLiteral("<PKT><GBN>900000</GBN><N>%1</N></PKT>").arg(i));
        for (const QString& text : packets) {
            QCOMPARE(m_socket->SendPacket(Packet(text)), int(text.size()) + 2);
            expected += Wire(text);
        }
        Pause(200);
        // The system's buffers really were full: the rest waits in the socket.
        QVERIFY(m_socket->WaitingBytes() > 0);
        QVERIFY(m_socket->IsConnected());

        m_server->Resume();
        ZTRY_COMPARE_WITH_TIMEOUT(m_server->Received(0).size(), expected.size(), 20000);
        QVERIFY(m_server->Received(0) == expected);
        QVERIFY(m_socket->IsConnected());
    }

    // The dispatch may end the session (the program quits, or the session
    // is replaced): the rest of the read is not delivered, and nothing is
    // touched that is gone.
    void endingTheSessionInsideTheDispatch_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("closed") << false;
        QTest::newRow("destroyed") << true;
    }

    void endingTheSessionInsideTheDispatch()
    {
        QFETCH(bool, destroy);
        CHECKED(ConnectSession());
        m_sink->onPacket = [&](const QString&) {
            if (destroy)
                m_socket.reset();
            else
                m_socket->Close();
        };
        m_server->Write(Bytes("<PKT><A>1</A></PKT>\0<PKT><A>2</A></PKT>\0"));
        ZTRY_COMPARE_WITH_TIMEOUT(m_sink->deliveries.size(), 1, 5000);
        ZTRY_VERIFY_WITH_TIMEOUT(!m_server->IsOpen(0), 5000);
        QTest::qWait(100);  // deferred deletions run
        QCOMPARE(m_sink->Texts(), QStringList{QStringLiteral("<PKT><A>1</A></PKT>")});
        if (destroy)
            return;
        m_sink->onPacket = nullptr;
        m_socket->ConnectServer(QStringLiteral("127.0.0.1"), m_server->Port());
        ZTRY_COMPARE_WITH_TIMEOUT(m_server->ConnectionCount(), 2, 5000);
        ZTRY_COMPARE_WITH_TIMEOUT(m_server->Received(1), Greeting(0), 5000);
    }

    // The demo service's push server: prints what a client sends, keeps
    // quiet about keep-alives, and pushes the lines it is given.
    void demoServerPushesStandardInput()
    {
        QProcess demo;
        QByteArray output;
        const quint16 nPort = StartDemoServer(demo, output, {});
        QVERIFY2(nPort != 0, output.constData());

        m_socket->SetServerSeq(5);
        m_socket->ConnectServer(QStringLiteral("127.0.0.1"), nPort);
        ZTRY_VERIFY_WITH_TIMEOUT(m_socket->IsConnected(), 5000);
        QVERIFY2(WaitForLine(demo, output, "recv <PKT><GBN>7501</GBN><ZINTARSEQ>5</ZINTARSEQ></PKT>"),
                 output.constData());
        m_socket->SendPacket(Packet(QStringLiteral("<PKT><GBN>900000</GBN></PKT>")));
        m_socket->SendPacket(Packet(QStringLiteral("<PKT><GBN>9000</GBN><CMD>99</CMD></PKT>")));
        QVERIFY2(WaitForLine(demo, output, "recv <PKT><GBN>9000</GBN><CMD>99</CMD></PKT>"), output.constData());
        QVERIFY2(!output.contains("900000"), output.constData());

        demo.write(QStringLiteral("<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>안녕</MSG></PKT>\n").toUtf8());
        ZTRY_COMPARE_WITH_TIMEOUT(m_sink->Texts(),
                                  QStringList{QStringLiteral("<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>안녕</MSG></PKT>")},
                                  10000);

        // The pages learn the push port from the HTTP side.
        const QRegularExpressionMatch http =
            QRegularExpression(QStringLiteral("(?m)^http-port (\\d+)$")).match(QString::fromUtf8(output));
        QVERIFY(http.hasMatch());
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        std::unique_ptr<QNetworkReply> pReply(manager.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/config.js").arg(http.captured(1))))));
        ZTRY_VERIFY_WITH_TIMEOUT(pReply->isFinished(), 10000);
        QCOMPARE(pReply->readAll(), "var ZINTAR_PUSH_PORT = " + QByteArray::number(nPort) + ";\n");
        StopDemoServer(demo);
    }

    void demoServerPlaysScript()
    {
        QTemporaryFile script;
        QVERIFY(script.open());
        script.write("# two packets, a little apart\n"
                     "<PKT><GBN>1</GBN></PKT>\n"
                     "\n"
                     "sleep 200\n"
                     "<PKT><GBN>2</GBN></PKT>\n");
        script.close();
        QProcess demo;
        QByteArray output;
        const quint16 nPort = StartDemoServer(demo, output, {QStringLiteral("--script"), script.fileName()});
        QVERIFY2(nPort != 0, output.constData());

        m_socket->ConnectServer(QStringLiteral("127.0.0.1"), nPort);
        ZTRY_COMPARE_WITH_TIMEOUT(m_sink->Texts(),
                                  (QStringList{QStringLiteral("<PKT><GBN>1</GBN></PKT>"),
                                               QStringLiteral("<PKT><GBN>2</GBN></PKT>")}),
                                  10000);
        // "sleep 200" stood between them.
        QVERIFY(m_sink->deliveries[1].nAtMs - m_sink->deliveries[0].nAtMs >= 150);
        StopDemoServer(demo);
    }
};

ZINTAR_TEST_MAIN(PushSocketTest)
#include "PushSocketTest.moc"
