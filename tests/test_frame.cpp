// The frame step on the real window: running and paused, the mouse's push
// and pull, rounding of velocities, wrapping at the plate's bounds, and the
// picture that a frame composes and puts on the image.
#include "agenten/agent.h"
#include "facsSteer/moveplate.h"
#include "platform/rtl.h"
#include "tests/support/scenes.h"

#include <QtTest>

#include <memory>

namespace {

// A fresh window; nodes are placed with the position and velocity a case
// needs. Attach distance 5 keeps nodes apart from one another unless a case
// wants a graph.
struct Window {
    std::unique_ptr<TMovePlate> w = std::make_unique<TMovePlate>();

    TBaseShape* add(int x, int y, double vx = 0, double vy = 0, int attach = 5)
    {
        return PlaceNode(*w, {x, y, vx, vy, attach});
    }
    bool frame()
    {
        bool done = true; // the loop presets it
        w->ApplicationEvents1Idle(nullptr, done);
        return done;
    }
    TColor back(int x, int y) const { return w->BackBuffer->Canvas().Pixel(x, y); }
    QString label() const { return w->Lbl_Pfad->text(); }
    TColor labelColor() const { return TMovePlate::FontColor(w->Lbl_Pfad); }
};

const QString kNoPath = QStringLiteral("kein Pfad möglich!");
const QString kPath = QStringLiteral("Pfad erstellt");

} // namespace

class TestFrame : public QObject {
    Q_OBJECT

private slots:
    void init() { RandomState = 0; }

    void runningAsksForTheNextFrame();
    void pausedDoesNothing();

    void mouseOffsetsAtHalves_data();
    void mouseOffsetsAtHalves();
    void mouseRadiusIsExclusive();
    void nodeUnderTheMouseStops();
    void mouseVelocityStaysAfterLeaving();

    void moveRoundsVelocityHalfEven_data();
    void moveRoundsVelocityHalfEven();

    void wrapAtTheBounds_data();
    void wrapAtTheBounds();
    void nodeBeyondTheBoundIsDrawnThereThenWraps();

    void emptyPlate();
    void oneNode();
    void twoNodesWithoutStartAndGoal();
    void frameWithAPath();
    void edgesUseStartOfFramePositions();
    void outlineWidthFollowsTheLastFrame();
    void imageShowsTheBackBuffer();
};

void TestFrame::runningAsksForTheNextFrame()
{
    Window t;
    QVERIFY(!t.frame());
    t.add(100, 100);
    QVERIFY(!t.frame());
}

void TestFrame::pausedDoesNothing()
{
    Window t;
    TBaseShape* a = t.add(100, 100, 2, 1, 115);
    TBaseShape* b = t.add(105, 100, -1, 0, 115); // close enough to be pushed
    t.w->MouseRadius = 200;
    t.w->MouseX = 90;
    t.w->MouseY = 90;
    t.w->Paused = true;
    t.w->BackBuffer->Canvas().ScanLine(7)[7] = 0xFF00FFFFu;
    RandomState = 1234;

    QVERIFY(t.frame());
    QVERIFY(t.frame());
    QCOMPARE(a->X, 100);
    QCOMPARE(a->VX, 2.0);
    QCOMPARE(b->X, 105);
    QCOMPARE(b->VX, -1.0);
    QCOMPARE(RandomState, 1234u);
    QVERIFY(t.w->Positions.empty());
    QCOMPARE(t.back(7, 7), TColor(0x00FFFF)); // nothing drawn
    QCOMPARE(t.label(), kNoPath);

    // Running again: the two pushed nodes draw twice each in the neighbour
    // check, and nothing else in the frame draws.
    t.w->Paused = false;
    QVERIFY(!t.frame());
    QCOMPARE(RandomState, SeedAfter(1234u, 4));
    QVERIFY(a->X != 100 || a->Y != 100);
}

