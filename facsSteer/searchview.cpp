#include "searchview.h"

#include "keytable.h"
#include "platecursor.h"

#include "../platform/rtl.h"

#include <algorithm>
#include <cstdlib>

namespace {
const char* const HelpMouse =
    "Maus über dem Bild:\n"
    "  linke Taste: Startknoten wählen\n"
    "  rechte Taste: Zielknoten wählen\n"
    "  mittlere Taste: einen Knoten setzen\n"
    "  bewegen: Knoten im MausRadius wegschieben (Attract/Repel: anziehen);\n"
    "  eine Pause endet damit\n"
    "\n"
    "Tasten:\n";
const char* const HelpView =
    "\n"
    "Suchansicht:\n"
    "  weißes Quadrat: expandiert (geschlossene Liste)\n"
    "  türkise Raute: erreicht, wartet in der offenen Liste\n"
    "  blaue Linie: Suchbaum, von jedem erreichten Knoten zu seinem Vorgänger\n"
    "  gelbe Linie: der gefundene Pfad\n"
    "  Zeile unten links: expandiert, offen, Kanten und Länge des Pfads (G des Ziels)\n"
    "  Zeiger auf einem Knoten: G (Weg vom Start) + H (Luftlinie zum Ziel) = F";
} // namespace

std::string SearchViewHelp() { return HelpMouse + KeyHelpLines() + HelpView; }

// ---- What the search did ------------------------------------------------------

bool SearchRan(const TPlate& plate)
{
    return plate.StartNode && plate.GoalNode && plate.Nodes.Count() > 1;
}

TSearchMark SearchMarkOf(const TPlate& plate, const TBaseShape& node)
{
    if (!SearchRan(plate))
        return TSearchMark::Unreached;
    if (node.Closed)
        return TSearchMark::Expanded;
    return node.InOpenList ? TSearchMark::Waiting : TSearchMark::Unreached;
}

std::string SearchFigures(const TPlate& plate)
{
    if (!SearchRan(plate))
        return "keine Suche: Start oder Ziel fehlt";
    int32_t expanded = 0;
    for (const TBaseShape* node : plate.Nodes)
        expanded += node->Closed ? 1 : 0;
    std::string line = "expandiert " + IntToStr(expanded) + " · offen " + IntToStr(plate.OpenList.Count()) + " · ";
    if (!plate.PathFound)
        return line + "kein Pfad";
    // The path's cost is what the search paid to reach the goal.
    return line + "Pfad " + IntToStr(plate.PathList.Count()) + " Kanten, Länge " + IntToStr(plate.GoalNode->G);
}

int32_t NodeAt(const TPlate& plate, int32_t x, int32_t y)
{
    int32_t found = -1;
    int32_t best = 0;
    for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
        const TBaseShape& node = *plate.Nodes[i];
        const int32_t d = node.DistanceTo(x, y);
        if (d <= node.Radius + TSearchViewLook::PointerMargin && (found < 0 || d < best)) {
            found = i;
            best = d;
        }
    }
    return found;
}

std::string SearchInfoAt(const TPlate& plate, int32_t x, int32_t y)
{
    const int32_t index = NodeAt(plate, x, y);
    if (index < 0)
        return {};
    const TBaseShape& node = *plate.Nodes[index];
    std::string info = "Knoten " + IntToStr(index);
    if (&node == plate.StartNode)
        info += " (Start)";
    else if (&node == plate.GoalNode)
        info += " (Ziel)";
    const TSearchMark mark = SearchMarkOf(plate, node);
    if (mark == TSearchMark::Unreached)
        return info + ": nicht erreicht";
    info += ": G " + IntToStr(node.G) + " + H " + IntToStr(node.H) + " = F " + IntToStr(node.F);
    return info + (mark == TSearchMark::Expanded ? ", expandiert" : ", wartet in der offenen Liste");
}

// ---- Letters of the figures ------------------------------------------------------

namespace {


constexpr int32_t GlyphWidth = 5, GlyphHeight = 7, GlyphAdvance = GlyphWidth + 1;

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
};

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
    const auto byte = [&](size_t k) { return char32_t(uint8_t(text[k])); };
    const char32_t lead = byte(i++);
    if (lead < 0x80 || (lead & 0xE0) != 0xC0 || i >= text.size())
        return lead;
    return ((lead & 0x1F) << 6) | (byte(i++) & 0x3F);
}

void FillBlock(TCanvas& canvas, int32_t x, int32_t y, int32_t side, uint32_t pixel)
{
    for (int32_t row = std::max(y, 0); row < std::min(y + side, int32_t(canvas.Height())); ++row) {
        uint32_t* line = canvas.ScanLine(row);
        for (int32_t col = std::max(x, 0); col < std::min(x + side, int32_t(canvas.Width())); ++col)
            line[col] = pixel;
    }
}

} // namespace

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
        if (const TGlyph* glyph = GlyphOf(NextCode(text, i)))
            for (int32_t row = 0; row < GlyphHeight; ++row)
                for (int32_t col = 0; col < GlyphWidth; ++col)
                    if (glyph->Rows[row][col] == '#')
                        FillBlock(canvas, left + col * scale, y + row * scale, scale, pixel);
        left += GlyphAdvance * scale;
    }
    return left - x;
}

// ---- Drawing the view -----------------------------------------------------------

