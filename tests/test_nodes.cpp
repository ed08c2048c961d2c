// The node: a new one is zero-filled, it draws itself by its kind and leaves
// its pen and brush behind; and the node list with the open list's sort,
// whose order of equal entries decides which route the search takes.
#include "agenten/agent.h"
#include "agenten/nodelist.h"
#include "facsSteer/plate.h"

#include <QtTest>

#include <memory>

namespace {

// None of the expected colours equals this value, so a pixel that still reads clBackground counts
// as not painted.
constexpr TColor clBackground = 0x123456;

// A fresh 40 by 40 drawing surface filled with clBackground. canvas refers into bitmap, so bitmap
// has to stay declared before it.
struct Sheet {
    TBitmap bitmap{40, 40};
    TCanvas& canvas = bitmap.Canvas();
    Sheet()
    {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                canvas.ScanLine(y)[x] = 0xFF000000u | clBackground;
    }
    // Results are compared with plain colours such as clRed or clBackground, so the 0xFF stored in
    // the top byte at filling must not show up here.
    TColor at(int x, int y) const { return bitmap.Canvas().Pixel(x, y); }
    // First drawn pixel of row y, walking in from the left.
    int firstDrawn(int y) const
    {
        // A row with nothing drawn gives 40, one past the last column. A disc of radius 3 at X 20
        // gives 17 on the row of its centre.
        int x = 0;
        while (x < 40 && at(x, y) == clBackground)
            ++x;
        return x;
    }
};

// Counts its destructions, to see who releases nodes.
struct TCountedAgent : TAgent {
    // The counter is only borrowed and must outlive the agent, since the destructor writes to it.
    explicit TCountedAgent(int* destroyed)
        : destroyed_(destroyed)
    {
    }
    // The override compiles only because the base destructor is virtual, so a delete through a
    // base pointer would be counted too.
    ~TCountedAgent() override { ++*destroyed_; }
    int* destroyed_;
};

// A base-class node: its Draw only prepares the canvas.
struct TPlainShape : TBaseShape {
};

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestNodes : public QObject {
    Q_OBJECT

private slots:
    void newNodeIsZeroFilled();

    void drawFollowsKind_data();
    void drawFollowsKind();
    void looksFollowTheKindsDrawnInTurn_data();
    void looksFollowTheKindsDrawnInTurn();
    void drawLeavesItsSettingsOnTheCanvas();
    void baseDrawOnlyPreparesTheCanvas();
    void nodeAtTheEdgeIsClipped();

    void nodeListOperations();
    void truncateDestroysNothing();

    void sortOrdersEqualEntries_data();
    void sortOrdersEqualEntries();
    void sortPutsLargestFFirst();
    void compareByF();
};

void TestNodes::newNodeIsZeroFilled()
{
    // Declared without an initialiser on purpose of the check: the zeros have to come from the
    // type itself, not from the way the node is created.
    TAgent n;
    QCOMPARE(n.F, 0);
    QCOMPARE(n.G, 0);
    QCOMPARE(n.H, 0);
    QVERIFY(n.Parent == nullptr);
    QVERIFY(!n.Closed);
    QVERIFY(n.Neighbors.empty());
    QCOMPARE(n.X, 0);
    QCOMPARE(n.Y, 0);
    QCOMPARE(n.Radius, 0);
    QCOMPARE(n.VX, 0.0);
    QCOMPARE(n.VY, 0.0);
    // Black holds only until the first draw, which sets the colour that goes with the kind.
    QCOMPARE(n.Color, clBlack);
    QCOMPARE(n.Kind, int(nkNormal));
    QCOMPARE(n.AttachDist, 0);
    QCOMPARE(n.RepelDist, 0);
    QCOMPARE(n.NearestDist, 0.0);
    QCOMPARE(n.NearestIndex, 0);
}

void TestNodes::drawFollowsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<TColor>("color");
    QTest::addColumn<int>("radius");

    QTest::newRow("an ordinary node is a red disc of radius 3") << int(nkNormal) << clRed << 3;
    QTest::newRow("the start is a blue disc of radius 5") << int(nkStart) << clBlue << 5;
    QTest::newRow("the goal is a lime disc of radius 5") << int(nkGoal) << clLime << 5;
}

