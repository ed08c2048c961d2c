#include "checked_session.h"

#include "plate_invariants.h"
#include "platform/rtl.h"

namespace {

// Thrown by the checking face when an action would pass a limit. It is no
// std::exception, so the runner does not take it for the error box's: it
// leaves the line, and the session leaves the line out.
struct TOverLimit {};

// The end of the text of the error box that refuses a node count.
const char* const Refusal = "ist kein gültiger Integerwert";

} // namespace

// Hands every action on to the face, within the limits, checking the plate
// after it.
class TCheckedSession::TCheckingFace : public TScriptFace {
public:
    TCheckingFace(TCheckedSession& session, TScriptFace& face)
        : s_(session), face_(face)
    {
    }

    void TypeCount(const std::string& text) override
    {
        face_.TypeCount(text);
        s_.Hold(true);
        countText_ = text;
        s_.Hold(false);
    }

    void ClickCreate() override
    {
        TPlate& plate = face_.Plate();
        const int32_t before = plate.Nodes.Count();
        // The count as typed; the box may keep less of it, never more.
        int64_t asked = 0;
        s_.Hold(true);
        try {
            asked = StrToInt(countText_);
        } catch (const EConvertError&) {
            // Runs, and must show the error box.
        }
        s_.Hold(false);
        if (asked > 0 && before + asked > s_.limits_.MaxNodes)
            throw TOverLimit{};
        const std::string shownBefore = face_.Shown().Count;
        const std::streampos printed = s_.out_.tellp();
        try {
            face_.ClickCreate();
        } catch (const EConvertError&) {
            CheckRefused(before, shownBefore); // the plate alone throws what its box would show
            throw;
        }
        if (s_.outBuffer_.str().find(Refusal, size_t(printed)) != std::string::npos)
            CheckRefused(before, shownBefore); // the window shows it in its box
        else
            s_.label2Written_ = true;
    }

    void ClickDelete() override
    {
        face_.ClickDelete();
        s_.label2Written_ = true;
    }

    void ReleaseOnPlate(TMouseButton button, int32_t x, int32_t y) override
    {
        if (button == TMouseButton::mbMiddle && face_.Plate().Nodes.Count() >= s_.limits_.MaxNodes)
            throw TOverLimit{};
        face_.ReleaseOnPlate(button, x, y);
        if (button == TMouseButton::mbMiddle)
            s_.label2Written_ = true;
    }

    void IdleTurn() override { Turn(!face_.Plate().Paused, [this] { face_.IdleTurn(); }); }
    void PressStepKey() override { Turn(true, [this] { face_.PressStepKey(); }); }

    // One idle turn or one press of the one-frame key, within the limits.
    template <class TAction> void Turn(bool frameRuns, const TAction& action)
    {
        const TPlate& plate = face_.Plate();
        if (s_.turnsThisLine_ >= s_.limits_.MaxIdle || s_.frames_ >= s_.limits_.MaxFrames ||
            s_.frameCost_ >= s_.limits_.MaxFrameCost)
            throw TOverLimit{};
        const bool twin = frameRuns && s_.twin_;
        if (twin) {
            s_.Hold(true);
            s_.twin_->Mirror(plate);
            s_.Hold(false);
        }
        action();
        ++s_.turnsThisLine_;
        if (frameRuns) {
            ++s_.frames_;
            s_.frameCost_ += std::max<int64_t>(int64_t(plate.Nodes.Count()) * plate.Nodes.Count(), 1);
            s_.CheckFrame();
        }
        if (twin) {
            s_.Hold(true);
            s_.Fail(s_.twin_->CompareFrame(plate));
            s_.Hold(false);
        }
        s_.CheckAction();
    }

