// Record lines: the animated GIF holds, frame for frame, the pictures that
// snapshots after each frame show; the lines and files it refuses; and
// docs/plate.gif shows the snapshots of its script (its bytes are
// test_docs_pictures'). Files that cannot be written whole are
// test_script_io's, for snapshots and recordings alike.
#include "gifwriter.h"
#include "replay.h"

#include <gif_lib.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <set>
#include <sstream>
#include <string>
#include <vector>

// Checks recordings against snapshots of the same script: one run writes the GIF, another run from
// a fresh session saves PNGs, and both are compared pixel by pixel, which works because equal
// scripts draw equal random numbers. Decode and Load bring either file to plain 0xRRGGBB pictures,
// so that Difference can compare them. The refusal test keeps one session open across the refused
// line and compares its dumps before and after. The palette test skips the script and hands
// pictures straight to WriteGif. The macro lets std::string travel through Qt's test tables.
Q_DECLARE_METATYPE(std::string)

namespace {

using TPicture = std::vector<uint32_t>; // 0xRRGGBB, row after row

// Frames and Delays grow together, one entry per GIF frame, and each picture holds Width * Height
// pixels. A file that cannot be decoded leaves everything empty, so a caller must check the frame
// count before it uses front() or back().
struct TAnimation {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Palette; // the global table
    std::vector<TPicture> Frames;  // each as shown, the deltas composed
    std::vector<int> Delays;       // centiseconds
};

// Decodes with giflib and composes each frame onto the ones before, as a
// viewer shows them: the recorder's frames keep what is under them.
TAnimation Decode(const std::string& file)
{
    TAnimation a;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (!gif)
        return a;
    // Colours are looked up in the global table alone, so a file without one counts as not decoded
    // and yields no frames.
    if (DGifSlurp(gif) == GIF_OK && gif->SColorMap) {
        a.Width = gif->SWidth;
        a.Height = gif->SHeight;
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            a.Palette.push_back(uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue);
        }
        // One canvas lives through the whole loop, so a pixel that a frame skips keeps its colour
        // from the frames before. It starts black, which is what a place no frame has painted
        // would show.
        TPicture shown(size_t(a.Width) * size_t(a.Height), 0);
        for (int k = 0; k < gif->ImageCount; ++k) {
            const SavedImage& image = gif->SavedImages[k];
            GraphicsControlBlock control{};
            // A zeroed block would name index 0 as transparent. No palette index equals
            // NO_TRANSPARENT_COLOR, so a frame without a control block has all its pixels painted.
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            DGifSavedExtensionToGCB(gif, k, &control);
            const GifImageDesc& d = image.ImageDesc;
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    // The raster counts rows by the frame's own width, the canvas by the
                    // animation's. On a canvas 32 wide, a frame 15 wide at left 5, top 3 has its
                    // pixel (1, 2) at raster index 31, which lands on canvas pixel (6, 5), index
                    // 166.
                    const int index = image.RasterBits[y * d.Width + x];
                    if (index != control.TransparentColor)
                        shown[size_t(d.Top + y) * size_t(a.Width) + size_t(d.Left + x)] = a.Palette.at(size_t(index));
                }
            // Stores a copy, since the next frame goes on painting on the same canvas.
            a.Frames.push_back(shown);
            a.Delays.push_back(control.DelayTime);
        }
    }
    DGifCloseFile(gif, &error);
    return a;
}

TPicture Load(const QString& png)
{
    // The fixed format makes pixel() comparable whatever depth the PNG was saved in, and the mask
    // below drops the alpha byte. A file that does not load gives an empty picture, which
    // Difference then reports as unequal sizes.
    const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
    TPicture p;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            p.push_back(image.pixel(x, y) & 0xFFFFFF);
    return p;
}

// "" when equal, else where the first pixel differs.
std::string Difference(const TPicture& actual, const TPicture& expected, int width)
{
    // The sizes come first because the loop indexes both pictures by the length of one. The width
    // serves the message alone: with width 770, index 1545 is reported as (5, 2).
    if (actual.size() != expected.size())
        return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return "first difference at (" + std::to_string(int(i) % width) + ", " + std::to_string(int(i) / width) + ")";
    return "";
}

// Runs script lines on a fresh window; false at the first bad line.
bool RunLines(const std::vector<std::string>& lines, std::string* out = nullptr, std::string* err = nullptr)
{
    std::ostringstream o, e;
    TReplaySession session(o, e);
    bool ok = true;
    // Line numbers start at 1, as the messages count them. The loop ends at the first refused
    // line, so err holds its message and later lines do not run.
    for (size_t i = 0; i < lines.size() && ok; ++i)
        ok = session.RunLine(lines[i], int(i + 1));
    if (out)
        *out = o.str();
    if (err)
        *err = e.str();
    return ok;
}

