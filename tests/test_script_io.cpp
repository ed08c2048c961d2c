// Where a script run meets the file system and its input: a file that is
// written whole or not at all, whatever stops it, and script lines too long
// to be a script.
#include "replay.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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

// Runs `shell` under /bin/sh, with FILE, DIR and REPLAY set, on `script` as
// its standard input.
TWriteRun RunScriptInShell(const QString& shell, const QString& file, const QString& dir, const QByteArray& script)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FILE", file);
    environment.insert("DIR", dir);
    environment.insert("REPLAY", PLATE_REPLAY_PATH);
    process.setProcessEnvironment(environment);
    process.start("/bin/sh", {"-c", shell});
    process.write(script);
    process.closeWriteChannel();
    return Finished(process, 120000);
}

// Runs plate-replay under /bin/sh, with FILE, DIR and REPLAY set, on the
// plate's lines and `line`.
TWriteRun RunInShell(const QString& shell, const QString& file, const QString& dir, const QString& line)
{
    return RunScriptInShell(shell, file, dir, QByteArray(PlateLines) + line.toUtf8() + "\ndump\n");
}

// Runs the shell's command with the capabilities that let root write any
// file dropped, so that a file's mode binds root as it binds every user.
const char AsUser[] = "if [ \"$(id -u)\" = 0 ]; then "
                      "exec setpriv --bounding-set=-dac_override,-dac_read_search,-fowner \"$REPLAY\" --no-window; "
                      "else exec \"$REPLAY\" --no-window; fi";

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


// How a child ended (its wait status) and what it said on standard error.
struct TEnded {
    int WaitStatus = -1;
    QByteArray Err;
};

// Starts plate-replay --no-window on `script`, with TMPDIR set to `scratch`,
// and sends it `signal` as soon as a hidden (temporary) file shows in
// `watched`. Waits for it to end.
TEnded SpawnStoppedBy(int signal, const QString& watched, const QString& scratch, const QByteArray& script)
{
    QTemporaryDir io;
    WriteContents(io.filePath("script"), script);
    const QByteArray in = io.filePath("script").toUtf8(), err = io.filePath("err").toUtf8();
    const QByteArray tmp = scratch.toUtf8();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int input = ::open(in.constData(), O_RDONLY);
        const int output = ::open("/dev/null", O_WRONLY);
        const int errors = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(input, 0);
        ::dup2(output, 1);
        ::dup2(errors, 2);
        ::setenv("TMPDIR", tmp.constData(), 1);
        std::signal(signal, SIG_DFL); // as a shell starts it, whatever this test ignores
        ::execl(PLATE_REPLAY_PATH, PLATE_REPLAY_PATH, "--no-window", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    TEnded ended;
    const auto hidden = [&watched] { return !QDir(watched).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression("^\\.")).isEmpty(); };
    for (int k = 0; k < 1200 && !hidden() && ::waitpid(pid, &ended.WaitStatus, WNOHANG) == 0; ++k)
        QThread::msleep(50);
    ::kill(pid, signal);
    ::waitpid(pid, &ended.WaitStatus, 0);
    ended.Err = Contents(io.filePath("err"));
    return ended;
}

// The wait status of a process that `signal` ends by its default action,
// with the core limit this process has.
int EndedBySignalAlone(int signal)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
        ::_exit(0);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    return status;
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
    void openStreamIsWrittenWhereItStands_data();
    void openStreamIsWrittenWhereItStands();
    void targetIsReplacedOnlyWhereShellCouldWrite_data();
    void targetIsReplacedOnlyWhereShellCouldWrite();
    void everyCatchableSignalCleansUp_data();
    void everyCatchableSignalCleansUp();
    void nameWithNulIsABadLine_data();
    void nameWithNulIsABadLine();
    void recordingHasALargestFrameCount_data();
    void recordingHasALargestFrameCount();
    void badLineIsEchoedVisiblyAndShort_data();
    void badLineIsEchoedVisiblyAndShort();
    void bothFacesWriteTheSameBytesQuietly();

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
    const QString longRecording = QStringLiteral("record FILE.gif 36000");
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

    QVERIFY2(run.Status == ReplayBadScript, (QByteArray::number(run.Status) + " " + run.Err).constData());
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

