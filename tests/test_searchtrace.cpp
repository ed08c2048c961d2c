// The search view built on the recorded search, and its trace: no line of a
// search that no longer stands, the same picture in every face after a
// command given while paused, the trace's marks and the open list's table
// against the record, when a trace ends, the pointer while it stands, the
// script's words, and the window's keys.
#include "../facsSteer/moveplate.h"
#include "../facsSteer/searchrecord.h"
#include "../facsSteer/searchview.h"
#include "../platform/rtl.h"
#include "replay.h"
#include "support/scenes.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::string)

namespace {

using TLook = TSearchViewLook;

std::vector<uint32_t> Pixels(const TBitmap* picture)
{
    if (!picture)
        return {};
    return std::vector<uint32_t>(picture->Bits(), picture->Bits() + size_t(picture->Width()) * picture->Height());
}

struct TRun {
    std::string Out;
    std::vector<uint32_t> Shown;
};

void ActOn(TScriptFace& face, const std::vector<std::string>& lines, std::ostream& out)
{
    TScriptRunner runner(face, out, out);
    for (size_t i = 0; i < lines.size(); ++i)
        if (!runner.RunLine(lines[i], int(i + 1)))
            return;
}

TRun Act(bool window, const std::vector<std::string>& lines)
{
    std::ostringstream out;
    std::unique_ptr<TScriptFace> face;
    if (window)
        face = std::make_unique<TWindowFace>(out);
    else
        face = std::make_unique<TPlateFace>();
    ActOn(*face, lines, out);
    return {out.str(), Pixels(face->ShownPicture())};
}

TColor At(const TBitmap& picture, int32_t x, int32_t y)
{
    return picture.Canvas().Pixel(x, y);
}

// A lattice 40 pixels apart with an attach distance of 45: each node meets
// the ones beside it across and down.
std::vector<TPoint> Grid(int32_t columns, int32_t rows)
{
    std::vector<TPoint> points;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            points.push_back({60 + c * 40, 60 + r * 40});
    return points;
}

} // namespace

class TestSearchTrace : public QObject {
    Q_OBJECT

private slots:
    void newStartWhilePausedDrawsOnlyTheRecordedSearch();
    void everyFaceShowsTheSameAfterACommandWhilePaused_data();
    void everyFaceShowsTheSameAfterACommandWhilePaused();
    void traceMarksAndTableFollowTheRecord_data();
    void traceMarksAndTableFollowTheRecord();
    void largeOpenListShowsThePartAroundTheNextEntry();
    void framesEndTheTraceAndThePointerLeavesItStill_data();
    void framesEndTheTraceAndThePointerLeavesItStill();
    void badSearchRuleAndTraceLines_data();
    void badSearchRuleAndTraceLines();
    void windowTraceKeys();
    void windowToolsFollowTheTrace();
};