std::vector<std::string> Lines(const QString& file)
{
    QFile f(file);
    std::vector<std::string> lines;
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    while (!f.atEnd()) {
        std::string line = f.readLine().toStdString();
        // readLine keeps the line feed, and a file with CR LF endings leaves a carriage return
        // before it; both go. Empty lines stay in the list as empty strings.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

const char DocsScript[] = PLATE_SOURCE_DIR "/docs/plate-moving.script";
const char DocsAnimation[] = PLATE_SOURCE_DIR "/docs/plate.gif";
// The docs test compares this with the frames in the GIF and also derives from it how far to run
// the script before the last snapshot, so it has to change together with the animation.
constexpr int DocsFrames = 150;

// The docs script with its record line replaced.
std::vector<std::string> DocsLines(const std::vector<std::string>& instead)
{
    std::vector<std::string> lines;
    for (const std::string& line : Lines(QString::fromUtf8(DocsScript))) {
        // rfind with position 0 is a test for the beginning of the line. The new lines go in at
        // that very place, so that the script lines before it have set up the same plate that was
        // recorded.
        if (line.rfind("record ", 0) == 0)
            lines.insert(lines.end(), instead.begin(), instead.end());
        else
            lines.push_back(line);
    }
    return lines;
}

} // namespace

// Qt Test runs the slots in the order they are declared here. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once for each row.
class TestRecord : public QObject {
    Q_OBJECT

private slots:
    void framesAreThePicturesAfterEachFrame_data();
    void framesAreThePicturesAfterEachFrame();
    void refusedRecordLeavesPlateAndFolderAlone_data();
    void refusedRecordLeavesPlateAndFolderAlone();
    void plateAloneWithoutAnimationWriterRefusesRecord();
    void paletteHoldsUpTo256Colours_data();
    void paletteHoldsUpTo256Colours();
    void docsAnimationShowsTheSnapshotsOfItsScript();
};

void TestRecord::framesAreThePicturesAfterEachFrame_data()
{
    // The prefix brings the plate to the state in which recording starts, and frames is the count
    // given to the record line. The paused rows matter because a picture that does not change must
    // still take its full number of frames.
    QTest::addColumn<std::string>("prefix");
    QTest::addColumn<int>("frames");

    QTest::newRow("drifting nodes with a path and the mouse pushing")
        << std::string("attach 60\ntext 80\ncreate\nradius 70\nmove 385 225\nup left 40 40\nup right 730 410\nidle 3")
        << 12;
    QTest::newRow("a new node and a new goal between recordings")
        << std::string("attach 40\ntext 30\ncreate\nidle 20\nup middle 300 200\nup right 300 200") << 6;
    QTest::newRow("a paused plate shows one picture throughout")
        << std::string("text 20\ncreate\nidle 2\npause") << 4;
    QTest::newRow("a plate paused before its first frame shows its background")
        << std::string("pause") << 3;
    QTest::newRow("a single frame") << std::string("text 10\ncreate") << 1;
}

void TestRecord::framesAreThePicturesAfterEachFrame()
{
    QFETCH(std::string, prefix);
    QFETCH(int, frames);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string gif = dir.filePath(QStringLiteral("run.gif")).toStdString();

    std::vector<std::string> lines;
    std::istringstream in(prefix);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string err;
    std::vector<std::string> recording = lines;
    // Recording N frames has to equal N rounds of a single idle followed by a snapshot, which is
    // how the second run below takes the same steps.
    recording.push_back("record " + gif + " " + std::to_string(frames));
    QVERIFY2(RunLines(recording, nullptr, &err), err.c_str());

    std::vector<std::string> snapshots = lines;
    for (int k = 0; k < frames; ++k) {
        snapshots.push_back("idle");
        snapshots.push_back("snapshot " + dir.filePath(QStringLiteral("%1.png").arg(k)).toStdString());
    }
    QVERIFY2(RunLines(snapshots, nullptr, &err), err.c_str());

    const TAnimation a = Decode(gif);
    QCOMPARE(a.Width, 770);
    QCOMPARE(a.Height, 451);
    QCOMPARE(int(a.Frames.size()), frames);
    // Each frame carries the same delay, also where nothing moved. A writer that merged equal
    // pictures into one longer frame would fail here and at the frame count.
    QCOMPARE(a.Delays, std::vector<int>(size_t(frames), GifFrameDelay));
    for (int k = 0; k < frames; ++k) {
        const std::string difference = Difference(a.Frames[size_t(k)], Load(dir.filePath(QStringLiteral("%1.png").arg(k))), 770);
        QVERIFY2(difference.empty(), ("frame " + std::to_string(k + 1) + ": " + difference).c_str());
    }
}

void TestRecord::refusedRecordLeavesPlateAndFolderAlone_data()
{
    // The reason is the middle part of the message, between the line number and the line itself.
    // DIR is replaced in both columns, since the message repeats the file's path.
    QTest::addColumn<std::string>("line"); // DIR stands for an empty folder
    QTest::addColumn<std::string>("reason");

    QTest::newRow("record without a file is refused") << std::string("record") << std::string("missing file name");
    QTest::newRow("record without a count is refused") << std::string("record DIR/a.gif") << std::string("missing number");
    QTest::newRow("a word after the count is refused")
        << std::string("record DIR/a.gif 2 3") << std::string("too many words");
    QTest::newRow("a count that is no number is refused")
        << std::string("record DIR/a.gif two") << std::string("not a number");
    QTest::newRow("no frames make no animation") << std::string("record DIR/a.gif 0") << std::string("no frames to record");
    QTest::newRow("a negative count is refused") << std::string("record DIR/a.gif -2") << std::string("negative count");
    QTest::newRow("only GIF is written")
        << std::string("record DIR/a.webp 2") << std::string("only GIF animations can be written");
    QTest::newRow("a file without an ending is no GIF")
        << std::string("record DIR/gif 2") << std::string("only GIF animations can be written");
    QTest::newRow("a folder that is not there stops the line before any frame")
        << std::string("record DIR/none/a.gif 2") << std::string("cannot write DIR/none/a.gif: No such file or directory");
}

void TestRecord::refusedRecordLeavesPlateAndFolderAlone()
{
    QFETCH(std::string, line);
    QFETCH(std::string, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.path().toStdString();
    const auto place = [&path](std::string s) {
        // The search goes on behind the inserted path. Were it to start over, a temporary folder
        // with DIR in its own name would be found again and again without end.
        for (size_t at = s.find("DIR"); at != std::string::npos; at = s.find("DIR", at + path.size()))
            s.replace(at, 3, path);
        return s;
    };

    std::ostringstream out, err;
    TReplaySession session(out, err);
    QVERIFY(session.RunLine("text 30", 1));
    QVERIFY(session.RunLine("create", 2));
    // The nodes are in motion by now, so a frame run by the refused line would show in the second
    // dump.
    QVERIFY(session.RunLine("idle 2", 3));
    QVERIFY(session.RunLine("dump", 4));
    const std::string before = out.str();
    QVERIFY(!session.RunLine(place(line), 5));
    QCOMPARE(err.str(), "line 5: " + place(reason) + ": " + place(line) + "\n");
    QVERIFY(session.RunLine("dump", 6));
    // The stream gathers both dumps, so the text twice over means that the second dump equals the
    // first byte for byte.
    QCOMPARE(out.str(), before + before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestRecord::plateAloneWithoutAnimationWriterRefusesRecord()
{
    // The browser edition's runner has a picture writer but links no GIF writer.
    TPlateFace face;
    std::ostringstream out, err;
    TScriptOptions options;
    // An empty lambda is enough to make the picture writer present, so the refusal below can come
    // from nothing but the absent animation writer.
    options.WritePicture = [](const uint32_t*, int, int, const std::string&) {};
    TScriptRunner runner(face, out, err, options);
    std::istringstream script("text 10\ncreate\nrecord plate.gif 5\ndump\n");

    QCOMPARE(runner.Run(script), int(ReplayBadScript));
    QCOMPARE(err.str(), std::string("line 3: this runner cannot write animations: record plate.gif 5\n"));
    QCOMPARE(out.str(), std::string());
    QVERIFY(!QFile::exists(QStringLiteral("plate.gif")));
}

void TestRecord::paletteHoldsUpTo256Colours_data()
{
    QTest::addColumn<int>("colours");  // in the first picture
    QTest::addColumn<bool>("newColour"); // the second picture brings one more

    // A GIF colour table has a power of two as its size and at least two entries, so a single
    // colour leaves one entry over.
    QTest::newRow("one colour still makes a table of two") << 1 << false;
    QTest::newRow("one colour and then a second") << 1 << true;
    QTest::newRow("a full palette leaves no index for transparency") << 256 << false;
    QTest::newRow("a 257th colour in a later picture is refused") << 256 << true;
}

void TestRecord::paletteHoldsUpTo256Colours()
{
    QFETCH(int, colours);
    QFETCH(bool, newColour);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string file = dir.filePath(QStringLiteral("colours.gif")).toStdString();

    // A first picture of every colour; the second changes two corners of a
    // rectangle whose inside stays, and maybe paints one pixel anew; the
    // third is the second again.
    const int width = 32, height = 16;
    std::vector<TPicture> pictures(3, TPicture(size_t(width * height)));
    // The green byte counts through the colours: with 256 of them, the 512 pixels show each one
    // twice. The blue byte keeps them all apart from black, so a pixel left unpainted on Decode's
    // black canvas is noticed.
    for (int i = 0; i < width * height; ++i)
        pictures[0][size_t(i)] = uint32_t(i % colours) << 8 | 0x17;
    pictures[1] = pictures[0];
    // Borrowing the right neighbour's colour changes the pixel without adding a colour. The
    // changes at (5, 3) and (19, 8) span a rectangle of 15 by 6, and the new colour at (9, 7) lies
    // inside it. With one colour the neighbours are equal, so this changes nothing.
    pictures[1][size_t(3 * width + 5)] = pictures[0][size_t(3 * width + 6)];
    pictures[1][size_t(8 * width + 19)] = pictures[0][size_t(8 * width + 20)];
    if (newColour)
        pictures[1][size_t(7 * width + 9)] = 0xABCDEF;
    pictures[2] = pictures[1];
    std::vector<TPicture> argb = pictures;
    // The writer gets opaque pixels while the expected pictures stay without alpha, the form in
    // which Decode returns them.
    for (auto& picture : argb)
        for (uint32_t& pixel : picture)
            pixel |= 0xFF000000u;

    // Counts the pictures the writer has asked for. The pointers stay valid because argb is not
    // resized, and at() throws if a fourth picture is requested.
    size_t taken = 0;
    const auto next = [&]() { return argb.at(taken++).data(); };
    // 256 colours and a new one make 257, which no longer fit the table; 1 and a new one make 2,
    // which do.
    const bool refused = colours + int(newColour) > 256;
    try {
        WriteGif(file, width, height, 3, next);
        QVERIFY(!refused);
    } catch (const TBadLine& bad) {
        QVERIFY(refused);
        QCOMPARE(bad.Reason, "cannot write " + file + ": more than 256 colours");
        QCOMPARE(taken, size_t(2)); // refused as soon as the colour came
        // Hidden entries are listed too, so a temporary file whose name starts with a dot would
        // also be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
        return;
    }

    const TAnimation a = Decode(file);
    QCOMPARE(int(a.Frames.size()), 3);
    for (size_t k = 0; k < 3; ++k)
        QVERIFY2(Difference(a.Frames[k], pictures[k], width).empty(), ("picture " + std::to_string(k + 1)).c_str());
    std::set<uint32_t> drawn(pictures[0].begin(), pictures[0].end());
    drawn.insert(pictures[1].begin(), pictures[1].end());
    // The drawn colours must fill the front of the table in whatever order; entries behind them,
    // padding or the transparent one, are not compared. Equal sets of this length also mean that
    // no colour is stored twice.
    QCOMPARE(std::set<uint32_t>(a.Palette.begin(), a.Palette.begin() + std::ptrdiff_t(drawn.size())), drawn);
}

void TestRecord::docsAnimationShowsTheSnapshotsOfItsScript()
{
    const TAnimation a = Decode(DocsAnimation);
    // Comes before front() and back() below, which need at least one frame.
    QCOMPARE(int(a.Frames.size()), DocsFrames);
    QCOMPARE(a.Width, 770);
    QCOMPARE(a.Height, 451);

    // The plate's own colours and nothing else: black plate, green outline,
    // red nodes, blue start, lime goal, maroon edges, yellow path.
    const std::set<uint32_t> plate = {0x000000, 0x008000, 0xFF0000, 0x0000FF, 0x00FF00, 0x800000, 0xFFFF00};
    std::set<uint32_t> shown;
    for (const TPicture& frame : a.Frames)
        shown.insert(frame.begin(), frame.end());
    QCOMPARE(shown, plate);
    // Seven and one make eight, itself a power of two, so the table has no padding.
    QCOMPARE(int(a.Palette.size()), 8); // the seven colours and the transparent one
    QCOMPARE(std::set<uint32_t>(a.Palette.begin(), a.Palette.begin() + 7), plate);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string first = dir.filePath(QStringLiteral("first.png")).toStdString();
    const std::string last = dir.filePath(QStringLiteral("last.png")).toStdString();
    std::string err;
    // The first idle gives frame 1 and the second runs 149 more, so the last snapshot shows frame
    // 150. Just these two frames are compared with snapshots; a difference in the motion between
    // them would normally carry on into the last.
    QVERIFY2(RunLines(DocsLines({"idle", "snapshot " + first, "idle " + std::to_string(DocsFrames - 1), "snapshot " + last}),
                      nullptr, &err),
             err.c_str());
    const std::string firstDifference = Difference(a.Frames.front(), Load(QString::fromStdString(first)), a.Width);
    QVERIFY2(firstDifference.empty(), ("first frame: " + firstDifference).c_str());
    const std::string lastDifference = Difference(a.Frames.back(), Load(QString::fromStdString(last)), a.Width);
    QVERIFY2(lastDifference.empty(), ("last frame: " + lastDifference).c_str());
}

// Supplies main with an application object. The moc output is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestRecord)
#include "test_record.moc"