namespace {

// The two dumps and the written bytes that a script printing a dump, writing
// `line` and printing a dump again gives with its file a plain one.
struct TReference {
    QByteArray First, Second, Bytes;
};

TReference ReferenceRun(const QByteArray& lines, const QString& line)
{
    QTemporaryDir dir;
    const QString ending = line.startsWith("record") ? ".gif" : ".png";
    QString plain = line;
    plain.replace(QRegularExpression("^(\\w+) \\S+"), "\\1 " + dir.filePath("reference" + ending));
    std::istringstream in((lines + "dump\n" + plain.toUtf8() + "\ndump\n").toStdString());
    std::ostringstream out, err;
    TReplayOptions options;
    options.NoWindow = true;
    RunReplay(in, out, err, options);
    const QByteArray printed = QByteArray::fromStdString(out.str());
    const qsizetype cut = printed.indexOf("end\n") + 4;
    return {printed.left(cut), printed.mid(cut), Contents(dir.filePath("reference" + ending))};
}

// The bytes that tokens (OLD, FIRST, BYTES, SECOND, separated by blanks)
// stand for.
QByteArray Joined(const QString& tokens, const TReference& reference)
{
    QByteArray joined;
    for (const QString& token : tokens.split(' ', Qt::SkipEmptyParts))
        joined += token == "OLD" ? OldBytes : token == "FIRST" ? reference.First : token == "SECOND" ? reference.Second : reference.Bytes;
    return joined;
}

const char StreamLines[] = "text 5\ncreate\n";

} // namespace

void TestScriptIo::openStreamIsWrittenWhereItStands_data()
{
    QTest::addColumn<QString>("line");  // DIR stands for the folder
    QTest::addColumn<QString>("shell"); // starts $REPLAY; FILE holds OLD before
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file");  // what FILE holds after: OLD, FIRST and SECOND (the dumps), BYTES (the picture)
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString log = "exec \"$REPLAY\" --no-window >> \"$FILE\"";
    QTest::newRow("a snapshot to /dev/stdout lands in the log that standard output appends to, between the dumps")
        << "snapshot /dev/stdout" << log << 0 << "OLD FIRST BYTES SECOND" << "" << "";
    QTest::newRow("the same through the window, with the same bytes")
        << "snapshot /dev/stdout" << "exec \"$REPLAY\" >> \"$FILE\"" << 0 << "OLD FIRST BYTES SECOND" << "" << "";
    QTest::newRow("a snapshot to /dev/stderr lands in the log that standard error appends to")
        << "snapshot /dev/stderr" << "exec \"$REPLAY\" --no-window 2>> \"$FILE\"" << 0 << "OLD BYTES" << "FIRST SECOND" << "";
    QTest::newRow("a snapshot to /dev/fd/3 lands in the file the shell opened as 3 for appending")
        << "snapshot /dev/fd/3" << "exec \"$REPLAY\" --no-window 3>> \"$FILE\"" << 0 << "OLD BYTES" << "FIRST SECOND" << "";
    QTest::newRow("a snapshot to /proc/self/fd/1 goes where standard output stands in a file opened with >")
        << "snapshot /proc/self/fd/1" << "exec \"$REPLAY\" --no-window > \"$FILE\"" << 0 << "FIRST BYTES SECOND" << "" << "";
    QTest::newRow("a snapshot to /dev/stdout goes into the pipe that standard output is")
        << "snapshot /dev/stdout" << "\"$REPLAY\" --no-window | cat > \"$FILE\"" << 0 << "FIRST BYTES SECOND" << "" << "";
    QTest::newRow("a recording through a link ending in .gif that leads to /dev/stdout goes into the pipe")
        << "record DIR/out.gif 3" << "ln -s /dev/stdout \"$DIR/out.gif\" && \"$REPLAY\" --no-window | cat > \"$FILE\""
        << 0 << "FIRST BYTES SECOND" << "" << "";
    QTest::newRow("a descriptor that is not open is a failed write")
        << "snapshot /dev/fd/9" << log << 2 << "OLD FIRST" << ""
        << "line 4: cannot write /dev/fd/9: Bad file descriptor: snapshot /dev/fd/9\n";
    QTest::newRow("standard input, open only for reading, is a failed write")
        << "snapshot /dev/stdin" << log << 2 << "OLD FIRST" << ""
        << "line 4: cannot write /dev/stdin: Bad file descriptor: snapshot /dev/stdin\n";
}

