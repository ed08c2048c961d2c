// The headless driver: which script lines it takes and which it refuses, what
// a refused line leaves behind, the messages of refused counts, the scroll bars
// as the driver moves them, snapshots, and the program's exit statuses.
#include "../platform/rtl.h"
#include "replay.h"
#include "support/scenes.h"
#include "support/through_faces.h"

#include "../facsSteer/moveplate.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Drives the replay code in three ways: whole scripts through RunReplay with string streams,
// single lines through a TReplaySession whose plate can be inspected, and the built program as a
// separate process. Most checks read values back out of the printed dump with Field, so they
// depend on its key=value form. The last two tests send one script both through the window and
// through the plate alone and demand identical output, with random scripts and with odd count
// texts. The macro lets std::string travel through Qt's test tables.
Q_DECLARE_METATYPE(std::string)

namespace {

// Replay fills this by position, so the order of the fields matters: Out and Err have the same
// type, and swapping them would still compile.
struct TRun {
    int Status;
    std::string Out;
    std::string Err;
};

TRun Replay(const std::string& script, bool profile = false)
{
    std::istringstream in(script);
    std::ostringstream out, err;
    TReplayOptions options;
    options.Profile = profile;
    // RunReplay has to finish before the streams are read, hence the status in a variable of its
    // own.
    const int status = RunReplay(in, out, err, options);
    return {status, out.str(), err.str()};
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    // Moves on by one character after a find, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The value of `key=` in the first line of the dump that starts with `line`.
std::string Field(const std::string& dump, const std::string& line, const std::string& key)
{
    const size_t start = dump.find(line);
    // A missing line or key comes back as a text in angle brackets. The comparison in the test
    // then fails and its report says what was missing.
    if (start == std::string::npos)
        return "<no " + line + " line>";
    const size_t end = dump.find('\n', start);
    const std::string text = dump.substr(start, end - start);
    // The blank in front keeps a short key from matching the tail of a longer one: " x=" is not
    // found in " max=3".
    const size_t at = text.find(" " + key + "=");
    if (at == std::string::npos)
        return "<no " + key + ">";
    // Skips the blank, the key and the equals sign. In "plate nodes=2 sign=1" the key nodes is
    // found at 5, so the value starts at 12 and ends at the next blank, giving "2". Quotation
    // marks around a value are returned with it.
    const size_t from = at + key.size() + 2;
    return text.substr(from, text.find(' ', from) - from);
}

// Where two outputs part: the line (or, in a long line, the bytes just before
// the difference) and what follows, both ways, cut to a readable length.
QByteArray FirstDifference(const std::string& window, const std::string& plate)
{
    size_t at = 0;
    // Stops at the first unequal byte, or at the end of the shorter output when one is the
    // beginning of the other.
    while (at < window.size() && at < plate.size() && window[at] == plate[at])
        ++at;
    // Searching from the byte before the difference means that, if the difference is a line feed
    // itself, the line it ends is shown. For "a\nbcd" and "a\nbxd" the difference is at 3, the
    // line feed at 1, and the text is shown from 2.
    const size_t line = window.rfind('\n', at == 0 ? 0 : at - 1);
    size_t from = line == std::string::npos || at == 0 ? 0 : line + 1;
    // For a difference at byte 500 in a line that starts at 100, the text is shown from byte 440.
    from = std::max(from, at > 60 ? at - 60 : 0); // a long line from shortly before the difference
    const auto shown = [from](const std::string& text) {
        const std::string rest = text.substr(std::min(from, text.size()), 160);
        // Bytes outside letters, digits and the listed signs appear as percent codes, so line
        // feeds, control characters and bad bytes stay visible in the one-line report.
        return QByteArray(rest.data(), qsizetype(rest.size())).toPercentEncoding(" =,'@#.-");
    };
    return "byte " + QByteArray::number(qulonglong(at)) + "\nwindow: " + shown(window) + "\nplate:  " + shown(plate);
}

// Count-box texts: mostly numbers, sometimes the odd things a user or a file
// may put there, and now and then a text longer than the box keeps, cut
// amid multi-byte characters and bad bytes.
std::string RandomCountText(std::mt19937& random)
{
    // The NUL piece needs its length given, since a plain literal would end there and be empty. No
    // piece holds a line feed, which would break the text into two script lines.
    static const std::vector<std::string> pieces = {
        "7", "12", "0", "40", " ", "+", "-", "$1A", "0x0C", "abc", "grüß", "٣", "\xFF", "\xC3", "\xE2\x82",
        "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", std::string("\0", 1), "\t", "\r", "\x7F",
        "\xF0\x9F\x98\x80", "20000", "99999999999"};
    // A plain remainder, because the numbers of std::mt19937 are laid down by the standard while
    // the results of its distributions may differ between libraries.
    const auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
    // Two texts in three are plain counts from 0 to 40, so that the scripts get plates with nodes
    // to work on.
    if (pick(3) > 0)
        return std::to_string(pick(41));
    std::string text;
    // One in six of the odd texts starts with 32760 to 32769 digits, so the pieces added next fall
    // just before, across or just after the length at which the box cuts.
    if (pick(6) == 0)
        text.assign(32760 + pick(10), pick(2) == 0 ? '0' : '1');
    for (uint32_t k = 1 + pick(3); k > 0; --k)
        text += pieces[pick(uint32_t(pieces.size()))];
    // The subtraction cannot go below zero: at most 32769 digits and three pieces of up to 11
    // bytes make 32802. The filling puts the end of the text far beyond the limit.
    if (text.size() > 32000 && pick(2) == 0)
        text.append(40000 - text.size(), '5');
    return text;
}

TScript RandomScript(std::mt19937& random)
{
    // Both ends are included: pick(0, 17) has 18 results, the number the switch below is laid out
    // for.
    const auto pick = [&](int32_t lo, int32_t hi) { return lo + int32_t(random() % uint32_t(hi - lo + 1)); };
    // The ranges reach beyond the image of 770 by 451 on all four sides, so moves and releases
    // outside it are tried as well.
    const auto at = [&] { return std::to_string(pick(-40, 810)) + " " + std::to_string(pick(-40, 490)); };
    TScript script;
    bool game = false; // a guess outside the prediction game would end the script
    for (int line = pick(10, 40); line > 0; --line) {
        // Words with two case labels come up twice as often. The results 16 and 17 have no label
        // of their own and give a dump, so states in the middle of a script are compared too.
        switch (pick(0, 17)) {
        case 0: case 1: script.push_back("text " + RandomCountText(random)); break;
        case 2: case 3: script.push_back("create"); break;
        case 4: script.push_back("delete"); break;
        case 5: script.push_back("pause"); break;
        case 6: script.push_back("toggle"); break;
        case 7: script.push_back("move " + at()); break;
        case 8: {
            static const char* const buttons[] = {"left", "right", "middle"};
            script.push_back(std::string("up ") + buttons[pick(0, 2)] + " " + at());
            break;
        }
        // This range and the two below run past the ends of the scroll bars, which
        // scrollBarsClampIntoTheirRange shows to be 0 to 200, 5 to 200 and 1 to 50.
        case 9: script.push_back("radius " + std::to_string(pick(-5, 210))); break;
        case 10: script.push_back("attach " + std::to_string(pick(0, 210))); break;
        case 11: script.push_back("repel " + std::to_string(pick(-2, 55))); break;
        case 12: case 13: script.push_back(pick(0, 3) == 0 ? std::string("idle") : "idle " + std::to_string(pick(0, 4))); break;
        // The assignment inside the condition is meant: it remembers the mode for the guess case
        // below. Three times in four the game is switched on.
        case 14: script.push_back((game = pick(0, 3) > 0) ? "quiz on" : "quiz off"); break;
        case 15: script.push_back(game ? "guess " + at() : std::string("dump")); break;
        default: script.push_back("dump"); break;
        }
    }
    // Makes the final state part of the output, whatever the last random line was.
    script.push_back("dump");
    return script;
}

// The process belongs to the parent object, which deletes it. start() returns at once, so the
// caller must wait for the process before it reads an exit code or expects complete output.
QProcess* StartProgram(QObject* parent, const QStringList& arguments)
{
    auto* process = new QProcess(parent);
    process->start(QStringLiteral(PLATE_REPLAY_PATH), arguments);
    return process;
}

} // namespace

// Qt Test pairs a slot with the _data slot of the same name and runs it once for each row.
// In-process tests share the global RandomState, and the ones that look at random draws depend on
// what a new session sets up.
class TestReplay : public QObject {
    Q_OBJECT

private slots:
    void badLineStopsTheScript_data();
    void badLineStopsTheScript();
    void acceptedLines_data();
    void acceptedLines();
    void textIsTakenVerbatim_data();
    void textIsTakenVerbatim();
    void refusedCountIsAMessageAndTheScriptGoesOn();
    void idleRunsFramesOnlyWhileRunning_data();
    void idleRunsFramesOnlyWhileRunning();
    void attachBarAtItsPositionDrawsNothing();
    void scrollBarsClampIntoTheirRange();
    void sessionsStartAfresh();
    void snapshotSavesThePlateImage();
    void snapshotThatCannotBeWrittenStopsTheScript();
    void programExitStatus_data();
    void programExitStatus();
    void programReadsStandardInputAndPrintsTheProfile();
    void programAnswersHelpAndVersion_data();
    void programAnswersHelpAndVersion();
    void outputThatCannotBeWrittenFailsTheRun_data();
    void outputThatCannotBeWrittenFailsTheRun();
    void plateAlonePrintsWhatTheWindowPrints();
    void countBoxKeepsWhatTheWindowsBoxKeeps_data();
    void countBoxKeepsWhatTheWindowsBoxKeeps();
};

void TestReplay::badLineStopsTheScript_data()
{
    QTest::addColumn<std::string>("line");
    QTest::addColumn<std::string>("reason");
    // Needed where the message differs from the line, because of unprintable bytes or great
    // length.
    QTest::addColumn<std::string>("shown"); // how the message shows the line; empty: as it is

    QTest::newRow("an unknown word is refused") << std::string("jump") << std::string("unknown word") << std::string();
    QTest::newRow("words are case sensitive") << std::string("DUMP") << std::string("unknown word") << std::string();
    QTest::newRow("a word glued to text is no text") << std::string("text5") << std::string("unknown word") << std::string();
    QTest::newRow("a missing number is refused") << std::string("move 5") << std::string("missing number") << std::string();
    QTest::newRow("an extra number is refused") << std::string("move 5 6 7") << std::string("too many words") << std::string();
    QTest::newRow("a word after dump is refused") << std::string("dump now") << std::string("too many words") << std::string();
    QTest::newRow("letters after digits are no number") << std::string("radius 5x") << std::string("not a number") << std::string();
    QTest::newRow("hexadecimal is no script number") << std::string("radius 0x10") << std::string("not a number") << std::string();
    QTest::newRow("a sign alone is no number") << std::string("idle +") << std::string("not a number") << std::string();
    QTest::newRow("two signs are no number") << std::string("idle --3") << std::string("not a number") << std::string();
    // The largest 32-bit number is 2147483647, so this is the first one refused; acceptedLines has
    // the last one taken.
    QTest::newRow("a number above 32 bits is refused")
        << std::string("radius 2147483648") << std::string("number out of range") << std::string();
    QTest::newRow("a number below 32 bits is refused")
        << std::string("radius -2147483649") << std::string("number out of range") << std::string();
    QTest::newRow("a huge number is refused")
        << std::string("attach 99999999999999999999999") << std::string("number out of range") << std::string();
    QTest::newRow("an unknown button is refused") << std::string("up center 1 2") << std::string("unknown button") << std::string();
    QTest::newRow("a button without a position is refused") << std::string("up left") << std::string("missing number") << std::string();
    QTest::newRow("up without a button is refused") << std::string("up") << std::string("missing button") << std::string();
    QTest::newRow("a negative frame count is refused") << std::string("idle -1") << std::string("negative count") << std::string();
    QTest::newRow("tempo without a tempo is refused") << std::string("tempo") << std::string("missing tempo") << std::string();
    QTest::newRow("a tempo of 0 frames is refused") << std::string("tempo 0") << std::string("tempo out of range") << std::string();
    QTest::newRow("a tempo above 60 frames is refused") << std::string("tempo 61") << std::string("tempo out of range") << std::string();
    QTest::newRow("tempo takes max or a number") << std::string("tempo fast") << std::string("not a number") << std::string();
    QTest::newRow("snapshot without a file is refused") << std::string("snapshot") << std::string("missing file name") << std::string();
    QTest::newRow("a tab is no blank, and shown")
        << std::string("idle\t2") << std::string("unknown word") << std::string("idle\\x092");
    // One carriage return is removed as part of the line ending. The other stays attached to the
    // 2, which is then no number, and the message shows it as \x0d.
    QTest::newRow("a second carriage return stays in the line")
        << std::string("idle 2\r\r") << std::string("not a number") << std::string("idle 2\\x0d");
    // The length 5 is given because the literal would otherwise end at the NUL byte.
    QTest::newRow("a NUL byte inside a word is refused, and shown")
        << std::string("id\0le", 5) << std::string("unknown word") << std::string("id\\x00le");
    QTest::newRow("binary garbage is refused, and shown byte by byte")
        << std::string("\xff\xfe\x01\x80") << std::string("unknown word") << std::string("\\xff\\xfe\\x01\\x80");
    // The shown line comes to 200 characters: 182 of the word and 18 for the dots and the length.
    QTest::newRow("a very long word is refused, and shown cut with its length")
        << std::string(200000, 'x') << std::string("unknown word") << std::string(182, 'x') + "... (200000 bytes)";
}

void TestReplay::badLineStopsTheScript()
{
    QFETCH(std::string, line);
    QFETCH(std::string, reason);
    QFETCH(std::string, shown);

    // The bad line stands third, since the comment line counts. The dump before it and the create
    // and dump behind it show where the script stopped.
    const TRun run = Replay("dump\n# a comment\n" + line + "\ncreate\ndump\n");

    QCOMPARE(run.Status, int(ReplayBadScript));
    // The line number and the line itself name the culprit, without the carriage return that ends a line.
    if (shown.empty())
        shown = line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
    QCOMPARE(run.Err, "line 3: " + reason + ": " + shown + "\n");
    // What came before ran; nothing after it did.
    QCOMPARE(Count(run.Out, "plate nodes="), 1);
    QCOMPARE(Field(run.Out, "plate", "nodes"), std::string("0"));
}

void TestReplay::acceptedLines_data()
{
    QTest::addColumn<std::string>("script");
    // Key and value name one field of the plate line in the dump, which tells whether the script's
    // words had their effect and not merely that they passed.
    QTest::addColumn<std::string>("key");
    QTest::addColumn<std::string>("value");

    QTest::newRow("a plus sign is read") << std::string("radius +25\ndump\n") << std::string("radius")
                                         << std::string("25");
    QTest::newRow("signs on both coordinates are read")
        << std::string("move -3 +4\ndump\n") << std::string("mouse") << std::string("-3,4");
    QTest::newRow("the ends of the 32-bit range are numbers")
        << std::string("move -2147483648 2147483647\ndump\n") << std::string("mouse")
        << std::string("-2147483648,2147483647");
    // Gives 10, where a reader that takes a leading zero for octal would give 8.
    QTest::newRow("leading zeros are decimal") << std::string("radius 010\ndump\n") << std::string("radius")
                                               << std::string("10");
    // A carriage return left on the first line would make "7\r" no number and stop the script.
    QTest::newRow("lines may end with CR LF")
        << std::string("radius 7\r\nmove 1 2\r\ndump\r\n") << std::string("radius") << std::string("7");
    QTest::newRow("blanks before, between and after words are one separator")
        << std::string("   move   3    4   \ndump\n") << std::string("mouse") << std::string("3,4");
    // Had the commented move been run, it would have been overwritten by the next one; the row
    // shows that the line is not refused.
    QTest::newRow("a comment may follow blanks")
        << std::string("   # move 9 9\nmove 1 1\ndump\n") << std::string("mouse") << std::string("1,1");
    QTest::newRow("blank and empty lines are skipped")
        << std::string("\n   \n\r\nmove 5 6\n\ndump\n") << std::string("mouse") << std::string("5,6");
    QTest::newRow("the last line needs no line feed")
        << std::string("move 5 6\ndump") << std::string("mouse") << std::string("5,6");
    QTest::newRow("every button releases over the image")
        << std::string("up middle 10 10\nup middle 50 50\nup left 11 11\nup right 49 49\ndump\n")
        << std::string("start") << std::string("0");
    QTest::newRow("toggle flips pushing to pulling") << std::string("toggle\ndump\n") << std::string("sign")
                                                     << std::string("-1");
    QTest::newRow("pause makes the window red") << std::string("pause\ndump\n") << std::string("background")
                                                << std::string("red");
    QTest::newRow("delete on an empty plate writes the count")
        << std::string("delete\ndump\n") << std::string("nodes") << std::string("0");
}

void TestReplay::acceptedLines()
{
    QFETCH(std::string, script);
    QFETCH(std::string, key);
    QFETCH(std::string, value);

    const TRun run = Replay(script);

    // The error text is compared before the status, so that a failure prints the driver's own
    // message.
    QCOMPARE(run.Err, std::string());
    QCOMPARE(run.Status, int(ReplayOk));
    QCOMPARE(Field(run.Out, "plate", key), value);
}

void TestReplay::textIsTakenVerbatim_data()
{
    QTest::addColumn<std::string>("line");
    QTest::addColumn<QString>("text");

    QTest::newRow("the rest of the line after one blank") << std::string("text abc") << QStringLiteral("abc");
    QTest::newRow("text alone empties the box") << std::string("text") << QString();
    QTest::newRow("one blank after text empties the box") << std::string("text ") << QString();
    // One blank separates the word from its text, so of the two blanks here the second belongs to
    // the text.
    QTest::newRow("further leading blanks are kept") << std::string("text  12") << QStringLiteral(" 12");
    QTest::newRow("trailing blanks are kept") << std::string("text 12 ") << QStringLiteral("12 ");
    QTest::newRow("blanks before the word do not count") << std::string("   text 5") << QStringLiteral("5");
    QTest::newRow("a hash inside the text is text") << std::string("text a # b") << QStringLiteral("a # b");
    QTest::newRow("the carriage return of CR LF is not text") << std::string("text 40\r") << QStringLiteral("40");
    QTest::newRow("UTF-8 arrives as typed") << std::string("text grüß") << QStringLiteral("grüß");
}

void TestReplay::textIsTakenVerbatim()
{
    QFETCH(std::string, line);
    QFETCH(QString, text);

    std::ostringstream out, err;
    TReplaySession session(out, err);
    // The box starts with a different text, so the rows that expect an empty box pass only if the
    // line really cleared it.
    session.Plate().Edi_NrRed->setText(QStringLiteral("something else"));

    QVERIFY(session.RunLine(line, 1));
    QCOMPARE(session.Plate().Edi_NrRed->text(), text);
    QCOMPARE(err.str(), std::string());
}

void TestReplay::refusedCountIsAMessageAndTheScriptGoesOn()
{
    // The first create meets a text that is no number and the second a valid 2. Ending with two
    // nodes shows that the first one made none.
    const TRun run = Replay("text 4x\ncreate\ntext 2\ncreate\ndump\n");

    QCOMPARE(run.Status, int(ReplayOk));
    QCOMPARE(run.Err, std::string());
    // The message belongs to the normal output, in the place where the window would have shown it,
    // and not to the error stream.
    QCOMPARE(run.Out.substr(0, run.Out.find('\n') + 1), std::string("message '4x' ist kein gültiger Integerwert.\n"));
    QCOMPARE(Field(run.Out, "plate", "nodes"), std::string("2"));
}

void TestReplay::idleRunsFramesOnlyWhileRunning_data()
{
    QTest::addColumn<std::string>("script");
    QTest::addColumn<std::string>("frames");

    QTest::newRow("idle alone runs one frame") << std::string("idle\n") << std::string("1");
    QTest::newRow("idle 0 runs nothing") << std::string("idle 0\n") << std::string("0");
    // 3 and 2 frames add up to 5, the second count also written with a plus sign.
    QTest::newRow("idle K runs K frames") << std::string("idle 3\nidle +2\n") << std::string("5");
    QTest::newRow("no frame runs while paused") << std::string("pause\nidle 4\n") << std::string("0");
    // The four frames asked for while paused are dropped and not caught up later, so 2 is expected
    // and not 6.
    QTest::newRow("a mouse move resumes the frames") << std::string("pause\nidle 4\nmove 1 1\nidle 2\n")
                                                     << std::string("2");
}

void TestReplay::idleRunsFramesOnlyWhileRunning()
{
    QFETCH(std::string, script);
    QFETCH(std::string, frames);

    // The profile is switched on because its line carries the number of frames that ran. The five
    // nodes are made first so that the frames have something to move.
    const TRun run = Replay("text 5\ncreate\n" + script, true);

    QCOMPARE(run.Status, int(ReplayOk));
    QCOMPARE(Field(run.Out, "profile", "frames"), frames);
}

void TestReplay::attachBarAtItsPositionDrawsNothing()
{
    std::ostringstream out, err;
    TReplaySession session(out, err);
    QVERIFY(session.RunLine("text 7", 1));
    QVERIFY(session.RunLine("create", 2));

    // Letting go of the thumb where it was runs no handler, so no velocity is drawn.
    const uint32_t seed = RandomState;
    QVERIFY(session.RunLine("attach 115", 3));
    QCOMPARE(RandomState, seed);

    // A real move draws two numbers for each of the seven nodes.
    QVERIFY(session.RunLine("attach 116", 4));
    // Seven nodes with two numbers each make 14 draws. A handler run twice, or one that left out a
    // node, would end in another state.
    QCOMPARE(RandomState, SeedAfter(seed, 14));
}

void TestReplay::scrollBarsClampIntoTheirRange()
{
    // Each bar is sent beyond one end and then beyond the other, with a dump after each round.
    const TRun run = Replay("radius 999\nattach -5\nrepel 51\ndump\nradius -1\nattach 1000\nrepel 0\ndump\n");

    QCOMPARE(run.Status, int(ReplayOk));
    const std::string first = run.Out.substr(0, run.Out.find("end\n"));
    // Starts at the end mark of the first dump, so that the second dump is the first one Field
    // finds in it. Searching the whole output would return the first dump's labels twice.
    const std::string second = run.Out.substr(run.Out.find("end\n"));
    QCOMPARE(Field(first, "labels", "radius"), std::string("\"200\""));
    QCOMPARE(Field(first, "labels", "attach"), std::string("\"5\""));
    QCOMPARE(Field(first, "labels", "repel"), std::string("\"50\""));
    QCOMPARE(Field(second, "labels", "radius"), std::string("\"0\""));
    QCOMPARE(Field(second, "labels", "attach"), std::string("\"200\""));
    QCOMPARE(Field(second, "labels", "repel"), std::string("\"1\""));
}

void TestReplay::sessionsStartAfresh()
{
    // A second run in the same process draws the same nodes as the first.
    const TRun first = Replay("create\ndump\nidle 3\ndump\n");
    // Both runs share the global random state, so they agree only if a new session sets it back to
    // its starting value.
    const TRun second = Replay("create\ndump\nidle 3\ndump\n");
    QCOMPARE(second.Out, first.Out);
    // Equal outputs alone would also pass with a different seed for both runs; these coordinates,
    // taken from the dump before any frame, pin the actual start of the sequence.
    QCOMPARE(Field(first.Out, "node 0", "x"), std::string("24"));
    QCOMPARE(Field(first.Out, "node 0", "y"), std::string("0"));
}

void TestReplay::snapshotSavesThePlateImage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string empty = dir.filePath(QStringLiteral("empty.png")).toStdString();
    const std::string plate = dir.filePath(QStringLiteral("plate.png")).toStdString();

