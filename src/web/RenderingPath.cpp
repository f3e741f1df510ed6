#include "web/RenderingPath.h"

#include "app/Logging.h"
#include "platform/ProcessEnvironment.h"

#include <QDir>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

std::optional<RenderingPath::Kind> RenderingPath::FromSetting(const QString& strValue)
{
    const QString strName = strValue.trimmed().toLower();
    for (Kind kind : {OpenGL, DisableGpu, Software}) {
        if (strName == Name(kind))
            return kind;
    }
    if (!strName.isEmpty() && strName != QLatin1String("auto"))
        qCWarning(lcApp) << "unknown Rendering setting" << strValue << "- the machine decides";
    return std::nullopt;
}

QString RenderingPath::Name(Kind kind)
{
    switch (kind) {
    case OpenGL: return QStringLiteral("opengl");
    case DisableGpu: return QStringLiteral("disable-gpu");
    case Software: return QStringLiteral("software");
    }
    return QString();
}

bool RenderingPath::IsSoftwareRenderer(const QByteArray& renderer)
{
    // Mesa's software renderers name themselves so; a hardware driver built
    // with LLVM says "LLVM" but never "llvmpipe".
    const QByteArray name = renderer.toLower();
    return name.trimmed().isEmpty() || name.contains("llvmpipe") || name.contains("softpipe")
        || name.contains("swrast") || name.contains("software rasterizer");
}

bool RenderingPath::HasRenderNode()
{
    // Without one no GPU driver is loaded and Mesa draws on the processor.
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

QByteArray RenderingPath::OpenGLRenderer()
{
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface))
        return QByteArray();
    const QByteArray renderer(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
    context.doneCurrent();
    return renderer;
}

std::optional<RenderingPath::Kind> RenderingPath::ChooseEarly(const QString& strSetting)
{
    if (const std::optional<Kind> chosen = FromSetting(strSetting)) {
        Log(*chosen, "the setting");
        return chosen;
    }
    if (!HasRenderNode()) {
        Log(Software, "no GPU");
        return Software;
    }
    return std::nullopt;
}

RenderingPath::Kind RenderingPath::ForThisMachine()
{
    const QByteArray renderer = OpenGLRenderer();
    const Kind kind = IsSoftwareRenderer(renderer) ? Software : OpenGL;
    Log(kind, renderer.isEmpty() ? "no OpenGL" : renderer.constData());
    return kind;
}

void RenderingPath::Log(Kind kind, const char* why)
{
    qCDebug(lcApp).nospace() << "rendering path: " << Name(kind) << " (" << why << ")";
}

void RenderingPath::Apply(Kind kind)
{
    if (kind == OpenGL)
        return;
    ProcessEnvironment::AddEngineSwitch("--disable-gpu");
    // QT_QUICK_BACKEND, when the user set it, stays the user's choice.
    if (kind == Software && !qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool RenderingPath::ViewsComposeWithOpenGL()
{
    // Offscreen (tests) has no windows of its own to compose into.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    // The software backend as asked for by this program or by the user's
    // QT_QUICK_BACKEND (graphicsApi() names the OpenGL of the other paths).
    const QString strBackend = QQuickWindow::sceneGraphBackend();
    return strBackend != QLatin1String("software") && qEnvironmentVariable("QT_QUICK_BACKEND") != QLatin1String("software");
}
