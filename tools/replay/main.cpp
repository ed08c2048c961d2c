// plate-replay [--profile] [--no-window] [SCRIPT]: runs the plate window
// without a screen (or, with --no-window, the plate alone) on the actions of
// SCRIPT (standard input without one, or for "-") and prints what it asks.
#include "args.h"
#include "replay.h"

#include "../../platform/application.h"

#include <iostream>

int main(int argc, char* argv[])
{
    EnsureRuntimeDir();
    TRunner runner;
    runner.Name = "plate-replay";
    runner.Invocation = "plate-replay [--profile] [--no-window] [SCRIPT]";
    runner.Description =
        "Acts out a script of user actions on the plate window without a screen and\n"
        "prints what the script asks for. Without SCRIPT, or with -, the script is\n"
        "read from standard input.\n";
    runner.Version = PLATE_VERSION;
    runner.Run = [](std::istream& script, const TRunnerArgs& args) {
        TReplayOptions options;
        options.Profile = args.Profile;
        options.NoWindow = args.NoWindow;
        return RunReplay(script, std::cout, std::cerr, options);
    };
    return RunScriptRunner(argc, argv, runner);
}
