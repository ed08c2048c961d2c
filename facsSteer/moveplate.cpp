#include "moveplate.h"

#include "../agenten/agent.h"
#include "keytable.h"
#include "../platform/rtl.h"
#include "../platform/texts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <utility>

namespace {

QColor ToQColor(TColor c)
{
    return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
}

TColor FromQColor(const QColor& c)
{
    return (TColor(c.red()) << 16) | (TColor(c.green()) << 8) | TColor(c.blue());
}

// The designed fonts: Tahoma at a character height of 10 pixels for the
// window, 11 for labels and group boxes. A sans-serif stands in where Tahoma
// is missing.
QFont DesignFont(int pixels)
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixels);
    return font;
}

// Captions and colours that do not change cost nothing, not even a repaint.
void SetCaption(QLabel* label, const std::string& text)
{
    const QString caption = QString::fromStdString(text);
    if (label->text() == caption)
        return;
    label->setText(caption);
    label->adjustSize(); // labels size themselves to their text
}

void SetFontColor(QWidget* widget, TColor color)
{
    if (FromQColor(widget->palette().color(QPalette::WindowText)) == color)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    widget->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, int left, int top, const char* caption, TColor color)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setFont(DesignFont(11));
    label->move(left, top);
    label->adjustSize();
    SetFontColor(label, color);
    return label;
}

QPushButton* MakeButton(QWidget* parent, int left, int top, int width, int height, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setGeometry(left, top, width, height);
    return button;
}

// A horizontal scroll bar whose arrow keys go the way they point, as on the
// desktop's own scroll bars: Qt's takes the left arrow as a step forward.
class THorzScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
            QScrollBar::keyPressEvent(event);
            return;
        }
        triggerAction(event->key() == Qt::Key_Right ? SliderSingleStepAdd : SliderSingleStepSub);
        event->accept();
    }
};

QScrollBar* MakeScrollBar(QWidget* parent, int left, int top, TBar which)
{
    const TBarRange range = TPlate::Range(which);
    auto* bar = new THorzScrollBar(Qt::Horizontal, parent);
    bar->setFocusPolicy(Qt::StrongFocus); // by Tab and by click, as the desktop's own scroll bars
    bar->setGeometry(left, top, 97, 15);
    bar->setRange(range.Min, range.Max);
    bar->setSingleStep(1);
    bar->setPageStep(range.LargeChange);
    bar->setValue(range.Position);
    return bar;
}

// A group box whose caption has a colour of its own. The colour goes to the
// caption's drawing alone: on the box's palette it would reach the controls
// inside too, and the style draws a scroll bar's arrows in that colour.
class TCaptionBox : public QGroupBox {
public:
    TCaptionBox(const QString& caption, QWidget* parent, TColor color)
        : QGroupBox(caption, parent), color_(ToQColor(color))
    {
    }

protected:
    void initStyleOption(QStyleOptionGroupBox* option) const override
    {
        QGroupBox::initStyleOption(option);
        option->textColor = color_;
        // One palette per palette of the box, so the style's caches see the same key each time.
        if (option->palette.cacheKey() != sourceKey_) {
            sourceKey_ = option->palette.cacheKey();
            shown_ = option->palette;
            shown_.setColor(QPalette::WindowText, color_);
        }
        option->palette = shown_;
    }

private:
    QColor color_;
    mutable QPalette shown_;
    mutable qint64 sourceKey_ = 0;
};

QGroupBox* MakeGroupBox(QWidget* parent, int left, int top, int width, int height, const char* caption,
                        TColor color)
{
    auto* box = new TCaptionBox(QString::fromUtf8(caption), parent, color);
    box->setGeometry(left, top, width, height);
    box->setFont(DesignFont(11));
    return box;
}

// The desktop's window colour, which the designed captions of the group boxes use.
constexpr TColor clWindow = clWhite;
constexpr TColor clWindowText = clBlack;

} // namespace

TMovePlate::TMovePlate(QWidget* parent)
    : QWidget(parent)
{
    LoadQtTranslations(Language());
    CreateComponents();
    FormCreate(this);
    BindEvents(); // loading the designed values runs no change handler
}

TMovePlate::~TMovePlate()
{
    FormDestroy(this);
}