void TestFrame::mouseOffsetsAtHalves_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("sign");
    QTest::addColumn<double>("vx");
    QTest::addColumn<double>("vy");

    QTest::newRow("15 right pushes by 2") << 15 << 0 << 1 << 2.0 << 0.0;
    QTest::newRow("25 right pushes by 2") << 25 << 0 << 1 << 2.0 << 0.0;
    QTest::newRow("35 right pushes by 4") << 35 << 0 << 1 << 4.0 << 0.0;
    QTest::newRow("5 right does not push") << 5 << 0 << 1 << 0.0 << 0.0;
    QTest::newRow("15 left pushes by -2") << -15 << 0 << 1 << -2.0 << 0.0;
    QTest::newRow("25 left pushes by -2") << -25 << 0 << 1 << -2.0 << 0.0;
    QTest::newRow("5 left does not push") << -5 << 0 << 1 << 0.0 << 0.0;
    QTest::newRow("15 below pushes down by 2") << 0 << 15 << 1 << 0.0 << 2.0;
    QTest::newRow("25 above pushes up by 2") << 0 << -25 << 1 << 0.0 << -2.0;
    QTest::newRow("a slant of 18, 24 pushes by 2, 2") << 18 << 24 << 1 << 2.0 << 2.0;
    QTest::newRow("15 right pulls by -2") << 15 << 0 << -1 << -2.0 << 0.0;
    QTest::newRow("25 right pulls by -2") << 25 << 0 << -1 << -2.0 << 0.0;
    QTest::newRow("5 right does not pull") << 5 << 0 << -1 << 0.0 << 0.0;
    QTest::newRow("15 left pulls by 2") << -15 << 0 << -1 << 2.0 << 0.0;
    QTest::newRow("15 below pulls up by 2") << 0 << 15 << -1 << 0.0 << -2.0;
}

void TestFrame::mouseOffsetsAtHalves()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, sign);
    QFETCH(double, vx);
    QFETCH(double, vy);

    Window t;
    t.w->MouseX = 400;
    t.w->MouseY = 200;
    t.w->MouseRadius = 40;
    t.w->MouseSign = sign;
    TBaseShape* n = t.add(400 + dx, 200 + dy, 0.5, -1.0);
    t.frame();
    // Replaced, not added to; the move uses it in the same frame.
    QCOMPARE(n->VX, vx);
    QCOMPARE(n->VY, vy);
    QCOMPARE(n->X, 400 + dx + int(vx));
    QCOMPARE(n->Y, 200 + dy + int(vy));
}

void TestFrame::mouseRadiusIsExclusive()
{
    // 18, 24 away: a distance of exactly 30.
    for (const auto& [radius, feels] : {std::pair{30, false}, std::pair{31, true}, std::pair{0, false}}) {
        Window t;
        t.w->MouseX = 300;
        t.w->MouseY = 300;
        t.w->MouseRadius = radius;
        TBaseShape* n = t.add(318, 324, 1.0, 0.0);
        t.frame();
        QCOMPARE(n->VX, feels ? 2.0 : 1.0);
        QCOMPARE(n->VY, feels ? 2.0 : 0.0);
        QCOMPARE(n->X, feels ? 320 : 319);
    }
}

void TestFrame::nodeUnderTheMouseStops()
{
    Window t;
    t.w->MouseX = 250;
    t.w->MouseY = 150;
    t.w->MouseRadius = 1;
    TBaseShape* n = t.add(250, 150, 1.0, -1.0);
    t.frame();
    QCOMPARE(n->VX, 0.0);
    QCOMPARE(n->VY, 0.0);
    QCOMPARE(n->X, 250);
    QCOMPARE(n->Y, 150);
}

void TestFrame::mouseVelocityStaysAfterLeaving()
{
    Window t;
    t.w->MouseX = 300;
    t.w->MouseY = 300;
    t.w->MouseRadius = 20;
    TBaseShape* n = t.add(315, 300, 0.0, 0.0);
    t.frame();
    QCOMPARE(n->X, 317);
    t.w->MouseRadius = 0;
    t.frame();
    t.frame();
    QCOMPARE(n->VX, 2.0);
    QCOMPARE(n->X, 321);
}

void TestFrame::moveRoundsVelocityHalfEven_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("step");

    QTest::newRow("0.5 moves by 0") << 0.5 << 0;
    QTest::newRow("1.5 moves by 2") << 1.5 << 2;
    QTest::newRow("2.5 moves by 2") << 2.5 << 2;
    QTest::newRow("-0.5 moves by 0") << -0.5 << 0;
    QTest::newRow("-1.5 moves by -2") << -1.5 << -2;
    QTest::newRow("-2.5 moves by -2") << -2.5 << -2;
    QTest::newRow("0.6 moves by 1") << 0.6 << 1;
}

void TestFrame::moveRoundsVelocityHalfEven()
{
    QFETCH(double, v);
    QFETCH(int, step);
    Window t;
    TBaseShape* a = t.add(300, 200, v, 0.0);
    TBaseShape* b = t.add(500, 300, 0.0, v);
    t.frame();
    QCOMPARE(a->X, 300 + step);
    QCOMPARE(a->Y, 200);
    QCOMPARE(b->X, 500);
    QCOMPARE(b->Y, 300 + step);
    // The velocity itself is kept unrounded.
    QCOMPARE(a->VX, v);
    QCOMPARE(b->VY, v);
}

