// The plate: its nodes, the search lists and the plate-wide values, the frame
// step (graph rebuild, move, search, drawing on the back buffer) and every
// command of the window as a plain method. No screen and no Qt: a face (the
// Qt window, the browser page, the script runner) reads its controls, calls
// the plate, and shows what the plate reports in Shown and Picture.
#pragma once

#include "../agenten/baseshape.h"
#include "../agenten/listscopy.h"
#include "../agenten/neighbourgrid.h"
#include "../agenten/nodelist.h"
#include "../agenten/openkeys.h"
#include "components.h"
#include "edgepainter.h"
#include "../platform/canvas.h"
#include "../platform/controls.h"
#include "../platform/texts.h"
#include "../platform/twocores.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Orders the open list: 1 when A's F is less than B's, 0 when equal, -1 when
// greater, so a sort puts the largest F first and the smallest last.
int32_t CompareByF(const TBaseShape* A, const TBaseShape* B);

// Wall time spent in each phase of the frame step, summed over frames.
struct TFrameProfile {
    int64_t Frames = 0;
    double RebuildMs = 0, MoveMs = 0, SearchMs = 0, DrawMs = 0, PresentMs = 0, TotalMs = 0;
};

// What a face shows besides the picture: the captions of Label2,
// Label_Radius, LabelDistRed, Lbl_RepelDistRot and Lbl_Pfad, the colour of
// Lbl_Pfad's text, and the window's background.
struct TPlateShown {
    std::string Count = "0000";
    std::string Radius, Attach, Repel;
    std::string Status = Tx("status.none");
    TColor StatusColor = clRed;
    TColor Background = clBlack;
};

class TPlate {
public:
    // A plate larger than this would freeze the program; commands refuse it.
    static constexpr int32_t MaxNodes = 10000;
    // The plate image: its size and its place in the group box around it,
    // from which the wrap bounds follow (the window's table, components.h).
    static constexpr int32_t ImageLeft = WindowComponent("ImagePaint").Left;
    static constexpr int32_t ImageTop = WindowComponent("ImagePaint").Top;
    static constexpr int32_t ImageWidth = WindowComponent("ImagePaint").Width;
    static constexpr int32_t ImageHeight = WindowComponent("ImagePaint").Height;
    // The scroll bars as designed: position at start, range, large change.
    static constexpr TBarRange RadiusBar = BarRange(TBar::Radius);
    static constexpr TBarRange AttachBar = BarRange(TBar::Attach);
    static constexpr TBarRange RepelBar = BarRange(TBar::Repel);
    static constexpr TBarRange Range(TBar bar) { return BarRange(bar); }
    // The count box's text at start.
    static constexpr const char* CountText = WindowComponent("Edi_NrRed").Text;
    // Delete 10 Pts drops this many nodes.
    static constexpr int32_t DeleteCount = 10;
    // A click picks the nearest node nearer than this, in pixels.
    static constexpr int32_t PickRange = 10000;
    // A node within the mouse radius moves by its offset from the mouse
    // divided by this, in pixels per frame.
    static constexpr double MouseSpeedDivisor = 10.0;

    // The plate as the program starts: no nodes, running, black, the bars
    // at their designed positions.
    TPlate();
    TPlate(const TPlate&) = delete;
    TPlate& operator=(const TPlate&) = delete;
    virtual ~TPlate();

    TNodeList OpenList; // reached, not yet expanded, sorted by descending F; FindPath fills it when it ends
    TNodeList PathList; // the found path: goal first, start left out
    TNodeList Nodes;    // every node on the plate, in order of creation; owns them