    // The two middle clicks stand 10 pixels apart, less than the 12 set by attach, and the left
    // and right clicks choose the same two places as start and goal. One idle is needed before the
    // second snapshot, as the drawing happens in a frame.
    const TRun run = Replay("snapshot " + empty + "\nattach 12\nup middle 100 100\nup middle 110 100\n"
                            "up left 100 100\nup right 110 100\nidle\nsnapshot " + plate + "\n");
    QCOMPARE(run.Err, std::string());
    QCOMPARE(run.Status, int(ReplayOk));

    // Before anything is drawn the image shows the black window behind it.
    const QImage before(QString::fromStdString(empty));
    QCOMPARE(before.size(), QSize(770, 451));
    QCOMPARE(before.pixel(385, 225) & 0xFFFFFF, 0x000000u);

    // After one frame: the green outline, the blue start, the lime goal, the yellow path between them.
    const QImage after(QString::fromStdString(plate));
    QCOMPARE(after.size(), QSize(770, 451));
    QCOMPARE(after.pixel(0, 200) & 0xFFFFFF, 0x008000u);
    QCOMPARE(after.pixel(385, 225) & 0xFFFFFF, 0x000000u);
    // The start is read three pixels above its centre and the goal three below, away from the row
    // at y 100, where the path runs between them and is read at its middle, x 105.
    QCOMPARE(after.pixel(100, 97) & 0xFFFFFF, 0x0000FFu);
    QCOMPARE(after.pixel(110, 103) & 0xFFFFFF, 0x00FF00u);
    QCOMPARE(after.pixel(105, 100) & 0xFFFFFF, 0xFFFF00u);
}