void TMovePlate::CreateComponents()
{
    setObjectName(QStringLiteral("MovePlate"));
    setFont(DesignFont(10));
    setAttribute(Qt::WA_OpaquePaintEvent); // paintEvent fills it all
    // Outer size 800 x 623 with a usual frame; nothing is anchored, so a
    // resize moves and stretches nothing.
    resize(792, 584);
    move(0, 0);

    // The captions come from the catalogue of the chosen language (ShowCaptions).
    Label1 = MakeLabel(this, 6, 480, "", clWhite);
    Label2 = MakeLabel(this, 116, 480, "0000", clWhite);
    Label3 = MakeLabel(this, 434, 485, "", clWhite);
    Label_Radius = MakeLabel(this, 500, 485, "____", clWhite);
    Lbl_Pfad = MakeLabel(this, 260, 485, Shown.Status.c_str(), clRed);
    ScrollBar1 = MakeScrollBar(this, 538, 481, TBar::Radius);
    Button_Delete = MakeButton(this, 6, 552, 68, 28, "");
    Button2 = MakeButton(this, 356, 481, 67, 20, "");
    Button_Create = MakeButton(this, 152, 479, 68, 20, "");
    ButtonPause = MakeButton(this, 6, 515, 68, 26, "");
    GroupBox1 = MakeGroupBox(this, 6, 0, 779, 469, "", clWindowText);
    ImagePaint = new TImage(GroupBox1);
    ImagePaint->setGeometry(ImageLeft, ImageTop, ImageWidth, ImageHeight);
    Edi_NrRed = new QLineEdit(QString::fromLatin1(CountText), this);
    Edi_NrRed->setGeometry(226, 479, 24, 20);
    GroupBox2 = MakeGroupBox(this, 434, 510, 353, 73, "", clWindow);
    Lbl_RepelDistRot = MakeLabel(GroupBox2, 138, 49, "____", clWhite);
    Label15 = MakeLabel(GroupBox2, 63, 50, "", clWhite);
    LabelDistRed = MakeLabel(GroupBox2, 138, 25, "____", clWhite);
    Label7 = MakeLabel(GroupBox2, 51, 25, "", clWhite);
    // A click beside the thumb moves by 1 here; Qt's one page step stands for
    // that and the thumb's size alike, and the step is what the user feels.
    SB_RepelDistRot = MakeScrollBar(GroupBox2, 168, 46, TBar::Repel);
    ScrollBar_DistRot = MakeScrollBar(GroupBox2, 168, 22, TBar::Attach);
    GroupBox3 = MakeGroupBox(this, 84, 510, 341, 73, "", clWindow);
    Label4 = MakeLabel(GroupBox3, 12, 36, "", clWindow);
    Label5 = MakeLabel(GroupBox3, 12, 48, "", clWindow);
    Label6 = MakeLabel(GroupBox3, 12, 18, "", clWindow);
    ApplicationEvents1 = new TApplicationEvents(this);

    // The designer names, so findChild and Qt's tools find the components.
    const std::pair<QObject*, const char*> names[] = {
        {Label1, "Label1"}, {Label2, "Label2"}, {Label3, "Label3"}, {Label_Radius, "Label_Radius"},
        {Lbl_Pfad, "Lbl_Pfad"}, {ScrollBar1, "ScrollBar1"}, {Button_Delete, "Button_Delete"},
        {Button2, "Button2"}, {Button_Create, "Button_Create"}, {ButtonPause, "ButtonPause"},
        {GroupBox1, "GroupBox1"}, {ImagePaint, "ImagePaint"}, {Edi_NrRed, "Edi_NrRed"},
        {GroupBox2, "GroupBox2"}, {Lbl_RepelDistRot, "Lbl_RepelDistRot"}, {Label15, "Label15"},
        {LabelDistRed, "LabelDistRed"}, {Label7, "Label7"}, {SB_RepelDistRot, "SB_RepelDistRot"},
        {ScrollBar_DistRot, "ScrollBar_DistRot"}, {GroupBox3, "GroupBox3"}, {Label4, "Label4"},
        {Label5, "Label5"}, {Label6, "Label6"}, {ApplicationEvents1, "ApplicationEvents1"}};
    for (const auto& [component, name] : names)
        component->setObjectName(QString::fromLatin1(name));
    ShowCaptions();

    // Tab order within the window, then within the settings box.
    QWidget::setTabOrder(ScrollBar1, Button_Delete);
    QWidget::setTabOrder(Button_Delete, Button2);
    QWidget::setTabOrder(Button2, Button_Create);
    QWidget::setTabOrder(Button_Create, ButtonPause);
    QWidget::setTabOrder(ButtonPause, Edi_NrRed);
    QWidget::setTabOrder(Edi_NrRed, SB_RepelDistRot);
    QWidget::setTabOrder(SB_RepelDistRot, ScrollBar_DistRot);
    // The plate joins at the end, by Tab only: a click on it keeps the focus
    // where it was, as designed.
    ImagePaint->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(ScrollBar_DistRot, ImagePaint);
}

