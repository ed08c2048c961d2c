#include "script.h"

#include "../../platform/framepacer.h"
#include "../../platform/rtl.h"
#include "lineecho.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// ---- Dump ------------------------------------------------------------------

#ifndef __cpp_lib_to_chars
// std::to_chars(double) for a standard library that lacks it (the one that
// the WebAssembly build uses): the fewest significant digits that read back
// as v, the closest such, then the plain or the exponent form, whichever is
// shorter, the plain one on a tie. printf rounds correctly, so its P-digit
// form is the closest of P digits, and round-trips if any does.
std::string ShortestReal(double v)
{
    char buf[40];
    int digits = 1;
    for (; digits < 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
        if (std::strtod(buf, nullptr) == v)
            break;
    }
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
    const std::string text = buf;
    const size_t e = text.find('e');
    const bool negative = text[0] == '-';
    std::string mantissa;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.')
            mantissa += text[i];
    const int exponent = std::atoi(text.c_str() + e + 1);
    const std::string sign = negative ? "-" : "";

    // Exponent form: d[.ddd]e+XX, at least two exponent digits.
    std::string scientific = sign + mantissa.substr(0, 1);
    if (mantissa.size() > 1)
        scientific += "." + mantissa.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    scientific += tail;

    // Plain form: the same digits with the point moved; a whole number shows
    // all its digits exactly, as to_chars does, not zeros after the shortest.
    const int count = int(mantissa.size());
    std::string plain = sign;
    if (exponent >= count - 1) {
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", v);
        plain = whole;
    } else if (exponent >= 0) {
        plain += mantissa.substr(0, size_t(exponent + 1)) + "." + mantissa.substr(size_t(exponent + 1));
    } else {
        plain += "0." + std::string(size_t(-exponent - 1), '0') + mantissa;
    }
    return plain.size() <= scientific.size() ? plain : scientific;
}
#endif

// Shortest text that reads back as the same double; either zero prints as 0.
void AppendReal(std::string& s, double v)
{
    if (v == 0.0) {
        s += '0';
        return;
    }
#ifdef __cpp_lib_to_chars
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, result.ptr);
#else
    s += ShortestReal(v);
#endif
}

void AppendInt(std::string& s, int64_t v)
{
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, result.ptr);
}

// Position of a node in Nodes, or -1 for none or a node no longer there.
class TPositions {
public:
    explicit TPositions(const TNodeList& nodes)
    {
        for (int32_t i = 0; i < nodes.Count(); ++i)
            index_.emplace(nodes[i], i);
    }
    int32_t Of(const TBaseShape* node) const
    {
        const auto it = index_.find(node);
        return it == index_.end() ? -1 : it->second;
    }
    void Append(std::string& s, const TBaseShape* node) const
    {
        const int32_t i = Of(node);
        if (i < 0)
            s += '-';
        else
            AppendInt(s, i);
    }

private:
    std::unordered_map<const TBaseShape*, int32_t> index_;
};

std::string ColorName(TColor c)
{
    switch (c) {
    case clBlack: return "black";
    case clRed: return "red";
    case clGreen: return "green";
    default: {
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%06X", unsigned(c));
        return buf;
    }
    }
}

void AppendCaption(std::string& s, const char* key, const std::string& caption)
{
    s += ' ';
    s += key;
    s += "=\"";
    s += caption;
    s += '"';
}

