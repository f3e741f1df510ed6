// The registry of open windows: each family counted alone against its cap,
// a window entered once, gone from it when it leaves or is destroyed, and a
// refusal said once for each run of refusals.

#include "app/WindowRegistry.h"

#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

using Family = WindowRegistry::Family;

class WindowRegistryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void familiesAreCountedApart()
    {
        WindowRegistry windows;
        std::vector<std::unique_ptr<QWidget>> popups;
        for (int i = 0; i < WindowRegistry::kMaxOpen; ++i) {
            popups.push_back(std::make_unique<QWidget>());
            QVERIFY(windows.HasRoom(Family::AlarmPopup));
            windows.Enter(Family::AlarmPopup, popups.back().get());
        }
        QVERIFY(!windows.HasRoom(Family::AlarmPopup));
        QVERIFY(windows.HasRoom(Family::PageWindow));
        QVERIFY(windows.HasRoom(Family::PageOpened));
        QCOMPARE(windows.Open(Family::AlarmPopup).constFirst(), popups.front().get());
        QCOMPARE(windows.Open(Family::AlarmPopup).constLast(), popups.back().get());
        QVERIFY(windows.Open(Family::PageWindow).isEmpty());
    }

    void enteredOnceAndGoneWhenLeftOrDestroyed()
    {
        WindowRegistry windows;
        QWidget kept;
        auto pDestroyed = std::make_unique<QWidget>();
        QWidget left;
        for (QWidget* pWindow : {&kept, pDestroyed.get(), &left, &kept})
            windows.Enter(Family::PageWindow, pWindow);
        QCOMPARE(windows.OpenCount(Family::PageWindow), 3);
        pDestroyed.reset();
        windows.Leave(&left);
        QCOMPARE(windows.Open(Family::PageWindow), QList<QWidget*>{&kept});
        windows.Enter(Family::PageWindow, nullptr);
        QCOMPARE(windows.OpenCount(Family::PageWindow), 1);
    }

    void refusalSaidOncePerRun()
    {
        WindowRegistry windows;
        QVERIFY(windows.FirstRefusal(Family::PageOpened));
        QVERIFY(!windows.FirstRefusal(Family::PageOpened));
        // Another family's refusals are their own.
        QVERIFY(windows.FirstRefusal(Family::AlarmPopup));
        // A window that enters ends the run.
        QWidget window;
        windows.Enter(Family::PageOpened, &window);
        QVERIFY(windows.FirstRefusal(Family::PageOpened));
        QVERIFY(!windows.FirstRefusal(Family::AlarmPopup));
    }
};

QTEST_MAIN(WindowRegistryTest)
#include "WindowRegistryTest.moc"
