#include "canvas.h"

#include "bounds.h"
#include "linerule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TCanvas::TCanvas(uint32_t* bits, int width, int height, int stride)
    : bits_(bits), width_(width), height_(height), stride_(stride)
{
}

TColor TCanvas::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clBlack;
    return ScanLine(y)[x] & 0xFFFFFFu;
}

void TCanvas::FillSpan(int y, int64_t xa, int64_t xb, TColor color)
{
    // Inclusive span xa..xb on row y, clipped.
    if (y < 0 || y >= height_)
        return;
    xa = std::max<int64_t>(xa, 0);
    xb = std::min<int64_t>(xb, width_ - 1);
    if (xa > xb)
        return;
    std::fill(ScanLine(y) + xa, ScanLine(y) + xb + 1, Opaque(color));
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int64_t l = std::min(x1, x2), r = std::max(x1, x2);
    int64_t t = std::min(y1, y2), b = std::max(y1, y2);
    if (l == r || t == b)
        return;
    const int64_t w = Pen.Style == TPenStyle::psClear ? 0 : std::max(Pen.Width, 1);
    const int64_t rowFrom = std::max<int64_t>(t, 0), rowTo = std::min<int64_t>(b - 1, height_ - 1);
    for (int64_t y = rowFrom; y <= rowTo; ++y) {
        // The outline lies inside the rectangle, Pen.Width pixels deep.
        const bool edgeRow = y < t + w || y >= b - w;
        if (edgeRow) {
            FillSpan(int(y), l, r - 1, Pen.Color);
        } else {
            FillSpan(int(y), l, std::min(l + w, r) - 1, Pen.Color);
            FillSpan(int(y), l + w, r - w - 1, Brush.Color);
            FillSpan(int(y), std::max(r - w, l + w), r - 1, Pen.Color);
        }
    }
}

// Half-width of an ellipse row: the x offsets from the centre that lie inside.
static bool EllipseSpan(double a, double b, double dy, double& half)
{
    if (a <= 0 || b <= 0)
        return false;
    const double q = 1.0 - (dy * dy) / (b * b);
    if (q < 0)
        return false;
    half = a * std::sqrt(q);
    return true;
}

// One row of an ellipse: the outline's span from OuterL to OuterR and, when
// the row has an inside, the brush's span from InnerL to InnerR within it.
// When safe is given, it is cleared if a bound came within a hair of a whole
// number: only otherwise does the same ellipse moved by whole pixels have the
// same bounds moved by as much.
static TCanvas::TEllipseRow EllipseRow(double cx, double cy, double a, double bb, int w, int64_t y,
                                       bool* safe = nullptr)
{
    TCanvas::TEllipseRow row;
    const auto bound = [safe](double v, bool up) {
        if (safe)
            *safe = *safe && std::fabs(v - std::round(v)) > 1e-6;
        return int64_t(up ? std::ceil(v) : std::floor(v));
    };
    const double dy = double(y) + 0.5 - cy;
    double outer = 0;
    if (!EllipseSpan(a, bb, dy, outer))
        return row;
    row.OuterL = bound(cx - outer - 0.5, true);
    row.OuterR = bound(cx + outer - 0.5, false);
    if (row.OuterL > row.OuterR)
        return row;
    row.Present = true;
    double inner = 0;
    // Rows whose pixels all touch the rim are outline; others have a brush span inside.
    if (w > 0 && EllipseSpan(a - w, bb - w, dy, inner)) {
        row.InnerL = bound(cx - inner - 0.5, true);
        row.InnerR = bound(cx + inner - 0.5, false);
        row.Inside = row.InnerL <= row.InnerR;
    }
    return row;
}

