// zintar-baseline [--inject FILE] [WxH] URL...: the floor the client is
// measured against. One plain web view window per address on Qt WebEngine's
// default profile, and nothing else: no bridge, no settings, no tray, no
// server connection. A size (default 800x600) holds for the windows of the
// addresses after it. --inject gives every frame of every page the script in
// FILE when its document is created, as the client gives its bridge, so that
// the floor can run the same script the client's pages run.

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

void Inject(const QString& strFile)
{
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(strFile));
    QWebEngineScript script;
    script.setName(QStringLiteral("injected"));
    script.setSourceCode(QString::fromUtf8(file.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    QWebEngineProfile::defaultProfile()->scripts()->insert(script);
}

} // namespace

int main(int argc, char* argv[])
{
    // Chromium will not run sandboxed as root; the client makes the same choice.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    std::vector<std::unique_ptr<QWebEngineView>> views;
    QSize size(800, 600);
    const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& strArg = args[i];
        if (strArg == QLatin1String("--inject") && i + 1 < args.size()) {
            Inject(args[++i]);
            continue;
        }
        if (const QRegularExpressionMatch match = sizePattern.match(strArg); match.hasMatch()) {
            size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
            continue;
        }
        auto pView = std::make_unique<QWebEngineView>();
        pView->resize(size);
        pView->load(QUrl(strArg));
        pView->show();
        views.push_back(std::move(pView));
    }
    // Nothing ends the loop: the benchmark ends the program with a signal.
    return app.exec();
}
