// The user's commands, each reached through the Qt event that the user's
// hand produces on the shown window: clicks and keys on the buttons, mouse
// releases and moves over the plate image, scroll bar actions.
#include "commands_fixture.h"

#include <QScrollBar>

#include <set>

namespace {

// A node that counts its release, to see when the plate lets go of it.
class TCountedAgent : public TAgent {
public:
    // Shared by all instances, so a test must reset it just before the step whose releases it
    // counts.
    static inline int Released = 0;
    ~TCountedAgent() override { ++Released; }
};

// The colour the image's own bitmap has at (x, y); no colour at all while
// nothing has drawn on the image.
constexpr TColor NoPicture = 0xFF000000;

// Pixel gives colours without the top byte that the bitmap stores, so NoPicture can't be mistaken
// for black. A check for clBlack therefore fails when nothing has been drawn.
TColor PictureAt(const TMovePlate& plate, int x, int y)
{
    const TBitmap* picture = plate.ImagePaint->Picture();
    return picture ? picture->Canvas().Pixel(x, y) : NoPicture;
}

// Paints a white square on the image, which a redraw of the plate must wipe out.
void Scribble(TMovePlate& plate, int x, int y)
{
    // The square covers x to x + 9 and y to y + 9. Tests that scribble at (400, 300) probe (405,
    // 305), well inside it. The white pen and brush stay set on this canvas, so the redraw that
    // follows has to choose its own colours.
    TCanvas& canvas = plate.PictureCanvas();
    canvas.Brush.Color = clWhite;
    canvas.Pen.Color = clWhite;
    canvas.Rectangle(x, y, x + 10, y + 10);
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT

    TShownPlate plate;

private slots:
    // Qt Test calls init before and cleanup after each data row, so rows don't inherit nodes,
    // labels, pause state or mouse sign from one another. Several tests rely on these starting
    // values, such as MouseSign being 1 and Label2 showing 0000.
    void init() { plate.Open(); }
    void cleanup() { plate.Close(); }

    void createFortyNodesRightAfterStart_data();
    void createFortyNodesRightAfterStart();
    void createWithNoCount_data();
    void createWithNoCount();
    void createOneNodeThatIsStartAndGoal();
    void createDrawsOnTheImageWithTheKindsBefore();
    void middleClicksOnAnEmptyPlate();
    void chooseStartOrGoal_data();
    void chooseStartOrGoal();
    void deleteTenPoints_data();
    void deleteTenPoints();
    void pauseAndMouseMove_data();
    void pauseAndMouseMove();
    void mouseLeavingThePlateKeepsItsLastPosition();
    void attractRepel_data();
    void attractRepel();
    void scrollBars_data();
    void scrollBars();
    void clicksThroughTheWindowSystem_data();
    void clicksThroughTheWindowSystem();
};

void TestCommands::createFortyNodesRightAfterStart_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("Create Nodes clicked with the mouse") << false;
    QTest::newRow("Create Nodes pressed with the space bar") << true;
}

