#include "replay.h"

#include "../../facsSteer/moveplate.h"
#include "../../platform/rtl.h"
#include "gifwriter.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <ostream>

// ---- Picture writer ----------------------------------------------------------

namespace {

// Writes all of bytes to an existing file that is no regular file (a device,
// a pipe): there is nothing to replace atomically and nothing to remove.
bool WriteInPlace(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const bool written = out.write(bytes) == bytes.size();
    out.close();
    return written && out.error() == QFileDevice::NoError;
}

} // namespace

void WritePng(const uint32_t* pixels, int width, int height, const std::string& file)
{
    const QImage image(reinterpret_cast<const uchar*>(pixels), width, height, width * int(sizeof(uint32_t)),
                       QImage::Format_RGB32);
    // Encoded in memory first: Qt's writer reports success for a file whose
    // tail never reached the disk, since its buffer is flushed only at close.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw TBadLine{"cannot encode the picture for " + file};

    const QString name = QString::fromStdString(file);
    const QFileInfo target(name);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        if (!WriteInPlace(name, png))
            throw TBadLine{"cannot write " + file};
        return;
    }
    // A new or regular file is written beside the target and renamed over it
    // once whole, so a failed write leaves no partial file and the old one as it was.
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit())
        throw TBadLine{"cannot write " + file};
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

// ---- Window face ---------------------------------------------------------------

// Puts the loop's error sink on `out` for the face's lifetime.
struct TWindowFace::TSink {
    explicit TSink(std::ostream& out)
        : Saved(Application.OnError)
    {
        Application.OnError = [&out](const std::string& text) { out << "message " << text << '\n'; };
    }
    ~TSink() { Application.OnError = Saved; }
    std::function<void(const std::string&)> Saved;
};

TWindowFace::TWindowFace(std::ostream& out)
{
    EnsureReplayApplication();
    // A fresh program: the random source at its start value, then the window.
    RandomState = 0;
    sink_ = std::make_unique<TSink>(out);
    window_ = std::make_unique<TMovePlate>();
}

TWindowFace::~TWindowFace()
{
    window_.reset();
    sink_.reset();
}

void TWindowFace::TypeCount(const std::string& text)
{
    QString typed = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Verbatim: a byte-order mark at the start is a character of the text
    // too, which fromUtf8 would drop.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        typed.prepend(QChar(0xFEFF));
    window_->Edi_NrRed->setText(typed);
}

void TWindowFace::ClickCreate()
{
    TMovePlate& w = *window_;
    Application.Dispatch([&] { w.Button_CreateClick(w.Button_Create); });
}

void TWindowFace::ClickDelete()
{
    TMovePlate& w = *window_;
    Application.Dispatch([&] { w.Button_DeleteClick(w.Button_Delete); });
}

void TWindowFace::ClickPause()
{
    TMovePlate& w = *window_;
    Application.Dispatch([&] { w.ButtonPauseClick(w.ButtonPause); });
}

void TWindowFace::ReleaseOnToggle()
{
    TMovePlate& w = *window_;
    Application.Dispatch([&] { w.Button2MouseUp(w.Button2, TMouseButton::mbLeft, 0, 0, 0); });
}

void TWindowFace::MoveMouse(int32_t x, int32_t y)
{
    TMovePlate& w = *window_;
    Application.Dispatch([&] { w.ImagePaintMouseMove(w.ImagePaint, 0, x, y); });
}

void TWindowFace::ReleaseOnPlate(TMouseButton button, int32_t x, int32_t y)
{
    TMovePlate& w = *window_;
    Application.Dispatch([&] { w.ImagePaintMouseUp(w.ImagePaint, button, 0, x, y); });
}

void TWindowFace::MoveBar(TBar bar, int32_t position)
{
    TMovePlate& w = *window_;
    QScrollBar* control = bar == TBar::Radius ? w.ScrollBar1 : bar == TBar::Attach ? w.ScrollBar_DistRot : w.SB_RepelDistRot;
    // The bar clamps, and runs its change handler only when it really moves.
    control->setValue(position);
}

void TWindowFace::IdleTurn()
{
    window_->ApplicationEvents1->Idle();
}

void TWindowFace::PressStepKey()
{
    TMovePlate& w = *window_;
    Application.Dispatch([&] { w.FormKeyDown(&w, Qt::Key_F3); });
}

void TWindowFace::SetSearchView(bool on)
{
    TMovePlate& w = *window_;
    if (w.SearchViewOn() != on)
        Application.Dispatch([&] { w.FormKeyDown(&w, Qt::Key_F2); });
}

const TBitmap* TWindowFace::ShownPicture()
{
    return window_->ImagePaint->Picture();
}

const TPlate& TWindowFace::Plate() const
{
    return *window_;
}

TPlate& TWindowFace::Plate()
{
    return *window_;
}

TPlateShown TWindowFace::Shown() const
{
    const TMovePlate& w = *window_;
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
    return window_->ImagePaint->Background();
}

// ---- Session and whole runs ------------------------------------------------------

namespace {

TScriptOptions RunnerOptions(const TReplayOptions& options)
{
    TScriptOptions o;
    o.Profile = options.Profile;
    o.WritePicture = WritePng;
    o.WriteAnimation = WriteGif;
    return o;
}

} // namespace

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
    if (options.NoWindow) {
        TPlateFace face;
        TScriptRunner runner(face, out, err, RunnerOptions(options));
        return runner.Run(script);
    }
    TWindowFace face(out);
    TScriptRunner runner(face, out, err, RunnerOptions(options));
    return runner.Run(script);
}
