// Where a script run meets the file system and its input: a picture that
// cannot be written whole, and script lines too long to be a script.
#include "replay.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>
#include <streambuf>
#include <string>

namespace {

struct TRun {
    int Status;
    std::string Out, Err;
};

TRun Replay(const std::string& script)
{
    std::istringstream in(script);
    std::ostringstream out, err;
    const int status = RunReplay(in, out, err);
    return {status, out.str(), err.str()};
}

// One line of `length` bytes of `fill` that never ends before the stream
// does; counts what the reader took from it.
class TEndlessLine : public std::streambuf {
public:
    TEndlessLine(size_t length, char fill)
        : left_(length)
    {
        std::fill(std::begin(chunk_), std::end(chunk_), fill);
    }
    size_t Taken() const { return taken_; }

protected:
    int_type underflow() override
    {
        if (left_ == 0)
            return traits_type::eof();
        const size_t n = std::min(left_, sizeof chunk_);
        left_ -= n;
        taken_ += n;
        setg(chunk_, chunk_, chunk_ + n);
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    char chunk_[4096];
    size_t left_;
    size_t taken_ = 0;
};

constexpr size_t LineLimit = size_t(1) << 20;

} // namespace

class TestScriptIo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { EnsureReplayApplication(); }

    void snapshotThatCannotBeWrittenWholeIsABadLine_data();
    void snapshotThatCannotBeWrittenWholeIsABadLine();
    void snapshotReplacesAPictureWhole();

    void overLongLineIsABadLine_data();
    void overLongLineIsABadLine();
    void longestLinesStillRun_data();
    void longestLinesStillRun();
    void endlessLineIsReadNoFurtherThanTheLimit();
};

void TestScriptIo::snapshotThatCannotBeWrittenWholeIsABadLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("a full disk, where the picture fits in the writer's buffer") << "/dev/full";
    QTest::newRow("a folder that does not exist") << "TMP/missing/plate.png";
}

void TestScriptIo::snapshotThatCannotBeWrittenWholeIsABadLine()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    file.replace("TMP", dir.path());

    const TRun run = Replay("text 5\ncreate\nsnapshot " + file.toStdString() + "\ndump\n");

    QCOMPARE(run.Status, int(ReplayBadScript));
    QVERIFY2(run.Err.rfind("line 3: cannot write " + file.toStdString(), 0) == 0, run.Err.c_str());
    QVERIFY(run.Out.find("plate ") == std::string::npos); // nothing after the bad line ran
    const QFileInfo target(file);
    if (file.startsWith("/dev/"))
        QVERIFY(target.exists() && !target.isFile()); // the device is still a device
    else
        QVERIFY(!target.exists() && !target.dir().exists());
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// An existing picture is replaced by the new one in a single step, with no
// scratch file left beside it.
void TestScriptIo::snapshotReplacesAPictureWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("plate.png");
    const std::string name = file.toStdString();

    QCOMPARE(Replay("snapshot " + name + "\n").Status, int(ReplayOk));
    QImage before(file);
    QCOMPARE(before.size(), QSize(770, 451));
    QCOMPARE(before.pixel(5, 5), qRgb(0, 0, 0));

    QCOMPARE(Replay("pause\nsnapshot " + name + "\n").Status, int(ReplayOk));
    QImage after(file);
    QCOMPARE(after.size(), QSize(770, 451));
    QCOMPARE(after.pixel(5, 5), qRgb(255, 0, 0)); // nothing drawn yet: the image shows the window's colour
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"plate.png"});
}

void TestScriptIo::overLongLineIsABadLine_data()
{
    QTest::addColumn<std::string>("line");
    QTest::newRow("a comment one byte past the limit") << "#" + std::string(LineLimit, 'x');
    QTest::newRow("a dump padded with blanks past the limit") << "dump" + std::string(LineLimit, ' ');
    QTest::newRow("a count text past the limit") << "text " + std::string(LineLimit, '7');
    QTest::newRow("a line at the limit and its carriage return") << std::string(LineLimit, '#') + "\r";
}

void TestScriptIo::overLongLineIsABadLine()
{
    QFETCH(std::string, line);

    const TRun run = Replay("dump\n" + line + "\ntext 3\ncreate\ndump\n");

    QCOMPARE(run.Status, int(ReplayBadScript));
    QVERIFY2(run.Err.rfind("line 2: line longer than 1048576 bytes: ", 0) == 0, run.Err.substr(0, 200).c_str());
    QVERIFY(run.Err.size() < 200); // names the line without echoing all of it
    // The dump before it ran, nothing after it did.
    QCOMPARE(run.Out.rfind("plate nodes=0 ", 0), size_t(0));
    QCOMPARE(run.Out.find("plate ", 1), std::string::npos);
}

void TestScriptIo::longestLinesStillRun_data()
{
    QTest::addColumn<std::string>("line");
    QTest::addColumn<std::string>("expected");

    std::string wide;
    for (int i = 0; i < 32767; ++i)
        wide += "\xE2\x82\xAC"; // the euro sign: three bytes, one character
    QTest::newRow("a count of seven behind 32766 blanks fills the edit box and creates seven nodes")
        << "text " + std::string(32766, ' ') + "7" << std::string("plate nodes=7 ");
    QTest::newRow("a count text of 32767 three-byte characters reaches the conversion, which refuses it")
        << "text " + wide << "message '" + wide.substr(0, 30);
    QTest::newRow("a comment exactly at the limit is skipped")
        << "#" + std::string(LineLimit - 1, 'x') << std::string("plate nodes=40 ");
}

void TestScriptIo::longestLinesStillRun()
{
    QFETCH(std::string, line);
    QFETCH(std::string, expected);

    const TRun run = Replay(line + "\ncreate\ndump\n");

    QVERIFY2(run.Status == ReplayOk, run.Err.substr(0, 200).c_str());
    QVERIFY(run.Out.find(expected) != std::string::npos);
}

// Reading stops at the limit: a line with no end costs no more than that.
void TestScriptIo::endlessLineIsReadNoFurtherThanTheLimit()
{
    TEndlessLine source(size_t(64) << 20, '#');
    std::istream in(&source);
    std::ostringstream out, err;

    QCOMPARE(RunReplay(in, out, err), int(ReplayBadScript));
    QVERIFY(err.str().rfind("line 1: line longer than", 0) == 0);
    QVERIFY2(source.Taken() <= LineLimit + 4096, std::to_string(source.Taken()).c_str());
}

QTEST_MAIN(TestScriptIo)
#include "test_script_io.moc"
