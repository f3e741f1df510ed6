#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How the pages' pictures reach the screen. Where OpenGL is drawn by the
// processor (Mesa's llvmpipe, softpipe or swrast, or no OpenGL at all), each
// repainted frame of every window would pass through software OpenGL twice
// more (uploaded into a texture, then composed into its window): the software
// backend of Qt Quick hands the engine's picture to the window as it is.
class RenderingPath
{
public:
    enum Kind {
        // Qt's default: windows composed with OpenGL, the engine draws with
        // the GPU where it may.
        OpenGL,
        // Windows composed with OpenGL, the engine composes in software
        // (Chromium's --disable-gpu).
        DisableGpu,
        // Qt Quick's software backend, and the engine in software.
        Software,
    };

    // The setting "Rendering": "auto" (or empty, or a value not known: the
    // machine decides), "opengl", "disable-gpu" or "software", in any case.
    static std::optional<Kind> FromSetting(const QString& strValue);
    static QString Name(Kind kind);

    // True for the renderer string of an OpenGL drawn by the processor, and
    // for an empty one (no OpenGL).
    static bool IsSoftwareRenderer(const QByteArray& renderer);
    // What can be decided before the application object exists: the
    // setting's choice, else Software where there is no GPU render node.
    // Empty when OpenGL itself must be asked (ForThisMachine).
    static std::optional<Kind> ChooseEarly(const QString& strSetting);
    // Software with a software renderer (or none), else OpenGL. Needs the
    // application object.
    static Kind ForThisMachine();
    // Only the OpenGL paths need the contexts that Qt shares between windows
    // (Qt::AA_ShareOpenGLContexts, set before the application object).
    static bool NeedsSharedContexts(std::optional<Kind> early) { return !early || *early != Software; }
    // Call before the web engine starts (and before the application object
    // where the choice is known then).
    static void Apply(Kind kind);
    // True when web views are composed into their windows with OpenGL (the
    // OpenGL paths, on a platform with windows of its own): a window then
    // needs an OpenGL surface from the start.
    static bool ViewsComposeWithOpenGL();

private:
    static bool HasRenderNode();
    static QByteArray OpenGLRenderer();
    static void Log(Kind kind, const char* why);
};
