// The Debian package as CPack makes it: its control fields, dependencies that
// bring everything the program needs at run time, contents that run once
// unpacked, and lintian's verdict.

#include "ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The package names of a relation field ("a (>= 1), b | c"), alternatives included.
QStringList RelationNames(const QString& strField)
{
    QStringList names;
    for (const QString& alternative : strField.split(QRegularExpression(QStringLiteral("[,|]")))) {
        const QString strName = alternative.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
        if (!strName.isEmpty())
            names.append(strName);
    }
    return names;
}

} // namespace

class PackageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;
    QString m_deb;
    QSet<QString> m_closure;  // every package the Depends bring, recursively

    QString Field(const QString& strName) const
    {
        const ToolRun run = ToolRun::Of(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, strName});
        return QString::fromUtf8(run.output).trimmed();
    }

    QSet<QString> DependsClosure() const
    {
        QStringList arguments{QStringLiteral("depends"), QStringLiteral("--recurse"), QStringLiteral("--no-recommends"),
                              QStringLiteral("--no-suggests"), QStringLiteral("--no-conflicts"),
                              QStringLiteral("--no-breaks"), QStringLiteral("--no-replaces"),
                              QStringLiteral("--no-enhances")};
        arguments += RelationNames(Field(QStringLiteral("Depends")));
        const ToolRun run = ToolRun::Of(QStringLiteral("apt-cache"), arguments);
        QSet<QString> closure;
        // Package names stand at the start of a line, their relations indented.
        for (const QString& line : QString::fromUtf8(run.output).split(QLatin1Char('\n'))) {
            if (!line.isEmpty() && !line.front().isSpace())
                closure.insert(line.trimmed().remove(QLatin1Char('<')).remove(QLatin1Char('>')).section(QLatin1Char(':'), 0, 0));
        }
        return closure;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_out.isValid());
        const QString strConfig = QFileInfo(qEnvironmentVariable("ZINTAR_BINARY")).absolutePath()
            + QStringLiteral("/CPackConfig.cmake");
        const ToolRun cpack = ToolRun::Of(qEnvironmentVariable("CPACK_COMMAND"),
                                  {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"), strConfig,
                                   QStringLiteral("-B"), m_out.path()},
                                  QProcessEnvironment::systemEnvironment(), 240000);
        QVERIFY2(cpack.nExitCode == 0, cpack.All().constData());
        const QStringList debs = QDir(m_out.path()).entryList({QStringLiteral("zintar_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        m_deb = QDir(m_out.path()).filePath(debs.first());
        m_closure = DependsClosure();
    }

    void controlFields()
    {
        QCOMPARE(Field(QStringLiteral("Package")), QStringLiteral("zintar"));
        // The program's version and, on Debian, the release it was built
        // for (1.0+deb13).
        QCOMPARE(Field(QStringLiteral("Version")), qEnvironmentVariable("ZINTAR_PACKAGE_VERSION"));
        QVERIFY(Field(QStringLiteral("Version")).startsWith(QStringLiteral(ZINTAR_VERSION)));
        QVERIFY2(QRegularExpression(QStringLiteral("^.+ <[^@ ]+@[^@ ]+>$")).match(Field(QStringLiteral("Maintainer"))).hasMatch(),
                 qPrintable(Field(QStringLiteral("Maintainer"))));
        QVERIFY(!Field(QStringLiteral("Description")).isEmpty());
        QCOMPARE(Field(QStringLiteral("Recommends")), QStringLiteral("ibus-hangul | fcitx5-hangul"));
    }

    void depends_data()
    {
        QTest::addColumn<QString>("package");
        // Found by dpkg-shlibdeps in what the program links to.
        QTest::newRow("Qt WebEngine") << "libqt6webenginecore6";
        QTest::newRow("Qt WebEngine widgets") << "libqt6webenginewidgets6";
        QTest::newRow("Qt Widgets") << "libqt6widgets6";
        QTest::newRow("Qt Multimedia") << "libqt6multimedia6";
        QTest::newRow("zlib") << "zlib1g";
        // What nothing links to.
        QTest::newRow("Hangul font") << "fonts-noto-cjk";
        QTest::newRow("Korean Qt texts") << "qt6-translations-l10n";
    }

    void depends()
    {
        QFETCH(QString, package);
        const QStringList names = RelationNames(Field(QStringLiteral("Depends")));
        QVERIFY2(names.contains(package), qPrintable(Field(QStringLiteral("Depends"))));
    }

    void dependenciesBringWhatTheProgramUses_data()
    {
        QTest::addColumn<QString>("file");
        const QString strPlugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
        QTest::newRow("web engine's helper process")
            << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
        QTest::newRow("web engine's resources")
            << QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources/qtwebengine_resources.pak");
        QTest::newRow("X11 display plugin") << strPlugins + QStringLiteral("/platforms/libqxcb.so");
        QTest::newRow("sound plugins") << strPlugins + QStringLiteral("/multimedia");
        QTest::newRow("Qt's Korean texts")
            << QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ko.qm");
        QTest::newRow("web engine's Korean texts")
            << QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtwebengine_ko.qm");
        QTest::newRow("hicolor theme index") << "/usr/share/icons/hicolor/index.theme";
        const ToolRun font = ToolRun::Of(QStringLiteral("fc-match"), {QStringLiteral("--format=%{file}"), QStringLiteral(":lang=ko")});
        QTest::newRow("font with Hangul") << QString::fromUtf8(font.output);
    }

    // What the program loads at run time (helpers, plugins, texts, fonts),
    // found on this machine, belongs to a package that installing the
    // package brings along.
    void dependenciesBringWhatTheProgramUses()
    {
        QFETCH(QString, file);
        QVERIFY2(QFileInfo::exists(file), qPrintable(file + QStringLiteral(" is not on this machine")));
        const ToolRun owner = ToolRun::Of(QStringLiteral("dpkg-query"), {QStringLiteral("--search"), QFileInfo(file).canonicalFilePath()});
        QCOMPARE(owner.nExitCode, 0);
        const QString strOwner = QString::fromUtf8(owner.output).section(QLatin1Char(':'), 0, 0).trimmed();
        QVERIFY2(m_closure.contains(strOwner), qPrintable(strOwner + QStringLiteral(" (") + file
                                                            + QStringLiteral(") is not among the dependencies")));
    }

    // Unpacked, the package holds the program, its sound module, its desktop
    // files and its dictionaries, not the demo service, and the program runs,
    // knows its version and finds its module.
    void unpackedProgramRuns()
    {
        const ToolRun list = ToolRun::Of(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_deb});
        QCOMPARE(list.nExitCode, 0);
        for (const char* path : {"./usr/bin/zintar", "./usr/lib/zintar/modules/zintar-sound.so",
                                 "./usr/share/applications/zintar.desktop",
                                 "./usr/share/metainfo/kr.zintar.zintar.metainfo.xml", "./usr/share/man/man1/zintar.1.gz",
                                 "./usr/share/man/ko/man1/zintar.1.gz",
                                 "./usr/share/icons/hicolor/48x48/apps/zintar.png",
                                 "./usr/share/icons/hicolor/scalable/apps/zintar.svg",
                                 "./usr/share/zintar/qtwebengine_dictionaries/ko.bdic",
                                 "./usr/share/zintar/qtwebengine_dictionaries/en-US.bdic",
                                 "./usr/share/doc/zintar/copyright"})
            QVERIFY2(list.output.contains(QByteArray(path) + '\n'), path);
        QVERIFY(!list.output.contains("zintar-demo-server"));

        QTemporaryDir root;
        const ToolRun unpack = ToolRun::Of(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, root.path()});
        QVERIFY2(unpack.nExitCode == 0, unpack.errors.constData());
        const ToolRun version = ToolRun::Of(root.filePath(QStringLiteral("usr/bin/zintar")), {QStringLiteral("--version")},
                                            QProcessEnvironment::systemEnvironment(), 10000);
        QCOMPARE(version.nExitCode, 0);
        // The program's version, without the release the package is for.
        QCOMPARE(QString::fromUtf8(version.output).trimmed(),
                 QStringLiteral("zintar ") + Field(QStringLiteral("Version")).section(u'+', 0, 0));

        const ToolRun check = ToolRun::CheckReport(root.filePath(QStringLiteral("usr/bin/zintar")),
                                                   QProcessEnvironment::systemEnvironment());
        const QString strModule = QDir(root.filePath(QStringLiteral("usr/lib/zintar/modules"))).absolutePath()
            + QStringLiteral("/zintar-sound.so");
        QVERIFY2(check.Lines().contains(QStringLiteral("알림 소리: ") + strModule), check.output.constData());
    }

    // Debian's package checker finds neither errors nor warnings.
    void lintian()
    {
        const QString strLintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
        QVERIFY2(!strLintian.isEmpty(), "lintian is missing (scripts/setup.sh installs it)");
        const ToolRun run = ToolRun::Of(strLintian, {m_deb}, QProcessEnvironment::systemEnvironment(), 240000);
        QVERIFY2(run.nExitCode >= 0, run.errors.constData());
        const QString strReport = QString::fromUtf8(run.output);
        const QStringList faults = strReport.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^[EW]: ")));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(PackageTest)
#include "PackageTest.moc"
