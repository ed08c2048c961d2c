#include "searchview.h"

#include "keytable.h"
#include "platecursor.h"

#include "../platform/linerule.h"
#include "../platform/rtl.h"
#include "../platform/texts.h"

#include <algorithm>
#include <cstdlib>


std::string SearchViewHelp() { return Tx("help.mouse") + KeyHelpLines() + Tx("help.view"); }

// ---- What the search did ------------------------------------------------------

TSearchMark SearchMarkOf(const TSearchRecord& record, int32_t step, int32_t node)
{
    // Closed is asked before reached, so a node for which both hold counts as expanded and not as
    // waiting.
    if (record.ClosedAt(node, step))
        return TSearchMark::Expanded;
    return record.ReachedAt(node, step) ? TSearchMark::Waiting : TSearchMark::Unreached;
}

// Builds the line from left to right and returns as soon as its last part is known: a question or
// the next node in a trace, otherwise the outcome of the search.
std::string SearchFigures(const TSearchRecord& record, int32_t step, bool trace, const std::string& question)
{
    if (!record.Ran())
        return Tx("figures.no-search");
    std::string line;
    if (record.Rule() != TSearchRule::AStar)
        line = std::string(SearchRuleCaption(record.Rule())) + " · ";
    // Clamped before it is used, so a trace asked for step 50 of a search with 37 expansions reads
    // "37 of 37" and counts the open list there.
    step = std::clamp(step, 0, record.Expanded());
    const std::string open = Tx("figures.open", {IntToStr(record.OpenCountAt(step))}) + " · ";
    if (trace) {
        line += Tx("figures.step", {IntToStr(step), IntToStr(record.Expanded())}) + " · " + open;
        const int32_t next = record.NextAt(step);
        // A question takes the place of the next node only while there is one. At the end of the
        // trace the line falls through to the outcome, question or not.
        if (next >= 0 && !question.empty())
            return line + question;
        if (next >= 0)
            return line + Tx("figures.next", {IntToStr(next), IntToStr(record.ScoreAt(next, step).F)});
    } else {
        line += Tx("figures.expanded", {IntToStr(record.Expanded())}) + " · " + open;
    }
    // A trace gets here only when no node is left to take, so the outcome is not told while steps
    // remain.
    if (!record.Found())
        return line + Tx("figures.no-path");
    // The path's cost is what the search paid to reach the goal.
    return line + Tx("figures.path", {IntToStr(int32_t(record.Path().size())), IntToStr(record.Length())});
}

std::string NodeName(const TPlate& plate, int32_t index)
{
    // Index is not checked here: callers must turn away NodeAt's -1 first. Start and goal are
    // recognised by address, so the two pointers must point at the very objects held in Nodes.
    const TBaseShape& node = *plate.Nodes[index];
    const std::string name = Tx("node.name", {IntToStr(index)});
    if (&node == plate.StartNode)
        return Tx("node.start", {name});
    if (&node == plate.GoalNode)
        return Tx("node.goal", {name});
    return name;
}

int32_t NodeAt(const TPlate& plate, int32_t x, int32_t y)
{
    int32_t found = -1;
    // Has no meaning until found is set; the found < 0 test lets the first hit in whatever its
    // distance.
    int32_t best = 0;
    for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
        const TBaseShape& node = *plate.Nodes[i];
        const int32_t d = node.DistanceTo(x, y);
        // With radius 10 and margin 3, a distance of 13 still hits and 14 does not. The strict d <
        // best leaves a tie with the node of lower index.
        if (d <= node.Radius + TSearchViewLook::PointerMargin && (found < 0 || d < best)) {
            found = i;
            best = d;
        }
    }
    return found;
}

std::string SearchInfoAt(const TPlate& plate, const TSearchRecord& record, int32_t step, int32_t x, int32_t y)
{
    const int32_t index = NodeAt(plate, x, y);
    if (index < 0)
        return {};
    const std::string name = NodeName(plate, index);
    const TSearchMark mark = SearchMarkOf(record, step, index);
    // Leaves before the scores are read, since a node not yet reached at this step has none to
    // tell.
    if (mark == TSearchMark::Unreached)
        return Tx("node.unreached", {name});
    const TSearchScore score = record.ScoreAt(index, step);
    // Both texts get the same four arguments, name, G, H and F; only A* uses the one for the sum.
    const std::string info = Tx(record.Rule() == TSearchRule::AStar ? "node.scores-sum" : "node.scores",
                                {name, IntToStr(score.G), IntToStr(score.H), IntToStr(score.F)});
    return Tx(mark == TSearchMark::Expanded ? "node.expanded" : "node.waiting", {info});
}

