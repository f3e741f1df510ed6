// zintar-baseline URL...: the floor the client is measured against. One plain
// web view window per address on Qt WebEngine's default profile, and nothing
// else: no bridge, no settings, no tray, no server connection.

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include <memory>
#include <vector>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // Chromium will not run sandboxed as root; the client makes the same choice.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    std::vector<std::unique_ptr<QWebEngineView>> views;
    for (const QString& strUrl : app.arguments().mid(1)) {
        auto pView = std::make_unique<QWebEngineView>();
        pView->resize(800, 600);
        pView->load(QUrl(strUrl));
        pView->show();
        views.push_back(std::move(pView));
    }
    // Nothing ends the loop: the benchmark ends the program with a signal.
    return app.exec();
}
