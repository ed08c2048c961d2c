// bench-searchview: what the search view costs per frame.
//
// One plate of random nodes (2000 at attach distance 115 unless told), made
// by Create Nodes and settled by 200 frames without their drawing, then whole
// frames in rounds: a round of plain frames (the plate alone, as the faces run
// it without the view), one with the view off (the face asks the view for the
// picture it shows), one with the view on (the copy and the overlay after
// every frame). The rounds take turns, so all three meet the same plate and
// the same load. The table shows the median frame of each by the wall
// clock, and by the processor time of the first core (the thread that runs
// the frame and the view; a loaded machine blurs it least), the ratios of on
// to off, and the median processor time of the view's own work.
//
//     bench-searchview [--nodes N] [--attach A] [--rounds R] [--frames F]
#include "../facsSteer/searchview.h"
#include "options.h"
#include "../platform/rtl.h"
#include "../tests/support/scenes.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct TSettings {
    int32_t Nodes = 2000, Attach = 115, Rounds = 15, Frames = 10;
    int32_t Settle = 200; // frames before the clock starts: the plate comes to rest
};

// Reads the options into settings; TOptions::GoOn, or the status to exit with.
int ParseArguments(int argc, char** argv, TSettings& settings)
{
    TOptions options("bench-searchview", "[--nodes N] [--attach A] [--rounds R] [--frames F]",
                     "Times whole frames of one settled plate with the search view off and on, in\n"
                     "rounds that take turns, and prints the medians and their ratios.\n",
                     PLATE_VERSION);
    const auto into = [](int32_t& field) { return [&field](const std::vector<int32_t>& v) { field = v[0]; }; };
    options.Numbers("--nodes", {{"N", 1, TPlate::MaxNodes}}, "nodes on the plate (default 2000)", into(settings.Nodes));
    options.Numbers("--attach", {{"A", TPlate::AttachBar.Min, TPlate::AttachBar.Max}}, "attach distance (default 115)",
                    into(settings.Attach));
    options.Numbers("--rounds", {{"R", 1, 10000}}, "rounds of each kind (default 15)", into(settings.Rounds));
    options.Numbers("--frames", {{"F", 1, 10000}}, "frames a round (default 10)", into(settings.Frames));
    return options.Parse(argc, argv);
}

enum TMode { Plain, ViewOff, ViewOn, ModeCount };

// The processor time of the calling thread, in milliseconds. On a shared,
// loaded machine the wall clock also counts the time the thread waited for
// a core; this does not.
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct TTimes {
    std::vector<double> Wall, Thread, View; // per frame: wall, the first core's time, the view's own time
};

// Runs one round of frames in mode and adds each frame's times.
void Round(TPlate& plate, TSearchView& view, TMode mode, int32_t frames, TTimes& times, uint64_t& checksum)
{
    view.SetOn(mode == ViewOn);
    for (int32_t k = 0; k < frames; ++k) {
        const Clock::time_point start = Clock::now();
        const double threadStart = ThreadMs();
        plate.Step();
        if (mode != Plain) {
            const double viewStart = ThreadMs();
            const TBitmap* shown = view.Shown(plate);
            times.View.push_back(ThreadMs() - viewStart);
            checksum += shown ? shown->Bits()[size_t(k) % size_t(shown->Width())] : 0; // keeps the work
        }
        times.Thread.push_back(ThreadMs() - threadStart);
        times.Wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
}

} // namespace

int main(int argc, char** argv)
{
    TSettings settings;
    if (const int status = ParseArguments(argc, argv, settings); status != TOptions::GoOn)
        return status;
    RandomState = 0;
    TPlate plate;
    CreateRandomNodes(plate, settings.Nodes, settings.Attach);
    RunStateFrames(plate, settings.Settle);

    TSearchView view;
    TTimes times[ModeCount];
    uint64_t checksum = 0;
    for (int32_t r = 0; r < settings.Rounds; ++r)
        for (int mode = 0; mode < ModeCount; ++mode)
            Round(plate, view, TMode(mode), settings.Frames, times[mode], checksum);

    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    const auto median = [&](TMode mode, std::vector<double> TTimes::*which) { return Median(times[mode].*which); };
    const double off = median(ViewOff, &TTimes::Wall), on = median(ViewOn, &TTimes::Wall);
    const double offCore = median(ViewOff, &TTimes::Thread), onCore = median(ViewOn, &TTimes::Thread);
    std::printf("| nodes | attach | frames each | plain ms | view off ms | view on ms | on / off | first core off ms "
                "| first core on ms | on / off | view ms | load |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    std::printf("| %d | %d | %zu | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.2f |\n", settings.Nodes,
                settings.Attach, times[Plain].Wall.size(), median(Plain, &TTimes::Wall), off, on, on / off, offCore,
                onCore, onCore / offCore, median(ViewOn, &TTimes::View), load);
    std::fprintf(stderr, "checksum %llu\n", static_cast<unsigned long long>(checksum));
    return 0;
}
