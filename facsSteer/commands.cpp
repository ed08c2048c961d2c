// The plate's commands and its frame step: what each control of the window
// does to the plate, and the frame that the idle turns run.
#include "plate.h"

#include "../agenten/agent.h"
#include "../platform/rtl.h"
#include "../platform/texts.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The wall time of the frame's phases, added to a profile when there is one.
class TPhaseClock {
public:
    explicit TPhaseClock(TFrameProfile* profile)
        : profile_(profile)
    {
    }
    // The time since the last lap goes to phase.
    void Lap(double TFrameProfile::*phase)
    {
        if (!profile_)
            return;
        const Clock::time_point now = Clock::now();
        profile_->*phase += Ms(now - mark_);
        mark_ = now;
    }
    void EndFrame()
    {
        if (!profile_)
            return;
        ++profile_->Frames;
        profile_->TotalMs += Ms(Clock::now() - start_);
    }

private:
    using Clock = std::chrono::steady_clock;
    TFrameProfile* profile_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point mark_ = start_;
};

} // namespace

TPlate::TPlate()
{
    // The wrap bounds follow the image as it lies in its box and never change.
    MinX = ImageLeft - 5;
    MinY = ImageTop - 5;
    MaxX = ImageWidth - 5;
    MaxY = ImageHeight - 5;
    MouseRadius = RadiusBar.Position;
    Shown.Radius = IntToStr(RadiusBar.Position);
    Shown.Attach = IntToStr(AttachBar.Position);
    Shown.Repel = IntToStr(RepelBar.Position);
    BackBuffer = std::make_unique<TBitmap>(ImageWidth, ImageHeight);
}

TCanvas& TPlate::PictureCanvas()
{
    if (!Picture)
        Picture = std::make_unique<TBitmap>(ImageWidth, ImageHeight);
    PictureChanged = true;
    return Picture->Canvas();
}

// ---- Frame step ------------------------------------------------------------

bool TPlate::Idle()
{
    if (Paused)
        return true; // sleep until the next input
    Step();
    return false; // the next frame follows as soon as no input is waiting
}

void TPlate::StepFrame()
{
    Step();
}

void TPlate::Step()
{
    TPhaseClock clock(Profile);
    // Graph from the positions at the start of the frame.
    RebuildGraph();

    // The edges are drawn from the graph alone: on a dense plate the second
    // core starts on them now. Space, move, search over the moved nodes and
    // draw them off the screen meanwhile; the edges then go over the nodes.
    const TEdgePlan edges = StartEdges();
    PathFound = false;
    SearchFresh = false;
    try {
        // The spacing the graph asks for: new velocities, and the frame's
        // draws from RandomInt.
        SpaceNodes();
        clock.Lap(&TFrameProfile::RebuildMs);
        MoveNodes();
        clock.Lap(&TFrameProfile::MoveMs);
        // The second core is free until the edges unless the painter has it:
        // then it searches while this one draws the nodes. The search's ends
        // take their looks first; the search then changes nothing the
        // drawing reads.
        const bool beside = edges.Way != TEdgeWay::Painter && Nodes.Count() >= Tuning::Frame::NodesBesideSearchMin;
        if (beside) {
            const bool search = BeginSearch();
            cores_.Run([&](int part) {
                if (part == 0)
                    DrawNodes(BackBuffer->Canvas());
                else if (search)
                    RunSearch();
            });
        } else if (Nodes.Count() > 1) {
            FindPath();
        }
        SearchFresh = true;
        clock.Lap(&TFrameProfile::SearchMs);
        if (!beside)
            DrawNodes(BackBuffer->Canvas());
    } catch (...) {
        AbandonEdges(edges);
        throw;
    }
    FinishEdges(edges);
    if (PathFound)
        DrawPath();
    ShowStatus();
    clock.Lap(&TFrameProfile::DrawMs);

    // The frame onto the image in one copy.
    BitBlt(PictureCanvas(), 0, 0, BackBuffer->Width(), BackBuffer->Height(), BackBuffer->Canvas(), 0, 0);
    clock.Lap(&TFrameProfile::PresentMs);
    clock.EndFrame();
}

void TPlate::ShowStatus()
{
    Shown.StatusColor = PathFound ? clGreen : clRed;
    Shown.Status = Tx(PathFound ? "status.found" : "status.none");
}

void TPlate::Relabel()
{
    // The colour says which status is shown; the words follow the language.
    Shown.Status = Tx(Shown.StatusColor == clGreen ? "status.found" : "status.none");
}

