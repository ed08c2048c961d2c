// bench-plate: how fast the frame step runs on fixed plates.
//
// Every case runs in a child process of its own, so that its peak memory is
// its own: a real TMovePlate on Qt's offscreen platform, the attach distance
// set on its scroll bar, N nodes made by "Create Nodes" (the first is the
// start, the last the goal), then 200 settling frames. The settling frames run
// the phases that change the plate (rebuild, move, search) and skip the
// drawing, which changes nothing but pixels; the plate thus ends exactly where
// 200 whole frames would leave it. Then whole frames run through
// ApplicationEvents1Idle with the window's profile on, for about a second; the
// table shows the median frame and the median of each phase.
//
// Two reference points frame the figures: the floor, clearing the bare plate
// and copying it onto the image; and the ceiling that the speed work leaves
// behind, the plain rebuild and search (TPlate::RebuildGraphLiteral and
// FindPathLiteral) with the same move between them, timed on the settled plate.
//
// Last, the window is shown and the real message loop runs the frames; from
// another thread the benchmark posts a change of the mouse-radius scroll bar
// and a click on Pause, and reports how long each waited for its handler.
//
//     bench-plate                 the whole table (a few minutes)
//     bench-plate --quick         fewer frames, the small cases only
//     bench-plate --case N A      one case, N nodes at attach distance A
//     --no-loop, --no-plain       leave out the message loop, the plain rebuild and search
#include "../facsSteer/moveplate.h"
#include "../platform/application.h"
#include "../platform/rtl.h"
#include "../tests/support/literal_search.h"
#include "../tests/support/scenes.h"
#include "options.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct TCase {
    int32_t Nodes;
    int32_t Attach;
};

struct TSettings {
    int32_t SettleFrames = 200;
    double BudgetMs = 1500; // wall time for the whole frames of one case
    double LiteralBudgetMs = 2000;
    bool Loop = true; // time the input latency in the real message loop
    bool Plain = true; // time the plain rebuild and search
};

// One case's figures: per-frame milliseconds unless said otherwise.
struct TResult {
    int64_t Frames = 0;
    double Fps = 0, Frame = 0, Rebuild = 0, Move = 0, Search = 0, Draw = 0, Present = 0;
    int64_t Edges = 0;           // joined pairs at the end
    double EdgePixels = 0;       // pixels walked to draw every pair once, millions
    double ListFloor = 0;        // writing as many list entries into the same lists, ms
    double CountFloor = 0;       // every node's neighbour count without a list, ms; -1 where not measured
    int64_t LiteralFrames = 0;
    double LiteralRebuild = 0, LiteralSearch = 0, LiteralMove = 0;
    double LoopFrame = 0;        // frame time in the real loop, with the repaint
    double RadiusLatency = -1, PauseLatency = -1;
    double PeakMb = 0;
};

QApplication& EnsureApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench-plate";
    static char* argv[] = {name, nullptr};
    EnsureRuntimeDir();
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void CountEdges(const TPlate& plate, TResult& r)
{
    int64_t directed = 0;
    double pixels = 0;
    for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
        directed += int64_t(plate.Nodes[i]->Neighbors.size());
        const TPoint a = plate.Positions[size_t(i)];
        for (const int32_t j : plate.Nodes[i]->Neighbors) {
            if (j < i)
                continue;
            const TPoint b = plate.Positions[size_t(j)];
            pixels += double(std::max(std::llabs(int64_t(a.X) - b.X), std::llabs(int64_t(a.Y) - b.Y)) + 1);
        }
    }
    r.Edges = directed / 2;
    r.EdgePixels = pixels / 1e6;
}