void AppendNode(std::string& s, int32_t i, const TBaseShape& n, const TPositions& positions)
{
    s += "node ";
    AppendInt(s, i);
    s += " x=";
    AppendInt(s, n.X);
    s += " y=";
    AppendInt(s, n.Y);
    s += " vx=";
    AppendReal(s, n.VX);
    s += " vy=";
    AppendReal(s, n.VY);
    s += " kind=";
    AppendInt(s, n.Kind);
    s += " attach=";
    AppendInt(s, n.AttachDist);
    s += " repel=";
    AppendInt(s, n.RepelDist);
    s += " nearest=";
    AppendReal(s, n.NearestDist);
    s += '@';
    AppendInt(s, n.NearestIndex);
    s += " f=";
    AppendInt(s, n.F);
    s += " g=";
    AppendInt(s, n.G);
    s += " h=";
    AppendInt(s, n.H);
    s += " closed=";
    s += n.Closed ? '1' : '0';
    s += " parent=";
    positions.Append(s, n.Parent);
    s += " nb=";
    for (size_t k = 0; k < n.Neighbors.size(); ++k) {
        if (k > 0)
            s += ',';
        AppendInt(s, n.Neighbors[k]);
    }
    s += '\n';
}

// ---- Script lines ----------------------------------------------------------

std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A decimal 32-bit signed integer with an optional sign, nothing else.
int32_t ParseNumber(std::string_view word)
{
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    if (i == word.size())
        throw TBadLine{"not a number"};
    int64_t value = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9')
            throw TBadLine{"not a number"};
        value = value * 10 + (word[i] - '0');
        if (value > int64_t(INT32_MAX) + 1)
            throw TBadLine{"number out of range"};
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        throw TBadLine{"number out of range"};
    return int32_t(value);
}

void ExpectWords(const std::vector<std::string_view>& words, size_t min, size_t max)
{
    if (words.size() < min)
        throw TBadLine{"missing number"};
    if (words.size() > max)
        throw TBadLine{"too many words"};
}

TMouseButton ParseButton(std::string_view word)
{
    if (word == "left")
        return TMouseButton::mbLeft;
    if (word == "right")
        return TMouseButton::mbRight;
    if (word == "middle")
        return TMouseButton::mbMiddle;
    throw TBadLine{"unknown button"};
}

TBar ParseBar(std::string_view word)
{
    return word == "radius" ? TBar::Radius : word == "attach" ? TBar::Attach : TBar::Repel;
}

} // namespace

// ---- Dump and profile ------------------------------------------------------

std::string DumpPlate(const TPlate& plate, const TPlateShown& shown)
{
    const TPositions positions(plate.Nodes);
    std::string s;
    s.reserve(128 + size_t(plate.Nodes.Count()) * 160);

    s += "plate nodes=";
    AppendInt(s, plate.Nodes.Count());
    s += " paused=";
    s += plate.Paused ? '1' : '0';
    s += " background=";
    s += ColorName(shown.Background);
    s += " start=";
    positions.Append(s, plate.StartNode);
    s += " goal=";
    positions.Append(s, plate.GoalNode);
    s += " found=";
    s += plate.PathFound ? '1' : '0';
    s += " mouse=";
    AppendInt(s, plate.MouseX);
    s += ',';
    AppendInt(s, plate.MouseY);
    s += " radius=";
    AppendInt(s, plate.MouseRadius);
    s += " sign=";
    AppendInt(s, plate.MouseSign);
    s += '\n';

    s += "labels";
    AppendCaption(s, "count", shown.Count);
    AppendCaption(s, "radius", shown.Radius);
    AppendCaption(s, "attach", shown.Attach);
    AppendCaption(s, "repel", shown.Repel);
    AppendCaption(s, "status", shown.Status);
    s += " status_color=";
    s += ColorName(shown.StatusColor);
    s += '\n';

    // Goal first; entries that have left Nodes are left out.
    s += "path";
    bool first = true;
    for (const TBaseShape* node : plate.PathList) {
        const int32_t i = positions.Of(node);
        if (i < 0)
            continue;
        s += first ? ' ' : ',';
        first = false;
        AppendInt(s, i);
    }
    s += '\n';

    for (int32_t i = 0; i < plate.Nodes.Count(); ++i)
        AppendNode(s, i, *plate.Nodes[i], positions);
    s += "end\n";
    return s;
}