void TestNodes::drawFollowsKind()
{
    QFETCH(int, kind);
    QFETCH(TColor, color);
    QFETCH(int, radius);

    // A fresh node, still black and with the radius of its creation.
    Sheet s;
    TAgent n;
    n.SetX(20);
    n.SetY(20);
    // The start and goal rows expect 5 although 3 is set here, so Draw has to write the radius
    // back into the node as well as the colour.
    n.SetRadius(3);
    n.SetKind(kind);
    n.Draw(s.canvas);

    QCOMPARE(n.Color, color);
    QCOMPARE(n.Radius, radius);
    QCOMPARE(s.at(20, 20), color);
    // The outline is green and sits on the box X - Radius .. X + Radius.
    const int left = s.firstDrawn(20);
    // With the centre at 20 this is column 17 for radius 3 and column 15 for radius 5.
    QCOMPARE(left, 20 - radius);
    QCOMPARE(s.at(left, 20), clGreen);
    QCOMPARE(s.at(left + 1, 20), color); // one pixel of outline
    // On the right, above and below, the test asks only that nothing lies beyond the box: for
    // radius 3 that means column 24, row 16 and row 24.
    QCOMPARE(s.at(20 + radius + 1, 20), clBackground);
    QCOMPARE(s.at(20, 20 - radius - 1), clBackground);
    QCOMPARE(s.at(20, 20 + radius + 1), clBackground);
}

void TestNodes::looksFollowTheKindsDrawnInTurn_data()
{
    QTest::addColumn<int>("radius"); // set before the first draw
    QTest::addColumn<QList<int>>("kinds"); // drawn one after the other, each on a fresh sheet
    QTest::addColumn<TColor>("color");
    QTest::addColumn<int>("radiusAfter");
    QTest::addColumn<int>("outlineX"); // the green outline's first pixel on the row through the centre

    QTest::newRow("a normal node keeps its radius")
        << 3 << QList<int>{nkNormal} << clRed << 3 << 17;
    QTest::newRow("a kind change shows in the next draw")
        << 3 << QList<int>{nkNormal, nkStart} << clBlue << 5 << 15;
    QTest::newRow("a normal node again takes back the radius of a normal one")
        << 3 << QList<int>{nkNormal, nkStart, nkNormal} << clRed << 3 << 17;
    // The radius of 5 comes from the draw as a start node. Kind 7 then changes neither that nor
    // the blue.
    QTest::newRow("an unknown kind keeps the looks it had")
        << 0 << QList<int>{nkStart, 7} << clBlue << 5 << 15;
    // Without an earlier draw there are no looks to keep but those of creation: black, with the
    // radius of 3 set by the test.
    QTest::newRow("an unknown kind never drawn before is black at its own radius")
        << 3 << QList<int>{-1} << clBlack << 3 << 17;
}

void TestNodes::looksFollowTheKindsDrawnInTurn()
{
    QFETCH(int, radius);
    QFETCH(QList<int>, kinds);
    QFETCH(TColor, color);
    QFETCH(int, radiusAfter);
    QFETCH(int, outlineX);
    TAgent n;
    n.SetX(20);
    n.SetY(20);
    n.SetRadius(radius);
    // Holds the sheet of the latest draw only. It is dereferenced after the loop, so each row must
    // list at least one kind.
    std::unique_ptr<Sheet> last;
    for (const int kind : kinds) {
        n.SetKind(kind);
        // A new sheet for each draw, or a larger disc from before would show around a smaller one.
        // For start then normal, firstDrawn would find the old outline at 15 instead of the new
        // one at 17.
        last = std::make_unique<Sheet>();
        n.Draw(last->canvas);
    }
    QCOMPARE(n.Color, color);
    QCOMPARE(n.Radius, radiusAfter);
    QCOMPARE(last->at(20, 20), color);
    QCOMPARE(last->firstDrawn(20), outlineX);
    QCOMPARE(last->at(outlineX, 20), clGreen);
}