void TMovePlate::BindEvents()
{
    const auto click = [this](QPushButton* button, void (TMovePlate::*handler)(QObject*)) {
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] { Application.Dispatch([&] { (this->*handler)(button); }); });
    };
    click(Button_Create, &TMovePlate::Button_CreateClick);
    click(Button_Delete, &TMovePlate::Button_DeleteClick);
    click(ButtonPause, &TMovePlate::ButtonPauseClick);

    const auto change = [this](QScrollBar* bar, void (TMovePlate::*handler)(QObject*)) {
        connect(bar, &QScrollBar::valueChanged, this,
                [this, bar, handler] { Application.Dispatch([&] { (this->*handler)(bar); }); });
    };
    change(ScrollBar1, &TMovePlate::ScrollBar1Change);
    change(ScrollBar_DistRot, &TMovePlate::ScrollBar_DistRotChange);
    change(SB_RepelDistRot, &TMovePlate::SB_RepelDistRotChange);

    // Attract/Repel answers the release of any mouse button, and the keyboard not at all.
    Button2->installEventFilter(this);
    // The keyboard's cursor shows while the plate has the focus.
    ImagePaint->installEventFilter(this);

    ImagePaint->OnMouseMove = [this](QObject* sender, TShiftState shift, int x, int y) {
        ImagePaintMouseMove(sender, shift, x, y);
    };
    ImagePaint->OnMouseUp = [this](QObject*, TMouseButton button, TShiftState, int x, int y) {
        PlateMouseUp(button, x, y);
    };
    ApplicationEvents1->OnIdle = [this](QObject* sender, bool& done) { ApplicationEvents1Idle(sender, done); };
}

bool TMovePlate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImagePaint && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        cursor_.SetShown(event->type() == QEvent::FocusIn);
        viewChanged_ = true;
        ShowPlate();
    }
    if (watched == Button2 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        TMouseButton button;
        switch (mouse->button()) {
        case Qt::LeftButton: button = TMouseButton::mbLeft; break;
        case Qt::RightButton: button = TMouseButton::mbRight; break;
        case Qt::MiddleButton: button = TMouseButton::mbMiddle; break;
        default: return false;
        }
        const QPoint p = mouse->position().toPoint();
        Application.Dispatch(
            [&] { Button2MouseUp(Button2, button, TShiftState(mouse->modifiers()), p.x(), p.y()); });
    }
    return QWidget::eventFilter(watched, event);
}

TColor TMovePlate::Color() const
{
    return color_;
}

void TMovePlate::SetColor(TColor color)
{
    if (color_ == color)
        return;
    color_ = color;
    ImagePaint->SetBackground(color); // the image shows the window's colour until drawn on
    update();
}

// Labels and group boxes have no background of their own: they show this.
void TMovePlate::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), ToQColor(color_));
}

TColor TMovePlate::FontColor(const QLabel* label)
{
    return FromQColor(label->palette().color(QPalette::WindowText));
}