void TestScriptIo::openStreamIsWrittenWhereItStands()
{
    QFETCH(QString, line);
    QFETCH(QString, shell);
    QFETCH(int, status);
    QFETCH(QString, file);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    line.replace("DIR", dir.path());
    const QString log = dir.filePath("log.txt");
    WriteContents(log, OldBytes);
    const TReference reference = ReferenceRun(StreamLines, line);
    QVERIFY(!reference.Bytes.isEmpty());

    const TWriteRun run = RunScriptInShell(shell, log, dir.path(), StreamLines + QByteArray("dump\n") + line.toUtf8() + "\ndump\n");

    QCOMPARE(run.Status, status);
    QCOMPARE(run.Err, err.toUtf8());
    QCOMPARE(run.Out, Joined(out, reference));
    QVERIFY(Contents(log) == Joined(file, reference)); // byte for byte (QCOMPARE would print a picture)
    QCOMPARE(Entries(dir.path()).filter(QRegularExpression("^\\.")), QStringList());
}

void TestScriptIo::targetIsReplacedOnlyWhereShellCouldWrite_data()
{
    QTest::addColumn<QString>("line");    // FILE stands for the name written
    QTest::addColumn<QString>("prepare"); // a shell command run first, with FILE and DIR; OLD is in DIR/kept
    QTest::addColumn<QString>("shell");
    QTest::addColumn<bool>("refused");    // else the file that FILE leads to takes the new bytes
    QTest::addColumn<QString>("reason");

    const QString everyRight = "exec \"$REPLAY\" --no-window";
    const QString readOnly = "cp \"$DIR/kept\" \"$FILE\" && chmod 0444 \"$FILE\"";
    for (const QString& line : {QStringLiteral("snapshot FILE"), QStringLiteral("record FILE 3")}) {
        const QByteArray word = line.section(' ', 0, 0).toUtf8();
        QTest::newRow(word + ": a file of mode 0444 stays, for a user without the right to override it")
            << line << readOnly << QString(AsUser) << true << "Permission denied";
        QTest::newRow(word + ": a FIFO that nobody reads is refused at once")
            << line << "mkfifo \"$FILE\"" << everyRight << true << "No such device or address";
    }
    QTest::newRow("a file of mode 0444 is replaced for root, as > would write it, and keeps its mode")
        << "snapshot FILE" << readOnly << everyRight << false << "";
    // The kernel decides by its fs.protected_symlinks: refused where it
    // protects such links, followed where it does not.
    QTest::newRow("a link that another user planted in a sticky folder is followed only where > follows it")
        << "snapshot FILE"
        << "mkdir -m 1777 \"$DIR/shared\" && ln -s \"$DIR/kept\" \"$FILE\" && chown -h 65534:65534 \"$FILE\""
        << everyRight << false << "Permission denied";
}

void TestScriptIo::targetIsReplacedOnlyWhereShellCouldWrite()
{
    QFETCH(QString, line);
    QFETCH(QString, prepare);
    QFETCH(QString, shell);
    QFETCH(bool, refused);
    QFETCH(QString, reason);
    if (prepare.contains("chown") && ::geteuid() != 0)
        QSKIP("only root can plant a link in another user's name");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ending = line.startsWith("record") ? ".gif" : ".png";
    const QString file = dir.filePath(prepare.contains("shared") ? "shared/plate" + ending : "plate" + ending);
    line.replace("FILE", file);
    const QString kept = dir.filePath("kept");
    WriteContents(kept, OldBytes);
    QCOMPARE(RunScriptInShell(prepare, file, dir.path(), "").Status, 0);
    if (prepare.contains("chown"))
        refused = RunScriptInShell(": >> \"$FILE\"", file, dir.path(), "").Status != 0; // what > would meet
    const QFileInfo before(file);
    const QString written = before.isSymLink() ? kept : file;
    const QFile::Permissions mode = QFile::permissions(written);
    const QStringList entries = Entries(dir.path());
    const TReference reference = ReferenceRun(PlateLines, line);

    const TWriteRun run = RunInShell(shell, file, dir.path(), line);

    if (refused) {
        QCOMPARE(run.Status, int(ReplayBadScript));
        QCOMPARE(run.Err, ("line 4: cannot write " + file + ": " + reason + ": " + line + "\n").toUtf8());
        QCOMPARE(run.Out, QByteArray());
        if (before.isFile())
            QCOMPARE(Contents(written), OldBytes);
    } else {
        QVERIFY2(run.Status == ReplayOk, run.Err.constData());
        QCOMPARE(run.Err, QByteArray());
        QVERIFY(Contents(written) == reference.Bytes);
    }
    QCOMPARE(Contents(kept), written == kept && !refused ? reference.Bytes : OldBytes);
    QCOMPARE(QFileInfo(file).isSymLink(), before.isSymLink());
    QCOMPARE(QFile::permissions(written), mode);
    QCOMPARE(Entries(dir.path()), entries);
}