void TestSearchTrace::newStartWhilePausedDrawsOnlyTheRecordedSearch()
{
    // 60 nodes, pause, a new start with the left button, then the view: as a
    // new user tries it.
    for (const bool window : {true, false}) {
        std::ostringstream out;
        std::unique_ptr<TScriptFace> face;
        if (window)
            face = std::make_unique<TWindowFace>(out);
        else
            face = std::make_unique<TPlateFace>();
        ActOn(*face, {"text 60", "create", "idle 20", "up left 400 220", "idle 3", "pause", "up left 700 60",
                      "view search"},
              out);
        const TPlate& plate = face->Plate();
        TSearchRecord record;
        record.Record(plate, TSearchRule::AStar);
        // The fields the last frame left belong to another search.
        bool stale = false;
        for (int32_t i = 0; i < plate.Nodes.Count(); ++i)
            stale = stale || plate.Nodes[i]->Closed != record.ClosedAt(i, record.Expanded());
        QVERIFY(stale);

        // Every pixel the view changed lies on a line of the recorded tree,
        // on a mark of a node it reached, on the figures' strip, or on the
        // letter S or Z in its box above beside the start or the goal.
        const TBitmap& own = *plate.Picture;
        const TBitmap& shown = *face->ShownPicture();
        const auto explained = [&](int32_t x, int32_t y) {
            if (y >= own.Height() - 30)
                return true;
            for (const TBaseShape* n : {plate.StartNode, plate.GoalNode})
                if (n && std::abs(x - n->X) <= n->Radius + 24 && y >= n->Y - n->Radius - 24 && y <= n->Y)
                    return true;
            for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
                if (!record.ReachedAt(i, record.Expanded()))
                    continue;
                const TBaseShape& n = *plate.Nodes[i];
                const int32_t mark = n.Radius + TLook::WaitingMargin + 1;
                if (std::abs(x - n.X) <= mark && std::abs(y - n.Y) <= mark)
                    return true;
                const int32_t parent = record.ScoreAt(i, record.Expanded()).Parent;
                if (parent < 0)
                    continue;
                const TBaseShape& p = *plate.Nodes[parent];
                // Within a pixel of the segment from n to p.
                const double dx = p.X - n.X, dy = p.Y - n.Y, length2 = dx * dx + dy * dy;
                const double t = length2 > 0 ? std::clamp(((x - n.X) * dx + (y - n.Y) * dy) / length2, 0.0, 1.0) : 0;
                const double ex = n.X + t * dx - x, ey = n.Y + t * dy - y;
                if (ex * ex + ey * ey <= 2.0)
                    return true;
            }
            return false;
        };
        int32_t changed = 0;
        for (int32_t y = 0; y < own.Height(); ++y)
            for (int32_t x = 0; x < own.Width(); ++x)
                if (At(own, x, y) != At(shown, x, y)) {
                    ++changed;
                    if (!explained(x, y))
                        QFAIL(qPrintable(QStringLiteral("a pixel at %1,%2 that the recorded search did not make").arg(x).arg(y)));
                }
        QVERIFY(changed > 0);
    }
}

void TestSearchTrace::everyFaceShowsTheSameAfterACommandWhilePaused_data()
{
    QTest::addColumn<std::vector<std::string>>("command");
    QTest::newRow("a new goal") << std::vector<std::string>{"up right 600 300"};
    QTest::newRow("Delete 10 Pts") << std::vector<std::string>{"delete"};
    QTest::newRow("a new start during a trace") << std::vector<std::string>{"trace 2", "up left 100 100"};
    QTest::newRow("another rule during a trace") << std::vector<std::string>{"trace 3", "rule dijkstra"};
    QTest::newRow("a new node by the middle button") << std::vector<std::string>{"up middle 380 200"};
}

void TestSearchTrace::everyFaceShowsTheSameAfterACommandWhilePaused()
{
    QFETCH(std::vector<std::string>, command);
    std::vector<std::string> script = {"text 60", "create", "idle 5", "view search", "pause"};
    script.insert(script.end(), command.begin(), command.end());
    // The reference: the view switched on only after the command, drawn
    // afresh; a face that kept the old overlay differs from it.
    std::vector<std::string> reference = script;
    reference.erase(reference.begin() + 3);
    reference.push_back("view plain");
    reference.push_back("view search");
    if (command.front().rfind("trace", 0) == 0)
        reference.push_back(command.front());
    const TRun fresh = Act(false, reference);
    for (const bool window : {true, false}) {
        const TRun run = Act(window, script);
        QVERIFY(!run.Shown.empty());
        QVERIFY(run.Shown == fresh.Shown);
    }
}

void TestSearchTrace::traceMarksAndTableFollowTheRecord_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<std::string>("figures");
    // A 6 x 4 lattice from corner to corner, 40 pixels a step: node 7 at
    // (100, 100) has G 80 and H 179 to the goal at (260, 180).
    QTest::newRow("the first step: nothing expanded, the start next")
        << 0 << std::string("Schritt 0 von 17 · offen 1 · nächster: Knoten 0, F = 0");
    QTest::newRow("a middle step") << 4 << std::string("Schritt 4 von 17 · offen 4 · nächster: Knoten 7, F = 259");
    QTest::newRow("the last step: the goal on the list, nothing next")
        << 17 << std::string("Schritt 17 von 17 · offen 7 · Pfad 8 Kanten, Länge 320");
    QTest::newRow("beyond the last shows the last")
        << 50 << std::string("Schritt 17 von 17 · offen 7 · Pfad 8 Kanten, Länge 320");
}