void TestFrame::wrapAtTheBounds_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("velocity");
    QTest::addColumn<QPoint>("to");

    // Bounds: x 2 to 765, y 6 to 446.
    QTest::newRow("x at the left bound stays") << QPoint(2, 100) << QPoint(0, 0) << QPoint(2, 100);
    QTest::newRow("x at the right bound stays") << QPoint(765, 100) << QPoint(0, 0) << QPoint(765, 100);
    QTest::newRow("y at the top bound stays") << QPoint(300, 6) << QPoint(0, 0) << QPoint(300, 6);
    QTest::newRow("y at the bottom bound stays") << QPoint(300, 446) << QPoint(0, 0) << QPoint(300, 446);
    QTest::newRow("one left of the bound wraps right, then moves") << QPoint(1, 100) << QPoint(1, 0)
                                                                   << QPoint(766, 100);
    QTest::newRow("far left wraps right") << QPoint(-300, 100) << QPoint(-1, 0) << QPoint(764, 100);
    QTest::newRow("one right of the bound wraps left") << QPoint(766, 100) << QPoint(0, 0) << QPoint(2, 100);
    QTest::newRow("one above the bound wraps down") << QPoint(300, 5) << QPoint(0, 0) << QPoint(300, 446);
    QTest::newRow("one below the bound wraps up, then moves") << QPoint(300, 447) << QPoint(0, -1)
                                                              << QPoint(300, 5);
    QTest::newRow("both axes in one frame") << QPoint(1000, -20) << QPoint(1, 1) << QPoint(3, 447);
    QTest::newRow("both axes the other way") << QPoint(0, 900) << QPoint(0, 0) << QPoint(765, 6);
}

void TestFrame::wrapAtTheBounds()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, velocity);
    QFETCH(QPoint, to);
    Window t;
    TBaseShape* n = t.add(from.x(), from.y(), velocity.x(), velocity.y());
    t.frame();
    QCOMPARE(QPoint(n->X, n->Y), to);
}

void TestFrame::nodeBeyondTheBoundIsDrawnThereThenWraps()
{
    Window t;
    TBaseShape* n = t.add(765, 200, 1.0, 0.0);
    t.frame();
    QCOMPARE(n->X, 766);
    QCOMPARE(t.back(766, 200), clRed);
    t.frame();
    QCOMPARE(n->X, 3);
    QCOMPARE(t.back(3, 200), clRed);
}

void TestFrame::emptyPlate()
{
    Window t;
    t.frame();
    QVERIFY(t.w->Positions.empty());
    QVERIFY(!t.w->PathFound);
    const int w = t.w->BackBuffer->Width(), h = t.w->BackBuffer->Height();
    // Green outline all round, black inside, nothing else.
    for (int x = 0; x < w; ++x) {
        QCOMPARE(t.back(x, 0), clGreen);
        QCOMPARE(t.back(x, h - 1), clGreen);
    }
    for (int y = 0; y < h; ++y) {
        QCOMPARE(t.back(0, y), clGreen);
        QCOMPARE(t.back(w - 1, y), clGreen);
    }
    int other = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            other += t.back(x, y) != clBlack;
    QCOMPARE(other, 0);
    QCOMPARE(t.label(), kNoPath);
    QCOMPARE(t.labelColor(), clRed);
}

void TestFrame::oneNode()
{
    Window t;
    TBaseShape* n = t.add(100, 100, 3.0, 0.0);
    n->SetKind(nkStart);
    t.w->StartNode = n;
    t.w->GoalNode = n;
    t.w->PathFound = true;
    t.frame();
    QVERIFY(!t.w->PathFound); // no search with one node
    QCOMPARE(t.w->OpenList.Count(), 0);
    QCOMPARE(n->Kind, int(nkStart)); // a search would have made it the goal
    QVERIFY(!n->Closed);
    QCOMPARE(n->X, 103);
    // Drawn where it moved to, with the looks of its kind.
    QCOMPARE(t.back(103, 100), clBlue);
    QCOMPARE(t.back(97, 100), clBlack);
    QCOMPARE(t.label(), kNoPath);
    QCOMPARE(t.labelColor(), clRed);
    QCOMPARE(t.w->Positions.size(), size_t(1));
    QCOMPARE(t.w->Positions[0].X, 100);
}

void TestFrame::twoNodesWithoutStartAndGoal()
{
    Window t;
    TBaseShape* a = t.add(200, 200, 0, 0, 115);
    TBaseShape* b = t.add(290, 200, 0, 0, 115);
    t.w->OpenList.Add(b); // left from an earlier search
    t.w->GoalNode = b;    // a goal but no start
    b->F = 17;
    t.frame();
    QVERIFY(!t.w->PathFound);
    QCOMPARE(t.w->OpenList.Count(), 1);
    QCOMPARE(b->F, 17);
    QCOMPARE(a->Kind, int(nkNormal));
    QCOMPARE(b->Kind, int(nkNormal));
    QCOMPARE(t.back(201, 199), clRed); // inside the disc, off the edge
    QCOMPARE(t.back(245, 200), clMaroon); // their edge
    QCOMPARE(t.label(), kNoPath);
    QCOMPARE(t.labelColor(), clRed);
}