    TBaseShape* StartNode = nullptr;
    TBaseShape* GoalNode = nullptr;
    bool PathFound = false;   // the last search reached the goal
    bool SearchFresh = false; // the search fields belong to the graph as it stands: set by a frame's search,
                              // cleared by every change of the nodes, the start or the goal
    bool Paused = false;      // no frames run
    int32_t MouseX = 0;       // last mouse position over the plate, pixels
    int32_t MouseY = 0;
    int32_t MouseRadius = 0;  // nodes nearer than this to the mouse feel it, pixels
    int32_t MouseSign = 1;    // +1 pushes nodes away, -1 pulls them in
    int32_t MinX = 0;         // wrap bounds, set once when the window is made
    int32_t MinY = 0;
    int32_t MaxX = 0;
    int32_t MaxY = 0;
    std::unique_ptr<TBitmap> BackBuffer; // each frame is composed here
    std::unique_ptr<TBitmap> Picture;    // what the plate image shows; none until something is drawn on it
    bool PictureChanged = false;         // drawn on since the face last showed it; the face clears it
    std::vector<TPoint> Positions;       // node positions at the last rebuild, in the order of Nodes
    int64_t GraphBuilds = 0;             // rebuilds so far: the only place where Neighbors change
    TPlateShown Shown;                   // captions and colours the face shows
    TFrameProfile* Profile = nullptr;    // when set, the frame step adds the wall time of its phases here

    // Commands, one per control of the window. A command that cannot run
    // throws std::exception with the German text for the error box (before
    // the full stop rule) and leaves the plate as it was.

    // Create Nodes with the count box's text: that many random nodes, the
    // first node becomes the start and the last the goal.
    void CreateNodes(const std::string& countText);
    // Delete 10 Pts: the newest DeleteCount nodes go, when there are as many.
    void DeleteNodes();
    // Pause: stops or resumes the frames and flips the background.
    void TogglePause();
    // Attract/Repel: the mouse pulls instead of pushing, or back.
    void ToggleMouseSign();
    // The mouse over the plate image; a move resumes a paused plate.
    void MouseMove(int32_t x, int32_t y);
    // A button released over the plate image: left picks the start, right the
    // goal, middle places a node.
    void MouseUp(TMouseButton button, int32_t x, int32_t y);
    // The node a left or right click at (x, y) picks: the nearest one nearer
    // than PickRange, the earlier of equals; its position in Nodes, -1 for none.
    int32_t PickedNode(int32_t x, int32_t y) const;
    // A scroll bar moved to position, clamped into its range as the bar
    // does. False when that is where the bar already is: then nothing runs.
    bool MoveBar(TBar bar, int32_t position);
    int32_t BarPosition(TBar bar) const;

    // One idle turn of the message loop: a frame, unless paused. Returns
    // true when the plate waits for the next input (paused), false when the
    // next frame should follow as soon as the waiting input is handled.
    bool Idle();
    // The one-frame key: exactly one frame, paused or not, leaving Paused and
    // the background as they are, so a paused plate can be stepped through.
    void StepFrame();
    // The frame step: rebuild, move, search, compose on the back buffer,
    // then copy it onto the picture.
    void Step();
    // The picture's canvas, made at the image's size on first use.
    TCanvas& PictureCanvas();

    // Frame phases, in the order a frame runs them.
    void RebuildGraph();              // snapshot positions, neighbours and nearest node of every node
    void SpaceNodes();                // stop or push every node with neighbours (draws from RandomInt)
    void MoveNodes();                 // mouse, wrap, move, node by node
    void DrawNodes(TCanvas& Surface); // black plate with a green outline, then every node
    void DrawPath();                  // yellow path from the goal back to the start

    // How a frame's maroon edges between the snapshot positions are drawn.
    enum class TEdgeWay {
        None,     // no listed edge: nothing, and the pen stays as it was
        Listed,   // lists that do not pair up: every listed edge as it stands
        OnCanvas, // few pairs: one line each, straight onto the canvas
        Masked,   // one line a pair into a byte per pixel, both cores by rows
        Painter,  // a dense plate from the grid: TEdgePainter, both cores by columns
    };
    struct TEdgePlan {
        TEdgeWay Way = TEdgeWay::None;
        int32_t Last = -1; // the last node with an edge, where the pen ends
    };
    // The way for the lists and positions of the last rebuild.
    TEdgePlan ChooseEdgeWay();
    // The edges need only the lists and positions of the rebuild, so on a
    // dense plate the second core starts on them here while the frame moves,
    // searches and draws the nodes (none of which changes them); FinishEdges
    // then draws them over the nodes. A frame that fails in between calls
    // AbandonEdges, which waits for the second core and draws nothing.
    TEdgePlan StartEdges();
    void FinishEdges(const TEdgePlan& plan);
    void AbandonEdges(const TEdgePlan& plan);
    // Start and finish at once, on the back buffer as it is. The tests use it.
    void DrawEdges();

