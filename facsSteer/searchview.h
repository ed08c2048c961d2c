// The search view: what the last frame's search did, drawn over a copy of the
// plate's picture for a face to show. The plate's own picture, its back
// buffer and the pen and brush they carry from frame to frame are never drawn
// on, so with the view off nothing of the plate changes. No Qt.
#pragma once

#include "plate.h"
#include "searchrecord.h"

#include <algorithm>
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
    // The trace: the node taken next gets an orange ring, apart from every
    // square and diamond; each neighbour of the last expansion a white line
    // from the expanded node and a sign at its middle, told apart by shape:
    // + put on the open list, * given a better route, = kept its route,
    // x passed over as already expanded (the line dotted for the last two).
    static constexpr TColor NextColor = 0xFF9900;
    static constexpr TColor OutcomeColor = clWhite;
    static constexpr int32_t NextMargin = 8;      // the ring's radius beyond the node's
};

// Where a node stands after the first step expansions of a recorded search.
TSearchMark SearchMarkOf(const TSearchRecord& record, int32_t step, int32_t node);

// The line of figures, in German. Of the whole search, e.g.
// "expandiert 37 · offen 12 · Pfad 6 Kanten, Länge 412"; of a trace standing
// at step, e.g. "Schritt 5 von 37 · offen 12 · nächster: Knoten 81, F = 412".
// A rule other than A* goes first: "Dijkstra · expandiert ...". With a
// question (the prediction game), a trace asks it in place of naming the
// node taken next.
std::string SearchFigures(const TSearchRecord& record, int32_t step, bool trace, const std::string& question = {});

// What the view tells about the node under the pointer at (x, y) after step
// expansions: its position in the plate, G, H, F and whether it was
// expanded, waits or was not reached. Empty when no node lies there.
// "Knoten 12", with " (Start)" or " (Ziel)" when it is one of them.
std::string NodeName(const TPlate& plate, int32_t index);

std::string SearchInfoAt(const TPlate& plate, const TSearchRecord& record, int32_t step, int32_t x, int32_t y);

// The index in Nodes of the node under (x, y), the nearest one when several
// are; -1 when none.
int32_t NodeAt(const TPlate& plate, int32_t x, int32_t y);

// Draws the view of the record after step expansions onto picture, which
// holds a copy of the plate's picture: the search tree under the nodes and
// the path, the marks, the figures; with trace, also the node taken next and
// what the last expansion did to each neighbour, along its edge. With a
// question (the prediction game) the node taken next is not marked, and the
// figures ask the question instead of naming it.
void DrawSearchView(const TPlate& plate, const TSearchRecord& record, int32_t step, bool trace, TBitmap& picture,
                    const std::string& question = {});

// Writes text (UTF-8) with the view's small letters, the top left corner of
// the first at (x, y); characters it has no letter for stay blank. Returns the
// width written, in pixels.
int32_t DrawFiguresText(TCanvas& canvas, int32_t x, int32_t y, const std::string& text, TColor color,
                        int32_t scale);

// The short help the faces show (F1, the page's "?"): the mouse buttons, the
// keys of the key table and the marks of the view, in German, lines
// separated by line feeds.
std::string SearchViewHelp();

// The view's marks are set pixel by pixel, each only where it lies on the
// canvas: one pixel, and a square of half side d around (x, y), one pixel wide.
void PutMarkPixel(TCanvas& canvas, int32_t x, int32_t y, uint32_t pixel);
void MarkSquare(TCanvas& canvas, int32_t x, int32_t y, int32_t d, uint32_t pixel);

// The width DrawFiguresText takes for text, in pixels.
int32_t FiguresTextWidth(const std::string& text, int32_t scale);

// The picture a face shows: the plate's own while the view is off, a copy
// with the view drawn on it while on. What the view shows comes from a search
// recorded on the plate as it stands, with the rule the user chose, recorded
// anew whenever the plate no longer gives it; never from the fields an
// earlier search left on the nodes.
class TSearchView {
public:
    bool On() const { return on_; }
    // Off ends the trace too.
    void SetOn(bool on);

    TSearchRule Rule() const { return rule_; }
    void SetRule(TSearchRule rule) { rule_ = rule; }

    // The trace: the search as it stood after k expansions (k from 0; beyond
    // the last shows the last). It switches the view on.
    void Trace(int32_t k);
    void EndTrace() { trace_ = -1; }
    bool Tracing() const { return trace_ >= 0; }
    // The prediction game (quiz.h) asks which node comes next: while a
    // question is set, the view keeps the answer to itself (no ring, no
    // figure naming the node) and the pointer leaves a paused plate still.
    // The question is the catalogue's key of its text, so that the figures
    // ask it in the language shown. Empty: no question.
    void SetQuestion(const std::string& key) { question_ = key; }
    const std::string& Question() const { return question_; }
    int32_t TraceAsked() const { return trace_; } // as asked: -1 for none, maybe beyond the last

    // The search of the plate as it stands, with the chosen rule.
    const TSearchRecord& Record(const TPlate& plate);
    // The step the view shows: the trace's, or the whole search's.
    int32_t Step(const TPlate& plate) { return StepOf(Record(plate)); }
    // The same for a record already made (the check that it still holds the
    // plate costs as much as reading the expanded nodes' lists).
    int32_t StepOf(const TSearchRecord& record) const
    {
        return trace_ >= 0 ? std::min(trace_, record.Expanded()) : record.Expanded();
    }

    // True when Shown would now show other than it did the last time: the
    // view, its rule or its trace changed, or the plate no longer gives the
    // search it showed. A face that shows a picture only when the plate
    // drew asks this too.
    bool Stale(const TPlate& plate) const;
    // True when a face must show the picture anew: the plate drew since it
    // last did (PictureChanged, which the face clears when it shows), or there
    // is a picture and the view would now show other than it did (Stale: the
    // view switched on or off, another rule or step, a new search while
    // paused). The window and the page's worker both ask this.
    bool PictureDue(const TPlate& plate) const;

    // What the plate image shows now: nullptr while the plate has no picture
    // (the image shows its background). While on, the copy is made anew from
    // the plate's picture and the recorded search on every call.
    const TBitmap* Shown(const TPlate& plate);

    // The pointer's text at (x, y); empty while off or where no node lies.
    std::string InfoAt(const TPlate& plate, int32_t x, int32_t y);

private:
    bool on_ = false;
    TSearchRule rule_ = TSearchRule::AStar;
    int32_t trace_ = -1; // the trace's step as asked; -1 for none
    std::string question_; // the key of the game's, while it asks
    TSearchRecord record_;
    std::unique_ptr<TBitmap> copy_;
    // What Shown showed last.
    bool shownOn_ = false;
    TSearchRule shownRule_ = TSearchRule::AStar;
    int32_t shownTrace_ = -1;
    std::string shownQuestion_;
    std::string shownLanguage_; // the figures' language
};

// The pointer moved over the plate image: the plate's MouseMove, but while a
// trace stands or the game asks a paused plate stays paused, so the trace is
// looked at while still.
void PointerMove(TPlate& plate, const TSearchView& view, int32_t x, int32_t y);
