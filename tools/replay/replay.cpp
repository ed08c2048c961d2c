/*
 * Turns script actions into calls on the window's own event handlers, reads the result back off
 * its labels and plate, and encodes pictures as PNG. RunReplay picks a face, the window or the
 * plate alone, and gives it to a TScriptRunner that drives it line by line; TReplaySession does
 * the same on a window for callers who feed lines themselves. A face that makes its window changes
 * process-wide state (the error sink, the random source, the language), and it needs the
 * QApplication before any widget.
 */
#include "replay.h"

#include "../../facsSteer/moveplate.h"
#include "../../platform/rtl.h"
#include "gifwriter.h"
#include "wholefile.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <cerrno>
#include <cstring>
#include <new>
#include <ostream>

// ---- Picture writer ----------------------------------------------------------

namespace {

// 96 dots an inch, as the PNG's pHYs chunk gives it.
constexpr int PngDotsPerMeter = 3780;

} // namespace

void WritePng(const uint32_t* pixels, int width, int height, const std::string& file)
{
    // Coded in memory, then written and checked by our own writer: Qt's
    // writers report success for a small file whose flush failed.
    try {
        // The image is laid over the caller's pixels without taking them over, so they must stay
        // valid until the encoding below is done. A row is width * 4 bytes with no padding: 2560
        // for a width of 640. RGB32 ignores the top byte.
        QImage image(reinterpret_cast<const uchar*>(pixels), width, height, width * int(sizeof(uint32_t)),
                     QImage::Format_RGB32);
        // The same bytes from every face: the resolution an image gets by
        // default is the screen's, and the plate alone makes no screen.
        image.setDotsPerMeterX(PngDotsPerMeter);
        image.setDotsPerMeterY(PngDotsPerMeter);
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            throw TBadLine{"cannot encode the picture for " + file};
        // The file is opened only once the encoding has succeeded, so a picture that cannot be
        // encoded leaves an existing file alone. Commit comes last, after a Write that did not
        // throw.
        TWholeFile out(file);
        out.Write(png.constData(), size_t(png.size()));
        out.Commit();
    } catch (const std::bad_alloc&) {
        throw TBadLine{"cannot write " + file + ": " + std::strerror(ENOMEM)};
    }
}

