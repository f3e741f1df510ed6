// The single-instance lock: held as long as its owner lives, however old.

#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oldLockOfALiveOwnerHolds_data()
    {
        QTest::addColumn<bool>("held");
        // Held by a live instance in this process, with the system's own
        // lock on the file as well.
        QTest::newRow("held") << true;
        // Only its contents name a live instance of the program (this
        // process), as on a file system without the system's locks.
        QTest::newRow("named in the file") << false;
    }

    // A program that has run for a day still holds its lock: the age of a
    // lock whose owner lives never makes it stale, so a second start finds
    // the running one instead of taking the lock from it.
    void oldLockOfALiveOwnerHolds()
    {
        QFETCH(bool, held);
        QTemporaryDir folder;
        const QString strLock = QDir(folder.path()).filePath(QStringLiteral("zintar.lock"));
        SingleInstance running({folder.path()});
        if (held) {
            QCOMPARE(running.TryLock(), SingleInstance::Claim::Owner);
        } else {
            QFile lock(strLock);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                       + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
                       + QSysInfo::machineHostName().toUtf8() + '\n');
        }
        {
            QFile lock(strLock);
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        SingleInstance second({folder.path()});
        QCOMPARE(second.TryLock(), SingleInstance::Claim::HeldByLive);
        QCOMPARE(second.Folder(), folder.path());
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
