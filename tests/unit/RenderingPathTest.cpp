// Which rendering path the program takes: the setting's names, and which
// OpenGL renderers draw on the processor.

#include "web/RenderingPath.h"

#include <QTest>

using OptKind = std::optional<RenderingPath::Kind>;
Q_DECLARE_METATYPE(OptKind)

class RenderingPathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromSetting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<OptKind>("kind");
        QTest::newRow("auto") << "auto" << OptKind();
        QTest::newRow("not set") << "" << OptKind();
        QTest::newRow("unknown: the machine decides") << "vulkan" << OptKind();
        QTest::newRow("opengl") << "opengl" << OptKind(RenderingPath::OpenGL);
        QTest::newRow("disable-gpu") << "disable-gpu" << OptKind(RenderingPath::DisableGpu);
        QTest::newRow("software") << "software" << OptKind(RenderingPath::Software);
        QTest::newRow("any case, spaces around") << " Software " << OptKind(RenderingPath::Software);
    }

    void fromSetting()
    {
        QFETCH(QString, value);
        QFETCH(OptKind, kind);
        QCOMPARE(RenderingPath::FromSetting(value), kind);
        // What the setting names, the name gives back.
        if (kind)
            QCOMPARE(RenderingPath::FromSetting(RenderingPath::Name(*kind)), kind);
    }

    void softwareRenderers_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("swrast") << QByteArray("Mesa swrast") << true;
        QTest::newRow("old Mesa") << QByteArray("Software Rasterizer") << true;
        QTest::newRow("no OpenGL") << QByteArray() << true;
        QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        // Built with LLVM, drawn by the GPU.
        QTest::newRow("AMD") << QByteArray("AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)")
                             << false;
        QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
        QTest::newRow("virtual GPU") << QByteArray("virgl (ANGLE)") << false;
    }

    void softwareRenderers()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, software);
        QCOMPARE(RenderingPath::IsSoftwareRenderer(renderer), software);
    }
};

QTEST_GUILESS_MAIN(RenderingPathTest)
#include "RenderingPathTest.moc"
