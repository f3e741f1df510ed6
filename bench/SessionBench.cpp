// The server session's receiving path at speed: a loopback server in a
// thread of its own writes packets, the session cuts them from the stream and
// sends each to a dispatch receiver on the UI thread.
//
//   packets_per_second  100,000 small packets written back to back, from the
//                       server's first write to the last dispatch
//   latency_median/p99  packets written one at a time, each carrying the time
//                       of its write, to the moment its dispatch begins
//
// Prints one figure a line: name value unit.

#include "app/ZintarApp.h"
#include "net/PushSocket.h"
#include "packet/Packet.h"

#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBurstPackets = 100000;
constexpr int kTimedPackets = 10000;
constexpr auto kTimedGap = std::chrono::microseconds(100);
constexpr int kTimeoutMs = 120000;

constexpr int kKindBurst = 1;
constexpr int kKindTimed = 2;

using Clock = std::chrono::steady_clock;

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

bool SendAll(int fd, const std::string& bytes)
{
    size_t nDone = 0;
    while (nDone < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + nDone, bytes.size() - nDone, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        nDone += size_t(n);
    }
    return true;
}

// The push server: one client, written to with plain blocking calls so that
// its own costs stay out of the session's figures.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), nLength) != 0 || ::listen(m_listen, 1) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &nLength) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackServer()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_web >= 0)
            ::close(m_web);
        ::close(m_listen);
    }

    int Port() const { return m_port; }
    qint64 BurstStartNs() const { return m_burstStartNs.load(); }
    // Set by the UI thread once the burst has been dispatched.
    std::atomic<bool> m_burstDone{false};
    std::atomic<bool> m_stop{false};

    void Start()
    {
        m_thread = std::thread([this] { Run(); });
    }

private:
    void Run()
    {
        m_web = ::accept(m_listen, nullptr, nullptr);
        if (m_web < 0)
            return;
        // Each timed packet leaves at once, not when the last one is acknowledged.
        const int nOn = 1;
        ::setsockopt(m_web, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
        std::string burst;
        for (int i = 0; i < kBurstPackets; ++i)
            burst += "<PKT><GBN>1</GBN><N>" + std::to_string(i) + "</N></PKT>" + '\0';
        m_burstStartNs = NowNs();
        if (!SendAll(m_web, burst))
            return;
        while (!m_burstDone && !m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < kTimedPackets && !m_stop; ++i) {
            std::this_thread::sleep_for(kTimedGap);
            const std::string packet = "<PKT><GBN>2</GBN><T>" + std::to_string(NowNs()) + "</T></PKT>" + '\0';
            if (!SendAll(m_web, packet))
                return;
        }
    }

    int m_listen = -1;
    int m_web = -1;
    int m_port = 0;
    std::atomic<qint64> m_burstStartNs{0};
    std::thread m_thread;
};

// The main frame's place: takes every packet as the dispatcher would.
class DispatchReceiver : public QObject
{
public:
    explicit DispatchReceiver(LoopbackServer& server)
        : m_server(server)
    {
        m_latenciesNs.reserve(kTimedPackets);
    }

    int m_burst = 0;
    qint64 m_burstEndNs = 0;
    std::vector<qint64> m_latenciesNs;

    // As the shell takes a pushed packet.
    void FromServer(const Packet& packet)
    {
        const qint64 nNow = NowNs();
        switch (packet.GetTagInt(QStringLiteral("GBN"), 0)) {
        case kKindBurst:
            if (++m_burst == kBurstPackets) {
                m_burstEndNs = nNow;
                m_server.m_burstDone = true;
            }
            break;
        case kKindTimed:
            m_latenciesNs.push_back(nNow - packet.GetTag(QStringLiteral("T"), QStringLiteral("0")).toLongLong());
            if (int(m_latenciesNs.size()) == kTimedPackets)
                QCoreApplication::quit();
            break;
        }
    }

private:
    LoopbackServer& m_server;
};

double PercentileUs(std::vector<qint64> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return double(values[i]) / 1000.0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZintarApp app(argc, argv);

    LoopbackServer server;
    DispatchReceiver receiver(server);
    PushSocket session;
    // As the main frame takes them: each packet sent to its dispatch.
    QObject::connect(&session, &PushSocket::PacketReceived, &receiver, [&receiver](const QString& strText) {
        receiver.FromServer(Packet(strText));
    });
    server.Start();
    session.ConnectServer(QStringLiteral("127.0.0.1"), server.Port());

    bool bTimedOut = false;
    QTimer::singleShot(kTimeoutMs, &app, [&] {
        bTimedOut = true;
        QCoreApplication::quit();
    });
    app.exec();
    server.m_stop = true;
    session.Close();
    if (bTimedOut) {
        std::fprintf(stderr, "SessionBench: timed out (%d of %d burst packets, %zu of %d timed)\n",
                     receiver.m_burst, kBurstPackets, receiver.m_latenciesNs.size(), kTimedPackets);
        return 1;
    }

    const double dBurstSeconds = double(receiver.m_burstEndNs - server.BurstStartNs()) / 1e9;
    std::printf("packets_per_second %.0f packets/s\n", kBurstPackets / dBurstSeconds);
    std::printf("latency_median %.1f us\n", PercentileUs(receiver.m_latenciesNs, 0.50));
    std::printf("latency_p99 %.1f us\n", PercentileUs(receiver.m_latenciesNs, 0.99));
    return 0;
}