void TestSearchTrace::traceMarksAndTableFollowTheRecord()
{
    QFETCH(int, step);
    QFETCH(std::string, figures);
    TPlateFace face;
    PlaceNodes(face.Plate(), NodesAt(Grid(6, 4), 45, 30));
    face.Plate().StartNode = face.Plate().Nodes[0];
    face.Plate().GoalNode = face.Plate().Nodes[23];
    std::ostringstream out;
    ActOn(face, {"idle", "pause", "trace " + std::to_string(step)}, out);
    QCOMPARE(out.str(), std::string());
    const TPlate& plate = face.Plate();
    const TSearchRecord& record = face.View().Record(plate);
    const int32_t k = std::min(step, record.Expanded());
    QCOMPARE(QString::fromStdString(SearchFigures(record, k, true)), QString::fromStdString(figures));
    const TBitmap& shown = *face.ShownPicture();

    // The ring around the node taken next, and around no other.
    const int32_t next = record.NextAt(k);
    for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
        const TBaseShape& n = *plate.Nodes[i];
        QCOMPARE(At(shown, n.X + n.Radius + TLook::NextMargin, n.Y) == TLook::NextColor, i == next);
    }
    // A sign on a dark box halfway along each edge of the last expansion.
    if (k > 0) {
        const TBaseShape& current = *plate.Nodes[record.Order()[size_t(k) - 1]];
        QVERIFY(record.OutcomeCountOf(k) > 0);
        for (int32_t o = 0; o < record.OutcomeCountOf(k); ++o) {
            const TBaseShape& to = *plate.Nodes[record.OutcomesOf(k)[o].Node];
            const int32_t mx = (current.X + to.X) / 2, my = (current.Y + to.Y) / 2;
            QCOMPARE(At(shown, mx, my - 9), TLook::FiguresBackground);
        }
    }

    // The table: the entry taken next on top, then the list backwards.
    const std::vector<TOpenRow> rows = OpenTable(record, k, 0, 100);
    QCOMPARE(int32_t(rows.size()), record.OpenCountAt(k));
    for (size_t r = 0; r < rows.size(); ++r) {
        QCOMPARE(rows[r].Node, record.OpenAt(k)[record.OpenCountAt(k) - 1 - int32_t(r)]);
        QCOMPARE(rows[r].Next, r == 0 && next >= 0);
        QCOMPARE(rows[r].Score.F, record.ScoreAt(rows[r].Node, k).F);
        QCOMPARE(rows[r].TiesNext, next >= 0 && r > 0 && rows[r].Score.F == rows[0].Score.F);
    }
    // While the game asks: the same rows, none marked.
    const std::vector<TOpenRow> asked = OpenTable(record, k, 0, 100, true);
    QCOMPARE(asked.size(), rows.size());
    for (size_t r = 0; r < asked.size(); ++r) {
        QCOMPARE(asked[r].Node, rows[r].Node);
        QVERIFY(!asked[r].Next && !asked[r].TiesNext);
    }
}

void TestSearchTrace::largeOpenListShowsThePartAroundTheNextEntry()
{
    RandomState = 3;
    TPlate plate;
    CreateRandomNodes(plate, 2000, 115);
    RunStateFrames(plate, 2);
    TSearchRecord record;
    record.Record(plate, TSearchRule::Dijkstra);
    const int32_t k = record.Expanded() / 2;
    const int32_t count = record.OpenCountAt(k);
    QVERIFY(count > 40);
    const std::vector<TOpenRow> top = OpenTable(record, k, 0, 20);
    QCOMPARE(int32_t(top.size()), 20);
    QVERIFY(top[0].Next);
    QCOMPARE(top[0].Node, record.NextAt(k));
    // Scrolled past the end: the last rows of the list, the first entry last.
    const std::vector<TOpenRow> bottom = OpenTable(record, k, count, 20);
    QCOMPARE(bottom.back().Place, count);
    QCOMPARE(bottom.back().Node, record.OpenAt(k)[0]);
}

