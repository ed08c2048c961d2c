// The fast paths of the frame step against the plain ones they replace, on
// many random plates: the grid rebuild against NeigborCheck on every node, the
// search against the search that scans its open list, and one line per edge
// pair against a line per listed edge. Every observable bit must agree:
// neighbour lists, nearest node, velocities, the random seed, the search
// fields, the lists and the pixels.
#include "agenten/agent.h"
#include "agenten/neighbourgrid.h"
#include "facsSteer/edgepainter.h"
#include "facsSteer/plate.h"
#include "platform/rtl.h"
#include "tests/support/literal_search.h"
#include "tests/support/pixel_rules.h"
#include "tests/support/scenes.h"
#include "tests/support/twin_plate.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Mostly on the plate, a tenth in crowds astride its edges and at the ends of
// the 32-bit range, where the boxes and tiles of the edges meet their limits.
std::vector<TNodePlan> RimsLayout(uint32_t seed, int32_t count, int32_t attach, int32_t repel)
{
    std::mt19937 random(seed);
    const auto uniform = [&](int64_t lo, int64_t hi) {
        return int32_t(std::uniform_int_distribution<int64_t>(lo, hi)(random));
    };
    static const int64_t rims[][2] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MAX, 200},
                                      {-40, 225},             {385, 470},             {INT32_MIN, INT32_MAX}};
    std::vector<TNodePlan> plans;
    for (int32_t i = 0; i < count; ++i) {
        TNodePlan n{0, 0, 0, 0, attach, repel, 0};
        if (uniform(0, 9) == 0) {
            const auto& rim = rims[size_t(uniform(0, 5))];
            n.X = int32_t(std::clamp<int64_t>(rim[0] + uniform(-60, 60), INT32_MIN, INT32_MAX));
            n.Y = int32_t(std::clamp<int64_t>(rim[1] + uniform(-60, 60), INT32_MIN, INT32_MAX));
        } else {
            n.X = uniform(0, 769);
            n.Y = uniform(0, 450);
        }
        n.VX = uniform(-3, 3) * 0.5;
        n.VY = uniform(-3, 3) * 0.5;
        plans.push_back(n);
    }
    return plans;
}

// The plates of the edge tests: a shared layout, or the rims above.
constexpr int RimsRow = -1;
// The grid test's own layouts, WrapAroundPoints and OutpostPoints below.
constexpr int WrapRow = -2;
constexpr int OutpostRow = -3;
std::vector<TNodePlan> EdgePlan(uint32_t seed, int32_t count, int layout, int32_t attach, int32_t repel)
{
    return layout == RimsRow ? RimsLayout(seed, count, attach, repel)
                             : RandomLayout(seed, count, TLayout(layout), attach, repel);
}

// What changes on a plate at rest between two frames.
enum class TRestChange {
    Nothing,
    PairOutBeforeRebuild,
    EntryReplacedBeforeRebuild,
    PairOutBeforeDraw,
    NodeNudged,
    AttachChanged,
    NodeDropped
};

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

int32_t IndexIn(const TPlate& plate, const TBaseShape* node)
{
    return node ? plate.Nodes.IndexOf(node) : -2;
}

// Compares what the rebuild writes, node by node; names the first difference.
void CompareGraphs(const TPlate& fast, const TPlate& plain)
{
    QCOMPARE(fast.Nodes.Count(), plain.Nodes.Count());
    for (int32_t i = 0; i < fast.Nodes.Count(); ++i) {
        const TBaseShape* a = fast.Nodes[i];
        const TBaseShape* b = plain.Nodes[i];
        const QByteArray where = "node " + QByteArray::number(i);
        QVERIFY2(a->Neighbors == b->Neighbors, where + " neighbours");
        QVERIFY2(SameBits(a->NearestDist, b->NearestDist), where + " nearest distance");
        QVERIFY2(a->NearestIndex == b->NearestIndex, where + " nearest index");
        QVERIFY2(SameBits(a->VX, b->VX) && SameBits(a->VY, b->VY), where + " velocity");
        QVERIFY2(fast.Positions[size_t(i)].X == plain.Positions[size_t(i)].X &&
                     fast.Positions[size_t(i)].Y == plain.Positions[size_t(i)].Y,
                 where + " position snapshot");
    }
}

// The search state that a frame leaves and the dump shows.
void CompareSearches(const TPlate& fast, const TPlate& plain)
{
    QCOMPARE(fast.PathFound, plain.PathFound);
    QCOMPARE(fast.OpenList.Count(), plain.OpenList.Count());
    for (int32_t k = 0; k < fast.OpenList.Count(); ++k)
        QCOMPARE(IndexIn(fast, fast.OpenList[k]), IndexIn(plain, plain.OpenList[k]));
    QCOMPARE(fast.PathList.Count(), plain.PathList.Count());
    for (int32_t k = 0; k < fast.PathList.Count(); ++k)
        QCOMPARE(IndexIn(fast, fast.PathList[k]), IndexIn(plain, plain.PathList[k]));
    for (int32_t i = 0; i < fast.Nodes.Count(); ++i) {
        const TBaseShape* a = fast.Nodes[i];
        const TBaseShape* b = plain.Nodes[i];
        const QByteArray where = "node " + QByteArray::number(i);
        QVERIFY2(a->F == b->F && a->G == b->G && a->H == b->H, where + " scores");
        QVERIFY2(a->Closed == b->Closed, where + " closed");
        QVERIFY2(a->InOpenList == b->InOpenList, where + " open-list flag");
        QVERIFY2(a->Kind == b->Kind, where + " kind");
        QVERIFY2(IndexIn(fast, a->Parent) == IndexIn(plain, b->Parent), where + " parent");
    }
}

