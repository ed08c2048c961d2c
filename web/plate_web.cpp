// The plate as the browser's worker reaches it: one plate for the page's
// lifetime, driven through the script runner one line at a time, so that
// every command the page offers is a script line and the session so far is a
// script that replays to the same plate. What the face shows goes out as
// JSON, the picture as R, G, B, A bytes for the page's canvas.
#include "../facsSteer/plate.h"
#include "../facsSteer/keytable.h"
#include "../facsSteer/platecursor.h"
#include "../facsSteer/searchrecord.h"
#include "../facsSteer/searchview.h"
#include "../platform/framepacer.h"
#include "../platform/texts.h"
#include "../tools/replay/lineecho.h"
#include "../tools/replay/script.h"
#include "protocol.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The plate alone; the page shows the view's state on its toggle and the
// pointer's box only while it is on.
struct TPageFace : TPlateFace {
    TFramePacer pacer; // the worker's free frames follow the tempo a line chose
    void SetTempo(int32_t perSecond) override { pacer.SetTempo(perSecond); }
};

// The page's plate with its runner. Lines that print (dump) write into
// printed, which nobody reads; the error box's text lands in message.
struct TPagePlate {
    TPageFace face;
    TPlateCursor cursor;      // the keyboard's, shown while the page's plate has the focus
    bool cursorMoved = false; // since the picture was last handed out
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
    int scriptLines = 0;     // its count of lines
    std::string repeatWord;  // a repeated line (idle K, step K) played a turn at a time
    int32_t repeatLeft = 0;  // its turns still to run
    int32_t repeatDone = 0;  // and those run, kept in the session as one line when it ends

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

// The page's plate; a played script replaces it with a fresh one.
std::unique_ptr<TPagePlate> thePage;

TPagePlate& Page()
{
    if (!thePage)
        thePage = std::make_unique<TPagePlate>();
    return *thePage;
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

// What the search view's line of figures says, for the plate's text
// alternative: the path's edges and length, and with the view on the nodes
// expanded and waiting in the search it shows.
std::string FiguresJson(TPageFace& face)
{
    const TPlate& plate = face.Plate();
    const bool found = plate.PathFound && plate.StartNode && plate.GoalNode && plate.Nodes.Count() >= 2;
    int32_t expanded = 0, open = 0;
    if (face.View().On()) {
        const TSearchRecord& record = face.View().Record(plate);
        const int32_t step = face.View().StepOf(record);
        expanded = step;
        open = record.OpenCountAt(step);
    }
    return ",\"edges\":" + std::to_string(found ? plate.PathList.Count() : 0) +
           ",\"length\":" + std::to_string(found ? plate.GoalNode->G : 0) +
           ",\"expanded\":" + std::to_string(expanded) + ",\"open\":" + std::to_string(open);
}

void KeepFrames(TPagePlate& page)
{
    if (page.framesSince > 0)
        page.session += "idle " + std::to_string(page.framesSince) + "\n";
    page.framesSince = 0;
}

// A guess prints its line and acts: the game's score and K go on.
bool IsGuess(const std::string& line)
{
    const size_t at = line.find_first_not_of(' ');
    return at != std::string::npos && line.compare(at, 6, "guess ") == 0;
}

// One line through the runner. It joins the session when it acted: a bad
// line did nothing, and a line that printed is a dump or a search, which
// change nothing and would only stand before the one dump the saved session
// ends with; but a guess, which prints, counts.
int RunOne(TPagePlate& page, const std::string& line, int lineNumber)
{
    page.message.clear();
    page.printed.str(std::string());
    page.refused.str(std::string());
    if (!page.runner.RunLine(line, lineNumber)) {
        returned = page.refused.str();
        return LineBad;
    }
    if (page.printed.tellp() == 0 || IsGuess(line)) {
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

// The prediction game as the page shows it: on or off, what it says, the score.
std::string QuizJson(const TPageFace& face)
{
    const TQuiz& quiz = face.Quiz();
    return ",\"quiz\":{\"on\":" + std::string(quiz.On() ? "true" : "false") + ",\"said\":\"" +
           Escaped(quiz.Said()) + "\",\"score\":\"" + Escaped(quiz.Score()) + "\"}";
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
// in place of one that may still be playing. It plays from the program's
// start, as every runner plays a script: on a fresh plate, the random
// source as at start, and a session that begins with it.
EMSCRIPTEN_KEEPALIVE void plate_play(const char* script, int length)
{
    thePage = std::make_unique<TPagePlate>();
    TPagePlate& page = Page();
    page.script.assign(script, size_t(length));
    page.scriptLines = 0;
    for (size_t at = 0; at < page.script.size(); at = page.script.find('\n', at) + 1) {
        ++page.scriptLines;
        if (page.script.find('\n', at) == std::string::npos)
            break;
    }
}

// The line of the played script that runs now (or ran last), and its count
// of lines.
EMSCRIPTEN_KEEPALIVE int plate_play_line() { return Page().scriptLine; }
EMSCRIPTEN_KEEPALIVE int plate_play_lines() { return Page().scriptLines; }

namespace {

// A repeated line that ends, or is stopped, joins the session with the turns it ran.
void EndRepeat(TPagePlate& page)
{
    if (page.repeatDone > 0) {
        KeepFrames(page);
        page.session += page.repeatWord + " " + std::to_string(page.repeatDone) + "\n";
    }
    page.repeatLeft = page.repeatDone = 0;
}

// One turn of the repeated line, through the runner as "WORD 1".
int RepeatTurn(TPagePlate& page)
{
    page.message.clear();
    page.printed.str(std::string());
    page.refused.str(std::string());
    const bool ran = page.runner.RunLine(page.repeatWord + " 1", page.scriptLine);
    --page.repeatLeft;
    ++page.repeatDone;
    if (page.repeatLeft == 0)
        EndRepeat(page);
    returned = ran ? page.message : page.refused.str();
    return !ran ? LineBad : page.message.empty() ? LineRan : LineShowsMessage;
}

} // namespace

// Runs the next line of the script being played, or one turn of an idle or
// step line with a count (so that the page stays responsive and can stop
// it): what plate_run returns, or LineScriptEnded when no line is left. A bad
// line, and one longer than any runner reads, end the script.
EMSCRIPTEN_KEEPALIVE int plate_play_step()
{
    TPagePlate& page = Page();
    if (page.repeatLeft > 0)
        return RepeatTurn(page);
    if (page.scriptAt >= page.script.size())
        return LineScriptEnded;
    size_t end = page.script.find('\n', page.scriptAt);
    if (end == std::string::npos)
        end = page.script.size();
    ++page.scriptLine;
    if (end - page.scriptAt > MaxScriptLineBytes) {
        const std::string_view start = std::string_view(page.script).substr(page.scriptAt, 256);
        returned = "line " + std::to_string(page.scriptLine) + ": " + OverlongLineReason(start) + "\n";
        page.scriptAt = page.script.size();
        return LineBad;
    }
    std::string line = page.script.substr(page.scriptAt, end - page.scriptAt);
    page.scriptAt = end + 1;
    if (page.scriptLine == 1)
        DropByteOrderMark(line);
    int32_t count = 0;
    if (RepeatedLine(line, page.repeatWord, count) && count > 1) {
        page.repeatLeft = count;
        return RepeatTurn(page);
    }
    const int result = RunOne(page, line, page.scriptLine);
    if (result == LineBad)
        page.scriptAt = page.script.size();
    return result;
}

// Stops the script being played where it stands: the plate stays as the
// lines run so far left it.
EMSCRIPTEN_KEEPALIVE void plate_play_stop()
{
    TPagePlate& page = Page();
    EndRepeat(page);
    page.scriptAt = page.script.size();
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

// 1 when the picture is to be taken again since plate_picture last took it:
// as the window asks (TSearchView::PictureDue), or the keyboard's cursor moved.
EMSCRIPTEN_KEEPALIVE int plate_picture_changed()
{
    const TPagePlate& page = Page();
    const TPlate& plate = page.face.Plate();
    return page.face.View().PictureDue(plate) || (plate.Picture && page.cursorMoved) ? 1 : 0;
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
    TPageFace& face = Page().face;
    const TPlateShown shown = face.Shown();
    returned = "{\"count\":\"" + Escaped(shown.Count) + "\",\"radius\":\"" + Escaped(shown.Radius) +
               "\",\"attach\":\"" + Escaped(shown.Attach) + "\",\"repel\":\"" + Escaped(shown.Repel) +
               "\",\"status\":\"" + Escaped(shown.Status) + "\",\"statusColor\":\"" + CssColor(shown.StatusColor) +
               "\",\"background\":\"" + CssColor(shown.Background) + "\",\"text\":\"" + Escaped(face.CountText()) +
               "\",\"nodes\":" + std::to_string(face.Plate().Nodes.Count()) +
               ",\"found\":" + (face.Plate().PathFound ? "true" : "false") +
               ",\"view\":" + (face.View().On() ? "true" : "false") + TraceJson(face) +
               ",\"tempo\":" + std::to_string(face.pacer.Tempo()) + FiguresJson(face) + QuizJson(face) +
               ",\"language\":\"" + Escaped(Language()) + "\"" +
               ",\"bars\":{\"radius\":" + BarJson(face.Plate(), TBar::Radius) +
               ",\"attach\":" + BarJson(face.Plate(), TBar::Attach) +
               ",\"repel\":" + BarJson(face.Plate(), TBar::Repel) + "}}";
}

// The worker's free frames at the tempo chosen: milliseconds from now until
// the next is due (0: run it now), and that one ran at now.
EMSCRIPTEN_KEEPALIVE double plate_frame_wait(double now) { return Page().face.pacer.Wait(now); }
EMSCRIPTEN_KEEPALIVE void plate_frame_ran(double now) { Page().face.pacer.Ran(now); }

EMSCRIPTEN_KEEPALIVE int plate_picture_width() { return TPlate::ImageWidth; }
EMSCRIPTEN_KEEPALIVE int plate_picture_height() { return TPlate::ImageHeight; }

// The picture the image shows, as R, G, B, A bytes row after row, or null
// before anything was drawn. The bitmap holds 0xFFRRGGBB words.
EMSCRIPTEN_KEEPALIVE const uint8_t* plate_picture()
{
    TPagePlate& page = Page();
    TPlate& plate = page.face.Plate();
    const TBitmap* picture = page.cursor.Over(plate, page.face.ShownPicture());
    if (!picture)
        return nullptr;
    page.cursorMoved = false;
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
    const std::vector<TOpenRow> rows = OpenTable(record, step, 0, maxRows, !face.View().Question().empty());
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

// The keyboard's cursor: shown (1) or hidden (0) as the plate takes or loses
// the focus, moved by an arrow (0 left, 1 right, 2 up, 3 down). Each leaves
// in plate_text what a screen reader says of its node.
EMSCRIPTEN_KEEPALIVE void plate_cursor(int shown, int direction)
{
    TPagePlate& page = Page();
    const TPlate& plate = page.face.Plate();
    page.cursor.SetShown(shown != 0);
    if (direction >= 0 && direction <= 3)
        page.cursor.Move(plate, TCursorDirection(direction));
    page.cursorMoved = true;
    returned = page.cursor.Announcement(plate, page.face.View());
}

// Where a key picks at the cursor, as "X Y" for an `up` line, in plate_text;
// empty on an empty plate.
EMSCRIPTEN_KEEPALIVE void plate_cursor_at()
{
    int32_t x = 0, y = 0;
    const TPagePlate& page = Page();
    returned = page.cursor.At(page.face.Plate(), x, y) ? std::to_string(x) + " " + std::to_string(y) : std::string();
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
