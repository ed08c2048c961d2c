// The plate as the browser's worker reaches it: one plate for the page's
// lifetime, driven through the script runner one line at a time, so that
// every command the page offers is a script line and the session so far is a
// script that replays to the same plate. What the face shows goes out as
// JSON, the picture as R, G, B, A bytes for the page's canvas.
#include "../facsSteer/plate.h"
#include "../facsSteer/keytable.h"
#include "../facsSteer/searchrecord.h"
#include "../facsSteer/searchview.h"
#include "../tools/replay/script.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What plate_run and plate_play_step report.
enum : int { LineRan = 0, LineShowsMessage = 1, LineBad = 2, ScriptEnded = 3 };

// The plate alone; the page shows the view's state on its toggle and the
// pointer's box only while it is on.
using TPageFace = TPlateFace;

// The page's plate with its runner. Lines that print (dump) write into
// printed, which nobody reads; the error box's text lands in message.
struct TPagePlate {
    TPageFace face;
    bool shownViewOn = false; // the view as the picture last handed out had it
    std::ostringstream printed;
    std::ostringstream refused;
    std::string message;
    TScriptRunner runner;

    std::string session;     // every line that acted, in order
    int32_t framesSince = 0; // frames run since the last line of the session
    int lineNumber = 0;      // of the page's own lines, for the runner's reasons

    std::string script;      // a script being played, and where it stands
    size_t scriptAt = 0;
    int scriptLine = 0;

    TPagePlate()
        : runner(face, printed, refused, Options())
    {
    }

    TScriptOptions Options()
    {
        TScriptOptions options;
        options.ShowMessage = [this](const std::string& text) { message = text; };
        return options;
    }
};

TPagePlate& Page()
{
    static TPagePlate page;
    return page;
}

// What the last call that made a text handed out; it lives until the next.
std::string returned;
std::vector<uint8_t> rgba;

std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            out += escape;
        } else {
            out += c;
        }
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

// A scroll bar as the page draws it: its range, its large change, and where
// the plate has it now.
std::string BarJson(const TPlate& plate, TBar bar)
{
    const TBarRange range = TPlate::Range(bar);
    return "{\"min\":" + std::to_string(range.Min) + ",\"max\":" + std::to_string(range.Max) +
           ",\"large\":" + std::to_string(range.LargeChange) +
           ",\"position\":" + std::to_string(plate.BarPosition(bar)) + "}";
}

void KeepFrames(TPagePlate& page)
{
    if (page.framesSince > 0)
        page.session += "idle " + std::to_string(page.framesSince) + "\n";
    page.framesSince = 0;
}

// One line through the runner. It joins the session when it acted: a bad
// line did nothing, and a line that printed is a dump, which changes nothing
// and would only stand before the one dump the saved session ends with.
int RunOne(TPagePlate& page, const std::string& line, int lineNumber)
{
    page.message.clear();
    page.printed.str(std::string());
    page.refused.str(std::string());
    if (!page.runner.RunLine(line, lineNumber)) {
        returned = page.refused.str();
        return LineBad;
    }
    if (page.printed.tellp() == 0) {
        KeepFrames(page);
        page.session += line;
        page.session += '\n';
    }
    returned = page.message;
    return page.message.empty() ? LineRan : LineShowsMessage;
}

// Where the view's trace stands, for the page's trace keys and its table:
// the step shown (-1 without a trace), the search's last step (-1 while the
// view is off: nothing is recorded then), the rule, and the pause.
std::string TraceJson(TPageFace& face)
{
    TSearchView& view = face.View();
    const TPlate& plate = face.Plate();
    const int32_t last = view.On() ? view.Record(plate).Expanded() : -1;
    const int32_t step = view.Tracing() ? view.Step(plate) : -1;
    return ",\"trace\":" + std::to_string(step) + ",\"last\":" + std::to_string(last) + ",\"rule\":\"" +
           SearchRuleName(view.Rule()) + "\",\"paused\":" + (plate.Paused ? "true" : "false");
}

} // namespace