void TCanvas::EllipseRowSpans(int64_t y, const TEllipseRow& row, int64_t shift, int w)
{
    if (!row.Present)
        return;
    if (row.Inside) {
        FillSpan(int(y), row.OuterL + shift, row.InnerL + shift - 1, Pen.Color);
        FillSpan(int(y), row.InnerL + shift, row.InnerR + shift, Brush.Color);
        FillSpan(int(y), row.InnerR + shift + 1, row.OuterR + shift, Pen.Color);
    } else {
        FillSpan(int(y), row.OuterL + shift, row.OuterR + shift, w > 0 ? Pen.Color : Brush.Color);
    }
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int64_t l = std::min(x1, x2), r = std::max(x1, x2);
    int64_t t = std::min(y1, y2), b = std::max(y1, y2);
    if (l == r || t == b)
        return;
    // Pixel centres lie at +0.5; the ellipse spans the rectangle's pixels.
    const double cx = (double(l) + double(r)) / 2.0, cy = (double(t) + double(b)) / 2.0;
    const double a = (double(r) - double(l)) / 2.0, bb = (double(b) - double(t)) / 2.0;
    const int w = Pen.Style == TPenStyle::psClear ? 0 : std::max(Pen.Width, 1);
    const int64_t rowFrom = std::max<int64_t>(t, 0), rowTo = std::min<int64_t>(b - 1, height_ - 1);

    // The plate draws thousands of small ellipses of one size a frame: their
    // rows are worked out once, relative to the rectangle's corner, and only
    // moved for the next. Within NearBound a bound is off by less than 2^-21
    // from its exact value, so one that lay farther than a hair from a whole
    // number lands the same wherever the ellipse goes.
    constexpr int64_t SmallSide = 64;
    const bool small = r - l <= SmallSide && b - t <= SmallSide && WithinNearBound(l, t) && WithinNearBound(r, b);
    if (small) {
        TEllipseShape& shape = ellipseShape_;
        if (shape.Width == r - l && shape.Height == b - t && shape.PenWidth == w && shape.Safe) {
            for (int64_t y = rowFrom; y <= rowTo; ++y)
                EllipseRowSpans(y, shape.Rows[size_t(y - t)], l, w);
            return;
        }
        // A new size: drawn as worked out here, and kept for the next.
        shape.Width = r - l;
        shape.Height = b - t;
        shape.PenWidth = w;
        shape.Safe = true;
        shape.Rows.resize(size_t(b - t));
        for (int64_t y = t; y < b; ++y) {
            TEllipseRow row = EllipseRow(cx, cy, a, bb, w, y, &shape.Safe);
            if (y >= rowFrom && y <= rowTo)
                EllipseRowSpans(y, row, 0, w);
            row.OuterL -= l, row.OuterR -= l, row.InnerL -= l, row.InnerR -= l;
            shape.Rows[size_t(y - t)] = row;
        }
        return;
    }
    for (int64_t y = rowFrom; y <= rowTo; ++y)
        EllipseRowSpans(y, EllipseRow(cx, cy, a, bb, w, y), 0, w);
}

void TCanvas::MoveTo(int32_t x, int32_t y)
{
    PenPos = {x, y};
}

void TCanvas::LineTo(int32_t x, int32_t y)
{
    if (Pen.Style != TPenStyle::psClear)
        Line(PenPos.X, PenPos.Y, x, y, std::max(Pen.Width, 1), Pen.Color);
    PenPos = {x, y};
}

// Integer line from (x0, y0) to (x1, y1), both ends included, by the rule of
// linerule.h. Only the part of the major axis that can reach the canvas is
// walked, so far-away ends cost nothing. A thicker pen repeats the line
// shifted along the minor axis.
// One-pixel line steps from offset at: steps pixels along u, v rising (Up)
// or falling by one whenever the remainder runs over. Clip tests v against
// the canvas for lines that leave it.
template <bool Clip, bool Up, class TPixel>
static inline void WalkSteps(TPixel* bits, TPixel pixel, int64_t at, int64_t steps, int64_t uStride, int64_t vStride,
                             int64_t v, int64_t rem, int64_t twiceDv, int64_t den, int64_t vSize)
{
    for (int64_t k = 0; k < steps; ++k, at += uStride) {
        if (!Clip || uint64_t(v) < uint64_t(vSize))
            bits[at] = pixel;
        const int64_t step = CarryStepOneWay<Up>(rem, twiceDv, den);
        const int64_t mask = -step;
        if (Up) {
            v += step;
            at += vStride & mask;
        } else {
            v -= step;
            at -= vStride & mask;
        }
    }
}

