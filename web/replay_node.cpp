// plate-replay.js [--profile] [SCRIPT]: the script runner on the plate alone,
// compiled to WebAssembly for node. It prints what plate-replay --no-window
// prints for the same script; having no picture writer, it refuses snapshot
// lines as bad lines.
#include "../tools/replay/script.h"

#include <fstream>
#include <iostream>
#include <string>
#include <sys/stat.h>

namespace {

int Usage(const std::string& problem)
{
    std::cerr << "plate-replay.js: " << problem << "\nusage: node plate-replay.js [--profile] [SCRIPT]\n";
    return ReplayBadScript;
}

bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

int main(int argc, char* argv[])
{
    TScriptOptions options;
    std::string path;
    bool havePath = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--profile")
            options.Profile = true;
        else if (arg == "--no-window")
            ; // the plate alone is all this runner has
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
    TPlateFace face;
    TScriptRunner runner(face, std::cout, std::cerr, options);
    if (!havePath || path == "-")
        return runner.Run(std::cin);
    if (IsDirectory(path))
        return Usage("cannot read " + path + ": it is a directory");
    std::ifstream script(path, std::ios::binary);
    if (!script)
        return Usage("cannot read " + path);
    return runner.Run(script);
}