std::string ProfileLine(const TFrameProfile& p)
{
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "profile frames=%lld rebuild_ms=%.3f move_ms=%.3f search_ms=%.3f draw_ms=%.3f present_ms=%.3f "
                  "total_ms=%.3f",
                  static_cast<long long>(p.Frames), p.RebuildMs, p.MoveMs, p.SearchMs, p.DrawMs, p.PresentMs,
                  p.TotalMs);
    return buf;
}


// ---- The plate alone as a face -----------------------------------------------

namespace {

// The count box holds at most this many UTF-16 code units, as the window's
// edit box does; a longer text is cut there.
constexpr size_t CountBoxMaxLength = 32767;

// The text as the count box keeps it: bytes that are no UTF-8 become U+FFFD
// one by one, and the text is cut after CountBoxMaxLength code units. A cut
// through a character of two code units keeps its first half alone, which
// reads back out of the box as '?'.
std::string AsCountBoxText(const std::string& text)
{
    static const char Replacement[] = "\xEF\xBF\xBD";
    std::string kept;
    kept.reserve(text.size());
    size_t units = 0;
    size_t i = 0;
    while (i < text.size() && units < CountBoxMaxLength) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        uint32_t code = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are no UTF-8 either.
        static const uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= Least[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            kept += Replacement;
            ++units;
            ++i;
            continue;
        }
        const size_t codeUnits = code >= 0x10000 ? 2 : 1;
        if (units + codeUnits > CountBoxMaxLength) {
            kept += '?';
            break;
        }
        kept.append(text, i, length);
        units += codeUnits;
        i += length;
    }
    return kept;
}

} // namespace

TPlateFace::TPlateFace()
    : countText_(TPlate::CountText)
{
    RandomState = 0; // a fresh program draws from the start
    SetLanguage("de"); // ... and speaks German
    plate_.Relabel();
}

bool TPlateFace::SetLanguage(const std::string& code)
{
    if (!::SetLanguage(code))
        return false;
    plate_.Relabel();
    return true;
}

void TPlateFace::TypeCount(const std::string& text)
{
    countText_ = AsCountBoxText(text);
}

void TPlateFace::IdleTurn()
{
    play_.IdleTurn(plate_);
}

void TPlateFace::PressStepKey()
{
    play_.StepFrame(plate_);
}

void TPlateFace::SetQuiz(bool on)
{
    if (on)
        quiz_.Start(plate_, view_);
    else
        quiz_.Stop(view_);
}

TQuizAnswer TPlateFace::Guess(int32_t x, int32_t y)
{
    return quiz_.Guess(plate_, view_, x, y);
}

void TPlateFace::Trace(int32_t step)
{
    if (step < 0)
        view_.EndTrace();
    else
        view_.Trace(step);
}

// ---- Runner ------------------------------------------------------------------

TScriptRunner::TScriptRunner(TScriptFace& face, std::ostream& out, std::ostream& err, TScriptOptions options)
    : face_(face), out_(out), err_(err), options_(std::move(options))
{
    if (options_.Profile)
        face_.Plate().Profile = &profile_;
}

TScriptRunner::~TScriptRunner()
{
    if (face_.Plate().Profile == &profile_)
        face_.Plate().Profile = nullptr;
}

bool TScriptRunner::RunLine(const std::string& line, int lineNumber)
{
    std::string text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    try {
        Act(text);
        return true;
    } catch (const TBadLine& bad) {
        out_.flush();
        err_ << "line " << lineNumber << ": " << bad.Reason << ": " << EchoOfLine(text) << '\n';
        return false;
    } catch (const std::exception& e) {
        // What the face's error box would show; the user closes it and goes on.
        const std::string shown = ShownErrorText(MessageOf(e));
        if (options_.ShowMessage)
            options_.ShowMessage(shown);
        else
            out_ << "message " << shown << '\n';
        return true;
    }
}

