// Argument types of the mouse events, in the order the handlers receive them.
// No Qt: the plate takes the button too.
#pragma once

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Modifier keys held during a mouse event (Qt::KeyboardModifiers bits). No
// handler of the plate reads them.
using TShiftState = unsigned;
