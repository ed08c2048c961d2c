// Where a script run meets the file system and its input: a file that is
// written whole or not at all, whatever stops it, and script lines too long
// to be a script.
#include "replay.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// While set, every allocation of at least this many bytes fails, as when the
// memory runs out in the middle of a write: the writer's buffer is one.
std::atomic<size_t> failFrom{0};

void* Allocate(size_t size)
{
    const size_t limit = failFrom.load();
    if (limit != 0 && size >= limit)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void Release(void* p)
{
    std::free(p);
}

} // namespace

#include "support/replaced_new.h"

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

// ---- Writing files ---------------------------------------------------------

// What the run before a writing line has made: a plate busy enough that its
// picture and its recording do not fit under a file-size limit of 8 kB.
const char PlateLines[] = "text 260\ncreate\nidle 2\n";
const QByteArray OldBytes = "the file that was there, which must stay as it was\n";
constexpr size_t MemoryFailsFrom = size_t(64) << 10;
// Above what the writer asks for before its first frame, below the byte per
// pixel that the first frame of this plate asks for to mark its edges.
constexpr size_t FrameFailsFrom = size_t(300) << 10;

struct TWriteRun {
    int Status = -1;
    QByteArray Out, Err;
};

// What a started plate-replay printed and how it ended, once it ends within
// timeoutMs; Status stays -1 if it does not end, or ends by a signal.
TWriteRun Finished(QProcess& process, int timeoutMs)
{
    TWriteRun run;
    if (process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit)
        run.Status = process.exitCode();
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

// Runs plate-replay under /bin/sh, with FILE, DIR and REPLAY set, on the
// plate's lines and `line`.
TWriteRun RunInShell(const QString& shell, const QString& file, const QString& dir, const QString& line)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FILE", file);
    environment.insert("DIR", dir);
    environment.insert("REPLAY", PLATE_REPLAY_PATH);
    process.setProcessEnvironment(environment);
    process.start("/bin/sh", {"-c", shell});
    process.write(QByteArray(PlateLines) + line.toUtf8() + "\ndump\n");
    process.closeWriteChannel();
    return Finished(process, 120000);
}

// Runs plate-replay on the plate's lines and `line`, and sends it `signal`
// as soon as its temporary file is there beside FILE.
TWriteRun RunStoppedBy(int signal, const QString& dir, const QString& line)
{
    QProcess process;
    process.start(PLATE_REPLAY_PATH, {"--no-window"});
    if (!process.waitForStarted(30000))
        return {};
    process.write(QByteArray(PlateLines) + line.toUtf8() + "\ndump\n");
    process.closeWriteChannel();
    const auto hidden = [&dir] { return !QDir(dir).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression("^\\.")).isEmpty(); };
    for (int k = 0; k < 600 && !hidden() && !process.waitForFinished(50); ++k)
        ; // waiting hands the script over, too
    ::kill(pid_t(process.processId()), signal);
    return Finished(process, 60000);
}

// Runs the plate's lines, then `line` while every large allocation fails.
TWriteRun RunOutOfMemory(const QString& line, const char* plateLines = PlateLines, size_t failsFrom = MemoryFailsFrom)
{
    std::ostringstream out, err;
    TReplaySession session(out, err);
    int number = 0;
    std::istringstream plate(plateLines);
    for (std::string text; std::getline(plate, text);)
        session.RunLine(text, ++number);
    failFrom = failsFrom;
    const bool ran = session.RunLine(line.toStdString(), ++number);
    failFrom = 0;
    TWriteRun run;
    run.Status = ran ? int(ReplayOk) : int(ReplayBadScript);
    run.Out = QByteArray::fromStdString(out.str());
    run.Err = QByteArray::fromStdString(err.str());
    return run;
}