void TScriptRunner::Act(const std::string& lineText)
{
    const std::string_view line = lineText;
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty() || words[0][0] == '#')
        return;
    if (!ActOnControl(line, words) && !ActOnFrames(words) && !ActOnOutput(words) && !ActOnSearch(words) &&
        !ActOnGame(words))
        throw TBadLine{"unknown word"};
}

namespace {

// The count of idle and step, 1 when the line leaves it out.
int32_t ParseRepeat(const std::vector<std::string_view>& words)
{
    ExpectWords(words, 1, 2);
    const int32_t count = words.size() == 2 ? ParseNumber(words[1]) : 1;
    if (count < 0)
        throw TBadLine{"negative count"};
    return count;
}

} // namespace

// The count box, the buttons, the mouse over the plate and the scroll bars.
bool TScriptRunner::ActOnControl(std::string_view line, const std::vector<std::string_view>& words)
{
    const std::string_view word = words[0];
    TScriptFace& f = face_;
    if (word == "text") {
        // Everything after the one blank that follows the word, verbatim.
        const size_t at = size_t(word.data() - line.data()) + word.size();
        f.TypeCount(at < line.size() ? std::string(line.substr(at + 1)) : std::string());
    } else if (word == "create" || word == "delete" || word == "pause" || word == "toggle") {
        ExpectWords(words, 1, 1);
        if (word == "create")
            f.ClickCreate();
        else if (word == "delete")
            f.ClickDelete();
        else if (word == "pause")
            f.ClickPause();
        else
            f.ReleaseOnToggle();
    } else if (word == "move") {
        ExpectWords(words, 3, 3);
        const int32_t x = ParseNumber(words[1]);
        const int32_t y = ParseNumber(words[2]);
        f.MoveMouse(x, y);
    } else if (word == "up") {
        if (words.size() < 2)
            throw TBadLine{"missing button"};
        const TMouseButton button = ParseButton(words[1]);
        ExpectWords(words, 4, 4);
        const int32_t x = ParseNumber(words[2]);
        const int32_t y = ParseNumber(words[3]);
        f.ReleaseOnPlate(button, x, y);
    } else if (word == "radius" || word == "attach" || word == "repel") {
        ExpectWords(words, 2, 2);
        f.MoveBar(ParseBar(word), ParseNumber(words[1]));
    } else {
        return false;
    }
    return true;
}

// Idle turns, the one-frame key, the search view's key and the tempo.
bool TScriptRunner::ActOnFrames(const std::vector<std::string_view>& words)
{
    const std::string_view word = words[0];
    if (word == "idle") {
        for (int32_t k = ParseRepeat(words); k > 0; --k)
            face_.IdleTurn();
    } else if (word == "step") {
        for (int32_t k = ParseRepeat(words); k > 0; --k)
            face_.PressStepKey();
    } else if (word == "view") {
        if (words.size() < 2)
            throw TBadLine{"missing view"};
        ExpectWords(words, 2, 2);
        if (words[1] != "search" && words[1] != "plain")
            throw TBadLine{"unknown view"};
        face_.SetSearchView(words[1] == "search");
    } else if (word == "tempo") {
        if (words.size() < 2)
            throw TBadLine{"missing tempo"};
        ExpectWords(words, 2, 2);
        const int32_t tempo = words[1] == "max" ? TFramePacer::Uncapped : ParseNumber(words[1]);
        if (words[1] != "max" && (tempo < 1 || tempo > TFramePacer::MaxTempo))
            throw TBadLine{"tempo out of range"};
        face_.SetTempo(tempo);
    } else if (word == "lang") {
        if (words.size() < 2)
            throw TBadLine{"missing language"};
        ExpectWords(words, 2, 2);
        if (!face_.SetLanguage(std::string(words[1])))
            throw TBadLine{"unknown language"};
    } else {
        return false;
    }
    return true;
}