void ComparePictures(const TPlate& fast, const TPlate& plain)
{
    const TCanvas& a = fast.BackBuffer->Canvas();
    const TCanvas& b = plain.BackBuffer->Canvas();
    for (int y = 0; y < a.Height(); ++y)
        QVERIFY2(std::memcmp(a.ScanLine(y), b.ScanLine(y), size_t(a.Width()) * sizeof(uint32_t)) == 0,
                 "row " + QByteArray::number(y));
    QCOMPARE(a.Pen.Color, b.Pen.Color);
    QCOMPARE(int(a.Pen.Style), int(b.Pen.Style));
    QCOMPARE(a.Pen.Width, b.Pen.Width);
    QCOMPARE(a.PenPos.X, b.PenPos.X);
    QCOMPARE(a.PenPos.Y, b.PenPos.Y);
}

void AddPlateRows()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("attach");
    QTest::addColumn<int>("repel");
    const auto row = [](const char* name, int count, TLayout layout, int attach, int repel) {
        QTest::newRow(name) << count << int(layout) << attach << repel;
    };
    row("no nodes at all", 0, TLayout::Uniform, 115, 30);
    row("a single node keeps its nearest index", 1, TLayout::Uniform, 115, 30);
    row("two hundred nodes at the default distances", 200, TLayout::Uniform, 115, 30);
    row("two thousand nodes at the default distances", 2000, TLayout::Uniform, 115, 30);
    row("a sparse plate where most nodes stand alone", 300, TLayout::Uniform, 20, 10);
    row("two thousand sparse nodes, searched beside their drawing", 2000, TLayout::Uniform, 20, 10);
    row("forty nodes far apart look far for their nearest", 40, TLayout::Uniform, 5, 1);
    row("crowds with many nodes on one point", 400, TLayout::Clusters, 40, 30);
    row("a lattice full of equal distances", 500, TLayout::Lattice, 21, 8);
    row("attach one joins only nodes on the same point", 300, TLayout::Clusters, 1, 1);
    row("attach not above repel only stops nodes", 300, TLayout::Uniform, 30, 30);
    row("the largest attach distance joins nearly all", 150, TLayout::Uniform, 200, 50);
    row("stragglers anywhere in the 32-bit range", 600, TLayout::Stragglers, 115, 30);
    row("stragglers on a sparse plate", 600, TLayout::Stragglers, 10, 3);
    row("a streak across the whole 32-bit range", 600, TLayout::Streak, 20, 5);
    row("attach 1000 still on the grid", 120, TLayout::Uniform, 1000, 30);
    row("attach beyond the grid's range takes the plain check", 60, TLayout::Uniform, 1001, 30);
    row("attach zero joins nothing", 60, TLayout::Clusters, 0, 30);
}

// Which pixels of the canvas are white, as marks like RulePixels gives them.
std::vector<uint8_t> Covered(const TCanvas& canvas)
{
    std::vector<uint8_t> marks(size_t(canvas.Width()) * size_t(canvas.Height()), 0);
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            marks[size_t(y * canvas.Width() + x)] = canvas.Pixel(x, y) == clWhite ? 1 : 0;
    return marks;
}

// A narrow crowd, so that the grid is a single column, with a few points at
// both ends of the 32-bit range in its rows, where a 32-bit difference wraps
// around to a small one, and a few on either side of +-2^30.
std::vector<TPoint> WrapAroundPoints(uint32_t seed, int32_t count)
{
    std::mt19937 random(seed);
    const auto uniform = [&](int64_t lo, int64_t hi) {
        return int32_t(std::uniform_int_distribution<int64_t>(lo, hi)(random));
    };
    std::vector<TPoint> points;
    static const int64_t far[] = {INT32_MIN, INT32_MAX, -(int64_t(1) << 30), int64_t(1) << 30};
    for (int32_t i = 0; i < count; ++i) {
        if (uniform(0, 99) == 0) {
            const int64_t x = far[size_t(uniform(0, 3))] + uniform(-3, 3);
            points.push_back({int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)), uniform(0, 150)});
        } else {
            points.push_back({uniform(0, 150), uniform(0, 150)});
        }
    }
    return points;
}

// A dense crowd, and far off it a few small groups of two or three points
// whose positions lie hundreds apart: the points around such a group are few
// and spread over many words of positions, so they are sorted rather than
// read off a map.
std::vector<TPoint> OutpostPoints(uint32_t seed, int32_t count)
{
    std::mt19937 random(seed);
    const auto uniform = [&](int64_t lo, int64_t hi) {
        return int32_t(std::uniform_int_distribution<int64_t>(lo, hi)(random));
    };
    std::vector<TPoint> points;
    for (int32_t i = 0; i < count; ++i) {
        if (i % 100 == 0) {
            const int32_t group = (i / 100) % 5;
            points.push_back({2000 + 900 * group + uniform(-20, 20), 3000 + uniform(-20, 20)});
        } else {
            points.push_back({uniform(0, 400), uniform(0, 400)});
        }
    }
    return points;
}

// Every pair measured: the lists and the nearest point that the grid must give.
void MeasureEveryPair(const std::vector<TPoint>& points, int32_t attach, std::vector<std::vector<int32_t>>& lists,
                      std::vector<int32_t>& nearest, std::vector<int32_t>& nearestDist)
{
    const size_t n = points.size();
    lists.assign(n, {});
    nearest.assign(n, -1);
    nearestDist.assign(n, Tuning::Grid::NearestLimit);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const int32_t d = Distance(points[i].X, points[i].Y, points[j].X, points[j].Y);
            if (d < attach)
                lists[i].push_back(int32_t(j));
            if (d < nearestDist[i]) {
                nearestDist[i] = d;
                nearest[i] = int32_t(j);
            }
        }
}

// Nodes with hand-made lists, for the painter alone.
struct THandNodes {
    TNodeList Nodes;
    std::vector<std::unique_ptr<TBaseShape>> Owned;
    explicit THandNodes(const std::vector<std::vector<int32_t>>& lists)
    {
        for (const std::vector<int32_t>& list : lists) {
            Owned.push_back(std::make_unique<TBaseShape>());
            Owned.back()->Neighbors = list;
            Nodes.Add(Owned.back().get());
        }
    }
};

