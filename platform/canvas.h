// Drawing surface of the plate: a pixel buffer with a pen, a brush and a
// current point that stay in force until set again. No Qt here; the window
// shows the buffer through a QImage view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using TColor = uint32_t; // 0xRRGGBB

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0x0000FF;
constexpr TColor clMaroon = 0x800000;
constexpr TColor clYellow = 0xFFFF00;

// A colour as the canvas stores it: 0xFFRRGGBB, fully opaque.
constexpr uint32_t Opaque(TColor c)
{
    return 0xFF000000u | (c & 0xFFFFFFu);
}

enum class TPenStyle { psSolid, psClear };

struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = TPenStyle::psSolid;
    int Width = 1;
};

struct TBrush {
    TColor Color = clWhite;
};

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};
inline bool operator==(const TPoint& a, const TPoint& b)
{
    return a.X == b.X && a.Y == b.Y;
}
inline bool operator!=(const TPoint& a, const TPoint& b)
{
    return !(a == b);
}

class TCanvas {
public:
    // Draws into width x height pixels of 0xFFRRGGBB, row after row, stride in pixels.
    TCanvas(uint32_t* bits, int width, int height, int stride);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TPoint PenPos; // the current point

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Fills x1 <= x < x2, y1 <= y < y2 with the brush and outlines it with the pen.
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The ellipse inscribed in the same rectangle, filled and outlined.
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void MoveTo(int32_t x, int32_t y);
    // A line with the pen from the current point to (x, y), both ends included,
    // which then becomes the current point.
    void LineTo(int32_t x, int32_t y);

    TColor Pixel(int x, int y) const; // clBlack outside the canvas
    // One row of an ellipse's pixels, in x: the outline from OuterL to OuterR,
    // the brush from InnerL to InnerR when Inside. Nothing when not Present.
    struct TEllipseRow {
        int64_t OuterL = 0, InnerL = 0, InnerR = 0, OuterR = -1;
        bool Present = false, Inside = false;
    };
    const uint32_t* ScanLine(int y) const { return bits_ + size_t(y) * stride_; }
    uint32_t* ScanLine(int y) { return bits_ + size_t(y) * stride_; }

private:
    void FillSpan(int y, int64_t xa, int64_t xb, TColor color);
    void EllipseRowSpans(int64_t y, const TEllipseRow& row, int64_t shift, int w);
    void Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness, TColor color);

    // The rows of the last small ellipse drawn, relative to its corner.
    struct TEllipseShape {
        int64_t Width = -1, Height = -1;
        int PenWidth = -1;
        bool Safe = false; // every bound lies clear of a whole number: moving the ellipse moves them alike
        std::vector<TEllipseRow> Rows;
    };
    TEllipseShape ellipseShape_;

    uint32_t* bits_;
    int width_;
    int height_;
    int stride_;
};

// Marks the pixels that lines of a one-pixel pen cover, one byte per pixel,
// and then paints one colour on all of them at once. For many lines of one
// colour this gives the same picture as drawing each on the canvas, and its
// marks fit the processor's cache where the canvas does not. Works on a block
// of rows of a canvas of width pixels, stride bytes apart (width when left
// out); the marks start and end all zero.
class TLineMask {
public:
    TLineMask(uint8_t* marks, int width, int height, int stride = 0);

    // Marks the pixels of TCanvas's line from (x0, y0) to (x1, y1) with a pen
    // of width 1 (the rule of linerule.h), in the mask's own rows (row 0 is the first row of the block).
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Paints color on every marked pixel of canvas rows top .. top + height - 1
    // and clears the marks. The tests use it; the plate keeps its marks.
    void PaintOnto(TCanvas& canvas, int top, TColor color) { Paint(canvas, top, color, true); }
    // The same, keeping the marks for the next frame when clear is false.
    void Paint(TCanvas& canvas, int top, TColor color, bool clear);

private:
    uint8_t* marks_;
    int width_;
    int height_;
    int stride_;
};

// An off-screen bitmap that owns its pixels and its canvas. Not copyable:
// a frame is one of these and it is large.
class TBitmap {
public:
    TBitmap(int width, int height);
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TCanvas& Canvas() { return canvas_; }
    const TCanvas& Canvas() const { return canvas_; }
    const uint32_t* Bits() const { return pixels_.data(); }
    uint32_t* Bits() { return pixels_.data(); }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    TCanvas canvas_;
};

// Copies w x h pixels from (sx, sy) of src to (x, y) of dst, replacing them
// (a plain source copy). Parts outside either canvas are skipped.
void BitBlt(TCanvas& dst, int x, int y, int w, int h, const TCanvas& src, int sx, int sy);