// The same steps for a line that stays on the canvas, with v computed afresh
// at every pixel, the quotient by a multiply (linerule.h): every P_k lies
// below steps * den, so DivideExact(den, steps) makes it exact.
template <bool Clip, class TPixel>
static inline void WalkDivided(TPixel* bits, TPixel pixel, int64_t at, int64_t steps, int64_t uStride,
                               int64_t vStride, int64_t v, int64_t vSize, int64_t rem, int64_t twiceDv, int64_t den)
{
    const uint64_t m = DivideMultiplier(den);
    const bool up = twiceDv >= 0;
    uint64_t p = DividedStart(rem, den, up);
    const uint64_t step = uint64_t(up ? twiceDv : -twiceDv);
    // Rows counted from the first pixel, where the quotient is 0.
    for (int64_t k = 0; k < steps; ++k, at += uStride, p += step) {
        const int64_t rows = DividedQuotient(p, m);
        if (!Clip || uint64_t(up ? v + rows : v - rows) < uint64_t(vSize))
            bits[at + rows * vStride] = pixel;
    }
}

// The u range that lies on the canvas along the major axis, narrowed, from
// the line's slope, to the u whose v can lie within -thickness .. VSize. A
// line whose v stays on the canvas (vInside) needs no more than the first.
// Empty when from > to.
static void ClipMajor(const TLineAxes& a, int thickness, bool vInside, int64_t& from, int64_t& to)
{
    from = std::max<int64_t>(a.U0, 0);
    to = std::min<int64_t>(a.U1, a.USize - 1);
    if (vInside || a.Dv == 0 || a.Du == 0)
        return;
    const double slope = double(a.Du) / double(a.Dv);
    double ua = double(a.U0) + (double(-thickness) - 1.0 - double(a.V0)) * slope;
    double ub = double(a.U0) + (double(a.VSize) + 1.0 - double(a.V0)) * slope;
    if (ua > ub)
        std::swap(ua, ub);
    from = std::max<int64_t>(from, int64_t(std::max(std::floor(ua) - 1.0, -9.0e18)));
    to = std::min<int64_t>(to, int64_t(std::min(std::ceil(ub) + 1.0, 9.0e18)));
}

// The common pen of one pixel, walked by offset: v(u) with the steps of v
// taken without a branch, which the processor could not foresee, or computed
// afresh at each pixel where that is exact.
template <class TPixel>
static void WalkThin(TPixel* bits, int stride, const TLineAxes& a, bool vInside, int64_t from, int64_t to, int64_t v,
                     int64_t rem, TPixel pixel)
{
    const int64_t den = 2 * a.Du;
    const int64_t uStride = a.XMajor ? 1 : stride, vStride = a.XMajor ? stride : 1;
    const int64_t at = from * uStride + v * vStride; // v may lie off the canvas; then nothing is written
    const int64_t steps = to - from + 1;
    if (DivideExact(den, steps)) {
        const int64_t signedStride = a.Dv >= 0 ? vStride : -vStride;
        if (vInside)
            WalkDivided<false>(bits, pixel, at, steps, uStride, signedStride, v, a.VSize, rem, 2 * a.Dv, den);
        else
            WalkDivided<true>(bits, pixel, at, steps, uStride, signedStride, v, a.VSize, rem, 2 * a.Dv, den);
    } else if (vInside) {
        if (a.Dv >= 0)
            WalkSteps<false, true>(bits, pixel, at, steps, uStride, vStride, v, rem, 2 * a.Dv, den, a.VSize);
        else
            WalkSteps<false, false>(bits, pixel, at, steps, uStride, vStride, v, rem, 2 * a.Dv, den, a.VSize);
    } else {
        if (a.Dv >= 0)
            WalkSteps<true, true>(bits, pixel, at, steps, uStride, vStride, v, rem, 2 * a.Dv, den, a.VSize);
        else
            WalkSteps<true, false>(bits, pixel, at, steps, uStride, vStride, v, rem, 2 * a.Dv, den, a.VSize);
    }
}