    // A* from StartNode to GoalNode over the neighbour lists: BeginSearch
    // and then, when it says there are both ends, RunSearch. BeginSearch
    // sets the kinds of the two ends, which the nodes' looks follow;
    // RunSearch changes nothing a node's drawing reads (the search state
    // and the open and path lists only), so the nodes may be drawn meanwhile.
    void FindPath();
    bool BeginSearch();
    void RunSearch();
    // The kinds of the two ends, and every node's search state: both ResetEnds
    // and ResetScores. BeginSearch takes the first, RunSearch the second.
    void ResetSearch();
    void ResetEnds();
    void ResetScores();
    void ExpandNode(TBaseShape* Current);
    void ScoreNode(TBaseShape* From, TBaseShape* Reached);

    // The frame's graph rebuild written out plainly: every node compared
    // with every other by its rounded distance (no spacing: SpaceNodes). It is the fallback for
    // plates the fast path does not take, and the reference that the fast
    // RebuildGraph must match bit for bit. (The plain search, the reference
    // of FindPath, lives with the tests: tests/support/literal_search.h.)
    void RebuildGraphLiteral();

    // Creates a node at (x, y) with a random velocity of -1, 0 or +1 per axis.
    void AddNode(int32_t x, int32_t y, int32_t attachDist, int32_t repelDist);
    // The same, with the attach and repel distances the bars show now.
    void AddNodeAt(int32_t x, int32_t y);
    // Releases the last count nodes. A start or goal among them becomes unset
    // and nothing keeps a reference to them.
    void DropLastNodes(int32_t count);
    // Destroys every node, the last one first, and empties Nodes.
    void DestroyNodes();
    // Shows the captions again in the language chosen now (after SetLanguage).
    void Relabel();

private:
    void ShowNodeCount();
    void ShowStatus();
    void ApplyBar(TBar bar);

    int32_t barPosition_[3] = {RadiusBar.Position, AttachBar.Position, RepelBar.Position};

    // ExpandNode's rule, telling open what it does to the open list:
    // open.Add(node, number) for a node it puts on the list, and
    // open.Changed(number) for one on the list whose F it lowers.
    template <class Open>
    void ExpandInto(TBaseShape* Current, Open& open);
    struct TListedOpen;
    struct TKeyedOpen;
    // True when every listed position lies within Nodes and B is in the list
    // of A exactly when A is in the list of B, with each list's lower
    // positions first and ascending: then each pair is one line.
    bool EdgesPairUp();
    // Phases of the edges.
    bool ListsFromGrid() const;
    int32_t LastNodeWithEdges(int64_t& lines) const;
    void DrawListedEdges(TCanvas& canvas);
    void DrawEdgePairsOnCanvas(TCanvas& canvas);
    void DrawEdgePairsMasked(TCanvas& canvas);

    TNeighbourGrid grid_;
    std::vector<std::vector<int32_t>*> neighbourLists_; // each node's Neighbors, in node order
    std::vector<int32_t> cursor_;                       // per node, scratch of EdgesPairUp
    // The masked edges of the last frame, kept for a plate at rest: a byte per
    // back-buffer pixel, marked on the lines between maskedPositions_ that
    // maskedLists_ lists (each node's list behind its length), or all zero
    // when maskHeld_ is false.
    std::vector<uint8_t> edgeMarks_;
    std::vector<TPoint> maskedPositions_;
    TListsCopy maskedLists_;
    bool maskHeld_ = false;
    bool MaskHoldsLines(int32_t count) const;
    void KeepMaskedLines(int32_t count);
    TEdgePainter edgePainter_;                          // the edges of dense plates
    int32_t gridReach_ = -1; // after a grid rebuild: how far a listed neighbour lies at most along either axis; else -1
    TOpenKeys openKeys_; // the open list while FindPath runs
    TTwoCores cores_; // the grid and the edge drawing share it
};
