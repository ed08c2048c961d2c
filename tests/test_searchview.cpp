// The search view: its marks against the search's own fields on small plates,
// the figures and the pointer's text, that the plate and every dump stay as
// they are while it is on, the one-frame key, and the keys of the window.
#include "../facsSteer/moveplate.h"
#include "../facsSteer/searchview.h"
#include "../platform/rtl.h"
#include "replay.h"
#include "support/scenes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

#include <sstream>
#include <string>
#include <vector>

// Checks the search view in three ways. Small hand-placed plates are searched for one frame by
// SearchedPlate, and pixels and texts are compared with the node fields and with numbers worked
// out by hand. Whole scripts go through Act, which builds a fresh window or bare plate for each
// run and hands back its output and last picture, so that two runs can be compared. The remaining
// tests call the window's own handlers, or send it keys, and look at its state after each one.
Q_DECLARE_METATYPE(std::string)

namespace {

using TLook = TSearchViewLook;

// Nodes 40 pixels apart with an attach distance of 45: each meets the ones
// beside it across and down, never across the diagonal, and none moves.
constexpr int32_t Spacing = 40, Attach = 45, Repel = 30;

// The start and goal are indexes into points, so the nodes must keep the order of the points. Both
// must be set before the frame runs, because that frame does the search that fills Closed,
// InOpenList, Parent and PathFound.
std::unique_ptr<TPlate> SearchedPlate(const std::vector<TPoint>& points, int32_t start, int32_t goal)
{
    std::unique_ptr<TPlate> plate = MakePlate(NodesAt(points, Attach, Repel));
    plate->StartNode = plate->Nodes[start];
    plate->GoalNode = plate->Nodes[goal];
    RunFrames(*plate, 1);
    return plate;
}

// Points go row by row, so the node at column c and row r has index r * columns + c. In a 6 x 4
// lattice, index 23 is column 5, row 3, at (260, 180).
std::vector<TPoint> Grid(int32_t columns, int32_t rows)
{
    std::vector<TPoint> points;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            points.push_back({60 + c * Spacing, 60 + r * Spacing});
    return points;
}

TColor At(const TBitmap& picture, int32_t x, int32_t y)
{
    return picture.Canvas().Pixel(x, y);
}

// Returns a copy, so a snapshot stays as it was when the picture is drawn again or its face is
// gone. A null picture gives an empty vector; two of those compare equal, so a test must also
// check that there are pixels.
std::vector<uint32_t> Pixels(const TBitmap* picture)
{
    if (!picture)
        return {};
    return std::vector<uint32_t>(picture->Bits(), picture->Bits() + size_t(picture->Width()) * picture->Height());
}

struct TRun {
    std::string Out;
    std::vector<uint32_t> Shown; // the plate image's pixels at the end
};

// Acts the lines out on face, up to the first bad one; standard error goes
// with standard output.
void ActOn(TScriptFace& face, const std::vector<std::string>& lines, std::ostream& out)
{
    TScriptRunner runner(face, out, out);
    for (size_t i = 0; i < lines.size(); ++i)
        if (!runner.RunLine(lines[i], int(i + 1)))
            return;
}

// The same on a fresh window or a fresh plate alone.
TRun Act(bool window, const std::vector<std::string>& lines)
{
    // Declared before the face, so it is destroyed after it: the window face is given this stream
    // and must not outlive it.
    std::ostringstream out;
    std::unique_ptr<TScriptFace> face;
    if (window)
        face = std::make_unique<TWindowFace>(out);
    else
        face = std::make_unique<TPlateFace>();
    ActOn(*face, lines, out);
    // The pixels are copied here because the face, and the picture with it, ends with this
    // function.
    return {out.str(), Pixels(face->ShownPicture())};
}

// The dump without its "plate" line, which tells Paused and the colour.
std::string AfterFirstLine(const std::string& dump)
{
    // If there is no line break, find gives npos, and adding 1 wraps to 0, so the whole text comes
    // back.
    return dump.substr(dump.find('\n') + 1);
}

} // namespace

class TestSearchView : public QObject {
    Q_OBJECT

private slots:
    void marksFollowTheSearch_data();
    void marksFollowTheSearch();
    void figuresAndPointer_data();
    void figuresAndPointer();
    void smallerPictureIsTheCornerOfTheWhole_data();
    void smallerPictureIsTheCornerOfTheWhole();
    void plateStaysAsItWas_data();
    void plateStaysAsItWas();
    void bothFacesShowTheSameView();
    void stepWhilePausedEqualsIdleFrames_data();
    void stepWhilePausedEqualsIdleFrames();
    void badViewAndStepLines_data();
    void badViewAndStepLines();
    void windowKeys();
    void pointerShowsTheNodeAndStillResumes();
};

