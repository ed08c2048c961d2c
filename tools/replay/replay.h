// plate-replay's window face: the real TMovePlate without a screen, fed the
// script's actions through the handlers that the matching mouse or control
// events reach in the interactive program. The script format, the runner and
// the dump are the plate's own (script.h); this adds the window, Qt's PNG
// writer, the GIF writer (gifwriter.h), and the choice between the window and
// the plate alone.
#pragma once

#include "script.h"

#include <iosfwd>
#include <memory>
#include <string>

class TMovePlate;

struct TReplayOptions {
    bool Profile = false;  // time the phases of every frame; RunReplay prints the sum at the end
    bool NoWindow = false; // act on the plate alone, with no window made
};

// Writes a PNG, whole or not at all (wholefile.h); memory that runs out is a
// failed write. Throws TBadLine "cannot write FILE: REASON".
void WritePng(const uint32_t* pixels, int width, int height, const std::string& file);

// Makes the QApplication that the window needs, on Qt's offscreen platform
// unless QT_QPA_PLATFORM says otherwise, when none exists yet. It lives until
// the process ends. TReplaySession calls it; call it yourself only to make the
// application earlier.
void EnsureReplayApplication();

// The window as a script face. A fresh one is a fresh program: the random
// source at its start value, then the window. Errors that a handler raises go
// to `out` as "message TEXT" lines instead of a message box, for as long as
// the face lives. Only one may exist at a time.
class TWindowFace : public TScriptFace {
public:
    explicit TWindowFace(std::ostream& out);
    // The face of a window that is already there and lives on (the program's
    // own): its plate as it stands, and errors in its own box.
    explicit TWindowFace(TMovePlate& window);
    ~TWindowFace() override;
    TWindowFace(const TWindowFace&) = delete;
    TWindowFace& operator=(const TWindowFace&) = delete;

    void TypeCount(const std::string& text) override;
    void ClickCreate() override;
    void ClickDelete() override;
    void ClickPause() override;
    void ReleaseOnToggle() override;
    void MoveMouse(int32_t x, int32_t y) override;
    void ReleaseOnPlate(TMouseButton button, int32_t x, int32_t y) override;
    void MoveBar(TBar bar, int32_t position) override;
    void IdleTurn() override;
    void RecordTurn() override; // memory running out ends the recording, not in the box
    void PressStepKey() override;           // F3
    void SetSearchView(bool on) override;   // F2, when the view is not yet so
    void ChooseRule(TSearchRule rule) override;
    void Trace(int32_t step) override;
    void SetQuiz(bool on) override;          // q, or the game box's "Neu starten", as the game asks
    const TQuiz& Quiz() const override;
    TQuizAnswer Guess(int32_t x, int32_t y) override; // a left click on the plate during the game
    bool SetLanguage(const std::string& code) override;

    const TPlate& Plate() const override;
    TPlate& Plate() override;
    TPlateShown Shown() const override; // read off the window's labels and palette
    TColor ImageBackground() const override;
    const TBitmap* ShownPicture() override; // what the plate image shows

    TMovePlate& Window() { return *w_; }

private:
    struct TSink;
    std::unique_ptr<TSink> sink_;
    std::unique_ptr<TMovePlate> window_; // the window this face made, if it made one
    TMovePlate* w_ = nullptr;            // the window it acts on
};

// One run of a script on a freshly made window (the tests, the fuzzer).
class TReplaySession {
public:
    TReplaySession(std::ostream& out, std::ostream& err, const TReplayOptions& options = {});
    ~TReplaySession();
    TReplaySession(const TReplaySession&) = delete;
    TReplaySession& operator=(const TReplaySession&) = delete;

    // As TScriptRunner::RunLine.
    bool RunLine(const std::string& line, int lineNumber);

    TMovePlate& Plate();
    const TFrameProfile& Profile() const; // frames and phase times so far (zero unless options.Profile)

private:
    TWindowFace face_;
    TScriptRunner runner_;
};

// Runs a whole script on a fresh window, or with options.NoWindow on a fresh
// plate alone; both print the same. Returns ReplayOk or ReplayBadScript.
int RunReplay(std::istream& script, std::ostream& out, std::ostream& err, const TReplayOptions& options = {});
