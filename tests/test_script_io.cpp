// Where a script run meets the file system and its input: a picture that
// cannot be written whole, and script lines too long to be a script.
#include "replay.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>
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

} // namespace

class TestScriptIo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { EnsureReplayApplication(); }

    void snapshotThatCannotBeWrittenWholeIsABadLine_data();
    void snapshotThatCannotBeWrittenWholeIsABadLine();
    void snapshotReplacesAPictureWhole();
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

QTEST_MAIN(TestScriptIo)
#include "test_script_io.moc"