void TestSearchView::marksFollowTheSearch_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("goal");
    QTest::addColumn<bool>("found");
    QTest::newRow("a lattice searched corner to corner leaves nodes waiting and unreached") << 6 << 4 << 0 << 23 << true;
    QTest::newRow("a goal beside the start ends the search at once") << 4 << 3 << 5 << 6 << true;
    // The column found also shapes the plate: false moves the last node away before the search.
    QTest::newRow("a row cut in two expands every node the start can reach") << 7 << 1 << 0 << 6 << false;
}

void TestSearchView::marksFollowTheSearch()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, start);
    QFETCH(int, goal);
    QFETCH(bool, found);
    std::vector<TPoint> points = Grid(columns, rows);
    if (!found)
        points.back().X += 3 * Spacing; // out of reach of the rest
    std::unique_ptr<TPlate> plate = SearchedPlate(points, start, goal);
    QCOMPARE(plate->PathFound, found);

    TSearchView view;
    view.SetOn(true);
    const TBitmap& shown = *view.Shown(*plate);
    int32_t expanded = 0, waiting = 0;
    for (const TBaseShape* node : plate->Nodes) {
        const int32_t square = node->Radius + TLook::ExpandedMargin, diamond = node->Radius + TLook::WaitingMargin;
        // Closed is ruled out here so that no node counts as both expanded and waiting.
        const bool open = node->InOpenList && !node->Closed;
        // One pixel stands for each mark: the upper left corner of the square and, on the next
        // line, the top tip of the diamond. Comparing the match with the flag checks both
        // directions, so a mark on a node that should have none fails too.
        QCOMPARE(At(shown, node->X - square, node->Y - square) == TLook::ExpandedColor, node->Closed);
        QCOMPARE(At(shown, node->X, node->Y - diamond) == TLook::WaitingColor, open);
        expanded += node->Closed;
        waiting += open;
    }
    QVERIFY(expanded > 0);
    // A search that finds its goal stops with at least the goal still waiting, while one that
    // fails has emptied its open list.
    QVERIFY(found == (waiting > 0));

    // A tree line halfway between two neighbours exactly when one was reached from the other.
    TSearchRecord record;
    record.Record(*plate, TSearchRule::AStar);
    for (int32_t a = 0; a < plate->Nodes.Count(); ++a)
        for (int32_t b : plate->Nodes[a]->Neighbors) {
            const TBaseShape* p = plate->Nodes[a];
            const TBaseShape* q = plate->Nodes[b];
            // Parent alone is not enough: the line counts only if the record marks n as reached,
            // and the start has no line to a parent. Either end of an edge may be the parent of
            // the other, so the callers ask both ways round.
            const auto reachedFrom = [&](const TBaseShape* n, const TBaseShape* from) {
                return n != plate->StartNode && n->Parent == from && SearchMarkOf(record, record.Expanded(), plate->Nodes.IndexOf(n)) != TSearchMark::Unreached;
            };
            const bool tree = reachedFrom(p, q) || reachedFrom(q, p);
            const auto pathEdge = [&](const TBaseShape* n, const TBaseShape* from) {
                return n->Parent == from && plate->PathList.Contains(n);
            };
            const bool onPath = pathEdge(p, q) || pathEdge(q, p);
            // Neighbours are 40 apart, so the midpoint is 20 pixels from both centres: nodes at
            // (60, 60) and (100, 60) are sampled at (80, 60).
            const TColor mid = At(shown, (p->X + q->X) / 2, (p->Y + q->Y) / 2);
            // A path edge is a tree edge as well, but shows the path's colour, so it has to be
            // sorted out before the tree colour is tested.
            if (onPath)
                QCOMPARE(mid, clYellow); // the path lies over the tree
            else
                QCOMPARE(mid == TLook::TreeColor, tree);
        }
}