QByteArray Contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteContents(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestScriptIo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { EnsureReplayApplication(); }

    void snapshotThatCannotBeWrittenWholeIsABadLine_data();
    void snapshotThatCannotBeWrittenWholeIsABadLine();
    void snapshotReplacesAPictureWhole();
    void failedWriteLeavesTheOldFile_data();
    void failedWriteLeavesTheOldFile();
    void writtenFileTakesTheOldOnesPlace_data();
    void writtenFileTakesTheOldOnesPlace();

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

void TestScriptIo::failedWriteLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("line");   // FILE stands for the file
    QTest::addColumn<QString>("how");    // "sh:" a shell that runs $REPLAY, "signal:" a number, "memory", or "memory in the first frame"
    QTest::addColumn<bool>("throughLink"); // FILE is a link to the old file
    QTest::addColumn<QString>("reason");

    const QString limited = QStringLiteral("sh:trap '' XFSZ; ulimit -f 8 && exec \"$REPLAY\"");
    const QString notWritable = QStringLiteral(
        "sh:chmod a-w \"$DIR\" && if [ \"$(id -u)\" = 0 ]; then "
        "exec setpriv --bounding-set=-dac_override,-dac_read_search \"$REPLAY\" --no-window; "
        "else exec \"$REPLAY\" --no-window; fi");
    for (const QString& line : {QStringLiteral("snapshot FILE.png"), QStringLiteral("record FILE.gif 20")}) {
        const QByteArray word = line.section(' ', 0, 0).toUtf8();
        QTest::newRow(word + ": a file-size limit stops the write on the plate alone")
            << line << limited + " --no-window" << false << "File too large";
        QTest::newRow(word + ": a file-size limit stops the write through the window")
            << line << limited << false << "File too large";
        QTest::newRow(word + ": the file-size limit's signal ends the run")
            << line << "sh:ulimit -f 8 && exec \"$REPLAY\" --no-window" << false << "File size limit exceeded";
        QTest::newRow(word + ": a folder that is not writable") << line << notWritable << false << "Permission denied";
        QTest::newRow(word + ": a link whose file is cut short stays a link to the old file")
            << line << limited + " --no-window" << true << "File too large";
        QTest::newRow(word + ": memory that runs out") << line << "memory" << false << "Cannot allocate memory";
    }
    // The window shows an error of a frame in its box; memory running out in
    // a recorded frame (here the first, which makes the plate's edge marks)
    // fails the recording all the same.
    QTest::newRow("record: memory that runs out in a frame through the window")
        << "record FILE.gif 20" << "memory in the first frame" << false << "Cannot allocate memory";
    // Only a recording lasts long enough to be stopped from outside.
    const QString longRecording = QStringLiteral("record FILE.gif 1000000");
    QTest::newRow("record: stopped by SIGTERM") << longRecording << QString("signal:%1").arg(SIGTERM) << false << "Terminated";
    QTest::newRow("record: stopped by SIGINT") << longRecording << QString("signal:%1").arg(SIGINT) << false << "Interrupt";
    QTest::newRow("record: stopped by SIGHUP") << longRecording << QString("signal:%1").arg(SIGHUP) << true << "Hangup";
}

void TestScriptIo::failedWriteLeavesTheOldFile()
{
    QFETCH(QString, line);
    QFETCH(QString, how);
    QFETCH(bool, throughLink);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = dir.filePath("plate");
    line.replace("FILE", base);
    const QString file = line.section(' ', 1, 1);
    const QString kept = dir.filePath("kept");
    WriteContents(throughLink ? kept : file, OldBytes);
    if (throughLink)
        QVERIFY(QFile::link("kept", file));
    const QStringList before = Entries(dir.path());

    TWriteRun run;
    if (how.startsWith("sh:"))
        run = RunInShell(how.mid(3), file, dir.path(), line);
    else if (how.startsWith("signal:"))
        run = RunStoppedBy(how.mid(7).toInt(), dir.path(), line);
    else if (how == "memory in the first frame")
        run = RunOutOfMemory(line, "text 260\ncreate\n", FrameFailsFrom);
    else
        run = RunOutOfMemory(line);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(run.Status, int(ReplayBadScript));
    QVERIFY2(run.Err.contains(("cannot write " + file + ": " + reason + "").toUtf8()), run.Err.constData());
    QVERIFY(!run.Out.contains("message ")); // a failed write, not an error box
    QVERIFY(!run.Out.contains("plate "));   // nothing after the failed line ran
    QCOMPARE(Contents(file), OldBytes);
    if (throughLink)
        QCOMPARE(QFileInfo(file).symLinkTarget(), kept);
    QCOMPARE(Entries(dir.path()), before); // no temporary file left
}

void TestScriptIo::writtenFileTakesTheOldOnesPlace_data()
{
    QTest::addColumn<QString>("line"); // FILE stands for the file
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QByteArray>("magic");

    QTest::newRow("a snapshot replaces a file, which keeps its mode") << "snapshot FILE.png" << false << QByteArray("\x89PNG");
    QTest::newRow("a snapshot through a link replaces the link's file") << "snapshot FILE.png" << true << QByteArray("\x89PNG");
    QTest::newRow("a recording replaces a file, which keeps its mode") << "record FILE.gif 3" << false << QByteArray("GIF89a");
    QTest::newRow("a recording through a link replaces the link's file") << "record FILE.gif 3" << true << QByteArray("GIF89a");
}

void TestScriptIo::writtenFileTakesTheOldOnesPlace()
{
    QFETCH(QString, line);
    QFETCH(bool, throughLink);
    QFETCH(QByteArray, magic);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    line.replace("FILE", dir.filePath("plate"));
    const QString file = line.section(' ', 1, 1);
    const QString kept = dir.filePath("kept");
    const QString written = throughLink ? kept : file;
    WriteContents(written, OldBytes);
    const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                        QFile::ExeOther;
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(written, mode));
    if (throughLink)
        QVERIFY(QFile::link("kept", file));
    const QStringList before = Entries(dir.path());

    const TRun run = Replay("text 30\ncreate\n" + line.toStdString() + "\n");

    QVERIFY2(run.Status == ReplayOk, run.Err.c_str());
    QVERIFY(Contents(written).startsWith(magic));
    QCOMPARE(QFile::permissions(written) & modeBits, mode);
    QCOMPARE(QFileInfo(file).isSymLink(), throughLink);
    QCOMPARE(Entries(dir.path()), before);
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