// ---- Letters of the figures ------------------------------------------------------

namespace {


// The advance is one dot more than the width, the blank column between letters: 6 dots, or 12
// pixels at scale 2.
constexpr int32_t GlyphWidth = 5, GlyphHeight = 7, GlyphAdvance = GlyphWidth + 1;

// One letter as a dot pattern, '#' for a set dot. Each row must hold GlyphWidth characters,
// because the drawing loop reads that many without looking for the end of the string.
struct TGlyph {
    char32_t Code;
    const char* Rows[GlyphHeight];
};

// Just the letters the view's texts use, plus the rest of the small alphabet.
const TGlyph Glyphs[] = {
    {U'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {U'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {U'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {U'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {U'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {U'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {U'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {U'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {U'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {U'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {U'a', {"     ", "     ", " ### ", "    #", " ####", "#   #", " ####"}},
    {U'b', {"#    ", "#    ", "# ## ", "##  #", "#   #", "#   #", "#### "}},
    {U'c', {"     ", "     ", " ### ", "#    ", "#    ", "#   #", " ### "}},
    {U'd', {"    #", "    #", " ## #", "#  ##", "#   #", "#   #", " ####"}},
    {U'e', {"     ", "     ", " ### ", "#   #", "#####", "#    ", " ### "}},
    {U'f', {"  ## ", " #  #", " #   ", "###  ", " #   ", " #   ", " #   "}},
    {U'g', {"     ", " ####", "#   #", "#   #", " ####", "    #", " ### "}},
    {U'h', {"#    ", "#    ", "# ## ", "##  #", "#   #", "#   #", "#   #"}},
    {U'i', {"  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {U'j', {"   # ", "     ", "  ## ", "   # ", "   # ", "#  # ", " ##  "}},
    {U'k', {"#    ", "#    ", "#  # ", "# #  ", "##   ", "# #  ", "#  # "}},
    {U'l', {" ##  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {U'm', {"     ", "     ", "## # ", "# # #", "# # #", "#   #", "#   #"}},
    {U'n', {"     ", "     ", "# ## ", "##  #", "#   #", "#   #", "#   #"}},
    {U'o', {"     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### "}},
    {U'p', {"     ", "     ", "#### ", "#   #", "#### ", "#    ", "#    "}},
    {U'q', {"     ", "     ", " ## #", "#  ##", " ####", "    #", "    #"}},
    {U'r', {"     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    "}},
    {U's', {"     ", "     ", " ####", "#    ", " ### ", "    #", "#### "}},
    {U't', {" #   ", " #   ", "###  ", " #   ", " #   ", " #  #", "  ## "}},
    {U'u', {"     ", "     ", "#   #", "#   #", "#   #", "#  ##", " ## #"}},
    {U'v', {"     ", "     ", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {U'w', {"     ", "     ", "#   #", "#   #", "# # #", "# # #", " # # "}},
    {U'x', {"     ", "     ", "#   #", " # # ", "  #  ", " # # ", "#   #"}},
    {U'y', {"     ", "     ", "#   #", "#   #", " ####", "    #", " ### "}},
    {U'z', {"     ", "     ", "#####", "   # ", "  #  ", " #   ", "#####"}},
    {U'ä', {" # # ", "     ", " ### ", "    #", " ####", "#   #", " ####"}},
    {U'ö', {" # # ", "     ", " ### ", "#   #", "#   #", "#   #", " ### "}},
    {U'ü', {" # # ", "     ", "#   #", "#   #", "#   #", "#  ##", " ## #"}},
    {U'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {U'*', {"     ", "# # #", " ### ", "#####", " ### ", "# # #", "     "}},
    {U'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {U'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {U'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {U'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {U'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {U'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {U'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {U'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {U'·', {"     ", "     ", "     ", " ##  ", " ##  ", "     ", "     "}},
    {U',', {"     ", "     ", "     ", "     ", "     ", "  #  ", " #   "}},
    {U':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {U'=', {"     ", "     ", "#####", "     ", "#####", "     ", "     "}},
    {U'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {U'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
};

// A plain walk through the table, so its order is free; with a code listed twice the first entry
// would win. Null tells the caller to leave the place blank.
const TGlyph* GlyphOf(char32_t code)
{
    for (const TGlyph& glyph : Glyphs)
        if (glyph.Code == code)
            return &glyph;
    return nullptr;
}

// The next code point of UTF-8 text at i, moving i past it; a byte that
// starts no sequence counts as a character of its own.
char32_t NextCode(const std::string& text, size_t& i)
{
    // The step through uint8_t keeps a byte such as 0xC3 from being sign-extended where char is
    // signed.
    const auto byte = [&](size_t k) { return char32_t(uint8_t(text[k])); };
    const char32_t lead = byte(i++);
    // Only two-byte sequences are joined, enough for codes up to U+07FF; the bytes of longer ones
    // come back one per call. The size test keeps a lead byte at the very end of the text from
    // reading past it.
    if (lead < 0x80 || (lead & 0xE0) != 0xC0 || i >= text.size())
        return lead;
    // Five bits from the lead and six from the next byte: "ä" is C3 A4, so 0x03 << 6 gives 0xC0,
    // and with 0x24 that makes 0xE4.
    return ((lead & 0x1F) << 6) | (byte(i++) & 0x3F);
}

void FillBlock(TCanvas& canvas, int32_t x, int32_t y, int32_t side, uint32_t pixel)
{
    // The block is cut to the canvas before any write, since the rows are written directly: at x =
    // -1 with side 2, only column 0 is set.
    for (int32_t row = std::max(y, 0); row < std::min(y + side, int32_t(canvas.Height())); ++row) {
        uint32_t* line = canvas.ScanLine(row);
        for (int32_t col = std::max(x, 0); col < std::min(x + side, int32_t(canvas.Width())); ++col)
            line[col] = pixel;
    }
}

} // namespace

// Counts with the same NextCode that the drawing uses, so both agree on any text. The blank column
// after the last letter is included: "ab" at scale 2 gives 24.
int32_t FiguresTextWidth(const std::string& text, int32_t scale)
{
    int32_t count = 0;
    for (size_t i = 0; i < text.size(); ++count)
        NextCode(text, i);
    return count * GlyphAdvance * scale;
}

int32_t DrawFiguresText(TCanvas& canvas, int32_t x, int32_t y, const std::string& text, TColor color,
                        int32_t scale)
{
    const uint32_t pixel = Opaque(color);
    int32_t left = x;
    for (size_t i = 0; i < text.size();) {
        // NextCode runs whether or not a glyph exists, so the loop moves on past an unknown
        // character too. Dots that are not set leave the picture as it was.
        if (const TGlyph* glyph = GlyphOf(NextCode(text, i)))
            for (int32_t row = 0; row < GlyphHeight; ++row)
                for (int32_t col = 0; col < GlyphWidth; ++col)
                    if (glyph->Rows[row][col] == '#')
                        FillBlock(canvas, left + col * scale, y + row * scale, scale, pixel);
        // Outside the glyph test, so a character without a letter takes the same room and the
        // result equals FiguresTextWidth.
        left += GlyphAdvance * scale;
    }
    return left - x;
}

// ---- Drawing the view -----------------------------------------------------------

void PutMarkPixel(TCanvas& canvas, int32_t x, int32_t y, uint32_t pixel)
{
    if (x >= 0 && y >= 0 && x < canvas.Width() && y < canvas.Height())
        canvas.ScanLine(y)[x] = pixel;
}

void MarkSquare(TCanvas& canvas, int32_t x, int32_t y, int32_t d, uint32_t pixel)
{
    // Runs all four sides at once, each 2d + 1 pixels long. The corners are set twice, which
    // changes nothing, and d = 0 leaves a single pixel.
    for (int32_t i = -d; i <= d; ++i) {
        PutMarkPixel(canvas, x + i, y - d, pixel);
        PutMarkPixel(canvas, x + i, y + d, pixel);
        PutMarkPixel(canvas, x - d, y + i, pixel);
        PutMarkPixel(canvas, x + d, y + i, pixel);
    }
}

namespace {

// The tree goes on the plate's black and its edges only, so the nodes, their
// outlines and the yellow path stay on top of it.
bool UnderTree(uint32_t pixel)
{
    // The top byte is masked off, so the comparison is on the colour alone.
    const TColor color = pixel & 0xFFFFFF;
    return (color == clBlack) | (color == clMaroon);
}

// One line of the tree from (x0, y0) to (x1, y1), both ends included: the
// line rule of platform/linerule.h with each exact half rounded towards
// (x0, y0), the node whose parent the line reaches, as the view's pictures
// and dumps have it. (The canvas rounds a half up instead, so about one line
// in six differs from the canvas's by a pixel.) It is walked straight on the
// picture, since it goes only where the picture shows black or an edge.
//
// A plate of 2000 nodes puts some 80 000 pixels of tree on a frame, nearly
// all of them on edges, so this walk is most of the view's work. A line whose
// ends both lie on the picture stays on it (the walk keeps within the box of
// its ends), so it walks the place in the bits without asking where each
// pixel lies.
void TreeLine(TCanvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pixel)
{
    const int64_t width = canvas.Width(), height = canvas.Height();
    const TLineAxes a = LineAxes(width, height, x0, y0, x1, y1);
    const int64_t den = 2 * a.Du, twiceDv = 2 * a.Dv;
    // A line of one point has no fraction: its one pixel, and no step after it.
    int64_t rem = a.Du > 0 ? StartRemainderHalfTowardsFirst(a) : 0;
    const auto inside = [&](int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < width && y < height; };
    if (inside(x0, y0) && inside(x1, y1)) {
        const ptrdiff_t stride = height > 1 ? canvas.ScanLine(1) - canvas.ScanLine(0) : 0;
        const ptrdiff_t alongU = a.XMajor ? 1 : stride, alongV = a.XMajor ? stride : 1;
        uint32_t* const bits = canvas.ScanLine(0);
        ptrdiff_t at = a.U0 * alongU + a.V0 * alongV;
        // Which way v goes is known for the whole line, so the step asks only
        // whether it moves (a branch taken as often as the slope says, which
        // the processor follows better than a step computed without one).
        if (a.Dv >= 0) {
            for (int64_t u = a.U0; u <= a.U1; ++u, at += alongU) {
                bits[at] = UnderTree(bits[at]) ? pixel : bits[at];
                if ((rem += twiceDv) >= den) {
                    rem -= den;
                    at += alongV;
                }
            }
        } else {
            for (int64_t u = a.U0; u <= a.U1; ++u, at += alongU) {
                bits[at] = UnderTree(bits[at]) ? pixel : bits[at];
                if ((rem += twiceDv) < 0) {
                    rem += den;
                    at -= alongV;
                }
            }
        }
        return;
    }
    int64_t v = a.V0;
    for (int64_t u = a.U0; u <= a.U1; ++u) {
        const int64_t x = a.XMajor ? u : v, y = a.XMajor ? v : u;
        if (inside(x, y)) {
            uint32_t& at = canvas.ScanLine(int(y))[x];
            at = UnderTree(at) ? pixel : at;
        }
        v += CarryStep(rem, twiceDv, den);
    }
}

// Joins each reached node to the parent it had at this step, so a node given a better route later
// still shows its earlier one. All lines share one colour, so the order of the nodes does not
// matter.
void DrawTree(const TPlate& plate, const TSearchRecord& record, int32_t step, TCanvas& canvas)
{
    const uint32_t tree = Opaque(TSearchViewLook::TreeColor);
    for (int32_t i = 0; i < record.NodeCount(); ++i) {
        const int32_t parent = record.ScoreAt(i, step).Parent;
        // The start has no line to draw, and a negative parent must be turned away before it is
        // used as an index below.
        if (i == record.Start() || parent < 0 || !record.ReachedAt(i, step))
            continue;
        const TBaseShape& node = *plate.Nodes[i];
        const TBaseShape& from = *plate.Nodes[parent];
        TreeLine(canvas, node.X, node.Y, from.X, from.Y, tree);
    }
}

// A diamond of half diagonal d around (x, y), one pixel wide: its sides run
// along the diagonals, so it is set pixel by pixel.
void Diamond(TCanvas& canvas, int32_t x, int32_t y, int32_t d, uint32_t pixel)
{
    // A thousand of them wait on a plate of 2000 nodes: one wholly on the
    // picture is set row by row without asking where each pixel lies.
    if (x - d >= 0 && y - d >= 0 && x + d < canvas.Width() && y + d < canvas.Height()) {
        for (int32_t i = 0; i <= d; ++i) {
            uint32_t* above = canvas.ScanLine(y - d + i) + x;
            uint32_t* below = canvas.ScanLine(y + d - i) + x;
            above[i] = above[-i] = below[i] = below[-i] = pixel;
        }
        return;
    }
    for (int32_t i = 0; i <= d; ++i) {
        PutMarkPixel(canvas, x + i, y - d + i, pixel);
        PutMarkPixel(canvas, x + d - i, y + i, pixel);
        PutMarkPixel(canvas, x - i, y + d - i, pixel);
        PutMarkPixel(canvas, x - d + i, y - i, pixel);
    }
}

// The margins are added to each node's own radius: at radius 10 the square's half side is 13 and
// the diamond's half diagonal 15. The diamond's sides pass nearer the centre than its corners,
// here at about 10.6, so a smaller margin would cut into the disc.
void DrawMarks(const TPlate& plate, const TSearchRecord& record, int32_t step, TCanvas& canvas)
{
    const uint32_t expanded = Opaque(TSearchViewLook::ExpandedColor);
    const uint32_t waiting = Opaque(TSearchViewLook::WaitingColor);
    for (int32_t i = 0; i < record.NodeCount(); ++i) {
        const TBaseShape& node = *plate.Nodes[i];
        const TSearchMark mark = SearchMarkOf(record, step, i);
        if (mark == TSearchMark::Expanded)
            MarkSquare(canvas, node.X, node.Y, node.Radius + TSearchViewLook::ExpandedMargin, expanded);
        else if (mark == TSearchMark::Waiting)
            Diamond(canvas, node.X, node.Y, node.Radius + TSearchViewLook::WaitingMargin, waiting);
    }
}

// A ring of radius r, two pixels wide (the midpoint circle, drawn twice).
void Ring(TCanvas& canvas, int32_t cx, int32_t cy, int32_t r, uint32_t pixel)
{
    for (int32_t radius = r; radius <= r + 1; ++radius) {
        // Walks one eighth of the circle from (radius, 0) up to the diagonal and mirrors every
        // point into the other seven. For radius 3 the points are (3, 0), (3, 1) and (2, 2).
        int32_t x = radius, y = 0, error = 1 - radius;
        while (x >= y) {
            for (const auto& [dx, dy] : {std::pair{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}})
                PutMarkPixel(canvas, cx + dx, cy + dy, pixel);
            ++y;
            // A negative error means the midpoint between the two candidates lies inside the
            // circle, so x stays; otherwise x moves in by one.
            if (error < 0) {
                error += 2 * y + 1;
            } else {
                --x;
                error += 2 * (y - x) + 1;
            }
        }
    }
}

// A line over everything, every pixel or every other one.
void PlainLine(TCanvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pixel, bool dotted)
{
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    // The longer axis sets the number of steps, so neighbouring pixels touch and the line has no
    // holes.
    const int64_t steps = std::max(std::abs(dx), std::abs(dy));
    for (int64_t i = 0; i <= steps; ++i) {
        // Bit 1 of i is clear for 0 and 1 and set for 2 and 3, so a dotted line runs two pixels
        // on, two off.
        if (dotted && (i & 2))
            continue;
        // Division cuts towards zero, so half of steps is added with the sign of dx to round to
        // the nearest: dx = -3, steps = 4, i = 1 gives (-3 - 2) / 4 = -1. When both ends coincide
        // steps is 0, and the test avoids dividing by it.
        const int64_t x = steps ? x0 + (dx * i + (dx >= 0 ? steps : -steps) / 2) / steps : x0;
        const int64_t y = steps ? y0 + (dy * i + (dy >= 0 ? steps : -steps) / 2) / steps : y0;
        if (x >= 0 && y >= 0 && x < canvas.Width() && y < canvas.Height())
            canvas.ScanLine(int(y))[x] = pixel;
    }
}

const char* OutcomeSign(TReach what)
{
    switch (what) {
    case TReach::Added: return "+";
    case TReach::Reparented: return "*";
    case TReach::Kept: return "=";
    // Leaves the switch for the "x" below, which also gives any other value a sign and the
    // function a return on every way out.
    case TReach::PassedOver: break;
    }
    return "x";
}

// The trace's own marks: what the expansion just made did to each neighbour,
// along the edge from the expanded node, and the ring of the node taken next.
void DrawTraceMarks(const TPlate& plate, const TSearchRecord& record, int32_t step, bool ringNext, TCanvas& canvas)
{
    const uint32_t line = Opaque(TSearchViewLook::OutcomeColor);
    const uint32_t box = Opaque(TSearchViewLook::FiguresBackground);
    constexpr int32_t scale = TSearchViewLook::FiguresScale;
    // Step counts expansions from 1 and Order() from 0, so step 1 reads entry 0. At step 0 nothing
    // has been expanded and the index would wrap around. Step must not lie beyond the last
    // expansion either; StepOf sees to that.
    if (step >= 1) {
        const TBaseShape& current = *plate.Nodes[record.Order()[size_t(step) - 1]];
        const TNeighbourOutcome* outcomes = record.OutcomesOf(step);
        for (int32_t k = 0; k < record.OutcomeCountOf(step); ++k) {
            const TBaseShape& to = *plate.Nodes[outcomes[k].Node];
            const bool dotted = outcomes[k].What == TReach::Kept || outcomes[k].What == TReach::PassedOver;
            PlainLine(canvas, current.X, current.Y, to.X, to.Y, line, dotted);
        }
        // The signs after the lines, so that no line crosses a sign.
        for (int32_t k = 0; k < record.OutcomeCountOf(step); ++k) {
            const TBaseShape& to = *plate.Nodes[outcomes[k].Node];
            // The sum is taken in 64 bits, so it cannot overflow before it is halved.
            const int32_t mx = int32_t((int64_t(current.X) + to.X) / 2), my = int32_t((int64_t(current.Y) + to.Y) / 2);
            // Half the letter plus one dot of border: at scale 2 this is 8 and 9, a box of 16 by
            // 18 pixels around the edge's middle.
            const int32_t half = (GlyphAdvance * scale) / 2 + scale, halfHeight = (GlyphHeight * scale) / 2 + scale;
            for (int32_t y = my - halfHeight; y < my + halfHeight; ++y)
                for (int32_t x = mx - half; x < mx + half; ++x)
                    PutMarkPixel(canvas, x, y, box);
            // The extra scale / 2 makes up for the blank column in the advance: at scale 2 the
            // letter starts at mx - 5 and, being 10 wide, sits centred in the box.
            DrawFiguresText(canvas, mx - half + scale + scale / 2, my - halfHeight + scale, OutcomeSign(outcomes[k].What),
                            TSearchViewLook::OutcomeColor, scale);
        }
    }
    // With the ring held back, next is -1, the same as when no node is left.
    const int32_t next = ringNext ? record.NextAt(step) : -1;
    if (next >= 0) {
        const TBaseShape& node = *plate.Nodes[next];
        Ring(canvas, node.X, node.Y, node.Radius + TSearchViewLook::NextMargin, Opaque(TSearchViewLook::NextColor));
    }
}

// The figures on a dark strip in the bottom left corner.
void DrawFigures(const std::string& line, TCanvas& canvas)
{
    // At scale 2 the pad is 4 and the strip 14 + 2 * 4 = 22 pixels high, with a gap of 4 below it
    // and to its left.
    constexpr int32_t scale = TSearchViewLook::FiguresScale, pad = 2 * scale;
    const int32_t width = FiguresTextWidth(line, scale);
    const int32_t height = GlyphHeight * scale + 2 * pad;
    const int32_t top = canvas.Height() - height - pad;
    const int32_t left = pad;
    // On a canvas lower than strip and gap, top is negative and the first rows are skipped. The
    // lower end is the canvas height less pad, so it needs no clamp.
    for (int32_t y = std::max(top, 0); y < top + height; ++y) {
        uint32_t* row = canvas.ScanLine(y);
        for (int32_t x = left; x < std::min(left + width + 2 * pad, int32_t(canvas.Width())); ++x)
            row[x] = Opaque(TSearchViewLook::FiguresBackground);
    }
    DrawFiguresText(canvas, left + pad, top + pad, line, TSearchViewLook::FiguresColor, scale);
}

} // namespace

// The record must hold this plate, and step must lie between 0 and record.Expanded(): the figures
// clamp it themselves, but the trace marks use it as an index.
void DrawSearchView(const TPlate& plate, const TSearchRecord& record, int32_t step, bool trace, TBitmap& picture,
                    const std::string& question)
{
    // Tree first: the marks and the figures go over it.
    TCanvas& canvas = picture.Canvas();
    DrawTree(plate, record, step, canvas);
    DrawMarks(plate, record, step, canvas);
    if (trace)
        DrawTraceMarks(plate, record, step, question.empty(), canvas);
    DrawFigures(SearchFigures(record, step, trace, question), canvas);
    DrawStartGoalLetters(plate, canvas); // start and goal read without colour
}

// ---- The view as a face shows it ------------------------------------------------

void TSearchView::SetOn(bool on)
{
    on_ = on;
    // Switching on leaves a standing trace alone; after switching off, the view comes back with
    // the whole search.
    if (!on)
        EndTrace();
}

void TSearchView::Trace(int32_t k)
{
    on_ = true;
    // Negative steps become 0, since -1 stands for no trace. The upper end is left open because
    // the number of expansions is known only once a record exists; StepOf cuts it there.
    trace_ = std::max(k, 0);
}

// Makes a new record only when the one at hand does not serve, so repeated calls on an unchanged
// plate reuse it. The result refers to record_, whose content the next call may replace.
const TSearchRecord& TSearchView::Record(const TPlate& plate)
{
    // The whole A* search right after a frame is the frame's own: its fields
    // hold it, and reading them costs far less than running it again. A trace
    // needs the steps.
    if (rule_ == TSearchRule::AStar && trace_ < 0 && plate.SearchFresh) {
        if (!record_.Adopted() || !record_.Holds(plate))
            record_.Adopt(plate);
        return record_;
    }
    // An adopted record is never reused here, even if it still holds the plate: a trace needs the
    // steps it lacks, and without a fresh search its source is gone.
    if (record_.Rule() != rule_ || record_.Adopted() || !record_.Holds(plate))
        record_.Record(plate, rule_);
    return record_;
}

bool TSearchView::Stale(const TPlate& plate) const
{
    if (on_ != shownOn_)
        return true;
    // Off now and off at the last showing: the plate's own picture is shown, and rule, trace or
    // question make no difference to it.
    if (!on_)
        return false;
    if (question_ != shownQuestion_)
        return true;
    // The cheap comparisons stand before Holds, which reads the nodes' lists and so runs only when
    // they find no change. An adopted record also goes stale once the plate's search is no longer
    // fresh.
    return rule_ != shownRule_ || trace_ != shownTrace_ || shownLanguage_ != Language() || record_.Rule() != rule_ ||
           !record_.Holds(plate) ||
           (record_.Adopted() && !plate.SearchFresh);
}

bool TSearchView::PictureDue(const TPlate& plate) const
{
    return plate.PictureChanged || (plate.Picture && Stale(plate));
}

const TBitmap* TSearchView::Shown(const TPlate& plate)
{
    shownOn_ = on_;
    shownRule_ = rule_;
    shownTrace_ = trace_;
    shownQuestion_ = question_;
    shownLanguage_ = Language();
    const TBitmap* own = plate.Picture.get();
    if (!on_ || !own)
        return own;
    if (!copy_ || copy_->Width() != own->Width() || copy_->Height() != own->Height())
        copy_ = std::make_unique<TBitmap>(own->Width(), own->Height());
    std::copy(own->Bits(), own->Bits() + size_t(own->Width()) * size_t(own->Height()), copy_->Bits());
    const int32_t step = Step(plate);
    DrawSearchView(plate, record_, step, Tracing(), *copy_, question_.empty() ? std::string() : Tx(question_));
    return copy_.get();
}

std::string TSearchView::InfoAt(const TPlate& plate, int32_t x, int32_t y)
{
    if (!on_)
        return {};
    // As in Shown, Step refreshes record_ first, so the text fits the plate even when no picture
    // was made since it changed.
    const int32_t step = Step(plate);
    return SearchInfoAt(plate, record_, step, x, y);
}

void PointerMove(TPlate& plate, const TSearchView& view, int32_t x, int32_t y)
{
    // Read before MouseMove, which may change it. Just this flag is put back afterwards; whatever
    // else the move did to the plate stays.
    const bool paused = plate.Paused;
    plate.MouseMove(x, y);
    if (view.Tracing() || !view.Question().empty())
        plate.Paused = paused;
}
