// zintar-baseline [--inject FILE] [--inject-isolated FILE] [--named-profile] [--spell-check LANGS]
//                 [--popups-from-stdin] [WxH] URL...:
// the floor the client is measured against. One plain web view window per
// address on Qt WebEngine's default profile, and nothing else: no bridge, no
// settings, no tray, no server connection. A size (default 800x600) holds for
// the windows of the addresses after it.
//   --inject FILE        every frame of every page gets the script in FILE when
//                        its document is created, as the client gives its
//                        bridge, so that the floor can run the same script the
//                        client's pages run
//   --inject-isolated FILE  every top frame gets the script in FILE in a
//                        script world of its own, as the client gives the
//                        bridge's half that holds its channel
//   --named-profile      the pages share one named profile that keeps its data
//                        under $XDG_DATA_HOME and $XDG_CACHE_HOME, as the
//                        client's do (else the engine's default profile, which
//                        keeps nothing on disk)
//   --spell-check LANGS  spell checking on, in the languages of the comma-separated
//                        list, as the client checks what is typed in its pages;
//                        the dictionaries are those beside the program (where
//                        the build puts the client's) unless
//                        QTWEBENGINE_DICTIONARIES_PATH names others
//   --popups-from-stdin  each line "URL MS" read from standard input opens a
//                        220 x 180 frameless window on URL that closes and
//                        deletes itself MS milliseconds later: the bare
//                        engine's alarm pop-up

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

void Inject(QWebEngineProfile* pProfile, const QString& strFile, bool bIsolated)
{
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(strFile));
    QWebEngineScript script;
    script.setName(QStringLiteral("injected"));
    script.setSourceCode(QString::fromUtf8(file.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(bIsolated ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(!bIsolated);
    pProfile->scripts()->insert(script);
}

QWebEngineView* MakeView(QWebEngineProfile* pNamedProfile, QWidget* pParent = nullptr)
{
    auto* pView = new QWebEngineView(pParent);
    // The page belongs to the view and goes with it.
    if (pNamedProfile)
        pView->setPage(new QWebEnginePage(pNamedProfile, pView));
    return pView;
}

// One line "URL MS" from standard input: a pop-up on URL that goes MS ms later.
void OpenPopup(QWebEngineProfile* pNamedProfile, const QString& strLine)
{
    const QStringList parts = strLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return;
    QWebEngineView* pPopup = MakeView(pNamedProfile);
    pPopup->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus);
    pPopup->setAttribute(Qt::WA_ShowWithoutActivating);
    pPopup->setAttribute(Qt::WA_DeleteOnClose);
    pPopup->resize(220, 180);
    pPopup->load(QUrl(parts[0]));
    pPopup->show();
    QTimer::singleShot(parts[1].toInt(), pPopup, &QWidget::close);
}

} // namespace

int main(int argc, char* argv[])
{
    // Chromium will not run sandboxed as root; the client makes the same choice.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    // Named before the engine starts: Qt 6.8 no longer looks beside the program.
    if (args.contains(QStringLiteral("--spell-check")) && !qEnvironmentVariableIsSet("QTWEBENGINE_DICTIONARIES_PATH"))
        qputenv("QTWEBENGINE_DICTIONARIES_PATH",
                QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/qtwebengine_dictionaries")));
    std::unique_ptr<QWebEngineProfile> pNamedProfile;
    if (args.removeAll(QStringLiteral("--named-profile"))) {
        pNamedProfile = std::make_unique<QWebEngineProfile>(QStringLiteral("ZintarBaseline"));
        pNamedProfile->setPersistentStoragePath(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ZintarBaseline"));
        pNamedProfile->setCachePath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                    + QStringLiteral("/ZintarBaseline"));
    }
    QWebEngineProfile* pProfile = pNamedProfile ? pNamedProfile.get() : QWebEngineProfile::defaultProfile();
    std::unique_ptr<QSocketNotifier> pStdin;
    QByteArray pending;  // what came on standard input after the last whole line
    if (args.removeAll(QStringLiteral("--popups-from-stdin"))) {
        pStdin = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        // Read as it comes, not through a buffered stream: lines a stream
        // had already taken in would wait for the next notification.
        QObject::connect(pStdin.get(), &QSocketNotifier::activated, [&] {
            char chunk[4096];
            const ssize_t nRead = read(STDIN_FILENO, chunk, sizeof chunk);
            if (nRead <= 0) {
                pStdin->setEnabled(false);
                return;
            }
            pending.append(chunk, qsizetype(nRead));
            for (qsizetype nEnd; (nEnd = pending.indexOf('\n')) >= 0; pending.remove(0, nEnd + 1))
                OpenPopup(pNamedProfile.get(), QString::fromUtf8(pending.left(nEnd)));
        });
    }

    std::vector<std::unique_ptr<QWebEngineView>> views;
    QSize size(800, 600);
    const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& strArg = args[i];
        if ((strArg == QLatin1String("--inject") || strArg == QLatin1String("--inject-isolated")) && i + 1 < args.size()) {
            Inject(pProfile, args[++i], strArg == QLatin1String("--inject-isolated"));
            continue;
        }
        if (strArg == QLatin1String("--spell-check") && i + 1 < args.size()) {
            pProfile->setSpellCheckLanguages(args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts));
            pProfile->setSpellCheckEnabled(true);
            continue;
        }
        if (const QRegularExpressionMatch match = sizePattern.match(strArg); match.hasMatch()) {
            size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
            continue;
        }
        std::unique_ptr<QWebEngineView> pView(MakeView(pNamedProfile.get()));
        pView->resize(size);
        pView->load(QUrl(strArg));
        pView->show();
        views.push_back(std::move(pView));
    }
    // Nothing ends the loop: the benchmark ends the program with a signal.
    const int nResult = app.exec();
    // Every page goes before the profile it is on.
    views.clear();
    return nResult;
}
