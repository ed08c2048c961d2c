// plate-replay [--profile] [--no-window] [SCRIPT]: runs the plate window
// without a screen (or, with --no-window, the plate alone) on the actions of
// SCRIPT (standard input without one, or for "-") and prints what it asks.
#include "replay.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int Usage(const std::string& problem)
{
    std::cerr << "plate-replay: " << problem << "\nusage: plate-replay [--profile] [--no-window] [SCRIPT]\n";
    return ReplayBadScript;
}

} // namespace

int main(int argc, char* argv[])
{
    TReplayOptions options;
    std::string path;
    bool havePath = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--profile")
            options.Profile = true;
        else if (arg == "--no-window")
            options.NoWindow = true;
        else if (arg.size() > 1 && arg[0] == '-') // "-" alone is standard input
            return Usage("unknown option " + arg);
        else if (havePath)
            return Usage("more than one script");
        else {
            path = arg;
            havePath = true;
        }
    }

    std::ios::sync_with_stdio(false);
    if (!havePath || path == "-")
        return RunReplay(std::cin, std::cout, std::cerr, options);

    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return Usage("cannot read " + path + ": it is a directory");
    std::ifstream script(path, std::ios::binary);
    if (!script)
        return Usage("cannot read " + path);
    return RunReplay(script, std::cout, std::cerr, options);
}