// What the script asks to be printed or saved.
bool TScriptRunner::ActOnOutput(const std::vector<std::string_view>& words)
{
    const std::string_view word = words[0];
    if (word == "dump") {
        ExpectWords(words, 1, 1);
        out_ << DumpPlate(face_.Plate(), face_.Shown());
        // A dump that does not arrive must not pass for one that did.
        if (!out_.flush())
            throw TBadLine{"cannot write the output"};
    } else if (word == "snapshot" || word == "record") {
        if (words.size() < 2)
            throw TBadLine{"missing file name"};
        // The system would read the name only up to a NUL: another file.
        if (words[1].find('\0') != std::string_view::npos)
            throw TBadLine{"NUL in the file name"};
        if (word == "snapshot") {
            ExpectWords(words, 2, 2);
            Snapshot(std::string(words[1]));
            return true;
        }
        ExpectWords(words, 3, 3);
        const int32_t count = ParseNumber(words[2]);
        if (count < 0)
            throw TBadLine{"negative count"};
        if (count == 0)
            throw TBadLine{"no frames to record"};
        if (count > MaxRecordFrames)
            throw TBadLine{"more than " + std::to_string(MaxRecordFrames) + " frames to record"};
        Record(std::string(words[1]), count);
    } else {
        return false;
    }
    return true;
}

// The search run again beside the plate, the rule of the view and its trace.
bool TScriptRunner::ActOnSearch(const std::vector<std::string_view>& words)
{
    const std::string_view word = words[0];
    const auto rule = [](std::string_view name) {
        TSearchRule r = TSearchRule::AStar;
        if (!ParseSearchRule(name, r))
            throw TBadLine{"unknown rule"};
        return r;
    };
    if (word == "search") {
        ExpectWords(words, 1, 2);
        TSearchRecord record;
        record.Record(face_.Plate(), words.size() == 2 ? rule(words[1]) : TSearchRule::AStar);
        out_ << SearchLines(record);
        if (!out_.flush())
            throw TBadLine{"cannot write the output"};
    } else if (word == "rule") {
        if (words.size() < 2)
            throw TBadLine{"missing rule"};
        ExpectWords(words, 2, 2);
        face_.ChooseRule(rule(words[1]));
    } else if (word == "trace") {
        ExpectWords(words, 2, 2);
        if (words[1] == "off") {
            face_.Trace(-1);
            return true;
        }
        const int32_t step = ParseNumber(words[1]);
        if (step < 0)
            throw TBadLine{"negative step"};
        face_.Trace(step);
    } else {
        return false;
    }
    return true;
}

// The prediction game: on and off, and the learner's guesses.
bool TScriptRunner::ActOnGame(const std::vector<std::string_view>& words)
{
    const std::string_view word = words[0];
    if (word == "quiz") {
        if (words.size() < 2)
            throw TBadLine{"missing quiz"};
        ExpectWords(words, 2, 2);
        if (words[1] != "on" && words[1] != "off")
            throw TBadLine{"unknown quiz"};
        face_.SetQuiz(words[1] == "on");
    } else if (word == "guess") {
        ExpectWords(words, 3, 3);
        const int32_t x = ParseNumber(words[1]);
        const int32_t y = ParseNumber(words[2]);
        if (!face_.Quiz().On())
            throw TBadLine{"no game: guess needs quiz on"};
        const TQuizAnswer answer = face_.Guess(x, y);
        out_ << GuessLine(answer, face_.Quiz().RightGuesses(), face_.Quiz().Guesses()) << '\n';
        if (!out_.flush())
            throw TBadLine{"cannot write the output"};
        // The search is used up: the game goes on with the next frame's.
        if (answer.FrameDue)
            face_.PressStepKey();
    } else {
        return false;
    }
    return true;
}

