// Command 6 with real programs: copies of a recording script stand in for the
// page's program and for the updater, and a recording stand-in for pkexec
// starts what it is given, so each case shows which file ran, with which
// arguments, from which folder, and whether it went through elevation.

#include "MessageBoxCatcher.h"
#include "TestMain.h"

#include "app/AppSettings.h"
#include "mainframe/ProgramLauncher.h"
#include "packet/Packet.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <optional>

namespace {

const QString kUpdateCheckUrl = QStringLiteral("http://updates.zintar.test/setup/UZintar.aspx");
const QString kUpdaterMissing =
    QStringLiteral("Kadru.exe 파일을 찾을수 없습니다.\nZintar를 재설치 해 주세요.!");
const QString kElevator = QStringLiteral("fake-elevate.sh");
// How long a start that should not happen is given to show itself.
constexpr int kQuietMs = 300;

QString Fixture(const QString& strName)
{
    return qEnvironmentVariable("ZINTAR_FIXTURES") + QLatin1Char('/') + strName;
}

QString Canonical(const QString& strPath)
{
    return QFileInfo(strPath).canonicalFilePath();
}

// A command 6 packet as a page sends it; tags in the given order.
QString Command6(const QList<QPair<QString, QString>>& tags)
{
    QString text = QStringLiteral("<PKT><GBN>9000</GBN><CMD>6</CMD>");
    for (const auto& [name, value] : tags)
        text += QStringLiteral("<%1>%2</%1>").arg(name, value);
    return text + QStringLiteral("</PKT>");
}

bool WriteFile(const QString& strPath, const QByteArray& content, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

constexpr QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr QFile::Permissions kPlainFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
    | QFile::ReadOther;

} // namespace

class LaunchTest : public QObject
{
    Q_OBJECT

private:
    QString m_oldCurrent;
    AppSettings m_settings;
    std::optional<QTemporaryDir> m_dir;
    std::optional<ProgramLauncher> m_launcher;

    QString Dir(const QString& strName) const { return m_dir->filePath(strName); }
    QString AppFolder() const { return Dir(QStringLiteral("app")); }
    QString ProgramFolder() const { return Dir(QStringLiteral("programs")); }
    QString RecordFolder() const { return Dir(QStringLiteral("records")); }

    // A recording program at strPath (its record is named after the file).
    bool InstallRecorder(const QString& strPath)
    {
        QFile script(Fixture(QStringLiteral("record-args.sh")));
        return script.open(QIODevice::ReadOnly) && WriteFile(strPath, script.readAll(), kExecutable);
    }

    // What the program strName was started with: its working directory, then
    // its arguments; empty when it did not run (within the wait).
    QStringList WaitForRecord(const QString& strName, int nTimeoutMs = 5000)
    {
        QFile file(QDir(RecordFolder()).filePath(strName));
        if (!QTest::qWaitFor([&] { return file.exists(); }, nTimeoutMs))
            return {};
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        lines.removeLast();  // after the last line's end
        return lines;
    }

    QStringList Records() const
    {
        QStringList names = QDir(RecordFolder()).entryList(QDir::Files);
        names.sort();
        return names;
    }

    struct Outcome
    {
        bool bResult;
        QList<MessageBoxCatcher::Seen> messages;
    };

    // Every box is answered, so that a case that shows one where it should not
    // fails instead of waiting for a user.
    Outcome Launch(const QString& strPacket)
    {
        MessageBoxCatcher catcher;
        const Packet packet(strPacket);
        const bool bResult = m_launcher->Launch(packet);
        return {bResult, catcher.m_seen};
    }

    static QStringList TextsOf(const QList<MessageBoxCatcher::Seen>& messages)
    {
        QStringList texts;
        for (const auto& seen : messages)
            texts.append(seen.text);
        return texts;
    }