// A thicker pen: thickness pixels along v from v(u) on, each clipped.
template <class TPixel>
static void WalkThick(TPixel* bits, int stride, const TLineAxes& a, int thickness, int64_t from, int64_t to,
                      int64_t v, int64_t rem, TPixel pixel)
{
    const int64_t den = 2 * a.Du;
    for (int64_t u = from; u <= to; ++u) {
        for (int k = 0; k < thickness; ++k) {
            const int64_t vv = v + k;
            if (vv < 0 || vv >= a.VSize)
                continue;
            if (a.XMajor)
                bits[vv * stride + u] = pixel;
            else
                bits[u * stride + vv] = pixel;
        }
        if (a.Du > 0)
            v += CarryStep(rem, 2 * a.Dv, den);
    }
}

// The pixels are of any type: the canvas's own, or the one byte per pixel of
// a TLineMask, which must cover exactly the same ones.
template <class TPixel>
static void WalkLine(TPixel* bits, int width, int height, int stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                     int thickness, TPixel pixel)
{
    const TLineAxes a = LineAxes(width, height, x0, y0, x1, y1);
    const bool vInside = std::min(a.V0, a.V1) >= 0 && std::max(a.V0, a.V1) + thickness <= a.VSize;
    int64_t from, to;
    ClipMajor(a, thickness, vInside, from, to);
    if (from > to)
        return;
    int64_t v, rem;
    LineStart(a, from, v, rem);
    if (thickness == 1)
        WalkThin(bits, stride, a, vInside, from, to, v, rem, pixel);
    else
        WalkThick(bits, stride, a, thickness, from, to, v, rem, pixel);
}

void TCanvas::Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness, TColor color)
{
    WalkLine<uint32_t>(bits_, width_, height_, stride_, x0, y0, x1, y1, thickness, Opaque(color));
}

TLineMask::TLineMask(uint8_t* marks, int width, int height, int stride)
    : marks_(marks), width_(width), height_(height), stride_(stride > 0 ? stride : width)
{
}

void TLineMask::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    WalkLine<uint8_t>(marks_, width_, height_, stride_, x0, y0, x1, y1, 1, uint8_t(1));
}

void TLineMask::Paint(TCanvas& canvas, int top, TColor color, bool clear)
{
    const uint32_t pixel = Opaque(color);
    for (int y = 0; y < height_; ++y) {
        uint8_t* marks = marks_ + size_t(y) * size_t(stride_);
        uint32_t* row = canvas.ScanLine(top + y);
        int x = 0;
        // Eight marks at a time: most runs of a sparse plate are empty.
        for (; x + 8 <= width_; x += 8) {
            uint64_t eight;
            std::memcpy(&eight, marks + x, sizeof eight);
            if (eight == 0)
                continue;
            for (int k = 0; k < 8; ++k)
                if (marks[x + k])
                    row[x + k] = pixel;
            if (clear)
                std::memset(marks + x, 0, 8);
        }
        for (; x < width_; ++x)
            if (marks[x]) {
                row[x] = pixel;
                if (clear)
                    marks[x] = 0;
            }
    }
}

TBitmap::TBitmap(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(size_t(width_) * size_t(height_), 0xFF000000u),
      canvas_(pixels_.data(), width_, height_, width_)
{
}

void BitBlt(TCanvas& dst, int x, int y, int w, int h, const TCanvas& src, int sx, int sy)
{
    // Clip against both canvases.
    if (sx < 0) { x -= sx; w += sx; sx = 0; }
    if (sy < 0) { y -= sy; h += sy; sy = 0; }
    if (x < 0) { sx -= x; w += x; x = 0; }
    if (y < 0) { sy -= y; h += y; y = 0; }
    w = std::min({w, dst.Width() - x, src.Width() - sx});
    h = std::min({h, dst.Height() - y, src.Height() - sy});
    for (int row = 0; row < h; ++row)
        std::memcpy(dst.ScanLine(y + row) + x, src.ScanLine(sy + row) + sx, size_t(std::max(w, 0)) * sizeof(uint32_t));
}
