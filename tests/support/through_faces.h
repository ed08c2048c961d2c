// What a script prints through the window's runner and through the plate
// alone, line by line as plate-replay runs it: standard error after standard
// output, and a bad line ends the run. Tests compare the two faces with it.
#pragma once

#include "replay.h"
#include "script.h"

#include <sstream>
#include <string>
#include <vector>

using TScript = std::vector<std::string>;

template <typename TRunner>
std::string RunLines(TRunner& runner, const TScript& script, const std::ostringstream& out,
                     const std::ostringstream& err)
{
    for (size_t i = 0; i < script.size(); ++i)
        if (!runner.RunLine(script[i], int(i + 1)))
            break;
    return out.str() + "--- standard error\n" + err.str();
}

inline std::string ThroughWindow(const TScript& script)
{
    std::ostringstream out, err;
    TReplaySession session(out, err);
    return RunLines(session, script, out, err);
}

// Through a face made by the test, which keeps it to look at afterwards.
inline std::string RunOnFace(TScriptFace& face, const TScript& script)
{
    std::ostringstream out, err;
    TScriptRunner runner(face, out, err);
    return RunLines(runner, script, out, err);
}

inline std::string ThroughPlateAlone(const TScript& script)
{
    TPlateFace face;
    return RunOnFace(face, script);
}
