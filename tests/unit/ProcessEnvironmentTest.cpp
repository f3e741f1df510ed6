// Process-wide set-up: where the buffers of repainted frames come from, and
// the switches the web engine starts with.

#include "platform/ProcessEnvironment.h"

#include <QFile>
#include <QTest>

#include <cstdlib>

namespace {

// The [heap] line of /proc/self/maps: the allocator's main heap.
bool InMainHeap(const void* pAddress)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("no /proc/self/maps");
    const quintptr nAddress = reinterpret_cast<quintptr>(pAddress);
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (!line.endsWith("[heap]"))
            continue;
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        return nAddress >= range[0].toULongLong(nullptr, 16) && nAddress < range[1].toULongLong(nullptr, 16);
    }
    return false;
}

void* Allocate(bool bAligned, size_t nBytes)
{
    void* p = nullptr;
    if (bAligned) {
        // As the software OpenGL renderer allocates texture storage.
        if (posix_memalign(&p, 64, nBytes) != 0)
            p = nullptr;
    } else {
        p = std::malloc(nBytes);
    }
    return p;
}

} // namespace

class ProcessEnvironmentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ProcessEnvironment::KeepLargeBuffersOffTheHeap(); }

    void largeBuffersStayOutOfTheHeap_data()
    {
        QTest::addColumn<bool>("aligned");
        QTest::addColumn<int>("bytes");
        QTest::newRow("texture of a 1200 x 770 window") << true << 1200 * 770 * 4;
        QTest::newRow("texture of an 800 x 600 window") << true << 800 * 600 * 4;
        QTest::newRow("picture of a 1200 x 770 window") << false << 1200 * 770 * 4;
        QTest::newRow("at the threshold") << false << ProcessEnvironment::kLargeBufferBytes;
    }

    // Frame after frame: a buffer freed and the next one of the same size
    // made. Left to itself the allocator moves the second one into its heap
    // once it has seen the first freed.
    void largeBuffersStayOutOfTheHeap()
    {
        QFETCH(bool, aligned);
        QFETCH(int, bytes);
        for (int nFrame = 0; nFrame < 4; ++nFrame) {
            void* p = Allocate(aligned, size_t(bytes));
            QVERIFY(p);
            const bool bInHeap = InMainHeap(p);
            std::free(p);
            QVERIFY2(!bInHeap, qPrintable(QStringLiteral("frame %1 came from the heap").arg(nFrame)));
        }
    }

    void smallBuffersStillComeFromTheHeap()
    {
        // Mapping every small block would cost a system call each.
        void* p = Allocate(false, 4096);
        QVERIFY(p);
        const bool bInHeap = InMainHeap(p);
        std::free(p);
        QVERIFY(bInHeap);
    }

    // The engine reads one list of features to turn on and one to turn off:
    // a feature joins the user's own list instead of replacing it, once.
    void featuresJoinTheUsersLists_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("flags");
        QTest::newRow("no switches") << QByteArray() << QByteArray("--enable-features=A --disable-features=B");
        QTest::newRow("other switches") << QByteArray("--disable-gpu")
                                        << QByteArray("--disable-gpu --enable-features=A --disable-features=B");
        QTest::newRow("the user's lists") << QByteArray("--enable-features=X,Y --no-sandbox --disable-features=Z")
                                          << QByteArray("--enable-features=X,Y,A --no-sandbox --disable-features=Z,B");
        QTest::newRow("already named") << QByteArray("--enable-features=A --disable-features=B")
                                       << QByteArray("--enable-features=A --disable-features=B");
        QTest::newRow("an empty list") << QByteArray("--enable-features=") << QByteArray("--enable-features=A --disable-features=B");
    }

    void featuresJoinTheUsersLists()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, flags);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", given);
        for (int i = 0; i < 2; ++i) {
            ProcessEnvironment::EnableEngineFeature("A");
            ProcessEnvironment::DisableEngineFeature("B");
        }
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
    }
};

QTEST_GUILESS_MAIN(ProcessEnvironmentTest)
#include "ProcessEnvironmentTest.moc"
