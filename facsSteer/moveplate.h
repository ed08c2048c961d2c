// The main window: a face over the plate. It lays out the designed
// components; each handler reads its control, calls the plate, and shows what
// the plate reports. Every handler is a plain method, reached from its Qt
// event and callable from a test or the replay driver alike.
#pragma once

#include "../platform/application.h"
#include "../platform/controls.h"
#include "../platform/image.h"
#include "platecursor.h"
#include "projector.h"
#include "plate.h"
#include "keytable.h"
#include "quiz.h"
#include "quizwindow.h"
#include "searchtools.h"
#include "searchview.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <string>

class TMovePlate : public QWidget, public TPlate {
public:
    explicit TMovePlate(QWidget* parent = nullptr);
    ~TMovePlate() override;

    // Components, in the order they are made.
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label_Radius;
    QLabel* Lbl_Pfad;
    QScrollBar* ScrollBar1;
    QPushButton* Button_Delete;
    QPushButton* Button2;
    QPushButton* Button_Create;
    QPushButton* ButtonPause;
    QGroupBox* GroupBox1;
    TImage* ImagePaint;
    QLineEdit* Edi_NrRed;
    QGroupBox* GroupBox2;
    QLabel* Lbl_RepelDistRot;
    QLabel* Label15;
    QLabel* LabelDistRed;
    QLabel* Label7;
    QScrollBar* SB_RepelDistRot;
    QScrollBar* ScrollBar_DistRot;
    QGroupBox* GroupBox3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    TApplicationEvents* ApplicationEvents1;

    // Background colour of the window: black, or red while Pause made it so.
    TColor Color() const;
    void SetColor(TColor color);

    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);

    // The frame step.
    void ApplicationEvents1Idle(QObject* Sender, bool& Done);

    // Commands.
    void Button_CreateClick(QObject* Sender);
    void Button_DeleteClick(QObject* Sender);
    void ButtonPauseClick(QObject* Sender);
    void Button2MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ImagePaintMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void ImagePaintMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ScrollBar1Change(QObject* Sender);
    void ScrollBar_DistRotChange(QObject* Sender);
    void SB_RepelDistRotChange(QObject* Sender);

    // Keys beyond the designed window, from the key table (keytable.h): F1
    // the help, F2 the search view on or off, F3 one frame, t the tempo;
    // while the plate image has the focus (Tab, after the designed order),
    // the arrows move the keyboard's cursor from node to node and s, z and k
    // act at it as the left, right and middle buttons do at the pointer; l
    // asks for the lessons (OnLessons).
    // Other keys change nothing.
    void FormKeyDown(QObject* Sender, int Key);
    // The tempo of the frames (TFramePacer): Uncapped as designed, or at most
    // perSecond frames a second; the title names a chosen one.
    void SetTempo(int32_t perSecond);
    // Every text of the window, its tools and Qt's own widgets in the
    // language of code from now on; false when there is no such catalogue.
    bool SetLanguage(const std::string& code);
    int32_t Tempo() const { return ApplicationEvents1->Pacer.Tempo(); }
    bool SearchViewOn() const { return searchView_.On(); }
    // The search view's trace after step expansions (a negative step ends
    // it; any step switches the view on), and the rule the view follows: as
    // the script's trace and rule lines, which the trace keys send too.
    void TraceTo(int32_t step);
    void ChooseRule(TSearchRule rule);
    const TSearchView& SearchView() const { return searchView_; }
    // The prediction game (q): on with a fresh score, off, and a guess at
    // (x, y), as the script's quiz and guess lines (a guess whose answer says
    // FrameDue is followed by the one-frame key, as the runner does); while
    // the game is on, a left click on the plate image is a guess and that
    // frame, instead of a new start.
    void QuizOn();
    void QuizOff();
    TQuizAnswer QuizGuess(int32_t x, int32_t y);
    const TQuiz& Quiz() const { return quiz_; }
    TQuizWindow* QuizWindow = nullptr; // made when the game first starts
    // What the tooltip at the pointer says while the search view is on; empty
    // when it shows none.
    const std::string& SearchTip() const { return searchTip_; }
    const TPlateCursor& Cursor() const { return cursor_; }
    // The projector (F11): the plate enlarged on the whole screen; F11 again
    // closes it. nullptr until first opened.
    void SwitchProjector();
    TProjector* Projector = nullptr;
    QMessageBox* HelpBox = nullptr; // made on the first F1
    TOpenListWindow* OpenListWindow = nullptr; // made on the first o
    TCompareWindow* CompareWindow = nullptr;   // made on the first v

    // Scripts in the window, beyond the designed one: the program sets these,
    // the window only passes on what the user did. A script file dropped onto
    // the window goes to the first (the window takes drops only once it is
    // set), the lessons' key l and the help's button to the second.
    void AcceptScriptDrops(std::function<void(const std::string& file)> play);
    std::function<void()> OnLessons;

    // A label's text colour, as the window shows it.
    static TColor FontColor(const QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateComponents();
    void ShowCaptions(); // the designed captions in the chosen language
    void ShowTitle();
    void BindEvents();
    // Brings captions, colours and the image up to what the plate reports.
    void ShowPlate();
    void ShowHelp();
    // The tooltip at (x, y) over the plate image, from the search's fields.
    void ShowSearchTip(int x, int y);
    // The trace keys: a running plate pauses first, so that the trace stays.
    void TraceKey(TKeyAction action);
    // The tool windows: o and v open or close them; open, they follow the plate.
    void ToggleOpenList();
    void ToggleCompare();
    void ShowTool(QWidget* tool, int top);
    void ShowTools();
    // One frame by the one-frame key: the trace ends, the game goes on with the new search.
    void OneFrame();
    // A release over the plate image from the mouse (or the projector):
    // during the game the left button guesses.
    void PlateMouseUp(TMouseButton button, int x, int y);

    // Painted by the window itself rather than set on its palette: a palette
    // change reaches every control, and each new palette gives the style's
    // caches new keys, so a long run of Pause clicks would fill them for good.
    TColor color_ = clSilver; // as designed; FormCreate makes it black

    TSearchPlay play_; // the search view and the game, and what a frame does to them
    TSearchView& searchView_ = play_.View;
    TQuiz& quiz_ = play_.Quiz;
    TPlateCursor cursor_; // shown while the plate image has the focus
    bool viewChanged_ = false; // the image must show the picture anew though the plate's is as it was
    std::string searchTip_;
    std::function<void(const std::string& file)> playDropped_;
};
