// The real program loads what its alarm sound needs (its sound module, Qt
// Multimedia and the sound libraries below it) with the first alarm that
// sounds, not at its start: a start pays nothing for a sound it has not
// made, and a silent alarm loads none of it. Read from outside, in the
// program's own memory map.

#include "PushedProgram.h"
#include "Wait.h"
#include "X11Tools.h"

#include <QFile>

#include <algorithm>
#include <QTest>

using namespace X11Tools;

namespace {

// What the sound brings into the program's process.
const QStringList kSoundFiles{QStringLiteral("/zintar-sound.so"), QStringLiteral("/libQt6Multimedia.so")};

// The files of kSoundFiles that the process maps.
QStringList MappedSoundFiles(qint64 nPid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(nPid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no memory map)")};
    const QByteArray text = maps.readAll();
    QStringList found;
    for (const QString& strFile : kSoundFiles) {
        if (text.contains(strFile.toUtf8()))
            found.append(strFile);
    }
    return found;
}

} // namespace

class AlarmSoundDesktopTest : public QObject
{
    Q_OBJECT

    PushedProgram m_program;

    // Pushes an alarm and waits for its window and its page's request. The
    // pop-up asks for its sound as it asks for its page, which the server
    // hears after that.
    bool Alarm(const QString& strColour, int nSound)
    {
        m_program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>%1flat.html?colour=%2</URL>"
                                      "<DLGTIT>alarm-%2</DLGTIT><ANIM_TIME>1</ANIM_TIME><CLOSESEC>0</CLOSESEC>"
                                      "<SOUND>%3</SOUND></PKT>")
                           .arg(m_program.Pages().BaseUrl(), strColour)
                           .arg(nSound));
        const auto asked = [&] {
            const QList<HttpServer::Request> requests = m_program.Pages().RequestsFor(QStringLiteral("/flat.html"));
            return std::any_of(requests.cbegin(), requests.cend(), [&](const HttpServer::Request& request) {
                return request.query == QStringLiteral("colour=") + strColour;
            });
        };
        return WaitForWindow(m_program.Pid(), QStringLiteral("^alarm-%1$").arg(strColour)) != 0 && WaitFor(asked, 15000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_program.Start(), m_program.Output().constData()); }

    void cleanupTestCase()
    {
        QVERIFY(m_program.Process().Stop());
        QCOMPARE(m_program.Process().Process().exitCode(), 0);
    }

    void soundIsLoadedWithTheFirstAlarmThatSounds()
    {
        const qint64 nPid = m_program.Pid();
        QCOMPARE(MappedSoundFiles(nPid), QStringList());
        QVERIFY(Alarm(QStringLiteral("111111"), 0));
        QCOMPARE(MappedSoundFiles(nPid), QStringList());
        QVERIFY(Alarm(QStringLiteral("222222"), 1));
        ZTRY_COMPARE(MappedSoundFiles(nPid), kSoundFiles);
        // The program goes on: another alarm, sounding too, comes up.
        QVERIFY(Alarm(QStringLiteral("333333"), 1));
    }
};

QTEST_MAIN(AlarmSoundDesktopTest)
#include "AlarmSoundDesktopTest.moc"
