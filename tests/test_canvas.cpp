// The drawing surface: pen, brush and current point that stay in force,
// rectangles, ellipses and lines with their clipping, and the frame copy.
#include "platform/canvas.h"
#include "platform/linerule.h"
#include "tests/support/pixel_rules.h"

#include <QtTest>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr TColor clBackground = 0x123456; // neither black nor any colour drawn here

// A bitmap of the given size painted all over in the background colour, so
// that untouched pixels are told apart from black ones.
struct Sheet {
    TBitmap bitmap;
    TCanvas& canvas;

    Sheet(int w, int h)
        : bitmap(w, h), canvas(bitmap.Canvas())
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                canvas.ScanLine(y)[x] = 0xFF000000u | clBackground;
    }
    TColor at(int x, int y) const { return bitmap.Canvas().Pixel(x, y); }
    int count(TColor c) const
    {
        int n = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                n += at(x, y) == c;
        return n;
    }
};

QString hex(TColor c) { return QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0')); }

} // namespace

class TestCanvas : public QObject {
    Q_OBJECT

private slots:
    void newPenIsBlackSolidWidthOne();
    void settingsLastAcrossOperations();
    void lineToMovesTheCurrentPoint();

    void rectangleFillsAndOutlines();
    void rectangleOutlineFollowsPenWidth_data();
    void rectangleOutlineFollowsPenWidth();
    void rectangleWithCornersSwappedIsTheSame();

    void ellipseIsFilledAndOutlined();
    void ellipseDrawnAfterOneOfItsSizeIsTheSame();

    void lineCoversBothEnds_data();
    void lineCoversBothEnds();
    void lineAndItsReverseCoverTheSamePixels();
    void halfTowardsTheFirstEndIsTheWalkFromIt();
    void thickLineIsWider();
    void thickLinesCoverTheRulesPixels_data();
    void thickLinesCoverTheRulesPixels();
    void ellipsesCoverTheRulesPixels_data();
    void ellipsesCoverTheRulesPixels();

    void shapesReachingFarOutsideAreClipped();
    void linesWithFarAwayEndsAreClipped_data();
    void linesWithFarAwayEndsAreClipped();

    void bitBltCopiesTheWholeFrame();
    void bitBltClipsAtTheEdges();
};

void TestCanvas::newPenIsBlackSolidWidthOne()
{
    TBitmap bitmap(4, 4);
    QCOMPARE(bitmap.Width(), 4);
    QCOMPARE(bitmap.Height(), 4);
    const TCanvas& c = bitmap.Canvas();
    QCOMPARE(c.Pen.Color, clBlack);
    QVERIFY(c.Pen.Style == TPenStyle::psSolid);
    QCOMPARE(c.Pen.Width, 1);
}

void TestCanvas::settingsLastAcrossOperations()
{
    Sheet s(20, 20);
    s.canvas.Pen.Color = clYellow;
    s.canvas.Pen.Width = 2;
    s.canvas.Brush.Color = clBlue;
    s.canvas.Rectangle(0, 0, 8, 8);
    s.canvas.Ellipse(10, 10, 18, 18);
    s.canvas.MoveTo(0, 19);
    s.canvas.LineTo(19, 19);
    QCOMPARE(s.canvas.Pen.Color, clYellow);
    QCOMPARE(s.canvas.Pen.Width, 2);
    QCOMPARE(s.canvas.Brush.Color, clBlue);

    // A second shape uses the same settings without setting them again.
    s.canvas.Rectangle(10, 0, 18, 8);
    QCOMPARE(s.at(10, 4), clYellow);
    QCOMPARE(s.at(11, 4), clYellow);
    QCOMPARE(s.at(14, 4), clBlue);
}

