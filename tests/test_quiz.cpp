// The prediction game against the recorded search: right and wrong guesses
// with their explanations, a tie that names the sort, a guess on empty space
// or an empty plate, a used-up search moving on to the next frame, what the
// game leaves alone (rule, trace) and what starts it anew, the view keeping
// the answer to itself, the bad lines, and the window's key and click.
#include "../facsSteer/moveplate.h"
#include "../facsSteer/quiz.h"
#include "../facsSteer/searchrecord.h"
#include "replay.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::string)

namespace {

using TLines = std::vector<std::string>;

// A small lattice, 10 pixels apart at attach 12: each node meets the ones
// beside it across and down, and nothing moves once joined.
//     0 (100,100)  1 (110,100)  2 (120,100)  3 (130,100)
//     4 (100,110)  5 (110,110)  6 (120,110)  7 (130,110)
//     8 (100,120)  9 (110,120)
// Start 0, goal 7: A* expands 0, 1, 2, 4, 3 and puts 7 on the list.
const TLines Lattice = {"attach 12",       "up middle 100 100", "up middle 110 100", "up middle 120 100",
                        "up middle 130 100", "up middle 100 110", "up middle 110 110", "up middle 120 110",
                        "up middle 130 110", "up middle 100 120", "up middle 110 120", "idle",
                        "up left 100 100", "up right 130 110", "idle"};

// The tie of the golden search_ties: S (100,100), P (110,105), Q (110,95),
// T (120,100). After S, P and Q wait with G 11, H 11, F 22; the sort puts
// P last, so P is taken, and that step puts T on the list: two expansions.
const TLines Tie = {"attach 12", "up middle 100 100", "up middle 110 105", "up middle 110 95", "up middle 120 100",
                    "idle", "up left 100 100", "up right 120 100", "idle"};

TLines Joined(TLines a, const TLines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::unique_ptr<TScriptFace> MakeFace(bool window, std::ostream& out)
{
    if (window)
        return std::make_unique<TWindowFace>(out);
    return std::make_unique<TPlateFace>();
}

// Runs lines on a fresh face; the output, and the face to look at after.
struct TRun {
    std::ostringstream Out;
    std::unique_ptr<TScriptFace> Face;
};

std::unique_ptr<TRun> Act(bool window, const TLines& lines)
{
    auto run = std::make_unique<TRun>();
    run->Face = MakeFace(window, run->Out);
    TScriptRunner runner(*run->Face, run->Out, run->Out);
    for (size_t i = 0; i < lines.size(); ++i)
        if (!runner.RunLine(lines[i], int(i + 1)))
            break;
    return run;
}

int32_t PixelsOf(const TBitmap* picture, TColor color)
{
    int32_t count = 0;
    for (int32_t i = 0; picture && i < picture->Width() * picture->Height(); ++i)
        count += (picture->Bits()[i] & 0xFFFFFF) == color ? 1 : 0;
    return count;
}

} // namespace

class TestQuiz : public QObject {
    Q_OBJECT

private slots:
    void guessIsCheckedAgainstTheRecordedSearch_data();
    void guessIsCheckedAgainstTheRecordedSearch();
    void whatMovesKAndTheScore_data();
    void whatMovesKAndTheScore();
    void usedUpSearchRunsTheNextFrame();
    void viewKeepsTheAnswerToItself();
    void whatWasSaidFollowsTheLanguage_data();
    void whatWasSaidFollowsTheLanguage();
    void badGameLines_data();
    void badGameLines();
    void windowKeyAndClick();
};

void TestQuiz::guessIsCheckedAgainstTheRecordedSearch_data()
{
    QTest::addColumn<TLines>("lines");
    QTest::addColumn<std::string>("line");  // what the runner prints for the last guess
    QTest::addColumn<std::string>("said");  // what the game says then
    QTest::addColumn<std::string>("score");

    const TLines on = {"quiz on"};
    QTest::newRow("a right guess")
        << Joined(Joined(Lattice, on), {"guess 111 101"}) << std::string("guess node=1 next=1 right=1 score=1/1")
        << std::string("Richtig! Knoten 1 kommt als nächster: F = 32, das kleinste F auf der offenen Liste.")
        << std::string("1 von 1 richtig");
    QTest::newRow("a wrong guess compares both F")
        << Joined(Joined(Lattice, on), {"guess 100 110"}) << std::string("guess node=4 next=1 right=0 score=0/1")
        << std::string("Nicht ganz: als nächster kommt Knoten 1 (F = 32), dein Knoten 4 hat F = 40.")
        << std::string("0 von 1 richtig");
    QTest::newRow("a node already expanded")
        << Joined(Joined(Lattice, on), {"guess 111 101", "guess 100 100"})
        << std::string("guess node=0 next=2 right=0 score=1/2")
        << std::string("Nicht ganz: dein Knoten 0 ist schon expandiert (weißes Quadrat). Als nächster kommt Knoten 2 "
                       "(F = 34).")
        << std::string("1 von 2 richtig");
    QTest::newRow("a node not reached yet")
        << Joined(Joined(Lattice, on), {"guess 110 120"}) << std::string("guess node=9 next=1 right=0 score=0/1")
        << std::string("Nicht ganz: dein Knoten 9 steht noch nicht auf der offenen Liste. Als nächster kommt Knoten 1 "
                       "(F = 32).")
        << std::string("0 von 1 richtig");
    QTest::newRow("empty space on the plate picks the nearest node, as a click does")
        << Joined(Joined(Lattice, on), {"guess 400 300"}) << std::string("guess node=7 next=1 right=0 score=0/1")
        << std::string("Nicht ganz: dein Knoten 7 steht noch nicht auf der offenen Liste. Als nächster kommt Knoten 1 "
                       "(F = 32).")
        << std::string("0 von 1 richtig");
    QTest::newRow("no node within reach counts as wrong")
        << Joined(Joined(Lattice, on), {"guess 30000 30000"}) << std::string("guess node=- next=1 right=0 score=0/1")
        << std::string("Da ist kein Knoten. Als nächster kommt Knoten 1 (F = 32).") << std::string("0 von 1 richtig");
    QTest::newRow("the tie's loser hears that the sort decides")
        << Joined(Joined(Tie, on), {"guess 110 95"}) << std::string("guess node=2 next=1 right=0 score=0/1")
        << std::string("Knapp daneben: als nächster kommt Knoten 1. Dein Knoten 2 hat dasselbe F = 22; bei gleichem F "
                       "entscheidet die Sortierung der offenen Liste. Diese Suche ist zu Ende. Ein Bild weiter: das "
                       "Spiel geht mit der neuen Suche weiter.")
        << std::string("0 von 1 richtig");
    QTest::newRow("the tie's winner hears it too")
        << Joined(Joined(Tie, on), {"guess 110 105"}) << std::string("guess node=1 next=1 right=1 score=1/1")
        << std::string("Richtig! Knoten 1 kommt als nächster: F = 22. Andere Knoten haben dasselbe F; unter ihnen "
                       "entscheidet die Sortierung der offenen Liste. Diese Suche ist zu Ende. Ein Bild weiter: das "
                       "Spiel geht mit der neuen Suche weiter.")
        << std::string("1 von 1 richtig");
    QTest::newRow("Dijkstra orders by G alone, and ties there")
        << Joined(Joined(Lattice, {"rule dijkstra", "quiz on"}), {"guess 100 110"})
        << std::string("guess node=4 next=1 right=0 score=0/1")
        << std::string("Knapp daneben: als nächster kommt Knoten 1. Dein Knoten 4 hat dasselbe F = 10; bei gleichem F "
                       "entscheidet die Sortierung der offenen Liste.")
        << std::string("0 von 1 richtig");
    QTest::newRow("no start or goal: nothing to guess, nothing counted")
        << TLines{"attach 12", "up middle 100 100", "up middle 110 100", "quiz on", "guess 100 100"}
        << std::string("guess node=0 next=- right=0 score=0/0")
        << std::string("Keine Suche: Start oder Ziel fehlt. Ein Bild weiter: das Spiel geht mit der neuen Suche weiter.")
        << std::string("0 von 0 richtig");
    QTest::newRow("an empty plate") << TLines{"quiz on", "guess 10 10"}
                                    << std::string("guess node=- next=- right=0 score=0/0")
                                    << std::string("Keine Suche: Start oder Ziel fehlt. Ein Bild weiter: das Spiel geht "
                                                   "mit der neuen Suche weiter.")
                                    << std::string("0 von 0 richtig");
}

void TestQuiz::guessIsCheckedAgainstTheRecordedSearch()
{
    QFETCH(TLines, lines);
    QFETCH(std::string, line);
    QFETCH(std::string, said);
    QFETCH(std::string, score);
    for (const bool window : {false, true}) {
        const auto run = Act(window, lines);
        const std::string out = run->Out.str();
        QVERIFY2(out.size() > line.size(), out.c_str());
        QCOMPARE(QString::fromStdString(out.substr(out.rfind("guess "))), QString::fromStdString(line + "\n"));
        QCOMPARE(QString::fromStdString(run->Face->Quiz().Said()), QString::fromStdString(said));
        QCOMPARE(QString::fromStdString(run->Face->Quiz().Score()), QString::fromStdString(score));
    }
}

void TestQuiz::whatMovesKAndTheScore_data()
{
    QTest::addColumn<TLines>("after"); // lines after quiz on and two guesses (K 3, score 1 of 2)
    QTest::addColumn<int32_t>("k");
    QTest::addColumn<int32_t>("guesses");
    QTest::addColumn<bool>("paused");

    QTest::newRow("nothing more") << TLines{} << 3 << 2 << true;
    QTest::newRow("the one-frame key: a new search from its start") << TLines{"step"} << 1 << 2 << true;
    QTest::newRow("idle on the paused plate runs no frame") << TLines{"idle 3"} << 3 << 2 << true;
    QTest::newRow("idle after Pause resumes the plate") << TLines{"pause", "idle"} << 1 << 2 << false;
    QTest::newRow("another rule") << TLines{"rule greedy"} << 3 << 2 << true;
    QTest::newRow("the view's own trace") << TLines{"trace 0", "trace off"} << 3 << 2 << true;
    QTest::newRow("the pointer leaves the plate still") << TLines{"trace off", "move 5 5"} << 3 << 2 << true;
    QTest::newRow("quiz on again starts afresh") << TLines{"quiz on"} << 1 << 0 << true;
    QTest::newRow("quiz off keeps the figures") << TLines{"quiz off"} << 3 << 2 << true;
}

void TestQuiz::whatMovesKAndTheScore()
{
    QFETCH(TLines, after);
    QFETCH(int32_t, k);
    QFETCH(int32_t, guesses);
    QFETCH(bool, paused);
    const TLines lines = Joined(Joined(Lattice, {"quiz on", "guess 110 100", "guess 100 110"}), after);
    for (const bool window : {false, true}) {
        const auto run = Act(window, lines);
        QCOMPARE(run->Face->Quiz().Step(), k);
        QCOMPARE(run->Face->Quiz().Guesses(), guesses);
        QCOMPARE(run->Face->Plate().Paused, paused);
    }
}

void TestQuiz::usedUpSearchRunsTheNextFrame()
{
    // A* expands five nodes: K goes 1, 2, 3, 4, and the fourth guess uses the
    // search up. One frame runs then: its search is the plate's own, fresh.
    TLines lines = Joined(Lattice, {"quiz on", "up left 100 100", "guess 110 100", "guess 120 100", "guess 100 110"});
    for (const bool window : {false, true}) {
        const auto before = Act(window, lines);
        QCOMPARE(before->Face->Quiz().Step(), 4);
        QVERIFY(!before->Face->Plate().SearchFresh); // the new start came after the last frame

        const auto after = Act(window, Joined(lines, {"guess 130 100"}));
        const TScriptFace& face = *after->Face;
        QVERIFY(after->Out.str().find("guess node=3 next=3 right=1 score=4/4\n") != std::string::npos);
        QVERIFY(face.Plate().SearchFresh);
        QVERIFY(face.Plate().Paused); // run as the one-frame key runs it
        QCOMPARE(face.Quiz().Step(), 1);
        QVERIFY(face.Quiz().Said().find("Diese Suche ist zu Ende.") != std::string::npos);
        // The game goes on with the new frame's search.
        const auto next = Act(window, Joined(lines, {"guess 130 100", "guess 110 100"}));
        QVERIFY(next->Out.str().find("guess node=1 next=1 right=1 score=5/5\n") != std::string::npos);
    }
}

void TestQuiz::viewKeepsTheAnswerToItself()
{
    // The same trace with and without the game: only the game hides the ring
    // of the node taken next, and its figures ask instead of naming it.
    const auto game = Act(false, Joined(Lattice, {"quiz on", "guess 110 100"}));
    const auto trace = Act(false, Joined(Lattice, {"pause", "trace 2"}));
    QCOMPARE(PixelsOf(game->Face->ShownPicture(), TSearchViewLook::NextColor), 0);
    QVERIFY(PixelsOf(trace->Face->ShownPicture(), TSearchViewLook::NextColor) > 0);

    TSearchRecord record;
    record.Record(game->Face->Plate(), TSearchRule::AStar);
    QCOMPARE(SearchFigures(record, 2, true, QuizText("ask")), std::string("Schritt 2 von 5 · offen 3 · wer kommt als nächster?"));
    QVERIFY(SearchFigures(record, 2, true).find("nächster: Knoten 2") != std::string::npos);

    // After the game the trace tells again.
    const auto ended = Act(false, Joined(Lattice, {"quiz on", "guess 110 100", "quiz off"}));
    QVERIFY(PixelsOf(ended->Face->ShownPicture(), TSearchViewLook::NextColor) > 0);
    QCOMPARE(ended->Face->Quiz().Said(), std::string("Spiel beendet: 1 von 1 richtig."));
}

void TestQuiz::whatWasSaidFollowsTheLanguage_data()
{
    QTest::addColumn<TLines>("game"); // after the lattice
    QTest::addColumn<std::string>("said"); // its start in English
    QTest::newRow("how to play") << TLines{"quiz on"} << std::string("Which node");
    QTest::newRow("an answer") << TLines{"quiz on", "guess 110 100"} << std::string("Right! Node 1 comes next");
    QTest::newRow("the search used up")
        << TLines{"quiz on", "guess 110 100", "guess 120 100", "guess 100 110", "guess 130 100"}
        << std::string("Right! Node 3");
    QTest::newRow("the end") << TLines{"quiz on", "guess 110 100", "quiz off"} << std::string("Game over");
}

void TestQuiz::whatWasSaidFollowsTheLanguage()
{
    // The language switched after the game said something is the language
    // switched before: the same words, the same picture (the figures ask in it).
    QFETCH(TLines, game);
    QFETCH(std::string, said);
    for (const bool window : {false, true}) {
        const auto after = Act(window, Joined(Joined(Lattice, game), {"lang en"}));
        const auto before = Act(window, Joined(Joined(Lattice, {"lang en"}), game));
        const std::string text = after->Face->Quiz().Said();
        QVERIFY2(text.rfind(said, 0) == 0, text.c_str());
        QCOMPARE(text, before->Face->Quiz().Said());
        QCOMPARE(after->Face->Quiz().Score(), before->Face->Quiz().Score());
        const TBitmap* shown = after->Face->ShownPicture();
        const TBitmap* expected = before->Face->ShownPicture();
        QVERIFY(shown && expected);
        QVERIFY(std::equal(shown->Bits(), shown->Bits() + size_t(shown->Width()) * shown->Height(), expected->Bits()));
        SetLanguage("de");
    }
}

void TestQuiz::badGameLines_data()
{
    QTest::addColumn<TLines>("lines");
    QTest::addColumn<std::string>("err");

    QTest::newRow("a guess outside the game") << TLines{"guess 10 10"}
                                              << std::string("line 1: no game: guess needs quiz on: guess 10 10\n");
    QTest::newRow("a guess after the game") << TLines{"quiz on", "quiz off", "guess 10 10"}
                                            << std::string("line 3: no game: guess needs quiz on: guess 10 10\n");
    QTest::newRow("quiz alone") << TLines{"quiz"} << std::string("line 1: missing quiz: quiz\n");
    QTest::newRow("quiz with another word") << TLines{"quiz start"} << std::string("line 1: unknown quiz: quiz start\n");
    QTest::newRow("quiz on with more") << TLines{"quiz on 2"} << std::string("line 1: too many words: quiz on 2\n");
    QTest::newRow("a guess without y") << TLines{"quiz on", "guess 10"} << std::string("line 2: missing number: guess 10\n");
    QTest::newRow("a guess with a word") << TLines{"quiz on", "guess 10 y"}
                                         << std::string("line 2: not a number: guess 10 y\n");
}

void TestQuiz::badGameLines()
{
    QFETCH(TLines, lines);
    QFETCH(std::string, err);
    for (const bool window : {false, true}) {
        std::ostringstream out, errors;
        const auto face = MakeFace(window, out);
        TScriptRunner runner(*face, out, errors);
        for (size_t i = 0; i < lines.size(); ++i)
            if (!runner.RunLine(lines[i], int(i + 1)))
                break;
        QCOMPARE(errors.str(), err);
        QCOMPARE(out.str(), std::string());
    }
}

void TestQuiz::windowKeyAndClick()
{
    std::ostringstream out;
    TWindowFace face(out);
    TScriptRunner runner(face, out, out);
    for (size_t i = 0; i < Lattice.size(); ++i)
        QVERIFY(runner.RunLine(Lattice[i], int(i + 1)));
    TMovePlate& w = face.Window();
    w.show();
    QVERIFY(!w.Paused);

    // q starts the game: paused, red as by Pause, the box beside the window.
    w.FormKeyDown(&w, Qt::Key_Q);
    QVERIFY(w.Quiz().On());
    QVERIFY(w.Paused);
    QCOMPARE(w.Color(), clRed);
    QVERIFY(w.QuizWindow && w.QuizWindow->isVisible());
    QCOMPARE(w.QuizWindow->Said->text().toStdString(), std::string(QuizText("how")));

    // The open list's table keeps the answer to itself too: no row marked as
    // the one taken next, nor as tying with it, none in bold.
    const auto marks = [&w] {
        QTableWidget* table = w.OpenListWindow->Table;
        QStringList found;
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (!table->item(r, 6)->text().isEmpty() || table->item(r, c)->font().bold())
                    found << QStringLiteral("%1:%2").arg(r).arg(table->item(r, 6)->text());
        return found;
    };
    w.FormKeyDown(&w, Qt::Key_O);
    QVERIFY(w.OpenListWindow->Table->rowCount() > 1);
    QCOMPARE(marks(), QStringList());

    // A left click is a guess, not a new start; the right button keeps its meaning.
    const TBaseShape* start = w.StartNode;
    w.ImagePaint->OnMouseUp(w.ImagePaint, TMouseButton::mbLeft, 0, 110, 100);
    QCOMPARE(w.StartNode, start);
    QCOMPARE(w.Quiz().Guesses(), 1);
    QVERIFY(w.QuizWindow->Said->text().startsWith(QStringLiteral("Richtig! Knoten 1")));
    QCOMPARE(w.QuizWindow->Score->text(), QStringLiteral("1 von 1 richtig"));
    w.ImagePaint->OnMouseUp(w.ImagePaint, TMouseButton::mbRight, 0, 130, 100);
    QCOMPARE(w.GoalNode, w.Nodes[3]);
    QCOMPARE(w.Quiz().Guesses(), 1);

    // q ends it; the box keeps the final score and offers a new game.
    w.FormKeyDown(&w, Qt::Key_Q);
    QVERIFY(!w.Quiz().On());
    QCOMPARE(w.QuizWindow->Said->text(), QStringLiteral("Spiel beendet: 1 von 1 richtig."));
    QCOMPARE(w.OpenListWindow->Table->item(0, 6)->text(), QStringLiteral("▶ nächster"));
    QVERIFY(!w.QuizWindow->End->isEnabled());
    w.ImagePaint->OnMouseUp(w.ImagePaint, TMouseButton::mbLeft, 0, 110, 100);
    QCOMPARE(w.StartNode, w.Nodes[1]);
    w.QuizWindow->Restart->click();
    QVERIFY(w.Quiz().On());
    QCOMPARE(w.Quiz().Guesses(), 0);

    // s at the keyboard's cursor guesses as the left button does; the start stays.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.ImagePaint->setFocus();
    QVERIFY(w.Cursor().Shown());
    start = w.StartNode;
    QTest::keyClick(w.ImagePaint, Qt::Key_S);
    QCOMPARE(w.StartNode, start);
    QCOMPARE(w.Quiz().Guesses(), 1);
    w.QuizWindow->End->click();
    QVERIFY(!w.Quiz().On());
}

QTEST_MAIN(TestQuiz)
#include "test_quiz.moc"
