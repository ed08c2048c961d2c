// The program's message loop as the plate sees it: one place where errors
// escaping a handler end up, and the idle notification that drives frames.
#pragma once

#include <QObject>
#include <QTimer>

#include "framepacer.h"
#include "rtl.h"

#include <functional>
#include <new>
#include <string>
#include <vector>

class TApplicationEvents;

class TApplication {
public:
    // Captions the error box. Empty means the program's file name.
    std::string Title;
    // The error box's title in the chosen language: in German the name
    // (Title, or the program's file name) alone.
    std::string ErrorTitle() const;

    // Where an error that escaped a handler goes. Empty shows the error box;
    // the headless driver and the tests put their own sink here.
    std::function<void(const std::string& text)> OnError;

    // While set, memory running out in a handler leaves it as std::bad_alloc
    // instead of reaching the box: a recording fails whole on it rather than
    // going on with a frame missing.
    bool PassAllocationFailures = false;

    // Runs one handler as the loop would: an exception ends it, its message is
    // reported, and the loop carries on. Afterwards the idle components get
    // their next turn, as after any message.
    template <class Handler>
    void Dispatch(Handler&& handler)
    {
        try {
            handler();
        } catch (const std::bad_alloc& e) {
            if (PassAllocationFailures)
                throw;
            HandleException(e.what());
        } catch (const std::exception& e) {
            HandleException(MessageOf(e));
        }
        WakeIdle();
    }

    // The text the box shows: the message, plus a full stop when its last
    // character sorts after '.'.
    static std::string ErrorText(const std::string& message);
    void HandleException(const std::string& message);
    // Shows text in the error box (or gives it to OnError) as it is.
    void ShowError(const std::string& text);

    // True while a modal box of ours is open; no idle turn runs then.
    bool InModalLoop() const { return modalDepth_ > 0; }

    void WakeIdle();
    void Register(TApplicationEvents* events);
    void Unregister(TApplicationEvents* events);

private:
    int modalDepth_ = 0;
    std::vector<TApplicationEvents*> events_;
};

extern TApplication Application;

// Qt keeps its sockets and locks in a private folder named by XDG_RUNTIME_DIR
// and warns on standard error when the variable is not set, as for root
// without a desktop session, then makes one of its own. Call this before the
// QApplication is made: when the variable is unset or empty, it names the
// folder runtime-UID in $TMPDIR (only when that is a full path to a folder
// that exists, else in /tmp), made mode 0700 or reused when it is the user's
// own folder, no link, and mode 0700. A name taken by anything else is left
// as it is, and a fresh folder made with mkdtemp beside it (or in /tmp) is
// named instead, and removed at exit when it is empty.
void EnsureRuntimeDir();

// Qt's own texts (the buttons of a message box, a line edit's menu) in the
// language of code, from Qt's translations of its widgets; a language Qt has
// none for, and English, keep Qt's own English. Needs the application object.
void LoadQtTranslations(const std::string& code);

// The application-events component: raises OnIdle whenever the loop has no
// input waiting. Done comes in as true; a handler that leaves it false is
// called again as soon as the input that has arrived meanwhile is handled,
// one that leaves it true lets the loop sleep until the next message.
// Frames follow the pacer's tempo: back to back as designed, or, at a tempo
// the user chose, the loop sleeps until the next frame is due, and input
// that arrives meanwhile is handled without bringing the frame forward.
class TApplicationEvents : public QObject {
public:
    explicit TApplicationEvents(QObject* owner);
    ~TApplicationEvents() override;

    std::function<void(QObject* Sender, bool& Done)> OnIdle;
    TFramePacer Pacer; // the tempo of the loop's own turns; Idle() called directly is not paced

    // One idle turn, as the loop runs it; returns the handler's Done.
    bool Idle();
    // Asks for an idle turn once the waiting input is handled.
    void Wake();
    // The loop's clock, in milliseconds.
    static double Now();

private:
    // A zero-interval timer fires only after all waiting window-system input
    // has been delivered, which is exactly when the loop would go idle.
    QTimer timer_;
};
