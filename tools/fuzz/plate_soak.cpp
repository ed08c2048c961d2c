// Soak run: many frames with random commands while the plate grows and shrinks
// between 0 and --max-nodes nodes, every invariant checked after every frame
// and action, and every frame held against a twin plate that runs it again on
// the plain paths (literal rebuild, reference search, one line per listed
// edge): lists, fields and pixels must agree (--no-twin leaves that out). Memory: the live heap is sampled after every frame; its peak over
// the run must stay within what the largest plate needed when it was built up
// first, and emptying the plate at the end must give back what it took.
//
//   plate-soak [--frames N] [--max-nodes M] [--seed S] [--script FILE] [--no-twin]
//
// Meant for the sanitizer build. --script writes every line that ran, a
// script for plate-replay that repeats the run.
#include "checked_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "tests/support/liveheap.h"

namespace {

int64_t PeakRssKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return -1;
}

double MiB(int64_t bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

struct TSoak {
    TCheckedSession Session;
    std::ofstream Log;
    std::mt19937 Random;
    int64_t Commands = 0;
    int64_t Peak = 0;
    int32_t MostNodes = 0;

    TSoak(uint32_t seed, int32_t maxNodes, bool twin)
        : Session(TCheckedSession::TLimits{maxNodes, 1, INT64_MAX, false, INT64_MAX, true, twin}), Random(seed)
    {
    }

    int32_t Uniform(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(Random); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(Random) < p; }
    int32_t Count() { return Session.Plate().Nodes.Count(); }

    void Run(const std::string& line)
    {
        if (Session.Run(line)) {
            ++Commands;
            if (Log.is_open())
                Log << line << '\n';
        }
        Check();
    }

    // One frame; false when the plate is paused and none ran.
    bool Frame()
    {
        const int64_t before = Session.Frames();
        Run("idle 1");
        Peak = std::max(Peak, LiveHeap());
        MostNodes = std::max(MostNodes, Count());
        return Session.Frames() > before;
    }

    void Check()
    {
        if (Session.Failure().empty())
            return;
        if (Log.is_open())
            Log.flush();
        std::fprintf(stderr, "soak: broken invariant after %lld frames: %s\n", (long long)Session.Frames(),
                     Session.Failure().c_str());
        std::exit(1);
    }

    void Grow(int32_t n)
    {
        Run("text " + std::to_string(n));
        Run("create");
    }

    void Empty()
    {
        while (Count() >= 10)
            Run("delete");
    }

    // Anything a user might do between two frames, the node count aside.
    void RandomCommand()
    {
        static const char* const badTexts[] = {"abc", "", " 12 ", "99999999999", "$", "-0x80000001", "1e3"};
        switch (Uniform(0, 11)) {
        case 0: Run("pause"); break;
        case 1: Run("toggle"); break;
        case 2: Run("move " + std::to_string(Uniform(-50, 820)) + " " + std::to_string(Uniform(-50, 500))); break;
        case 3: Run("up left " + std::to_string(Uniform(0, 769)) + " " + std::to_string(Uniform(0, 450))); break;
        case 4: Run("up right " + std::to_string(Uniform(0, 769)) + " " + std::to_string(Uniform(0, 450))); break;
        case 5: Run("up middle " + std::to_string(Uniform(-20, 790)) + " " + std::to_string(Uniform(-20, 470))); break;
        case 6: Run("radius " + std::to_string(Uniform(0, 200))); break;
        case 7: Run("attach " + std::to_string(Uniform(5, 200))); break;
        case 8: Run("repel " + std::to_string(Uniform(1, 50))); break;
        case 9: Run(std::string("text ") + badTexts[Uniform(0, 6)]); Run("create"); break;
        case 10: Run("text 0"); Run("create"); break;
        default: Run("delete"); break;
        }
    }
};

// What the command line asks for.
struct TSoakOptions {
    int64_t Frames = 20000;
    int32_t MaxNodes = 3000;
    uint32_t Seed = 1;
    std::string Script; // where the commands are written, if anywhere
    bool Twin = true;   // every frame against the plain paths
};

TSoakOptions ReadOptions(int argc, char** argv)
{
    TSoakOptions options;
    for (int i = 1; i < argc; ++i) {
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "plate-soak: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(argv[i], "--frames"))
            options.Frames = std::atoll(value());
        else if (!std::strcmp(argv[i], "--max-nodes"))
            options.MaxNodes = std::atoi(value());
        else if (!std::strcmp(argv[i], "--seed"))
            options.Seed = uint32_t(std::strtoul(value(), nullptr, 10));
        else if (!std::strcmp(argv[i], "--script"))
            options.Script = value();
        else if (!std::strcmp(argv[i], "--no-twin"))
            options.Twin = false;
        else {
            std::fprintf(stderr,
                         "usage: plate-soak [--frames N] [--max-nodes M] [--seed S] [--script FILE] [--no-twin]\n");
            std::exit(2);
        }
    }
    return options;
}

// The largest plate, as dense as it gets: every node at the full count and
// the largest attach distance, the mouse pulling them together. Returns the
// peak of the live heap it needed.
int64_t SoakLargest(TSoak& soak, int32_t maxNodes)
{
    soak.Grow(maxNodes);
    soak.Run("attach 200");
    soak.Run("radius 200");
    soak.Run("toggle");
    for (int k = 0; k < 300; ++k) {
        soak.Run("move " + std::to_string(soak.Uniform(0, 769)) + " " + std::to_string(soak.Uniform(0, 450)));
        soak.Frame();
    }
    soak.Run("toggle");
    return soak.Peak;
}

// The random run: a new target count now and then, reached a few hundred
// nodes (or ten deletes) per frame, and random commands between frames.
void SoakRandomly(TSoak& soak, const TSoakOptions& options, std::chrono::steady_clock::time_point start)
{
    int32_t target = 0;
    int64_t ran = 0;
    while (ran < options.Frames) {
        if (soak.Chance(1.0 / 300))
            target = soak.Uniform(0, options.MaxNodes);
        const int32_t count = soak.Count();
        if (count < target)
            soak.Grow(std::min(target - count, soak.Uniform(1, 400)));
        else
            for (int k = 0; k < 10 && soak.Count() >= 10 && soak.Count() > target; ++k)
                soak.Run("delete");
        for (int k = soak.Uniform(0, 2); k > 0; --k)
            soak.RandomCommand();
        if (soak.Session.Plate().Paused && soak.Chance(0.2))
            soak.Run("pause");
        if (soak.Frame() && ++ran % 1000 == 0)
            std::fprintf(stderr, "soak: %lld frames, %d nodes, live heap %.2f MiB, %.0f s\n", (long long)ran,
                         soak.Count(), MiB(LiveHeap()),
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// The live heap at the points of the soak that the verdict compares.
struct THeapMarks {
    int64_t Empty = 0, Largest = 0, Emptied = 0, Peak = 0, End = 0;
};

bool HeldFlat(const THeapMarks& heap)
{
    bool ok = true;
    if (heap.Peak > heap.Largest + heap.Largest / 20) {
        std::printf("soak: FAIL: the run's peak exceeds what the largest plate needed by more than 5%%\n");
        ok = false;
    }
    if (heap.End > heap.Emptied + 1024 * 1024) {
        std::printf("soak: FAIL: the emptied plate holds %.2f MiB more than after the first emptying\n",
                    MiB(heap.End - heap.Emptied));
        ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const TSoakOptions options = ReadOptions(argc, argv);
    const auto start = std::chrono::steady_clock::now();
    TSoak soak(options.Seed, options.MaxNodes, options.Twin);
    if (!options.Script.empty())
        soak.Log.open(options.Script);
    THeapMarks heap;
    soak.Frame();
    heap.Empty = LiveHeap();

    heap.Largest = SoakLargest(soak, options.MaxNodes);
    soak.Empty();
    soak.Frame();
    heap.Emptied = LiveHeap();

    SoakRandomly(soak, options, start);
    heap.Peak = soak.Peak;
    soak.Empty();
    soak.Frame();
    heap.End = LiveHeap();

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %lld frames, %lld commands, up to %d nodes, %.1f s\n", (long long)soak.Session.Frames(),
                (long long)soak.Commands, soak.MostNodes, seconds);
    std::printf("soak: live heap MiB: empty plate %.2f, largest plate %.2f, peak of the run %.2f, emptied %.2f then %.2f;"
                " peak RSS %.1f MiB\n",
                MiB(heap.Empty), MiB(heap.Largest), MiB(heap.Peak), MiB(heap.Emptied), MiB(heap.End),
                double(PeakRssKiB()) / 1024.0);
    return HeldFlat(heap) ? 0 : 1;
}
