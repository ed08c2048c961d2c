// The runtime folder that the program names for Qt when the session names
// none: always one, always the user's own and closed to others, never one
// that someone else could have prepared, and never Qt's own fallback.
#include "platform/application.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether path is a folder of this user's, no link, mode 0700.
bool IsPrivate(const QString& path)
{
    // lstat looks at the entry itself. With stat, a link to a private folder would pass as that
    // folder.
    struct stat st {};
    // The call must succeed before the fields are read. The mask 07777 takes in the set-id and
    // sticky bits too, so a folder of mode 01700 does not count as 0700.
    return lstat(path.toLocal8Bit().constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == S_IRWXU;
}

// Gives the permission bits of the entry itself, without following a link, or 0 if there is no
// such entry.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return lstat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// The first test builds a situation in a temporary folder, calls EnsureRuntimeDir in this process
// and reads back XDG_RUNTIME_DIR. The second shows that a value already set wins, and the third
// looks at a whole child process from outside. The first two change the environment of the test
// process itself, so a new test must set or clear XDG_RUNTIME_DIR before it relies on it.
class TestRuntimeFolder : public QObject {
    Q_OBJECT

private slots:
    void namedFolderIsAlwaysPrivate_data();
    void namedFolderIsAlwaysPrivate();
    void aSetFolderIsKept();
    void plateReplayWithoutUsableTmpdirSaysNothing();
};

void TestRuntimeFolder::namedFolderIsAlwaysPrivate_data()
{
    QTest::addColumn<QString>("tmpdir");  // TMP stands for a fresh folder
    QTest::addColumn<QString>("prepare"); // a shell command run first in TMP, NAME the folder runtime-UID
    QTest::addColumn<QString>("named");   // "NAME" itself, "fresh" beside it in TMP, or "tmp" under /tmp

    QTest::newRow("a TMPDIR that does not exist: the folder goes under /tmp")
        << "/nonexistent-tmpdir" << "" << "tmp";
    // A relative path would resolve against the working folder, which the test moves into the
    // temporary folder so that a wrongly made folder can be found there.
    QTest::newRow("a relative TMPDIR: the folder goes under /tmp, not the working folder")
        << "relative" << "" << "tmp";
    QTest::newRow("a TMPDIR that names a file: the folder goes under /tmp")
        << "TMP/file" << ": > file" << "tmp";
    QTest::newRow("in an existing TMPDIR a new folder is made, mode 0700") << "TMP" << "" << "NAME";
    // The file kept inside shows that the folder is really reused: removing and remaking it would
    // lose the file and fail the comparison of the entries.
    QTest::newRow("an own folder of mode 0700 is reused") << "TMP" << "mkdir -m 0700 NAME && : > NAME/kept" << "NAME";
    QTest::newRow("an own folder of mode 0777 is left as it is, with what was planted in it, and a fresh one made")
        << "TMP" << "mkdir -m 0777 NAME && : > NAME/planted" << "fresh";
    QTest::newRow("an own folder of mode 0750 is not reused") << "TMP" << "mkdir -m 0750 NAME" << "fresh";
    QTest::newRow("another user's folder of mode 0700 is not reused")
        << "TMP" << "mkdir -m 0700 NAME && chown 65534 NAME" << "fresh";
    // The target alone would pass each check of owner and mode; only the link in its place makes
    // the name unusable.
    QTest::newRow("a link to an own folder of mode 0700 is not followed")
        << "TMP" << "mkdir -m 0700 elsewhere && ln -s elsewhere NAME" << "fresh";
    QTest::newRow("a file of that name is left as it is") << "TMP" << ": > NAME" << "fresh";
}

void TestRuntimeFolder::namedFolderIsAlwaysPrivate()
{
    QFETCH(QString, tmpdir);
    QFETCH(QString, prepare);
    QFETCH(QString, named);
    // Skips just this row, and before anything is created; the other rows run for any user.
    if (prepare.contains("chown") && geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = "runtime-" + QString::number(geteuid());
    const QString folder = dir.filePath(name);
    if (!prepare.isEmpty()) {
        // The commands run inside the temporary folder, so the bare name is enough and nothing
        // outside it is touched.
        prepare.replace("NAME", name);
        QProcess shell;
        shell.setWorkingDirectory(dir.path());
        shell.start("/bin/sh", {"-c", prepare});
        QVERIFY(shell.waitForFinished() && shell.exitCode() == 0);
    }
    const QFileInfo before(folder);
    // Mode and entries have to be read before the call, as they are what the folder is held
    // against afterwards. For a missing folder they are 0 and an empty list.
    const mode_t modeBefore = ModeOf(folder);
    const QStringList heldBefore = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    const QString workingBefore = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // A value that is already set would be kept, and the call would then not choose a folder at
    // all.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", tmpdir.replace("TMP", dir.path()).toLocal8Bit());

    EnsureRuntimeDir();

    const QString set = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Goes back before the first check, because a failed check returns at once and would leave the
    // process in a folder that is about to be deleted.
    QDir::setCurrent(workingBefore);
    QVERIFY2(IsPrivate(set), qPrintable(set));
    if (named == "NAME") {
        QCOMPARE(set, folder);
        // Covers both NAME rows: the reused folder still holds its file, and the new one is as
        // empty as the missing one was.
        QCOMPARE(QDir(set).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), heldBefore);
    } else if (named == "fresh") {
        // The fresh folder stands beside the taken name, with a hyphen and something more after
        // it. Only the beginning is checked, as the rest is not fixed.
        QVERIFY2(set.startsWith(folder + "-"), qPrintable(set));
        QCOMPARE(QDir(set).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        // What stood under the name stands as it was.
        QCOMPARE(QFileInfo(folder).isSymLink(), before.isSymLink());
        QCOMPARE(ModeOf(folder), modeBefore);
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), heldBefore);
        QDir(set).removeRecursively();
    } else {
        // Only the parent is compared, so the plain name and one with an ending both pass,
        // whatever already stands under /tmp.
        QCOMPARE(QFileInfo(set).path(), QStringLiteral("/tmp"));
        QVERIFY(!QFileInfo::exists(dir.filePath("relative")));
    }
}