// The floor of any rebuild: as many entries as the lists hold, written in
// ascending order into the very same vectors, each emptied first. What the
// lists hold afterwards does not matter: the next frame rebuilds them.
double TimeListFloor(TPlate& plate)
{
    const int32_t n = plate.Nodes.Count();
    std::vector<size_t> degrees(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        degrees[size_t(i)] = plate.Nodes[i]->Neighbors.size();
    std::vector<double> times;
    for (int round = 0; round < 9; ++round) {
        const auto start = Clock::now();
        for (int32_t i = 0; i < n; ++i) {
            std::vector<int32_t>& list = plate.Nodes[i]->Neighbors;
            const size_t degree = degrees[size_t(i)];
            list.clear();
            list.resize(degree);
            int32_t* out = list.data();
            for (size_t k = 0; k < degree; ++k)
                out[k] = int32_t(k) + i;
        }
        times.push_back(MsSince(start));
    }
    return Median(times);
}

// The floor of a rebuild that writes no list at all: every node's count of
// neighbours, which is all the spacing rule needs of a list besides the
// nearest node, from per-row prefix counts of the positions: for each row
// within reach, the points within the row's half-width are one difference
// of two prefix sums (a rounded distance is below A exactly when the squared
// one is at most A^2 - A). Each count is checked against the list the frame
// wrote. -1 when the positions' box is too large for the table or a count
// disagrees.
double TimeCountFloor(const TPlate& plate)
{
    const int32_t n = plate.Nodes.Count();
    if (n == 0)
        return -1;
    const int64_t attach = plate.Nodes[0]->AttachDist;
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (const TPoint& p : plate.Positions) {
        minX = std::min<int64_t>(minX, p.X), maxX = std::max<int64_t>(maxX, p.X);
        minY = std::min<int64_t>(minY, p.Y), maxY = std::max<int64_t>(maxY, p.Y);
    }
    const int64_t w = maxX - minX + 1, h = maxY - minY + 1;
    if (w * h > 4000000 || attach < 1 || attach > 1000)
        return -1;
    const int64_t limit = attach * attach - attach;
    std::vector<int64_t> half(size_t(attach), -1);
    for (int64_t dy = 0; dy < attach; ++dy)
        for (int64_t dx = 0; dx * dx + dy * dy <= limit; ++dx)
            half[size_t(dy)] = dx;
    std::vector<int32_t> prefix(size_t(h) * size_t(w + 1));
    std::vector<int32_t> counts(static_cast<size_t>(n));
    std::vector<double> times;
    for (int round = 0; round < 9; ++round) {
        const auto start = Clock::now();
        std::fill(prefix.begin(), prefix.end(), 0);
        for (const TPoint& p : plate.Positions)
            ++prefix[size_t(p.Y - minY) * size_t(w + 1) + size_t(p.X - minX + 1)];
        for (int64_t y = 0; y < h; ++y) {
            int32_t* row = prefix.data() + size_t(y) * size_t(w + 1);
            for (int64_t x = 1; x <= w; ++x)
                row[x] += row[x - 1];
        }
        for (int32_t i = 0; i < n; ++i) {
            const int64_t px = plate.Positions[size_t(i)].X - minX, py = plate.Positions[size_t(i)].Y - minY;
            int64_t c = -1; // the node itself
            for (int64_t y = std::max<int64_t>(py - attach + 1, 0); y <= std::min(py + attach - 1, h - 1); ++y) {
                const int64_t reach = half[size_t(std::llabs(y - py))];
                if (reach < 0)
                    continue;
                const int32_t* row = prefix.data() + size_t(y) * size_t(w + 1);
                c += row[std::min(px + reach, w - 1) + 1] - row[std::max<int64_t>(px - reach, 0)];
            }
            counts[size_t(i)] = int32_t(c);
        }
        times.push_back(MsSince(start));
    }
    for (int32_t i = 0; i < n; ++i)
        if (size_t(counts[size_t(i)]) != plate.Nodes[i]->Neighbors.size())
            return -1;
    return Median(times);
}

// Real loop: frames run from the idle timer; another thread posts a scroll
// bar change and then a click on Pause, as the window system would.
void TimeInputLatency(TMovePlate& plate, TResult& r, double frameMs)
{
    QApplication& app = EnsureApplication();
    plate.show();
    TFrameProfile loopProfile;
    plate.Profile = &loopProfile;

    std::atomic<int64_t> postedRadius{0}, postedPause{0};
    const auto now = [] { return Clock::now().time_since_epoch().count(); };
    const auto toMs = [](int64_t ticks) {
        return std::chrono::duration<double, std::milli>(Clock::duration(ticks)).count();
    };
    const auto loopStart = Clock::now();
    QObject::connect(plate.ScrollBar1, &QScrollBar::valueChanged, &plate,
                     [&] { r.RadiusLatency = toMs(now() - postedRadius.load()); });
    QObject::connect(plate.ButtonPause, &QPushButton::clicked, &plate, [&] {
        r.PauseLatency = toMs(now() - postedPause.load());
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    // A second is not always enough to see several frames of a big plate.
    const int waitMs = int(std::clamp(3.0 * frameMs, 300.0, 20000.0));
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        postedRadius = now();
        QMetaObject::invokeMethod(plate.ScrollBar1, [&] { plate.ScrollBar1->setValue(1); }, Qt::QueuedConnection);
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        postedPause = now();
        QMetaObject::invokeMethod(plate.ButtonPause, [&] { plate.ButtonPause->click(); }, Qt::QueuedConnection);
    });
    Application.WakeIdle();
    app.exec();
    poster.join();
    (void)loopStart;
    plate.Profile = nullptr;
    if (loopProfile.Frames > 0)
        r.LoopFrame = loopProfile.TotalMs / double(loopProfile.Frames);
}

// The plain rebuild and search on the same plate, medians again.
void TimePlainFrames(TMovePlate& plate, const TSettings& s, TResult& r)
{
    std::vector<double> plainRebuild, plainMove, plainSearch;
    const auto literalStart = Clock::now();
    while (r.LiteralFrames < 3 || (MsSince(literalStart) < s.LiteralBudgetMs && r.LiteralFrames < 200)) {
        auto t = Clock::now();
        plate.RebuildGraphLiteral();
        plate.SpaceNodes();
        plainRebuild.push_back(MsSince(t));
        t = Clock::now();
        plate.MoveNodes();
        plainMove.push_back(MsSince(t));
        t = Clock::now();
        plate.PathFound = false;
        FindPathLiteral(plate);
        plainSearch.push_back(MsSince(t));
        ++r.LiteralFrames;
    }
    r.LiteralRebuild = Median(plainRebuild);
    r.LiteralMove = Median(plainMove);
    r.LiteralSearch = Median(plainSearch);
}

TResult RunCase(const TCase& c, const TSettings& s)
{
    EnsureApplication();
    RandomState = 0;
    TResult r;
    TMovePlate plate;
    Application.OnError = [](const std::string& text) { std::fprintf(stderr, "message %s\n", text.c_str()); };
    CreateRandomNodes(plate, c.Nodes, c.Attach); // the plate the window's bar, box and button make
    RunStateFrames(plate, s.SettleFrames);

    // Whole frames, as the idle notification runs them. Each phase reports
    // its median over the frames: the machine is shared, and a median shrugs
    // off the frames that another program's burst lands in.
    TFrameProfile profile;
    plate.Profile = &profile;
    std::vector<double> frame, rebuild, move, search, draw, present;
    const auto start = Clock::now();
    bool done = false;
    while (profile.Frames < 3 || (MsSince(start) < s.BudgetMs && profile.Frames < 1000)) {
        const TFrameProfile before = profile;
        plate.ApplicationEvents1Idle(&plate, done);
        frame.push_back(profile.TotalMs - before.TotalMs);
        rebuild.push_back(profile.RebuildMs - before.RebuildMs);
        move.push_back(profile.MoveMs - before.MoveMs);
        search.push_back(profile.SearchMs - before.SearchMs);
        draw.push_back(profile.DrawMs - before.DrawMs);
        present.push_back(profile.PresentMs - before.PresentMs);
    }
    plate.Profile = nullptr;
    r.Frames = profile.Frames;
    r.Frame = Median(frame);
    r.Fps = 1000.0 / r.Frame;
    r.Rebuild = Median(rebuild);
    r.Move = Median(move);
    r.Search = Median(search);
    r.Draw = Median(draw);
    r.Present = Median(present);
    CountEdges(plate, r);
    r.ListFloor = TimeListFloor(plate);
    r.CountFloor = TimeCountFloor(plate);

    if (s.Loop)
        TimeInputLatency(plate, r, r.Frame);

    if (s.Plain)
        TimePlainFrames(plate, s, r);
    return r;
}

// The floor of any frame: clear the bare plate on the back buffer, copy it
// onto the image.
double TimeFloor()
{
    EnsureApplication();
    TMovePlate plate;
    TCanvas& back = plate.BackBuffer->Canvas();
    TCanvas& image = plate.PictureCanvas();
    const int w = plate.BackBuffer->Width(), h = plate.BackBuffer->Height();
    const auto once = [&] {
        back.Brush.Color = clBlack;
        back.Pen.Color = clGreen;
        back.Rectangle(0, 0, w, h);
        BitBlt(image, 0, 0, w, h, back, 0, 0);
    };
    for (int i = 0; i < 200; ++i)
        once();
    // Best of several rounds: the machine is shared.
    double best = 1e9;
    for (int round = 0; round < 7; ++round) {
        const auto start = Clock::now();
        const int reps = 2000;
        for (int i = 0; i < reps; ++i)
            once();
        best = std::min(best, MsSince(start) / reps);
    }
    return best;
}

// Runs fn in a child process; returns what it wrote and its peak memory.
template <class Fn>
bool InChild(Fn fn, std::string& out, double& peakMb)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(fds[0]);
        const std::string text = fn();
        const char* p = text.data();
        size_t left = text.size();
        while (left > 0) {
            const ssize_t k = write(fds[1], p, left);
            if (k <= 0)
                break;
            p += k;
            left -= size_t(k);
        }
        close(fds[1]);
        std::fflush(nullptr);
        _exit(0);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t k;
    out.clear();
    while ((k = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(k));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    peakMb = double(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.empty();
}

std::string Serialise(const TResult& r)
{
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%lld %.6f %.6f %.6f %.6f %.6f %.6f %.6f %lld %.6f %lld %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f",
                  (long long)r.Frames, r.Fps, r.Frame, r.Rebuild, r.Move, r.Search, r.Draw, r.Present,
                  (long long)r.Edges, r.EdgePixels, (long long)r.LiteralFrames, r.LiteralRebuild, r.LiteralMove,
                  r.LiteralSearch, r.LoopFrame, r.RadiusLatency, r.PauseLatency, r.ListFloor, r.CountFloor);
    return buf;
}

bool Parse(const std::string& text, TResult& r)
{
    long long frames = 0, edges = 0, literalFrames = 0;
    const int got = std::sscanf(text.c_str(), "%lld %lf %lf %lf %lf %lf %lf %lf %lld %lf %lld %lf %lf %lf %lf %lf %lf %lf %lf",
                                &frames, &r.Fps, &r.Frame, &r.Rebuild, &r.Move, &r.Search, &r.Draw, &r.Present,
                                &edges, &r.EdgePixels, &literalFrames, &r.LiteralRebuild, &r.LiteralMove,
                                &r.LiteralSearch, &r.LoopFrame, &r.RadiusLatency, &r.PauseLatency, &r.ListFloor, &r.CountFloor);
    r.Frames = frames;
    r.Edges = edges;
    r.LiteralFrames = literalFrames;
    return got == 19;
}

std::string LoadAverage()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3)
        return "?";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return buf;
}

