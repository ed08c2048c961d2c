// The plate by keyboard: where the arrows take the cursor, that s, z and k
// at the cursor leave the same plate as the mouse buttons at the node, and
// that the cursor and the letters S and Z are drawn only on the picture the
// image shows.
#include "commands_fixture.h"

#include "facsSteer/platecursor.h"
#include "facsSteer/searchview.h"

namespace {

// A cross around node 0 at (300, 200), with a far node that lies right but
// well aside and a node up-left that is nearer than the one straight up.
//   0 (300,200)  1 (360,200)  2 (300,130)  3 (240,200)  4 (300,260)
//   5 (700,420)  6 (270,175)
const std::vector<TPoint> Cross = {{300, 200}, {360, 200}, {300, 130}, {240, 200},
                                   {300, 260}, {700, 420}, {270, 175}};

std::vector<uint32_t> Pixels(const TBitmap* picture)
{
    if (!picture)
        return {};
    return {picture->Bits(), picture->Bits() + size_t(picture->Width()) * size_t(picture->Height())};
}

// What a pick leaves on the plate: every node's place, start and goal.
struct TPicked {
    std::vector<std::pair<int32_t, int32_t>> Nodes;
    int32_t Start = -1, Goal = -1;
    bool operator==(const TPicked& o) const { return Nodes == o.Nodes && Start == o.Start && Goal == o.Goal; }
};

TPicked PickedOf(const TPlate& plate)
{
    TPicked picked;
    for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
        picked.Nodes.emplace_back(plate.Nodes[i]->X, plate.Nodes[i]->Y);
        if (plate.Nodes[i] == plate.StartNode)
            picked.Start = i;
        if (plate.Nodes[i] == plate.GoalNode)
            picked.Goal = i;
    }
    return picked;
}

} // namespace

class TestPlateCursor : public QObject {
    Q_OBJECT

    TShownPlate plate;

private slots:
    void cleanup() { plate.Close(); }
    // The window active, so that the focus a test gives is the focus.
    void OpenActive()
    {
        plate.Open();
        plate->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(plate.Window.get()));
    }

    void arrowsGoToTheNearestNodeThatWay_data();
    void arrowsGoToTheNearestNodeThatWay();
    void cursorOnAGoneNodeFallsBackToTheStart();
    void tabReachesThePlateLastAndShowsTheCursor();
    void keysPickAsTheMouseButtons();
    void arrowsAndPicksActOnlyWhileThePlateHasTheFocus();
    void lettersMarkStartAndGoalInTheViewOnly();
};

void TestPlateCursor::arrowsGoToTheNearestNodeThatWay_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("to");

    QTest::newRow("right: the nearest within 45 degrees") << 0 << int(TCursorDirection::Right) << 1;
    QTest::newRow("left: the up-left node is nearer than the one straight left") << 0 << int(TCursorDirection::Left) << 6;
    QTest::newRow("up: straight up; the nearer up-left node lies beyond 45 degrees") << 0 << int(TCursorDirection::Up) << 2;
    QTest::newRow("down: straight below") << 0 << int(TCursorDirection::Down) << 4;
    QTest::newRow("right of the far node: nothing that way") << 5 << int(TCursorDirection::Right) << -1;
    QTest::newRow("down: a node at 45 degrees still lies that way") << 1 << int(TCursorDirection::Down) << 4;
    QTest::newRow("up from the far node: none within 45 degrees, the side's nearest, a step aside counting double")
        << 5 << int(TCursorDirection::Up) << 1;
    QTest::newRow("from no node: nowhere") << -1 << int(TCursorDirection::Up) << -1;
}

void TestPlateCursor::arrowsGoToTheNearestNodeThatWay()
{
    QFETCH(int, from);
    QFETCH(int, direction);
    QFETCH(int, to);
    const std::unique_ptr<TPlate> cross = MakePlate(NodesAt(Cross, 40, 30));
    QCOMPARE(NodeToward(*cross, from, TCursorDirection(direction)), to);
}

void TestPlateCursor::cursorOnAGoneNodeFallsBackToTheStart()
{
    const std::unique_ptr<TPlate> p = MakePlate(NodesAt(Cross, 40, 30));
    TPlateCursor cursor;
    QCOMPARE(cursor.Node(*p), 0); // no start: the first node
    p->StartNode = p->Nodes[3];
    QCOMPARE(cursor.Node(*p), 3);
    cursor.Move(*p, TCursorDirection::Right); // from 3 (240,200): 6 is within the cone, nearer than 0
    QCOMPARE(cursor.Node(*p), 6);
    p->DropLastNodes(2); // nodes 5 and 6 go, as Delete 10 Pts drops the newest
    QCOMPARE(cursor.Node(*p), 3);
    const std::unique_ptr<TPlate> empty = MakePlate({});
    int32_t x = 0, y = 0;
    QCOMPARE(cursor.Node(*empty), -1);
    QVERIFY(!cursor.At(*empty, x, y));
    TSearchView view;
    view.SetOn(true);
    QCOMPARE(cursor.Announcement(*empty, view), std::string());
}

