// Scripts played in the program's own window (astar-graph FILE, a dropped
// file, a ready lesson): the plate they end on is the one plate-replay
// makes, the error box says what the runner says, and the window goes on
// working after a bad line.
#include "../facsSteer/moveplate.h"
#include "lessons.h"
#include "replay.h"
#include "windowplay.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::string)

namespace {

// The error box's texts, in order, instead of the box.
struct TBoxes {
    TBoxes()
    {
        Application.OnError = [this](const std::string& text) { Texts.push_back(text); };
    }
    ~TBoxes() { Application.OnError = nullptr; }
    std::vector<std::string> Texts;
};

// What plate-replay prints for the script, but for its "message" lines: the
// window shows those in its box.
std::string PlateReplay(const std::string& script)
{
    std::istringstream in(script);
    std::ostringstream out, err;
    TReplayOptions options;
    options.NoWindow = true;
    RunReplay(in, out, err, options);
    std::istringstream printed(out.str());
    std::string kept;
    for (std::string line; std::getline(printed, line);)
        if (line.rfind("message ", 0) != 0)
            kept += line + '\n';
    return kept;
}

std::string WriteScript(const QTemporaryDir& dir, const std::string& script)
{
    const std::string path = dir.filePath(QStringLiteral("test.script")).toStdString();
    std::ofstream(path, std::ios::binary) << script;
    return path;
}

// A script file dropped onto the window, as a file manager drops it.
bool Drop(TPlayingWindow& windows, const std::string& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const TMovePlate* before = &windows.Window();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&windows.Window(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&windows.Window(), &drop);
    // It plays once the drop has ended, when the loop comes back.
    for (int turn = 0; turn < 100 && &windows.Window() == before; ++turn)
        QCoreApplication::sendPostedEvents(), QCoreApplication::processEvents();
    return &windows.Window() != before;
}

const char* const PlainScript = "attach 90\ntext 30\ncreate\nidle 12\nup left 40 40\nup right 730 410\nidle\n";

} // namespace