void TestCommands::createFortyNodesRightAfterStart()
{
    QFETCH(bool, byKeyboard);
    QCOMPARE(plate->Edi_NrRed->text(), QStringLiteral("40"));

    if (byKeyboard) {
        // A key press goes to the button that has the focus, so the focus is set first, as a user
        // would reach it with the Tab key.
        plate->Button_Create->setFocus();
        QTest::keyClick(plate->Button_Create, Qt::Key_Space);
    } else {
        plate.ClickCreate();
    }

    QCOMPARE(plate->Nodes.Count(), 40);
    // Four draws per node, y before x, then VX and VY.
    const struct {
        int32_t x, y;
        double vx, vy;
    } first[] = {{24, 0, 1, -1}, {517, 123, -1, -1}, {327, 167, -1, 0}};
    // These values pin both the generator and the order of the draws. Swapping x and y, or drawing
    // the velocity first, would give other numbers from the same seed.
    for (int i = 0; i < 3; ++i) {
        const TBaseShape* node = plate->Nodes[i];
        QCOMPARE(node->X, first[i].x);
        QCOMPARE(node->Y, first[i].y);
        QCOMPARE(node->VX, first[i].vx);
        QCOMPARE(node->VY, first[i].vy);
    }
    // 40 nodes at four draws each make 160 draws from seed 0. One draw more or less anywhere in
    // the command would leave another seed.
    QCOMPARE(RandomState, SeedAfter(0, 4 * 40));
    for (const TBaseShape* node : plate->Nodes) {
        // The upper bounds are exclusive: the plate is 770 by 451 pixels, so 769 and 450 are the
        // last valid coordinates.
        QVERIFY(node->X >= 0 && node->X < 770 && node->Y >= 0 && node->Y < 451);
        QCOMPARE(node->Radius, 3);
        QCOMPARE(node->AttachDist, 115);
        QCOMPARE(node->RepelDist, 30);
    }

    QCOMPARE(plate->Label2->text(), QStringLiteral("40"));
    QCOMPARE(plate->StartNode, plate->Nodes.First());
    QCOMPARE(plate->GoalNode, plate->Nodes.Last());
    QCOMPARE(plate->Nodes[0]->Kind, int32_t(nkStart));
    QCOMPARE(plate->Nodes[39]->Kind, int32_t(nkGoal));
    for (int i = 1; i < 39; ++i)
        QCOMPARE(plate->Nodes[i]->Kind, int32_t(nkNormal));
    QVERIFY(plate.Errors.isEmpty());
}

void TestCommands::createWithNoCount_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("nodes");
    QTest::newRow("zero on a plate with three nodes") << QStringLiteral("0") << 3;
    QTest::newRow("a negative count on a plate with three nodes") << QStringLiteral("-5") << 3;
    QTest::newRow("zero on an empty plate") << QStringLiteral("0") << 0;
}

// No node is created, but the rest of the command runs: redraw, count, ends.
void TestCommands::createWithNoCount()
{
    QFETCH(QString, count);
    QFETCH(int, nodes);
    const QList<QPoint> places = {{100, 100}, {200, 150}, {300, 200}};
    plate.Place(places.mid(0, nodes));
    // The square lies away from all three places, so the black expected there later can come from
    // nothing but the redraw.
    Scribble(*plate, 400, 300);
    const uint32_t seed = RandomState;

    plate.TypeCount(count);
    plate.ClickCreate();

    QVERIFY(plate.Errors.isEmpty());
    QCOMPARE(plate->Nodes.Count(), nodes);
    // The seed shows that no node was drawn up and then thrown away.
    QCOMPARE(RandomState, seed);
    QCOMPARE(plate->Label2->text(), QString::number(nodes));
    // The ends are assigned from the first and last node even though nothing was added. With no
    // nodes at all they must stay null.
    if (nodes > 0) {
        QCOMPARE(plate->StartNode, plate->Nodes.First());
        QCOMPARE(plate->GoalNode, plate->Nodes.Last());
        QCOMPARE(plate->StartNode->Kind, int32_t(nkStart));
        QCOMPARE(plate->GoalNode->Kind, int32_t(nkGoal));
    } else {
        QCOMPARE(plate->StartNode, nullptr);
        QCOMPARE(plate->GoalNode, nullptr);
    }
    // The image shows a fresh plate with the nodes on it.
    QCOMPARE(PictureAt(*plate, 405, 305), clBlack);
    // The left column carries the plate's green outline. Together with the black above, it shows
    // that the whole background was painted again.
    QCOMPARE(PictureAt(*plate, 0, 200), clGreen);
    for (const QPoint& p : places.mid(0, nodes))
        QCOMPARE(PictureAt(*plate, p.x(), p.y()), clRed);
}