void TestFrame::frameWithAPath()
{
    Window t;
    // Start and goal 100 apart: joined, resting. A third node hangs off the
    // start; a fourth is alone.
    TBaseShape* s = t.add(200, 200, 0, 0, 115);
    TBaseShape* g = t.add(300, 200, 0, 0, 115);
    t.add(200, 290, 0, 0, 115);
    TBaseShape* lone = t.add(600, 400, 0, 0, 115);
    t.w->StartNode = s;
    t.w->GoalNode = g;
    t.frame();

    QVERIFY(t.w->PathFound);
    QCOMPARE(t.label(), kPath);
    QCOMPARE(t.labelColor(), clGreen);
    QCOMPARE(t.back(250, 200), clYellow);   // the path, over the edge
    QCOMPARE(t.back(200, 245), clMaroon);   // an edge off the path
    QCOMPARE(t.back(202, 197), clBlue);     // the start's disc
    QCOMPARE(t.back(302, 197), clLime);     // the goal's disc
    QCOMPARE(t.back(600, 400), clRed);      // an ordinary node's centre
    QCOMPARE(t.back(597, 400), clGreen);    // its outline
    QCOMPARE(t.back(0, 0), clGreen);        // the plate's outline
    QCOMPARE(t.back(500, 100), clBlack);
    QCOMPARE(lone->Kind, int(nkNormal));

    // The path gone (goal unset), the label turns back.
    t.w->GoalNode = nullptr;
    t.frame();
    QVERIFY(!t.w->PathFound);
    QCOMPARE(t.label(), kNoPath);
    QCOMPARE(t.labelColor(), clRed);
    QCOMPARE(t.back(250, 200), clMaroon);
}

void TestFrame::edgesUseStartOfFramePositions()
{
    Window t;
    TBaseShape* a = t.add(200, 200, 0, 0, 115);
    TBaseShape* b = t.add(300, 200, 0, 0, 115);
    // The mouse lifts b by 3 after the graph was built.
    t.w->MouseX = 300;
    t.w->MouseY = 230;
    t.w->MouseRadius = 40;
    t.frame();
    QCOMPARE(a->Y, 200);
    QCOMPARE(b->Y, 197);
    QCOMPARE(t.back(290, 200), clMaroon); // along the snapshot
    QCOMPARE(t.back(290, 197), clBlack);
    QCOMPARE(t.back(300, 197), clRed);     // the disc where b is now
}

void TestFrame::outlineWidthFollowsTheLastFrame()
{
    Window t;
    TBaseShape* s = t.add(200, 200, 0, 0, 115);
    TBaseShape* g = t.add(300, 200, 0, 0, 115);
    t.frame(); // nodes, no path
    QCOMPARE(t.back(1, 1), clBlack);

    t.w->StartNode = s;
    t.w->GoalNode = g;
    t.frame(); // the path leaves the pen at width 2 ...
    QCOMPARE(t.back(1, 1), clBlack);
    t.frame(); // ... for the next frame's outline
    QCOMPARE(t.back(1, 1), clGreen);
    QCOMPARE(t.back(2, 2), clBlack);

    t.w->GoalNode = nullptr;
    t.frame(); // still drawn with the last path's width; leaves width 1
    QCOMPARE(t.back(1, 1), clGreen);
    t.frame();
    QCOMPARE(t.back(1, 1), clBlack);
    QCOMPARE(t.back(0, 0), clGreen);
}

void TestFrame::imageShowsTheBackBuffer()
{
    Window t;
    TBaseShape* s = t.add(200, 200, 0, 0, 115);
    TBaseShape* g = t.add(300, 200, 0, 0, 115);
    t.add(450, 50, 1, 1);
    t.w->StartNode = s;
    t.w->GoalNode = g;
    for (int frame = 0; frame < 3; ++frame) {
        t.frame();
        const TBitmap* picture = t.w->ImagePaint->Picture();
        QVERIFY(picture);
        QCOMPARE(picture->Width(), t.w->BackBuffer->Width());
        QCOMPARE(picture->Height(), t.w->BackBuffer->Height());
        int differ = 0;
        for (int y = 0; y < picture->Height(); ++y)
            for (int x = 0; x < picture->Width(); ++x)
                differ += picture->Canvas().Pixel(x, y) != t.back(x, y);
        QCOMPARE(differ, 0);
    }
}

QTEST_MAIN(TestFrame)
#include "test_frame.moc"
