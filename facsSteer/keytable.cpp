/*
 * Looks up key bindings by key or by action in one constant table, and builds the help text from
 * the same rows, so a new row reaches both the lookups and the help. Both searches run from the
 * top and return a pointer to the first matching row, which stays valid for the whole run.
 */
#include "keytable.h"

#include "../platform/texts.h"

// Letters are German mnemonics: n(ächster Schritt), b (zurück, back),
// a(nfang), e(nde), o(ffene Liste), v(ergleich), r(egel), t(empo), s(tart),
// z(iel), k(noten), q(uiz: the prediction game), l(ektionen).
const TKeyBinding KeyTable[] = {
    {"F1", TKeyAction::Help, TKeyScope::Window, "help"},
    {"F2", TKeyAction::SearchView, TKeyScope::Window, "view"},
    {"F3", TKeyAction::StepFrame, TKeyScope::Window, "step"},
    {"n", TKeyAction::TraceNext, TKeyScope::Window, "trace-next"},
    {"b", TKeyAction::TraceBack, TKeyScope::Window, "trace-back"},
    {"a", TKeyAction::TraceFirst, TKeyScope::Window, "trace-first"},
    {"e", TKeyAction::TraceLast, TKeyScope::Window, "trace-last"},
    {"Escape", TKeyAction::TraceOff, TKeyScope::Window, "trace-off"},
    {"o", TKeyAction::OpenList, TKeyScope::Window, "open-list"},
    {"v", TKeyAction::Compare, TKeyScope::Window, "compare"},
    {"r", TKeyAction::NextRule, TKeyScope::Window, "next-rule"},
    {"q", TKeyAction::Quiz, TKeyScope::Window, "quiz"},
    {"t", TKeyAction::Tempo, TKeyScope::Window, "tempo"},
    {"l", TKeyAction::Lessons, TKeyScope::Window, "lessons"},
    {"F11", TKeyAction::Projector, TKeyScope::Window, "projector"},
    {"s", TKeyAction::CursorStart, TKeyScope::Plate, "cursor-start"},
    {"z", TKeyAction::CursorGoal, TKeyScope::Plate, "cursor-goal"},
    {"k", TKeyAction::CursorNode, TKeyScope::Plate, "cursor-node"},
};
// Counted here because the header declares the array without a length, so sizeof cannot work on it
// elsewhere.
const size_t KeyTableSize = sizeof KeyTable / sizeof KeyTable[0];

const TKeyBinding* FindKey(const std::string& key, TKeyScope scope)
{
    // Window rows match in either scope, plate rows only in theirs: "n" with Plate finds
    // TraceNext, while "s" with Window runs through to nullptr. An empty name matches no row.
    for (const TKeyBinding& b : KeyTable)
        if (key == b.Key && (b.Scope == TKeyScope::Window || scope == TKeyScope::Plate))
            return &b;
    return nullptr;
}

const TKeyBinding* KeyOf(TKeyAction action)
{
    for (const TKeyBinding& b : KeyTable)
        if (b.Action == action)
            return &b;
    return nullptr;
}

std::string KeyHelpText(const TKeyBinding& binding)
{
    return Tx(std::string("key.") + binding.Name);
}

std::string KeyHelpLines()
{
    std::string lines;
    for (const TKeyBinding& b : KeyTable) {
        lines += "  ";
        // The std::string makes this compare characters; two plain char pointers would compare
        // addresses.
        lines += b.Key == std::string("Escape") ? "Esc" : b.Key;
        lines += ": ";
        lines += KeyHelpText(b);
        lines += '\n';
    }
    return lines;
}