void TestSearchView::figuresAndPointer_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // A std::string can be a column only because of the Q_DECLARE_METATYPE above.
    QTest::addColumn<std::string>("figures");
    QTest::addColumn<std::string>("info");
    // Three nodes in a row, 40 apart, from the left one to the right one; cut:
    // the right one out of reach.
    const std::string found = "expandiert 2 · offen 1 · Pfad 2 Kanten, Länge 80";
    const std::string none = "expandiert 2 · offen 0 · kein Pfad";
    // The search never scores the start: it begins from zeros.
    QTest::newRow("the start, expanded") << false << 60 << 60 << found
                                         << std::string("Knoten 0 (Start): G 0 + H 0 = F 0, expandiert");
    // The pointer is 2 pixels right of and 1 below the goal's centre at (140, 60), so a hit need
    // not be exact. G is two steps of 40.
    QTest::newRow("the goal waits: the search ends as it reaches it")
        << false << 142 << 61 << found << std::string("Knoten 2 (Ziel): G 80 + H 0 = F 80, wartet in der offenen Liste");
    QTest::newRow("beside a node's disc and margin there is nothing") << false << 100 << 67 << found << std::string();
    QTest::newRow("a goal out of reach was never reached")
        << true << 260 << 60 << none << std::string("Knoten 2 (Ziel): nicht erreicht");
    // With the goal moved to x = 260, H from x = 100 is 160, and with G 40 for the one step from
    // the start F is 200.
    QTest::newRow("the middle node, expanded on the way")
        << true << 100 << 60 << none << std::string("Knoten 1: G 40 + H 160 = F 200, expandiert");
}

void TestSearchView::figuresAndPointer()
{
    QFETCH(bool, cut);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(std::string, figures);
    QFETCH(std::string, info);
    std::unique_ptr<TPlate> plate = SearchedPlate({{60, 60}, {100, 60}, {cut ? 260 : 140, 60}}, 0, 2);
    TSearchRecord record;
    record.Record(*plate, TSearchRule::AStar);
    // Expanded() as the step means the finished search. The last argument false asks for the
    // figures without the step count that a trace shows.
    QCOMPARE(SearchFigures(record, record.Expanded(), false), figures);
    QCOMPARE(SearchInfoAt(*plate, record, record.Expanded(), x, y), info);
}

void TestSearchView::smallerPictureIsTheCornerOfTheWhole_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("rule");
    // Dijkstra reaches every node it can, so lines and marks cross the
    // smaller picture's edges in every direction.
    QTest::newRow("spread over the plate, Dijkstra") << int(TLayout::Uniform) << int(TSearchRule::Dijkstra);
    QTest::newRow("spread over the plate, A*") << int(TLayout::Uniform) << int(TSearchRule::AStar);
    QTest::newRow("crowds on the very same points") << int(TLayout::Clusters) << int(TSearchRule::Dijkstra);
    QTest::newRow("a few nodes far off the plate") << int(TLayout::Stragglers) << int(TSearchRule::Dijkstra);
}

void TestSearchView::smallerPictureIsTheCornerOfTheWhole()
{
    // What lies wholly on a picture is drawn without asking where each pixel
    // lies, what leaves it pixel by pixel: drawn on a smaller picture, where
    // many lines and marks leave it, the view must give the corner of the
    // whole (above the figures, which stand at the bottom).
    QFETCH(int, layout);
    QFETCH(int, rule);
    std::unique_ptr<TPlate> plate = MakePlate(RandomLayout(11, 300, TLayout(layout), 60, 20));
    plate->StartNode = plate->Nodes[0];
    plate->GoalNode = plate->Nodes[299];
    RunFrames(*plate, 1);
    TSearchRecord record;
    record.Record(*plate, TSearchRule(rule));
    QVERIFY(record.Expanded() > 1);

    const TBitmap& own = *plate->Picture;
    TBitmap whole(own.Width(), own.Height());
    std::copy(own.Bits(), own.Bits() + size_t(own.Width()) * own.Height(), whole.Bits());
    constexpr int32_t width = 401, height = 263, figures = 40; // the figures' strip and more
    TBitmap corner(width, height);
    for (int32_t y = 0; y < height; ++y)
        std::copy(whole.Canvas().ScanLine(y), whole.Canvas().ScanLine(y) + width, corner.Canvas().ScanLine(y));
    DrawSearchView(*plate, record, record.Expanded(), false, whole);
    DrawSearchView(*plate, record, record.Expanded(), false, corner);
    int32_t tree = 0, differ = 0;
    for (int32_t y = 0; y < height - figures; ++y)
        for (int32_t x = 0; x < width; ++x) {
            differ += At(corner, x, y) != At(whole, x, y);
            tree += At(whole, x, y) == TLook::TreeColor;
        }
    QVERIFY(tree > 100); // a good part of the tree lies in the corner
    QCOMPARE(differ, 0);
}

void TestSearchView::plateStaysAsItWas_data()
{
    QTest::addColumn<bool>("window");
    QTest::newRow("in the window") << true;
    QTest::newRow("on the plate alone") << false;
}

