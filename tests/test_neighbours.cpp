// The neighbour check that opens every frame: neighbour lists, the nearest
// node, stopping and pushing apart with the random jitter. Every case runs
// both through the plate's RebuildGraph and node by node through
// NeigborCheck, so that the two must agree.
#include "agenten/agent.h"
#include "facsSteer/plate.h"
#include "platform/rtl.h"
#include "tests/support/scenes.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// A plate holding nodes at the given points, all with the same attach and
// repel distances, velocities set to a marker so that a kept velocity shows.
struct Scene {
    TPlate plate;
    Scene(const std::vector<TPoint>& at, int attach, int repel)
    {
        std::vector<TNodePlan> nodes = NodesAt(at, attach, repel);
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i].VX = 0.25 + double(i);
            nodes[i].VY = -0.75 - double(i);
        }
        PlaceNodes(plate, nodes);
    }
    TBaseShape* operator[](int i) const { return plate.Nodes[i]; }

    // Runs the check on every node in list order, one way or the other.
    void check(bool viaRebuild)
    {
        if (viaRebuild) {
            plate.RebuildGraph();
            plate.SpaceNodes();
            return;
        }
        for (int i = 0; i < plate.Nodes.Count(); ++i)
            plate.Nodes[i]->NeigborCheck(plate.Nodes, i);
    }
};

QList<int> neighbours(const TBaseShape* n) { return QList<int>(n->Neighbors.begin(), n->Neighbors.end()); }

void addWays()
{
    QTest::addColumn<bool>("viaRebuild");
}

} // namespace

class TestNeighbours : public QObject {
    Q_OBJECT

private slots:
    void init() { RandomState = 0; }

    void workedExamplePushed_data();
    void workedExamplePushed();
    void twoNodesThatNoneSpaces_data();
    void twoNodesThatNoneSpaces();

    void singleNode_data() { bothWays(); }
    void singleNode();
    void nearestTieGoesToTheFirst_data() { bothWays(); }
    void nearestTieGoesToTheFirst();
    void attachNotAboveRepelNeverPushes_data() { bothWays(); }
    void attachNotAboveRepelNeverPushes();
    void twoNodesAtTheSamePoint_data() { bothWays(); }
    void twoNodesAtTheSamePoint();
    void threeNeighboursDrawSixTimes_data();
    void threeNeighboursDrawSixTimes();

    void rebuildLeavesTheSpacingToItsOwnStep_data();
    void rebuildLeavesTheSpacingToItsOwnStep();
    void rebuildSnapshotsPositions();
    void graphIsSymmetricWithoutSelf_data();
    void graphIsSymmetricWithoutSelf();

private:
    static void bothWays()
    {
        addWays();
        QTest::newRow("through RebuildGraph") << true;
        QTest::newRow("node by node") << false;
    }
};

void TestNeighbours::workedExamplePushed_data()
{
    addWays();
    QTest::addColumn<uint32_t>("seed");
    QTest::addColumn<QList<double>>("expected"); // VX, VY of the first node, then of the second

    // Draws from each seed, three-way: 0: 0 0 2 0; 12345: 1 0 0 1;
    // 31337: 1 1 1 1; 1: 0 2 0 0. The first node is pushed by -0.5 along x,
    // the second by +0.5.
    for (bool via : {true, false}) {
        const char* way = via ? "through RebuildGraph" : "node by node";
        QTest::addRow("seed 0, %s", way) << via << 0u << QList<double>{-1.5, -1, 1.5, -1};
        QTest::addRow("seed 12345, %s", way) << via << 12345u << QList<double>{-0.5, -1, -0.5, 0};
        QTest::addRow("seed 31337, %s", way) << via << 31337u << QList<double>{-0.5, 0, 0.5, 0};
        QTest::addRow("seed 1, %s", way) << via << 1u << QList<double>{-1.5, 1, -0.5, -1};
    }
}

