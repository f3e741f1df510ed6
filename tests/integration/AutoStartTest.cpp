// The autostart entry: where it goes, what it holds, that it replaces and
// disappears as asked, and that its Exec line, read the way a desktop
// session reads it, starts the program, wherever the program lives.

#include "TestMain.h"

#include "mainframe/AutoStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString EntryPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/zintar.desktop");
}

QStringList EntryLines()
{
    QFile file(EntryPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The raw value of a key of the entry, as it stands in the file.
QString EntryValue(const QString& strKey)
{
    for (const QString& line : EntryLines()) {
        if (line.startsWith(strKey + QLatin1Char('=')))
            return line.mid(strKey.size() + 1);
    }
    return QString();
}

// An Exec value read back as a desktop launcher reads it: first the escapes
// that every string value of the file may carry, then the arguments with
// their double quotes and backslashes, then "%%" for a percent sign. Strict
// where a lenient reader would guess: inside quotes, '"', '`', '$' and '\'
// must carry a backslash and nothing else may; a line that breaks the rules
// gives no arguments at all.
QStringList ExecArguments(const QString& strRaw)
{
    QString value;
    for (qsizetype i = 0; i < strRaw.size(); ++i) {
        QChar c = strRaw[i];
        if (c == u'\\' && i + 1 < strRaw.size()) {
            c = strRaw[++i];
            c = c == u's' ? u' ' : c == u'n' ? u'\n' : c == u't' ? u'\t' : c == u'r' ? u'\r' : c;
        }
        value += c;
    }

    QStringList arguments;
    QString current;
    bool bInArgument = false;
    bool bQuoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (bQuoted) {
            const QString strEscaped = QStringLiteral("\"`$\\");
            if (c == u'\\') {
                if (i + 1 >= value.size() || !strEscaped.contains(value[i + 1]))
                    return {};
                current += value[++i];
            } else if (c == u'"') {
                bQuoted = false;
            } else if (c == u'`' || c == u'$') {
                return {};
            } else {
                current += c;
            }
        } else if (c == u'"') {
            bQuoted = bInArgument = true;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (bInArgument)
                arguments.append(current);
            current.clear();
            bInArgument = false;
        } else {
            current += c;
            bInArgument = true;
        }
    }
    if (bQuoted)
        return {};
    if (bInArgument)
        arguments.append(current);
    // The entry asks for no field codes, so every '%' must be half of "%%".
    for (QString& argument : arguments) {
        QString plain;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] == u'%' && (i + 1 >= argument.size() || argument[++i] != u'%'))
                return {};
            plain += argument[i];
        }
        argument = plain;
    }
    return arguments;
}

} // namespace

class AutoStartTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_programs;

    // A recording program at <folder>/zintar; its record lands in the records folder.
    QString InstallProgram(const QString& strFolder)
    {
        const QString strPath = m_programs.filePath(strFolder) + QStringLiteral("/zintar");
        QDir().mkpath(QFileInfo(strPath).path());
        QFile::remove(strPath);
        if (!QFile::copy(qEnvironmentVariable("ZINTAR_FIXTURES") + QStringLiteral("/record-args.sh"), strPath)
            || !QFile::setPermissions(strPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return QString();
        return strPath;
    }

    QString RecordPath() const { return m_programs.filePath(QStringLiteral("records/zintar")); }
    // The arguments the recording program was started with.
    QStringList RecordedArguments() const
    {
        QFile record(RecordPath());
        if (!record.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines.mid(1);  // after its working folder
    }

    void programFolders()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "bin";
        QTest::newRow("blanks") << "Program Files";
        QTest::newRow("quotes and backslashes") << R"(say "hi" \ there\\)";
        QTest::newRow("shell characters") << "$HOME `id` 's';b|&<>*?#()~!{}[]=";
        QTest::newRow("tab and newline") << "a\tb\nc";
        QTest::newRow("Korean") << "자동 시작";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_programs.isValid());
        QVERIFY(QDir().mkpath(m_programs.filePath(QStringLiteral("records"))));
        qputenv("ZINTAR_RECORD_DIR", m_programs.filePath(QStringLiteral("records")).toLocal8Bit());
    }

    void cleanup()
    {
        QFile::remove(RecordPath());
        ClearAutoStart();
    }

    // The entry runs this very program, its absolute path in double quotes,
    // with its window in the tray.
    void entryForTheRunningProgram()
    {
        QCOMPARE(AutoStartEntryPath(), EntryPath());
        QVERIFY(SetAutoStart());
        const QStringList lines = EntryLines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        QCOMPARE(EntryValue("Type"), QStringLiteral("Application"));
        QCOMPARE(EntryValue("Name"), QStringLiteral("Zintar"));
        QCOMPARE(EntryValue("X-GNOME-Autostart-enabled"), QStringLiteral("true"));
        const QString strProgram = QCoreApplication::applicationFilePath();
        QVERIFY(QFileInfo(strProgram).isAbsolute());
        QCOMPARE(EntryValue("Exec"), '"' + strProgram + QStringLiteral("\" --tray"));
        // Run from its build folder, the program has no icon installed
        // beside it and names the icon by its theme name.
        QCOMPARE(EntryValue("Icon"), QStringLiteral("zintar"));
    }

    // A new entry replaces an old one whole; clearing removes it, and clearing
    // what is not there changes nothing.
    void replaceAndClear()
    {
        QVERIFY(QDir().mkpath(QFileInfo(EntryPath()).path()));
        QFile old(EntryPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'j') + "\nExec=/old/program\n");
        old.close();

        QVERIFY(SetAutoStart());
        QFile entry(EntryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray content = entry.readAll();
        QVERIFY(!content.contains("jjj"));
        QVERIFY(!content.contains("/old/program"));
        QCOMPARE(EntryLines().filter(QStringLiteral("Exec=")).size(), 1);

        QVERIFY(ClearAutoStart());
        QVERIFY(!QFileInfo::exists(EntryPath()));
        QVERIFY(ClearAutoStart());
        QVERIFY(!QFileInfo::exists(EntryPath()));
        // The folder is the session's, shared with other programs: it stays.
        QVERIFY(QFileInfo(QFileInfo(EntryPath()).path()).isDir());
    }

    // When the entry cannot be written, nothing breaks and nothing is left.
    void unwritableFolder()
    {
        const QString strFolder = QFileInfo(EntryPath()).path();
        QVERIFY(QDir(strFolder).removeRecursively());
        QFile blocker(strFolder);  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QVERIFY(!SetAutoStart());
        QVERIFY(!QFileInfo::exists(EntryPath()));
        QVERIFY(blocker.remove());
    }

    void execLineStartsProgram_data()
    {
        programFolders();
        QTest::newRow("percent") << "100% sure";
    }

    // The Exec line, split and un-quoted by the rules of desktop entries,
    // names exactly the program and its tray option; started, the program
    // runs with that option.
    void execLineStartsProgram()
    {
        QFETCH(QString, folder);
        const QString strProgram = InstallProgram(folder);
        QVERIFY(!strProgram.isEmpty());
        QVERIFY(WriteAutoStartEntry(strProgram));

        const QStringList arguments = ExecArguments(EntryValue("Exec"));
        QCOMPARE(arguments, (QStringList{strProgram, QStringLiteral("--tray")}));
        QVERIFY(QProcess::startDetached(arguments.first(), arguments.mid(1)));
        QTRY_VERIFY(QFileInfo::exists(RecordPath()));
        QCOMPARE(RecordedArguments(), QStringList{QStringLiteral("--tray")});
    }

    // The same through the desktop's own launcher, when it is installed.
    // GLib looks the program up before it turns "%%" back into "%", so a
    // path with a percent sign is left out here.
    void desktopLauncherStartsProgram_data() { programFolders(); }

    void desktopLauncherStartsProgram()
    {
        QFETCH(QString, folder);
        const QString strGio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (strGio.isEmpty())
            QSKIP("gio (libglib2.0-bin) is not installed");
        const QString strProgram = InstallProgram(folder);
        QVERIFY(!strProgram.isEmpty());
        QVERIFY(WriteAutoStartEntry(strProgram));

        QProcess gio;
        gio.start(strGio, {QStringLiteral("launch"), EntryPath()});
        const bool bFinished = gio.waitForFinished(10000);
        if (!bFinished)
            gio.kill();  // this QProcess's own child, by its pid
        QVERIFY(bFinished);
        QVERIFY2(gio.exitCode() == 0, gio.readAllStandardError().constData());
        QTRY_VERIFY(QFileInfo::exists(RecordPath()));
        QCOMPARE(RecordedArguments(), QStringList{QStringLiteral("--tray")});
    }
};

ZINTAR_TEST_MAIN(AutoStartTest)
#include "AutoStartTest.moc"
