// A* over the neighbour lists: which of equally good routes wins, when a
// node is re-parented, how the search ends without a path, and what it leaves
// alone when it does not run.
#include "agenten/agent.h"
#include "facsSteer/plate.h"
#include "platform/rtl.h"
#include "tests/support/literal_search.h"
#include "tests/support/scenes.h"

#include <climits>

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A plate with the given nodes, in this order, with their neighbour lists
// built by the frame's own rebuild.
struct Graph {
    TPlate plate;
    explicit Graph(const std::vector<TNodePlan>& nodes)
    {
        PlaceNodes(plate, nodes);
        plate.RebuildGraph();
    }
    // Nodes at the points; repel = attach: no node would be pushed.
    Graph(const std::vector<TPoint>& at, int attach) : Graph(NodesAt(at, attach, attach)) {}
    TBaseShape* operator[](int i) const { return plate.Nodes[i]; }
    void search(int start, int goal)
    {
        plate.StartNode = plate.Nodes[start];
        plate.GoalNode = plate.Nodes[goal];
        plate.FindPath();
    }
    // Node positions in Nodes, in the order of a list.
    QList<int> order(const TNodeList& list) const
    {
        QList<int> out;
        for (TBaseShape* n : list)
            out << plate.Nodes.IndexOf(n);
        return out;
    }
    QList<int> neighbours(int i) const
    {
        return QList<int>(plate.Nodes[i]->Neighbors.begin(), plate.Nodes[i]->Neighbors.end());
    }
};

} // namespace

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void tieBetweenTwoRoutesGoesToTheFirst_data();
    void tieBetweenTwoRoutesGoesToTheFirst();
    void equalCostReparents();
    void goalAmongTheStartsNeighbours();
    void stepThatReachesTheGoalFinishesItsNeighbours();
    void noPathExpandsWhatTheStartReaches_data();
    void noPathExpandsWhatTheStartReaches();
    void unreachableGoal();
    void unsetStartOrGoalChangesNothing_data();
    void unsetStartOrGoalChangesNothing();
    void oldStartTurnsNormalOnlyAtTheNextSearch();
    void resetClearsScoresButNotParents();
    void searchUsesPositionsAtSearchTime();
    void manyEqualRoutesOnALattice_data();
    void manyEqualRoutesOnALattice();
    void scoresFarOffThePlateAreCapped_data();
    void scoresFarOffThePlateAreCapped();
    void tiesComeOutAsTheListSortLeavesThem_data();
    void tiesComeOutAsTheListSortLeavesThem();
};

void TestSearch::tieBetweenTwoRoutesGoesToTheFirst_data()
{
    QTest::addColumn<bool>("exchanged");
    QTest::newRow("P before Q: the path runs through P") << false;
    QTest::newRow("Q before P: the path runs through Q") << true;
}

void TestSearch::tieBetweenTwoRoutesGoesToTheFirst()
{
    QFETCH(bool, exchanged);
    // S, P, Q, T with P and Q exchanged in the second row.
    const TPoint S{0, 0}, P{10, 5}, Q{10, -5}, T{20, 0};
    Graph g(exchanged ? std::vector<TPoint>{S, Q, P, T} : std::vector<TPoint>{S, P, Q, T}, 15);
    QCOMPARE(g.neighbours(0), (QList<int>{1, 2}));
    QCOMPARE(g.neighbours(1), (QList<int>{0, 2, 3}));
    QCOMPARE(g.neighbours(2), (QList<int>{0, 1, 3}));
    QCOMPARE(g.neighbours(3), (QList<int>{1, 2}));

    g.search(0, 3);
    QVERIFY(g.plate.PathFound);
    // Through whichever of the two comes first in Nodes.
    QCOMPARE(g.order(g.plate.PathList), (QList<int>{3, 1}));
    QVERIFY(g[3]->Parent == g[1]);
    QVERIFY(g[1]->Parent == g[0]);
    for (int i : {1, 2}) {
        QCOMPARE(g[i]->G, 11);
        QCOMPARE(g[i]->H, 11);
        QCOMPARE(g[i]->F, 22);
    }
    // The other one, already on the list, would cost 21 from node 1: it keeps
    // G 11 and its parent S.
    QVERIFY(g[2]->Parent == g[0]);
    QCOMPARE(g[3]->G, 22);
    QCOMPARE(g[3]->H, 0);
    // Open list after the second step: Q, P, T all F 22 sorted to T, P, Q,
    // then the expanded node leaves it.
    QCOMPARE(g.order(g.plate.OpenList), (QList<int>{3, 2}));
    QVERIFY(g[0]->Closed && g[1]->Closed && !g[2]->Closed && !g[3]->Closed);
    QCOMPARE(g[0]->Kind, int(nkStart));
    QCOMPARE(g[3]->Kind, int(nkGoal));
    QCOMPARE(g[0]->G, 0);
    QCOMPARE(g[0]->F, 0);
}