void TestCanvas::lineToMovesTheCurrentPoint()
{
    Sheet s(20, 20);
    s.canvas.Pen.Color = clRed;
    s.canvas.MoveTo(2, 3);
    QCOMPARE(s.canvas.PenPos.X, 2);
    QCOMPARE(s.canvas.PenPos.Y, 3);
    s.canvas.LineTo(10, 3);
    QCOMPARE(s.canvas.PenPos.X, 10);
    QCOMPARE(s.canvas.PenPos.Y, 3);
    // The next line starts where the last one ended.
    s.canvas.LineTo(10, 12);
    QCOMPARE(s.at(10, 7), clRed);
    QCOMPARE(s.at(10, 12), clRed);
    QCOMPARE(s.canvas.PenPos.Y, 12);
    // Shapes leave the current point alone.
    s.canvas.Rectangle(0, 0, 5, 5);
    s.canvas.Ellipse(0, 0, 5, 5);
    QCOMPARE(s.canvas.PenPos.X, 10);
    QCOMPARE(s.canvas.PenPos.Y, 12);
}

void TestCanvas::rectangleFillsAndOutlines()
{
    Sheet s(12, 12);
    s.canvas.Pen.Color = clGreen;
    s.canvas.Brush.Color = clMaroon;
    s.canvas.Rectangle(2, 3, 8, 9);

    // Outline on x = 2 and x = 7, y = 3 and y = 8; the right and bottom
    // coordinates themselves stay outside.
    for (int y = 3; y <= 8; ++y) {
        QCOMPARE(s.at(2, y), clGreen);
        QCOMPARE(s.at(7, y), clGreen);
    }
    for (int x = 2; x <= 7; ++x) {
        QCOMPARE(s.at(x, 3), clGreen);
        QCOMPARE(s.at(x, 8), clGreen);
    }
    for (int y = 4; y <= 7; ++y)
        for (int x = 3; x <= 6; ++x)
            QCOMPARE(s.at(x, y), clMaroon);
    QCOMPARE(s.count(clGreen) + s.count(clMaroon), 6 * 6);
    QCOMPARE(s.at(8, 5), clBackground);
    QCOMPARE(s.at(5, 9), clBackground);
    QCOMPARE(s.at(1, 5), clBackground);
    QCOMPARE(s.at(5, 2), clBackground);
}

void TestCanvas::rectangleOutlineFollowsPenWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("width one") << 1;
    QTest::newRow("width two, as a path step leaves it") << 2;
    QTest::newRow("width three") << 3;
}

void TestCanvas::rectangleOutlineFollowsPenWidth()
{
    QFETCH(int, width);
    Sheet s(20, 20);
    s.canvas.Pen.Color = clGreen;
    s.canvas.Pen.Width = width;
    s.canvas.Brush.Color = clBlack;
    s.canvas.Rectangle(0, 0, 20, 20);

    // Along the middle row and column: width pixels of outline from each
    // edge, brush in between.
    for (int i = 0; i < 20; ++i) {
        const bool edge = i < width || i >= 20 - width;
        QCOMPARE(s.at(i, 10), edge ? clGreen : clBlack);
        QCOMPARE(s.at(10, i), edge ? clGreen : clBlack);
    }
    // The inner corner of the outline is the mark the frame step leaves.
    QCOMPARE(s.at(1, 1), width >= 2 ? clGreen : clBlack);
}

void TestCanvas::rectangleWithCornersSwappedIsTheSame()
{
    Sheet a(12, 12), b(12, 12);
    for (Sheet* s : {&a, &b}) {
        s->canvas.Pen.Color = clGreen;
        s->canvas.Brush.Color = clRed;
    }
    a.canvas.Rectangle(2, 3, 8, 9);
    b.canvas.Rectangle(8, 9, 2, 3);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            QCOMPARE(b.at(x, y), a.at(x, y));
}