void TestNeighbours::workedExamplePushed()
{
    QFETCH(bool, viaRebuild);
    QFETCH(uint32_t, seed);
    QFETCH(QList<double>, expected);

    // Attach 115, repel 30: pushed below 85; the other node 10 away.
    Scene s({{100, 100}, {110, 100}}, 115, 30);
    RandomState = seed;
    s.check(viaRebuild);

    QCOMPARE(neighbours(s[0]), QList<int>{1});
    QCOMPARE(neighbours(s[1]), QList<int>{0});
    QCOMPARE(s[0]->NearestDist, 10.0);
    QCOMPARE(s[0]->NearestIndex, 1);
    QCOMPARE(s[1]->NearestIndex, 0);
    QCOMPARE(s[0]->VX, expected[0]);
    QCOMPARE(s[0]->VY, expected[1]);
    QCOMPARE(s[1]->VX, expected[2]);
    QCOMPARE(s[1]->VY, expected[3]);
    QCOMPARE(RandomState, SeedAfter(seed, 4));
}

void TestNeighbours::twoNodesThatNoneSpaces_data()
{
    addWays();
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<double>("nearest");
    QTest::addColumn<bool>("joined");
    // Attach 115, repel 30: pushed below 85. Joined nodes stop without a
    // draw; nodes apart keep their velocities.
    for (bool via : {true, false}) {
        const char* way = via ? "through RebuildGraph" : "node by node";
        QTest::addRow("worked example: 90 apart, joined and stopped, %s", way)
            << via << QPoint(100, 100) << QPoint(190, 100) << 90.0 << true;
        QTest::addRow("114 apart, just within the attach distance, %s", way)
            << via << QPoint(300, 200) << QPoint(300, 314) << 114.0 << true;
        QTest::addRow("a rounded 114 (root of 12997) counts the same, %s", way)
            << via << QPoint(0, 0) << QPoint(114, 1) << 114.0 << true;
        QTest::addRow("worked example: 115 apart, too far, %s", way)
            << via << QPoint(100, 100) << QPoint(215, 100) << 115.0 << false;
        QTest::addRow("exactly 115 apart on a slant (a 3-4-5 triangle), %s", way)
            << via << QPoint(0, 0) << QPoint(69, 92) << 115.0 << false;
    }
}

void TestNeighbours::twoNodesThatNoneSpaces()
{
    QFETCH(bool, viaRebuild);
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    QFETCH(double, nearest);
    QFETCH(bool, joined);
    Scene s({{first.x(), first.y()}, {second.x(), second.y()}}, 115, 30);
    RandomState = 777;
    s.check(viaRebuild);

    for (int i = 0; i < 2; ++i) {
        QCOMPARE(neighbours(s[i]), joined ? QList<int>{1 - i} : QList<int>{});
        QCOMPARE(s[i]->NearestDist, nearest);
        QCOMPARE(s[i]->NearestIndex, 1 - i);
        QCOMPARE(s[i]->VX, joined ? 0.0 : 0.25 + i); // stopped, or the velocity as it was
        QCOMPARE(s[i]->VY, joined ? 0.0 : -0.75 - i);
    }
    QCOMPARE(RandomState, 777u);
}

void TestNeighbours::singleNode()
{
    QFETCH(bool, viaRebuild);
    Scene s({{50, 60}}, 115, 30);
    s[0]->Neighbors = {3, 4}; // left over from a larger plate
    s[0]->SetNearestIndex(7);
    s[0]->SetNearestDist(12.0);
    RandomState = 4242;
    s.check(viaRebuild);

    QVERIFY(s[0]->Neighbors.empty());
    QCOMPARE(s[0]->NearestDist, 1000.0);
    QCOMPARE(s[0]->NearestIndex, 7);
    QCOMPARE(s[0]->VX, 0.25);
    QCOMPARE(s[0]->VY, -0.75);
    QCOMPARE(RandomState, 4242u);
}

