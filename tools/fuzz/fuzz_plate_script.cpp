// Random plate-replay scripts through the script runner, headless, on the
// real window or on the plate alone. Bad lines are left out, and a run is held
// to 1500 nodes (past 1000 the frame step splits its work over both cores),
// 300 lines, 400 frames, and frames whose squared node counts sum to 1.5
// million, so that one input stays fast and a large plate still gets a frame
// or two. After every
// frame and every action the plate's invariants must hold.
//
// Each input runs twice: first on the window or the plate alone, every frame
// held against a twin plate on the plain paths (lists, fields and pixels);
// then, from the same random seed, on the node runner's core (the plate alone
// with both halves of every job in turn on one thread, as the browser edition
// runs them), which must print the same.
//
// An input that starts with a control byte B (below 0x20, not a tab or a line
// break) sets how it runs: B & 1 on the plate alone; with B & 2 as well, the
// next byte N > 0 makes the N-th large allocation of the run fail. The error
// must come out as exactly one "message" line, and the next frame must run
// with every invariant holding. Any other input is a script for the window.
//
// When an invariant breaks, or a sanitizer fires, the lines that ran are
// written to plate-fuzz-failure.txt (in the directory of PLATE_FUZZ_REPRO_DIR,
// else the current one), ready for build/plate-replay.
#include "checked_session.h"
#include "platform/rtl.h"
#include "platform/twocores.h"
#include "replay.h"

#include <sanitizer/common_interface_defs.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace {

// ---- Failing allocations -------------------------------------------------------

// Allocations this large are the plate's buffers (node lists, positions, the
// grid, the pictures); the small ones are left alone.
constexpr size_t LargeBytes = 4096;
std::atomic<int64_t> largeUntilFailure{-1}; // -1: none fails
std::atomic<int> failures{0};