void TestSearchTrace::framesEndTheTraceAndThePointerLeavesItStill_data()
{
    QTest::addColumn<bool>("window");
    QTest::newRow("in the window") << true;
    QTest::newRow("on the plate alone") << false;
}

void TestSearchTrace::framesEndTheTraceAndThePointerLeavesItStill()
{
    QFETCH(bool, window);
    std::ostringstream out;
    std::unique_ptr<TScriptFace> face;
    if (window)
        face = std::make_unique<TWindowFace>(out);
    else
        face = std::make_unique<TPlateFace>();
    const auto tracing = [&] {
        return window ? static_cast<TWindowFace&>(*face).Window().SearchView().Tracing()
                      : static_cast<TPlateFace&>(*face).View().Tracing();
    };
    ActOn(*face, {"text 30", "create", "idle 3", "pause", "trace 2", "move 10 10", "idle 2"}, out);
    QVERIFY(tracing());
    QVERIFY(face->Plate().Paused); // the move kept it paused, so no frame ran
    QCOMPARE(face->Plate().MouseX, 10);
    ActOn(*face, {"step"}, out);
    QVERIFY(!tracing());
    ActOn(*face, {"trace 1", "view plain"}, out);
    QVERIFY(!tracing());
    ActOn(*face, {"trace 1", "pause", "idle"}, out);
    QVERIFY(!tracing());
    ActOn(*face, {"pause", "trace 0", "trace off", "move 20 20"}, out);
    QVERIFY(!face->Plate().Paused); // without a trace a move resumes, as designed
    QCOMPARE(out.str(), std::string());
}

void TestSearchTrace::badSearchRuleAndTraceLines_data()
{
    QTest::addColumn<std::string>("line");
    QTest::addColumn<std::string>("reason");
    QTest::newRow("search knows three rules") << std::string("search astra") << std::string("unknown rule");
    QTest::newRow("search takes one rule") << std::string("search astar greedy") << std::string("too many words");
    QTest::newRow("rule needs a rule") << std::string("rule") << std::string("missing rule");
    QTest::newRow("rule knows three rules") << std::string("rule bfs") << std::string("unknown rule");
    QTest::newRow("trace needs a step") << std::string("trace") << std::string("missing number");
    QTest::newRow("trace takes no negative step") << std::string("trace -1") << std::string("negative step");
    QTest::newRow("trace takes a number or off") << std::string("trace on") << std::string("not a number");
    QTest::newRow("trace takes one step") << std::string("trace 1 2") << std::string("too many words");
}

void TestSearchTrace::badSearchRuleAndTraceLines()
{
    QFETCH(std::string, line);
    QFETCH(std::string, reason);
    for (const bool window : {true, false}) {
        const TRun run = Act(window, {"text 5", "create", line, "dump"});
        QCOMPARE(run.Out, "line 3: " + reason + ": " + line + "\n");
    }
}