void TestSearchView::plateStaysAsItWas()
{
    QFETCH(bool, window);
    const std::vector<std::string> start = {"text 60", "create", "up left 20 20", "up right 700 400", "idle 4"};
    // The dump is the last of these lines, so in the viewed runs it is written while the view is
    // still on.
    const std::vector<std::string> frames = {"idle 3", "pause", "step 2", "dump"};
    std::vector<std::string> plain = start, viewed = start, back = start;
    plain.insert(plain.end(), frames.begin(), frames.end());
    viewed.push_back("view search");
    viewed.insert(viewed.end(), frames.begin(), frames.end());
    back.push_back("view search");
    back.insert(back.end(), frames.begin(), frames.end());
    back.push_back("view plain");

    // Comparing the runs needs each fresh face to build the same plate from the same lines.
    const TRun off = Act(window, plain), on = Act(window, viewed), onThenOff = Act(window, back);
    QCOMPARE(on.Out, off.Out);
    QCOMPARE(onThenOff.Out, off.Out);
    // The size is checked first, as two empty snapshots would pass the equality below.
    QVERIFY(off.Shown.size() == size_t(TPlate::ImageWidth) * TPlate::ImageHeight);
    QVERIFY(on.Shown != off.Shown);
    QVERIFY(onThenOff.Shown == off.Shown);

    // The plate's own picture and the pen it carries are those of a plate never viewed.
    std::ostringstream ignored;
    // Act gives back only the shown picture, so these two faces are kept alive to read the plate's
    // own pictures and canvases as well.
    TPlateFace face, unviewed;
    ActOn(face, viewed, ignored);
    ActOn(unviewed, plain, ignored);
    // The view must draw on a picture of its own: the plate's Picture matches the run without the
    // view, while ShownPicture carries the marks.
    QVERIFY(Pixels(face.Plate().Picture.get()) == off.Shown);
    QVERIFY(Pixels(face.ShownPicture()) == on.Shown);
    // Both the back buffer and the picture are checked, since a pen or brush left changed on
    // either would alter what the plate draws next without showing in the pixels yet.
    for (const bool picture : {false, true}) {
        const auto canvas = [picture](TScriptFace& f) -> const TCanvas& {
            return (picture ? f.Plate().Picture : f.Plate().BackBuffer)->Canvas();
        };
        QCOMPARE(canvas(face).Pen.Color, canvas(unviewed).Pen.Color);
        QCOMPARE(canvas(face).Pen.Width, canvas(unviewed).Pen.Width);
        QCOMPARE(canvas(face).Brush.Color, canvas(unviewed).Brush.Color);
    }
}

void TestSearchView::bothFacesShowTheSameView()
{
    // Switched on amid running frames, stepped while paused, then a middle
    // click draws the plate anew with its new node, not searched yet.
    const std::vector<std::string> script = {"text 45", "create", "idle 3", "view search", "idle 2",
                                             "pause", "step", "up middle 300 200"};
    const TRun window = Act(true, script), alone = Act(false, script);
    // Two missing pictures would be equal too, so one of them must be shown to hold pixels.
    QVERIFY(!window.Shown.empty());
    QVERIFY(window.Shown == alone.Shown);
}

void TestSearchView::stepWhilePausedEqualsIdleFrames_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("view");
    QTest::newRow("in the window") << true << false;
    QTest::newRow("on the plate alone") << false << false;
    QTest::newRow("on the plate alone with the view on") << false << true;
}

void TestSearchView::stepWhilePausedEqualsIdleFrames()
{
    QFETCH(bool, window);
    QFETCH(bool, view);
    const std::string viewLine = view ? "view search" : "view plain";
    // Both scripts come to 7 frames after create: 2 + 5 stepped here, 2 + 5 idled below. The "idle
    // 3" after the steps must add none, because the plate is still paused.
    const TRun stepped = Act(window, {viewLine, "text 50", "create", "idle 2", "pause", "step 5", "idle 3", "dump"});
    const TRun idled = Act(window, {viewLine, "text 50", "create", "idle 2", "idle 5", "dump"});
    // The first line of the dump differs on purpose, so it is checked by its beginning here and
    // cut off before the rest is compared. The match at position 0 also shows that no error
    // message came before it.
    QVERIFY(stepped.Out.rfind("plate nodes=50 paused=1 background=red ", 0) == 0);
    QVERIFY(idled.Out.rfind("plate nodes=50 paused=0 background=black ", 0) == 0);
    QCOMPARE(AfterFirstLine(stepped.Out), AfterFirstLine(idled.Out));
    QVERIFY(stepped.Shown == idled.Shown);
}