void TestCommands::createOneNodeThatIsStartAndGoal()
{
    // Skipping four draws passes over the first node of the seed 0 run, (24, 0), which would sit
    // on the outline at y = 0. The one created here is (517, 123).
    RandomState = SeedAfter(0, 4); // the run's second node, well inside the plate
    plate.TypeCount(QStringLiteral("1"));
    plate.ClickCreate();

    QCOMPARE(plate->Nodes.Count(), 1);
    const TBaseShape* node = plate->Nodes[0];
    QCOMPARE(plate->StartNode, node);
    QCOMPARE(plate->GoalNode, node);
    // One node can hold just one kind. The goal is marked after the start, so nkGoal is what
    // remains.
    QCOMPARE(node->Kind, int32_t(nkGoal));
    QCOMPARE(plate->Label2->text(), QStringLiteral("1"));
    // The command's own picture still shows it as an ordinary node.
    QCOMPARE(PictureAt(*plate, node->X, node->Y), clRed);
}

// Create redraws the image before it assigns the new ends. The picture therefore shows the kinds
// chosen by the earlier clicks, while the fields checked at the end show the new ones.
void TestCommands::createDrawsOnTheImageWithTheKindsBefore()
{
    plate.ClickPlate(Qt::MiddleButton, {100, 100});
    plate.ClickPlate(Qt::MiddleButton, {200, 200});
    QCOMPARE(PictureAt(*plate, 100, 100), clRed);
    QCOMPARE(PictureAt(*plate, 200, 200), clRed);
    // A click one pixel beside a node chooses it. These two make the first node the start and the
    // second the goal without redrawing the image.
    plate.ClickPlate(Qt::LeftButton, {101, 100});
    plate.ClickPlate(Qt::RightButton, {200, 201});
    Scribble(*plate, 400, 300);
    // A full copy of the 770 by 451 pixels, taken before the command, to show later that Create
    // paints on the image and leaves the back buffer as it was.
    const std::vector<uint32_t> backBuffer(plate->BackBuffer->Bits(), plate->BackBuffer->Bits() + 770 * 451);

    plate.TypeCount(QStringLiteral("1"));
    plate.ClickCreate();

    QCOMPARE(plate->Nodes.Count(), 3);
    const TBaseShape* added = plate->Nodes[2];
    // Blue is the start, lime the goal and red an ordinary node. The added node is red although it
    // is the goal by the time the command ends.
    QCOMPARE(PictureAt(*plate, 100, 100), clBlue);
    QCOMPARE(PictureAt(*plate, 200, 200), clLime);
    QCOMPARE(PictureAt(*plate, added->X, added->Y), clRed);
    QCOMPARE(PictureAt(*plate, 405, 305), clBlack);
    QVERIFY(std::equal(backBuffer.begin(), backBuffer.end(), plate->BackBuffer->Bits()));

    // The first node stays the start; the newest becomes the goal, and the
    // old goal keeps its kind until a search resets it.
    QCOMPARE(plate->StartNode, plate->Nodes[0]);
    QCOMPARE(plate->GoalNode, added);
    QCOMPARE(plate->Nodes[0]->Kind, int32_t(nkStart));
    QCOMPARE(plate->Nodes[1]->Kind, int32_t(nkGoal));
    QCOMPARE(added->Kind, int32_t(nkGoal));
}

