// The projector (F11): the plate enlarged on the whole screen, the status
// and the view's figures in large letters, the mouse over it landing on the
// plate pixel under it; F11 again closes it and the window is as designed.
#include "commands_fixture.h"

#include <QScreen>

class TestProjector : public QObject {
    Q_OBJECT

    TShownPlate plate;

private slots:
    void init() { plate.Open(); }
    void cleanup() { plate.Close(); }

    void f11ShowsThePlateEnlargedAndCloses();
    void mouseOverItIsTheMouseOverThePlate();
};

void TestProjector::f11ShowsThePlateEnlargedAndCloses()
{
    const QRect designed = plate->geometry();
    plate.Place({{100, 100}, {200, 100}});
    plate->ButtonPauseClick(plate->ButtonPause);
    plate->StepFrame();
    QTest::keyClick(plate.Window.get(), Qt::Key_F11);
    QVERIFY(plate->Projector && plate->Projector->isVisible());
    QVERIFY(plate->Projector->isFullScreen());
    QTRY_COMPARE(plate->Projector->size(), plate->Projector->screen()->size());
    const QRect picture = plate->Projector->PictureRect();
    QVERIFY2(picture.width() > 770 || picture.height() > 451 || plate->Projector->width() <= 770,
             qPrintable(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height())));
    QVERIFY(std::abs(double(picture.width()) / picture.height() - 770.0 / 451.0) < 0.01); // not stretched
    QCOMPARE(plate->Projector->PlatePoint(picture.topLeft()), QPoint(0, 0));
    // Keys pressed on it act as on the window: t chooses the next tempo.
    QTest::keyClick(plate->Projector, Qt::Key_T);
    QCOMPARE(plate->Tempo(), 60);
    QTest::keyClick(plate->Projector, Qt::Key_F11);
    QVERIFY(!plate->Projector->isVisible());
    QCOMPARE(plate->geometry(), designed);
    QVERIFY(plate.Errors.isEmpty());
}

void TestProjector::mouseOverItIsTheMouseOverThePlate()
{
    plate->SwitchProjector();
    QTRY_COMPARE(plate->Projector->size(), plate->Projector->screen()->size());
    const QRect r = plate->Projector->PictureRect();
    const QPoint at(r.left() + int((300 + 0.5) * r.width() / 770), r.top() + int((200 + 0.5) * r.height() / 451));
    QTest::mouseClick(plate->Projector, Qt::MiddleButton, {}, at);
    QCOMPARE(plate->Nodes.Count(), 1);
    QVERIFY(std::abs(plate->Nodes[0]->X - 300) <= 1 && std::abs(plate->Nodes[0]->Y - 200) <= 1);
    plate->SwitchProjector();
}

QTEST_MAIN(TestProjector)
#include "test_projector.moc"