void* Allocate(size_t size)
{
    if (size >= LargeBytes && largeUntilFailure.load(std::memory_order_relaxed) >= 0 &&
        largeUntilFailure.fetch_sub(1) == 0) {
        failures.fetch_add(1);
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void Release(void* p)
{
    std::free(p);
}

} // namespace

#include "tests/support/replaced_new.h"

namespace {

// ---- Runs ----------------------------------------------------------------------

const TCheckedSession* current = nullptr;
std::string currentMode;

std::string ReproPath()
{
    const char* dir = std::getenv("PLATE_FUZZ_REPRO_DIR");
    return std::string(dir && *dir ? dir : ".") + "/plate-fuzz-failure.txt";
}

void WriteRepro(const char* why)
{
    if (!current)
        return;
    const std::string path = ReproPath();
    std::ofstream file(path);
    file << "# " << why << '\n';
    if (!currentMode.empty())
        file << "# " << currentMode << '\n';
    for (const std::string& line : current->Script())
        file << line << '\n';
    file << "dump\n";
    std::fprintf(stderr, "plate fuzz: %s\nthe script that ran is in %s\n", why, path.c_str());
}

[[noreturn]] void Broken(const std::string& what)
{
    WriteRepro(("broken invariant: " + what).c_str());
    std::abort();
}

// The "message" lines of one line's output that tell of a failed allocation.
int AllocationMessages(const std::string& printed)
{
    int count = 0;
    for (size_t at = printed.find("message std::bad_alloc"); at != std::string::npos;
         at = printed.find("message std::bad_alloc", at + 1))
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnsureReplayApplication();
    // Qt fills its font and style caches on the first window it shows text
    // in; made here, once, they are not taken for a leak of the first input.
    TCheckedSession warmUp(TCheckedSession::TLimits{});
    for (const char* line : {"text 3", "create", "idle 2", "text abc", "create", "dump"})
        warmUp.Run(line);
    __sanitizer_set_death_callback([] { WriteRepro("a sanitizer reported a fault"); });
    return 0;
}

namespace {

// Lines of an input that run; the rest is left alone.
constexpr size_t MaxLines = 300;

// How an input runs, from its first byte when that is a control character:
// bit 0 on the plate alone rather than through the window, bit 1 with the
// next byte naming the large allocation that fails (1 the first), alone only.
struct TFuzzMode {
    bool Alone = false;
    int64_t FailAt = -1; // the large allocation that fails, counted from 0; -1 none
};

TFuzzMode TakeMode(std::string& input)
{
    TFuzzMode mode;
    if (input.empty() || uint8_t(input[0]) >= 0x20 || input[0] == '\t' || input[0] == '\n' || input[0] == '\r')
        return mode;
    const uint8_t bits = uint8_t(input[0]);
    mode.Alone = bits & 1;
    size_t skip = 1;
    if (bits & 2 && input.size() > 1) {
        if (mode.Alone && uint8_t(input[1]) > 0)
            mode.FailAt = int64_t(uint8_t(input[1])) - 1;
        skip = 2;
    }
    input.erase(0, skip);
    return mode;
}

// Runs one line of the script; failAt counts on over the lines.
void RunLine(TCheckedSession& session, const std::string& line, int64_t& failAt)
{
    // The count of large allocations runs over the lines of the script,
    // and stops while the harness itself works. A line the runner must
    // copy as a large block is left alone: it copies before it can report.
    const int failedBefore = failures;
    const bool armed = failAt >= 0 && line.size() < LargeBytes / 2;
    if (armed)
        largeUntilFailure = failAt;
    const bool ran = session.Run(line);
    if (armed)
        failAt = std::max<int64_t>(largeUntilFailure.exchange(-1), -1);
    if (!session.Failure().empty())
        Broken(session.Failure());
    if (failures == failedBefore)
        return;
    // The failure must reach the user once, and the plate must carry on.
    const int shown = AllocationMessages(session.Output());
    if (!ran || shown != 1)
        Broken("a failed allocation showed " + std::to_string(shown) + " messages");
    if (!session.Plate().Paused)
        session.Run("idle 1");
    if (!session.Failure().empty())
        Broken("after a failed allocation: " + session.Failure());
}

} // namespace

namespace {

// One run of the input's lines on one face; returns what the lines printed.
// With twin, every frame is held against the twin plate on the plain paths.
std::string RunInput(const std::string& input, bool alone, int64_t failAt, bool twin)
{
    TCheckedSession::TLimits limits;
    limits.MaxNodes = 1500;
    limits.MaxIdle = 20;
    limits.MaxFrames = 400;
    limits.MaxFrameCost = 1500000; // 38 frames on 200 nodes, 2 on 1100, 1 on 1500
    limits.Window = !alone;
    // A frame cut short by a failed allocation leaves no frame to compare.
    limits.Twin = twin && failAt < 0;
    TCheckedSession session(limits);
    int64_t held = -1; // the count while the session checks
    session.Checking = [&held](bool checking) {
        if (checking)
            held = largeUntilFailure.exchange(-1);
        else
            largeUntilFailure = held;
    };
    current = &session;
    failures = 0;
    std::string printed;
    size_t lines = 0;
    for (size_t at = 0; at <= input.size() && lines < MaxLines; ++lines) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        RunLine(session, input.substr(at, end - at), failAt);
        printed += session.Output();
        at = end + 1;
    }
    current = nullptr;
    return printed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    TFuzzMode mode = TakeMode(input);
    const uint32_t seed = RandomState;
    currentMode = !mode.Alone     ? ""
                  : mode.FailAt < 0 ? "on the plate alone"
                                    : "on the plate alone, large allocation " + std::to_string(mode.FailAt + 1) +
                                          " failing";
    const std::string printed = RunInput(input, mode.Alone, mode.FailAt, true);
    if (mode.FailAt >= 0)
        return 0;

    // The same input again, from the same seed, on the node runner's core:
    // the plate alone with both halves of every job in turn on one thread,
    // as the browser edition runs them. It must print the same; its frames
    // are those the twin has just held to the plain paths, so it is spared
    // the twin.
    RandomState = seed;
    currentMode = "on the plate alone, one core (PLATE_ONE_CORE=1 build/plate-replay --no-window)";
    TTwoCores::SetOneCore(true);
    const std::string oneCore = RunInput(input, true, -1, false);
    TTwoCores::SetOneCore(false);
    if (oneCore != printed) {
        size_t at = 0;
        while (at < printed.size() && at < oneCore.size() && printed[at] == oneCore[at])
            ++at;
        const std::string path = ReproPath();
        std::ofstream file(path);
        file << "# the plate alone on one core printed otherwise from byte " << at << "\n" << input << "\n";
        std::fprintf(stderr, "plate fuzz: one core printed otherwise from byte %zu\nthe input is in %s\n", at,
                     path.c_str());
        std::abort();
    }
    return 0;
}
