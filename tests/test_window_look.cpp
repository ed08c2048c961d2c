// The window as it is drawn: the background round the plate, black or red,
// the captions in their colours, and what switching the background costs
// over a long run.
#include "commands_fixture.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLATE_ASAN 1
#endif

#ifdef PLATE_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#else
#include <malloc.h>
#endif

namespace {

// Bytes the process holds on the heap now.
qint64 LiveHeap()
{
#ifdef PLATE_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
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
