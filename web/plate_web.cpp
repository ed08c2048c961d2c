// The plate as the browser's worker reaches it: one plate for the page's
// lifetime, a plain C function per command, what the face shows as JSON, and
// the picture as R, G, B, A bytes for the page's canvas.
#include "../facsSteer/plate.h"
#include "../platform/rtl.h"
#include "../tools/replay/script.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace {

TPlate& Plate()
{
    static TPlate plate;
    return plate;
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string CssColor(TColor color)
{
    static const char digits[] = "0123456789abcdef";
    std::string css = "#";
    for (int shift = 20; shift >= 0; shift -= 4)
        css += digits[(color >> shift) & 0xF];
    return css;
}

// The strings handed to JavaScript live until the next call that makes one.
std::string returned;
std::vector<uint8_t> rgba;

} // namespace

extern "C" {

// The message the error box shows when the count is refused, or "" when the command ran.
EMSCRIPTEN_KEEPALIVE const char* plate_create(const char* countText)
{
    returned.clear();
    try {
        Plate().CreateNodes(countText);
    } catch (const std::exception& error) {
        returned = ShownErrorText(error.what());
    }
    return returned.c_str();
}

EMSCRIPTEN_KEEPALIVE void plate_delete() { Plate().DeleteNodes(); }
EMSCRIPTEN_KEEPALIVE void plate_pause() { Plate().TogglePause(); }
EMSCRIPTEN_KEEPALIVE void plate_toggle() { Plate().ToggleMouseSign(); }
EMSCRIPTEN_KEEPALIVE void plate_move(int x, int y) { Plate().MouseMove(x, y); }

// button: 0 left, 1 right, 2 middle.
EMSCRIPTEN_KEEPALIVE void plate_up(int button, int x, int y)
{
    const TMouseButton buttons[] = {TMouseButton::mbLeft, TMouseButton::mbRight, TMouseButton::mbMiddle};
    if (button >= 0 && button < 3)
        Plate().MouseUp(buttons[button], x, y);
}

// bar: 0 the mouse radius, 1 the attach distance, 2 the repel distance. 1 when the position changed.
EMSCRIPTEN_KEEPALIVE int plate_bar(int bar, int position)
{
    const TBar bars[] = {TBar::Radius, TBar::Attach, TBar::Repel};
    if (bar < 0 || bar >= 3)
        return 0;
    return Plate().MoveBar(bars[bar], position) ? 1 : 0;
}

// 1 when the picture was drawn on since plate_picture last took it.
EMSCRIPTEN_KEEPALIVE int plate_picture_changed() { return Plate().PictureChanged ? 1 : 0; }

// The plate as the script runner's dump prints it, for the browser test.
EMSCRIPTEN_KEEPALIVE const char* plate_dump()
{
    returned = DumpPlate(Plate(), Plate().Shown);
    return returned.c_str();
}

// One turn of the idle handler; 1 when the plate sleeps until the next input.
EMSCRIPTEN_KEEPALIVE int plate_idle() { return Plate().Idle() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE const char* plate_face()
{
    const TPlateShown& face = Plate().Shown;
    returned = "{\"count\":\"" + Escaped(face.Count) + "\",\"radius\":\"" + Escaped(face.Radius) +
               "\",\"attach\":\"" + Escaped(face.Attach) + "\",\"repel\":\"" + Escaped(face.Repel) +
               "\",\"status\":\"" + Escaped(face.Status) + "\",\"statusColor\":\"" + CssColor(face.StatusColor) +
               "\",\"background\":\"" + CssColor(face.Background) + "\"}";
    return returned.c_str();
}

EMSCRIPTEN_KEEPALIVE int plate_picture_width() { return TPlate::ImageWidth; }
EMSCRIPTEN_KEEPALIVE int plate_picture_height() { return TPlate::ImageHeight; }

// The picture the image shows, as R, G, B, A bytes row after row, or null
// before anything was drawn. The bitmap holds 0xFFRRGGBB words.
EMSCRIPTEN_KEEPALIVE const uint8_t* plate_picture()
{
    TPlate& plate = Plate();
    const TBitmap* picture = plate.Picture.get();
    if (!picture)
        return nullptr;
    plate.PictureChanged = false;
    const size_t count = size_t(picture->Width()) * size_t(picture->Height());
    rgba.resize(count * 4);
    const uint32_t* words = picture->Bits();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        rgba[4 * i] = uint8_t(w >> 16);
        rgba[4 * i + 1] = uint8_t(w >> 8);
        rgba[4 * i + 2] = uint8_t(w);
        rgba[4 * i + 3] = 0xFF;
    }
    return rgba.data();
}

} // extern "C"
