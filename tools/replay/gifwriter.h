// The animation writer of plate-replay's record lines: the plate image's
// pictures as one looping animated GIF, pixel for pixel. No Qt; giflib does
// the LZW coding.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// How long each frame of a recorded GIF stays, in centiseconds: 4 is 25
// frames a second. Browsers stretch delays below 2 to 10, so faster is slower.
constexpr int GifFrameDelay = 4;

// Writes `frames` pictures of width x height pixels (0xFFRRGGBB, row after
// row), each one the picture that nextFrame returns, as an animated GIF that
// loops for ever (a TAnimationWriter). The palette is the colours the pictures
// hold, in the order they first appear, so they come back exact; the first
// frame is whole, each later one only the rectangle that changed, with the
// unchanged pixels in it transparent.
//
// Each frame goes to the file as it comes, so the memory a recording takes
// does not grow with its length. The file is whole or untouched (wholefile.h).
//
// Throws TBadLine before nextFrame is first called when FILE does not end in
// ".gif" or cannot be created; as soon as the pictures hold more than 256
// colours; when the whole file cannot be written; and when memory runs out,
// in nextFrame too. Any other exception from nextFrame passes through. On any
// failure the file that was there stays as it was.
void WriteGif(const std::string& file, int width, int height, int32_t frames,
              const std::function<const uint32_t*()>& nextFrame);
