// bench-searchtrace: what the recorded search and its trace cost.
//
// One plate of random nodes (2000 at attach distance 115 unless told), made
// by Create Nodes and settled by 100 frames without their drawing. Then, on
// that plate standing still:
//   - per rule, recording the search (TSearchRecord::Record), alternating with
//     the plate's own FindPath on the same graph, so both meet the same load;
//   - per rule, one trace step forward and one back, as a face takes it:
//     the view's picture anew (the check that the record still holds the
//     plate, the copy of the plate's picture, the overlay) plus the open
//     list's table of at most 40 rows.
// Medians, by the processor time of the calling thread.
//
//     bench-searchtrace [--nodes N] [--attach A] [--repeats R]
#include "../facsSteer/searchrecord.h"
#include "../facsSteer/searchview.h"
#include "../platform/rtl.h"
#include "../tests/support/scenes.h"
#include "options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct TSettings {
    int32_t Nodes = 2000, Attach = 115, Repeats = 15;
};

// Reads the options into s. Returns TOptions::GoOn, or the status to exit
// with at once (after --help, --version or a usage error).
int ParseArguments(int argc, char** argv, TSettings& s)
{
    TOptions options("bench-searchtrace", "[--nodes N] [--attach A] [--repeats R]",
                     "Times the recorded search of each rule against the plate's own, and one trace\n"
                     "step forward and back with the open list's table, on one fixed plate.\n",
                     PLATE_VERSION);
    options.Numbers("--nodes", {{"N", 1, TPlate::MaxNodes}}, "nodes on the plate (default 2000)",
                    [&](const std::vector<int32_t>& v) { s.Nodes = v[0]; });
    options.Numbers("--attach", {{"A", TPlate::AttachBar.Min, TPlate::AttachBar.Max}}, "attach distance (default 115)",
                    [&](const std::vector<int32_t>& v) { s.Attach = v[0]; });
    options.Numbers("--repeats", {{"R", 1, 10000}}, "timings of each figure, the median is shown (default 15)",
                    [&](const std::vector<int32_t>& v) { s.Repeats = v[0]; });
    return options.Parse(argc, argv);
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
    RunStateFrames(plate, 100);
    RunFrames(plate, 1); // a picture to copy

    std::printf("| nodes | attach | rule | expanded | record ms | plate's FindPath ms (A*) | step forward ms "
                "| step back ms | of it: holds ms | open list at the middle |\n");
    std::printf("|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|\n");
    uint64_t checksum = 0;
    for (int32_t r = 0; r < SearchRuleCount; ++r) {
        const TSearchRule rule = TSearchRule(r);
        std::vector<double> recordMs, plateMs;
        TSearchRecord record;
        for (int32_t k = 0; k < settings.Repeats; ++k) {
            double t = ThreadMs();
            record.Record(plate, rule);
            recordMs.push_back(ThreadMs() - t);
            t = ThreadMs();
            plate.FindPath();
            plateMs.push_back(ThreadMs() - t);
        }

        // Steps around the middle of the search, forward then back.
        TSearchView view;
        view.SetRule(rule);
        view.SetOn(true);
        const int32_t last = view.Record(plate).Expanded();
        const int32_t from = std::max(last / 2 - settings.Repeats, 0);
        std::vector<double> forward, back;
        const auto step = [&](int32_t k, std::vector<double>& into) {
            const double t = ThreadMs();
            view.Trace(k);
            const TBitmap* shown = view.Shown(plate);
            const TSearchRecord& recorded = view.Record(plate);
            const std::vector<TOpenRow> rows = OpenTable(recorded, view.StepOf(recorded), 0, 40);
            into.push_back(ThreadMs() - t);
            checksum += shown->Bits()[size_t(k) % size_t(shown->Width())] + rows.size();
        };
        for (int32_t k = from; k < std::min(from + 2 * settings.Repeats, last); ++k)
            step(k + 1, forward);
        for (int32_t k = std::min(from + 2 * settings.Repeats, last); k > from; --k)
            step(k - 1, back);
        // The check that a record still holds the plate, alone: a step makes it twice.
        std::vector<double> holdsMs;
        for (int32_t k = 0; k < settings.Repeats; ++k) {
            const double t = ThreadMs();
            checksum += record.Holds(plate);
            holdsMs.push_back(ThreadMs() - t);
        }
        std::printf("| %d | %d | %s | %d | %.3f | %.3f | %.3f | %.3f | %.3f | %d |\n", settings.Nodes,
                    settings.Attach, SearchRuleName(rule), last, Median(recordMs), Median(plateMs), Median(forward),
                    Median(back), Median(holdsMs), record.OpenCountAt(last / 2));
    }
    std::fprintf(stderr, "checksum %llu\n", static_cast<unsigned long long>(checksum));
    return 0;
}