void TestReplay::snapshotThatCannotBeWrittenStopsTheScript()
{
    const TRun run = Replay("snapshot /nonexistent-folder/plate.png\ndump\n");

    QCOMPARE(run.Status, int(ReplayBadScript));
    // The system's reason stands between the file name and the script line, so the path appears
    // twice in the message.
    QCOMPARE(run.Err, std::string("line 1: cannot write /nonexistent-folder/plate.png: No such file or directory: "
                                  "snapshot /nonexistent-folder/plate.png\n"));
    QCOMPARE(run.Out, std::string());
}

void TestReplay::programExitStatus_data()
{
    // The word SCRIPT stands for the temporary file's path, which is not known when the table is
    // built. An empty pattern leaves standard error unchecked.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stderrPattern");

    QTest::newRow("a good script ends with 0")
        << QStringList{QStringLiteral("SCRIPT")} << QByteArray("create\nidle 2\n") << 0 << QString();
    // The script has CR LF endings, and the pattern's end mark directly behind the 3 means that no
    // carriage return may remain in the message.
    QTest::newRow("a bad line ends with 2 and names the line")
        << QStringList{QStringLiteral("SCRIPT")} << QByteArray("create\r\nidle 2\r\nfly 3\r\ndump\r\n") << 2
        << QStringLiteral("^line 3: unknown word: fly 3$");
    QTest::newRow("a missing script ends with 2")
        << QStringList{QStringLiteral("/nonexistent/x.script")} << QByteArray() << 2
        << QStringLiteral("cannot read /nonexistent/x.script");
    QTest::newRow("a folder is no script") << QStringList{QStringLiteral("/")} << QByteArray() << 2
                                           << QStringLiteral("cannot read /");
    QTest::newRow("an unknown option ends with 2")
        << QStringList{QStringLiteral("--fast"), QStringLiteral("SCRIPT")} << QByteArray("dump\n") << 2
        << QStringLiteral("unknown option --fast");
    QTest::newRow("two scripts end with 2")
        << QStringList{QStringLiteral("SCRIPT"), QStringLiteral("SCRIPT")} << QByteArray("dump\n") << 2
        << QStringLiteral("more than one script");
}

