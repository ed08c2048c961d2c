// The command line and the standard streams of a script runner. plate-replay
// and the browser edition's node runner both go through RunScriptRunner, so
// they take the same options and end with the same statuses for the same
// streams. No Qt.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

struct TRunnerArgs {
    bool Profile = false;
    bool NoWindow = false;
    std::string Script; // empty or "-": standard input
};

struct TRunner {
    const char* Name;        // in messages and the usage line: "plate-replay"
    const char* Invocation;  // how it is started, for the usage line
    const char* Description; // the help text's first paragraph, lines ending in '\n'
    const char* Version;
    // Whether the program was started with standard stream `fd` closed; the
    // default asks the system.
    std::function<bool(int fd)> StartedClosed;
    // Runs the script; returns ReplayOk or ReplayBadScript.
    std::function<int(std::istream& script, const TRunnerArgs& args)> Run;
};

// Parses the command line, answers --help and --version, opens the script,
// runs it, and checks that standard output took what was printed. A standard
// stream the program was started without behaves as a closed one (reading or
// writing it fails the run), and no file the run opens takes its place.
// Returns the exit status.
int RunScriptRunner(int argc, char* argv[], const TRunner& runner);