void TestCommands::middleClicksOnAnEmptyPlate()
{
    // Takes the seed before the click, so it can predict the draws the click makes.
    TDrawReplay replay(RandomState);
    plate.ClickPlate(Qt::MiddleButton, {50, 60});

    QCOMPARE(plate->Nodes.Count(), 1);
    const TBaseShape* node = plate->Nodes[0];
    QCOMPARE(node->X, 50);
    QCOMPARE(node->Y, 60);
    // Next(3) - 1 gives -1, 0 or 1. The place comes from the click, so a node added this way costs
    // two draws, VX first, instead of the four that Create uses.
    QCOMPARE(node->VX, double(replay.Next(3) - 1));
    QCOMPARE(node->VY, double(replay.Next(3) - 1));
    QCOMPARE(RandomState, replay.Seed());
    QCOMPARE(node->Kind, int32_t(nkNormal));
    QCOMPARE(node->AttachDist, 115);
    QCOMPARE(node->RepelDist, 30);
    QCOMPARE(plate->Label2->text(), QStringLiteral("1"));
    // Unlike Create, a middle click leaves both ends unset, and this stays so with a second node.
    QCOMPARE(plate->StartNode, nullptr);
    QCOMPARE(plate->GoalNode, nullptr);
    QCOMPARE(PictureAt(*plate, 50, 60), clRed);

    plate.ClickPlate(Qt::MiddleButton, {700, 400});
    QCOMPARE(plate->Nodes.Count(), 2);
    QCOMPARE(plate->Label2->text(), QStringLiteral("2"));
    QCOMPARE(plate->StartNode, nullptr);
    QCOMPARE(plate->GoalNode, nullptr);
    QCOMPARE(PictureAt(*plate, 700, 400), clRed);

    // Frames run on such a plate and find no path.
    QTRY_VERIFY(plate.Frames > 2);
    QCOMPARE(plate->Lbl_Pfad->text(), QStringLiteral("kein Pfad möglich!"));
    QVERIFY(plate.Errors.isEmpty());
}

void TestCommands::chooseStartOrGoal_data()
{
    QTest::addColumn<QList<QPoint>>("nodes");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<int>("chosen"); // -1: nothing changes

    const QList<QPoint> three = {{100, 100}, {300, 300}, {500, 100}};
    // From (290, 310) the node at (300, 300) is about 14 pixels away and the others are more than
    // 200.
    QTest::newRow("a left click makes the nearest node the start") << three << Qt::LeftButton << QPoint(290, 310) << 1;
    QTest::newRow("a right click makes the nearest node the goal") << three << Qt::RightButton << QPoint(480, 90) << 2;
    // Both of the first two nodes are exactly 50 pixels from the click, so the result depends on
    // the order in the list alone.
    QTest::newRow("of two equally near nodes the earlier one wins")
        << QList<QPoint>{{300, 200}, {200, 200}, {100, 100}} << Qt::LeftButton << QPoint(250, 200) << 0;
    // (1, 5) away is 5.099, (5, 0) away is 5: both round to 5.
    QTest::newRow("a tie of rounded distances goes to the earlier node, though the later one is nearer")
        << QList<QPoint>{{201, 205}, {205, 200}} << Qt::RightButton << QPoint(200, 200) << 0;
    QTest::newRow("a left click on a plate with one node changes nothing")
        << QList<QPoint>{{100, 100}} << Qt::LeftButton << QPoint(100, 100) << -1;
    QTest::newRow("a right click on an empty plate changes nothing")
        << QList<QPoint>{} << Qt::RightButton << QPoint(100, 100) << -1;
    // The first node is exactly 10000 pixels from the click and the second 19900, so the limit
    // itself is already too far.
    QTest::newRow("nodes 10000 pixels away or more are never chosen")
        << QList<QPoint>{{10100, 100}, {100, 20000}} << Qt::LeftButton << QPoint(100, 100) << -1;
}

void TestCommands::chooseStartOrGoal()
{
    QFETCH(QList<QPoint>, nodes);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, click);
    QFETCH(int, chosen);
    plate.Place(nodes);
    // Taken after the nodes are placed and before the click, so that a click without effect can be
    // compared with it as a whole.
    const TPlateSnapshot before(*plate);

    plate.ClickPlate(button, click);

    if (chosen < 0) {
        QVERIFY(TPlateSnapshot(*plate) == before);
        return;
    }
    TBaseShape* node = plate->Nodes[chosen];
    if (button == Qt::LeftButton) {
        QCOMPARE(plate->StartNode, node);
        // Nothing else set an end in this test, so the other one must still be null: a click
        // changes the end of its own button and no other.
        QCOMPARE(plate->GoalNode, nullptr);
        QCOMPARE(node->Kind, int32_t(nkStart));
    } else {
        QCOMPARE(plate->GoalNode, node);
        QCOMPARE(plate->StartNode, nullptr);
        QCOMPARE(node->Kind, int32_t(nkGoal));
    }
    // Neither a redraw nor a new count: the next frame shows the choice.
    QCOMPARE(plate->ImagePaint->Picture(), nullptr);
    QCOMPARE(plate->Label2->text(), QStringLiteral("0000"));
    QCOMPARE(RandomState, before.Seed);
}