    void ClickPause() override { face_.ClickPause(); }
    void ReleaseOnToggle() override { face_.ReleaseOnToggle(); }
    void MoveMouse(int32_t x, int32_t y) override { face_.MoveMouse(x, y); }
    void MoveBar(TBar bar, int32_t position) override { face_.MoveBar(bar, position); }
    void SetSearchView(bool on) override { face_.SetSearchView(on); }
    void ChooseRule(TSearchRule rule) override { face_.ChooseRule(rule); }
    bool SetLanguage(const std::string& code) override { return face_.SetLanguage(code); }
    void Trace(int32_t step) override { face_.Trace(step); }
    void SetQuiz(bool on) override { face_.SetQuiz(on); }
    const TQuiz& Quiz() const override { return face_.Quiz(); }
    TQuizAnswer Guess(int32_t x, int32_t y) override { return face_.Guess(x, y); }
    const TBitmap* ShownPicture() override { return face_.ShownPicture(); }
    const TPlate& Plate() const override { return face_.Plate(); }
    TPlate& Plate() override { return face_.Plate(); }
    TPlateShown Shown() const override { return face_.Shown(); }
    TColor ImageBackground() const override { return face_.ImageBackground(); }

private:
    void CheckRefused(int32_t before, const std::string& shownBefore)
    {
        if (face_.Plate().Nodes.Count() != before || face_.Shown().Count != shownBefore)
            s_.Fail("a refused Create Nodes changed the plate");
    }

    TCheckedSession& s_;
    TScriptFace& face_;
    std::string countText_ = TPlate::CountText;
};

TCheckedSession::TCheckedSession(const TLimits& limits)
    : limits_(limits)
{
    if (limits.Window)
        face_ = std::make_unique<TWindowFace>(out_);
    else
        face_ = std::make_unique<TPlateFace>();
    checks_ = std::make_unique<TCheckingFace>(*this, *face_);
    if (limits.Twin)
        twin_ = std::make_unique<TTwinPlate>();
    runner_ = std::make_unique<TScriptRunner>(*checks_, out_, err_); // no picture writer: snapshots are bad lines
}

TCheckedSession::~TCheckedSession() = default;

TPlate& TCheckedSession::Plate()
{
    return face_->Plate();
}

void TCheckedSession::Hold(bool checking)
{
    const bool outermost = checking ? holdDepth_++ == 0 : --holdDepth_ == 0;
    if (outermost && Checking)
        Checking(checking);
}

TCheckedSession::THeldBuffer::int_type TCheckedSession::THeldBuffer::overflow(int_type c)
{
    session_.Hold(true);
    const int_type result = std::stringbuf::overflow(c);
    session_.Hold(false);
    return result;
}

std::streamsize TCheckedSession::THeldBuffer::xsputn(const char* s, std::streamsize n)
{
    session_.Hold(true);
    const std::streamsize result = std::stringbuf::xsputn(s, n);
    session_.Hold(false);
    return result;
}

void TCheckedSession::CheckFrame()
{
    Hold(true);
    Fail(::CheckFrame(Plate()));
    Hold(false);
}

void TCheckedSession::CheckAction()
{
    Hold(true);
    const TPlate& plate = Plate();
    // An action that failed part way (out of memory) may leave the count
    // label behind until the next command writes it.
    const std::string printed = outBuffer_.str();
    for (size_t at = printed.find("message "); at != std::string::npos; at = printed.find("\nmessage ", at + 1)) {
        const size_t end = printed.find('\n', at + 1);
        if (printed.substr(at, end - at).find(Refusal) == std::string::npos)
            label2Written_ = false;
    }
    if (label2Written_ && face_->Shown().Count != std::to_string(plate.Nodes.Count()))
        Fail("Label2 shows \"" + face_->Shown().Count + "\" with " + std::to_string(plate.Nodes.Count()) + " nodes");
    Fail(::CheckAction(plate));
    Hold(false);
}

void TCheckedSession::Fail(const std::string& what)
{
    if (failure_.empty() && !what.empty())
        failure_ = what;
}

bool TCheckedSession::Run(const std::string& line)
{
    outBuffer_.str("");
    out_.clear();
    err_.str("");
    turnsThisLine_ = 0;
    std::string ran = line;
    try {
        if (!runner_->RunLine(line, int(script_.size() + 1)))
            return false;
    } catch (const TOverLimit&) {
        // An idle or step line is cut at the limit; any other line over it did nothing.
        if (turnsThisLine_ == 0)
            return false;
        std::string word;
        std::istringstream(line) >> word;
        ran = word + " " + std::to_string(turnsThisLine_);
    }
    if (limits_.KeepScript)
        script_.push_back(ran);

    CheckAction();
    return true;
}