void TestSearch::equalCostReparents()
{
    // S, A, B, C, T
    Graph g({{0, 0}, {10, 0}, {0, 10}, {10, 10}, {20, 10}}, 12);
    QCOMPARE(g.neighbours(0), (QList<int>{1, 2}));
    QCOMPARE(g.neighbours(1), (QList<int>{0, 3}));
    QCOMPARE(g.neighbours(2), (QList<int>{0, 3}));
    QCOMPARE(g.neighbours(3), (QList<int>{1, 2, 4}));
    QCOMPARE(g.neighbours(4), (QList<int>{3}));

    g.search(0, 4);
    QVERIFY(g.plate.PathFound);
    // C is reached from A and again from B at the same G 20: B takes it.
    QVERIFY(g[3]->Parent == g[2]);
    QCOMPARE(g[3]->G, 20);
    QCOMPARE(g.order(g.plate.PathList), (QList<int>{4, 3, 2}));
    // Expanded S, A, B, C; the goal never.
    for (int i = 0; i < 4; ++i)
        QVERIFY(g[i]->Closed);
    QVERIFY(!g[4]->Closed);
    QCOMPARE(g.order(g.plate.OpenList), QList<int>{4});
}

void TestSearch::goalAmongTheStartsNeighbours()
{
    Graph g({{100, 100}, {130, 100}, {160, 100}, {100, 140}}, 50);
    g.search(0, 3);
    QVERIFY(g.plate.PathFound);
    QCOMPARE(g.order(g.plate.PathList), QList<int>{3});
    QVERIFY(g[3]->Parent == g[0]);
    QCOMPARE(g[3]->G, 40);
    // One step only: just the start was expanded.
    QVERIFY(g[0]->Closed);
    QVERIFY(!g[1]->Closed && !g[2]->Closed && !g[3]->Closed);
}

void TestSearch::stepThatReachesTheGoalFinishesItsNeighbours()
{
    // The goal (1) comes before X (2) in the start's list; X is still scored
    // and put on the list, and the list is still sorted.
    Graph g({{0, 0}, {10, 0}, {0, 10}}, 12);
    QCOMPARE(g.neighbours(0), (QList<int>{1, 2}));
    g.search(0, 1);
    QVERIFY(g.plate.PathFound);
    QVERIFY(g[2]->Parent == g[0]);
    QCOMPARE(g[2]->G, 10);
    QCOMPARE(g[2]->H, 14);
    QCOMPARE(g[2]->F, 24);
    QCOMPARE(g.order(g.plate.OpenList), (QList<int>{2, 1}));
    QCOMPARE(g.order(g.plate.PathList), QList<int>{1});
}

void TestSearch::noPathExpandsWhatTheStartReaches_data()
{
    QTest::addColumn<QList<QPoint>>("at");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("goal");
    QTest::addColumn<QList<int>>("closed");
    // Attach 25 throughout. A search from a node to itself finds no path and
    // expands all it reaches; so does one from a node with no neighbours,
    // which expands only itself.
    QTest::newRow("start equal to the goal on a chain 0 - 1 - 2, 3 apart")
        << QList<QPoint>{{0, 0}, {20, 0}, {40, 0}, {500, 500}} << 1 << 1 << QList<int>{0, 1, 2};
    QTest::newRow("a start without neighbours")
        << QList<QPoint>{{0, 0}, {300, 0}, {320, 0}} << 0 << 2 << QList<int>{0};
}