class TestWindowPlay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { EnsureReplayApplication(); }

    // Each script given on the command line and dropped: what it prints, the
    // boxes it opens, and the window after it.
    void plays_data()
    {
        QTest::addColumn<std::string>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::string>("boxes"); // each box's text, then a line feed
        QTest::addColumn<std::string>("printedBefore"); // what it prints up to its bad line

        const std::string plain = PlainScript;
        QTest::newRow("a whole script") << plain + "view search\ndump\n" << int(ReplayOk) << std::string()
                                        << std::string();
        // The refused count opens the box, and the script goes on after OK.
        QTest::newRow("a refused count") << "text abc\ncreate\n" + plain + "dump\n" << int(ReplayOk)
                                         << std::string("'abc' ist kein gültiger Integerwert.\n")
                                         << std::string();
        QTest::newRow("a bad line") << plain + "dump\nfrobnicate 3\ndump\n" << int(ReplayBadScript)
                                    << std::string("Das Skript bricht hier ab:\nline 9: unknown word: frobnicate 3\n")
                                    << plain + "dump\n";
        // A script from someone else writes no file through the window.
        QTest::newRow("a snapshot") << plain + "dump\nsnapshot /tmp/x.png\n" << int(ReplayBadScript)
                                    << std::string("Das Skript bricht hier ab:\nline 9: this runner cannot write "
                                                   "pictures: snapshot /tmp/x.png\n")
                                    << plain + "dump\n";
        QTest::newRow("a recording") << plain + "dump\nrecord /tmp/x.gif 5\n" << int(ReplayBadScript)
                                     << std::string("Das Skript bricht hier ab:\nline 9: this runner cannot write "
                                                    "animations: record /tmp/x.gif 5\n")
                                     << plain + "dump\n";
    }
    void plays()
    {
        QFETCH(std::string, script);
        QFETCH(int, status);
        QFETCH(std::string, boxes);
        QFETCH(std::string, printedBefore);
        const std::string expected = PlateReplay(printedBefore.empty() ? script : printedBefore);
        QTemporaryDir dir;
        const std::string path = WriteScript(dir, script);
        for (const bool dropped : {false, true}) {
            TBoxes shown;
            std::ostringstream out;
            TPlayingWindow windows(out);
            if (dropped) {
                // Onto a window that holds a plate already: the script starts afresh.
                windows.PlayText("text 50\ncreate\nidle 3\n");
                out.str("");
                QVERIFY(Drop(windows, path));
            } else {
                QCOMPARE(windows.PlayFile(path), status);
            }
            QCOMPARE(out.str(), expected);
            std::string texts;
            for (const std::string& text : shown.Texts)
                texts += text + '\n';
            QVERIFY2(texts == boxes, texts.c_str());
            // The window goes on: its own commands still act on the plate.
            TMovePlate& w = windows.Window();
            const int32_t before = w.Nodes.Count();
            w.Edi_NrRed->setText(QStringLiteral("5"));
            w.Button_Create->click();
            QCOMPARE(w.Nodes.Count(), before + 5);
        }
    }

    void unreadableFile()
    {
        TBoxes shown;
        std::ostringstream out;
        TPlayingWindow windows(out);
        QCOMPARE(windows.PlayFile("/nonexistent/folder/a.script"), int(ReplayBadScript));
        QCOMPARE(shown.Texts.size(), size_t(1));
        QCOMPARE(shown.Texts[0], std::string("Das Skript lässt sich nicht lesen:\n/nonexistent/folder/a.script: No "
                                             "such file or directory"));
    }

    // A drag of anything but one local file is not taken.
    void refusedDrops()
    {
        std::ostringstream out;
        TPlayingWindow windows(out);
        QMimeData text;
        text.setText(QStringLiteral("create"));
        QMimeData two;
        two.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.script")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.script"))});
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/a.script"))});
        for (QMimeData* data : {&text, &two, &web}) {
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&windows.Window(), &enter);
            QVERIFY(!enter.isAccepted());
        }
        // The window that plate-replay makes takes no drop at all.
        std::ostringstream sink;
        TWindowFace face(sink);
        QVERIFY(!face.Window().acceptDrops());
    }

    // Every lesson plays in the window to the plate that plate-replay makes,
    // without a box.
    void lessons()
    {
        QVERIFY(ReadyLessonCount >= 6);
        for (size_t i = 0; i < ReadyLessonCount; ++i) {
            const std::string script = std::string(ReadyLessons[i].Script) + "dump\n";
            TBoxes shown;
            std::ostringstream out;
            TPlayingWindow windows(out);
            QCOMPARE(windows.PlayText(script), int(ReplayOk));
            QCOMPARE(out.str(), PlateReplay(script));
            QVERIFY2(shown.Texts.empty(), ReadyLessons[i].Name);
            QVERIFY(std::string(ReadyLessons[i].TitleDe).size() > 0 && std::string(ReadyLessons[i].TitleEn).size() > 0);
        }
    }

    // l opens the lessons, and so does the help's button.
    void lessonKey()
    {
        std::ostringstream out;
        TPlayingWindow windows(out);
        int asked = 0;
        windows.Window().OnLessons = [&] { ++asked; };
        windows.Window().FormKeyDown(&windows.Window(), Qt::Key_L);
        QCOMPARE(asked, 1);
        windows.Window().FormKeyDown(&windows.Window(), Qt::Key_F1);
        auto* button = windows.Window().HelpBox->findChild<QPushButton*>(QStringLiteral("HelpLessons"));
        QVERIFY(button);
        button->click();
        QCOMPARE(asked, 2);
        QVERIFY(windows.Window().HelpBox->isVisible()); // the box stays open beside the menu
    }
};

QTEST_MAIN(TestWindowPlay)
#include "test_windowplay.moc"
