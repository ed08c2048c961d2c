// The script runner of the plate: one parser for the replay format, acting
// each line out on a face (the real window, or the plate alone), and the dump
// of what the plate holds. No Qt: the browser edition's node runner and the
// desktop's plate-replay share it.
//
// Script words: text S, create, delete, pause, toggle, move X Y,
// up left|right|middle X Y, radius N, attach N, repel N, idle [K], step [K],
// view search|plain, tempo N|max, lang CODE, dump, snapshot FILE, record FILE K (FILE one word: a path
// without blanks), search [RULE], rule RULE, trace K|off, quiz on|off, guess X Y. Blank lines and lines whose first non-blank character is
// '#' are skipped, and so is a UTF-8 byte-order mark at the start of a script.
#pragma once

#include "../../facsSteer/plate.h"
#include "../../facsSteer/quiz.h"
#include "../../facsSteer/searchview.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Exit statuses of a script run and of the plate-replay program.
enum : int { ReplayOk = 0, ReplayBadScript = 2 };

// Some editors start a UTF-8 file with a byte-order mark; it is no part of
// the script's first line. Every runner of whole scripts drops it from there.
void DropByteOrderMark(std::string& firstLine);

// A line that cannot run, and why.
struct TBadLine {
    std::string Reason;
};

// What the user can do to the plate, as one face offers it. A face may throw
// std::exception from any action: that is the error its message box would
// show (the runner prints it as a "message" line). A face that shows such
// errors itself (the window's error sink) does not throw.
class TScriptFace {
public:
    virtual ~TScriptFace() = default;

    virtual void TypeCount(const std::string& text) = 0; // replaces the count box's text
    virtual void ClickCreate() = 0;
    virtual void ClickDelete() = 0;
    virtual void ClickPause() = 0;
    virtual void ReleaseOnToggle() = 0; // the left button released on Attract/Repel
    virtual void MoveMouse(int32_t x, int32_t y) = 0;
    virtual void ReleaseOnPlate(TMouseButton button, int32_t x, int32_t y) = 0;
    virtual void MoveBar(TBar bar, int32_t position) = 0; // as the user drags it; the bar clamps
    virtual void IdleTurn() = 0;
    // An idle turn of a recording: memory running out in it fails the
    // recording, also where the face would show other errors in its box.
    virtual void RecordTurn() { IdleTurn(); }
    virtual void PressStepKey() = 0;             // the one-frame key
    virtual void SetSearchView(bool on) = 0;     // the search view's key, pressed when it is not yet so
    // The tempo the user chose (frames a second, 0 as fast as the loop
    // allows). A runner runs frames as its lines say, so a face that runs
    // no free frames ignores it.
    virtual void SetTempo(int32_t /*perSecond*/) {}
    // Every text from now on in the language of code ("de", "en", or one
    // more catalogue); false when there is none, and nothing changes.
    virtual bool SetLanguage(const std::string& code) = 0;
    virtual void ChooseRule(TSearchRule rule) = 0; // the rule the view's trace and figures follow
    virtual void Trace(int32_t step) = 0;          // the trace after step expansions; a negative step ends it
    // The prediction game: on (a fresh score) or off, and a guess at (x, y).
    // When the answer says FrameDue, the runner then presses the one-frame
    // key, as the window and the page do after the click (quiz.h).
    virtual void SetQuiz(bool on) = 0;
    virtual const TQuiz& Quiz() const = 0;
    virtual TQuizAnswer Guess(int32_t x, int32_t y) = 0;

    virtual const TPlate& Plate() const = 0;
    virtual TPlate& Plate() = 0;
    // The captions and colours this face shows now.
    virtual TPlateShown Shown() const = 0;
    // The colour the plate image shows while it has no picture.
    virtual TColor ImageBackground() const = 0;
    // The picture the plate image shows now (with the search view when it is
    // on); nullptr while it shows its background.
    virtual const TBitmap* ShownPicture() = 0;
};

// The plate alone, as a face: the count box is a string, the bars are the
// plate's own positions, errors are thrown. A fresh one is a fresh program:
// the random source starts at 0.
class TPlateFace : public TScriptFace {
public:
    TPlateFace();

    void TypeCount(const std::string& text) override;
    void ClickCreate() override { plate_.CreateNodes(countText_); }
    void ClickDelete() override { plate_.DeleteNodes(); }
    void ClickPause() override { plate_.TogglePause(); }
    void ReleaseOnToggle() override { plate_.ToggleMouseSign(); }
    void MoveMouse(int32_t x, int32_t y) override { PointerMove(plate_, view_, x, y); }
    void ReleaseOnPlate(TMouseButton button, int32_t x, int32_t y) override { plate_.MouseUp(button, x, y); }
    void MoveBar(TBar bar, int32_t position) override { plate_.MoveBar(bar, position); }
    void IdleTurn() override;
    void PressStepKey() override;
    void SetSearchView(bool on) override { view_.SetOn(on); }
    void ChooseRule(TSearchRule rule) override { view_.SetRule(rule); }
    void Trace(int32_t step) override;
    void SetQuiz(bool on) override;
    const TQuiz& Quiz() const override { return quiz_; }
    TQuizAnswer Guess(int32_t x, int32_t y) override;
    bool SetLanguage(const std::string& code) override;

