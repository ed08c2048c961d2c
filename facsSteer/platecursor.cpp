/*
 * Finds the nearest node in an arrow key's direction, keeps it as the cursor, and draws a ring
 * around it on a private copy of the picture. The remembered node pointer is only compared with
 * the entries of Nodes, not followed. Move, At, Announcement and Over therefore all begin with
 * Node, which turns it into an index that is valid now, or into a fallback. Coordinates are read
 * from the plate at each call, so the ring follows a moving node.
 */
#include "platecursor.h"

#include "searchview.h"

#include "../platform/rtl.h"

#include <algorithm>
#include <cstdlib>

int32_t NodeToward(const TPlate& plate, int32_t from, TCursorDirection direction)
{
    if (from < 0 || from >= plate.Nodes.Count())
        return -1;
    const TBaseShape& origin = *plate.Nodes[from];
    int32_t inCone = -1, onSide = -1;
    int64_t bestCone = 0, bestSide = 0;
    for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
        const TBaseShape& node = *plate.Nodes[i];
        // Widened before subtracting, so the difference cannot overflow. Y grows downwards, which
        // is why Up negates dy.
        const int64_t dx = int64_t(node.X) - origin.X, dy = int64_t(node.Y) - origin.Y;
        // How far the node lies the way the key points, and how far aside.
        int64_t along = 0, aside = 0;
        switch (direction) {
        case TCursorDirection::Left: along = -dx; aside = std::abs(dy); break;
        case TCursorDirection::Right: along = dx; aside = std::abs(dy); break;
        case TCursorDirection::Up: along = -dy; aside = std::abs(dx); break;
        case TCursorDirection::Down: along = dy; aside = std::abs(dx); break;
        }
        // Nodes level with the origin, or on the same pixel, have along 0 and are no candidates.
        if (i == from || along <= 0)
            continue;
        // Going Right from (100,100), a node at (130,120) has along 30 and aside 20, so it is in
        // the cone with 900 + 400 = 1300. One at (110,140) has aside 40 and only competes on the
        // side, with 10 + 80 = 90. The cone node wins whatever the side scores are. Strict
        // comparisons leave ties to the lower index.
        if (aside <= along) {
            const int64_t d = along * along + aside * aside;
            if (inCone < 0 || d < bestCone) {
                inCone = i;
                bestCone = d;
            }
        }
        const int64_t d = along + 2 * aside;
        if (onSide < 0 || d < bestSide) {
            onSide = i;
            bestSide = d;
        }
    }
    return inCone >= 0 ? inCone : onSide;
}

namespace {

// One letter on a dark patch, its bottom left corner just above and to the
// right of the node's disc, or to its left near the plate's right edge.
void Letter(TCanvas& canvas, const TBaseShape& node, const char* letter)
{
    constexpr int32_t scale = TCursorLook::LetterScale, pad = scale;
    const int32_t width = FiguresTextWidth(letter, scale) + 2 * pad, height = 7 * scale + 2 * pad;
    int32_t left = node.X + node.Radius + 2;
    if (left + width > canvas.Width())
        left = node.X - node.Radius - 2 - width;
    // The patch is 7 * 2 + 2 * 2 = 18 pixels high. For a node at Y 10 with radius 5 the top would
    // be -15, so it is held at 0.
    const int32_t top = std::max(0, node.Y - node.Radius - 2 - height);
    for (int32_t y = top; y < top + height; ++y)
        for (int32_t x = left; x < left + width; ++x)
            PutMarkPixel(canvas, x, y, Opaque(TSearchViewLook::FiguresBackground));
    DrawFiguresText(canvas, left + pad, top + pad, letter, TSearchViewLook::FiguresColor, scale);
}

} // namespace

void DrawStartGoalLetters(const TPlate& plate, TCanvas& canvas)
{
    if (plate.StartNode)
        Letter(canvas, *plate.StartNode, "S");
    // When one node is both start and goal, only S is drawn, as Z would cover it.
    if (plate.GoalNode && plate.GoalNode != plate.StartNode)
        Letter(canvas, *plate.GoalNode, "Z");
}

int32_t TPlateCursor::Node(const TPlate& plate) const
{
    int32_t start = -1;
    for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
        if (plate.Nodes[i] == node_)
            return i;
        if (plate.Nodes[i] == plate.StartNode)
            start = i;
    }
    if (start >= 0)
        return start;
    return plate.Nodes.Count() > 0 ? 0 : -1;
}

void TPlateCursor::Move(const TPlate& plate, TCursorDirection direction)
{
    const int32_t from = Node(plate);
    const int32_t to = NodeToward(plate, from, direction);
    if (to >= 0)
        node_ = plate.Nodes[to];
    else if (from >= 0)
        node_ = plate.Nodes[from];
}

bool TPlateCursor::At(const TPlate& plate, int32_t& x, int32_t& y) const
{
    const int32_t index = Node(plate);
    if (index < 0)
        return false;
    x = plate.Nodes[index]->X;
    y = plate.Nodes[index]->Y;
    return true;
}

std::string TPlateCursor::Announcement(const TPlate& plate, TSearchView& view) const
{
    const int32_t index = Node(plate);
    if (index < 0)
        return {};
    const TBaseShape& node = *plate.Nodes[index];
    // The view's own words for the node, when the node is the one it finds there.
    if (view.On() && NodeAt(plate, node.X, node.Y) == index)
        return view.InfoAt(plate, node.X, node.Y);
    return NodeName(plate, index);
}

const TBitmap* TPlateCursor::Over(const TPlate& plate, const TBitmap* picture)
{
    const int32_t index = Node(plate);
    if (!shown_ || !picture || index < 0)
        return picture;
    if (!copy_ || copy_->Width() != picture->Width() || copy_->Height() != picture->Height())
        copy_ = std::make_unique<TBitmap>(picture->Width(), picture->Height());
    // Copying every pixel on each call also wipes the ring drawn last time.
    std::copy(picture->Bits(), picture->Bits() + size_t(picture->Width()) * size_t(picture->Height()),
              copy_->Bits());
    const TBaseShape& node = *plate.Nodes[index];
    const int32_t d = node.Radius + TCursorLook::Margin;
    MarkSquare(copy_->Canvas(), node.X, node.Y, d, Opaque(TCursorLook::Color));
    MarkSquare(copy_->Canvas(), node.X, node.Y, d + 1, Opaque(TCursorLook::Color));
    return copy_.get();
}