void TestSearch::noPathExpandsWhatTheStartReaches()
{
    QFETCH(QList<QPoint>, at);
    QFETCH(int, start);
    QFETCH(int, goal);
    QFETCH(QList<int>, closed);
    std::vector<TPoint> points;
    for (const QPoint& p : at)
        points.push_back({p.x(), p.y()});
    Graph g(points, 25);
    g.search(start, goal);
    QVERIFY(!g.plate.PathFound);
    QCOMPARE(g[goal]->Kind, int(nkGoal));
    QCOMPARE(g.plate.PathList.Count(), 0);
    QCOMPARE(g.plate.OpenList.Count(), 0);
    QList<int> expanded;
    for (int i = 0; i < g.plate.Nodes.Count(); ++i)
        if (g[i]->Closed)
            expanded << i;
    QCOMPARE(expanded, closed);
}

void TestSearch::unreachableGoal()
{
    // 0 - 1 - 2 and 3 - 4 far away.
    Graph g({{0, 0}, {20, 0}, {40, 0}, {400, 400}, {420, 400}}, 25);

    // A path first, so that the failed search has something to clear.
    g.search(0, 2);
    QVERIFY(g.plate.PathFound);
    QCOMPARE(g.plate.PathList.Count(), 2);

    g.plate.PathFound = false; // as the frame step does
    g.search(0, 4);
    QVERIFY(!g.plate.PathFound);
    QCOMPARE(g.plate.PathList.Count(), 0);
    QCOMPARE(g.plate.OpenList.Count(), 0);
    QVERIFY(g[0]->Closed && g[1]->Closed && g[2]->Closed);
    QVERIFY(!g[3]->Closed && !g[4]->Closed);
    QCOMPARE(g[2]->Kind, int(nkNormal)); // last search's goal
    QCOMPARE(g[4]->Kind, int(nkGoal));
}

void TestSearch::unsetStartOrGoalChangesNothing_data()
{
    QTest::addColumn<bool>("startSet");
    QTest::addColumn<bool>("goalSet");
    QTest::newRow("no start") << false << true;
    QTest::newRow("no goal") << true << false;
    QTest::newRow("neither") << false << false;
}

void TestSearch::unsetStartOrGoalChangesNothing()
{
    QFETCH(bool, startSet);
    QFETCH(bool, goalSet);

    Graph g({{0, 0}, {20, 0}, {40, 0}, {60, 0}}, 25);
    g.search(0, 3);
    QVERIFY(g.plate.PathFound);
    // A user's new choice of start, marked but not yet searched.
    g[2]->SetKind(nkStart);

    struct Fields {
        int F, G, H, Kind;
        TBaseShape* Parent;
        bool Closed;
    };
    std::vector<Fields> before;
    for (TBaseShape* n : g.plate.Nodes)
        before.push_back({n->F, n->G, n->H, n->Kind, n->Parent, n->Closed});
    const QList<int> open = g.order(g.plate.OpenList);
    const QList<int> path = g.order(g.plate.PathList);

    g.plate.StartNode = startSet ? g[2] : nullptr;
    g.plate.GoalNode = goalSet ? g[3] : nullptr;
    g.plate.FindPath();

    QVERIFY(g.plate.PathFound); // not even the flag
    QCOMPARE(g.order(g.plate.OpenList), open);
    QCOMPARE(g.order(g.plate.PathList), path);
    for (int i = 0; i < g.plate.Nodes.Count(); ++i) {
        QCOMPARE(g[i]->F, before[size_t(i)].F);
        QCOMPARE(g[i]->G, before[size_t(i)].G);
        QCOMPARE(g[i]->H, before[size_t(i)].H);
        QCOMPARE(g[i]->Kind, before[size_t(i)].Kind);
        QVERIFY(g[i]->Parent == before[size_t(i)].Parent);
        QCOMPARE(g[i]->Closed, before[size_t(i)].Closed);
    }
    QCOMPARE(g[0]->Kind, int(nkStart));
    QCOMPARE(g[2]->Kind, int(nkStart));
}

void TestSearch::oldStartTurnsNormalOnlyAtTheNextSearch()
{
    Graph g({{0, 0}, {20, 0}, {40, 0}, {60, 0}}, 25);
    g.search(0, 3);
    QCOMPARE(g[0]->Kind, int(nkStart));

    // The command marks only the new start.
    g.plate.StartNode = g[1];
    g[1]->SetKind(nkStart);
    QCOMPARE(g[0]->Kind, int(nkStart));

    g.plate.FindPath();
    QCOMPARE(g[0]->Kind, int(nkNormal));
    QCOMPARE(g[1]->Kind, int(nkStart));
    QCOMPARE(g[3]->Kind, int(nkGoal));
    QCOMPARE(g.order(g.plate.PathList), (QList<int>{3, 2}));
}

