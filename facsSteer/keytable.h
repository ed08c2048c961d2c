// The keys of everything the program offers beyond the designed window, in
// one table. Each face turns its own key events into a key name and looks the
// name up here; the help lists the table. So no two features can take the
// same key, and a key means the same in the window and in the page. The
// designed controls keep their keys: arrows, Home, End, the page keys, Tab
// and Space stay with the focused control, and typing in the count box stays
// typing. No Qt.
#pragma once

#include <cstddef>
#include <string>

// What a key does. The faces carry each action out.
enum class TKeyAction {
    Help,        // the short help
    SearchView,  // the search view on or off
    StepFrame,   // exactly one frame, paused or not
    TraceNext,   // the trace: one expansion on (pauses a running plate first)
    TraceBack,   // the trace: one expansion back
    TraceFirst,  // the trace: before the first expansion
    TraceLast,   // the trace: after the last expansion
    TraceOff,    // ends the trace (and stops a script the page is playing)
    OpenList,    // the open list as a table, open or closed
    Compare,     // the three rules compared on the recorded graph
    NextRule,    // the rule the trace follows: A*, Dijkstra, greedy, A* ...
    Quiz,        // the prediction game on or off
    Tempo,       // the next tempo: max, 60, 25, 10, 2 frames a second, max ...
    Projector,   // the plate enlarged to fill the screen, or back
    CursorStart, // the node under the keyboard cursor becomes the start
    CursorGoal,  // ... the goal
    CursorNode,  // a new node at the keyboard cursor
    Lessons,     // the ready lessons, to choose one and play it
};

// Where a key acts.
enum class TKeyScope {
    Window, // wherever the focus is, unless the count box is being typed in
    Plate,  // only while the plate itself has the focus (the keyboard cursor)
};

struct TKeyBinding {
    const char* Key;    // as a browser's KeyboardEvent.key names it: "F1", "n", "Escape"
    TKeyAction Action;
    TKeyScope Scope;
    const char* Name;   // the action's name in the page's script: "trace-next"
};                      // its help is the catalogue's "key." + Name

// The table, in the order the help lists it. Keys are pressed without Shift,
// Ctrl, Alt or Meta; a letter is given in lower case.
extern const TKeyBinding KeyTable[];
extern const size_t KeyTableSize;

// The binding of key within scope; nullptr when the key means nothing there
// (a plate-scoped key also acts where the plate has the focus, a
// window-scoped one everywhere).
const TKeyBinding* FindKey(const std::string& key, TKeyScope scope);

// The binding of an action; nullptr when no key has it.
const TKeyBinding* KeyOf(TKeyAction action);

// The help's line for a binding, in the chosen language.
std::string KeyHelpText(const TKeyBinding& binding);

// The help's block of keys: one line a binding, "  F1: diese Hilfe".
std::string KeyHelpLines();