void TestRuntimeFolder::aSetFolderIsKept()
{
    // The path need not exist: what counts is that the text of the variable comes back unchanged.
    qputenv("XDG_RUNTIME_DIR", "/somewhere/the/session/set");
    EnsureRuntimeDir();
    QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/somewhere/the/session/set"));
}

// Qt's own fallback would make a folder at the root of the file system and
// warn about it.
void TestRuntimeFolder::plateReplayWithoutUsableTmpdirSaysNothing()
{
    // The folder may already be there from something else, so the test compares before and after
    // instead of asking for its absence.
    const bool strayBefore = QFileInfo::exists("/runtime-" + QString::number(geteuid()));
    QProcess replay;
    // A copy of this process's environment: the changes reach only the child.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", "/nonexistent-tmpdir");
    replay.setProcessEnvironment(environment);
    replay.start(PLATE_REPLAY_PATH, {"-"});
    replay.write("text 5\ncreate\nidle\n");
    // Ends the child's input; a reader that waits for the end of the script would otherwise run
    // into the timeout.
    replay.closeWriteChannel();
    // False as well if the program could not be started, so the exit code below belongs to a
    // finished run.
    QVERIFY(replay.waitForFinished(60000));
    QCOMPARE(replay.exitCode(), 0);
    QCOMPARE(replay.readAllStandardError(), QByteArray());
    QCOMPARE(QFileInfo::exists("/runtime-" + QString::number(geteuid())), strayBefore);
}

QTEST_MAIN(TestRuntimeFolder)
#include "test_runtime_folder.moc"