void TestCanvas::ellipseIsFilledAndOutlined()
{
    Sheet s(30, 30);
    s.canvas.Pen.Color = clGreen;
    s.canvas.Brush.Color = clRed;
    s.canvas.Ellipse(5, 5, 25, 25);

    QCOMPARE(s.at(15, 15), clRed); // inside
    QCOMPARE(s.at(5, 5), clBackground); // corners of the box are outside the circle
    QCOMPARE(s.at(24, 24), clBackground);
    QCOMPARE(s.at(4, 15), clBackground); // nothing left of the box
    QCOMPARE(s.at(15, 4), clBackground);
    QCOMPARE(s.at(26, 15), clBackground);
    QCOMPARE(s.at(15, 26), clBackground);

    // Walking in from the left along the middle row: the outline comes first,
    // within the box, then the fill.
    int x = 0;
    while (x < 30 && s.at(x, 15) == clBackground)
        ++x;
    QCOMPARE(x, 5);
    QCOMPARE(s.at(x, 15), clGreen);
    QCOMPARE(s.at(x + 1, 15), clRed);
    // And from the top down the middle column.
    int y = 0;
    while (y < 30 && s.at(15, y) == clBackground)
        ++y;
    QCOMPARE(y, 5);
    QCOMPARE(s.at(15, y), clGreen);

    // Round: the filled area is near pi r^2 (r = 10).
    const int area = s.count(clGreen) + s.count(clRed);
    QVERIFY2(area > 290 && area < 340, qPrintable(QString::number(area)));
}

void TestCanvas::lineCoversBothEnds_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");

    QTest::newRow("horizontal") << QPoint(1, 5) << QPoint(12, 5);
    QTest::newRow("vertical") << QPoint(4, 1) << QPoint(4, 13);
    QTest::newRow("shallow slope") << QPoint(1, 1) << QPoint(13, 4);
    QTest::newRow("steep slope") << QPoint(2, 1) << QPoint(5, 13);
    QTest::newRow("leftwards and up") << QPoint(13, 12) << QPoint(0, 2);
    QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(9, 9);
    QTest::newRow("a single point") << QPoint(7, 7) << QPoint(7, 7);
}

void TestCanvas::lineCoversBothEnds()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    Sheet s(15, 15);
    s.canvas.Pen.Color = clMaroon;
    s.canvas.MoveTo(from.x(), from.y());
    s.canvas.LineTo(to.x(), to.y());
    QCOMPARE(s.at(from.x(), from.y()), clMaroon);
    QCOMPARE(s.at(to.x(), to.y()), clMaroon);
    // A one-pixel line has one pixel per step along its longer axis.
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) + 1;
    QCOMPARE(s.count(clMaroon), steps);
}

void TestCanvas::lineAndItsReverseCoverTheSamePixels()
{
    // An edge is drawn once from each end; both must cover the same pixels.
    const QList<QLine> lines = {QLine(1, 1, 20, 8), QLine(3, 20, 9, 0), QLine(0, 5, 21, 12), QLine(2, 2, 12, 7)};
    for (const QLine& l : lines) {
        Sheet a(25, 25), b(25, 25);
        a.canvas.MoveTo(l.x1(), l.y1());
        a.canvas.LineTo(l.x2(), l.y2());
        b.canvas.MoveTo(l.x2(), l.y2());
        b.canvas.LineTo(l.x1(), l.y1());
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                QCOMPARE(b.at(x, y), a.at(x, y));
    }
}