void PrintHeader()
{
    std::printf("| nodes | attach | pairs | edge Mpx | fps | frame ms | rebuild | list floor | count floor | move | search | draw | present "
                "| plain rebuild+move+search ms | speed-up | loop frame ms | input wait ms | peak MB |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
}

void PrintRow(const TCase& c, const TResult& r)
{
    const double fast = r.Rebuild + r.Move + r.Search;
    const double literal = r.LiteralRebuild + r.LiteralMove + r.LiteralSearch;
    char latency[64] = "-";
    if (r.RadiusLatency >= 0 && r.PauseLatency >= 0)
        std::snprintf(latency, sizeof latency, "%.1f / %.1f", r.RadiusLatency, r.PauseLatency);
    char countFloor[32] = "-";
    if (r.CountFloor >= 0)
        std::snprintf(countFloor, sizeof countFloor, "%.3f", r.CountFloor);
    std::printf("| %d | %d | %lld | %.2f | %.1f | %.3f | %.3f | %.3f | %s | %.3f | %.3f | %.3f | %.3f | %.2f | %.1fx | %.2f | %s | %.0f |\n",
                c.Nodes, c.Attach, (long long)r.Edges, r.EdgePixels, r.Fps, r.Frame, r.Rebuild, r.ListFloor, countFloor, r.Move, r.Search,
                r.Draw, r.Present, literal, fast > 0 ? literal / fast : 0.0, r.LoopFrame, latency, r.PeakMb);
    std::fflush(stdout);
}

// Reads the options into settings and cases. Returns TOptions::GoOn, or the
// status to exit with at once (after --help, --version or a usage error).
// The ranges are the plate's own: the count Create Nodes takes and the attach
// bar's; a case the plate refuses would only fail later, inside its child.
int ParseArguments(int argc, char** argv, TSettings& settings, std::vector<TCase>& cases)
{
    TOptions options("bench-plate", "[--quick] [--case NODES ATTACH] [--settle FRAMES] [--no-loop] [--no-plain]",
                     "Times the frame step on fixed plates and prints a table: frames per second,\n"
                     "the median time of each phase, the plain rebuild and search, input waits and\n"
                     "peak memory, and the floors of the list writes and of counting neighbours\n"
                     "without lists. Each case runs in a child process of its own.\n",
                     PLATE_VERSION);
    bool quick = false, oneCase = false, settle = false;
    options.Flag("--quick", "four small cases (or the one --case names), fewer frames", [&] { quick = true; });
    options.Numbers("--case", {{"NODES", 1, TPlate::MaxNodes}, {"ATTACH", TPlate::AttachBar.Min, TPlate::AttachBar.Max}},
                    "one case", [&](const std::vector<int32_t>& v) {
                        cases = {{v[0], v[1]}};
                        oneCase = true;
                    });
    options.Numbers("--settle", {{"FRAMES", 0, INT32_MAX}}, "frames run before timing (default 200)",
                    [&](const std::vector<int32_t>& v) {
                        settings.SettleFrames = v[0];
                        settle = true;
                    });
    options.Flag("--no-loop", "leave out the timing through the message loop", [&] { settings.Loop = false; });
    options.Flag("--no-plain", "leave out the plain rebuild and search", [&] { settings.Plain = false; });
    const int status = options.Parse(argc, argv);
    if (status != TOptions::GoOn || !quick)
        return status;
    // --quick shortens the run; a case or a settling asked for stays.
    if (!settle)
        settings.SettleFrames = 50;
    settings.BudgetMs = 500;
    settings.LiteralBudgetMs = 500;
    if (!oneCase)
        cases = {{40, 115}, {500, 115}, {2000, 115}, {2000, 20}};
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    TSettings settings;
    std::vector<TCase> cases = {{40, 115},   {40, 20},    {500, 115},  {500, 20},   {2000, 115}, {2000, 20},
                                {5000, 115}, {5000, 20},  {10000, 115}, {10000, 20}, {10000, 200}};
    if (const int status = ParseArguments(argc, argv, settings, cases); status != TOptions::GoOn)
        return status;

    std::printf("bench-plate: %d settling frames, load average at start %s, %u cores\n\n", settings.SettleFrames,
                LoadAverage().c_str(), std::thread::hardware_concurrency());

    std::string out;
    double peak = 0;
    if (!InChild([] { char b[64]; std::snprintf(b, sizeof b, "%.6f", TimeFloor()); return std::string(b); }, out,
                 peak)) {
        std::fprintf(stderr, "the floor case failed\n");
        return 1;
    }
    std::printf("Floor, clear and copy of the bare 770 x 451 plate: %.3f ms\n\n", std::atof(out.c_str()));

    PrintHeader();
    int failures = 0;
    for (const TCase& c : cases) {
        TResult r;
        if (!InChild([&] { return Serialise(RunCase(c, settings)); }, out, peak) || !Parse(out, r)) {
            std::printf("| %d | %d | failed |\n", c.Nodes, c.Attach);
            ++failures;
            continue;
        }
        r.PeakMb = peak;
        PrintRow(c, r);
    }
    std::printf("\nload average at end %s\n", LoadAverage().c_str());
    return failures == 0 ? 0 : 1;
}