void TestScriptIo::everyCatchableSignalCleansUp_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("toDevice"); // the recording goes through a link to /dev/null, by a scratch file in TMPDIR
    QTest::addColumn<bool>("byTheSignal"); // else: status 2, as a failed write

    QTest::newRow("SIGQUIT ends the run by itself, core and all, as it would have") << SIGQUIT << false << true;
    QTest::newRow("SIGUSR1 ends the run by itself") << SIGUSR1 << false << true;
    QTest::newRow("SIGUSR2 ends the run by itself") << SIGUSR2 << false << true;
    QTest::newRow("SIGALRM ends the run by itself") << SIGALRM << false << true;
    QTest::newRow("SIGPIPE ends the run by itself") << SIGPIPE << false << true;
    QTest::newRow("SIGVTALRM ends the run by itself") << SIGVTALRM << false << true;
    QTest::newRow("SIGPROF ends the run by itself") << SIGPROF << false << true;
    QTest::newRow("SIGQUIT removes the scratch file of a recording to a device") << SIGQUIT << true << true;
    QTest::newRow("SIGTERM removes the scratch file of a recording to a device, status 2") << SIGTERM << true << false;
}

void TestScriptIo::everyCatchableSignalCleansUp()
{
    QFETCH(int, signal);
    QFETCH(bool, toDevice);
    QFETCH(bool, byTheSignal);
    QTemporaryDir dir, scratch;
    QVERIFY(dir.isValid() && scratch.isValid());
    const QString file = dir.filePath("plate.gif");
    if (toDevice)
        QVERIFY(QFile::link("/dev/null", file));
    else
        WriteContents(file, OldBytes);
    const QStringList before = Entries(dir.path());

    const TEnded ended = SpawnStoppedBy(signal, toDevice ? scratch.path() : dir.path(), scratch.path(),
                                        QByteArray(PlateLines) + "record " + file.toUtf8() + " 36000\ndump\n");

    if (byTheSignal) {
        QVERIFY2(WIFSIGNALED(ended.WaitStatus), ended.Err.constData());
        QCOMPARE(WTERMSIG(ended.WaitStatus), signal);
        QCOMPARE(ended.WaitStatus, EndedBySignalAlone(signal)); // the same core-dump flag
    } else {
        QVERIFY(WIFEXITED(ended.WaitStatus));
        QCOMPARE(WEXITSTATUS(ended.WaitStatus), int(ReplayBadScript));
    }
    QCOMPARE(ended.Err, ("cannot write " + file + ": " + QString::fromUtf8(strsignal(signal)) + "\n").toUtf8());
    if (!toDevice)
        QCOMPARE(Contents(file), OldBytes);
    QCOMPARE(Entries(dir.path()), before);
    QCOMPARE(Entries(scratch.path()), QStringList());
}

void TestScriptIo::nameWithNulIsABadLine_data()
{
    QTest::addColumn<std::string>("line"); // DIR stands for the folder
    QTest::addColumn<std::string>("shown");

    QTest::newRow("a snapshot whose name a NUL would cut short")
        << std::string("snapshot DIR/evil.sh\0.png", 25) << std::string("snapshot DIR/evil.sh\\x00.png");
    QTest::newRow("a recording whose name a NUL would cut before its .gif")
        << std::string("record DIR/evil.sh\0.gif 2", 25) << std::string("record DIR/evil.sh\\x00.gif 2");
}

