// The recorded search: against the plate's own search on fixed plates (its
// Closed flags, its lists and scores, and a reference that steps the plate's
// own ExpandNode and list sort), the two worked examples of the tie rule, the
// three rules on a hand-made graph, and what each step keeps.
#include "facsSteer/plate.h"
#include "facsSteer/searchrecord.h"
#include "platform/rtl.h"
#include "tests/support/scenes.h"

#include <QtTest>

#include <array>
#include <vector>

Q_DECLARE_METATYPE(std::vector<int32_t>)

namespace {

using TList = std::vector<int32_t>;

TList Positions(const TPlate& plate, const TNodeList& list)
{
    TList out;
    for (const TBaseShape* n : list)
        out.push_back(plate.Nodes.IndexOf(n));
    return out;
}

TList OpenAt(const TSearchRecord& r, int32_t k)
{
    return TList(r.OpenAt(k), r.OpenAt(k) + r.OpenCountAt(k));
}

// Every search field of the plate, to tell that recording left it alone.
struct TSearchFields {
    std::vector<std::array<int64_t, 7>> Nodes;
    TList Open, Path;
    bool Found = false;
    bool operator==(const TSearchFields& o) const
    {
        return Nodes == o.Nodes && Open == o.Open && Path == o.Path && Found == o.Found;
    }
};

TSearchFields FieldsOf(const TPlate& plate)
{
    TSearchFields f;
    for (const TBaseShape* n : plate.Nodes)
        f.Nodes.push_back({n->F, n->G, n->H, n->Closed, n->InOpenList, n->Kind, int64_t(n->Parent ? plate.Nodes.IndexOf(n->Parent) : -1)});
    f.Open = Positions(plate, plate.OpenList);
    f.Path = Positions(plate, plate.PathList);
    f.Found = plate.PathFound;
    return f;
}

// The plate's search stepped from outside with its own ExpandNode and the
// list's own sort: the order of expansions and the open list after each.
struct TSteps {
    TList Order;
    std::vector<TList> Open;
};

TSteps StepPlateSearch(TPlate& plate)
{
    TSteps steps;
    plate.PathFound = false;
    plate.ResetSearch();
    plate.OpenList.Add(plate.StartNode);
    plate.StartNode->InOpenList = true;
    steps.Open.push_back(Positions(plate, plate.OpenList));
    while (plate.OpenList.Count() > 0 && !plate.PathFound) {
        TBaseShape* current = plate.OpenList.Last();
        current->Closed = true;
        steps.Order.push_back(plate.Nodes.IndexOf(current));
        plate.ExpandNode(current);
        plate.OpenList.Sort(CompareByF);
        plate.OpenList.Remove(current);
        current->InOpenList = false;
        steps.Open.push_back(Positions(plate, plate.OpenList));
    }
    return steps;
}

// Nodes at the points with hand-made neighbour lists, at rest.
std::unique_ptr<TPlate> HandMade(const std::vector<TPoint>& at, const std::vector<TList>& lists, int start, int goal)
{
    std::unique_ptr<TPlate> plate = MakePlate(NodesAt(at, 20, 20));
    for (size_t i = 0; i < lists.size(); ++i)
        plate->Nodes[int32_t(i)]->Neighbors = lists[i];
    plate->StartNode = plate->Nodes[start];
    plate->GoalNode = plate->Nodes[goal];
    return plate;
}

} // namespace

class TestSearchRecord : public QObject {
    Q_OBJECT

private slots:
    void matchesThePlatesSearch_data();
    void matchesThePlatesSearch();
    void tieBetweenTwoRoutesGoesToTheFirstInNodes();
    void equalCostReparentingGoesToTheLaterExpansion();
    void threeRulesOnOneGraph_data();
    void threeRulesOnOneGraph();
    void nothingToSearch_data();
    void nothingToSearch();
    void listsFromBeforeADeleteArePassedOver();
    void searchLinesAsTheRunnerPrintsThem();
};