// On black bitmaps: the painter's picture of the hand-made lists on painted,
// every listed line drawn on the canvas on drawn, compared row by row.
void PaintAgainstListedLines(TEdgePainter& painter, const THandNodes& hand, const std::vector<TPoint>& placed,
                             int32_t reach, TBitmap& painted, TBitmap& drawn, TTwoCores& cores, const QByteArray& what)
{
    for (TBitmap* bitmap : {&painted, &drawn}) {
        bitmap->Canvas().Brush.Color = clBlack;
        bitmap->Canvas().Pen.Color = clBlack;
        bitmap->Canvas().Rectangle(0, 0, 770, 451);
    }
    painter.Paint(painted.Canvas(), hand.Nodes, placed, reach, clMaroon, cores);
    TCanvas& b = drawn.Canvas();
    b.Pen.Color = clMaroon;
    for (int32_t i = 0; i < hand.Nodes.Count(); ++i)
        for (const int32_t j : hand.Nodes[i]->Neighbors) {
            b.MoveTo(placed[size_t(i)].X, placed[size_t(i)].Y);
            b.LineTo(placed[size_t(j)].X, placed[size_t(j)].Y);
        }
    for (int y = 0; y < 451; ++y)
        QVERIFY2(std::memcmp(painted.Canvas().ScanLine(y), b.ScanLine(y), 770 * sizeof(uint32_t)) == 0,
                 what + ", row " + QByteArray::number(y));
}

} // namespace

class TestFastPaths : public QObject {
    Q_OBJECT

private slots:
    // Whole frame steps, as the program runs them (grid, both cores, painter
    // or mask, search), each against a twin that runs the same frame from the
    // same state on the plain paths.
    void framesMatchATwinOnThePlainPaths_data() { AddPlateRows(); }
    void framesMatchATwinOnThePlainPaths()
    {
        QFETCH(int, count);
        QFETCH(int, layout);
        QFETCH(int, attach);
        QFETCH(int, repel);
        const auto plan = RandomLayout(uint32_t(count) * 31u + uint32_t(attach), count, TLayout(layout), attach, repel);
        auto live = MakePlate(plan);
        if (count > 1) {
            live->StartNode = live->Nodes[0];
            live->GoalNode = live->Nodes[count - 1];
        }
        TTwinPlate twin;
        for (int frame = 0; frame < 4; ++frame) {
            twin.Mirror(*live);
            live->Step();
            const std::string difference = twin.CompareFrame(*live);
            QVERIFY2(difference.empty(), ("frame " + std::to_string(frame) + ": " + difference).c_str());
        }
    }

