// The search view: what the last frame's search did, drawn over a copy of the
// plate's picture for a face to show. The plate's own picture, its back
// buffer and the pen and brush they carry from frame to frame are never drawn
// on, so with the view off nothing of the plate changes. No Qt.
#pragma once

#include "plate.h"

#include <cstdint>
#include <memory>
#include <string>

// Where a node stands in the last search.
enum class TSearchMark { Unreached, Waiting, Expanded };

// The looks of the view. They must read on black beside red nodes, maroon
// edges and the yellow path, and tell apart without hue: the expanded nodes
// get a white square, the waiting ones a cyan diamond, and the tree runs in
// a thin blue that the path and the nodes cover.
struct TSearchViewLook {
    static constexpr TColor ExpandedColor = clWhite;
    static constexpr TColor WaitingColor = 0x00FFFF;
    static constexpr TColor TreeColor = 0x3399FF;
    static constexpr TColor FiguresColor = clWhite;
    static constexpr TColor FiguresBackground = 0x202020;
    static constexpr int32_t ExpandedMargin = 3; // the square's half side beyond the node's radius
    static constexpr int32_t WaitingMargin = 5;  // the diamond's half diagonal beyond the radius
    static constexpr int32_t PointerMargin = 3;  // how far beside its disc the pointer still finds a node
    static constexpr int32_t FiguresScale = 2;   // pixels per dot of the figures' letters
};

// True when the plate's search fields belong to a search of the nodes now on
// the plate: a start, a goal and at least two nodes. Otherwise they are left
// over and the view marks nothing.
bool SearchRan(const TPlate& plate);

// Expanded exactly when Closed, waiting when still in the open list.
TSearchMark SearchMarkOf(const TPlate& plate, const TBaseShape& node);

// The line of figures for the last search, in German, e.g.
// "expandiert 37 · offen 12 · Pfad 6 Kanten, Länge 412".
std::string SearchFigures(const TPlate& plate);

// What the view tells about the node under the pointer at (x, y): its
// position in the plate, G, H, F and whether it was expanded, waits or was
// not reached. Empty when no node lies there.
std::string SearchInfoAt(const TPlate& plate, int32_t x, int32_t y);

// The index in Nodes of the node under (x, y), the nearest one when several
// are; -1 when none.
int32_t NodeAt(const TPlate& plate, int32_t x, int32_t y);

// Draws the view onto picture, which holds a copy of the plate's picture:
// the search tree under the nodes and the path, the marks, the figures.
void DrawSearchView(const TPlate& plate, TBitmap& picture);

// Writes text (UTF-8) with the view's small letters, the top left corner of
// the first at (x, y); characters it has no letter for stay blank. Returns the
// width written, in pixels.
int32_t DrawFiguresText(TCanvas& canvas, int32_t x, int32_t y, const std::string& text, TColor color,
                        int32_t scale);

// The short help the faces show (F1, the page's "?"): the mouse buttons, the
// keys of the key table and the marks of the view, in German, lines
// separated by line feeds.
std::string SearchViewHelp();

// The width DrawFiguresText takes for text, in pixels.
int32_t FiguresTextWidth(const std::string& text, int32_t scale);

// The picture a face shows: the plate's own while the view is off, a copy
// with the view drawn on it while on.
class TSearchView {
public:
    bool On() const { return on_; }
    void SetOn(bool on) { on_ = on; }

    // What the plate image shows now: nullptr while the plate has no picture
    // (the image shows its background). While on, the copy is made anew from
    // the plate's picture and search on every call.
    const TBitmap* Shown(const TPlate& plate);

private:
    bool on_ = false;
    std::unique_ptr<TBitmap> copy_;
};