void TestCommands::deleteTenPoints_data()
{
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("goal");
    QTest::addColumn<int>("remaining");

    // The last ten nodes go, or none when there are fewer than ten. With 25 nodes the indices 0 to
    // 14 remain, so a goal at 14 is the last one kept, while a goal at 24 or a start at 20 is
    // dropped.
    QTest::newRow("nine nodes all stay") << 9 << 0 << 8 << 9;
    QTest::newRow("of 25 nodes the first 15 stay") << 25 << 0 << 14 << 15;
    QTest::newRow("a goal among the dropped becomes unset") << 25 << 0 << 24 << 15;
    QTest::newRow("a start among the dropped becomes unset") << 25 << 20 << 3 << 15;
    QTest::newRow("ten nodes leave an empty plate") << 10 << 0 << 9 << 0;
}

void TestCommands::deleteTenPoints()
{
    QFETCH(int, nodes);
    QFETCH(int, start);
    QFETCH(int, goal);
    QFETCH(int, remaining);

    // A row of nodes 28 pixels apart: one chain, so the search reaches the
    // goal and leaves parents along the way.
    std::vector<TBaseShape*> made;
    // Even the longest row stays on the plate: node 24 lies at 30 + 28 * 24 = 702, below the width
    // of 770.
    for (int i = 0; i < nodes; ++i) {
        auto* node = new TCountedAgent;
        node->SetX(30 + 28 * i);
        node->SetY(200);
        node->SetAttachDist(115);
        node->SetRepelDist(30);
        plate->Nodes.Add(node);
        // The plate takes over the nodes and the test must not delete them. After the deletion,
        // the entries from index remaining on are addresses to compare and must not be followed.
        made.push_back(node);
    }
    plate.ClickPlate(Qt::LeftButton, {made[size_t(start)]->X, 200});
    plate.ClickPlate(Qt::RightButton, {made[size_t(goal)]->X, 200});
    // One idle call runs a frame with its search, which fills the parents and lists that the
    // deletion has to clean up. Without it the checks on them below would have nothing to find, so
    // PathFound is verified first.
    plate->ApplicationEvents1->Idle();
    QVERIFY(plate->PathFound);
    // Closing the plate of an earlier row released nodes too, and these must not count here.
    TCountedAgent::Released = 0;

    QTest::mouseClick(plate->Button_Delete, Qt::LeftButton);

    QCOMPARE(plate->Nodes.Count(), remaining);
    // An exact count, so it catches a dropped node that is never released as well as a kept one
    // that is.
    QCOMPARE(TCountedAgent::Released, nodes - remaining);
    const std::set<const TBaseShape*> kept(made.begin(), made.begin() + remaining);
    for (int i = 0; i < remaining; ++i)
        QCOMPARE(plate->Nodes[i], made[size_t(i)]);
    QCOMPARE(plate->Label2->text(), QString::number(remaining));
    // An end survives exactly when its index is below remaining. With start 20, goal 3 and 15
    // nodes left, the start becomes null and the goal stays.
    QCOMPARE(plate->StartNode, start < remaining ? made[size_t(start)] : nullptr);
    QCOMPARE(plate->GoalNode, goal < remaining ? made[size_t(goal)] : nullptr);

    // Nothing left on the plate refers to a released node.
    for (const TBaseShape* node : plate->Nodes)
        QVERIFY(!node->Parent || kept.count(node->Parent));
    for (const TBaseShape* node : plate->OpenList)
        QVERIFY(kept.count(node));
    for (const TBaseShape* node : plate->PathList)
        QVERIFY(kept.count(node));

    // And later frames run on what is left.
    const int frames = plate.Frames;
    // A reference to a released node might show itself only when a frame follows it, so several
    // more frames must run without an error.
    QTRY_VERIFY(plate.Frames > frames + 3);
    QVERIFY(plate.Errors.isEmpty());
    if (!plate->StartNode || !plate->GoalNode)
        QCOMPARE(plate->Lbl_Pfad->text(), QStringLiteral("kein Pfad möglich!"));
}