    const TPlate& Plate() const override { return plate_; }
    TPlate& Plate() override { return plate_; }
    TPlateShown Shown() const override { return plate_.Shown; }
    TColor ImageBackground() const override { return plate_.Shown.Background; }
    const TBitmap* ShownPicture() override { return view_.Shown(plate_); }

    // What the count box holds now, as the last text line left it.
    const std::string& CountText() const { return countText_; }
    TSearchView& View() { return view_; }
    const TSearchView& View() const { return view_; }

private:
    TPlate plate_;
    std::string countText_;
    TSearchPlay play_; // the search view and the game, and what a frame does to them
    TSearchView& view_ = play_.View;
    TQuiz& quiz_ = play_.Quiz;
};

// Writes width x height pixels (0xFFRRGGBB, row after row) as a picture file;
// throws TBadLine when it cannot write the whole file.
using TPictureWriter = std::function<void(const uint32_t* pixels, int width, int height, const std::string& file)>;

// Writes `frames` pictures of width x height pixels as one animated picture
// file, taking each from nextFrame, which runs one frame and returns the
// picture the plate image shows after it. Throws TBadLine when it cannot
// write the whole file, before it asks for the first frame when it can tell
// then (a name it cannot write, a kind of file it does not know), and leaves
// no file behind.
using TAnimationWriter = std::function<void(const std::string& file, int width, int height, int32_t frames,
                                            const std::function<const uint32_t*()>& nextFrame)>;

// The most frames one record line runs: ten minutes at 60 frames a second.
constexpr int32_t MaxRecordFrames = 36000;

struct TScriptOptions {
    bool Profile = false;         // time the phases of every frame; Run prints the sum at the end
    TPictureWriter WritePicture;  // none: snapshot lines are bad lines
    TAnimationWriter WriteAnimation; // none: record lines are bad lines
    // A face that shows the error box itself (the browser page) takes its
    // text here; without it, the runner prints the "message" line.
    std::function<void(const std::string& text)> ShowMessage;
};

// Acts a script out on a face, line by line.
class TScriptRunner {
public:
    TScriptRunner(TScriptFace& face, std::ostream& out, std::ostream& err, TScriptOptions options = {});
    ~TScriptRunner();
    TScriptRunner(const TScriptRunner&) = delete;
    TScriptRunner& operator=(const TScriptRunner&) = delete;

    // Runs one script line (without its line feed; a trailing carriage return
    // is ignored). A face that lives on between lines (the browser page) runs
    // each command as one line here, with the same runner throughout. Returns false for a bad line, or a snapshot that cannot be
    // written, after writing "line N: reason: LINE" to err; the plate is then
    // left as it was before the line, but for a recording whose file fails
    // after its frames have run.
    bool RunLine(const std::string& line, int lineNumber);

    // Runs a whole script: every line in turn until the end or the first bad
    // line; with the Profile option, prints the profile line after the last.
    // Returns ReplayOk, or ReplayBadScript after a bad line (nothing after it
    // runs) or when the script cannot be read.
    int Run(std::istream& script);

    const TFrameProfile& Profile() const { return profile_; }

private:
    void Act(const std::string& line);
    // Each acts out the line when its first word is one of theirs, and says
    // whether it was.
    bool ActOnControl(std::string_view line, const std::vector<std::string_view>& words);
    bool ActOnFrames(const std::vector<std::string_view>& words);
    bool ActOnOutput(const std::vector<std::string_view>& words);
    bool ActOnSearch(const std::vector<std::string_view>& words);
    bool ActOnGame(const std::vector<std::string_view>& words);
    void Snapshot(const std::string& file);
    void Record(const std::string& file, int32_t frames);

    TScriptFace& face_;
    std::ostream& out_;
    std::ostream& err_;
    TScriptOptions options_;
    TFrameProfile profile_;
};

// The state of the plate as text: the "plate", "labels" and "path" lines, one
// "node" line per node, then "end", each ending with a line feed. shown is
// what the face shows.
std::string DumpPlate(const TPlate& plate, const TPlateShown& shown);

// For a line that repeats one action K times (idle K, step K): its word and
// K, so that a face that must stay responsive (the browser page) can run it
// as K lines of "WORD 1" in turn, which act as it does. False for any other
// line, and for one that is bad.
bool RepeatedLine(const std::string& line, std::string& word, int32_t& count);

// The "profile frames=N rebuild_ms=..." line, without its line feed.
std::string ProfileLine(const TFrameProfile& profile);