void TestReplay::programExitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, script);
    QFETCH(int, status);
    QFETCH(QString, stderrPattern);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x.script"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script);
    // Closing writes the buffered text to the disk; the program started below reads the file from
    // there.
    file.close();
    arguments.replaceInStrings(QStringLiteral("SCRIPT"), path);

    QProcess* process = StartProgram(this, arguments);
    QVERIFY(process->waitForFinished(30000));
    const QString errors = QString::fromUtf8(process->readAllStandardError());
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), status);
    // Qt may add warnings of its own; the driver's line is among them.
    if (!stderrPattern.isEmpty())
        QVERIFY2(QRegularExpression(stderrPattern, QRegularExpression::MultilineOption).match(errors).hasMatch(),
                 qPrintable(errors));
    // None of the failing rows reaches a dump, so anything here would be a message sent to the
    // wrong stream.
    if (status != 0)
        QVERIFY(process->readAllStandardOutput().isEmpty());
}

void TestReplay::programAnswersHelpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("--help prints the usage")
        << QStringLiteral("--help") << QStringLiteral("usage: plate-replay [--profile] [--no-window] [SCRIPT]");
    QTest::newRow("--version prints the project's version")
        << QStringLiteral("--version") << QStringLiteral("plate-replay " PLATE_VERSION);
}