void TestCommands::pauseAndMouseMove_data()
{
    QTest::addColumn<QString>("before"); // P: Pause clicked, M: mouse moved over the plate
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<TColor>("colour");

    // The two states are separate. Each Pause click flips both the paused flag and the colour,
    // while a mouse move clears the flag and leaves the colour. For PMP: paused and red, then
    // running and red, then paused and black. An odd number of Pause clicks therefore means red,
    // whatever the mouse did between them.
    QTest::newRow("running and black, Pause stops and turns red") << "" << "P" << true << clRed;
    QTest::newRow("running and black, a mouse move changes nothing") << "" << "M" << false << clBlack;
    QTest::newRow("paused and red, Pause resumes and turns black") << "P" << "P" << false << clBlack;
    QTest::newRow("paused and red, a mouse move resumes and stays red") << "P" << "M" << false << clRed;
    QTest::newRow("running and red, Pause stops and turns black") << "PM" << "P" << true << clBlack;
    QTest::newRow("running and red, a mouse move changes nothing") << "PM" << "M" << false << clRed;
    QTest::newRow("paused and black, Pause resumes and turns red") << "PMP" << "P" << false << clRed;
    QTest::newRow("paused and black, a mouse move resumes and stays black") << "PMP" << "M" << false << clBlack;
}

void TestCommands::pauseAndMouseMove()
{
    QFETCH(QString, before);
    QFETCH(QString, step);
    QFETCH(bool, paused);
    QFETCH(TColor, colour);

    // One lone node drifting right shows whether frames run.
    plate.Place({{300, 200}});
    TBaseShape* node = plate->Nodes[0];
    node->SetVX(1);
    node->SetVY(0);

    QPoint mouse(100, 50);
    // The steps in before lead to the starting state and step is the action under test. The flag
    // and the colour are checked once, after the last action.
    for (const QChar action : before + step) {
        if (action == 'P') {
            QTest::mouseClick(plate->ButtonPause, Qt::LeftButton);
        } else {
            // Each move goes to a new place, (110, 57) first, so the position checks can't pass on
            // an old value. They also hold while paused: the move that resumes the plate is
            // recorded too.
            mouse += QPoint(10, 7);
            QTest::mouseMove(plate->ImagePaint, mouse);
            QCOMPARE(plate->MouseX, mouse.x());
            QCOMPARE(plate->MouseY, mouse.y());
        }
    }

    QCOMPARE(plate->Paused, paused);
    QCOMPARE(plate->Color(), colour);
    // Read after the last action, since the node may already have drifted during the steps before.
    const int32_t x = node->X;
    if (paused) {
        // A standstill has no event to wait for, so the loop gets ten chances to run a frame, and
        // the node must not have moved after them.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(node->X, x);
    } else {
        QTRY_VERIFY(node->X != x);
    }
}

void TestCommands::mouseLeavingThePlateKeepsItsLastPosition()
{
    QTest::mouseMove(plate->ImagePaint, {120, 80});
    QCOMPARE(plate->MouseX, 120);
    QCOMPARE(plate->MouseY, 80);

    // Without a position, QTest aims at the middle of the button, which lies outside the plate
    // image.
    QTest::mouseMove(plate->Button_Delete);
    QCOMPARE(plate->MouseX, 120);
    QCOMPARE(plate->MouseY, 80);
}