extern "C" {

// Room for length bytes that the page writes before plate_run or plate_play
// reads them; it lives until the next call.
EMSCRIPTEN_KEEPALIVE char* plate_input(int length)
{
    static std::vector<char> input;
    input.resize(size_t(length) + 1);
    return input.data();
}

// Runs one script line of length bytes (a NUL inside is part of it). Returns
// LineRan, LineShowsMessage (the error box's text in plate_text) or LineBad
// (the runner's reason in plate_text).
EMSCRIPTEN_KEEPALIVE int plate_run(const char* line, int length)
{
    TPagePlate& page = Page();
    return RunOne(page, std::string(line, size_t(length)), ++page.lineNumber);
}

// The text the last call left for the page, and its length in bytes.
EMSCRIPTEN_KEEPALIVE const char* plate_text() { return returned.data(); }
EMSCRIPTEN_KEEPALIVE int plate_text_length() { return int(returned.size()); }

// Takes a script of length bytes to play line by line with plate_play_step,
// in place of one that may still be playing.
EMSCRIPTEN_KEEPALIVE void plate_play(const char* script, int length)
{
    TPagePlate& page = Page();
    page.script.assign(script, size_t(length));
    page.scriptAt = 0;
    page.scriptLine = 0;
}

// Runs the next line of the script being played: what plate_run returns, or
// ScriptEnded when no line is left. A bad line ends the script.
EMSCRIPTEN_KEEPALIVE int plate_play_step()
{
    TPagePlate& page = Page();
    if (page.scriptAt >= page.script.size())
        return ScriptEnded;
    size_t end = page.script.find('\n', page.scriptAt);
    if (end == std::string::npos)
        end = page.script.size();
    std::string line = page.script.substr(page.scriptAt, end - page.scriptAt);
    page.scriptAt = end + 1;
    if (page.scriptLine == 0)
        DropByteOrderMark(line);
    const int result = RunOne(page, line, ++page.scriptLine);
    if (result == LineBad)
        page.scriptAt = page.script.size();
    return result;
}

// The session so far as a script that ends with a dump line, in plate_text.
EMSCRIPTEN_KEEPALIVE void plate_session()
{
    TPagePlate& page = Page();
    returned = page.session;
    if (page.framesSince > 0)
        returned += "idle " + std::to_string(page.framesSince) + "\n";
    returned += "dump\n";
}

// 1 when the picture was drawn on since plate_picture last took it.
// Switching the search view changes the picture without a frame.
EMSCRIPTEN_KEEPALIVE int plate_picture_changed()
{
    const TPagePlate& page = Page();
    const TPlate& plate = page.face.Plate();
    const bool viewSwitched = plate.Picture && page.face.View().On() != page.shownViewOn;
    // A command while paused changes the search the view shows, not the picture.
    const bool viewStale = plate.Picture && page.face.View().Stale(plate);
    return plate.PictureChanged || viewSwitched || viewStale ? 1 : 0;
}

// The plate as the script runner's dump prints it, for the browser test.
EMSCRIPTEN_KEEPALIVE void plate_dump()
{
    TScriptFace& face = Page().face;
    returned = DumpPlate(face.Plate(), face.Shown());
}

// One turn of the idle handler, kept in the session as a frame; 1 when the
// plate sleeps until the next input.
EMSCRIPTEN_KEEPALIVE int plate_idle()
{
    TPagePlate& page = Page();
    const bool sleeping = page.face.Plate().Paused;
    page.face.IdleTurn();
    ++page.framesSince;
    return sleeping ? 1 : 0;
}

// What the face shows, and the count box's text, as JSON in plate_text.
EMSCRIPTEN_KEEPALIVE void plate_face()
{
    const TPageFace& face = Page().face;
    const TPlateShown shown = face.Shown();
    returned = "{\"count\":\"" + Escaped(shown.Count) + "\",\"radius\":\"" + Escaped(shown.Radius) +
               "\",\"attach\":\"" + Escaped(shown.Attach) + "\",\"repel\":\"" + Escaped(shown.Repel) +
               "\",\"status\":\"" + Escaped(shown.Status) + "\",\"statusColor\":\"" + CssColor(shown.StatusColor) +
               "\",\"background\":\"" + CssColor(shown.Background) + "\",\"text\":\"" + Escaped(face.CountText()) +
               "\",\"nodes\":" + std::to_string(face.Plate().Nodes.Count()) +
               ",\"found\":" + (face.Plate().PathFound ? "true" : "false") +
               ",\"view\":" + (face.View().On() ? "true" : "false") + TraceJson(Page().face) +
               ",\"bars\":{\"radius\":" + BarJson(face.Plate(), TBar::Radius) +
               ",\"attach\":" + BarJson(face.Plate(), TBar::Attach) +
               ",\"repel\":" + BarJson(face.Plate(), TBar::Repel) + "}}";
}

EMSCRIPTEN_KEEPALIVE int plate_picture_width() { return TPlate::ImageWidth; }
EMSCRIPTEN_KEEPALIVE int plate_picture_height() { return TPlate::ImageHeight; }

// The picture the image shows, as R, G, B, A bytes row after row, or null
// before anything was drawn. The bitmap holds 0xFFRRGGBB words.
EMSCRIPTEN_KEEPALIVE const uint8_t* plate_picture()
{
    TPagePlate& page = Page();
    TPlate& plate = page.face.Plate();
    const TBitmap* picture = page.face.ShownPicture();
    if (!picture)
        return nullptr;
    page.shownViewOn = page.face.View().On();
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

// What the search view tells about the node under the image pixel (x, y),
// in plate_text: empty while the view is off or no node lies there.
EMSCRIPTEN_KEEPALIVE void plate_search_info(int x, int y)
{
    TPagePlate& page = Page();
    returned = page.face.View().InfoAt(page.face.Plate(), x, y);
}

// The open list at the view's step as JSON rows in plate_text, at most
// maxRows of them from the entry taken next on, with the list's length.
EMSCRIPTEN_KEEPALIVE void plate_open_table(int maxRows)
{
    TPageFace& face = Page().face;
    const TSearchRecord& record = face.View().Record(face.Plate());
    const int32_t step = face.View().Step(face.Plate());
    returned = "{\"count\":" + std::to_string(record.OpenCountAt(step)) + ",\"ran\":" +
               (record.Ran() ? "true" : "false") + ",\"step\":" + std::to_string(step) +
               ",\"last\":" + std::to_string(record.Expanded()) + ",\"rows\":[";
    const std::vector<TOpenRow> rows = OpenTable(record, step, 0, maxRows);
    for (size_t i = 0; i < rows.size(); ++i) {
        const TOpenRow& r = rows[i];
        returned += (i ? ",[" : "[") + std::to_string(r.Place) + "," + std::to_string(r.Node) + "," +
                    std::to_string(r.Score.G) + "," + std::to_string(r.Score.H) + "," + std::to_string(r.Score.F) +
                    "," + std::to_string(r.Score.Parent) + "," + (r.Next ? "1" : "0") + "," +
                    (r.TiesNext ? "1" : "0") + "]";
    }
    returned += "]}";
}

// The three rules on the plate as it stands, as JSON in plate_text: per rule
// its caption, the nodes expanded, found, the path's edges and length; and
// the comparison's sentence.
EMSCRIPTEN_KEEPALIVE void plate_compare()
{
    const TPlate& plate = Page().face.Plate();
    static TSearchRecord records[SearchRuleCount];
    returned = "{\"rules\":[";
    for (int32_t r = 0; r < SearchRuleCount; ++r) {
        if (records[r].Rule() != TSearchRule(r) || !records[r].Holds(plate))
            records[r].Record(plate, TSearchRule(r));
        const TRuleFigures f = RuleFigures(records[r]);
        returned += std::string(r ? "," : "") + "{\"name\":\"" + SearchRuleName(f.Rule) + "\",\"caption\":\"" +
                    Escaped(SearchRuleCaption(f.Rule)) + "\",\"expanded\":" + std::to_string(f.Expanded) +
                    ",\"found\":" + (f.Found ? "true" : "false") + ",\"edges\":" + std::to_string(f.Edges) +
                    ",\"length\":" + std::to_string(f.Length) + "}";
    }
    returned += "],\"note\":\"" + Escaped(CompareNote(records, SearchRuleCount)) + "\"}";
}

// The short help of the keys, the mouse and the view's marks, in plate_text.
EMSCRIPTEN_KEEPALIVE void plate_help() { returned = SearchViewHelp(); }

// The key table in plate_text, a binding a line: key, action name, scope
// ("window" or "plate"), separated by tabs.
EMSCRIPTEN_KEEPALIVE void plate_keys()
{
    returned.clear();
    for (size_t i = 0; i < KeyTableSize; ++i) {
        const TKeyBinding& b = KeyTable[i];
        returned += std::string(b.Key) + '\t' + b.Name + '\t' + (b.Scope == TKeyScope::Plate ? "plate" : "window") + '\n';
    }
}

} // extern "C"
