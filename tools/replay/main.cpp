// plate-replay [--profile] [--no-window] [SCRIPT]: runs the plate window
// without a screen (or, with --no-window, the plate alone) on the actions of
// SCRIPT (standard input without one, or for "-") and prints what it asks.
#include "replay.h"

#include "../../platform/application.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const char UsageText[] =
    "usage: plate-replay [--profile] [--no-window] [SCRIPT]\n"
    "\n"
    "Acts out a script of user actions on the plate window without a screen and\n"
    "prints what the script asks for. Without SCRIPT, or with -, the script is\n"
    "read from standard input.\n"
    "\n"
    "  --profile    after the script, print the time spent in each frame phase\n"
    "  --no-window  act on the plate alone, with no window made (prints the same)\n"
    "  --help       print this text and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Exit status: 0 when the script ran to its end, 2 for a usage error, a bad\n"
    "script line, or output that could not be written.\n";

int Usage(const std::string& problem)
{
    std::cerr << "plate-replay: " << problem << "\nusage: plate-replay [--profile] [--no-window] [SCRIPT]\n";
    return ReplayBadScript;
}

// Standard output that cannot take what was printed is a failed run.
int Finish(int status)
{
    if (std::cout.flush())
        return status;
    if (status == ReplayOk) // a failed run has said why already
        std::cerr << "plate-replay: cannot write the output\n";
    return ReplayBadScript;
}

} // namespace

int main(int argc, char* argv[])
{
    EnsureRuntimeDir();
    TReplayOptions options;
    std::string path;
    bool havePath = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::cout << UsageText;
            return Finish(ReplayOk);
        } else if (arg == "--version") {
            std::cout << "plate-replay " << PLATE_VERSION << '\n';
            return Finish(ReplayOk);
        } else if (arg == "--profile")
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
        return Finish(RunReplay(std::cin, std::cout, std::cerr, options));

    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return Usage("cannot read " + path + ": it is a directory");
    std::ifstream script(path, std::ios::binary);
    if (!script)
        return Usage("cannot read " + path);
    return Finish(RunReplay(script, std::cout, std::cerr, options));
}