void EnsureReplayApplication()
{
    if (QCoreApplication::instance())
        return;
    // The platform plugin is chosen while QApplication is constructed, so the variable has to be
    // set before that. One that is set but empty counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv for the application's lifetime.
    static int argc = 1;
    static char name[] = "plate-replay";
    static char* argv[] = {name, nullptr};
    // Never deleted, so no static destructor takes the application down at exit while Qt objects
    // may still be around.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// ---- Window face ---------------------------------------------------------------

// Puts the loop's error sink on `out` for the face's lifetime.
struct TWindowFace::TSink {
    // Saved takes the old handler before the body replaces it. The new one holds `out` by
    // reference, so the stream must outlive the face.
    explicit TSink(std::ostream& out)
        : Saved(Application.OnError)
    {
        Application.OnError = [&out](const std::string& text) { out << "message " << text << '\n'; };
    }
    ~TSink() { Application.OnError = Saved; }
    std::function<void(const std::string&)> Saved;
};

// The order matters: widgets need the application, the window is built from the start values of
// random source and language, and the sink is in place first so that errors during the window's
// construction already reach `out`.
TWindowFace::TWindowFace(std::ostream& out)
{
    EnsureReplayApplication();
    // A fresh program: the random source at its start value, then the window.
    RandomState = 0;
    ::SetLanguage("de");
    sink_ = std::make_unique<TSink>(out);
    window_ = std::make_unique<TMovePlate>();
    w_ = window_.get();
}

TWindowFace::TWindowFace(TMovePlate& window)
    : w_(&window)
{
}

TWindowFace::~TWindowFace()
{
    // The window goes while the sink still stands, so an error on its way down is printed too. For
    // a borrowed window both pointers are empty and nothing happens.
    window_.reset();
    sink_.reset();
}

void TWindowFace::TypeCount(const std::string& text)
{
    // The length is passed along, so a zero byte inside the text does not end it.
    QString typed = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Verbatim: a byte-order mark at the start is a character of the text
    // too, which fromUtf8 would drop.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        typed.prepend(QChar(0xFEFF));
    w_->Edi_NrRed->setText(typed);
}

void TWindowFace::ClickCreate()
{
    TMovePlate& w = *w_;
    Application.Dispatch([&] { w.Button_CreateClick(w.Button_Create); });
}

void TWindowFace::ClickDelete()
{
    TMovePlate& w = *w_;
    Application.Dispatch([&] { w.Button_DeleteClick(w.Button_Delete); });
}

void TWindowFace::ClickPause()
{
    TMovePlate& w = *w_;
    Application.Dispatch([&] { w.ButtonPauseClick(w.ButtonPause); });
}

void TWindowFace::ReleaseOnToggle()
{
    TMovePlate& w = *w_;
    Application.Dispatch([&] { w.Button2MouseUp(w.Button2, TMouseButton::mbLeft, 0, 0, 0); });
}

void TWindowFace::MoveMouse(int32_t x, int32_t y)
{
    TMovePlate& w = *w_;
    Application.Dispatch([&] { w.ImagePaintMouseMove(w.ImagePaint, 0, x, y); });
}

void TWindowFace::ReleaseOnPlate(TMouseButton button, int32_t x, int32_t y)
{
    TMovePlate& w = *w_;
    Application.Dispatch([&] { w.ImagePaintMouseUp(w.ImagePaint, button, 0, x, y); });
}

void TWindowFace::MoveBar(TBar bar, int32_t position)
{
    TMovePlate& w = *w_;
    QScrollBar* control = bar == TBar::Radius ? w.ScrollBar1 : bar == TBar::Attach ? w.ScrollBar_DistRot : w.SB_RepelDistRot;
    // The bar clamps, and runs its change handler only when it really moves.
    control->setValue(position);
}

void TWindowFace::IdleTurn()
{
    w_->ApplicationEvents1->Idle();
}

// Lets std::bad_alloc out of one idle turn, so that WriteGif can turn it into a failed recording.
// The guard's destructor clears the flag even when the exception passes through; left set, it
// would change how later turns handle such failures.
void TWindowFace::RecordTurn()
{
    struct TPassing {
        TPassing() { Application.PassAllocationFailures = true; }
        ~TPassing() { Application.PassAllocationFailures = false; }
    } passing;
    IdleTurn();
}

void TWindowFace::PressStepKey()
{
    TMovePlate& w = *w_;
    Application.Dispatch([&] { w.FormKeyDown(&w, Qt::Key_F3); });
}

// F2 toggles, so the key is sent only when the state differs: asking for "on" twice presses it
// once.
void TWindowFace::SetSearchView(bool on)
{
    TMovePlate& w = *w_;
    if (w.SearchViewOn() != on)
        Application.Dispatch([&] { w.FormKeyDown(&w, Qt::Key_F2); });
}

void TWindowFace::ChooseRule(TSearchRule rule)
{
    TMovePlate& w = *w_;
    Application.Dispatch([&] { w.ChooseRule(rule); });
}

// `known` stays false if the handler fails before it returns a value.
bool TWindowFace::SetLanguage(const std::string& code)
{
    TMovePlate& w = *window_;
    bool known = false;
    Application.Dispatch([&] { known = w.SetLanguage(code); });
    return known;
}

void TWindowFace::Trace(int32_t step)
{
    TMovePlate& w = *w_;
    Application.Dispatch([&] { w.TraceTo(step); });
}

void TWindowFace::SetQuiz(bool on)
{
    TMovePlate& w = *window_;
    Application.Dispatch([&] {
        if (on)
            w.QuizOn();
        else
            w.QuizOff();
    });
}

const TQuiz& TWindowFace::Quiz() const
{
    return window_->Quiz();
}

TQuizAnswer TWindowFace::Guess(int32_t x, int32_t y)
{
    TMovePlate& w = *window_;
    TQuizAnswer answer;
    Application.Dispatch([&] { answer = w.QuizGuess(x, y); });
    return answer;
}

const TBitmap* TWindowFace::ShownPicture()
{
    return w_->ImagePaint->Picture();
}

const TPlate& TWindowFace::Plate() const
{
    return *w_;
}

TPlate& TWindowFace::Plate()
{
    return *w_;
}

// Read from the labels rather than computed from the plate, so a label that was not refreshed
// shows up in the dump as the user would see it.
TPlateShown TWindowFace::Shown() const
{
    const TMovePlate& w = *w_;
    TPlateShown shown;
    shown.Count = w.Label2->text().toStdString();
    shown.Radius = w.Label_Radius->text().toStdString();
    shown.Attach = w.LabelDistRed->text().toStdString();
    shown.Repel = w.Lbl_RepelDistRot->text().toStdString();
    shown.Status = w.Lbl_Pfad->text().toStdString();
    shown.StatusColor = TMovePlate::FontColor(w.Lbl_Pfad);
    shown.Background = w.Color();
    return shown;
}

TColor TWindowFace::ImageBackground() const
{
    return w_->ImagePaint->Background();
}

// ---- Session and whole runs ------------------------------------------------------

namespace {

// NoWindow is not passed on, since RunReplay has acted on it by choosing the face; both faces get
// the same writers.
TScriptOptions RunnerOptions(const TReplayOptions& options)
{
    TScriptOptions o;
    o.Profile = options.Profile;
    o.WritePicture = WritePng;
    o.WriteAnimation = WriteGif;
    return o;
}

} // namespace

// The runner refers to the face, which is declared first and so is built before it and destroyed
// after it. NoWindow has no effect here: a session has a window.
TReplaySession::TReplaySession(std::ostream& out, std::ostream& err, const TReplayOptions& options)
    : face_(out), runner_(face_, out, err, RunnerOptions(options))
{
}

TReplaySession::~TReplaySession() = default;

bool TReplaySession::RunLine(const std::string& line, int lineNumber)
{
    return runner_.RunLine(line, lineNumber);
}

TMovePlate& TReplaySession::Plate()
{
    return face_.Window();
}

const TFrameProfile& TReplaySession::Profile() const
{
    return runner_.Profile();
}

int RunReplay(std::istream& script, std::ostream& out, std::ostream& err, const TReplayOptions& options)
{
    // This branch returns before any TWindowFace exists, so no QApplication is made and the run
    // needs no Qt platform.
    if (options.NoWindow) {
        TPlateFace face;
        TScriptRunner runner(face, out, err, RunnerOptions(options));
        return runner.Run(script);
    }
    TWindowFace face(out);
    TScriptRunner runner(face, out, err, RunnerOptions(options));
    return runner.Run(script);
}