void TestReplay::programAnswersHelpAndVersion()
{
    QFETCH(QString, option);
    // The script does not exist, so a program that tried to read it would end with 2 instead of 0.
    QFETCH(QString, firstLine);
    // Even after a script name: the answer comes first and nothing runs.
    QProcess* process = StartProgram(this, {option, QStringLiteral("/nonexistent/x.script")});
    QVERIFY(process->waitForFinished(30000));
    QCOMPARE(process->exitCode(), 0);
    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    QCOMPARE(out.section(QLatin1Char('\n'), 0, 0), firstLine);
    // Looks for the program's own prefix and not for empty output, since Qt may print warnings
    // there.
    QVERIFY(!process->readAllStandardError().contains("plate-replay:"));
}

void TestReplay::outputThatCannotBeWrittenFailsTheRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("script");
    // Writing to /dev/full fails as on a full disk. Short output may stay in a buffer until it is
    // flushed, so the failure can come as late as the end of the run, and the exit status must
    // still show it.
    QTest::newRow("a dump to a full disk, through the window") << QStringList{} << QByteArray("create\ndump\n");
    QTest::newRow("a dump to a full disk, on the plate alone")
        << QStringList{QStringLiteral("--no-window")} << QByteArray("create\ndump\n");
    QTest::newRow("a profile line to a full disk")
        << QStringList{QStringLiteral("--no-window"), QStringLiteral("--profile")} << QByteArray("create\nidle 2\n");
    QTest::newRow("the usage to a full disk") << QStringList{QStringLiteral("--help")} << QByteArray();
}