void TMovePlate::ShowPlate()
{
    SetCaption(Label2, Shown.Count);
    SetCaption(Label_Radius, Shown.Radius);
    SetCaption(LabelDistRed, Shown.Attach);
    SetCaption(Lbl_RepelDistRot, Shown.Repel);
    SetFontColor(Lbl_Pfad, Shown.StatusColor);
    SetCaption(Lbl_Pfad, Shown.Status);
    SetColor(Shown.Background);
    const bool pictureShown = searchView_.PictureDue(*this) || viewChanged_;
    if (pictureShown) {
        PictureChanged = false;
        viewChanged_ = false;
        ImagePaint->Show(cursor_.Over(*this, searchView_.Shown(*this)));
        // The nodes under a resting pointer have moved or been searched anew.
        if (searchView_.On() && ImagePaint->underMouse())
            ShowSearchTip(MouseX, MouseY);
    }
    if (Projector && Projector->isVisible() && pictureShown)
        Projector->Show(ImagePaint->Picture(),
                        QString::fromStdString(Tx("projector.status", {Shown.Status, Shown.Count})), Shown.StatusColor,
                        quiz_.On()         ? QString::fromStdString(quiz_.Said() + " · " + quiz_.Score())
                        : searchView_.On() ? QString::fromStdString(SearchFigures(searchView_.Record(*this),
                                                                                searchView_.Step(*this),
                                                                                searchView_.Tracing()))
                                          : QString());
    ShowTools();
}

void TMovePlate::SwitchProjector()
{
    if (!Projector) {
        Projector = new TProjector(this);
        Projector->OnMouseMove = [this](int x, int y) {
            Application.Dispatch([&] { ImagePaintMouseMove(ImagePaint, TShiftState(), x, y); });
        };
        Projector->OnMouseUp = [this](int button, int x, int y) {
            const TMouseButton b = button == 0 ? TMouseButton::mbLeft : button == 1 ? TMouseButton::mbRight
                                                                                    : TMouseButton::mbMiddle;
            Application.Dispatch([&] { PlateMouseUp(b, x, y); });
        };
    }
    if (Projector->isVisible()) {
        Projector->hide();
        activateWindow();
        return;
    }
    Projector->showFullScreen();
    Projector->activateWindow();
    viewChanged_ = true;
    ShowPlate();
}

namespace {
// The key table's name of a Qt key: "F1" ... "F35", "Escape", a lower-case
// letter; empty for every other key.
std::string KeyName(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return "F" + std::to_string(key - Qt::Key_F1 + 1);
    if (key == Qt::Key_Escape)
        return "Escape";
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::string(1, char('a' + (key - Qt::Key_A)));
    return {};
}

// The way an arrow key points; false for every other key.
bool ArrowDirection(int key, TCursorDirection& direction)
{
    switch (key) {
    case Qt::Key_Left: direction = TCursorDirection::Left; return true;
    case Qt::Key_Right: direction = TCursorDirection::Right; return true;
    case Qt::Key_Up: direction = TCursorDirection::Up; return true;
    case Qt::Key_Down: direction = TCursorDirection::Down; return true;
    default: return false;
    }
}
} // namespace

void TMovePlate::keyPressEvent(QKeyEvent* event)
{
    // A key reaches the window when the focused control has no use for it:
    // the count box keeps its letters, the bars their arrows.
    const int key = event->key();
    const TKeyScope scope = ImagePaint->hasFocus() ? TKeyScope::Plate : TKeyScope::Window;
    TCursorDirection direction;
    const bool arrow = scope == TKeyScope::Plate && ArrowDirection(key, direction);
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) ||
        (!arrow && !FindKey(KeyName(key), scope))) {
        QWidget::keyPressEvent(event);
        return;
    }
    Application.Dispatch([&] { FormKeyDown(this, key); });
    event->accept();
}