void TestSearchRecord::matchesThePlatesSearch_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("attach");
    QTest::addColumn<int>("frames");
    QTest::newRow("40 nodes at the designed attach distance, after 30 frames") << 40 << 115 << 30;
    QTest::newRow("200 nodes, short edges, after 5 frames") << 200 << 40 << 5;
    QTest::newRow("600 nodes, long edges: many ties on F") << 600 << 115 << 3;
    QTest::newRow("60 nodes with edges too short to reach the goal") << 60 << 10 << 2;
}

void TestSearchRecord::matchesThePlatesSearch()
{
    QFETCH(int, count);
    QFETCH(int, attach);
    QFETCH(int, frames);
    RandomState = 7;
    TPlate plate;
    CreateRandomNodes(plate, count, attach);
    RunFrames(plate, frames);

    const TSearchFields before = FieldsOf(plate);
    TSearchRecord r;
    r.Record(plate, TSearchRule::AStar);
    QVERIFY(FieldsOf(plate) == before);

    // Against what the frame's search left: closed, waiting, scores, path.
    const int32_t last = r.Expanded();
    QCOMPARE(r.Found(), plate.PathFound);
    QCOMPARE(r.Path(), Positions(plate, plate.PathList));
    QCOMPARE(OpenAt(r, last), Positions(plate, plate.OpenList));
    for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
        const TBaseShape& n = *plate.Nodes[i];
        QCOMPARE(r.ClosedAt(i, last), n.Closed);
        if (!r.ReachedAt(i, last))
            continue;
        const TSearchScore s = r.ScoreAt(i, last);
        QCOMPARE(s.G, n.G);
        QCOMPARE(s.H, n.H);
        QCOMPARE(s.F, n.F);
        if (n.Parent && &n != plate.StartNode)
            QCOMPARE(s.Parent, plate.Nodes.IndexOf(n.Parent));
    }

    // The frame's own search taken over from its fields reads the same at its end.
    QVERIFY(plate.SearchFresh);
    TSearchRecord adopted;
    adopted.Adopt(plate);
    QVERIFY(adopted.Holds(plate));
    QCOMPARE(adopted.Expanded(), last);
    QCOMPARE(adopted.Found(), r.Found());
    QCOMPARE(adopted.Path(), r.Path());
    QCOMPARE(OpenAt(adopted, last), OpenAt(r, last));
    for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
        QCOMPARE(adopted.ClosedAt(i, last), r.ClosedAt(i, last));
        QCOMPARE(adopted.ReachedAt(i, last), r.ReachedAt(i, last));
        const TSearchScore a = adopted.ScoreAt(i, last), b = r.ScoreAt(i, last);
        if (r.ReachedAt(i, last))
            QVERIFY(a.G == b.G && a.H == b.H && a.F == b.F && a.Parent == b.Parent);
    }

    // Against the plate's own steps, one expansion at a time.
    const TSteps steps = StepPlateSearch(plate);
    QCOMPARE(r.Order(), steps.Order);
    for (int32_t k = 0; k <= last; ++k)
        QCOMPARE(OpenAt(r, k), steps.Open[size_t(k)]);
}

void TestSearchRecord::tieBetweenTwoRoutesGoesToTheFirstInNodes()
{
    // S, P, Q, T and S, Q, P, T: P and Q tie on every score, and the one that
    // comes first in Nodes carries the path.
    const TPoint S{0, 0}, P{10, 5}, Q{10, -5}, T{20, 0};
    for (const bool exchanged : {false, true}) {
        std::unique_ptr<TPlate> plate = MakePlate(
            NodesAt(exchanged ? std::vector<TPoint>{S, Q, P, T} : std::vector<TPoint>{S, P, Q, T}, 15, 15));
        plate->RebuildGraph();
        plate->StartNode = plate->Nodes[0];
        plate->GoalNode = plate->Nodes[3];
        TSearchRecord r;
        r.Record(*plate, TSearchRule::AStar);
        QCOMPARE(r.Order(), (TList{0, 1}));
        QCOMPARE(r.Path(), (TList{3, 1}));
        QCOMPARE(r.Length(), 22);
        // Expanding node 1: S passed over, the other kept (21 > 11), T added.
        QCOMPARE(r.OutcomeCountOf(2), 3);
        QCOMPARE(int(r.OutcomesOf(2)[0].What), int(TReach::PassedOver));
        QCOMPARE(int(r.OutcomesOf(2)[1].What), int(TReach::Kept));
        QCOMPARE(r.OutcomesOf(2)[1].Node, 2);
        QCOMPARE(int(r.OutcomesOf(2)[2].What), int(TReach::Added));
        QCOMPARE(OpenAt(r, 2), (TList{3, 2}));
        plate->FindPath();
        QCOMPARE(r.Path(), Positions(*plate, plate->PathList));
    }
}

