#include "args.h"

#include "script.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char OptionsText[] =
    "  --profile    after the script, print the time spent in each frame phase\n"
    "  --no-window  act on the plate alone, with no window made (prints the same)\n"
    "  --help       print this text and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Exit status: 0 when the script ran to its end, 2 for a usage error, a bad\n"
    "script line, a script that cannot be read, or output or a file that could\n"
    "not be written.\n";

// What a standard stream the program was started without gives: reading it
// fails as reading a closed descriptor does (the run says it cannot read the
// script), writing it fails (the run says it cannot write the output), and
// a run that prints nothing is not failed by it.
class TClosedStream : public std::streambuf {
protected:
    int_type underflow() override { throw std::ios_base::failure("closed"); }
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// A descriptor that is closed is taken by /dev/null, so that no file the run
// opens gets its number and the output that was meant for it.
bool ClaimIfClosed(int fd)
{
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
        return false;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
    return true;
}

int Usage(const TRunner& runner, const std::string& problem)
{
    std::cerr << runner.Name << ": " << problem << "\nusage: " << runner.Invocation << '\n';
    return ReplayBadScript;
}

// Standard output that cannot take what was printed is a failed run.
int Finish(const TRunner& runner, int status)
{
    if (std::cout.flush())
        return status;
    if (status == ReplayOk) // a failed run has said why already
        std::cerr << runner.Name << ": cannot write the output\n";
    return ReplayBadScript;
}

bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Parses the options; -1 to go on and run the script, else the exit status.
int ParseArgs(int argc, char* argv[], const TRunner& runner, TRunnerArgs& args)
{
    bool havePath = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::cout << "usage: " << runner.Invocation << "\n\n" << runner.Description << '\n' << OptionsText;
            return Finish(runner, ReplayOk);
        } else if (arg == "--version") {
            std::cout << runner.Name << ' ' << runner.Version << '\n';
            return Finish(runner, ReplayOk);
        } else if (arg == "--profile")
            args.Profile = true;
        else if (arg == "--no-window")
            args.NoWindow = true;
        else if (arg.size() > 1 && arg[0] == '-') // "-" alone is standard input
            return Usage(runner, "unknown option " + arg);
        else if (havePath)
            return Usage(runner, "more than one script");
        else {
            args.Script = arg;
            havePath = true;
        }
    }
    return -1;
}

} // namespace

int RunScriptRunner(int argc, char* argv[], const TRunner& runner)
{
    TRunnerArgs args;
    const int answered = ParseArgs(argc, argv, runner, args);
    if (answered >= 0)
        return answered;

    // The streams as the program found them; the standard streams' own
    // buffers are chosen first, then the closed ones are put in their place.
    std::ios::sync_with_stdio(false);
    const auto startedClosed = runner.StartedClosed ? runner.StartedClosed : ClaimIfClosed;
    static TClosedStream closedIn, closedOut;
    if (startedClosed(STDIN_FILENO))
        std::cin.rdbuf(&closedIn);
    if (startedClosed(STDOUT_FILENO))
        std::cout.rdbuf(&closedOut);

    if (args.Script.empty() || args.Script == "-")
        return Finish(runner, runner.Run(std::cin, args));
    if (IsDirectory(args.Script))
        return Usage(runner, "cannot read " + args.Script + ": it is a directory");
    errno = 0;
    std::ifstream script(args.Script, std::ios::binary);
    if (!script)
        return Usage(runner, "cannot read " + args.Script + (errno ? std::string(": ") + std::strerror(errno) : ""));
    return Finish(runner, runner.Run(script, args));
}