void TestNodes::drawLeavesItsSettingsOnTheCanvas()
{
    Sheet s;
    s.canvas.Pen.Color = clYellow;
    s.canvas.Pen.Width = 2;
    // A clear pen draws no outline, so the green one below appears only if Draw sets the style
    // itself.
    s.canvas.Pen.Style = TPenStyle::psClear;
    s.canvas.Brush.Color = clWhite;
    TAgent n;
    n.SetX(20);
    n.SetY(20);
    n.SetKind(nkGoal);
    n.Draw(s.canvas);

    QCOMPARE(s.canvas.Brush.Color, clLime);
    QCOMPARE(s.canvas.Pen.Color, clGreen);
    QCOMPARE(s.canvas.Pen.Width, 1);
    QVERIFY(s.canvas.Pen.Style == TPenStyle::psSolid);
    // The outline was drawn with width 1 despite the width 2 set before.
    QCOMPARE(s.at(15, 20), clGreen);
    // Column 15 is the outline of the radius 5 disc. Column 16 must already be filling, which an
    // outline two pixels wide inwards would cover.
    QCOMPARE(s.at(16, 20), clLime);
}

void TestNodes::baseDrawOnlyPreparesTheCanvas()
{
    Sheet s;
    s.canvas.Pen.Width = 3;
    s.canvas.Pen.Color = clYellow;
    // TPlainShape overrides nothing, so this runs the base Draw: it sets the brush to the node's
    // colour and the pen width to 1, and leaves the pen colour alone.
    TPlainShape n;
    n.SetX(20);
    n.SetY(20);
    n.SetRadius(5);
    n.SetColor(clMaroon);
    n.Draw(s.canvas);
    QCOMPARE(s.canvas.Brush.Color, clMaroon);
    QCOMPARE(s.canvas.Pen.Width, 1);
    QCOMPARE(s.canvas.Pen.Color, clYellow);
    QCOMPARE(s.at(20, 20), clBackground);
    // 40 means the whole row is background, although a radius of 5 was set and a disc would have
    // shown.
    QCOMPARE(s.firstDrawn(20), 40);
}

void TestNodes::nodeAtTheEdgeIsClipped()
{
    Sheet s;
    TAgent n;
    n.SetX(2);
    n.SetY(20);
    n.SetKind(nkStart);
    n.Draw(s.canvas);
    QCOMPARE(s.at(2, 20), clBlue);
    // The disc reaches from column -3 to 7, so its left outline falls off the sheet and column 0
    // shows the filling, not green.
    QCOMPARE(s.at(0, 20), clBlue);

    // Far off the plate: nothing shows and nothing breaks.
    TAgent far;
    // For any radius above 0, X + Radius and Y - Radius leave the 32-bit range here, so the box
    // cannot be worked out in plain 32-bit arithmetic.
    far.SetX(INT32_MAX);
    far.SetY(INT32_MIN);
    Sheet s2;
    far.Draw(s2.canvas);
    QCOMPARE(s2.firstDrawn(0), 40);
}

void TestNodes::nodeListOperations()
{
    // These nodes live on the stack, so the list must never delete its entries.
    TAgent a, b, c;
    TNodeList list;
    QCOMPARE(list.Count(), 0);
    QVERIFY(!list.Contains(&a));

    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    // The same node may be in the list twice; Add does not filter duplicates.
    list.Add(&a);
    QCOMPARE(list.Count(), 4);
    QVERIFY(list[0] == &a && list[1] == &b && list[2] == &c && list[3] == &a);
    QVERIFY(list.First() == &a);
    QVERIFY(list.Last() == &a);
    QVERIFY(list.Contains(&c));

    // Only the first occurrence goes; the rest keep their order.
    list.Remove(&a);
    QCOMPARE(list.Count(), 3);
    QVERIFY(list[0] == &b && list[1] == &c && list[2] == &a);
    list.Remove(&c);
    QVERIFY(list[0] == &b && list[1] == &a);
    QVERIFY(!list.Contains(&c));
    // Removing what is not there changes nothing.
    list.Remove(&c);
    QCOMPARE(list.Count(), 2);

    list.Truncate(1);
    QCOMPARE(list.Count(), 1);
    QVERIFY(list[0] == &b);
    // Truncating to a larger count keeps the list.
    list.Truncate(5);
    QCOMPARE(list.Count(), 1);
}