void TestReplay::outputThatCannotBeWrittenFailsTheRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, script);
    // The device is a feature of some Unix systems, Linux among them; elsewhere the test is
    // skipped and not failed.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    QProcess* process = new QProcess(this);
    // Has to be set before the process starts, which is why StartProgram is not used here.
    process->setStandardOutputFile(QStringLiteral("/dev/full"));
    process->start(QStringLiteral(PLATE_REPLAY_PATH), arguments);
    QVERIFY(process->waitForStarted(30000));
    process->write(script);
    // Closing the channel gives the program its end of file. Without it, a run that reads its
    // script from standard input would wait for more until the time limit.
    process->closeWriteChannel();
    QVERIFY(process->waitForFinished(30000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 2);
    QVERIFY2(process->readAllStandardError().contains("cannot write the output"), "no word on standard error");
}

void TestReplay::programReadsStandardInputAndPrintsTheProfile()
{
    QProcess* process = StartProgram(this, {QStringLiteral("--profile")});
    QVERIFY(process->waitForStarted(30000));
    process->write("text 30\ncreate\nidle 4\ndump\n");
    process->closeWriteChannel();
    QVERIFY(process->waitForFinished(30000));
    QCOMPARE(process->exitCode(), 0);

    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    QVERIFY(out.startsWith(QStringLiteral("plate nodes=30 ")));
    // The output ends with a line feed, so the last section is empty and the one before it is the
    // last line: for "a\nb\n" the sections are "a", "b" and "", and -2 picks "b".
    const QString last = out.section(QLatin1Char('\n'), -2, -2);
    // Times change from run to run, so they are checked for their order and three decimals, while
    // the frame count must be the 4 of the idle line.
    const QRegularExpression profile(QStringLiteral(
        "^profile frames=4 rebuild_ms=\\d+\\.\\d{3} move_ms=\\d+\\.\\d{3} search_ms=\\d+\\.\\d{3} "
        "draw_ms=\\d+\\.\\d{3} present_ms=\\d+\\.\\d{3} total_ms=\\d+\\.\\d{3}$"));
    QVERIFY2(profile.match(last).hasMatch(), qPrintable(last));
    QVERIFY(out.endsWith(QLatin1Char('\n')));
}

