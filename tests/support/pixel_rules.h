// Which pixels the canvas's shapes cover, worked out pixel by pixel from
// their rules alone: the references that the canvas, the byte mask and the
// edge painter are held against. Marks: one byte per pixel, row after row.
#pragma once

#include <cstdint>
#include <vector>

// The line from (x0, y0) to (x1, y1) with a pen of `thickness` pixels: along
// the longer axis u (x on a tie), ends ordered by u and then v, every u from
// u0 to u1 gets v(u) = v0 + floor((2 (u - u0) dv + du) / (2 du)) and the
// thickness - 1 pixels after it along v. Covered pixels are 1.
std::vector<uint8_t> RulePixels(int width, int height, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                                int thickness = 1);

// The ellipse inscribed in the rectangle x1 <= x < x2, y1 <= y < y2 (either
// corner first) with a pen of penWidth pixels (0: a clear pen): a pixel
// whose centre lies within the ellipse of the rectangle is 1 (the pen's),
// and 2 (the brush's) when it lies within the ellipse whose half-axes are
// penWidth shorter. Worked out in integers: with A = x2 - x1, B = y2 - y1
// and the centre's offsets doubled, X = 2x + 1 - (x1 + x2), Y likewise,
// inside means X^2 B^2 + Y^2 A^2 <= A^2 B^2.
std::vector<uint8_t> EllipsePixels(int width, int height, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                                   int penWidth);