// ---- Commands --------------------------------------------------------------

void TPlate::AddNodeAt(int32_t x, int32_t y)
{
    AddNode(x, y, barPosition_[int(TBar::Attach)], barPosition_[int(TBar::Repel)]);
}

void TPlate::ShowNodeCount()
{
    Shown.Count = IntToStr(Nodes.Count());
}

void TPlate::CreateNodes(const std::string& countText)
{
    const int32_t n = StrToInt(countText);
    if (n > 0 && int64_t(Nodes.Count()) + n > MaxNodes)
        throw std::runtime_error(Tx("error.too-many", {countText, IntToStr(MaxNodes)}));

    // All or nothing: a node that cannot be made (out of memory) takes the
    // ones made before it and their draws back with it.
    TCanvas& picture = PictureCanvas();
    const int32_t before = Nodes.Count();
    const uint32_t seed = RandomState;
    try {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t y = RandomInt(ImageHeight); // height first: four draws per node, y x VX VY
            const int32_t x = RandomInt(ImageWidth);
            AddNodeAt(x, y);
        }
    } catch (...) {
        DropLastNodes(Nodes.Count() - before);
        RandomState = seed;
        throw;
    }
    // The picture shows the kinds as they were; the next frame shows the new ends.
    DrawNodes(picture);
    ShowNodeCount();
    if (Nodes.Count() > 0) {
        StartNode = Nodes.First();
        GoalNode = Nodes.Last();
        StartNode->SetKind(nkStart);
        GoalNode->SetKind(nkGoal);
    }
}

void TPlate::DeleteNodes()
{
    if (Nodes.Count() >= DeleteCount)
        DropLastNodes(DeleteCount);
    ShowNodeCount();
}

void TPlate::TogglePause()
{
    // Flag and colour flip independently: a mouse move resumes without the colour.
    Paused = !Paused;
    Shown.Background = Shown.Background == clRed ? clBlack : clRed;
}

void TPlate::ToggleMouseSign()
{
    MouseSign = -MouseSign;
}

void TPlate::MouseMove(int32_t x, int32_t y)
{
    Paused = false;
    MouseX = x;
    MouseY = y;
}

void TPlate::MouseUp(TMouseButton button, int32_t x, int32_t y)
{
    if (button == TMouseButton::mbMiddle) {
        if (Nodes.Count() >= MaxNodes)
            return;
        AddNodeAt(x, y);
        DrawNodes(PictureCanvas());
        ShowNodeCount();
        return;
    }

    const int32_t picked = PickedNode(x, y);
    if (picked < 0 || Nodes.Count() < 2)
        return;
    TBaseShape* chosen = Nodes[picked];

    SearchFresh = false;
    if (button == TMouseButton::mbLeft) {
        StartNode = chosen;
        StartNode->SetKind(nkStart);
    } else {
        GoalNode = chosen;
        GoalNode->SetKind(nkGoal);
    }
}

int32_t TPlate::PickedNode(int32_t x, int32_t y) const
{
    // Nearest node to the click; the earlier node wins a tie.
    int32_t chosen = -1;
    int32_t best = PickRange;
    for (int32_t i = 0; i < Nodes.Count(); ++i) {
        const int32_t d = Nodes[i]->DistanceTo(x, y);
        if (d < best) {
            best = d;
            chosen = i;
        }
    }
    return chosen;
}

int32_t TPlate::BarPosition(TBar bar) const
{
    return barPosition_[int(bar)];
}

bool TPlate::MoveBar(TBar bar, int32_t position)
{
    const TBarRange range = Range(bar);
    position = std::clamp(position, range.Min, range.Max);
    if (position == barPosition_[int(bar)])
        return false;
    barPosition_[int(bar)] = position;
    ApplyBar(bar);
    return true;
}

void TPlate::ApplyBar(TBar bar)
{
    const int32_t position = barPosition_[int(bar)];
    switch (bar) {
    case TBar::Radius:
        MouseRadius = position;
        Shown.Radius = IntToStr(MouseRadius);
        break;
    case TBar::Attach:
        // Every node, also one at rest, gets a new random velocity: two draws each.
        for (TBaseShape* node : Nodes) {
            node->SetAttachDist(position);
            node->SetVX(RandomInt(3) - 1);
            node->SetVY(RandomInt(3) - 1);
        }
        Shown.Attach = IntToStr(position);
        break;
    case TBar::Repel:
        Shown.Repel = IntToStr(position);
        for (TBaseShape* node : Nodes)
            node->SetRepelDist(position);
        break;
    }
}