void TestCommands::attractRepel_data()
{
    QTest::addColumn<int>("button"); // a Qt::MouseButton, or 0 for the space bar
    QTest::addColumn<int>("afterOne");
    QTest::addColumn<int>("afterTwo");

    // The flip follows the release of a mouse button, whichever it is, and not the button's click
    // signal. The space bar presses the button without a mouse release, so the sign stays 1.
    QTest::newRow("releasing the left button flips it") << int(Qt::LeftButton) << -1 << 1;
    QTest::newRow("releasing the right button flips it") << int(Qt::RightButton) << -1 << 1;
    QTest::newRow("releasing the middle button flips it") << int(Qt::MiddleButton) << -1 << 1;
    QTest::newRow("the space bar leaves it") << 0 << 1 << 1;
}

void TestCommands::attractRepel()
{
    QFETCH(int, button);
    QFETCH(int, afterOne);
    QFETCH(int, afterTwo);
    QCOMPARE(plate->MouseSign, 1);

    const auto press = [&] {
        if (button) {
            QTest::mouseClick(plate->Button2, Qt::MouseButton(button));
        } else {
            plate->Button2->setFocus();
            QTest::keyClick(plate->Button2, Qt::Key_Space);
        }
    };
    // Pressed twice, so that a handler that just sets -1 would fail on the second check.
    press();
    QCOMPARE(plate->MouseSign, afterOne);
    press();
    QCOMPARE(plate->MouseSign, afterTwo);
    QCOMPARE(plate->Button2->text(), QStringLiteral("Attract/Repel"));
}

void TestCommands::scrollBars_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("action"); // a key, a page step or a position to set
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("draws");

    QTest::newRow("ScrollBar1 by the right arrow key sets the mouse radius and draws nothing")
        << "ScrollBar1" << "Right" << 5 << 1 << 0;
    QTest::newRow("ScrollBar1 set to 150 sets the mouse radius") << "ScrollBar1" << "150" << 5 << 150 << 0;
    // The bar stands at 115 when the window opens, so one step right gives 116 and one page of
    // five to the left gives 110. Each node costs two draws, which makes 10 for five nodes, 24 for
    // twelve and none on an empty plate.
    QTest::newRow("ScrollBar_DistRot by the right arrow key gives five nodes new velocities in ten draws")
        << "ScrollBar_DistRot" << "Right" << 5 << 116 << 10;
    QTest::newRow("ScrollBar_DistRot one page left on an empty plate draws nothing")
        << "ScrollBar_DistRot" << "PageLeft" << 0 << 110 << 0;
    QTest::newRow("ScrollBar_DistRot set to 40 with twelve nodes draws 24 times")
        << "ScrollBar_DistRot" << "40" << 12 << 40 << 24;
    QTest::newRow("SB_RepelDistRot by the left arrow key sets the repel distance and draws nothing")
        << "SB_RepelDistRot" << "Left" << 5 << 29 << 0;
    QTest::newRow("SB_RepelDistRot set to 50 with twelve nodes draws nothing")
        << "SB_RepelDistRot" << "50" << 12 << 50 << 0;
}

