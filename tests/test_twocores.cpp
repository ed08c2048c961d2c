// The two-core runner: both halves always end, an error of either reaches
// the caller once, and the next job runs on a runner left as good as new. A
// half started early waits for the caller's hand-off before it writes.
#include "platform/twocores.h"

#include <QtTest>

#include <atomic>
#include <functional>
#include <stdexcept>

class TestTwoCores : public QObject {
    Q_OBJECT

private slots:
    void bothHalvesRun();
    void aFailingHalfReachesTheCallerAndTheNextJobRuns_data();
    void aFailingHalfReachesTheCallerAndTheNextJobRuns();
    void aStartedHalfWritesOnlyOnceHandedOver_data();
    void aStartedHalfWritesOnlyOnceHandedOver();
    void joinPassesTheStartedHalfsErrorOn();
};

void TestTwoCores::bothHalvesRun()
{
    TTwoCores cores;
    for (int round = 0; round < 100; ++round) {
        std::atomic<int> seen{0};
        cores.Run([&](int part) { seen += part == 0 ? 1 : 2; });
        QCOMPARE(seen.load(), 3);
    }
}

void TestTwoCores::aFailingHalfReachesTheCallerAndTheNextJobRuns_data()
{
    QTest::addColumn<bool>("firstThrows");
    QTest::addColumn<bool>("secondThrows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the caller's half throws") << true << false << "half 0";
    QTest::newRow("the helper's half throws") << false << true << "half 1";
    QTest::newRow("both throw: the caller's error wins") << true << true << "half 0";
}

void TestTwoCores::aFailingHalfReachesTheCallerAndTheNextJobRuns()
{
    QFETCH(bool, firstThrows);
    QFETCH(bool, secondThrows);
    QFETCH(QString, expected);

    TTwoCores cores;
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> ended{0};
        QString caught;
        try {
            cores.Run([&](int part) {
                // The other half is slow, so a runner that returned early would be seen.
                if ((part == 0 && firstThrows) || (part == 1 && secondThrows)) {
                    ++ended;
                    throw std::runtime_error(part == 0 ? "half 0" : "half 1");
                }
                QThread::msleep(5);
                ++ended;
            });
        } catch (const std::runtime_error& e) {
            caught = QString::fromLatin1(e.what());
        }
        QCOMPARE(caught, expected);
        QCOMPARE(ended.load(), 2); // both halves had ended when Run returned

        // The next job finds the helper idle and runs whole.
        std::atomic<int> seen{0};
        cores.Run([&](int part) { seen += part == 0 ? 1 : 2; });
        QCOMPARE(seen.load(), 3);
    }
}

void TestTwoCores::aStartedHalfWritesOnlyOnceHandedOver_data()
{
    QTest::addColumn<bool>("released");
    QTest::newRow("released: the helper writes after the caller") << true;
    QTest::newRow("abandoned: the helper writes nothing") << false;
}

void TestTwoCores::aStartedHalfWritesOnlyOnceHandedOver()
{
    QFETCH(bool, released);

    TTwoCores cores;
    for (int round = 0; round < 20; ++round) {
        THandOff surface;
        std::atomic<int> written{0}, callerDone{0}, seenByHelper{-1};
        surface.Hold();
        const std::function<void(int)> job = [&](int part) {
            if (part == 1 && surface.AwaitRelease()) {
                seenByHelper = callerDone.load();
                ++written;
            }
        };
        cores.Start(job);
        QThread::msleep(2); // the helper is waiting by now, or soon
        callerDone = 1;
        if (released)
            surface.Release();
        else
            surface.Abandon();
        cores.Join();
        QCOMPARE(written.load(), released ? 1 : 0);
        if (released)
            QCOMPARE(seenByHelper.load(), 1); // not before the caller had ended
    }
}

void TestTwoCores::joinPassesTheStartedHalfsErrorOn()
{
    TTwoCores cores;
    const std::function<void(int)> failing = [](int) { throw std::runtime_error("half 1"); };
    cores.Start(failing);
    QString caught;
    try {
        cores.Join();
    } catch (const std::runtime_error& e) {
        caught = QString::fromLatin1(e.what());
    }
    QCOMPARE(caught, QString("half 1"));

    // The runner is idle again for the next job.
    std::atomic<int> seen{0};
    cores.Run([&](int part) { seen += part == 0 ? 1 : 2; });
    QCOMPARE(seen.load(), 3);
}

QTEST_APPLESS_MAIN(TestTwoCores)
#include "test_twocores.moc"