void TMovePlate::FormKeyDown(QObject*, int Key)
{
    TCursorDirection direction;
    if (ImagePaint->hasFocus() && ArrowDirection(Key, direction)) {
        cursor_.Move(*this, direction);
        ImagePaint->setAccessibleDescription(QString::fromStdString(cursor_.Announcement(*this, searchView_)));
        viewChanged_ = true;
        ShowPlate();
        return;
    }
    const TKeyBinding* binding =
        FindKey(KeyName(Key), ImagePaint->hasFocus() ? TKeyScope::Plate : TKeyScope::Window);
    if (!binding)
        return;
    switch (binding->Action) {
    case TKeyAction::Help:
        ShowHelp();
        break;
    case TKeyAction::SearchView:
        searchView_.SetOn(!searchView_.On());
        if (!searchView_.On())
            ShowSearchTip(-1, -1);
        ShowPlate();
        break;
    case TKeyAction::StepFrame:
        OneFrame();
        ShowPlate();
        break;
    case TKeyAction::Quiz:
        if (quiz_.On())
            QuizOff();
        else
            QuizOn();
        break;
    case TKeyAction::Tempo:
        SetTempo(TFramePacer::Next(Tempo()));
        break;
    case TKeyAction::Projector:
        SwitchProjector();
        break;
    case TKeyAction::CursorStart:
    case TKeyAction::CursorGoal:
    case TKeyAction::CursorNode: {
        // The button's own release at the cursor's node, as the plate image
        // takes it (during the game the left one guesses): the pointer, and
        // with it the pause, stay as they are.
        const TMouseButton button = binding->Action == TKeyAction::CursorStart ? TMouseButton::mbLeft
                                    : binding->Action == TKeyAction::CursorGoal ? TMouseButton::mbRight
                                                                                : TMouseButton::mbMiddle;
        int32_t x = 0, y = 0;
        if (cursor_.At(*this, x, y))
            PlateMouseUp(button, x, y);
        viewChanged_ = true;
        ShowPlate();
        break;
    }
    case TKeyAction::TraceNext:
    case TKeyAction::TraceBack:
    case TKeyAction::TraceFirst:
    case TKeyAction::TraceLast:
    case TKeyAction::TraceOff:
        TraceKey(binding->Action);
        break;
    case TKeyAction::OpenList:
        ToggleOpenList();
        break;
    case TKeyAction::Compare:
        ToggleCompare();
        break;
    case TKeyAction::NextRule:
        ChooseRule(TSearchRule((int32_t(searchView_.Rule()) + 1) % SearchRuleCount));
        break;
    case TKeyAction::Lessons:
        if (OnLessons)
            OnLessons();
        break;
    default:
        break;
    }
}

void TMovePlate::SetTempo(int32_t perSecond)
{
    ApplicationEvents1->Pacer.SetTempo(perSecond);
    ShowTitle();
}

void TMovePlate::ShowTitle()
{
    setWindowTitle(QString::fromStdString(Tempo() == TFramePacer::Uncapped
                                              ? Tx("window.title")
                                              : Tx("window.title-tempo", {IntToStr(Tempo())})));
}

void TMovePlate::ShowCaptions()
{
    const std::pair<QLabel*, const char*> labels[] = {
        {Label1, "caption.count"},     {Label3, "caption.radius"}, {Label15, "caption.repel"},
        {Label7, "caption.attach"},    {Label4, "caption.buttons"}, {Label5, "caption.middle"},
        {Label6, "caption.first"}};
    for (const auto& [label, key] : labels)
        SetCaption(label, Tx(key));
    const std::pair<QAbstractButton*, const char*> buttons[] = {{Button_Delete, "caption.delete"},
                                                                {Button2, "caption.toggle"},
                                                                {Button_Create, "caption.create"},
                                                                {ButtonPause, "caption.pause"}};
    for (const auto& [button, key] : buttons)
        button->setText(QString::fromStdString(Tx(key)));
    GroupBox2->setTitle(QString::fromStdString(Tx("caption.settings")));
    GroupBox3->setTitle(QString::fromStdString(Tx("caption.controls")));
    ShowTitle();
}

bool TMovePlate::SetLanguage(const std::string& code)
{
    if (!::SetLanguage(code))
        return false;
    LoadQtTranslations(code);
    Relabel();
    ShowCaptions();
    if (HelpBox) {
        HelpBox->setWindowTitle(QString::fromStdString(Tx("help.title")));
        HelpBox->setText(QString::fromStdString(SearchViewHelp()));
        for (QAbstractButton* button : HelpBox->buttons())
            if (HelpBox->buttonRole(button) == QMessageBox::ActionRole)
                button->setText(QString::fromStdString(Tx("help.lessons")));
    }
    if (OpenListWindow)
        OpenListWindow->ShowCaptions();
    if (CompareWindow)
        CompareWindow->ShowCaptions();
    if (QuizWindow)
        QuizWindow->ShowCaptions();
    if (Projector)
        Projector->setWindowTitle(QString::fromStdString(Tx("window.title")));
    ShowPlate();
    return true;
}