void TestSearch::resetClearsScoresButNotParents()
{
    // 0 - 1 - 2 - 3 - 4 in a row.
    Graph g({{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}}, 25);
    g.search(0, 4);
    QVERIFY(g[4]->Parent == g[3]);

    // From the far end to its neighbour: one step, so nodes 0 to 2 are not
    // reached. Their scores are cleared; their parents from before stay.
    g.search(4, 3);
    QVERIFY(g.plate.PathFound);
    QVERIFY(g[3]->Parent == g[4]);
    QVERIFY(g[2]->Parent == g[1]); // from the first search: not reached this time
    QCOMPARE(g[2]->G, 0);
    QCOMPARE(g[2]->F, 0);
    QVERIFY(!g[2]->Closed);
    QCOMPARE(g[0]->Kind, int(nkNormal));
    QCOMPARE(g[4]->Kind, int(nkStart));
    QCOMPARE(g[4]->G, 0);
    QCOMPARE(g[4]->F, 0);
}

void TestSearch::searchUsesPositionsAtSearchTime()
{
    // Neighbour lists from the rebuild; the nodes then move before the search.
    Graph g({{0, 0}, {20, 0}, {40, 0}}, 25);
    g[1]->SetX(30); // now 30 from node 0: still joined for this search
    g[1]->SetY(40);
    g.search(0, 2);
    QVERIFY(g.plate.PathFound);
    QCOMPARE(g[1]->G, 50);
    QCOMPARE(g[1]->H, Distance(40, 0, 30, 40));
    QCOMPARE(g[2]->G, 50 + Distance(30, 40, 40, 0));
    QCOMPARE(g.order(g.plate.PathList), (QList<int>{2, 1}));
}

void TestSearch::manyEqualRoutesOnALattice_data()
{
    QTest::addColumn<int>("attach");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("goal");
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QList<int>>("expanded"); // in the order of expansion
    QTest::addColumn<QList<int>>("open");     // as the search leaves it

    // A 4 x 4 lattice, 10 apart, numbered row by row: 0 1 2 3 / 4 5 6 7 / ...
    // Ties of F abound, so the open list's order picks the route.
    QTest::newRow("across the lattice along its rows and columns")
        << 11 << 0 << 15 << QList<int>{15, 14, 13, 9, 5, 4} << QList<int>{0, 1, 4, 5, 2, 6, 9, 8, 10, 13, 14}
        << QList<int>{11, 15, 12, 7, 3};
    QTest::newRow("across the lattice with diagonals")
        << 15 << 0 << 15 << QList<int>{15, 10, 5} << QList<int>{0, 5, 10}
        << QList<int>{7, 13, 2, 8, 11, 14, 9, 4, 6, 1, 15};
    QTest::newRow("one diagonal step inside the lattice")
        << 11 << 5 << 10 << QList<int>{10, 6} << QList<int>{5, 6} << QList<int>{2, 7, 4, 1, 10, 9};
}

void TestSearch::manyEqualRoutesOnALattice()
{
    QFETCH(int, attach);
    QFETCH(int, start);
    QFETCH(int, goal);
    QFETCH(QList<int>, path);
    QFETCH(QList<int>, expanded);
    QFETCH(QList<int>, open);

    Graph g(Lattice(4, 4, 10, 100, 100, attach, attach));
    g.search(start, goal);

    QVERIFY(g.plate.PathFound);
    QCOMPARE(g.order(g.plate.PathList), path);
    QCOMPARE(g.order(g.plate.OpenList), open);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(g[i]->Closed, expanded.contains(i));
    // Each expanded node other than the start was reached from one expanded before it.
    for (int k = 1; k < expanded.size(); ++k)
        QVERIFY(expanded.mid(0, k).contains(g.plate.Nodes.IndexOf(g[expanded[k]]->Parent)));
}