void TestSearchView::badViewAndStepLines_data()
{
    QTest::addColumn<std::string>("line");
    QTest::addColumn<std::string>("reason");
    QTest::newRow("view needs a word") << std::string("view") << std::string("missing view");
    QTest::newRow("view knows only search and plain") << std::string("view tree") << std::string("unknown view");
    QTest::newRow("view takes one word") << std::string("view search plain") << std::string("too many words");
    QTest::newRow("step takes no negative count") << std::string("step -1") << std::string("negative count");
    QTest::newRow("step takes one count") << std::string("step 1 2") << std::string("too many words");
    QTest::newRow("step takes a number") << std::string("step x") << std::string("not a number");
}

void TestSearchView::badViewAndStepLines()
{
    QFETCH(std::string, line);
    QFETCH(std::string, reason);
    for (const bool window : {true, false}) {
        const TRun run = Act(window, {"text 5", "create", line, "dump"});
        QCOMPARE(run.Out, "line 3: " + reason + ": " + line + "\n");
    }
}

void TestSearchView::windowKeys()
{
    // A fixed seed for the random numbers, set before the nodes are created, makes each run of the
    // test start from the same plate.
    RandomState = 0;
    TMovePlate window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Edi_NrRed->setText(QStringLiteral("30"));
    window.Button_CreateClick(window.Button_Create);
    window.ApplicationEvents1->Idle();
    // Paused after a single frame, so that a change in the picture from here on comes from the
    // keys alone.
    window.ButtonPauseClick(window.ButtonPause);
    const std::vector<uint32_t> plain = Pixels(window.ImagePaint->Picture());

    // F2 shows the view on the paused plate at once, and takes it off again.
    QTest::keyClick(&window, Qt::Key_F2);
    QVERIFY(window.SearchViewOn());
    QVERIFY(Pixels(window.ImagePaint->Picture()) != plain);
    // The shown picture has changed, but the plate's own one must not have.
    QVERIFY(Pixels(window.Picture.get()) == plain);
    QTest::keyClick(window.ScrollBar1, Qt::Key_F2); // from a focused control too
    QVERIFY(!window.SearchViewOn());
    QVERIFY(Pixels(window.ImagePaint->Picture()) == plain);

    // F3 runs one frame and leaves the pause and its colour.
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY(window.Paused);
    QCOMPARE(window.Color(), clRed);
    // The view is off again by now, so the difference comes from the frame itself.
    QVERIFY(Pixels(window.ImagePaint->Picture()) != plain);

    // F1 shows the help beside the running plate.
    QTest::keyClick(&window, Qt::Key_F1);
    // The pointer is tested before it is used; QVERIFY leaves the test if it is null.
    QVERIFY(window.HelpBox && window.HelpBox->isVisible());
    QVERIFY(!window.HelpBox->isModal());
    QVERIFY(window.HelpBox->text().contains(QStringLiteral("F3")));
    QVERIFY(window.HelpBox->text().contains(QStringLiteral("offenen Liste")));
}

void TestSearchView::pointerShowsTheNodeAndStillResumes()
{
    RandomState = 0;
    TMovePlate window;
    PlaceNodes(window, NodesAt({{60, 60}, {100, 60}, {140, 60}}, Attach, Repel));
    window.StartNode = window.Nodes[0];
    window.GoalNode = window.Nodes[2];
    // One frame runs the search whose scores the pointer's text gives further down.
    window.ApplicationEvents1->Idle();
    window.ButtonPauseClick(window.ButtonPause);

    window.ImagePaintMouseMove(window.ImagePaint, 0, 100, 60);
    QCOMPARE(window.SearchTip(), std::string()); // the view is off
    // A move over a paused plate resumes it, with or without the view, which is why the test has
    // to pause again before the next move.
    QVERIFY(!window.Paused);

    window.ButtonPauseClick(window.ButtonPause);
    window.FormKeyDown(&window, Qt::Key_F2);
    window.ImagePaintMouseMove(window.ImagePaint, 0, 100, 60);
    // The middle node is one step of 40 from the start and 40 from the goal.
    QCOMPARE(window.SearchTip(), std::string("Knoten 1: G 40 + H 40 = F 80, expandiert"));
    QVERIFY(!window.Paused);
    QCOMPARE(window.MouseX, 100);
    // No node is near (300, 300), so the text of the last node must go away.
    window.ImagePaintMouseMove(window.ImagePaint, 0, 300, 300);
    QCOMPARE(window.SearchTip(), std::string());
}

// The class is defined in this .cpp, so the moc output has to be included below it for Q_OBJECT to
// link.
QTEST_MAIN(TestSearchView)
#include "test_searchview.moc"