void TMovePlate::TraceKey(TKeyAction action)
{
    if (action == TKeyAction::TraceOff) {
        TraceTo(-1);
        return;
    }
    if (!Paused)
        ButtonPauseClick(ButtonPause);
    const TSearchRecord& record = searchView_.Record(*this);
    const int32_t last = record.Expanded();
    const bool tracing = searchView_.Tracing();
    const int32_t at = searchView_.StepOf(record);
    switch (action) {
    case TKeyAction::TraceNext: TraceTo(tracing ? std::min(at + 1, last) : 0); break;
    case TKeyAction::TraceBack: TraceTo(std::max((tracing ? at : last) - 1, 0)); break;
    case TKeyAction::TraceFirst: TraceTo(0); break;
    default: TraceTo(last); break;
    }
}

void TMovePlate::ToggleOpenList()
{
    if (OpenListWindow && OpenListWindow->isVisible()) {
        OpenListWindow->hide();
        return;
    }
    if (!OpenListWindow)
        OpenListWindow = new TOpenListWindow(this);
    ShowTool(OpenListWindow, 0);
}

void TMovePlate::ToggleCompare()
{
    if (CompareWindow && CompareWindow->isVisible()) {
        CompareWindow->hide();
        return;
    }
    if (!CompareWindow) {
        CompareWindow = new TCompareWindow(this);
        CompareWindow->OnRule = [this](TSearchRule rule) { Application.Dispatch([&] { ChooseRule(rule); }); };
    }
    ShowTool(CompareWindow, 540);
}

void TMovePlate::ShowTool(QWidget* tool, int top)
{
    // Beside the main window, not over the plate.
    if (!tool->isVisible())
        tool->move(frameGeometry().right() + 8, y() + top);
    tool->show();
    tool->raise();
    ShowTools();
}

void TMovePlate::ShowTools()
{
    if (OpenListWindow && OpenListWindow->isVisible()) {
        const TSearchRecord& record = searchView_.Record(*this);
        OpenListWindow->ShowSearch(record, searchView_.StepOf(record), searchView_.Tracing(),
                                   !searchView_.Question().empty());
    }
    if (CompareWindow && CompareWindow->isVisible())
        CompareWindow->ShowPlate(*this, searchView_.Rule());
    if (QuizWindow)
        QuizWindow->ShowQuiz(quiz_);
}

void TMovePlate::OneFrame()
{
    play_.StepFrame(*this);
}

void TMovePlate::PlateMouseUp(TMouseButton button, int x, int y)
{
    if (quiz_.On() && button == TMouseButton::mbLeft) {
        if (QuizGuess(x, y).FrameDue)
            OneFrame();
        ShowPlate();
    } else
        ImagePaintMouseUp(ImagePaint, button, TShiftState(), x, y);
}

void TMovePlate::QuizOn()
{
    quiz_.Start(*this, searchView_);
    if (!QuizWindow) {
        QuizWindow = new TQuizWindow(this);
        QuizWindow->OnRestart = [this] { Application.Dispatch([&] { QuizOn(); }); };
        QuizWindow->OnEnd = [this] { Application.Dispatch([&] { QuizOff(); }); };
    }
    // Beside the window, as the other tools; a window never shown
    // (plate-replay's) keeps its box hidden too.
    if (isVisible())
        ShowTool(QuizWindow, 300);
    ShowPlate();
}

void TMovePlate::QuizOff()
{
    quiz_.Stop(searchView_);
    ShowPlate();
}

TQuizAnswer TMovePlate::QuizGuess(int32_t x, int32_t y)
{
    const TQuizAnswer answer = quiz_.Guess(*this, searchView_, x, y);
    ShowPlate();
    return answer;
}

void TMovePlate::TraceTo(int32_t step)
{
    if (step < 0)
        searchView_.EndTrace();
    else
        searchView_.Trace(step);
    ShowPlate();
    if (ImagePaint->underMouse())
        ShowSearchTip(MouseX, MouseY);
}