void TestCommands::scrollBars()
{
    QFETCH(QString, bar);
    QFETCH(QString, action);
    QFETCH(int, nodes);
    QFETCH(int, position);
    QFETCH(int, draws);

    // Place adds to the nodes already there. The twelfth lands at (700, 320), still on the plate.
    for (int i = 0; i < nodes; ++i)
        plate.Place({{40 + 60 * i, 100 + 20 * i}});
    for (TBaseShape* node : plate->Nodes) { // at rest, which no draw gives back as is
        node->SetVX(0.5);
        node->SetVY(0.5);
    }
    QScrollBar* target = bar == "ScrollBar1" ? plate->ScrollBar1
                         : bar == "ScrollBar_DistRot" ? plate->ScrollBar_DistRot
                                                      : plate->SB_RepelDistRot;
    TDrawReplay replay(RandomState);

    if (action == "Right")
        QTest::keyClick(target, Qt::Key_Right);
    else if (action == "Left")
        QTest::keyClick(target, Qt::Key_Left);
    else if (action == "PageLeft")
        target->triggerAction(QAbstractSlider::SliderPageStepSub);
    else
        target->setValue(action.toInt());

    QCOMPARE(target->value(), position);
    // This must come before the loops below: replay.Seed() is still the seed from before the
    // action here, and the calls to Next move it on.
    QCOMPARE(RandomState, SeedAfter(replay.Seed(), draws));
    const QString shown = QString::number(position);
    if (target == plate->ScrollBar1) {
        QCOMPARE(plate->MouseRadius, position);
        QCOMPARE(plate->Label_Radius->text(), shown);
    } else if (target == plate->ScrollBar_DistRot) {
        QCOMPARE(plate->LabelDistRed->text(), shown);
        for (const TBaseShape* node : plate->Nodes) {
            QCOMPARE(node->AttachDist, position);
            QCOMPARE(node->RepelDist, 30);
            // Nodes are served in list order, VX before VY. Evaluating these two lines in another
            // order would pair the wrong draws with the fields.
            QCOMPARE(node->VX, double(replay.Next(3) - 1));
            QCOMPARE(node->VY, double(replay.Next(3) - 1));
        }
    } else {
        QCOMPARE(plate->Lbl_RepelDistRot->text(), shown);
        for (const TBaseShape* node : plate->Nodes) {
            QCOMPARE(node->RepelDist, position);
            QCOMPARE(node->AttachDist, 115);
            // A draw could give -1, 0 or 1 but never 0.5, so the velocities are shown to be
            // untouched and not just redrawn to the same value.
            QCOMPARE(node->VX, 0.5);
            QCOMPARE(node->VY, 0.5);
        }
    }
}

void TestCommands::clicksThroughTheWindowSystem_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("a middle click on the plate adds a node where it was clicked") << "ImagePaint" << Qt::MiddleButton;
    QTest::newRow("a right click on Attract/Repel flips pushing and pulling") << "Button2" << Qt::RightButton;
    QTest::newRow("a left click on Create Nodes creates nodes") << "Button_Create" << Qt::LeftButton;
}

// The window finds the control under the pointer, also for a press that no
// control takes (the plate's, Attract/Repel's right button), and hands it the
// release.
void TestCommands::clicksThroughTheWindowSystem()
{
    QFETCH(QString, target);
    QFETCH(Qt::MouseButton, button);
    // The cast gives the conditional expression one common pointer type for the image and the
    // buttons.
    QWidget* const control = target == "ImagePaint" ? static_cast<QWidget*>(plate->ImagePaint)
                             : target == "Button2"  ? plate->Button2
                                                    : plate->Button_Create;
    const QPoint at = target == "ImagePaint" ? QPoint(50, 60) : control->rect().center();

    // The click goes to the native window in window coordinates, not to the widget, so mapTo
    // converts the point first. The other tests address the control directly and skip the search
    // for the target.
    QTest::mouseClick(plate->windowHandle(), button, {}, control->mapTo(plate.Window.get(), at));

    if (target == "ImagePaint") {
        // Born at the click, then carried on by the frames the window ran since.
        QCOMPARE(plate->Nodes.Count(), 1);
        const TBaseShape* node = plate->Nodes[0];
        // Each frame adds the velocity once. With VX = -1 and three frames since the window
        // opened, a node born at x = 50 is at 47. The velocities are whole numbers, so the cast
        // loses nothing.
        QCOMPARE(node->X, at.x() + plate.Frames * int32_t(node->VX));
        QCOMPARE(node->Y, at.y() + plate.Frames * int32_t(node->VY));
    } else if (target == "Button2") {
        // A single flip: had the release reached the button twice, the sign would be back at 1.
        QCOMPARE(plate->MouseSign, -1);
    } else {
        QCOMPARE(plate->Nodes.Count(), 40);
    }
}

// Creates a QApplication before the tests run, which widgets need.
QTEST_MAIN(TestCommands)
#include "test_commands.moc"