// The rule with its halves rounded towards the first end (the search view's
// tree lines, drawn from a node towards its parent) against the midpoint walk
// started from that end, which steps across only once its error is past the
// half: every line between two points of a 9 x 9 box, so every octant, both
// directions and every exact half a short line has. Where the two rules
// differ the line passes exactly between two pixels, and there the rounded
// one must keep the pixel nearer the first end.
void TestCanvas::halfTowardsTheFirstEndIsTheWalkFromIt()
{
    using Pixels = std::vector<std::pair<int64_t, int64_t>>;
    const auto walk = [](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        const int64_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        const bool alongX = dx >= dy;
        const int64_t major = alongX ? dx : dy, minor = alongX ? dy : dx;
        int64_t x = x0, y = y0, error = 2 * minor - major;
        Pixels pixels;
        for (int64_t i = 0; i <= major; ++i) {
            pixels.emplace_back(x, y);
            if (error > 0) {
                (alongX ? y : x) += alongX ? (y1 < y0 ? -1 : 1) : (x1 < x0 ? -1 : 1);
                error -= 2 * major;
            }
            error += 2 * minor;
            (alongX ? x : y) += alongX ? (x1 < x0 ? -1 : 1) : (y1 < y0 ? -1 : 1);
        }
        return pixels;
    };
    const auto rounded = [](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        const TLineAxes a = LineAxes(9, 9, x0, y0, x1, y1);
        int64_t v = a.V0, rem = a.Du > 0 ? StartRemainderHalfTowardsFirst(a) : 0;
        Pixels pixels;
        for (int64_t u = a.U0; u <= a.U1; ++u) {
            pixels.emplace_back(a.XMajor ? u : v, a.XMajor ? v : u);
            v += CarryStep(rem, 2 * a.Dv, 2 * a.Du);
        }
        return pixels;
    };
    int differFromTheCanvas = 0;
    for (int64_t from = 0; from < 81; ++from)
        for (int64_t to = 0; to < 81; ++to) {
            const int64_t x0 = from % 9, y0 = from / 9, x1 = to % 9, y1 = to / 9;
            Pixels want = walk(x0, y0, x1, y1), got = rounded(x0, y0, x1, y1);
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            QVERIFY2(got == want, qPrintable(QStringLiteral("(%1, %2) to (%3, %4)").arg(x0).arg(y0).arg(x1).arg(y1)));
            Pixels canvas;
            const TLineAxes a = LineAxes(9, 9, x0, y0, x1, y1);
            int64_t v = a.V0, rem = a.Du;
            for (int64_t u = a.U0; u <= a.U1; ++u, v += a.Du > 0 ? CarryStep(rem, 2 * a.Dv, 2 * a.Du) : 0)
                canvas.emplace_back(a.XMajor ? u : v, a.XMajor ? v : u);
            std::sort(canvas.begin(), canvas.end());
            differFromTheCanvas += canvas != got;
        }
    // The two rules are not the same one: the test would pass on the canvas's.
    QVERIFY(differFromTheCanvas > 0);
}

void TestCanvas::thickLineIsWider()
{
    Sheet thin(20, 20), thick(20, 20);
    thick.canvas.Pen.Width = 2;
    for (Sheet* s : {&thin, &thick}) {
        s->canvas.Pen.Color = clYellow;
        s->canvas.MoveTo(2, 10);
        s->canvas.LineTo(17, 10);
    }
    QCOMPARE(thin.count(clYellow), 16);
    QCOMPARE(thick.count(clYellow), 32);
}