    // The twin must see each kind of fault a fast path could make: a list
    // entry, a score, the open list's order, a velocity, a pixel.
    void twinNamesAWrongListEntryFieldOrPixel_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("named");
        QTest::newRow("a neighbour left out") << 0 << "neighbour list";
        QTest::newRow("a score one too high") << 1 << "scores";
        QTest::newRow("two waiting nodes swapped") << 2 << "open list";
        QTest::newRow("a velocity off by its last bit") << 3 << "position or velocity";
        QTest::newRow("one pixel of another colour") << 4 << "pixel (";
    }
    void twinNamesAWrongListEntryFieldOrPixel()
    {
        QFETCH(int, fault);
        QFETCH(QString, named);
        auto live = MakePlate(RandomLayout(5, 300, TLayout::Uniform, 60, 20));
        live->StartNode = live->Nodes[0];
        live->GoalNode = live->Nodes[299];
        RunFrames(*live, 3);
        TTwinPlate twin;
        twin.Mirror(*live);
        live->Step();
        TBaseShape* busy = nullptr;
        for (TBaseShape* node : live->Nodes)
            if (!busy || node->Neighbors.size() > busy->Neighbors.size())
                busy = node;
        QVERIFY(busy->Neighbors.size() > 1 && live->OpenList.Count() > 1);
        switch (fault) {
        case 0: busy->Neighbors.pop_back(); break;
        case 1: ++busy->F; break;
        case 2: {
            TNodeList swapped;
            swapped.Add(live->OpenList[1]);
            swapped.Add(live->OpenList[0]);
            for (int32_t k = 2; k < live->OpenList.Count(); ++k)
                swapped.Add(live->OpenList[k]);
            live->OpenList = swapped;
            break;
        }
        case 3: busy->VX = std::nextafter(busy->VX, 1e9); break;
        default: live->BackBuffer->Canvas().ScanLine(200)[300] ^= 0x10; break;
        }
        const std::string difference = twin.CompareFrame(*live);
        QVERIFY2(difference.find(named.toStdString()) != std::string::npos, difference.c_str());
    }

    // Three frames in a row, so that nodes move, kept nearest indices carry
    // over and the seed runs on.
    void rebuildMatchesThePlainCheck_data() { AddPlateRows(); }
    void rebuildMatchesThePlainCheck()
    {
        QFETCH(int, count);
        QFETCH(int, layout);
        QFETCH(int, attach);
        QFETCH(int, repel);
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            const auto plan = RandomLayout(seed * 7919u + uint32_t(count), count, TLayout(layout), attach, repel);
            auto fast = MakePlate(plan);
            auto plain = MakePlate(plan);
            uint32_t seedFast = seed * 2654435761u, seedPlain = seedFast;
            for (int frame = 0; frame < 3; ++frame) {
                RandomState = seedFast;
                fast->RebuildGraph();
                fast->SpaceNodes();
                fast->MoveNodes();
                seedFast = RandomState;
                RandomState = seedPlain;
                plain->RebuildGraphLiteral();
                plain->SpaceNodes();
                plain->MoveNodes();
                seedPlain = RandomState;
                CompareGraphs(*fast, *plain);
                QCOMPARE(seedFast, seedPlain);
            }
        }
    }

    // The grid alone on both sides of the gate where every point starts to
    // write its own list, with and without the second core and the AVX2
    // loops, against every pair measured.
    void gridMatchesEveryPairMeasured_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("layout"); // or WrapRow, OutpostRow
        QTest::addColumn<int>("attach");
        QTest::addColumn<bool>("twoCores");
        QTest::addColumn<bool>("avx2");
        QTest::addColumn<bool>("ownSide");
        const auto row = [](const char* name, int count, int layout, int attach, bool twoCores, bool avx2,
                            bool ownSide) {
            QTest::newRow(name) << count << layout << attach << twoCores << avx2 << ownSide;
        };
        const int uniform = int(TLayout::Uniform);
        row("just below the gate each pair is found once", 1000, uniform, 100, true, true, false);
        row("just above the gate each point writes its own list", 1000, uniform, 130, true, true, true);
        row("above the gate on one core", 1000, uniform, 130, false, true, true);
        row("above the gate without AVX2", 1000, uniform, 130, true, false, true);
        row("a dense plate of the largest attach distance", 2500, uniform, 200, true, true, true);
        row("dense stragglers anywhere in the 32-bit range", 2500, int(TLayout::Stragglers), 200, true, true, true);
        row("dense stragglers without AVX2", 2500, int(TLayout::Stragglers), 200, true, false, true);
        row("dense crowds with many points on one point", 2000, int(TLayout::Clusters), 40, true, true, true);
        row("a dense lattice full of equal distances", 2500, int(TLayout::Lattice), 45, true, true, true);
        row("the 32-bit ends in the rows of a narrow crowd", 1500, WrapRow, 200, true, true, true);
        row("the 32-bit ends in a narrow crowd without AVX2", 1500, WrapRow, 200, true, false, true);
        row("a sparse plate with the 32-bit ends in its rows", 1500, WrapRow, 2, true, true, false);
        row("small groups far off a dense crowd, their positions far apart", 1210, OutpostRow, 150, true, true, true);
        row("the far groups without AVX2", 1210, OutpostRow, 150, true, false, true);
    }
    void gridMatchesEveryPairMeasured()
    {
        QFETCH(int, count);
        QFETCH(int, layout);
        QFETCH(int, attach);
        QFETCH(bool, twoCores);
        QFETCH(bool, avx2);
        QFETCH(bool, ownSide);
        std::vector<TPoint> points;
        if (layout == WrapRow) {
            points = WrapAroundPoints(uint32_t(count), count);
        } else if (layout == OutpostRow) {
            points = OutpostPoints(uint32_t(count), count);
        } else {
            for (const TNodePlan& plan : RandomLayout(uint32_t(count + attach), count, TLayout(layout), attach, 10))
                points.push_back({plan.X, plan.Y});
        }
        std::vector<std::vector<int32_t>> want;
        std::vector<int32_t> wantNearest, wantDist;
        MeasureEveryPair(points, attach, want, wantNearest, wantDist);

        TTwoCores cores;
        TNeighbourGrid grid;
        grid.Cores = twoCores ? &cores : nullptr;
        grid.AllowAvx2 = avx2;
        // Stale lists of another length, as the frame before leaves them.
        std::vector<std::vector<int32_t>> lists(points.size(), std::vector<int32_t>(7, -5));
        std::vector<std::vector<int32_t>*> listPointers;
        for (auto& list : lists)
            listPointers.push_back(&list);
        grid.Build(points, attach, listPointers);
        QCOMPARE(grid.OwnSideLists(), ownSide);
        for (size_t i = 0; i < points.size(); ++i) {
            const QByteArray where = "point " + QByteArray::number(qulonglong(i));
            QVERIFY2(lists[i] == want[i], where + " neighbours");
            QVERIFY2(grid.NearestIndex(int32_t(i)) == wantNearest[i], where + " nearest index");
            QVERIFY2(grid.NearestDistance(int32_t(i)) == wantDist[i], where + " nearest distance");
        }
    }

    // One grid over plates one after the other, as a window's plate changes:
    // sparse, dense, none at all, the sparse one twice (the second time from
    // the pairs it keeps), a node fewer. Every build must give every pair
    // measured, whatever the one before left behind.
    void oneGridOverPlatesOneAfterAnother()
    {
        const auto pointsOf = [](int32_t count, int32_t attach) {
            std::vector<TPoint> points;
            for (const TNodePlan& plan : RandomLayout(uint32_t(count), count, TLayout::Uniform, attach, 10))
                points.push_back({plan.X, plan.Y});
            return points;
        };
        const std::vector<TPoint> sparse = pointsOf(1500, 20), dense = pointsOf(2000, 115);
        const std::vector<TPoint> fewer(sparse.begin(), sparse.end() - 1);
        const std::pair<std::vector<TPoint>, int32_t> plates[] = {
            {sparse, 20}, {dense, 115}, {{}, 20}, {sparse, 20}, {sparse, 20}, {fewer, 20}, {sparse, 30}};
        TTwoCores cores;
        TNeighbourGrid grid;
        grid.Cores = &cores;
        for (const auto& [points, attach] : plates) {
            std::vector<std::vector<int32_t>> want;
            std::vector<int32_t> wantNearest, wantDist;
            MeasureEveryPair(points, attach, want, wantNearest, wantDist);
            std::vector<std::vector<int32_t>> lists(points.size(), std::vector<int32_t>(3, -5));
            std::vector<std::vector<int32_t>*> listPointers;
            for (auto& list : lists)
                listPointers.push_back(&list);
            grid.Build(points, attach, listPointers);
            for (size_t i = 0; i < points.size(); ++i) {
                const QByteArray where = QByteArray::number(qulonglong(points.size())) + " points, attach " +
                                         QByteArray::number(attach) + ", point " + QByteArray::number(qulonglong(i));
                QVERIFY2(lists[i] == want[i], where + " neighbours");
                QVERIFY2(grid.NearestIndex(int32_t(i)) == wantNearest[i], where + " nearest index");
                QVERIFY2(grid.NearestDistance(int32_t(i)) == wantDist[i], where + " nearest distance");
            }
        }
    }

    // Nodes whose attach distances differ do not make a symmetric graph; the
    // rebuild must see that and still agree.
    void mixedAttachDistancesMatchThePlainCheck()
    {
        auto plan = RandomLayout(99, 400, TLayout::Uniform, 60, 20);
        for (size_t i = 0; i < plan.size(); i += 7)
            plan[i].Attach = 90;
        auto fast = MakePlate(plan);
        auto plain = MakePlate(plan);
        RandomState = 12345;
        fast->RebuildGraph();
        fast->SpaceNodes();
        const uint32_t seedFast = RandomState;
        RandomState = 12345;
        plain->RebuildGraphLiteral();
        plain->SpaceNodes();
        CompareGraphs(*fast, *plain);
        QCOMPARE(seedFast, RandomState);
    }

    void searchMatchesThePlainSearch_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("attach");
        QTest::newRow("a lattice where many routes cost the same") << 300 << int(TLayout::Lattice) << 25;
        QTest::newRow("a dense lattice with long open lists") << 600 << int(TLayout::Lattice) << 45;
        QTest::newRow("a uniform plate at the default distance") << 800 << int(TLayout::Uniform) << 115;
        QTest::newRow("a sparse plate that often has no path") << 300 << int(TLayout::Uniform) << 30;
        QTest::newRow("crowds on single points") << 200 << int(TLayout::Clusters) << 30;
    }
    // Start and goal drawn at random, the same node for both now and then,
    // and several searches on one plate so that old parents stay behind.
    void searchMatchesThePlainSearch()
    {
        QFETCH(int, count);
        QFETCH(int, layout);
        QFETCH(int, attach);
        const auto plan = RandomLayout(uint32_t(count) * 31u + uint32_t(attach), count, TLayout(layout), attach, 10);
        auto fast = MakePlate(plan);
        auto plain = MakePlate(plan);
        RandomState = 7;
        fast->RebuildGraphLiteral();
        fast->SpaceNodes();
        RandomState = 7;
        plain->RebuildGraphLiteral();
        plain->SpaceNodes();
        std::mt19937 random{uint32_t(count)};
        for (int search = 0; search < 40; ++search) {
            const int32_t start = int32_t(random() % uint32_t(count));
            const int32_t goal = search % 10 == 3 ? start : int32_t(random() % uint32_t(count));
            fast->StartNode = fast->Nodes[start];
            fast->GoalNode = fast->Nodes[goal];
            plain->StartNode = plain->Nodes[start];
            plain->GoalNode = plain->Nodes[goal];
            fast->PathFound = false;
            plain->PathFound = false;
            fast->FindPath();
            FindPathLiteral(*plain);
            CompareSearches(*fast, *plain);
        }
    }

    // The lists of the plain rebuild must be checked before they are drawn a
    // line per pair; the grid's pair up by construction, and dense plates of
    // the grid go through the tiles of TEdgePainter.
    void edgesMatchALinePerListedEdge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("attach");
        QTest::addColumn<bool>("grid");
        const auto row = [](const char* name, int count, int layout, int attach, bool grid) {
            QTest::newRow(name) << count << layout << attach << grid;
        };
        row("a few edges, drawn on this core", 30, int(TLayout::Uniform), 115, false);
        row("many edges, split over both cores", 1500, int(TLayout::Uniform), 115, false);
        row("edges to nodes far off the plate", 800, int(TLayout::Stragglers), 200, false);
        row("crowds with edges of no length", 400, int(TLayout::Clusters), 30, false);
        row("a sparse plate of the grid, drawn without the pairing check", 3000, int(TLayout::Uniform), 20, true);
        row("a dense plate through the tiles", 2000, int(TLayout::Uniform), 115, true);
        row("the largest attach distance through the tiles", 1200, int(TLayout::Uniform), 200, true);
        row("stragglers anywhere in the 32-bit range, through the tiles", 1500, int(TLayout::Stragglers), 200, true);
        row("crowds on single points, through the tiles", 3000, int(TLayout::Clusters), 200, true);
        row("a lattice of equal lines, through the tiles", 2500, int(TLayout::Lattice), 60, true);
        row("crowds astride the plate's edges and at the ends of the range", 2000, RimsRow, 115, true);
        row("attach 1000, lines across the whole plate", 300, int(TLayout::Uniform), 1000, true);
    }
    void edgesMatchALinePerListedEdge()
    {
        QFETCH(int, count);
        QFETCH(int, layout);
        QFETCH(int, attach);
        QFETCH(bool, grid);
        const auto plan = EdgePlan(uint32_t(count) + 5u, count, layout, attach, 30);
        auto fast = MakePlate(plan);
        auto plain = MakePlate(plan);
        // Two frames: the second starts from the pen that the first left.
        // Both spend the same draws of the random source in their rebuilds.
        for (int frame = 0; frame < 2; ++frame) {
            const uint32_t seed = RandomState;
            if (grid)
                fast->RebuildGraph();
            else
                fast->RebuildGraphLiteral();
            fast->SpaceNodes();
            RandomState = seed;
            plain->RebuildGraphLiteral();
            plain->SpaceNodes();
            fast->DrawNodes(fast->BackBuffer->Canvas());
            plain->DrawNodes(plain->BackBuffer->Canvas());
            fast->DrawEdges();
            DrawEveryListedEdge(*plain);
            ComparePictures(*fast, *plain);
            fast->MoveNodes();
            plain->MoveNodes();
        }
    }

    // A sparse plate soon comes to rest, and then the rebuild takes the pairs
    // and the lists, and the drawing the marks, of the frame before. Whatever
    // changed in between must be seen: each row changes one thing after a
    // first frame and a frame at rest, then two more frames run, the last
    // with nothing changed.
    void plateAtRestMatchesAFreshOne_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("nothing changes") << int(TRestChange::Nothing);
        QTest::newRow("a pair taken out of the lists before the rebuild") << int(TRestChange::PairOutBeforeRebuild);
        QTest::newRow("a list's entry replaced before the rebuild") << int(TRestChange::EntryReplacedBeforeRebuild);
        QTest::newRow("a pair taken out of the lists after the rebuild") << int(TRestChange::PairOutBeforeDraw);
        QTest::newRow("one node one pixel further right") << int(TRestChange::NodeNudged);
        QTest::newRow("the same places at another attach distance") << int(TRestChange::AttachChanged);
        QTest::newRow("the newest node dropped") << int(TRestChange::NodeDropped);
    }
    void plateAtRestMatchesAFreshOne()
    {
        QFETCH(int, change);
        const auto plan = RandomLayout(23, 3000, TLayout::Uniform, 20, 10);
        auto fast = MakePlate(plan);
        auto plain = MakePlate(plan);
        // The first pair of node 0 with a higher node, out of both lists.
        const auto takePairOut = [](TPlate& plate) {
            std::vector<int32_t>& list = plate.Nodes[0]->Neighbors;
            QVERIFY(!list.empty());
            std::vector<int32_t>& other = plate.Nodes[list.front()]->Neighbors;
            other.erase(std::find(other.begin(), other.end(), 0));
            list.erase(list.begin());
        };
        for (int frame = 0; frame < 4; ++frame) {
            const TRestChange now = frame == 2 ? TRestChange(change) : TRestChange::Nothing;
            for (TPlate* plate : {fast.get(), plain.get()}) {
                if (now == TRestChange::NodeNudged)
                    plate->Nodes[7]->SetX(plate->Nodes[7]->X + 1);
                if (now == TRestChange::AttachChanged)
                    for (TBaseShape* node : plate->Nodes)
                        node->SetAttachDist(26);
                if (now == TRestChange::NodeDropped)
                    plate->DropLastNodes(1);
            }
            if (now == TRestChange::PairOutBeforeRebuild)
                takePairOut(*fast);
            if (now == TRestChange::EntryReplacedBeforeRebuild) {
                // The same length, one entry another node.
                std::vector<int32_t>& list = fast->Nodes[0]->Neighbors;
                QVERIFY(!list.empty());
                list.back() = list.back() == 1 ? 2 : 1;
            }
            const uint32_t seed = RandomState;
            fast->RebuildGraph();
            fast->SpaceNodes();
            RandomState = seed;
            plain->RebuildGraphLiteral();
            plain->SpaceNodes();
            if (now == TRestChange::PairOutBeforeDraw) {
                takePairOut(*fast);
                takePairOut(*plain);
            }
            CompareGraphs(*fast, *plain);
            fast->DrawNodes(fast->BackBuffer->Canvas());
            plain->DrawNodes(plain->BackBuffer->Canvas());
            fast->DrawEdges();
            DrawEveryListedEdge(*plain);
            ComparePictures(*fast, *plain);
        }
    }

    // A plain rebuild after the grid's, with attach distances that differ
    // from node to node, leaves lists that neither pair up nor stay within
    // the grid's reach: they must be drawn as listed.
    void mixedAttachAfterAGridRebuildIsDrawnAsListed()
    {
        auto plan = RandomLayout(17, 1500, TLayout::Uniform, 115, 30);
        auto fast = MakePlate(plan);
        auto plain = MakePlate(plan);
        fast->RebuildGraph();
        fast->SpaceNodes();
        for (int32_t i = 0; i < fast->Nodes.Count(); i += 5) {
            fast->Nodes[i]->SetAttachDist(190);
            plain->Nodes[i]->SetAttachDist(190);
        }
        fast->RebuildGraphLiteral();
        fast->SpaceNodes();
        plain->RebuildGraphLiteral();
        plain->SpaceNodes();
        fast->DrawEdges();
        DrawEveryListedEdge(*plain);
        ComparePictures(*fast, *plain);
    }

    // The painter alone, on hand-made pairs: lines of every slope and length
    // up to the reach, ends off the canvas and at the ends of the 32-bit
    // range, lines longer than its tiles take, and many lines on few pixels.
    void painterMatchesALinePerPair_data()
    {
        QTest::addColumn<int>("reach");
        QTest::addColumn<int>("spread");
        QTest::newRow("short lines crowded on a small part of the plate") << 40 << 100;
        QTest::newRow("lines over the plate and beyond its edges") << 300 << 900;
        QTest::newRow("lines longer than the tiles take") << 6000 << 8000;
        QTest::newRow("lines near the ends of the 32-bit range") << 900 << -1;
    }
    void painterMatchesALinePerPair()
    {
        QFETCH(int, reach);
        QFETCH(int, spread);
        std::mt19937 random{uint32_t(reach + spread)};
        const auto between = [&](int64_t lo, int64_t hi) {
            return int32_t(std::uniform_int_distribution<int64_t>(lo, hi)(random));
        };
        const int count = 900;
        TNodeList nodes;
        std::vector<std::unique_ptr<TBaseShape>> owned;
        std::vector<TPoint> positions;
        for (int i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<TBaseShape>());
            nodes.Add(owned.back().get());
            TPoint p;
            if (spread < 0) {
                const int corner = between(0, 3);
                p.X = corner & 1 ? between(INT32_MAX - 2000, INT32_MAX) : between(INT32_MIN, INT32_MIN + 2000);
                p.Y = corner & 2 ? between(INT32_MAX - 2000, INT32_MAX) : between(-100, 500);
                if (between(0, 3) == 0)
                    p = {between(-100, 870), between(-100, 550)};
            } else {
                p = {between(385 - spread, 385 + spread), between(225 - spread, 225 + spread)};
            }
            positions.push_back(p);
        }
        // Every pair within reach along both axes, listed at both ends.
        const auto within = [&](int i, int j) {
            return std::llabs(int64_t(positions[size_t(i)].X) - positions[size_t(j)].X) <= reach &&
                   std::llabs(int64_t(positions[size_t(i)].Y) - positions[size_t(j)].Y) <= reach;
        };
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < count; ++j)
                if (i != j && within(i, j) && ((i * 7 + j * 7) % 4 != 0))
                    nodes[i]->Neighbors.push_back(j);
        // Keep it symmetric: j lists i exactly when i lists j.
        for (int i = 0; i < count; ++i)
            for (const int32_t j : nodes[i]->Neighbors)
                if (!std::binary_search(nodes[j]->Neighbors.begin(), nodes[j]->Neighbors.end(), i)) {
                    nodes[j]->Neighbors.insert(
                        std::lower_bound(nodes[j]->Neighbors.begin(), nodes[j]->Neighbors.end(), i), i);
                }
        TBitmap painted(770, 451), drawn(770, 451);
        TTwoCores cores;
        // The columns split between the cores where the nodes' times say, then
        // all on one side or the other, and at columns off the tiles' edges;
        // with and without the eight-wide loops, the first nodes' lines in the
        // byte mask as far as the painter chooses. Then none, a few, and all
        // of them; and a short head whose open pixels are left to the turns,
        // looked at a node each, or looked at until decided, at every depth.
        const std::vector<TPoint> start = positions;
        std::vector<std::vector<int32_t>> lists;
        for (int i = 0; i < count; ++i)
            lists.push_back(nodes[i]->Neighbors);
        struct TCase {
            int64_t Split;
            bool Avx2;
            double HeadPaints;
            int64_t SettleNodes = -1;
        };
        std::vector<TCase> cases;
        for (const int64_t split :
             {int64_t(-1), int64_t(0), int64_t(1), int64_t(383), int64_t(769), int64_t(770), int64_t(1) << 40})
            for (const bool avx2 : {true, false})
                cases.push_back({split, avx2, -1.0});
        for (const int64_t split : {int64_t(-1), int64_t(383)})
            for (const double head : {0.0, 0.5, 1e9})
                cases.push_back({split, true, head});
        for (const int64_t split : {int64_t(-1), int64_t(383)})
            for (const double head : {2.0, 6.0})
                for (const int64_t settle : {int64_t(0), int64_t(1), INT64_MAX})
                    cases.push_back({split, true, head, settle});
        for (const TCase& test : cases) {
            const int64_t split = test.Split;
            const bool avx2 = test.Avx2;
            positions = start;
            TEdgePainter painter;
            painter.ForcedSplit = split;
            painter.AllowAvx2 = avx2;
            painter.ForcedHeadPaints = test.HeadPaints;
            painter.ForcedSettleNodes = test.SettleNodes;
            for (int round = 0; round < 2; ++round) { // the second finds the painter's buffers used
                TCanvas& a = painted.Canvas();
                TCanvas& b = drawn.Canvas();
                for (TCanvas* c : {&a, &b}) {
                    c->Brush.Color = clBlack;
                    c->Pen.Color = clGreen;
                    c->Rectangle(0, 0, 770, 451);
                }
                painter.Paint(a, nodes, positions, reach, clMaroon, cores);
                b.Pen.Color = clMaroon;
                for (int i = 0; i < count; ++i)
                    for (const int32_t j : nodes[i]->Neighbors) {
                        b.MoveTo(positions[size_t(i)].X, positions[size_t(i)].Y);
                        b.LineTo(positions[size_t(j)].X, positions[size_t(j)].Y);
                    }
                for (int y = 0; y < 451; ++y)
                    QVERIFY2(std::memcmp(a.ScanLine(y), b.ScanLine(y), 770 * sizeof(uint32_t)) == 0,
                             "split " + QByteArray::number(qlonglong(split)) + (avx2 ? ", AVX2" : "") +
                                 ", head paints " + QByteArray::number(test.HeadPaints) + ", settle nodes " +
                                 QByteArray::number(qlonglong(test.SettleNodes)) + ", row " +
                                 QByteArray::number(y));
                // Move every point a little for the second round, and drop the
                // pairs that this takes beyond reach.
                for (TPoint& p : positions)
                    p.X = int32_t(std::clamp<int64_t>(int64_t(p.X) + between(-2, 2), INT32_MIN, INT32_MAX));
                for (int i = 0; i < count; ++i) {
                    std::vector<int32_t>& list = nodes[i]->Neighbors;
                    list.erase(std::remove_if(list.begin(), list.end(), [&](int32_t j) { return !within(i, j); }),
                               list.end());
                }
            }
            for (int i = 0; i < count; ++i)
                nodes[i]->Neighbors = lists[size_t(i)];
        }
    }

    // A pixel the head leaves open is settled from the nodes near it. Here
    // the only line through the pixels next to node 2 runs to node 1, too
    // far from them to be looked at, and node 1 takes the first turn after
    // the head (node 0): settled from node 2's end, they must still be
    // painted, not decided bare.
    void painterSettlesALineFromItsNearerEnd()
    {
        const std::vector<TPoint> placed = {{100, 200}, {50, 100}, {90, 110}, {100, 150}, {110, 200}};
        const THandNodes hand({{4}, {2}, {1}, {}, {0}});
        TBitmap painted(770, 451), drawn(770, 451);
        TTwoCores cores;
        for (const int64_t split : {int64_t(-1), int64_t(0), int64_t(88)}) {
            TEdgePainter painter;
            painter.ForcedSplit = split;
            painter.ForcedHeadPaints = 1e-9; // node 0 alone
            painter.ForcedSettleNodes = INT64_MAX;
            PaintAgainstListedLines(painter, hand, placed, 60, painted, drawn, cores,
                                    "split " + QByteArray::number(qlonglong(split)));
            QCOMPARE(painted.Canvas().Pixel(89, 110), TColor(clMaroon));
        }
    }

    // The head's walk writes what lies past a line's end to a byte after the
    // mask's rows. When the split moves and the first core's rows grow
    // longer, that byte lies within them (here on pixel (7, 57), which no
    // line covers): it must not come back as a mark.
    void painterKeepsNoMarkWhenTheSplitMoves()
    {
        const std::vector<TPoint> placed = {{0, 0}, {20, 0}, {0, 100}, {20, 100}};
        const THandNodes hand({{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}});
        TBitmap painted(770, 451), drawn(770, 451);
        TTwoCores cores;
        for (const bool avx2 : {true, false}) {
            TEdgePainter painter;
            painter.AllowAvx2 = avx2;
            painter.ForcedHeadPaints = 1e9; // every line in the head
            for (const int64_t split : {int64_t(100), int64_t(770)}) {
                painter.ForcedSplit = split;
                const QByteArray what = "split " + QByteArray::number(qlonglong(split)) + (avx2 ? ", AVX2" : "");
                PaintAgainstListedLines(painter, hand, placed, 100, painted, drawn, cores, what);
                QVERIFY2(painted.Canvas().Pixel(7, 57) == drawn.Canvas().Pixel(7, 57), what + ", pixel (7, 57)");
            }
        }
    }

    // In a frame the first core draws the nodes while the second starts on
    // the edges: the edges still go over the nodes. A frame abandoned after
    // the start paints nothing of them, and the next frames are whole.
    void painterDrawsOverWhatRunsUnderneath()
    {
        auto plate = MakePlate(RandomLayout(7, 1500, TLayout::Uniform, 115, 30));
        plate->RebuildGraph();
        plate->SpaceNodes();
        const int32_t reach = 114;
        TBitmap over(770, 451), after(770, 451);
        TTwoCores cores;
        TEdgePainter painter, reference;
        const auto samePictures = [&](const char* what) {
            for (int y = 0; y < 451; ++y)
                QVERIFY2(std::memcmp(over.Canvas().ScanLine(y), after.Canvas().ScanLine(y), 770 * sizeof(uint32_t)) ==
                             0,
                         QByteArray(what) + ", row " + QByteArray::number(y));
        };

        painter.Start(over.Canvas(), plate->Nodes, plate->Positions, reach, clMaroon, cores);
        plate->DrawNodes(over.Canvas());
        painter.Abandon();
        plate->DrawNodes(after.Canvas());
        samePictures("abandoned");

        for (int frame = 0; frame < 2; ++frame) {
            painter.Start(over.Canvas(), plate->Nodes, plate->Positions, reach, clMaroon, cores);
            plate->DrawNodes(over.Canvas());
            painter.Finish();
            plate->DrawNodes(after.Canvas());
            reference.Paint(after.Canvas(), plate->Nodes, plate->Positions, reach, clMaroon, cores);
            samePictures("edges over the nodes");
        }
    }

    // Both ways of drawing a one-pixel line, the canvas and the mask of many
    // lines, must cover the pixels of the rule and no others.
    void linesCoverThePixelsOfTheRoundingRule_data()
    {
        QTest::addColumn<int>("reach");
        QTest::newRow("lines within the canvas") << 0;
        QTest::newRow("lines that leave the canvas") << 60;
        QTest::newRow("lines to ends far away") << 1;
    }
    void linesCoverThePixelsOfTheRoundingRule()
    {
        QFETCH(int, reach);
        const int width = 97, height = 61;
        std::mt19937 random{uint32_t(reach) + 11u};
        const auto end = [&](int size) -> int64_t {
            if (reach == 1 && random() % 2 == 0)
                return int64_t(int32_t(random()));
            return std::uniform_int_distribution<int64_t>(-reach, size - 1 + reach)(random);
        };
        TBitmap bitmap(width, height);
        std::vector<uint8_t> marks(size_t(width) * size_t(height), 0);
        for (int line = 0; line < 3000; ++line) {
            const int64_t x0 = end(width), y0 = end(height), x1 = end(width), y1 = end(height);
            const std::vector<uint8_t> expected = RulePixels(width, height, x0, y0, x1, y1);
            TCanvas& canvas = bitmap.Canvas();
            canvas.Brush.Color = clBlack;
            canvas.Pen.Style = TPenStyle::psClear;
            canvas.Rectangle(0, 0, width, height);
            canvas.Pen.Style = TPenStyle::psSolid;
            canvas.Pen.Width = 1;
            canvas.Pen.Color = clWhite;
            canvas.MoveTo(int32_t(x0), int32_t(y0));
            canvas.LineTo(int32_t(x1), int32_t(y1));
            const QByteArray name = QByteArray::number(qlonglong(x0)) + "," + QByteArray::number(qlonglong(y0)) +
                                    " to " + QByteArray::number(qlonglong(x1)) + "," +
                                    QByteArray::number(qlonglong(y1));
            QVERIFY2(Covered(canvas) == expected, "canvas line " + name);
            canvas.Pen.Style = TPenStyle::psClear;
            canvas.Rectangle(0, 0, width, height);
            TLineMask mask(marks.data(), width, height);
            mask.Line(int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1));
            mask.PaintOnto(canvas, 0, clWhite);
            QVERIFY2(Covered(canvas) == expected, "mask line " + name);
            QVERIFY(std::all_of(marks.begin(), marks.end(), [](uint8_t m) { return m == 0; }));
        }
    }

    void edgesThatDoNotPairUpAreDrawnAsListed_data()
    {
        QTest::addColumn<QList<int>>("firstList");
        QTest::addColumn<QList<int>>("secondList");
        QTest::newRow("an edge listed at one end only") << QList<int>{1} << QList<int>{};
        QTest::newRow("the lower neighbour listed but not handed over") << QList<int>{} << QList<int>{0};
        QTest::newRow("a node that lists itself") << QList<int>{0, 1} << QList<int>{0};
        QTest::newRow("a neighbour listed twice at one end") << QList<int>{1, 1} << QList<int>{0};
        QTest::newRow("lists out of order") << QList<int>{2, 1} << QList<int>{0};
    }
    // Hand-made lists, as only a test makes them: each line as listed.
    void edgesThatDoNotPairUpAreDrawnAsListed()
    {
        QFETCH(QList<int>, firstList);
        QFETCH(QList<int>, secondList);
        const std::vector<TNodePlan> plan = {{100, 100, 0, 0, 115, 30, 0},
                                             {300, 180, 0, 0, 115, 30, 0},
                                             {140, 400, 0, 0, 115, 30, 0}};
        auto fast = MakePlate(plan);
        auto plain = MakePlate(plan);
        for (TPlate* plate : {fast.get(), plain.get()}) {
            plate->RebuildGraphLiteral();
            plate->SpaceNodes();
            plate->Nodes[0]->Neighbors.assign(firstList.begin(), firstList.end());
            plate->Nodes[1]->Neighbors.assign(secondList.begin(), secondList.end());
            plate->Nodes[2]->Neighbors = {0};
        }
        fast->DrawEdges();
        DrawEveryListedEdge(*plain);
        ComparePictures(*fast, *plain);
    }
};

QTEST_APPLESS_MAIN(TestFastPaths)
#include "test_fastpaths.moc"