void TestNodes::truncateDestroysNothing()
{
    int destroyed = 0;
    std::vector<std::unique_ptr<TCountedAgent>> owned;
    TNodeList list;
    for (int i = 0; i < 5; ++i) {
        owned.push_back(std::make_unique<TCountedAgent>(&destroyed));
        list.Add(owned.back().get());
    }
    list.Truncate(2);
    // Truncate dropped three nodes and this drops a fourth, so only owned[1] is left in the list,
    // and still no destructor has run.
    list.Remove(owned[0].get());
    QCOMPARE(destroyed, 0);
    // The vector is the sole owner, so all five go here. The list keeps its pointer to owned[1],
    // which must not be followed from now on.
    owned.clear();
    QCOMPARE(destroyed, 5);
}

// The rows fix the order of ties exactly. A stable sort would return four equal entries as abcd
// and fail, so Sort cannot be swapped for another algorithm that merely orders by F.
void TestNodes::sortOrdersEqualEntries_data()
{
    QTest::addColumn<QList<int>>("fs");
    QTest::addColumn<QString>("expected"); // entries named a, b, c, ... in their first order

    // This is the order a quicksort gives when it also swaps entries equal to the middle one: a b
    // c d becomes d c b a, then each half is swapped again, giving c d and a b.
    QTest::newRow("four equal come out c, d, a, b") << QList<int>{7, 7, 7, 7} << "cdab";
    QTest::newRow("three equal come out c, b, a") << QList<int>{7, 7, 7} << "cba";
    QTest::newRow("two equal come out b, a") << QList<int>{7, 7} << "ba";
    // The z, y, x of the title are the entries c, b, a of the table.
    QTest::newRow("F 0, 22, 22 comes out z, y, x") << QList<int>{0, 22, 22} << "cba";
    QTest::newRow("a single entry stays") << QList<int>{5} << "a";
    QTest::newRow("an empty list stays empty") << QList<int>{} << "";
    QTest::newRow("already descending with a tie at the end") << QList<int>{30, 20, 20} << "acb";
    // By the same steps a b c d e becomes e d c b a; then the outer pairs are swapped to d e and a
    // b, with c staying in the middle.
    QTest::newRow("five equal") << QList<int>{1, 1, 1, 1, 1} << "decab";
}

void TestNodes::sortOrdersEqualEntries()
{
    QFETCH(QList<int>, fs);
    QFETCH(QString, expected);

    // This vector keeps the first order while the list is sorted, so a node's index in it gives
    // its letter.
    std::vector<std::unique_ptr<TAgent>> nodes;
    TNodeList list;
    for (int f : fs) {
        nodes.push_back(std::make_unique<TAgent>());
        nodes.back()->F = f;
        list.Add(nodes.back().get());
    }
    list.Sort(CompareByF);

    QString order;
    for (TBaseShape* n : list)
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].get() == n)
                order += QChar('a' + int(i));
    QCOMPARE(order, expected);
}

void TestNodes::sortPutsLargestFFirst()
{
    // 90 occurs twice and 12 three times. Only the descending order is checked here; the order
    // within ties belongs to sortOrdersEqualEntries.
    const QList<int> fs = {5, 90, 12, 12, 0, 44, 90, 3, 61, 7, 12, 100, 1, 58};
    std::vector<std::unique_ptr<TAgent>> nodes;
    TNodeList list;
    for (int f : fs) {
        nodes.push_back(std::make_unique<TAgent>());
        nodes.back()->F = f;
        list.Add(nodes.back().get());
    }
    list.Sort(CompareByF);
    QCOMPARE(list.Count(), fs.size());
    for (int i = 1; i < list.Count(); ++i)
        QVERIFY(list[i - 1]->F >= list[i]->F);
    // The nodes are all distinct and the count is unchanged, so finding each one proves that none
    // was lost or doubled.
    for (const auto& n : nodes)
        QVERIFY(list.Contains(n.get()));
}

// The comparison is reversed: the smaller F compares as greater and moves back, so after a sort
// the smallest F stands last in the list.
void TestNodes::compareByF()
{
    TAgent small, large;
    small.F = 3;
    large.F = 9;
    QCOMPARE(CompareByF(&small, &large), 1);
    QCOMPARE(CompareByF(&large, &small), -1);
    QCOMPARE(CompareByF(&small, &small), 0);
}

// This main creates no application object, so the drawing tests have to work without one.
QTEST_APPLESS_MAIN(TestNodes)
#include "test_nodes.moc"
