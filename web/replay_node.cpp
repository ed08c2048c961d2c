// plate-replay.js [--profile] [--no-window] [SCRIPT]: the script runner on the
// plate alone, compiled to WebAssembly for node. It prints what plate-replay
// --no-window prints for the same script and ends with the same status;
// having no picture writer, it refuses snapshot and record lines as bad lines.
#include "../tools/replay/args.h"
#include "../tools/replay/script.h"

#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// node opens /dev/null for reading and writing in the place of a standard
// stream it was started without, before our code runs; a descriptor the user
// redirects to /dev/null is open one way only. Linux's /proc tells them apart.
bool NodeFoundClosed(int fd)
{
    const std::string number = std::to_string(fd);
    std::ifstream info("/proc/self/fdinfo/" + number);
    std::string key;
    unsigned flags = 0;
    while (info >> key)
        if (key == "flags:" && info >> std::oct >> flags)
            break;
    constexpr unsigned AccessMode = 03, ReadAndWrite = 02; // O_ACCMODE and O_RDWR of Linux
    if (!info || (flags & AccessMode) != ReadAndWrite)
        return false;
    char target[64] = {};
    const std::string path = "/proc/self/fd/" + number;
    return ::readlink(path.c_str(), target, sizeof target - 1) > 0 && std::string(target) == "/dev/null";
}

} // namespace

int main(int argc, char* argv[])
{
    TRunner runner;
    runner.Name = "plate-replay.js";
    runner.Invocation = "node plate-replay.js [--profile] [--no-window] [SCRIPT]";
    runner.Description =
        "Acts out a script of user actions on the plate alone, compiled to\n"
        "WebAssembly, and prints what the script asks for. Without SCRIPT, or\n"
        "with -, the script is read from standard input. It has no picture\n"
        "writer: snapshot and record lines are bad lines.\n";
    runner.Version = PLATE_VERSION;
    runner.StartedClosed = NodeFoundClosed;
    runner.Run = [](std::istream& script, const TRunnerArgs& args) {
        TScriptOptions options;
        options.Profile = args.Profile;
        TPlateFace face; // the plate alone is all this runner has
        TScriptRunner scriptRunner(face, std::cout, std::cerr, options);
        return scriptRunner.Run(script);
    };
    return RunScriptRunner(argc, argv, runner);
}
