// zintar-baseline [WxH] URL...: the floor the client is measured against. One
// plain web view window per address on Qt WebEngine's default profile, and
// nothing else: no bridge, no settings, no tray, no server connection. A size
// (default 800x600) holds for the windows of the addresses after it.

#include <QApplication>
#include <QRegularExpression>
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
    QSize size(800, 600);
    const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    for (const QString& strUrl : app.arguments().mid(1)) {
        if (const QRegularExpressionMatch match = sizePattern.match(strUrl); match.hasMatch()) {
            size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
            continue;
        }
        auto pView = std::make_unique<QWebEngineView>();
        pView->resize(size);
        pView->load(QUrl(strUrl));
        pView->show();
        views.push_back(std::move(pView));
    }
    // Nothing ends the loop: the benchmark ends the program with a signal.
    return app.exec();
}
