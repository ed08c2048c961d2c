// The keyboard's cursor on the plate: a node the arrow keys move to and the
// pick keys act at, as the mouse buttons act at the pointer. It is drawn on a
// copy of the picture the image shows, like the search view, so the plate,
// its pictures and every dump stay as they are; and only while the plate has
// the focus. Also the letters S and Z beside the start and the goal, which
// the search view draws so that they read without colour. No Qt.
#pragma once

#include "plate.h"

#include <cstdint>
#include <memory>
#include <string>

class TSearchView;

enum class TCursorDirection { Left, Right, Up, Down };

// The look of the cursor: a ring of two squares in a colour no other mark of
// the plate or of the search view has.
struct TCursorLook {
    static constexpr TColor Color = 0xFF40FF;
    static constexpr int32_t Margin = 8; // the inner square's half side beyond the node's radius
    static constexpr int32_t LetterScale = 2; // pixels per dot of S and Z
};

// The node to go to from node `from` (an index in Nodes) in direction: among
// the nodes that lie that way within 45 degrees of it, the nearest; when none
// does, the nearest of those on that side at all, a step aside counting
// double. -1 when no node lies on that side.
int32_t NodeToward(const TPlate& plate, int32_t from, TCursorDirection direction);

// Draws S beside the start and Z beside the goal, white on a dark patch.
void DrawStartGoalLetters(const TPlate& plate, TCanvas& canvas);

class TPlateCursor {
public:
    // Drawn while the plate has the focus; keys act at it only then.
    bool Shown() const { return shown_; }
    void SetShown(bool shown) { shown_ = shown; }

    // The cursor's node as an index in Nodes; -1 on an empty plate. A cursor
    // whose node has gone (Delete 10 Pts), or that was never set, stands on
    // the start, or the first node when there is no start.
    int32_t Node(const TPlate& plate) const;
    // Moves to NodeToward; stays where no node lies that way.
    void Move(const TPlate& plate, TCursorDirection direction);

    // Where a key picks, as a mouse button released there would: the node's
    // pixel. False on an empty plate.
    bool At(const TPlate& plate, int32_t& x, int32_t& y) const;

    // What a screen reader says of the cursor's node: its number, start or
    // goal, and with the search view on its G, H and F; empty on an empty plate.
    std::string Announcement(const TPlate& plate, TSearchView& view) const;

    // The picture to show: picture itself while hidden (or without picture),
    // else a copy of it with the cursor drawn.
    const TBitmap* Over(const TPlate& plate, const TBitmap* picture);

private:
    bool shown_ = false;
    const TBaseShape* node_ = nullptr; // looked up in Nodes before each use: it may have gone
    std::unique_ptr<TBitmap> copy_;
};
