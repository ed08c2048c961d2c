#include "replay.h"

#include "../../facsSteer/moveplate.h"
#include "../../platform/rtl.h"

#include <QApplication>
#include <QImage>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <istream>
#include <ostream>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// ---- Dump ------------------------------------------------------------------

// Shortest text that reads back as the same double; either zero prints as 0.
void AppendReal(std::string& s, double v)
{
    if (v == 0.0) {
        s += '0';
        return;
    }
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, result.ptr);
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

void AppendCaption(std::string& s, const char* key, const QLabel* label)
{
    s += ' ';
    s += key;
    s += "=\"";
    s += label->text().toStdString();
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

// A line that cannot run, and why.
struct TBadLine {
    std::string Reason;
};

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

} // namespace

// ---- Dump and profile ------------------------------------------------------

std::string DumpPlate(const TMovePlate& plate)
{
    const TPositions positions(plate.Nodes);
    std::string s;
    s.reserve(128 + size_t(plate.Nodes.Count()) * 160);

    s += "plate nodes=";
    AppendInt(s, plate.Nodes.Count());
    s += " paused=";
    s += plate.Paused ? '1' : '0';
    s += " background=";
    s += ColorName(plate.Color());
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
    AppendCaption(s, "count", plate.Label2);
    AppendCaption(s, "radius", plate.Label_Radius);
    AppendCaption(s, "attach", plate.LabelDistRed);
    AppendCaption(s, "repel", plate.Lbl_RepelDistRot);
    AppendCaption(s, "status", plate.Lbl_Pfad);
    s += " status_color=";
    s += ColorName(TMovePlate::FontColor(plate.Lbl_Pfad));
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

void EnsureReplayApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv for the application's lifetime.
    static int argc = 1;
    static char name[] = "plate-replay";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// ---- Session ---------------------------------------------------------------

struct TReplaySession::TImpl {
    TImpl(std::ostream& out, std::ostream& err, const TReplayOptions& options)
        : Out(out), Err(err)
    {
        EnsureReplayApplication();
        // A fresh program: the random source at its start value, then the window.
        RandomState = 0;
        SavedOnError = Application.OnError;
        Application.OnError = [this](const std::string& text) { Out << "message " << text << '\n'; };
        Plate = std::make_unique<TMovePlate>();
        if (options.Profile)
            Plate->Profile = &FrameProfile;
    }
    ~TImpl()
    {
        Plate.reset();
        Application.OnError = SavedOnError;
    }

    void Run(std::string_view line);
    void Click(void (TMovePlate::*handler)(QObject*), QObject* sender)
    {
        Application.Dispatch([&] { (Plate.get()->*handler)(sender); });
    }
    void Snapshot(const std::string& file);

    std::ostream& Out;
    std::ostream& Err;
    std::function<void(const std::string&)> SavedOnError;
    TFrameProfile FrameProfile;
    std::unique_ptr<TMovePlate> Plate;
};

void TReplaySession::TImpl::Run(std::string_view line)
{
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty() || words[0][0] == '#')
        return;
    const std::string_view word = words[0];
    TMovePlate& p = *Plate;

    if (word == "text") {
        // Everything after the one blank that follows the word, verbatim.
        const size_t at = size_t(word.data() - line.data()) + word.size();
        const std::string_view text = at < line.size() ? line.substr(at + 1) : std::string_view();
        p.Edi_NrRed->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    } else if (word == "create") {
        ExpectWords(words, 1, 1);
        Click(&TMovePlate::Button_CreateClick, p.Button_Create);
    } else if (word == "delete") {
        ExpectWords(words, 1, 1);
        Click(&TMovePlate::Button_DeleteClick, p.Button_Delete);
    } else if (word == "pause") {
        ExpectWords(words, 1, 1);
        Click(&TMovePlate::ButtonPauseClick, p.ButtonPause);
    } else if (word == "toggle") {
        ExpectWords(words, 1, 1);
        Application.Dispatch([&] { p.Button2MouseUp(p.Button2, TMouseButton::mbLeft, 0, 0, 0); });
    } else if (word == "move") {
        ExpectWords(words, 3, 3);
        const int32_t x = ParseNumber(words[1]);
        const int32_t y = ParseNumber(words[2]);
        Application.Dispatch([&] { p.ImagePaintMouseMove(p.ImagePaint, 0, x, y); });
    } else if (word == "up") {
        if (words.size() < 2)
            throw TBadLine{"missing button"};
        const TMouseButton button = ParseButton(words[1]);
        ExpectWords(words, 4, 4);
        const int32_t x = ParseNumber(words[2]);
        const int32_t y = ParseNumber(words[3]);
        Application.Dispatch([&] { p.ImagePaintMouseUp(p.ImagePaint, button, 0, x, y); });
    } else if (word == "radius" || word == "attach" || word == "repel") {
        ExpectWords(words, 2, 2);
        const int32_t position = ParseNumber(words[1]);
        QScrollBar* bar = word == "radius" ? p.ScrollBar1 : word == "attach" ? p.ScrollBar_DistRot : p.SB_RepelDistRot;
        // The bar clamps, and runs its change handler only when it really moves.
        bar->setValue(position);
    } else if (word == "idle") {
        ExpectWords(words, 1, 2);
        const int32_t count = words.size() == 2 ? ParseNumber(words[1]) : 1;
        if (count < 0)
            throw TBadLine{"negative count"};
        for (int32_t k = 0; k < count; ++k)
            p.ApplicationEvents1->Idle();
    } else if (word == "dump") {
        ExpectWords(words, 1, 1);
        Out << DumpPlate(p);
    } else if (word == "snapshot") {
        if (words.size() < 2)
            throw TBadLine{"missing file name"};
        ExpectWords(words, 2, 2);
        Snapshot(std::string(words[1]));
    } else {
        throw TBadLine{"unknown word"};
    }
}