void TestNeighbours::nearestTieGoesToTheFirst()
{
    QFETCH(bool, viaRebuild);
    // Node 2 has nodes 0, 1 and 3 all 30 away; node 0 wins. Attach 115 and
    // repel 30 push it away from node 0, which lies to its left.
    Scene s({{70, 100}, {100, 130}, {100, 100}, {130, 100}}, 115, 30);
    RandomState = 0;
    s.check(viaRebuild);

    QCOMPARE(s[2]->NearestIndex, 0);
    QCOMPARE(s[2]->NearestDist, 30.0);
    QCOMPARE(neighbours(s[2]), (QList<int>{0, 1, 3}));
    // Pushed right by 30 / 20 = 1.5 plus jitter, never sideways by more than 1.
    QVERIFY(s[2]->VX >= 0.5 && s[2]->VX <= 2.5);
    QVERIFY(std::abs(s[2]->VY) <= 1.0);

    // Node 3: node 2 at 30 comes before node 1 at 42 and node 0 at 60.
    QCOMPARE(s[3]->NearestIndex, 2);
    // Node 1: 0 at 42, 2 at 30, 3 at 42.
    QCOMPARE(s[1]->NearestIndex, 2);
    // Node 0: node 2 at 30 is nearer than node 1 at 42.
    QCOMPARE(s[0]->NearestIndex, 2);
}

void TestNeighbours::attachNotAboveRepelNeverPushes()
{
    QFETCH(bool, viaRebuild);
    for (const auto& [attach, repel] : {std::pair{20, 20}, std::pair{20, 30}, std::pair{5, 50}}) {
        Scene s({{100, 100}, {101, 100}, {100, 100}}, attach, repel);
        RandomState = 99;
        s.check(viaRebuild);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(s[i]->Neighbors.size(), size_t(2));
            QCOMPARE(s[i]->VX, 0.0);
            QCOMPARE(s[i]->VY, 0.0);
        }
        QCOMPARE(RandomState, 99u);
    }
}

void TestNeighbours::twoNodesAtTheSamePoint()
{
    QFETCH(bool, viaRebuild);
    // Seed 1 draws 0, 2, 0, 0: jitter alone, nothing from the separation.
    Scene s({{400, 300}, {400, 300}}, 115, 30);
    RandomState = 1;
    s.check(viaRebuild);
    QCOMPARE(neighbours(s[0]), QList<int>{1});
    QCOMPARE(neighbours(s[1]), QList<int>{0});
    QCOMPARE(s[0]->NearestDist, 0.0);
    QCOMPARE(s[0]->NearestIndex, 1);
    QCOMPARE(s[1]->NearestIndex, 0);
    QCOMPARE(s[0]->VX, -1.0);
    QCOMPARE(s[0]->VY, 1.0);
    QCOMPARE(s[1]->VX, -1.0);
    QCOMPARE(s[1]->VY, -1.0);
    QCOMPARE(RandomState, SeedAfter(1, 4));
}

void TestNeighbours::threeNeighboursDrawSixTimes_data()
{
    addWays();
    QTest::addColumn<uint32_t>("seed");
    QTest::addColumn<double>("vx");
    QTest::addColumn<double>("vy");

    // The first node has three neighbours, the nearest 10 to its right:
    // VX = (5th draw - 1) - 0.5, VY = 6th draw - 1.
    // Seed 1 draws 0 2 0 0 2 0; seed 99 draws 0 0 2 0 2 2.
    for (bool via : {true, false}) {
        const char* way = via ? "through RebuildGraph" : "node by node";
        QTest::addRow("seed 1, %s", way) << via << 1u << 0.5 << -1.0;
        QTest::addRow("seed 99, %s", way) << via << 99u << 0.5 << 1.0;
    }
}