void TScriptRunner::Snapshot(const std::string& file)
{
    if (!options_.WritePicture)
        throw TBadLine{"this runner cannot write pictures"};
    out_.flush(); // a picture written to standard output comes after what was printed
    const TBitmap* picture = face_.ShownPicture();
    if (picture) {
        options_.WritePicture(picture->Bits(), picture->Width(), picture->Height(), file);
        return;
    }
    // Nothing drawn yet: the image shows the background.
    const std::vector<uint32_t> plain(size_t(TPlate::ImageWidth) * size_t(TPlate::ImageHeight),
                                      0xFF000000u | face_.ImageBackground());
    options_.WritePicture(plain.data(), TPlate::ImageWidth, TPlate::ImageHeight, file);
}

void TScriptRunner::Record(const std::string& file, int32_t frames)
{
    if (!options_.WriteAnimation)
        throw TBadLine{"this runner cannot write animations"};
    out_.flush();
    std::vector<uint32_t> plain;
    options_.WriteAnimation(file, TPlate::ImageWidth, TPlate::ImageHeight, frames, [&]() -> const uint32_t* {
        face_.RecordTurn();
        if (const TBitmap* picture = face_.ShownPicture())
            return picture->Bits();
        // Nothing drawn yet (a paused plate): the image shows the background.
        plain.assign(size_t(TPlate::ImageWidth) * size_t(TPlate::ImageHeight), 0xFF000000u | face_.ImageBackground());
        return plain.data();
    });
}

void DropByteOrderMark(std::string& firstLine)
{
    static constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";
    if (firstLine.rfind(ByteOrderMark, 0) == 0)
        firstLine.erase(0, sizeof ByteOrderMark - 1);
}

namespace {

constexpr size_t MaxLineBytes = MaxScriptLineBytes;

enum class TLineRead { Line, End, TooLong };

// Reads the next line into line, without its line feed, and reads no further
// than MaxLineBytes into a longer one, so no line costs more memory than that.
TLineRead ReadLine(std::istream& in, std::string& line)
{
    line.clear();
    const std::istream::sentry ready(in, true);
    if (!ready)
        return TLineRead::End;
    std::streambuf& buffer = *in.rdbuf();
    bool any = false;
    try {
        for (;;) {
            const int c = buffer.sbumpc();
            if (c == std::char_traits<char>::eof()) {
                in.setstate(std::ios::eofbit);
                return any ? TLineRead::Line : TLineRead::End;
            }
            if (c == '\n')
                return TLineRead::Line;
            if (line.size() == MaxLineBytes)
                return TLineRead::TooLong;
            line.push_back(char(c));
            any = true;
        }
    } catch (...) {
        in.setstate(std::ios::badbit);
        return TLineRead::End;
    }
}

} // namespace

int TScriptRunner::Run(std::istream& script)
{
    std::string line;
    int lineNumber = 0;
    for (TLineRead read; (read = ReadLine(script, line)) != TLineRead::End;) {
        ++lineNumber;
        if (lineNumber == 1)
            DropByteOrderMark(line);
        if (read == TLineRead::TooLong) {
            out_.flush();
            err_ << "line " << lineNumber << ": " << OverlongLineReason(line) << '\n';
            return ReplayBadScript;
        }
        if (!RunLine(line, lineNumber))
            return ReplayBadScript;
    }
    if (script.bad()) {
        err_ << "cannot read the script after line " << lineNumber << '\n';
        return ReplayBadScript;
    }
    if (options_.Profile)
        out_ << ProfileLine(profile_) << '\n';
    if (!out_.flush()) {
        err_ << "cannot write the output\n";
        return ReplayBadScript;
    }
    return ReplayOk;
}

bool RepeatedLine(const std::string& line, std::string& word, int32_t& count)
{
    std::string text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    const std::vector<std::string_view> words = SplitWords(text);
    if (words.empty() || (words[0] != "idle" && words[0] != "step"))
        return false;
    try {
        count = ParseRepeat(words);
    } catch (const TBadLine&) {
        return false;
    }
    word = std::string(words[0]);
    return true;
}