void TestSearchTrace::windowTraceKeys()
{
    RandomState = 0;
    TMovePlate w;
    w.Edi_NrRed->setText(QStringLiteral("40"));
    w.Button_CreateClick(w.Button_Create);
    for (int i = 0; i < 10; ++i)
        w.ApplicationEvents1->Idle();
    QVERIFY(!w.Paused);
    TSearchRecord record;
    record.Record(w, TSearchRule::AStar);
    const int32_t last = record.Expanded();
    QVERIFY(last > 2);

    // The first trace key pauses the running plate, as Pause does.
    const auto step = [&] { return w.SearchView().TraceAsked(); };
    w.FormKeyDown(&w, Qt::Key_N);
    QVERIFY(w.Paused);
    QCOMPARE(w.Color(), clRed);
    QVERIFY(w.SearchViewOn());
    QCOMPARE(step(), 0);
    w.FormKeyDown(&w, Qt::Key_N);
    w.FormKeyDown(&w, Qt::Key_N);
    QCOMPARE(step(), 2);
    w.FormKeyDown(&w, Qt::Key_B);
    QCOMPARE(step(), 1);
    w.FormKeyDown(&w, Qt::Key_E);
    QCOMPARE(step(), last);
    w.FormKeyDown(&w, Qt::Key_N);
    QCOMPARE(step(), last);
    w.FormKeyDown(&w, Qt::Key_A);
    QCOMPARE(step(), 0);
    w.FormKeyDown(&w, Qt::Key_B);
    QCOMPARE(step(), 0);
    // r goes through the rules and back; the plate's own search stays A*.
    w.FormKeyDown(&w, Qt::Key_R);
    QCOMPARE(int(w.SearchView().Rule()), int(TSearchRule::Dijkstra));
    w.FormKeyDown(&w, Qt::Key_R);
    w.FormKeyDown(&w, Qt::Key_R);
    QCOMPARE(int(w.SearchView().Rule()), int(TSearchRule::AStar));
    w.FormKeyDown(&w, Qt::Key_Escape);
    QCOMPARE(step(), -1);
    QVERIFY(w.Paused);
    // F3 ends a trace with its frame.
    w.FormKeyDown(&w, Qt::Key_N);
    w.FormKeyDown(&w, Qt::Key_F3);
    QCOMPARE(step(), -1);
}

void TestSearchTrace::windowToolsFollowTheTrace()
{
    RandomState = 0;
    TMovePlate w;
    w.Edi_NrRed->setText(QStringLiteral("40"));
    w.Button_CreateClick(w.Button_Create);
    for (int i = 0; i < 10; ++i)
        w.ApplicationEvents1->Idle();
    w.FormKeyDown(&w, Qt::Key_O);
    QVERIFY(w.OpenListWindow && w.OpenListWindow->isVisible());
    QVERIFY(!w.OpenListWindow->isModal());
    for (int press = 0; press < 4; ++press) // the first shows step 0
        w.FormKeyDown(&w, Qt::Key_N);

    // The table holds the open list at the trace's step, the next entry on top.
    TSearchRecord record;
    record.Record(w, TSearchRule::AStar);
    QTableWidget* table = w.OpenListWindow->Table;
    QCOMPARE(table->rowCount(), record.OpenCountAt(3));
    const auto cell = [&](int r, int c) { return table->item(r, c)->text(); };
    QCOMPARE(cell(0, 1), QString::number(record.NextAt(3)));
    QCOMPARE(cell(0, 6), QStringLiteral("▶ nächster"));
    for (int r = 1; r < table->rowCount(); ++r)
        QCOMPARE(cell(r, 6) == QStringLiteral("= gleiches F"), cell(r, 4) == cell(0, 4));
    QVERIFY(w.OpenListWindow->Caption->text().startsWith(QStringLiteral("Schritt 3 von ")));

    // The comparison: one row a rule; choosing Dijkstra there moves the trace's rule.
    w.FormKeyDown(&w, Qt::Key_V);
    QVERIFY(w.CompareWindow && w.CompareWindow->isVisible());
    QCOMPARE(w.CompareWindow->Table->rowCount(), 3);
    TSearchRecord dijkstra;
    dijkstra.Record(w, TSearchRule::Dijkstra);
    QCOMPARE(w.CompareWindow->Table->item(1, 2)->text(), QString::number(dijkstra.Expanded()));
    emit w.CompareWindow->RuleBox->activated(1);
    QCOMPARE(int(w.SearchView().Rule()), int(TSearchRule::Dijkstra));
    QCOMPARE(table->item(0, 1)->text(), QString::number(dijkstra.NextAt(3)));
    QVERIFY(w.CompareWindow->Note->text().contains(QStringLiteral("kürzesten")));
    w.FormKeyDown(&w, Qt::Key_O);
    QVERIFY(!w.OpenListWindow->isVisible());
}

QTEST_MAIN(TestSearchTrace)
#include "test_searchtrace.moc"
