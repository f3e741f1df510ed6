// Freed memory given back to the system: what a thread of its own allocated
// and freed (as the engine's threads do for a page that goes) stays with the
// process until the heaps are trimmed.

#include "platform/HeapTrim.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Anonymous memory the process holds in RAM, in KiB (RssAnon of /proc/self/status).
qint64 AnonymousKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("no /proc/self/status");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    }
    qFatal("no RssAnon");
}

constexpr size_t kBlockBytes = 8 * 1024;   // far below the size the allocator maps on its own
constexpr size_t kBlocks = 4096;           // 32 MiB
constexpr size_t kKeptEvery = 16;          // one block in 16 stays, so the rest are holes

} // namespace

class HeapTrimTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Blocks freed between blocks still in use are holes that the allocator
    // keeps: the process's memory does not shrink until the trim.
    void freedHolesGoBackToTheSystem()
    {
        std::vector<void*> kept;
        const qint64 nFreedKb = qint64((kBlocks - kBlocks / kKeptEvery) * kBlockBytes / 1024);
        qint64 nFullKb = 0, nBeforeTrimKb = 0, nAfterTrimKb = 0;
        // Another thread, so another heap than the main one, as the engine's threads have.
        std::thread worker([&] {
            std::vector<void*> blocks;
            for (size_t i = 0; i < kBlocks; ++i) {
                void* p = std::malloc(kBlockBytes);
                std::memset(p, 1, kBlockBytes);
                blocks.push_back(p);
            }
            nFullKb = AnonymousKb();
            for (size_t i = 0; i < kBlocks; ++i) {
                if (i % kKeptEvery == kKeptEvery - 1)
                    kept.push_back(blocks[i]);
                else
                    std::free(blocks[i]);
            }
            nBeforeTrimKb = AnonymousKb();
            HeapTrim::Now();
            nAfterTrimKb = AnonymousKb();
        });
        worker.join();
        for (void* p : kept)
            std::free(p);
        QVERIFY2(nFullKb - nBeforeTrimKb < nFreedKb / 4,
                 qPrintable(QStringLiteral("freed %1 KiB and the process shrank by %2 KiB before any trim")
                                .arg(nFreedKb).arg(nFullKb - nBeforeTrimKb)));
        QVERIFY2(nBeforeTrimKb - nAfterTrimKb > nFreedKb / 2,
                 qPrintable(QStringLiteral("freed %1 KiB; the trim gave back %2 KiB")
                                .arg(nFreedKb).arg(nBeforeTrimKb - nAfterTrimKb)));
    }
};

QTEST_GUILESS_MAIN(HeapTrimTest)
#include "HeapTrimTest.moc"