// Tab walks the designed order, then the plate, then round again; with the
// focus the cursor is drawn on what the image shows and nowhere else.
void TestPlateCursor::tabReachesThePlateLastAndShowsTheCursor()
{
    OpenActive();
    plate.Place({{300, 200}, {360, 200}});
    plate->ButtonPauseClick(plate->ButtonPause);
    plate->StepFrame();
    plate->ScrollBar_DistRot->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(plate->ImagePaint));
    QVERIFY(plate->Cursor().Shown());
    // The image shows a copy with the cursor; the plate's own picture has none.
    const TBitmap* shown = plate->ImagePaint->Picture();
    QVERIFY(shown != plate->Picture.get());
    const int32_t ringX = plate->Nodes[0]->X + plate->Nodes[0]->Radius + TCursorLook::Margin, ringY = plate->Nodes[0]->Y;
    QCOMPARE(shown->Canvas().Pixel(ringX, ringY), TCursorLook::Color);
    QVERIFY(plate->Picture->Canvas().Pixel(ringX, ringY) != TCursorLook::Color);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(plate->ScrollBar1));
    QVERIFY(!plate->Cursor().Shown());
    QCOMPARE(plate->ImagePaint->Picture(), plate->Picture.get());
}

// Start, goal and a new node chosen by keyboard alone leave the very plate
// that the same choices by mouse leave; the keys move no pointer, so the
// mouse position and the pause stay as they were.
void TestPlateCursor::keysPickAsTheMouseButtons()
{
    const auto setUp = [this] {
        OpenActive();
        plate.Place({{300, 200}, {360, 200}, {300, 260}, {700, 420}});
        plate->ButtonPauseClick(plate->ButtonPause);
        plate->ImagePaintMouseMove(plate->ImagePaint, 0, 50, 60);
        plate->ButtonPauseClick(plate->ButtonPause); // paused, the pointer at (50, 60)
    };

    setUp();
    plate->ImagePaintMouseUp(plate->ImagePaint, TMouseButton::mbLeft, 0, 360, 200);
    plate->ImagePaintMouseUp(plate->ImagePaint, TMouseButton::mbRight, 0, 300, 260);
    plate->ImagePaintMouseUp(plate->ImagePaint, TMouseButton::mbMiddle, 0, 300, 260);
    const TPicked byMouse = PickedOf(*plate);
    plate.Close();

    setUp();
    plate->ImagePaint->setFocus();
    QWidget* image = plate->ImagePaint;
    QTest::keyClick(image, Qt::Key_Right); // from node 0 to 1 (360,200)
    QTest::keyClick(image, Qt::Key_S);
    QTest::keyClick(image, Qt::Key_Left);  // back to 0
    QTest::keyClick(image, Qt::Key_Down);  // to 2 (300,260)
    QTest::keyClick(image, Qt::Key_Z);
    QTest::keyClick(image, Qt::Key_K);
    const TPicked byKeys = PickedOf(*plate);

    QCOMPARE(byKeys.Start, 1);
    QCOMPARE(byKeys.Goal, 2);
    QCOMPARE(byKeys.Nodes.size(), size_t(5));
    QVERIFY(byKeys == byMouse);
    QCOMPARE(plate->MouseX, 50);
    QCOMPARE(plate->MouseY, 60);
    QVERIFY(plate->Paused);
    QVERIFY(plate.Errors.isEmpty());
}

// Without the focus on the plate the arrows stay with the focused control
// and s, z, k pick nothing.
void TestPlateCursor::arrowsAndPicksActOnlyWhileThePlateHasTheFocus()
{
    OpenActive();
    plate.Place({{300, 200}, {360, 200}});
    plate->ButtonPauseClick(plate->ButtonPause);
    plate->ScrollBar_DistRot->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(plate->ScrollBar_DistRot->value(), 116);
    for (Qt::Key key : {Qt::Key_S, Qt::Key_Z, Qt::Key_K})
        QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(plate->Nodes.Count(), 2);
    QVERIFY(plate->StartNode == nullptr && plate->GoalNode == nullptr);
    QVERIFY(!plate->Cursor().Shown());
}

// With the view on, a white S on a dark patch stands above and right of the
// start, a Z beside the goal; with it off, neither.
void TestPlateCursor::lettersMarkStartAndGoalInTheViewOnly()
{
    const std::unique_ptr<TPlate> p = MakePlate(NodesAt({{100, 200}, {400, 200}}, 40, 30));
    p->MouseUp(TMouseButton::mbLeft, 100, 200);
    p->MouseUp(TMouseButton::mbRight, 400, 200);
    p->StepFrame();
    TSearchView view;
    const std::vector<uint32_t> plain = Pixels(view.Shown(*p));
    view.SetOn(true);
    const TBitmap* shown = view.Shown(*p);
    const TBaseShape& start = *p->StartNode;
    // The patch's corner next to the start's disc, then the letter's strokes above it.
    const int32_t left = start.X + start.Radius + 2, bottom = start.Y - start.Radius - 3;
    QCOMPARE(shown->Canvas().Pixel(left, bottom), TSearchViewLook::FiguresBackground);
    bool white = false;
    for (int32_t y = bottom - 16; y <= bottom; ++y)
        for (int32_t x = left; x < left + 16; ++x)
            white = white || shown->Canvas().Pixel(x, y) == clWhite;
    QVERIFY(white);
    QCOMPARE(plain[size_t(bottom) * size_t(shown->Width()) + size_t(left)] & 0xFFFFFFu, uint32_t(clBlack));
    QVERIFY(Pixels(p->Picture.get()) == plain);
}

QTEST_MAIN(TestPlateCursor)
#include "test_platecursor.moc"
