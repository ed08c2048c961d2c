// The edge painter's frame: its start and finish on the two cores, the
// preparation of the tiles and the split, and the paint of the marks (phases
// 1, 6 and 7 of the note in edgepainter.h). No Qt.
#include "edgeframe.h"

#include "../platform/bounds.h"

#include <algorithm>
#include <chrono>

using namespace Tuning;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEdgePainter::TEdgePainter()
    : frame_(std::make_unique<TEdgeFrame>())
{
}

TEdgePainter::~TEdgePainter() = default;

bool TEdgePainter::Worthwhile(int64_t lines, int32_t reach, int width, int height)
{
    // lines lists each pair twice.
    const double pixels = double(lines) / 2 * PairPixels(reach);
    return pixels >= Edges::MinOverdraw * double(width) * double(height);
}

void TEdgePainter::Start(TCanvas& canvas, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach,
                         TColor color, TTwoCores& cores)
{
    frame_->Start({&canvas, &nodes, &positions, reach, color}, *this, cores);
}

void TEdgePainter::Finish()
{
    frame_->Finish();
}

void TEdgePainter::Abandon()
{
    frame_->Abandon();
}

void TEdgePainter::Paint(TCanvas& canvas, const TNodeList& nodes, const std::vector<TPoint>& positions, int32_t reach,
                         TColor color, TTwoCores& cores)
{
    Start(canvas, nodes, positions, reach, color, cores);
    Finish();
}

void TEdgeFrame::Start(const TInput& input, const TEdgePainter& options, TTwoCores& cores)
{
    started_ = std::chrono::steady_clock::now();
    in_ = input;
    Prepare(in_.Canvas->Width(), in_.Canvas->Height(), options);
    head_ = HeadNodes(options.ForcedHeadPaints);
    PrepareHeadWalk();
    forcedSettleNodes_ = options.ForcedSettleNodes;
    ordered_.store(0);
    orderError_ = nullptr;
    canvas_.Hold();
    twoCores_ = &cores;
    cores.Start(job_);
}