void TestScriptIo::nameWithNulIsABadLine()
{
    QFETCH(std::string, line);
    QFETCH(std::string, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.path().toStdString();
    line.replace(line.find("DIR"), 3, path);
    shown.replace(shown.find("DIR"), 3, path);

    const TRun run = Replay("text 5\ncreate\n" + line + "\ndump\n");

    QCOMPARE(run.Status, int(ReplayBadScript));
    QCOMPARE(run.Err, "line 3: NUL in the file name: " + shown + "\n");
    QCOMPARE(run.Out, std::string());
    QCOMPARE(Entries(dir.path()), QStringList());
}

void TestScriptIo::recordingHasALargestFrameCount_data()
{
    QTest::addColumn<std::string>("count");
    QTest::addColumn<int32_t>("asked"); // the frames the writer is asked for; 0: a bad line

    QTest::newRow("ten minutes at 60 frames a second are recorded") << std::string("36000") << int32_t(36000);
    QTest::newRow("one frame more is a bad line") << std::string("36001") << int32_t(0);
    QTest::newRow("the largest number is a bad line, not a full disk") << std::string("2147483647") << int32_t(0);
}

void TestScriptIo::recordingHasALargestFrameCount()
{
    QFETCH(std::string, count);
    QFETCH(int32_t, asked);
    TPlateFace face;
    std::ostringstream out, err;
    TScriptOptions options;
    int32_t frames = 0;
    options.WriteAnimation = [&](const std::string&, int, int, int32_t k, const std::function<const uint32_t*()>&) { frames = k; };
    TScriptRunner runner(face, out, err, options);
    std::istringstream script("text 5\ncreate\nrecord plate.gif " + count + "\n");

    QCOMPARE(runner.Run(script), asked ? int(ReplayOk) : int(ReplayBadScript));
    QCOMPARE(frames, asked);
    QCOMPARE(err.str(), asked ? std::string() : "line 3: more than 36000 frames to record: record plate.gif " + count + "\n");
}

void TestScriptIo::badLineIsEchoedVisiblyAndShort_data()
{
    QTest::addColumn<std::string>("line");
    QTest::addColumn<std::string>("err");

    const std::string unknown = "line 3: unknown word: ";
    QTest::newRow("an escape sequence is shown as text, not acted on by the terminal")
        << std::string("\x1b[2J\x1b]0;owned\x07") << unknown + "\\x1b[2J\\x1b]0;owned\\x07\n";
    QTest::newRow("a carriage return inside the line and a tab are shown")
        << std::string("fly\r 3\t") << unknown + "fly\\x0d 3\\x09\n";
    QTest::newRow("DEL and a C1 control are shown byte by byte")
        << std::string("fly\x7f\xc2\x9b") << unknown + "fly\\x7f\\xc2\\x9b\n";
    QTest::newRow("binary junk is shown byte by byte")
        << std::string("\xff\xfe\x01\x80") << unknown + "\\xff\\xfe\\x01\\x80\n";
    QTest::newRow("UTF-8 text stays as it is") << std::string("Flüge 3 €") << unknown + "Flüge 3 €\n";
    QTest::newRow("a line of 200 characters is shown whole") << std::string(200, 'x') << unknown + std::string(200, 'x') + "\n";
    QTest::newRow("a line of 201 characters is cut to 200, with its length")
        << std::string(201, 'x') << unknown + std::string(185, 'x') + "... (201 bytes)\n";
    std::string escapes, euros;
    for (int k = 0; k < 46; ++k)
        escapes += "\\x1b";
    for (int k = 0; k < 185; ++k)
        euros += "€";
    QTest::newRow("a long line of control characters is cut between two escapes")
        << std::string(1000, '\x1b') << unknown + escapes + "... (1000 bytes)\n";
    QTest::newRow("a long line of three-byte characters is cut between two characters")
        << [] { std::string s; for (int k = 0; k < 300; ++k) s += "€"; return s; }() << unknown + euros + "... (900 bytes)\n";
    QTest::newRow("a line past the limit shows its start escaped")
        << "\x1b" + std::string(LineLimit, 'x') << "line 3: line longer than 1048576 bytes: \\x1b" + std::string(56, 'x') + "...\n";
}

void TestScriptIo::badLineIsEchoedVisiblyAndShort()
{
    QFETCH(std::string, line);
    QFETCH(std::string, err);

    const TRun run = Replay("dump\n# a comment\n" + line + "\ndump\n");

    QCOMPARE(run.Status, int(ReplayBadScript));
    QCOMPARE(run.Err, err);
}

// The window and the plate alone save the same PNG bytes, and the window
// says nothing on standard error while the search view shows its node tips.
void TestScriptIo::bothFacesWriteTheSameBytesQuietly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray script = "text 260\ncreate\nidle 3\nview search\n";
    for (int x = 10; x < 770; x += 40)
        for (int y = 10; y < 451; y += 40)
            script += "move " + QByteArray::number(x) + " " + QByteArray::number(y) + "\n";
    QByteArray pictures[2];
    for (int face = 0; face < 2; ++face) {
        const QString file = dir.filePath(face ? "alone.png" : "window.png");
        const TWriteRun run = RunScriptInShell(face ? "exec \"$REPLAY\" --no-window" : "exec \"$REPLAY\"", file, dir.path(),
                                               script + "snapshot " + file.toUtf8() + "\n");
        QCOMPARE(run.Status, 0);
        QCOMPARE(run.Err, QByteArray());
        pictures[face] = Contents(file);
    }
    QVERIFY(pictures[0].startsWith("\x89PNG"));
    QVERIFY(pictures[0] == pictures[1]);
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