void TReplaySession::TImpl::Snapshot(const std::string& file)
{
    const TBitmap* picture = Plate->ImagePaint->Picture();
    QImage image;
    if (picture) {
        image = QImage(reinterpret_cast<const uchar*>(picture->Bits()), picture->Width(), picture->Height(),
                       picture->Width() * int(sizeof(uint32_t)), QImage::Format_RGB32);
    } else {
        // Nothing drawn yet: the image shows the window's background.
        image = QImage(Plate->ImagePaint->size(), QImage::Format_RGB32);
        image.fill(Plate->ImagePaint->palette().color(QPalette::Window));
    }
    if (!image.save(QString::fromStdString(file), "PNG"))
        throw TBadLine{"cannot write " + file};
}

TReplaySession::TReplaySession(std::ostream& out, std::ostream& err, const TReplayOptions& options)
    : impl_(std::make_unique<TImpl>(out, err, options))
{
}

TReplaySession::~TReplaySession() = default;

bool TReplaySession::RunLine(const std::string& line, int lineNumber)
{
    std::string_view text = line;
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    try {
        impl_->Run(text);
        return true;
    } catch (const TBadLine& bad) {
        impl_->Out.flush();
        impl_->Err << "line " << lineNumber << ": " << bad.Reason << ": " << text << '\n';
        return false;
    }
}

TMovePlate& TReplaySession::Plate()
{
    return *impl_->Plate;
}

const TFrameProfile& TReplaySession::Profile() const
{
    return impl_->FrameProfile;
}

int RunReplay(std::istream& script, std::ostream& out, std::ostream& err, const TReplayOptions& options)
{
    TReplaySession session(out, err, options);
    std::string line;
    int lineNumber = 0;
    while (std::getline(script, line)) {
        ++lineNumber;
        if (!session.RunLine(line, lineNumber))
            return ReplayBadScript;
    }
    if (script.bad()) {
        err << "cannot read the script after line " << lineNumber << '\n';
        return ReplayBadScript;
    }
    if (options.Profile)
        out << ProfileLine(session.Profile()) << '\n';
    out.flush();
    return ReplayOk;
}