namespace {

// The tree goes on the plate's black and its edges only, so the nodes, their
// outlines and the yellow path stay on top of it.
bool UnderTree(uint32_t pixel)
{
    const TColor color = pixel & 0xFFFFFF;
    return (color == clBlack) | (color == clMaroon);
}

// One line of the tree from (x0, y0) to (x1, y1), both ends included, a
// pixel per step along the longer axis (Bresenham's walk). It is walked
// straight on the picture, since it goes only where the picture shows black
// or an edge.
void TreeLine(TCanvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pixel)
{
    const int64_t adx = std::abs(int64_t(x1) - x0), ady = std::abs(int64_t(y1) - y0);
    const bool alongX = adx >= ady;
    const int64_t major = alongX ? adx : ady, minor = alongX ? ady : adx;
    const int64_t stepX = x1 < x0 ? -1 : 1, stepY = y1 < y0 ? -1 : 1;
    const int64_t width = canvas.Width(), height = canvas.Height();
    int64_t x = x0, y = y0, error = 2 * minor - major;
    for (int64_t i = 0; i <= major; ++i) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            uint32_t& at = canvas.ScanLine(int(y))[x];
            at = UnderTree(at) ? pixel : at;
        }
        if (error > 0) {
            (alongX ? y : x) += alongX ? stepY : stepX;
            error -= 2 * major;
        }
        error += 2 * minor;
        (alongX ? x : y) += alongX ? stepX : stepY;
    }
}

void DrawTree(const TPlate& plate, TCanvas& canvas)
{
    const uint32_t tree = Opaque(TSearchViewLook::TreeColor);
    for (const TBaseShape* node : plate.Nodes)
        if (node != plate.StartNode && node->Parent && SearchMarkOf(plate, *node) != TSearchMark::Unreached)
            TreeLine(canvas, node->X, node->Y, node->Parent->X, node->Parent->Y, tree);
}

void PutPixel(TCanvas& canvas, int32_t x, int32_t y, uint32_t pixel)
{
    if (x >= 0 && y >= 0 && x < canvas.Width() && y < canvas.Height())
        canvas.ScanLine(y)[x] = pixel;
}

// A square of half side d and a diamond of half diagonal d around (x, y),
// one pixel wide: their sides run along the axes and the diagonals, so they
// are set pixel by pixel.
void Square(TCanvas& canvas, int32_t x, int32_t y, int32_t d, uint32_t pixel)
{
    for (int32_t i = -d; i <= d; ++i) {
        PutPixel(canvas, x + i, y - d, pixel);
        PutPixel(canvas, x + i, y + d, pixel);
        PutPixel(canvas, x - d, y + i, pixel);
        PutPixel(canvas, x + d, y + i, pixel);
    }
}

void Diamond(TCanvas& canvas, int32_t x, int32_t y, int32_t d, uint32_t pixel)
{
    for (int32_t i = 0; i <= d; ++i) {
        PutPixel(canvas, x + i, y - d + i, pixel);
        PutPixel(canvas, x + d - i, y + i, pixel);
        PutPixel(canvas, x - i, y + d - i, pixel);
        PutPixel(canvas, x - d + i, y - i, pixel);
    }
}

void DrawMarks(const TPlate& plate, TCanvas& canvas)
{
    const uint32_t expanded = Opaque(TSearchViewLook::ExpandedColor);
    const uint32_t waiting = Opaque(TSearchViewLook::WaitingColor);
    for (const TBaseShape* node : plate.Nodes) {
        const TSearchMark mark = SearchMarkOf(plate, *node);
        if (mark == TSearchMark::Expanded)
            Square(canvas, node->X, node->Y, node->Radius + TSearchViewLook::ExpandedMargin, expanded);
        else if (mark == TSearchMark::Waiting)
            Diamond(canvas, node->X, node->Y, node->Radius + TSearchViewLook::WaitingMargin, waiting);
    }
}

// The figures on a dark strip in the bottom left corner.
void DrawFigures(const TPlate& plate, TCanvas& canvas)
{
    constexpr int32_t scale = TSearchViewLook::FiguresScale, pad = 2 * scale;
    const std::string line = SearchFigures(plate);
    const int32_t width = FiguresTextWidth(line, scale);
    const int32_t height = GlyphHeight * scale + 2 * pad;
    const int32_t top = canvas.Height() - height - pad;
    const int32_t left = pad;
    for (int32_t y = std::max(top, 0); y < top + height; ++y) {
        uint32_t* row = canvas.ScanLine(y);
        for (int32_t x = left; x < std::min(left + width + 2 * pad, int32_t(canvas.Width())); ++x)
            row[x] = Opaque(TSearchViewLook::FiguresBackground);
    }
    DrawFiguresText(canvas, left + pad, top + pad, line, TSearchViewLook::FiguresColor, scale);
}

} // namespace

void DrawSearchView(const TPlate& plate, TBitmap& picture)
{
    // Tree first: the marks and the figures go over it.
    if (SearchRan(plate))
        DrawTree(plate, picture.Canvas());
    DrawMarks(plate, picture.Canvas());
    DrawFigures(plate, picture.Canvas());
    DrawStartGoalLetters(plate, picture.Canvas()); // start and goal read without colour
}

const TBitmap* TSearchView::Shown(const TPlate& plate)
{
    const TBitmap* own = plate.Picture.get();
    if (!on_ || !own)
        return own;
    if (!copy_ || copy_->Width() != own->Width() || copy_->Height() != own->Height())
        copy_ = std::make_unique<TBitmap>(own->Width(), own->Height());
    std::copy(own->Bits(), own->Bits() + size_t(own->Width()) * size_t(own->Height()), copy_->Bits());
    DrawSearchView(plate, *copy_);
    return copy_.get();
}