void TestSearchRecord::equalCostReparentingGoesToTheLaterExpansion()
{
    // S, A, B, C, T: C is reached from A and again from B at G 20.
    std::unique_ptr<TPlate> plate = MakePlate(NodesAt({{0, 0}, {10, 0}, {0, 10}, {10, 10}, {20, 10}}, 12, 12));
    plate->RebuildGraph();
    plate->StartNode = plate->Nodes[0];
    plate->GoalNode = plate->Nodes[4];
    TSearchRecord r;
    r.Record(*plate, TSearchRule::AStar);
    QCOMPARE(r.Order(), (TList{0, 1, 2, 3}));
    QCOMPARE(r.Path(), (TList{4, 3, 2}));
    // After A's expansion C hangs on A; B's takes it over at the same G.
    QCOMPARE(r.ScoreAt(3, 2).Parent, 1);
    QCOMPARE(r.ScoreAt(3, 3).Parent, 2);
    QCOMPARE(r.ScoreAt(3, 3).G, 20);
    QCOMPARE(r.OutcomeCountOf(3), 2);
    QCOMPARE(r.OutcomesOf(3)[1].Node, 3);
    QCOMPARE(int(r.OutcomesOf(3)[1].What), int(TReach::Reparented));
    QCOMPARE(r.NextAt(2), 2);
    QCOMPARE(r.NextAt(4), -1); // the goal went on the list: the search ended
}

void TestSearchRecord::threeRulesOnOneGraph_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<TList>("order");
    QTest::addColumn<TList>("path");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("open");
    // S(0,0) A(60,0) B(120,0) T(200,0) P(150,100) C(-50,0): the straight road
    // S A B T costs 200, the shortcut S P T 292 but P lies nearer the goal,
    // and C is cheap to reach but leads nowhere.
    QTest::newRow("A* takes the road and leaves C and P waiting")
        << int(TSearchRule::AStar) << TList{0, 1, 2} << TList{3, 2, 1} << 200 << 3;
    QTest::newRow("Dijkstra expands C too, cheapest first")
        << int(TSearchRule::Dijkstra) << TList{0, 5, 1, 2} << TList{3, 2, 1} << 200 << 2;
    QTest::newRow("greedy follows H to P and finds the dearer path")
        << int(TSearchRule::Greedy) << TList{0, 4} << TList{3, 4} << 292 << 3;
}

void TestSearchRecord::threeRulesOnOneGraph()
{
    QFETCH(int, rule);
    QFETCH(TList, order);
    QFETCH(TList, path);
    QFETCH(int, length);
    QFETCH(int, open);
    std::unique_ptr<TPlate> plate =
        HandMade({{0, 0}, {60, 0}, {120, 0}, {200, 0}, {150, 100}, {-50, 0}},
                 {{1, 4, 5}, {0, 2}, {1, 3}, {2, 4}, {0, 3}, {0}}, 0, 3);
    TSearchRecord r;
    r.Record(*plate, TSearchRule(rule));
    QVERIFY(r.Found());
    QCOMPARE(r.Order(), order);
    QCOMPARE(r.Path(), path);
    QCOMPARE(r.Length(), length);
    QCOMPARE(r.OpenCountAt(r.Expanded()), open);
    // G and H are the same under every rule; only F differs.
    const TSearchScore p = r.ScoreAt(4, r.Expanded());
    QCOMPARE(p.G, 180);
    QCOMPARE(p.H, 112);
    QCOMPARE(p.F, rule == int(TSearchRule::AStar) ? 292 : rule == int(TSearchRule::Dijkstra) ? 180 : 112);
}