// The 2-pixel pen of every path step, pixel by pixel against the rule
// (tests/support/pixel_rules.h): each covered pixel and no other.
void TestCanvas::thickLinesCoverTheRulesPixels_data()
{
    QTest::addColumn<qlonglong>("x0");
    QTest::addColumn<qlonglong>("y0");
    QTest::addColumn<qlonglong>("x1");
    QTest::addColumn<qlonglong>("y1");
    QTest::addColumn<int>("width");
    const auto row = [](const char* name, qlonglong x0, qlonglong y0, qlonglong x1, qlonglong y1, int width = 2) {
        QTest::newRow(name) << x0 << y0 << x1 << y1 << width;
    };
    row("horizontal: the row below doubles it", 2, 10, 37, 10);
    row("vertical: the column to the right doubles it", 20, 1, 20, 28);
    row("shallow, rounding the half steps down", 1, 3, 38, 14);
    row("steep, leftwards and up", 30, 28, 25, 0);
    row("a diagonal counts as along x", 4, 4, 25, 25);
    row("a single point covers two pixels", 7, 7, 7, 7);
    row("along the last row: the second row is clipped", 0, 29, 39, 29);
    row("along the last column, steep", 39, 0, 37, 29);
    row("from far off the sheet across it", -3000000000LL + INT32_MAX, 17, 50, -4);
    row("both ends at the ends of the 32-bit range", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    row("width three, as a pen may be set", 3, 25, 36, 2, 3);
}

void TestCanvas::thickLinesCoverTheRulesPixels()
{
    QFETCH(qlonglong, x0);
    QFETCH(qlonglong, y0);
    QFETCH(qlonglong, x1);
    QFETCH(qlonglong, y1);
    QFETCH(int, width);
    Sheet s(40, 30);
    s.canvas.Pen.Color = clYellow;
    s.canvas.Pen.Width = width;
    s.canvas.MoveTo(int32_t(x0), int32_t(y0));
    s.canvas.LineTo(int32_t(x1), int32_t(y1));
    const std::vector<uint8_t> want = RulePixels(40, 30, int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1), width);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            QVERIFY2((s.at(x, y) == clYellow) == (want[size_t(y * 40 + x)] == 1),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
}

// Ellipses pixel by pixel against the rule (tests/support/pixel_rules.h):
// the outline, the fill, and nothing else. Each is drawn at several places
// on one sheet, so the rows kept from the one before are held to it too.
void TestCanvas::ellipsesCoverTheRulesPixels_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("penWidth");
    QTest::newRow("a node: radius 3") << 6 << 6 << 1;
    QTest::newRow("the start or the goal: radius 5") << 10 << 10 << 1;
    QTest::newRow("a node after a path step's pen") << 6 << 6 << 2;
    QTest::newRow("wide and flat") << 17 << 6 << 1;
    QTest::newRow("narrow and tall, odd sides") << 5 << 19 << 1;
    QTest::newRow("all outline: the pen as wide as the half-axis") << 8 << 8 << 4;
    QTest::newRow("a clear pen: all brush") << 9 << 7 << 0;
    QTest::newRow("larger than the kept sizes") << 70 << 66 << 1;
}

void TestCanvas::ellipsesCoverTheRulesPixels()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, penWidth);
    const int size = 96;
    // Inside, astride each edge and corner, and wholly off the sheet.
    const int places[][2] = {{20, 30}, {-3, 40}, {size - 4, 7}, {50, -2}, {40, size - 3}, {-5, -4}, {size + 2, 3}};
    Sheet s(size, size);
    s.canvas.Pen.Color = clGreen;
    s.canvas.Pen.Width = std::max(penWidth, 1);
    s.canvas.Pen.Style = penWidth == 0 ? TPenStyle::psClear : TPenStyle::psSolid;
    s.canvas.Brush.Color = clRed;
    std::vector<uint8_t> want(size_t(size * size), 0);
    for (const auto& place : places) {
        const int x = place[0], y = place[1];
        s.canvas.Ellipse(x, y, x + w, y + h);
        const std::vector<uint8_t> one = EllipsePixels(size, size, x, y, x + w, y + h, penWidth);
        for (size_t k = 0; k < want.size(); ++k)
            if (one[k])
                want[k] = one[k];
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint8_t mark = want[size_t(y * size + x)];
            const TColor expected = mark == 2 ? clRed : mark == 1 ? clGreen : clBackground;
            QVERIFY2(s.at(x, y) == expected,
                     qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4").arg(x).arg(y).arg(hex(s.at(x, y)))
                                    .arg(hex(expected))));
        }
}

