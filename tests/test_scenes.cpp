// The scenes that the tests and the benchmark share must be the plates the
// program makes: a random plate from the helper is the one the window's
// controls make, and frames without their drawing leave the plate where whole
// frames leave it (the benchmark settles its plates that way).
#include "agenten/agent.h"
#include "facsSteer/moveplate.h"
#include "platform/rtl.h"
#include "tests/support/scenes.h"

#include <QtTest>

namespace {

// Every field that a frame or a command writes, node by node, and the seed.
void ComparePlates(const TPlate& a, const TPlate& b)
{
    QCOMPARE(a.Nodes.Count(), b.Nodes.Count());
    QCOMPARE(a.Nodes.IndexOf(a.StartNode), b.Nodes.IndexOf(b.StartNode));
    QCOMPARE(a.Nodes.IndexOf(a.GoalNode), b.Nodes.IndexOf(b.GoalNode));
    QCOMPARE(a.PathFound, b.PathFound);
    QCOMPARE(a.PathList.Count(), b.PathList.Count());
    for (int32_t k = 0; k < a.PathList.Count(); ++k)
        QCOMPARE(a.Nodes.IndexOf(a.PathList[k]), b.Nodes.IndexOf(b.PathList[k]));
    for (int32_t i = 0; i < a.Nodes.Count(); ++i) {
        const TBaseShape* m = a.Nodes[i];
        const TBaseShape* n = b.Nodes[i];
        const QByteArray where = "node " + QByteArray::number(i);
        QVERIFY2(m->X == n->X && m->Y == n->Y, where + " position");
        QVERIFY2(m->VX == n->VX && m->VY == n->VY, where + " velocity");
        QVERIFY2(m->AttachDist == n->AttachDist && m->RepelDist == n->RepelDist, where + " distances");
        QVERIFY2(m->Kind == n->Kind, where + " kind");
        QVERIFY2(m->Neighbors == n->Neighbors, where + " neighbours");
        QVERIFY2(m->NearestDist == n->NearestDist && m->NearestIndex == n->NearestIndex, where + " nearest");
        QVERIFY2(m->F == n->F && m->G == n->G && m->H == n->H && m->Closed == n->Closed, where + " search");
    }
}

} // namespace

class TestScenes : public QObject {
    Q_OBJECT

private slots:
    void init() { RandomState = 0; }

    void randomNodesAreTheOnesTheWindowCreates_data();
    void randomNodesAreTheOnesTheWindowCreates();
    void stateFramesEndWhereWholeFramesEnd_data();
    void stateFramesEndWhereWholeFramesEnd();
};

void TestScenes::randomNodesAreTheOnesTheWindowCreates_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("attach");
    QTest::newRow("forty nodes at the designed attach distance") << 40 << 115;
    QTest::newRow("five hundred nodes at a short attach distance") << 500 << 20;
    QTest::newRow("a few nodes at the largest attach distance") << 7 << 200;
}

void TestScenes::randomNodesAreTheOnesTheWindowCreates()
{
    QFETCH(int, count);
    QFETCH(int, attach);

    // The window as the user drives it: the bar, the box, the button.
    TMovePlate window;
    window.ScrollBar_DistRot->setValue(attach);
    window.Edi_NrRed->setText(QString::number(count));
    window.Button_CreateClick(window.Button_Create);
    const uint32_t windowSeed = RandomState;

    RandomState = 0;
    TPlate plate;
    CreateRandomNodes(plate, count, attach);

    QCOMPARE(RandomState, windowSeed);
    ComparePlates(plate, window);
    QCOMPARE(plate.BarPosition(TBar::Attach), attach);
    QCOMPARE(plate.Shown.Count, window.Shown.Count);
}

void TestScenes::stateFramesEndWhereWholeFramesEnd_data()
{
    QTest::addColumn<int>("attach");
    QTest::addColumn<int>("radius");
    QTest::newRow("a crowded plate with the mouse pushing") << 115 << 80;
    QTest::newRow("a sparse plate that rarely has a path") << 20 << 0;
}

void TestScenes::stateFramesEndWhereWholeFramesEnd()
{
    QFETCH(int, attach);
    QFETCH(int, radius);

    TPlate whole, state;
    for (TPlate* plate : {&whole, &state}) {
        RandomState = 0;
        CreateRandomNodes(*plate, 300, attach);
        plate->MoveBar(TBar::Radius, radius);
        plate->MouseMove(385, 225);
    }
    RandomState = 99;
    RunFrames(whole, 60);
    const uint32_t wholeSeed = RandomState;
    RandomState = 99;
    RunStateFrames(state, 60);

    QCOMPARE(RandomState, wholeSeed);
    ComparePlates(state, whole);
}

QTEST_MAIN(TestScenes)
#include "test_scenes.moc"