void TMovePlate::ChooseRule(TSearchRule rule)
{
    searchView_.SetRule(rule);
    ShowPlate();
}

void TMovePlate::ShowHelp()
{
    if (!HelpBox) {
        HelpBox = new QMessageBox(QMessageBox::Information, QString::fromStdString(Tx("help.title")),
                                  QString::fromStdString(SearchViewHelp()), QMessageBox::Close, this);
        HelpBox->setObjectName(QStringLiteral("HelpBox"));
        HelpBox->setModal(false); // the plate goes on running beside it
        if (OnLessons) {
            QPushButton* lessons = HelpBox->addButton(QString::fromStdString(Tx("help.lessons")), QMessageBox::ActionRole);
            lessons->setObjectName(QStringLiteral("HelpLessons"));
            // An action button would close the box; the lesson menu opens beside it.
            lessons->disconnect();
            connect(lessons, &QPushButton::clicked, this, [this] { OnLessons(); });
        }
    }
    HelpBox->show();
    HelpBox->raise();
}

void TMovePlate::AcceptScriptDrops(std::function<void(const std::string& file)> play)
{
    playDropped_ = std::move(play);
    setAcceptDrops(bool(playDropped_));
}

namespace {

// The one local file a drag carries, or an empty string.
QString DroppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return {};
    return data->urls().front().toLocalFile();
}

} // namespace

void TMovePlate::dragEnterEvent(QDragEnterEvent* event)
{
    if (playDropped_ && !DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMovePlate::dropEvent(QDropEvent* event)
{
    const QString file = DroppedFile(event->mimeData());
    if (!playDropped_ || file.isEmpty())
        return;
    event->acceptProposedAction();
    // Played once the drop has ended: the script may replace this very window.
    const std::string path = file.toStdString();
    QTimer::singleShot(0, this, [play = playDropped_, path] { play(path); });
}

void TMovePlate::ShowSearchTip(int x, int y)
{
    searchTip_ = searchView_.InfoAt(*this, x, y);
    if (searchTip_.empty())
        QToolTip::hideText();
    else if (ImagePaint->isVisible()) // a window never shown (plate-replay's) has no place for it
        QToolTip::showText(ImagePaint->mapToGlobal(QPoint(x, y)), QString::fromStdString(searchTip_), ImagePaint);
}

void TMovePlate::FormCreate(QObject*)
{
    // The plate starts itself; the window shows its captions and colours.
    ShowPlate();
}

void TMovePlate::FormDestroy(QObject*)
{
    DestroyNodes();
}

void TMovePlate::ApplicationEvents1Idle(QObject*, bool& Done)
{
    Done = false; // a frame that fails still asks for the next one, after the box
    Done = play_.IdleTurn(*this);
    ShowPlate();
}

void TMovePlate::Button_CreateClick(QObject*)
{
    CreateNodes(Edi_NrRed->text().toStdString());
    ShowPlate();
}

void TMovePlate::Button_DeleteClick(QObject*)
{
    DeleteNodes();
    ShowPlate();
}

void TMovePlate::ButtonPauseClick(QObject*)
{
    TogglePause();
    ShowPlate();
}

void TMovePlate::Button2MouseUp(QObject*, TMouseButton, TShiftState, int, int)
{
    ToggleMouseSign();
}

void TMovePlate::ImagePaintMouseMove(QObject*, TShiftState, int X, int Y)
{
    PointerMove(*this, searchView_, X, Y);
    if (searchView_.On())
        ShowSearchTip(X, Y);
}

void TMovePlate::ImagePaintMouseUp(QObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    MouseUp(Button, X, Y);
    ShowPlate();
}

void TMovePlate::ScrollBar1Change(QObject*)
{
    MoveBar(TBar::Radius, ScrollBar1->value());
    ShowPlate();
}

void TMovePlate::ScrollBar_DistRotChange(QObject*)
{
    MoveBar(TBar::Attach, ScrollBar_DistRot->value());
    ShowPlate();
}

void TMovePlate::SB_RepelDistRotChange(QObject*)
{
    MoveBar(TBar::Repel, SB_RepelDistRot->value());
    ShowPlate();
}
