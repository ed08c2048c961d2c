// The command line of the benchmark programs: one parser, so that each takes
// its options the same way. An option is a flag or takes whole numbers, each
// with its range; --help prints the usage and the options (status 0),
// --version the version, and anything else (an unknown option, a number
// missing, not whole or out of range) is a usage error: a message naming it
// on standard error, status 2, before anything runs. No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TOptions {
public:
    // usage: the arguments after the program's name; about: what the program
    // does, lines ending in '\n'.
    TOptions(std::string program, std::string usage, std::string about, std::string version);

    struct TNumber {
        std::string Name; // as the help shows it: NODES
        int32_t Min, Max;
    };

    void Flag(const std::string& option, const std::string& help, std::function<void()> set);
    // Takes numbers.size() numbers after the option, each within its range.
    void Numbers(const std::string& option, std::vector<TNumber> numbers, const std::string& help,
                 std::function<void(const std::vector<int32_t>& values)> set);

    // Runs the setters of the options given, in their order. Returns -1 to
    // go on, else the status to exit with at once.
    int Parse(int argc, char** argv) const;

    static constexpr int GoOn = -1;
    static constexpr int UsageError = 2;

private:
    struct TOption {
        std::string Option, Help;
        std::vector<TNumber> Numbers;
        std::function<void(const std::vector<int32_t>&)> Set;
    };
    std::string Help() const;
    int Refuse(const std::string& problem) const;

    std::string program_, usage_, about_, version_;
    std::vector<TOption> options_;
};