    void UseElevator(const QString& strCommand)
    {
        AppSettings settings = m_settings;
        settings.elevateCommand = strCommand;
        theApp().SetSettings(settings);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The program reads both through its settings, as a user would set them.
        QSettings stored(QStringLiteral("Zintar"), QStringLiteral("Zintar"));
        stored.setValue(QStringLiteral("Settings/ElevateCommand"), Fixture(kElevator));
        stored.setValue(QStringLiteral("Settings/UpdateCheckUrl"), kUpdateCheckUrl);
        stored.sync();
        m_settings = AppSettings::Load(stored, QString());
        QCOMPARE(m_settings.elevateCommand, Fixture(kElevator));
        m_oldCurrent = QDir::currentPath();
    }

    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(AppFolder()));
        QVERIFY(QDir().mkpath(RecordFolder()));
        qputenv("ZINTAR_RECORD_DIR", RecordFolder().toLocal8Bit());
        // A relative PATH, and anything a shell might create, land here.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        theApp().SetSettings(m_settings);
        m_launcher.emplace(theApp().Settings(), AppFolder());
    }

    void cleanup()
    {
        QDir::setCurrent(m_oldCurrent);
        theApp().SetSettings(m_settings);
        m_dir.reset();
    }

    // PARAM reaches the program as arguments, split at blanks outside double
    // quotes; nothing in it is ever run by a shell.
    void startsProgramWithItsArguments_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << "" << QStringList{};
        QTest::newRow("quotes and a command separator")
            << R"(a "b c" ; touch x)" << QStringList{"a", "b c", ";", "touch", "x"};
        QTest::newRow("substitutions, pipes and redirections are text")
            << R"($(touch y) `touch z` $HOME | tee w > v && touch u)"
            << QStringList{"$(touch", "y)", "`touch", "z`", "$HOME", "|", "tee", "w", ">", "v",
                           "&&", "touch", "u"};
        QTest::newRow("backslashes are kept")
            << R"(/S "C:\Program Files\Zintar" \n)"
            << QStringList{"/S", R"(C:\Program Files\Zintar)", R"(\n)"};
        QTest::newRow("Korean") << "시작 \"두 단어\"" << QStringList{"시작", "두 단어"};
        // Far beyond the 512 bytes of the old command line.
        const QString strLong = QString(5000, u'x');
        QTest::newRow("long") << strLong + " " + QString(3000, u'y')
                              << QStringList{strLong, QString(3000, u'y')};
    }

    void startsProgramWithItsArguments()
    {
        QFETCH(QString, param);
        QFETCH(QStringList, arguments);
        QVERIFY(InstallRecorder(QDir(ProgramFolder()).filePath("prog")));

        const Outcome outcome = Launch(Command6({{"PATH", ProgramFolder()}, {"EXEFILE", "prog"},
                                                 {"PARAM", param}}));
        QVERIFY(outcome.bResult);
        QCOMPARE(TextsOf(outcome.messages), QStringList{});
        // Its own folder is the program's working directory.
        QCOMPARE(WaitForRecord("prog"), QStringList{Canonical(ProgramFolder())} + arguments);

        // A shell would have run what follows ";" or "$(" by now.
        QTest::qWait(kQuietMs);
        QStringList created;
        for (QDirIterator it(m_dir->path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            created.append(QFileInfo(it.next()).fileName());
        created.sort();
        QCOMPARE(created, (QStringList{"prog", "prog"}));  // the program and its record
    }

    // PATH names the program's folder: exact words, anything else a folder.
    void programFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");  // under the test folder
        QTest::newRow("empty: the application folder") << "" << "app";
        QTest::newRow("absolute folder") << "<dir>/programs" << "programs";
        QTest::newRow("lower-case sys is a folder") << "sys" << "sys";
        QTest::newRow("Win is a folder") << "Win" << "Win";
    }

    void programFolders()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        path.replace("<dir>", m_dir->path());
        QVERIFY(InstallRecorder(QDir(Dir(folder)).filePath("prog")));

        const Outcome outcome = Launch(Command6({{"PATH", path}, {"EXEFILE", "prog"}}));
        QVERIFY(outcome.bResult);
        QCOMPARE(TextsOf(outcome.messages), QStringList{});
        QCOMPARE(WaitForRecord("prog"), QStringList{Canonical(Dir(folder))});
        QCOMPARE(Records(), QStringList{"prog"});
    }

    // "SYS" and "WIN" are the system's program folder: /usr/bin's touch
    // creates the file the page names.
    void systemFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("SYS") << "SYS";
        QTest::newRow("WIN") << "WIN";
    }

    void systemFolders()
    {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo("/usr/bin/touch").isExecutable(), "the test needs /usr/bin/touch");
        const QString strMarker = Dir("touched by " + path);

        const Outcome outcome = Launch(Command6({{"PATH", path}, {"EXEFILE", "touch"},
                                                 {"PARAM", "\"" + strMarker + "\""}}));
        QVERIFY(outcome.bResult);
        QCOMPARE(TextsOf(outcome.messages), QStringList{});
        QTRY_VERIFY(QFileInfo::exists(strMarker));
    }

    // A program that is not there: the updater beside this program starts
    // with administrator rights and the update-check address, or what the
    // page names instead.
    void missingProgramStartsUpdater_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<QString>("updater");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("defaults")
            << Command6({{"PATH", "<dir>/programs"}, {"EXEFILE", "prog"}, {"PARAM", "not for the updater"}})
            << "Kadru.exe" << QStringList{kUpdateCheckUrl};
        QTest::newRow("no EXEFILE: the folder is no program")
            << Command6({{"PATH", "<dir>/programs"}}) << "Kadru.exe" << QStringList{kUpdateCheckUrl};
        QTest::newRow("updater and parameters from the page")
            << Command6({{"EXEFILE", "prog"}, {"UPDFILE", "Other Updater.bin"},
                         {"UPDPARAM", R"(--check "a b")"}})
            << "Other Updater.bin" << QStringList{"--check", "a b"};
    }

    void missingProgramStartsUpdater()
    {
        QFETCH(QString, packet);
        QFETCH(QString, updater);
        QFETCH(QStringList, arguments);
        packet.replace("<dir>", m_dir->path());
        QVERIFY(QDir().mkpath(ProgramFolder()));
        const QString strUpdater = QDir(AppFolder()).filePath(updater);
        QVERIFY(InstallRecorder(strUpdater));

        const Outcome outcome = Launch(packet);
        QVERIFY(outcome.bResult);
        QCOMPARE(TextsOf(outcome.messages), QStringList{});
        const QStringList elevated = WaitForRecord(kElevator);
        QCOMPARE(elevated.mid(1), QStringList{strUpdater} + arguments);
        QCOMPARE(WaitForRecord(updater).mid(1), arguments);
        QCOMPARE(Records(), (QStringList{updater, kElevator}));  // and not "prog"
    }

    // The updater runs with administrator rights, so a page only picks which
    // file of the program's own folder it is: a name that leads anywhere
    // else is refused with the launch error, even when a program is there.
    void updaterOutsideTheProgramFolderIsRefused_data()
    {
        QTest::addColumn<QString>("updater");
        QTest::addColumn<QString>("installedAt");  // under the test folder; "" none
        QTest::newRow("parent folder") << "../outside.bin" << "outside.bin";
        QTest::newRow("down and up again") << "../app/../outside.bin" << "outside.bin";
        QTest::newRow("sub-folder") << "tools/Kadru.exe" << "app/tools/Kadru.exe";
        QTest::newRow("backslashes") << "..\\outside.bin" << "app/..\\outside.bin";
        QTest::newRow("absolute") << "/usr/bin/id" << "";
        QTest::newRow("parent itself") << ".." << "";
        QTest::newRow("empty") << "" << "";
    }

    void updaterOutsideTheProgramFolderIsRefused()
    {
        QFETCH(QString, updater);
        QFETCH(QString, installedAt);
        if (!installedAt.isEmpty())
            QVERIFY(InstallRecorder(Dir(installedAt)));
        QVERIFY(InstallRecorder(QDir(AppFolder()).filePath("Kadru.exe")));

        const Outcome outcome = Launch(Command6({{"EXEFILE", "prog"}, {"UPDFILE", updater}}));
        QVERIFY(!outcome.bResult);
        QCOMPARE(TextsOf(outcome.messages), QStringList{QStringLiteral("프로그램 실행 에러 !!.\r\n0x16")});  // EINVAL
        QTest::qWait(kQuietMs);
        QCOMPARE(Records(), QStringList{});
    }

    // No program and no updater: the user is told to reinstall, and nothing starts.
    void missingUpdaterShowsMessage_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<QString>("folderInsteadOfUpdater");
        QTest::newRow("Kadru.exe missing") << Command6({{"EXEFILE", "prog"}}) << "";
        // The text names the default updater whatever the page asked for.
        QTest::newRow("page's updater missing")
            << Command6({{"EXEFILE", "prog"}, {"UPDFILE", "Other.bin"}}) << "";
        QTest::newRow("Kadru.exe is a folder") << Command6({{"EXEFILE", "prog"}}) << "Kadru.exe";
    }

    void missingUpdaterShowsMessage()
    {
        QFETCH(QString, packet);
        QFETCH(QString, folderInsteadOfUpdater);
        if (!folderInsteadOfUpdater.isEmpty())
            QVERIFY(QDir(AppFolder()).mkpath(folderInsteadOfUpdater));

        const Outcome outcome = Launch(packet);
        QVERIFY(!outcome.bResult);
        QCOMPARE(TextsOf(outcome.messages), QStringList{kUpdaterMissing});
        QCOMPARE(outcome.messages[0].strTitle, QStringLiteral("Zintar"));
        QCOMPARE(outcome.messages[0].icon, QMessageBox::Warning);
        QCOMPARE(outcome.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QTest::qWait(kQuietMs);
        QCOMPARE(Records(), QStringList{});
    }

    // A failure is shown in one box at a time: the box waits for the user
    // while packets are still handled, and a page failing in a loop would
    // stack box on box. Failures while one shows are logged instead.
    void failuresDoNotStackBoxes_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<QString>("message");
        QTest::newRow("updater missing") << Command6({{"EXEFILE", "prog"}}) << kUpdaterMissing;
        QTest::newRow("refused updater") << Command6({{"EXEFILE", "prog"}, {"UPDFILE", "../x"}})
                                         << QStringLiteral("프로그램 실행 에러 !!.\r\n0x16");
    }

    void failuresDoNotStackBoxes()
    {
        QFETCH(QString, packet);
        QFETCH(QString, message);
        int nWhileShown = 0;
        bool bAnyStarted = false;
        // Runs inside the first box's own event loop, as packets do.
        QTimer::singleShot(0, this, [&] {
            for (; nWhileShown < 5; ++nWhileShown) {
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("still shown")));
                bAnyStarted |= m_launcher->Launch(Packet(packet));
            }
        });
        const Outcome outcome = Launch(packet);
        QVERIFY(!outcome.bResult);
        QCOMPARE(nWhileShown, 5);
        QVERIFY(!bAnyStarted);
        QCOMPARE(TextsOf(outcome.messages), QStringList{message});
    }

    // The program file holds "123456789", whose CRC-32 is 0xCBF43926. Pages
    // send the checksum as a signed number. RUNASADMIN makes the stand-in for
    // pkexec note which file was chosen: the program, or the updater.
    void checksum_data()
    {
        QTest::addColumn<QString>("crcTag");  // "-" for none
        QTest::addColumn<bool>("programChosen");
        QTest::newRow("same 32 bits, signed") << "-873187034" << true;
        QTest::newRow("no CRC tag") << "-" << true;
        QTest::newRow("CRC 0: no check") << "0" << true;
        // Read as a number, 3421780262 stops at 2147483647: not the same bits.
        QTest::newRow("unsigned reading saturates") << "3421780262" << false;
        QTest::newRow("other checksum") << "12345" << false;
        QTest::newRow("unsigned bits minus one") << "-873187035" << false;
    }

    void checksum()
    {
        QFETCH(QString, crcTag);
        QFETCH(bool, programChosen);
        const QString strProgram = QDir(ProgramFolder()).filePath("prog");
        QVERIFY(WriteFile(strProgram, "123456789", kPlainFile));
        const QString strUpdater = QDir(AppFolder()).filePath("Kadru.exe");
        QVERIFY(InstallRecorder(strUpdater));

        QList<QPair<QString, QString>> tags{{"RUNASADMIN", "1"}, {"PATH", ProgramFolder()},
                                            {"EXEFILE", "prog"}, {"PARAM", "p"}};
        if (crcTag != "-")
            tags.append({"CRC", crcTag});
        const Outcome outcome = Launch(Command6(tags));
        QVERIFY(outcome.bResult);
        QCOMPARE(TextsOf(outcome.messages), QStringList{});
        const QStringList expected = programChosen ? QStringList{strProgram, "p"}
                                                   : QStringList{strUpdater, kUpdateCheckUrl};
        QCOMPARE(WaitForRecord(kElevator).mid(1), expected);
        if (!programChosen)
            QCOMPARE(WaitForRecord("Kadru.exe").mid(1), QStringList{kUpdateCheckUrl});
    }

    // A checksum that cannot be taken does not stop the program. Even root
    // cannot open a write-only entry of /proc/sys for reading, which makes it
    // the one unreadable file this test can count on; it cannot run either,
    // but the stand-in for pkexec shows it was chosen rather than the updater.
    void unreadableFileStartsUnchecked()
    {
        const QString strFolder = QStringLiteral("/proc/sys/vm");
        const QString strFile = QStringLiteral("compact_memory");
        QFile unreadable(strFolder + '/' + strFile);
        if (!QFileInfo(unreadable).isFile() || unreadable.open(QIODevice::ReadOnly))
            QSKIP("this system has no regular file that cannot be read");
        QVERIFY(InstallRecorder(QDir(AppFolder()).filePath("Kadru.exe")));

        const Outcome outcome = Launch(Command6({{"RUNASADMIN", "1"}, {"PATH", strFolder},
                                                 {"EXEFILE", strFile}, {"CRC", "12345"}}));
        QVERIFY(outcome.bResult);
        QCOMPARE(WaitForRecord(kElevator).mid(1), QStringList{unreadable.fileName()});
        QCOMPARE(Records(), QStringList{kElevator});
    }

    // RUNASADMIN starts the program through the elevation helper, which gets
    // the program's absolute path and the arguments, and runs it.
    void runAsAdmin()
    {
        QVERIFY(InstallRecorder(QDir(Dir("sys")).filePath("prog")));

        const Outcome outcome = Launch(Command6({{"RUNASADMIN", "1"}, {"PATH", "sys"},
                                                 {"EXEFILE", "prog"}, {"PARAM", R"(-v "a b")"}}));
        QVERIFY(outcome.bResult);
        QCOMPARE(TextsOf(outcome.messages), QStringList{});
        const QStringList arguments{"-v", "a b"};
        QCOMPARE(WaitForRecord(kElevator).mid(1), QStringList{Dir("sys/prog")} + arguments);
        QCOMPARE(WaitForRecord("prog").mid(1), arguments);
    }

    // A start that fails is shown with the system's error code, in hexadecimal.
    void failedStartShowsErrorCode_data()
    {
        QTest::addColumn<QString>("elevator");  // "" keeps the working one
        QTest::addColumn<QString>("runAsAdmin");
        QTest::addColumn<QFile::Permissions>("programPermissions");
        QTest::addColumn<QString>("message");
        QTest::newRow("elevation helper missing")
            << "<dir>/no-such-helper" << "1" << kExecutable
            << QStringLiteral("프로그램 실행 에러 !!.\r\n0x2");  // ENOENT
        QTest::newRow("elevation helper not executable")
            << "<dir>/helper-without-x" << "1" << kExecutable
            << QStringLiteral("프로그램 실행 에러 !!.\r\n0xd");  // EACCES
        QTest::newRow("elevation helper not a program")
            << "<dir>/helper-garbage" << "1" << kExecutable
            << QStringLiteral("프로그램 실행 에러 !!.\r\n0x8");  // ENOEXEC
        QTest::newRow("program not executable")
            << "" << "0" << kPlainFile
            << QStringLiteral("프로그램 실행 에러 !!.\r\n0xd");
    }

    void failedStartShowsErrorCode()
    {
        QFETCH(QString, elevator);
        QFETCH(QString, runAsAdmin);
        QFETCH(QFile::Permissions, programPermissions);
        QFETCH(QString, message);
        QVERIFY(WriteFile(Dir("helper-without-x"), "#!/bin/sh\n", kPlainFile));
        QVERIFY(WriteFile(Dir("helper-garbage"), "not a program", kExecutable));
        if (!elevator.isEmpty())
            UseElevator(elevator.replace("<dir>", m_dir->path()));
        const QString strProgram = QDir(ProgramFolder()).filePath("prog");
        QVERIFY(InstallRecorder(strProgram));
        QVERIFY(QFile::setPermissions(strProgram, programPermissions));
        QVERIFY(InstallRecorder(QDir(AppFolder()).filePath("Kadru.exe")));

        const Outcome outcome = Launch(Command6({{"RUNASADMIN", runAsAdmin},
                                                 {"PATH", ProgramFolder()}, {"EXEFILE", "prog"}}));
        QVERIFY(!outcome.bResult);
        QCOMPARE(TextsOf(outcome.messages), QStringList{message});
        QCOMPARE(outcome.messages[0].strTitle, QStringLiteral("Zintar"));
        QTest::qWait(kQuietMs);
        QCOMPARE(Records(), QStringList{});  // no updater in its place
    }

    // The box the program tells and asks with: the button pressed comes back,
    // the title is the program's, and the whole program waits for it.
    void messageBox()
    {
        {
            MessageBoxCatcher catcher(QMessageBox::No);
            QCOMPARE(ShowMessageBox("종료하시겠습니까?", QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::Question),
                     QMessageBox::No);
            QCOMPARE(catcher.m_seen.size(), 1);
            QCOMPARE(catcher.m_seen[0].icon, QMessageBox::Question);
            QCOMPARE(catcher.m_seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
        }
        MessageBoxCatcher catcher(QMessageBox::Ok);
        QCOMPARE(ShowMessageBox("줄 하나\r\n줄 둘"), QMessageBox::Ok);
        QCOMPARE(catcher.m_seen.size(), 1);
        const MessageBoxCatcher::Seen& seen = catcher.m_seen[0];
        QCOMPARE(seen.text, QStringLiteral("줄 하나\r\n줄 둘"));
        QCOMPARE(seen.strTitle, QStringLiteral("Zintar"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen.modality, Qt::ApplicationModal);
    }
};

ZINTAR_TEST_MAIN(LaunchTest)
#include "LaunchTest.moc"
