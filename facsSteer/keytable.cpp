#include "keytable.h"

// Letters are German mnemonics: n(ächster Schritt), b (zurück, back),
// a(nfang), e(nde), o(ffene Liste), v(ergleich), r(egel), t(empo), s(tart),
// z(iel), k(noten), q(uiz: the prediction game), l(ektionen).
const TKeyBinding KeyTable[] = {
    {"F1", TKeyAction::Help, TKeyScope::Window, "help", "diese Hilfe"},
    {"F2", TKeyAction::SearchView, TKeyScope::Window, "view", "Suchansicht ein / aus"},
    {"F3", TKeyAction::StepFrame, TKeyScope::Window, "step", "genau ein Bild weiter, auch in der Pause"},
    {"n", TKeyAction::TraceNext, TKeyScope::Window, "trace-next", "Suche Schritt für Schritt: eine Expansion weiter"},
    {"b", TKeyAction::TraceBack, TKeyScope::Window, "trace-back", "Suche Schritt für Schritt: eine Expansion zurück"},
    {"a", TKeyAction::TraceFirst, TKeyScope::Window, "trace-first", "Suche Schritt für Schritt: an den Anfang"},
    {"e", TKeyAction::TraceLast, TKeyScope::Window, "trace-last", "Suche Schritt für Schritt: ans Ende"},
    {"Escape", TKeyAction::TraceOff, TKeyScope::Window, "trace-off", "Schritt für Schritt beenden"},
    {"o", TKeyAction::OpenList, TKeyScope::Window, "open-list", "die offene Liste als Tabelle"},
    {"v", TKeyAction::Compare, TKeyScope::Window, "compare", "A*, Dijkstra und gierige Suche im Vergleich"},
    {"r", TKeyAction::NextRule, TKeyScope::Window, "next-rule", "Regel der Schritte: A*, Dijkstra, gierig"},
    {"q", TKeyAction::Quiz, TKeyScope::Window, "quiz", "Vorhersage: welchen Knoten expandiert die Suche als nächsten?\n"
     "     ein Klick auf das Bild rät, q beendet das Spiel"},
    {"t", TKeyAction::Tempo, TKeyScope::Window, "tempo", "Tempo: so schnell es geht, 60, 25, 10, 2 Bilder pro Sekunde;\n"
     "     langsam sieht man jedes Anlagern, Wegschieben und jeden neuen Pfad"},
    {"l", TKeyAction::Lessons, TKeyScope::Window, "lessons", "Lektionen: fertige Beispiele zum Abspielen"},
    {"F11", TKeyAction::Projector, TKeyScope::Window, "projector", "Beamer: das Bild groß, den ganzen Schirm füllend"},
    {"s", TKeyAction::CursorStart, TKeyScope::Plate, "cursor-start", "(Bild mit Fokus, Pfeile wählen den Knoten) Startknoten"},
    {"z", TKeyAction::CursorGoal, TKeyScope::Plate, "cursor-goal", "(Bild mit Fokus) Zielknoten"},
    {"k", TKeyAction::CursorNode, TKeyScope::Plate, "cursor-node", "(Bild mit Fokus) ein neuer Knoten am Zeiger der Tastatur"},
};
const size_t KeyTableSize = sizeof KeyTable / sizeof KeyTable[0];

const TKeyBinding* FindKey(const std::string& key, TKeyScope scope)
{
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

std::string KeyHelpLines()
{
    std::string lines;
    for (const TKeyBinding& b : KeyTable) {
        lines += "  ";
        lines += b.Key == std::string("Escape") ? "Esc" : b.Key;
        lines += ": ";
        lines += b.Help;
        lines += '\n';
    }
    return lines;
}
