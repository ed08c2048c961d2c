// The tempo: how many frames run over a stretch of fake time at each setting,
// however the loop wakes, and the window's key that chooses it. Real time is
// never waited for here: a benchmark measures the real frames a second
// (bench-tempo, web/tempo-bench.mjs).
#include "commands_fixture.h"

#include "platform/framepacer.h"

#include <cmath>

namespace {

// A loop as the window's and the page worker's run: it asks the pacer, sleeps
// as long as it says (waking wakeLate ms after that), or runs a frame that
// takes frameMs. Input arrives every inputMs and wakes the loop early, as a
// mouse move does. Returns the frames run in the first spanMs.
int FramesOver(TFramePacer& pacer, double spanMs, double frameMs, double wakeLate, double inputMs)
{
    int frames = 0;
    double now = 0, nextInput = inputMs;
    while (now < spanMs) {
        const double wait = pacer.Wait(now);
        if (wait > 0) {
            double wake = now + wait + wakeLate;
            if (inputMs > 0 && nextInput < wake) {
                wake = nextInput;
                nextInput += inputMs;
            }
            now = wake;
            continue;
        }
        ++frames;
        pacer.Ran(now);
        now += frameMs;
    }
    return frames;
}

} // namespace

class TestTempo : public QObject {
    Q_OBJECT

    TShownPlate plate;

private slots:
    void framesOverFakeTime_data();
    void framesOverFakeTime();
    void slowFrameBringsNoBurst();
    void fasterTempoTakesHoldAtOnce();
    void keyGoesRoundTheTempi();
};

void TestTempo::framesOverFakeTime_data()
{
    QTest::addColumn<int>("tempo");
    QTest::addColumn<double>("frameMs");
    QTest::addColumn<double>("wakeLate");
    QTest::addColumn<double>("inputMs");
    QTest::addColumn<int>("frames"); // over 10 s

    QTest::newRow("as designed, frames back to back") << 0 << 0.5 << 0.0 << 0.0 << 20000;
    QTest::newRow("60 a second") << 60 << 0.5 << 0.0 << 0.0 << 600;
    QTest::newRow("25 a second") << 25 << 0.5 << 0.0 << 0.0 << 250;
    QTest::newRow("10 a second") << 10 << 0.5 << 0.0 << 0.0 << 100;
    QTest::newRow("2 a second") << 2 << 0.5 << 0.0 << 0.0 << 20;
    QTest::newRow("a timer that wakes 3 ms late keeps 60 on average") << 60 << 0.5 << 3.0 << 0.0 << 600;
    QTest::newRow("mouse moves every 2 ms do not hurry 10 a second") << 10 << 0.5 << 0.0 << 2.0 << 100;
    QTest::newRow("frames of 30 ms give what they can below 60") << 60 << 30.0 << 0.0 << 0.0 << 334;
}

void TestTempo::framesOverFakeTime()
{
    QFETCH(int, tempo);
    QFETCH(double, frameMs);
    QFETCH(double, wakeLate);
    QFETCH(double, inputMs);
    QFETCH(int, frames);

    TFramePacer pacer;
    pacer.SetTempo(tempo);
    const int ran = FramesOver(pacer, 10000, frameMs, wakeLate, inputMs);
    QVERIFY2(std::abs(ran - frames) <= 1, qPrintable(QStringLiteral("%1 frames ran").arg(ran)));
}

// A frame that takes longer than a period is followed by the next at once,
// then the tempo goes on: no run of frames to make up for the lost time.
void TestTempo::slowFrameBringsNoBurst()
{
    TFramePacer pacer;
    pacer.SetTempo(10);
    pacer.Ran(0);
    QCOMPARE(pacer.Wait(50), 50.0);
    pacer.Ran(100);  // on time
    pacer.Ran(1000); // a frame that ended 800 ms late
    QCOMPARE(pacer.Wait(1000), 0.0);
    pacer.Ran(1000);
    QCOMPARE(pacer.Wait(1000), 100.0);
}

// From 2 a second to 60 the next frame does not wait out the half second.
void TestTempo::fasterTempoTakesHoldAtOnce()
{
    TFramePacer pacer;
    pacer.SetTempo(2);
    pacer.Ran(0);
    QVERIFY(pacer.Wait(10) > 400);
    pacer.SetTempo(60);
    QCOMPARE(pacer.Wait(10), 0.0);
    pacer.SetTempo(TFramePacer::Uncapped);
    pacer.Ran(10);
    QCOMPARE(pacer.Wait(10), 0.0);
}

// t walks max, 60, 25, 10, 2 and round again, wherever the focus is; the
// title names a chosen tempo and is the designed one at max.
void TestTempo::keyGoesRoundTheTempi()
{
    plate.Open();
    QCOMPARE(plate->Tempo(), TFramePacer::Uncapped);
    QStringList titles;
    for (int press = 0; press < 5; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T);
        titles << QString::number(plate->Tempo()) + " " + plate->windowTitle();
    }
    QCOMPARE(titles, QStringList({"60 A* in Graph · Tempo 60 Bilder/s", "25 A* in Graph · Tempo 25 Bilder/s",
                                  "10 A* in Graph · Tempo 10 Bilder/s", "2 A* in Graph · Tempo 2 Bilder/s",
                                  "0 A* in Graph"}));
    plate.Close();
}

QTEST_MAIN(TestTempo)
#include "test_tempo.moc"
