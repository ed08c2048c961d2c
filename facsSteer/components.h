// The designed window, component by component, as facsSteer/window.tsv
// describes it: the window is built from WindowComponents, the plate takes
// its image's place and its scroll bars' ranges from it, and the page's
// markup is made from the same file. No Qt here: the plate and the page's
// worker read it too.
#pragma once

#include "../platform/canvas.h"

#include <cstdint>
#include <string_view>

enum class TComponentKind { Window, Label, ScrollBar, Button, GroupBox, Image, Edit, Events };

// The three scroll bars of the window and what a bar's row gives of it.
enum class TBar { Radius, Attach, Repel };
struct TBarRange {
    int32_t Min, Max, Position, LargeChange;
};

struct TComponent {
    const char* Name;                 // the designer's name
    TComponentKind Kind;
    int32_t Parent;                   // its parent's row in WindowComponents; -1 for the window and the idle component
    int32_t Left, Top, Width, Height; // pixels in the parent's client area; a label's size is its designed text's
    const char* Caption;              // a key of the catalogues, or "" for none
    const char* Text;                 // a fixed text at start, or ""
    TColor Colour;                    // of the text; NoColour: the style's own
    int32_t FontPixels;               // character height; 0: the parent's font
    int32_t Tab;                      // place in the tab order within the parent; -1: none
    TBar Bar;                         // a scroll bar's: the plate's value it sets
    TBarRange Range;                  // a scroll bar's: range, start and large change
};

inline constexpr TColor NoColour = 0xFFFFFFFFu;

#include "windowtable.inc" // WindowComponents and WindowFontFamilies, made by the build

// The row of the component called name; the first row is the window's.
constexpr const TComponent& WindowComponent(std::string_view name)
{
    for (const TComponent& component : WindowComponents)
        if (name == component.Name)
            return component;
    throw "no such component"; // in a constant expression: does not compile
}

// The designed range, start and large change of a scroll bar.
constexpr TBarRange BarRange(TBar bar)
{
    for (const TComponent& component : WindowComponents)
        if (component.Kind == TComponentKind::ScrollBar && component.Bar == bar)
            return component.Range;
    throw "no such scroll bar";
}