void TestSearchRecord::nothingToSearch_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("goal");
    QTest::newRow("no nodes") << 0 << -1 << -1;
    QTest::newRow("one node, start and goal") << 1 << 0 << 0;
    QTest::newRow("no goal") << 3 << 0 << -1;
    QTest::newRow("no start") << 3 << -1 << 2;
}

void TestSearchRecord::nothingToSearch()
{
    QFETCH(int, count);
    QFETCH(int, start);
    QFETCH(int, goal);
    std::vector<TPoint> at;
    for (int i = 0; i < count; ++i)
        at.push_back({10 * i, 0});
    std::unique_ptr<TPlate> plate = MakePlate(NodesAt(at, 15, 15));
    plate->RebuildGraph();
    plate->StartNode = start >= 0 ? plate->Nodes[start] : nullptr;
    plate->GoalNode = goal >= 0 ? plate->Nodes[goal] : nullptr;
    TSearchRecord r;
    r.Record(*plate, TSearchRule::Dijkstra);
    QVERIFY(!r.Ran());
    QVERIFY(!r.Found());
    QCOMPARE(r.Expanded(), 0);
    QCOMPARE(r.OpenCountAt(0), 0);
    QCOMPARE(r.NextAt(0), -1);
    QCOMPARE(SearchLines(r), std::string("search rule=dijkstra found=0 expanded=0 open=0 length=-\norder\npath\n"));
}

void TestSearchRecord::listsFromBeforeADeleteArePassedOver()
{
    // A row of 12; the last ten go, and the lists still name them.
    std::vector<TPoint> at;
    for (int i = 0; i < 12; ++i)
        at.push_back({10 * i, 0});
    std::unique_ptr<TPlate> plate = MakePlate(NodesAt(at, 15, 15));
    plate->RebuildGraph();
    plate->StartNode = plate->Nodes[1];
    plate->GoalNode = plate->Nodes[0];
    plate->DropLastNodes(10);
    QCOMPARE(plate->Nodes[1]->Neighbors, (TList{0, 2}));
    TSearchRecord r;
    r.Record(*plate, TSearchRule::AStar);
    QCOMPARE(r.Order(), TList{1});
    QCOMPARE(r.OutcomeCountOf(1), 1); // node 2 is gone: no outcome at all
    QCOMPARE(r.Path(), TList{0});
}

void TestSearchRecord::searchLinesAsTheRunnerPrintsThem()
{
    std::unique_ptr<TPlate> plate =
        HandMade({{0, 0}, {60, 0}, {120, 0}, {200, 0}, {150, 100}, {-50, 0}},
                 {{1, 4, 5}, {0, 2}, {1, 3}, {2, 4}, {0, 3}, {0}}, 0, 3);
    TSearchRecord r;
    r.Record(*plate, TSearchRule::Greedy);
    QCOMPARE(SearchLines(r), std::string("search rule=greedy found=1 expanded=2 open=3 length=292\n"
                                         "order 0,4\npath 3,4\n"));
    // A goal out of reach: everything reachable expanded, the list empty.
    plate->Nodes[3]->Neighbors = {};
    plate->Nodes[2]->Neighbors = {1};
    plate->Nodes[4]->Neighbors = {0};
    r.Record(*plate, TSearchRule::AStar);
    QCOMPARE(SearchLines(r), std::string("search rule=astar found=0 expanded=5 open=0 length=-\n"
                                         "order 0,1,2,4,5\npath\n"));
}

QTEST_GUILESS_MAIN(TestSearchRecord)
#include "test_searchrecord.moc"
