#include "checked_session.h"

#include "facsSteer/moveplate.h"
#include "plate_invariants.h"
#include "platform/rtl.h"

#include <optional>

namespace {

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; std::getline(in, w, ' ');)
        if (!w.empty())
            words.push_back(w);
    return words;
}

std::optional<int64_t> Number(const std::string& word)
{
    size_t i = word.size() > 0 && (word[0] == '+' || word[0] == '-') ? 1 : 0;
    if (i == word.size() || word.size() > 12)
        return std::nullopt;
    for (size_t k = i; k < word.size(); ++k)
        if (word[k] < '0' || word[k] > '9')
            return std::nullopt;
    return std::stoll(word);
}

} // namespace

TCheckedSession::TCheckedSession(const TLimits& limits)
    : limits_(limits), session_(out_, err_)
{
}

void TCheckedSession::Fail(const std::string& what)
{
    if (failure_.empty() && !what.empty())
        failure_ = what;
}

bool TCheckedSession::Run(const std::string& rawLine)
{
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const std::vector<std::string> words = Words(line);
    if (words.empty() || words[0][0] == '#' || words[0] == "snapshot" || words[0] == "record")
        return false;
    const std::string& word = words[0];
    TMovePlate& plate = Plate();
    const int32_t before = plate.Nodes.Count();

    if (word == "idle") {
        const std::optional<int64_t> count = words.size() == 1 ? 1 : words.size() == 2 ? Number(words[1]) : std::nullopt;
        if (!count || *count < 0)
            return false;
        const int64_t frames = std::min<int64_t>({*count, limits_.MaxIdle, limits_.MaxFrames - frames_});
        if (frames <= 0)
            return false;
        RunIdle(int32_t(frames));
        if (limits_.KeepScript)
            script_.push_back("idle " + std::to_string(frames));
        return true;
    }
    if (word == "create") {
        int64_t asked = 0;
        try {
            asked = StrToInt(plate.Edi_NrRed->text().toStdString());
        } catch (const EConvertError&) {
            // Runs, and must show the error box.
        }
        if (asked > 0 && before + asked > limits_.MaxNodes)
            return false;
    }
    const bool middle = word == "up" && words.size() > 1 && words[1] == "middle";
    if (middle && before >= limits_.MaxNodes)
        return false;

    const QString label2 = plate.Label2->text();
    out_.str("");
    if (!session_.RunLine(line, int(script_.size() + 1)))
        return false;
    if (limits_.KeepScript)
        script_.push_back(line);
    const bool raised = out_.str().rfind("message ", 0) == 0;

    const bool rewritesCount = (word == "create" && !raised) || word == "delete" || middle;
    if (rewritesCount)
        label2Written_ = true;
    if (word == "create" && raised && (plate.Nodes.Count() != before || plate.Label2->text() != label2))
        Fail("a refused Create Nodes changed the plate");
    if (label2Written_ && plate.Label2->text() != QString::number(plate.Nodes.Count()))
        Fail("Label2 shows \"" + plate.Label2->text().toStdString() + "\" with " +
             std::to_string(plate.Nodes.Count()) + " nodes");
    Fail(CheckAction(plate));
    return true;
}

void TCheckedSession::RunIdle(int32_t count)
{
    TMovePlate& plate = Plate();
    for (int32_t k = 0; k < count && failure_.empty(); ++k) {
        const bool frameRuns = !plate.Paused;
        session_.RunLine("idle 1", int(script_.size() + 1));
        if (frameRuns) {
            ++frames_;
            Fail(CheckFrame(plate));
        }
        Fail(CheckAction(plate));
    }
}