void TestNeighbours::threeNeighboursDrawSixTimes()
{
    QFETCH(bool, viaRebuild);
    QFETCH(uint32_t, seed);
    QFETCH(double, vx);
    QFETCH(double, vy);

    // Every node here has three neighbours and is pushed: 6 draws each.
    Scene s({{100, 100}, {110, 100}, {100, 120}, {70, 100}}, 115, 30);
    RandomState = seed;
    if (viaRebuild) {
        s.plate.RebuildGraph();
        s.plate.SpaceNodes();
        QCOMPARE(RandomState, SeedAfter(seed, 24));
    } else {
        s[0]->NeigborCheck(s.plate.Nodes, 0);
        QCOMPARE(RandomState, SeedAfter(seed, 6));
    }
    QCOMPARE(neighbours(s[0]), (QList<int>{1, 2, 3}));
    QCOMPARE(s[0]->NearestIndex, 1);
    QCOMPARE(s[0]->VX, vx);
    QCOMPARE(s[0]->VY, vy);
}

// The rebuild finds the graph and the nearest nodes and nothing more; the
// spacing, with its draws, is the frame's next step, on either path.
void TestNeighbours::rebuildLeavesTheSpacingToItsOwnStep_data()
{
    QTest::addColumn<int>("secondAttach");
    QTest::newRow("the grid (one attach distance)") << 115;
    QTest::newRow("the plain check (two attach distances)") << 114;
}

void TestNeighbours::rebuildLeavesTheSpacingToItsOwnStep()
{
    QFETCH(int, secondAttach);
    Scene s({{100, 100}, {110, 100}}, 115, 30);
    s[1]->SetAttachDist(secondAttach);
    RandomState = 12345;
    s.plate.RebuildGraph();
    QCOMPARE(RandomState, 12345u);
    QCOMPARE(s[0]->NearestDist, 10.0);
    QCOMPARE(neighbours(s[0]), QList<int>{1});
    QCOMPARE(s[0]->VX, 0.25);
    QCOMPARE(s[1]->VY, -1.75);

    s.plate.SpaceNodes();
    QCOMPARE(RandomState, SeedAfter(12345, 4));
    QCOMPARE(s[0]->VX, -0.5); // seed 12345 draws 1 0 0 1: pushed left by 0.5
    QCOMPARE(s[0]->VY, -1.0);
}

void TestNeighbours::rebuildSnapshotsPositions()
{
    Scene s({{5, 6}, {-40, 900}, {2000000000, -7}}, 115, 30);
    s.plate.Positions.assign(9, TPoint{1, 1}); // a larger snapshot from before
    s.plate.RebuildGraph();
    s.plate.SpaceNodes();
    QCOMPARE(s.plate.Positions.size(), size_t(3));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(s.plate.Positions[size_t(i)].X, s[i]->X);
        QCOMPARE(s.plate.Positions[size_t(i)].Y, s[i]->Y);
    }
    // The check moves no node.
    QCOMPARE(s[1]->X, -40);
    QCOMPARE(s[1]->Y, 900);

    TPlate empty;
    empty.Positions.assign(4, TPoint{});
    empty.RebuildGraph();
    empty.SpaceNodes();
    QVERIFY(empty.Positions.empty());
}

void TestNeighbours::graphIsSymmetricWithoutSelf_data()
{
    QTest::addColumn<int>("attach");
    QTest::addColumn<int>("repel");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("spread");

    QTest::newRow("designed distances on a crowded plate") << 115 << 30 << 120 << 800;
    QTest::newRow("the smallest attach distance") << 5 << 1 << 200 << 100;
    QTest::newRow("the largest attach distance") << 200 << 50 << 80 << 2500;
    QTest::newRow("nodes spread far beyond the plate") << 115 << 30 << 60 << 4000;
    QTest::newRow("attach below repel") << 20 << 40 << 100 << 300;
}

