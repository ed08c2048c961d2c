/*
 * Holds a table of options, each with its number ranges and a setter, and reads the command line
 * against it. Flag and Numbers fill the table, so they must run before Parse, which also builds
 * the help text from it. Parse collects the options with their values first and calls the setters
 * last, so a refused line changes no setting.
 */
#include "options.h"

#include "../platform/rtl.h"

#include <algorithm>
#include <cstdio>

TOptions::TOptions(std::string program, std::string usage, std::string about, std::string version)
    : program_(std::move(program)), usage_(std::move(usage)), about_(std::move(about)), version_(std::move(version))
{
}

void TOptions::Flag(const std::string& option, const std::string& help, std::function<void()> set)
{
    // A flag is an option with no numbers, so Parse needs no case for it: the wrapper drops the
    // empty list.
    options_.push_back({option, help, {}, [set](const std::vector<int32_t>&) { set(); }});
}

void TOptions::Numbers(const std::string& option, std::vector<TNumber> numbers, const std::string& help,
                       std::function<void(const std::vector<int32_t>& values)> set)
{
    options_.push_back({option, help, std::move(numbers), std::move(set)});
}

std::string TOptions::Help() const
{
    std::string text = "usage: " + program_ + " " + usage_ + "\n\n" + about_ + "\n";
    for (const TOption& o : options_) {
        std::string left = "  " + o.Option;
        for (const TNumber& n : o.Numbers)
            left += " " + n.Name;
        // Help starts at column 24, or two spaces after a longer left part: "  --nodes N" has 11
        // characters and is padded to 24, while 30 would become 32.
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        text += left + o.Help;
        for (const TNumber& n : o.Numbers)
            text += (&n == &o.Numbers.front() ? "; " : ", ") + n.Name + " from " + std::to_string(n.Min) + " to " +
                    std::to_string(n.Max);
        text += "\n";
    }
    text += "  --help                print this text and exit\n"
            "  --version             print the version and exit\n";
    return text;
}

int TOptions::Refuse(const std::string& problem) const
{
    std::fprintf(stderr, "%s: %s\nusage: %s %s\n", program_.c_str(), problem.c_str(), program_.c_str(),
                 usage_.c_str());
    return UsageError;
}

int TOptions::Parse(int argc, char** argv) const
{
    // What was asked is checked whole before any setter runs.
    std::vector<std::pair<const TOption*, std::vector<int32_t>>> given;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "--version") {
            const std::string text = arg == "--help" ? Help() : program_ + " " + version_ + "\n";
            std::fputs(text.c_str(), stdout);
            // Answered at once, so options before it are never set and arguments after it are not
            // checked. A failed flush turns the status into 2.
            return std::fflush(stdout) == 0 ? 0 : UsageError;
        }
        const TOption* option = nullptr;
        for (const TOption& o : options_)
            if (o.Option == arg)
                option = &o;
        if (!option)
            return Refuse("unknown option " + arg);
        std::vector<int32_t> values;
        for (const TNumber& n : option->Numbers) {
            // Steps i past each number, so the outer loop resumes at the next option.
            if (++i >= argc) {
                std::string names;
                for (const TNumber& m : option->Numbers)
                    names += (names.empty() ? "" : " and ") + m.Name;
                return Refuse(arg + " needs " + names);
            }
            // Read as the window reads its count box.
            int32_t value = 0;
            bool whole = true;
            try {
                value = StrToInt(argv[i]);
            } catch (const EConvertError&) {
                whole = false;
            }
            if (!whole || value < n.Min || value > n.Max)
                return Refuse(arg + " " + n.Name + " must be a whole number from " + std::to_string(n.Min) + " to " +
                              std::to_string(n.Max) + ", not '" + argv[i] + "'");
            values.push_back(value);
        }
        given.emplace_back(option, values);
    }
    // An option given twice has its setter called twice, in order: a setter that assigns keeps the
    // last value, one that appends keeps both.
    for (const auto& [option, values] : given)
        option->Set(values);
    return GoOn;
}