// Distances beyond the 32-bit range: a rounded distance is held at INT32_MAX,
// and so is every sum of G and H, so no score wraps round to a negative one
// that would jump the open list. The reference search must agree to the bit.
void TestSearch::scoresFarOffThePlateAreCapped_data()
{
    QTest::addColumn<QList<QPoint>>("points"); // start first, goal last
    QTest::addColumn<int>("attach");
    QTest::addColumn<int>("node"); // whose scores are checked
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("f");
    QTest::addColumn<bool>("found");
    QTest::newRow("a goal far off the plate: H and F held")
        << QList<QPoint>{{100, 100}, {150, 100}, {INT32_MAX, INT32_MIN}} << 115 << 1 << 50 << INT32_MAX << INT32_MAX
        << false;
    QTest::newRow("a goal far off, reached: its G and F held")
        << QList<QPoint>{{-2000000000, 0}, {0, 0}, {2000000000, 0}} << 2100000000 << 2 << INT32_MAX << 0 << INT32_MAX
        << true;
    QTest::newRow("a step on the way: G + H held")
        << QList<QPoint>{{-2000000000, 0}, {0, 0}, {2000000000, 0}} << 2100000000 << 1 << 2000000000 << 2000000000
        << INT32_MAX << true;
}

void TestSearch::scoresFarOffThePlateAreCapped()
{
    QFETCH(QList<QPoint>, points);
    QFETCH(int, attach);
    QFETCH(int, node);
    QFETCH(int, g);
    QFETCH(int, h);
    QFETCH(int, f);
    QFETCH(bool, found);
    std::vector<TPoint> at;
    for (const QPoint& p : points)
        at.push_back({p.x(), p.y()});
    Graph fast(at, attach), plain(at, attach);
    const int goal = int(at.size()) - 1;
    fast.search(0, goal);
    plain.plate.StartNode = plain[0];
    plain.plate.GoalNode = plain[goal];
    FindPathLiteral(plain.plate);

    QCOMPARE(fast.plate.PathFound, found);
    QCOMPARE(fast[node]->G, g);
    QCOMPARE(fast[node]->H, h);
    QCOMPARE(fast[node]->F, f);
    QCOMPARE(plain.plate.PathFound, found);
    QCOMPARE(fast.order(fast.plate.PathList), plain.order(plain.plate.PathList));
    QCOMPARE(fast.order(fast.plate.OpenList), plain.order(plain.plate.OpenList));
    for (int i = 0; i <= goal; ++i)
        QVERIFY(fast[i]->G == plain[i]->G && fast[i]->H == plain[i]->H && fast[i]->F == plain[i]->F &&
                fast[i]->Closed == plain[i]->Closed);
}

// The open list's order among equal F, as its sort leaves it: the program's
// list sort and the reference's, written apart, both give the documented
// orders. Each entry is named by its F's position among the entries.
void TestSearch::tiesComeOutAsTheListSortLeavesThem_data()
{
    QTest::addColumn<QList<int>>("f");     // F of entries 0, 1, 2, ...
    QTest::addColumn<QList<int>>("order"); // the entries as the sort leaves them
    QTest::newRow("four ties") << QList<int>{7, 7, 7, 7} << QList<int>{2, 3, 0, 1};
    QTest::newRow("three ties") << QList<int>{7, 7, 7} << QList<int>{2, 1, 0};
    QTest::newRow("two ties") << QList<int>{7, 7} << QList<int>{1, 0};
    QTest::newRow("a tie behind the smallest") << QList<int>{0, 22, 22} << QList<int>{2, 1, 0};
    QTest::newRow("one entry") << QList<int>{5} << QList<int>{0};
    QTest::newRow("mixed, with runs of ties")
        << QList<int>{3, 9, 3, 9, 1, 3, 9, 1} << QList<int>{3, 6, 1, 5, 0, 2, 7, 4};
}

void TestSearch::tiesComeOutAsTheListSortLeavesThem()
{
    QFETCH(QList<int>, f);
    QFETCH(QList<int>, order);
    std::vector<std::unique_ptr<TBaseShape>> nodes;
    TNodeList list;
    std::vector<TBaseShape*> reference;
    for (int value : f) {
        nodes.push_back(std::make_unique<TBaseShape>());
        nodes.back()->F = value;
        list.Add(nodes.back().get());
        reference.push_back(nodes.back().get());
    }
    list.Sort(CompareByF);
    SortOpenListLiteral(reference);
    QList<int> program, literal;
    for (int k = 0; k < list.Count(); ++k) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].get() == list[k])
                program << int(i);
            if (nodes[i].get() == reference[size_t(k)])
                literal << int(i);
        }
    }
    QCOMPARE(program, order);
    QCOMPARE(literal, order);
}

QTEST_APPLESS_MAIN(TestSearch)
#include "test_search.moc"