void TestNeighbours::graphIsSymmetricWithoutSelf()
{
    QFETCH(int, attach);
    QFETCH(int, repel);
    QFETCH(int, count);
    QFETCH(int, spread);

    // Positions from the program's own random source, with some nodes on
    // one point and some in exact ties, and a few far away from all others.
    RandomState = uint32_t(attach * 1000 + count);
    std::vector<TPoint> at;
    for (int i = 0; i < count; ++i) {
        if (i % 17 == 5)
            at.push_back(at[size_t(i - 1)]); // same point as the one before
        else if (i % 23 == 7)
            at.push_back({at[size_t(i - 1)].X + attach, at[size_t(i - 1)].Y}); // exactly attach apart
        else
            at.push_back({RandomInt(spread) - spread / 4, RandomInt(spread) - spread / 4});
    }
    // Far out at the ends of the 32-bit range, a pair there within reach.
    at.push_back({INT32_MAX, INT32_MAX});
    at.push_back({INT32_MAX - attach / 2, INT32_MAX});
    at.push_back({INT32_MIN, INT32_MIN});
    // Exactly 1000 apart: not nearer than 1000, so nobody is nearest.
    at.push_back({200000, 0});
    at.push_back({201000, 0});
    at.push_back({-100000, -100000});
    at.push_back({100000, 100000});
    at.push_back({100000 + 999, 100000}); // nearest within 1000, no neighbour

    Scene a(at, attach, repel), b(at, attach, repel);
    for (int i = 0; i < a.plate.Nodes.Count(); ++i) {
        a[i]->SetNearestIndex(3 * i + 1); // kept where nobody is nearer than 1000
        b[i]->SetNearestIndex(3 * i + 1);
    }
    RandomState = 31;
    a.check(true);
    const uint32_t afterRebuild = RandomState;
    RandomState = 31;
    b.check(false);
    QCOMPARE(RandomState, afterRebuild);

    const int n = a.plate.Nodes.Count();
    for (int i = 0; i < n; ++i) {
        // The rebuild and the node-by-node check agree on everything.
        QCOMPARE(neighbours(a[i]), neighbours(b[i]));
        QCOMPARE(a[i]->NearestDist, b[i]->NearestDist);
        QCOMPARE(a[i]->NearestIndex, b[i]->NearestIndex);
        QCOMPARE(a[i]->VX, b[i]->VX);
        QCOMPARE(a[i]->VY, b[i]->VY);

        // Exactly the other nodes strictly within the attach distance, in
        // ascending order; the nearest is the first at the smallest distance.
        QList<int> expected;
        double nearest = 1000.0;
        int nearestIndex = 3 * i + 1;
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const int d = Distance(a[i]->X, a[i]->Y, a[j]->X, a[j]->Y);
            if (d < attach)
                expected << j;
            if (d < nearest) {
                nearest = d;
                nearestIndex = j;
            }
        }
        QCOMPARE(neighbours(a[i]), expected);
        QVERIFY(!expected.contains(i));
        QCOMPARE(a[i]->NearestDist, nearest);
        QCOMPARE(a[i]->NearestIndex, nearestIndex);
        for (int j : expected)
            QVERIFY(neighbours(a[j]).contains(i));
        if (expected.isEmpty()) {
            QCOMPARE(a[i]->VX, 0.25 + i);
        } else if (attach - repel <= nearest) {
            QCOMPARE(a[i]->VX, 0.0);
            QCOMPARE(a[i]->VY, 0.0);
        }
    }
    QCOMPARE(a[n - 1]->NearestDist, 999.0);
    for (int i : {n - 3, n - 4, n - 5, n - 6}) {
        QCOMPARE(a[i]->NearestDist, 1000.0);
        QCOMPARE(a[i]->NearestIndex, 3 * i + 1);
    }
    QCOMPARE(neighbours(a[n - 8]), QList<int>{n - 7});
}

QTEST_APPLESS_MAIN(TestNeighbours)
#include "test_neighbours.moc"