void TEdgeFrame::Finish()
{
    // The second core may paint now; the first draws its own columns, and
    // a failure of either reaches the caller once both have ended.
    canvas_.Release();
    std::exception_ptr error;
    try {
        DrawCore(0);
    } catch (...) {
        error = std::current_exception();
    }
    TTwoCores& cores = *twoCores_;
    twoCores_ = nullptr;
    try {
        cores.Join();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (error)
        std::rethrow_exception(error);
    Balance();
}

void TEdgeFrame::Abandon()
{
    // The caller's failure is the one to report; the second core's, if any,
    // is dropped with its unpainted columns.
    canvas_.Abandon();
    TTwoCores& cores = *twoCores_;
    twoCores_ = nullptr;
    try {
        cores.Join();
    } catch (...) {
    }
}

void TEdgeFrame::DrawCore(int part)
{
    TEdgeCore& core = cores_[part];
    LayTiles(core);
    // The first nodes into the byte mask and on into the tiles.
    MarkHead(core);
    // The order of the others, made by one core.
    OrderOnce();
    // The pixels it left open, each on its own.
    Settle(core);
    // The summed table of full tiles, for the skip tests.
    Summarise(core);
    // The other nodes, through the skip tests and the run walk.
    PaintNodes(core);
    // Wait for the canvas, then paint the marks on it.
    if (canvas_.AwaitRelease())
        PaintMarks(core);
    core.Took = SecondsSince(started_);
}

void TEdgeFrame::Balance()
{
    // The nodes do not cost the same everywhere (fewer lines near the rim,
    // tiles there that never fill), and the rest of the frame takes the first
    // core's time before Finish: the next split moves toward the share of the
    // nodes that would have let both cores end together this time. Part of
    // the way there each frame, so that one odd frame cannot swing it far.
    const double share = leftShare_, perLeft = cores_[0].Took / share, perRight = cores_[1].Took / (1 - share);
    if (perLeft > 0 && perRight > 0) {
        const double balanced = perRight / (perLeft + perRight);
        leftShare_ = std::clamp((1 - Edges::ShareStep) * share + Edges::ShareStep * balanced, 1 - Edges::ShareLimit, Edges::ShareLimit);
    }
}

void TEdgeFrame::Prepare(int width, int height, const TEdgePainter& options)
{
    // No line leaves the box of its ends, so pixels outside the box of all
    // positions never get a mark; they count as marked from the start, or the
    // tiles at the rim of the crowd would never be full.
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (const TPoint& p : *in_.Positions) {
        minX = std::min<int64_t>(minX, p.X);
        maxX = std::max<int64_t>(maxX, p.X);
        minY = std::min<int64_t>(minY, p.Y);
        maxY = std::max<int64_t>(maxY, p.Y);
    }
    height_ = height;
    tilesH_ = (height_ + TileSide - 1) / TileSide;
    openY0_ = std::max<int64_t>(minY, 0);
    openY1_ = std::min<int64_t>(maxY, height_ - 1);
    near_ = WithinNearBound(minX, minY) && WithinNearBound(maxX, maxY);
    unsettled_ = ChooseUnsettled(options.AllowAvx2, near_);
    settleLines_ = ChooseSettleLines(options.AllowAvx2, near_, in_.Reach);
    headWalk_ = ChooseHeadWalk(options.AllowAvx2);

    boxX0_ = minX;
    boxY0_ = minY;
    boxX1_ = maxX;
    boxY1_ = maxY;
    const int64_t split = ChooseSplit(width, options.ForcedSplit);
    openArea_ = 0;
    PrepareCore(cores_[0], 0, split, minX, maxX);
    PrepareCore(cores_[1], split, width - split, minX, maxX);
}

int64_t TEdgeFrame::ChooseSplit(int64_t width, int64_t forced)
{
    // The columns are split near the node that leaves leftShare_ of the
    // nodes on its left, rounded to a multiple of the tile's side. The
    // rounding is for tidiness, not exactness: each core lays its tiles from
    // its own first column, so no tile is shared wherever the split falls.
    int64_t split = forced;
    if (split < 0) {
        const std::vector<TPoint>& positions = *in_.Positions;
        columns_.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
            columns_[i] = positions[i].X;
        const size_t at = std::min(size_t(double(columns_.size()) * leftShare_), columns_.size());
        split = 0;
        if (at < columns_.size()) {
            std::nth_element(columns_.begin(), columns_.begin() + at, columns_.end());
            split = std::clamp<int64_t>(columns_[at], 0, width);
        }
        split = (split + TileSide / 2) & ~int64_t(TileMask);
    }
    return std::min<int64_t>(split, width);
}

void TEdgeFrame::PrepareCore(TEdgeCore& core, int64_t left, int64_t width, int64_t minX, int64_t maxX)
{
    core.Left = left;
    core.Width = width;
    core.TilesW = (core.Width + TileSide - 1) / TileSide;
    core.OpenX0 = std::max<int64_t>(minX - core.Left, 0);
    core.OpenX1 = std::min<int64_t>(maxX - core.Left, core.Width - 1);
    if (openY0_ > openY1_ || core.OpenX0 > core.OpenX1) {
        core.OpenX0 = 0;
        core.OpenX1 = -1;
    }
    openArea_ += double(core.OpenX1 - core.OpenX0 + 1) * double(std::max<int64_t>(openY1_ - openY0_ + 1, 0));
    core.Filled = 0;
    core.Depth = -1;
    // A row of the byte mask a power of two long, so that the head's walk
    // finds a row by a shift.
    core.HeadShift = TileShift;
    while ((int64_t(1) << core.HeadShift) < core.TilesW * TileSide)
        ++core.HeadShift;
    core.HeadMarks.resize((size_t(1) << core.HeadShift) * size_t(tilesH_) * TileSide + TileSide);
}

void TEdgeFrame::LayTiles(TEdgeCore& core) const
{
    core.Marks.resize(size_t(core.TilesW) * size_t(tilesH_));
    core.Bare.assign(core.Marks.size(), 0);
    // Per tile, the open pixels are those of its open columns in its open rows.
    const auto openBits = [](int64_t first, int64_t from, int64_t to) {
        uint32_t bits = 0;
        for (int k = 0; k < TileSide; ++k)
            bits |= uint32_t(first + k >= from && first + k <= to) << k;
        return bits;
    };
    for (int64_t ty = 0; ty < tilesH_; ++ty) {
        const uint32_t rowsOpen = openBits(ty * TileSide, openY0_, openY1_);
        for (int64_t tx = 0; tx < core.TilesW; ++tx) {
            const uint64_t open = TileBits(rowsOpen, openBits(tx * TileSide, core.OpenX0, core.OpenX1));
            core.Marks[size_t(ty * core.TilesW + tx)] = ~open;
        }
    }
}

void TEdgeFrame::PaintMarks(const TEdgeCore& core) const
{
    // Only the pixels a line can reach; the others are marked from the start.
    // Where a tile's row is partly marked, a select per pixel, no branch.
    if (core.OpenX0 > core.OpenX1)
        return;
    const uint32_t pixel = Opaque(in_.Color);
    TCanvas& canvas = *in_.Canvas;
    for (int64_t y = openY0_; y <= openY1_; ++y) {
        const uint64_t* marks = core.Marks.data() + size_t((y >> TileShift) * core.TilesW);
        const uint64_t* bare = core.Bare.data() + size_t((y >> TileShift) * core.TilesW);
        const int shift = int(y & TileMask) * TileSide;
        uint32_t* row = canvas.ScanLine(int(y)) + core.Left;
        const auto one = [&](int64_t x) {
            const uint64_t lined = marks[x >> TileShift] & ~bare[x >> TileShift];
            const uint32_t keep = uint32_t(lined >> (shift + (x & TileMask)) & 1) - 1u;
            row[x] = (row[x] & keep) | (pixel & ~keep); // keep is all ones where unmarked
        };
        int64_t x = core.OpenX0;
        for (; x <= core.OpenX1 && (x & TileMask) != 0; ++x)
            one(x);
        // A tile's row at a time: on a dense plate nearly all are marked throughout.
        for (; x + TileSide - 1 <= core.OpenX1; x += TileSide) {
            const uint32_t eight = uint32_t((marks[x >> TileShift] & ~bare[x >> TileShift]) >> shift) & 0xFFu;
            if (eight == 0xFFu) {
                for (int k = 0; k < TileSide; ++k)
                    row[x + k] = pixel;
            } else if (eight != 0) {
                for (int k = 0; k < TileSide; ++k)
                    one(x + k);
            }
        }
        for (; x <= core.OpenX1; ++x)
            one(x);
    }
}