void TestCanvas::shapesReachingFarOutsideAreClipped()
{
    Sheet s(10, 10);
    s.canvas.Pen.Color = clGreen;
    s.canvas.Brush.Color = clRed;

    // Half outside: the part on the canvas is drawn as usual.
    s.canvas.Rectangle(-5, -5, 5, 5);
    QCOMPARE(s.at(0, 0), clRed);
    QCOMPARE(s.at(4, 0), clGreen);
    QCOMPARE(s.at(0, 4), clGreen);
    QCOMPARE(s.at(5, 5), clBackground);

    // Covering the whole canvas with the outline far away: all brush.
    s.canvas.Brush.Color = clBlue;
    s.canvas.Rectangle(-2000000000, -2000000000, 2000000000, 2000000000);
    QCOMPARE(s.count(clBlue), 100);
    s.canvas.Brush.Color = clLime;
    s.canvas.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    QCOMPARE(s.count(clLime), 100);

    // An ellipse of the same size covers the canvas too: its middle lies here.
    s.canvas.Brush.Color = clYellow;
    s.canvas.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000);
    QCOMPARE(s.count(clYellow), 100);
    s.canvas.Brush.Color = clMaroon;
    s.canvas.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    QCOMPARE(s.count(clMaroon), 100);

    // Entirely off the canvas, on every side: nothing changes.
    s.canvas.Brush.Color = clWhite;
    s.canvas.Rectangle(20, 0, 2000000000, 10);
    s.canvas.Rectangle(-2000000000, 0, -1, 10);
    s.canvas.Ellipse(0, 11, 10, 2000000000);
    s.canvas.Ellipse(-2000000000, -2000000000, -1000000000, -1000000000);
    s.canvas.Ellipse(1000000000, 1000000000, 2000000000, 2000000000);
    QCOMPARE(s.count(clMaroon), 100);

    // A node's circle at the very edge: the left part is clipped away.
    Sheet e(20, 20);
    e.canvas.Pen.Color = clGreen;
    e.canvas.Brush.Color = clRed;
    e.canvas.Ellipse(-3, 5, 7, 15);
    QCOMPARE(e.at(2, 10), clRed);
    QCOMPARE(e.at(0, 10), clRed);
}

void TestCanvas::linesWithFarAwayEndsAreClipped_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QPoint>("onCanvas"); // a pixel the line must set
    QTest::addColumn<int>("width");

    QTest::newRow("horizontal through the canvas")
        << QPoint(-2000000000, 5) << QPoint(2000000000, 5) << QPoint(7, 5) << 1;
    QTest::newRow("vertical through the canvas")
        << QPoint(3, -2000000000) << QPoint(3, 2000000000) << QPoint(3, 9) << 1;
    QTest::newRow("diagonal through the canvas")
        << QPoint(-2000000000, -2000000000) << QPoint(2000000000, 2000000000) << QPoint(6, 6) << 1;
    QTest::newRow("diagonal at the extremes of 32 bits")
        << QPoint(INT_MIN + 1, INT_MIN + 1) << QPoint(INT_MAX, INT_MAX) << QPoint(4, 4) << 2;
    QTest::newRow("from the canvas far out to the right")
        << QPoint(2, 2) << QPoint(2000000000, 2) << QPoint(9, 2) << 1;
    QTest::newRow("thick line from far out to the canvas")
        << QPoint(-2000000000, 8) << QPoint(5, 8) << QPoint(0, 8) << 2;
    QTest::newRow("missing the canvas entirely")
        << QPoint(-2000000000, -5) << QPoint(2000000000, -5) << QPoint(-1, -1) << 1;
    QTest::newRow("steep far line missing the canvas")
        << QPoint(-2000000000, -2000000000) << QPoint(-1999999990, 2000000000) << QPoint(-1, -1) << 1;
}

void TestCanvas::linesWithFarAwayEndsAreClipped()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QPoint, onCanvas);
    QFETCH(int, width);

    Sheet s(12, 12);
    s.canvas.Pen.Color = clYellow;
    s.canvas.Pen.Width = width;
    s.canvas.MoveTo(from.x(), from.y());
    s.canvas.LineTo(to.x(), to.y());
    QCOMPARE(s.canvas.PenPos.X, to.x());
    QCOMPARE(s.canvas.PenPos.Y, to.y());
    if (onCanvas.x() < 0) {
        QCOMPARE(s.count(clYellow), 0);
        return;
    }
    QCOMPARE(s.at(onCanvas.x(), onCanvas.y()), clYellow);
    QVERIFY(s.count(clYellow) >= 8);

    // The reverse direction is the same line.
    Sheet r(12, 12);
    r.canvas.Pen.Color = clYellow;
    r.canvas.Pen.Width = width;
    r.canvas.MoveTo(to.x(), to.y());
    r.canvas.LineTo(from.x(), from.y());
    QCOMPARE(r.count(clYellow), s.count(clYellow));
}

