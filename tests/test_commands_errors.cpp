// Create Nodes with a count it must refuse: a text that is no integer, or one
// that would take the plate above its node limit. The plate stays as it was,
// the error box says why, no frame runs while it is open, and the program
// carries on after it.
#include "commands_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

class TestCommandErrors : public QObject {
    Q_OBJECT

    TShownPlate plate;

    // A plate with nodes, a start, a goal and a picture on the image.
    void MakeSmallPlate()
    {
        plate.Place({{100, 100}, {200, 150}, {300, 200}});
        plate.TypeCount(QStringLiteral("2"));
        plate.ClickCreate();
        QVERIFY(plate.Errors.isEmpty());
        QCOMPARE(plate->Nodes.Count(), 5);
    }

    void Fill(int nodes)
    {
        for (int i = 0; i < nodes; ++i)
            plate->AddNodeAt(5 + i % 760, 5 + (i / 760) * 30);
    }

private slots:
    void init() { plate.Open(); }
    void cleanup() { plate.Close(); }

    void refusedText_data();
    void refusedText();
    void nodeLimit_data();
    void nodeLimit();
    void middleClickOnAFullPlate();
    void errorBoxHoldsTheFramesUntilClosed();
};

void TestCommandErrors::refusedText_data()
{
    QTest::addColumn<QString>("count");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("an empty text") << QString();
    QTest::newRow("a number with a trailing blank") << QStringLiteral("12 ");
    QTest::newRow("a number beyond 32 bits") << QStringLiteral("99999999999");
}

void TestCommandErrors::refusedText()
{
    QFETCH(QString, count);
    MakeSmallPlate();
    plate.TypeCount(count);
    QCOMPARE(plate->Edi_NrRed->text(), count);
    const TPlateSnapshot before(*plate);

    plate.ClickCreate();

    QCOMPARE(plate.Errors, QStringList{"'" + count + "' ist kein gültiger Integerwert."});
    QVERIFY(TPlateSnapshot(*plate) == before);

    // The next command works as if nothing had happened.
    plate.TypeCount(QStringLiteral("1"));
    plate.ClickCreate();
    QCOMPARE(plate->Nodes.Count(), 6);
    QCOMPARE(plate->Label2->text(), QStringLiteral("6"));
    QCOMPARE(plate.Errors.size(), 1);
}

void TestCommandErrors::nodeLimit_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("after"); // -1: refused

    QTest::newRow("10001 on an empty plate is refused") << 0 << "10001" << -1;
    QTest::newRow("the largest integer on an empty plate is refused") << 0 << "2147483647" << -1;
    QTest::newRow("the largest integer on a plate with nodes is refused, not wrapped round")
        << 5 << "2147483647" << -1;
    QTest::newRow("a hexadecimal count above the limit is refused") << 0 << "$2711" << -1;
    QTest::newRow("11 more on 9990 nodes are refused") << 9990 << "11" << -1;
    QTest::newRow("1 more on a full plate is refused") << 10000 << "1" << -1;
    QTest::newRow("10000 on an empty plate fill it") << 0 << "10000" << 10000;
    QTest::newRow("10 more on 9990 nodes fill the plate") << 9990 << "10" << 10000;
    QTest::newRow("0 on a full plate still sets start and goal") << 10000 << "0" << 10000;
    QTest::newRow("a negative count on a full plate still sets start and goal") << 10000 << "-3" << 10000;
}

void TestCommandErrors::nodeLimit()
{
    QFETCH(int, before);
    QFETCH(QString, count);
    QFETCH(int, after);
    Fill(before);
    plate.TypeCount(count);
    const TPlateSnapshot snapshot(*plate);

    plate.ClickCreate();

    if (after < 0) {
        QCOMPARE(plate.Errors, QStringList{"'" + count + "' ist zu groß: höchstens 10000 Knoten."});
        QVERIFY(TPlateSnapshot(*plate) == snapshot);
        return;
    }
    QVERIFY(plate.Errors.isEmpty());
    QCOMPARE(plate->Nodes.Count(), after);
    QCOMPARE(RandomState, SeedAfter(snapshot.Seed, 4 * (after - before)));
    QCOMPARE(plate->Label2->text(), QString::number(after));
    QCOMPARE(plate->StartNode, plate->Nodes.First());
    QCOMPARE(plate->GoalNode, plate->Nodes.Last());
}

void TestCommandErrors::middleClickOnAFullPlate()
{
    Fill(9999);
    plate.ClickPlate(Qt::MiddleButton, {300, 400});
    QCOMPARE(plate->Nodes.Count(), 10000);
    QCOMPARE(plate->Label2->text(), QStringLiteral("10000"));
    const TPlateSnapshot full(*plate);

    plate.ClickPlate(Qt::MiddleButton, {310, 400});

    QVERIFY(TPlateSnapshot(*plate) == full);
    QVERIFY(plate.Errors.isEmpty());
}

// With no sink of its own the program shows the real box; it must hold the
// frames while it is open and let them go on once it is closed.
void TestCommandErrors::errorBoxHoldsTheFramesUntilClosed()
{
    Application.OnError = nullptr;
    // One node alone never stops, so every frame moves it.
    plate.TypeCount(QStringLiteral("1"));
    plate.ClickCreate();
    QTRY_VERIFY(plate.Frames > 3);
    plate.TypeCount(QStringLiteral("abc"));

    struct {
        bool Seen = false;
        QMessageBox::Icon Icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons Buttons;
        QString Text, Title;
        int FramesWhileOpen = -1;
        bool MovedWhileOpen = true;
    } box;
    int framesAtClick = 0;
    std::vector<QPoint> positions;
    const auto where = [&] {
        std::vector<QPoint> p;
        for (const TBaseShape* n : plate->Nodes)
            p.emplace_back(n->X, n->Y);
        return p;
    };

    // Looks for the box from inside its own loop, lets that loop turn for a
    // while, then presses OK. Gives up (and closes whatever is modal) after
    // five seconds so that a missing box cannot hang the test.
    int polls = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ++polls;
        auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (open && !box.Seen) {
            box.Seen = true;
            box.Icon = open->icon();
            box.Buttons = open->standardButtons();
            box.Text = open->text();
            box.Title = open->windowTitle();
            polls = 0;
        }
        if (box.Seen && polls == 20) {
            box.FramesWhileOpen = plate.Frames - framesAtClick;
            box.MovedWhileOpen = where() != positions;
            QTest::mouseClick(open->button(QMessageBox::Ok), Qt::LeftButton);
        }
        if (polls > 500) {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            poll.stop();
        }
    });
    poll.start();
    positions = where();
    framesAtClick = plate.Frames;

    plate.ClickCreate(); // returns when the box is closed
    poll.stop();

    QVERIFY(box.Seen);
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.Text, QStringLiteral("'abc' ist kein gültiger Integerwert."));
    QCOMPARE(box.Title, QCoreApplication::applicationName());
    QCOMPARE(box.FramesWhileOpen, 0);
    QVERIFY(!box.MovedWhileOpen);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // Nothing changed behind the box, and the frames go on after it.
    QCOMPARE(plate->Nodes.Count(), 1);
    QCOMPARE(plate->Label2->text(), QStringLiteral("1"));
    QTRY_VERIFY(plate.Frames > framesAtClick);
    QTRY_VERIFY(where() != positions);
}

QTEST_MAIN(TestCommandErrors)
#include "test_commands_errors.moc"
