// The window as it is drawn: the background round the plate, black or red,
// the controls in the desktop's own colours whatever caption colour their
// group box has, and what switching the background costs over a long run.
#include "commands_fixture.h"
#include "support/liveheap.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSlider>

namespace {

// The darkest pixel inside the bar's arrow button at the given end, as the
// bar draws itself: within the button's outline the glyph is the darkest thing.
int DarkestArrowGray(QScrollBar* bar, QStyle::SubControl arrow)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect button =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).adjusted(2, 2, -2, -2);
    const QImage picture = bar->grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    int darkest = 255;
    for (int y = int(button.top() * scale); y <= int(button.bottom() * scale); ++y)
        for (int x = int(button.left() * scale); x <= int(button.right() * scale); ++x)
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    return darkest;
}

} // namespace

class TestWindowLook : public QObject {
    Q_OBJECT

    TShownPlate plate;

private slots:
    void init() { plate.Open(); }
    void cleanup() { plate.Close(); }

    void backgroundAsDrawn();
    void captionsAsDrawn_data();
    void captionsAsDrawn();
    void scrollBarArrowsAreVisible_data();
    void scrollBarArrowsAreVisible();
    void controlsKeepTheDesktopColours();
    void switchingTheBackgroundCostsNoMemory();
};

// Between the components, the window shows its colour: black, red while
// paused, and the labels show it behind their text.
void TestWindowLook::backgroundAsDrawn()
{
    const QPoint open(3, 475);                          // left of Label1
    const QPoint behindLabel = plate->Label3->geometry().bottomRight() - QPoint(1, 1); // past "MausRadius:"'s text
    QImage shown = plate->grab().toImage();
    QCOMPARE(shown.pixel(open), qRgb(0, 0, 0));
    QCOMPARE(shown.pixel(behindLabel), qRgb(0, 0, 0));

    QTest::mouseClick(plate->ButtonPause, Qt::LeftButton);
    shown = plate->grab().toImage();
    QCOMPARE(shown.pixel(open), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(behindLabel), qRgb(255, 0, 0));

    QTest::mouseClick(plate->ButtonPause, Qt::LeftButton);
    QCOMPARE(plate->grab().toImage().pixel(open), qRgb(0, 0, 0));
}

void TestWindowLook::captionsAsDrawn_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<TColor>("colour");
    QTest::newRow("Label1 in white") << "Label1" << clWhite;
    QTest::newRow("Lbl_Pfad in red") << "Lbl_Pfad" << clRed;
    QTest::newRow("Label7 in the settings box in white") << "Label7" << clWhite;
    QTest::newRow("the settings box's caption in the window colour") << "GroupBox2" << clWhite;
    QTest::newRow("the operating box's caption in the window colour") << "GroupBox3" << clWhite;
}

// The text itself is drawn in the caption's colour: its fully covered pixels
// have it, near enough for the smoothing of the glyphs' edges.
void TestWindowLook::captionsAsDrawn()
{
    QFETCH(QString, component);
    QFETCH(TColor, colour);
    auto* target = plate->findChild<QWidget*>(component);
    QVERIFY(target);
    QRect text = target->rect();
    if (auto* box = qobject_cast<QGroupBox*>(target)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        text = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    }
    const QImage shown = plate->grab(QRect(target->mapTo(plate.Window.get(), text.topLeft()), text.size())).toImage();
    int matching = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            matching += std::abs(qRed(shown.pixel(x, y)) - int(colour >> 16)) < 60 &&
                        std::abs(qGreen(shown.pixel(x, y)) - int((colour >> 8) & 0xFF)) < 60 &&
                        std::abs(qBlue(shown.pixel(x, y)) - int(colour & 0xFF)) < 60;
    QVERIFY2(matching > 0, qPrintable(component));
}

void TestWindowLook::scrollBarArrowsAreVisible_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<bool>("paused");
    QTest::newRow("ScrollBar1 on the window") << "ScrollBar1" << false;
    QTest::newRow("SB_RepelDistRot in the settings box with its white caption") << "SB_RepelDistRot" << false;
    QTest::newRow("ScrollBar_DistRot in the settings box with its white caption") << "ScrollBar_DistRot" << false;
    QTest::newRow("ScrollBar_DistRot while the window is red") << "ScrollBar_DistRot" << true;
}

// Each arrow glyph stands out from its button: the style draws it in the
// bar's text colour, which must be the desktop's and not the caption's white.
void TestWindowLook::scrollBarArrowsAreVisible()
{
    QFETCH(QString, bar);
    QFETCH(bool, paused);
    auto* target = plate->findChild<QScrollBar*>(bar);
    QVERIFY(target);
    if (paused)
        QTest::mouseClick(plate->ButtonPause, Qt::LeftButton);

    const int reference = DarkestArrowGray(plate->ScrollBar1, QStyle::SC_ScrollBarSubLine);
    for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const int darkest = DarkestArrowGray(target, arrow);
        QVERIFY2(darkest < 160, qPrintable(QString("darkest arrow pixel %1").arg(darkest)));
        QCOMPARE(darkest, reference);
    }
}

// Buttons, the edit box and the scroll bars draw with the desktop's palette,
// whatever colour the window or a group box caption has.
void TestWindowLook::controlsKeepTheDesktopColours()
{
    QTest::mouseClick(plate->ButtonPause, Qt::LeftButton);
    const QList<QWidget*> controls = {plate->ScrollBar1,    plate->Button_Delete,   plate->Button2,
                                      plate->Button_Create, plate->ButtonPause,     plate->Edi_NrRed,
                                      plate->SB_RepelDistRot, plate->ScrollBar_DistRot};
    for (QWidget* control : controls) {
        const QPalette desktop = QApplication::palette(control);
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button,
                                               QPalette::ButtonText, QPalette::Base, QPalette::Text})
            QVERIFY2(control->palette().color(role) == desktop.color(role),
                     qPrintable(control->objectName() + " role " + QString::number(role)));
    }
}

// Each Pause click switches the background; drawn thousands of times, the
// window must hold no more memory than at the start. Caches of the style that
// are keyed by a palette fill up for good when every switch makes new keys.
void TestWindowLook::switchingTheBackgroundCostsNoMemory()
{
    // The row of controls below the plate: every kind of control, and the
    // background between them.
    const QRect controls(0, 470, plate->width(), plate->height() - 470);
    const auto switchAndDraw = [&](int times) {
        for (int i = 0; i < times; ++i) {
            plate->ButtonPauseClick(plate->ButtonPause);
            plate->repaint(controls);
        }
    };
    switchAndDraw(200); // the style's caches warm up on the first few
    const qint64 before = LiveHeap();
    switchAndDraw(4000);
    const qint64 grown = LiveHeap() - before;
    QVERIFY2(grown < 4 * 1024 * 1024, qPrintable(QString("the heap grew by %1 bytes").arg(grown)));
}

QTEST_MAIN(TestWindowLook)
#include "test_window_look.moc"