void TestCanvas::bitBltCopiesTheWholeFrame()
{
    TBitmap src(33, 21), dst(33, 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x) {
            src.Canvas().ScanLine(y)[x] = 0xFF000000u | TColor(x * 7 + y * 1000);
            dst.Canvas().ScanLine(y)[x] = 0xFFFFFFFFu;
        }
    BitBlt(dst.Canvas(), 0, 0, src.Width(), src.Height(), src.Canvas(), 0, 0);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x)
            QCOMPARE(hex(dst.Canvas().Pixel(x, y)), hex(src.Canvas().Pixel(x, y)));
}

void TestCanvas::bitBltClipsAtTheEdges()
{
    Sheet src(10, 10), dst(10, 10);
    src.canvas.Pen.Color = clRed;
    src.canvas.Brush.Color = clRed;
    src.canvas.Rectangle(0, 0, 10, 10);
    // Shifted right and down by 6, and a copy larger than both: only the
    // 4 x 4 corner that overlaps is written.
    BitBlt(dst.canvas, 6, 6, 100, 100, src.canvas, 0, 0);
    QCOMPARE(dst.count(clRed), 16);
    QCOMPARE(dst.at(6, 6), clRed);
    QCOMPARE(dst.at(5, 6), clBackground);
    // A negative destination reads further into the source.
    Sheet dst2(10, 10);
    BitBlt(dst2.canvas, -7, 0, 10, 10, src.canvas, 0, 0);
    QCOMPARE(dst2.count(clRed), 30);
}

// The canvas keeps the rows of the last small ellipse and moves them for the
// next one of its size: every size and pen, moved by odd amounts and partly
// off the sheet, must give the pixels of the same ellipse on a fresh canvas.
void TestCanvas::ellipseDrawnAfterOneOfItsSizeIsTheSame()
{
    const int places[][2] = {{3, 4}, {-7, 11}, {40, -9}, {17, 23}, {30, 31}};
    const auto prepare = [](Sheet& s, int penWidth) {
        s.canvas.Pen.Width = std::max(penWidth, 1);
        s.canvas.Pen.Style = penWidth == 0 ? TPenStyle::psClear : TPenStyle::psSolid;
        s.canvas.Pen.Color = clGreen;
        s.canvas.Brush.Color = clRed;
    };
    for (int penWidth : {0, 1, 2, 3}) {
        for (int w = 1; w <= 24; ++w) {
            for (int h = 1; h <= 24; h += (w % 4) + 1) {
                Sheet reused(48, 48);
                prepare(reused, penWidth);
                for (const auto& place : places) {
                    const int x = place[0], y = place[1];
                    reused.canvas.Ellipse(1, 2, 1 + w, 2 + h); // leaves its rows behind
                    for (int py = 0; py < 48; ++py)
                        std::fill(reused.canvas.ScanLine(py), reused.canvas.ScanLine(py) + 48,
                                  0xFF000000u | clBackground);
                    reused.canvas.Ellipse(x, y, x + w, y + h);
                    Sheet fresh(48, 48);
                    prepare(fresh, penWidth);
                    fresh.canvas.Ellipse(x, y, x + w, y + h);
                    for (int py = 0; py < 48; ++py)
                        QVERIFY2(std::equal(fresh.canvas.ScanLine(py), fresh.canvas.ScanLine(py) + 48,
                                            reused.canvas.ScanLine(py)),
                                 qPrintable(QStringLiteral("size %1 x %2, pen %3, at %4,%5: row %6")
                                                .arg(w).arg(h).arg(penWidth).arg(x).arg(y).arg(py)));
                }
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestCanvas)
#include "test_canvas.moc"