void TestReplay::plateAlonePrintsWhatTheWindowPrints()
{
    // Random scripts of every word but snapshot, from a fixed seed.
    std::mt19937 random(20261215u);
    for (int k = 0; k < 30; ++k) {
        const TScript script = RandomScript(random);
        const std::string window = ThroughWindow(script);
        const std::string plate = ThroughPlateAlone(script);
        QVERIFY2(window == plate, "script " + QByteArray::number(k) + ", " + FirstDifference(window, plate));
    }
}

void TestReplay::countBoxKeepsWhatTheWindowsBoxKeeps_data()
{
    QTest::addColumn<std::string>("text");
    const std::string limit(32766, '1'); // one code unit short of what the box keeps

    QTest::newRow("bytes that are no UTF-8 become replacement characters one by one")
        << std::string("4\xFF\xFE\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82");
    // The length counts the digit, the NUL byte, the blank and the second digit.
    QTest::newRow("a NUL byte stays in the text") << std::string("1\0 2", 4);
    QTest::newRow("control characters stay in the text") << std::string("1\r2\t3\x01\x7F");
    QTest::newRow("a text of 40000 characters is cut to the box's length") << std::string(40000, '9');
    // With the seven cut away the count reads as zero, so a side that kept it would create nodes
    // where the other creates none.
    QTest::newRow("40000 zeros and a seven are cut to zero") << std::string(39999, '0') + "7";
    // 32765 digits and two code units make 32767, exactly what the box keeps, and the 2 behind
    // them is cut.
    QTest::newRow("a character of two code units that just fits") << limit.substr(1) + "\xF0\x9F\x98\x80" + "2";
    // 32766 digits leave room for one code unit, so the limit falls between the two halves of the
    // character.
    QTest::newRow("a character of two code units split by the box's limit") << limit + "\xF0\x9F\x98\x80" + "2";
    QTest::newRow("bad bytes at the box's limit") << limit + "\xFF\xFF";
    // Each of the two characters is one code unit, though two bytes: the first still fits and the
    // second does not. Counting bytes would cut elsewhere.
    QTest::newRow("a two-byte character at the box's limit") << limit + "\xC3\xBC\xC3\xBC";
    // The literal is split before the 5 because a hexadecimal escape takes in all hex digits that
    // follow and would swallow it.
    QTest::newRow("a byte-order mark inside the text stays") << std::string("4\xEF\xBB\xBF" "5");
    QTest::newRow("a byte-order mark at the start stays") << std::string("\xEF\xBB\xBF" "5");
}

void TestReplay::countBoxKeepsWhatTheWindowsBoxKeeps()
{
    QFETCH(std::string, text);
    // The create between text and dump makes both sides read the kept text as a count, so the
    // comparison covers the number or the message as well as the text.
    const TScript script = {"text " + text, "create", "dump"};

    const std::string window = ThroughWindow(script);
    const std::string plate = ThroughPlateAlone(script);
    QVERIFY2(window == plate, FirstDifference(window, plate));
}

// Supplies main with an application object, which the windows built in this process need. The moc
// output is included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestReplay)
#include "test_replay.moc"
