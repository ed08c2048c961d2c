// Random plate-replay scripts through the real window, headless. The input is
// a script; its bad lines are left out, and it is held to 200 nodes, 300 lines
// and 400 frames so that one input stays fast. After every frame and every
// action the plate's invariants must hold. When one breaks, or a sanitizer
// fires, the lines that ran are written to plate-fuzz-failure.txt (in the
// directory of PLATE_FUZZ_REPRO_DIR, else the current one), ready for
// build/plate-replay.
#include "checked_session.h"
#include "replay.h"

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const TCheckedSession* current = nullptr;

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
    for (const std::string& line : current->Script())
        file << line << '\n';
    file << "dump\n";
    std::fprintf(stderr, "plate fuzz: %s\nthe script that ran is in %s\n", why, path.c_str());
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    TCheckedSession session(TCheckedSession::TLimits{200, 20, 400});
    current = &session;
    size_t lines = 0;
    for (size_t at = 0; at <= input.size() && lines < 300; ++lines) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        session.Run(input.substr(at, end - at));
        at = end + 1;
        if (!session.Failure().empty()) {
            WriteRepro(("broken invariant: " + session.Failure()).c_str());
            std::abort();
        }
    }
    current = nullptr;
    return 0;
}
