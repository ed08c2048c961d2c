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

#include <algorithm>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

QColor ToQColor(TColor c)
{
    return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
}

TColor FromQColor(const QColor& c)
{
    return (TColor(c.red()) << 16) | (TColor(c.green()) << 8) | TColor(c.blue());
}

// The window's font at a character height of pixels: the families of the
// window's table, the first one found used.
QFont DesignFont(int pixels)
{
    QStringList families;
    for (const char* family : WindowFontFamilies)
        families << QString::fromLatin1(family);
    QFont font;
    font.setFamilies(families);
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

QRect Geometry(const TComponent& row)
{
    return QRect(row.Left, row.Top, row.Width, row.Height);
}

// One component of the window's table, in parent (the window, or a group
// box made before it), with its designed values. A label's caption comes
// later, from the catalogue (ShowCaptions).
QObject* MakeComponent(const TComponent& row, QWidget* parent)
{
    const QString text = QString::fromUtf8(row.Text);
    QWidget* widget = nullptr;
    switch (row.Kind) {
    case TComponentKind::Label: {
        auto* label = new QLabel(text, parent);
        label->setFont(DesignFont(row.FontPixels));
        label->move(row.Left, row.Top);
        label->adjustSize(); // labels size themselves to their text
        SetFontColor(label, row.Colour);
        return label;
    }
    case TComponentKind::ScrollBar: {
        auto* bar = new THorzScrollBar(Qt::Horizontal, parent);
        bar->setFocusPolicy(Qt::StrongFocus); // by Tab and by click, as the desktop's own scroll bars
        bar->setRange(row.Range.Min, row.Range.Max);
        bar->setSingleStep(1);
        // A click beside the thumb moves by the large change; Qt's one page
        // step stands for that and the thumb's size alike, and the step is
        // what the user feels.
        bar->setPageStep(row.Range.LargeChange);
        bar->setValue(row.Range.Position);
        widget = bar;
        break;
    }
    case TComponentKind::Button: widget = new QPushButton(text, parent); break;
    case TComponentKind::GroupBox: widget = new TCaptionBox(text, parent, row.Colour); break;
    case TComponentKind::Image: widget = new TImage(parent); break;
    case TComponentKind::Edit: widget = new QLineEdit(text, parent); break;
    case TComponentKind::Events: return new TApplicationEvents(parent);
    case TComponentKind::Window: return nullptr; // only the first row, which is the window itself
    }
    widget->setGeometry(Geometry(row));
    if (row.FontPixels > 0)
        widget->setFont(DesignFont(row.FontPixels));
    return widget;
}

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
    // The window is the table's first row. Nothing is anchored, so a resize
    // moves and stretches nothing; the outer size is 800 x 623 with a usual
    // frame.
    const TComponent& form = WindowComponents[0];
    setObjectName(QString::fromLatin1(form.Name));
    setFont(DesignFont(form.FontPixels));
    SetFontColor(this, form.Colour);
    setAttribute(Qt::WA_OpaquePaintEvent); // paintEvent fills it all
    resize(form.Width, form.Height);
    move(form.Left, form.Top);

    // Every other row in its order, each in its parent, by the designer's
    // name, so that findChild and Qt's tools find it.
    QObject* made[std::size(WindowComponents)] = {this};
    for (size_t i = 1; i < std::size(WindowComponents); ++i) {
        const TComponent& row = WindowComponents[i];
        made[i] = MakeComponent(row, row.Parent < 0 ? this : static_cast<QWidget*>(made[row.Parent]));
        made[i]->setObjectName(QString::fromLatin1(row.Name));
    }
    const auto take = [this](auto*& member, const char* name) {
        member = dynamic_cast<std::remove_reference_t<decltype(member)>>(findChild<QObject*>(QString::fromLatin1(name)));
        Q_ASSERT(member);
    };
    take(Label1, "Label1");
    take(Label2, "Label2");
    take(Label3, "Label3");
    take(Label_Radius, "Label_Radius");
    take(Lbl_Pfad, "Lbl_Pfad");
    take(ScrollBar1, "ScrollBar1");
    take(Button_Delete, "Button_Delete");
    take(Button2, "Button2");
    take(Button_Create, "Button_Create");
    take(ButtonPause, "ButtonPause");
    take(GroupBox1, "GroupBox1");
    take(ImagePaint, "ImagePaint");
    take(Edi_NrRed, "Edi_NrRed");
    take(GroupBox2, "GroupBox2");
    take(Lbl_RepelDistRot, "Lbl_RepelDistRot");
    take(Label15, "Label15");
    take(LabelDistRed, "LabelDistRed");
    take(Label7, "Label7");
    take(SB_RepelDistRot, "SB_RepelDistRot");
    take(ScrollBar_DistRot, "ScrollBar_DistRot");
    take(GroupBox3, "GroupBox3");
    take(Label4, "Label4");
    take(Label5, "Label5");
    take(Label6, "Label6");
    take(ApplicationEvents1, "ApplicationEvents1");
    SetCaption(Lbl_Pfad, Shown.Status); // the plate's status from the start on
    ShowCaptions();

    // The tab order: within each parent by the table's places, a group box's
    // controls where the box itself stands.
    QWidget* previous = nullptr;
    const std::function<void(int32_t)> chain = [&](int32_t parent) {
        std::vector<int32_t> rows;
        for (size_t i = 1; i < std::size(WindowComponents); ++i)
            if (WindowComponents[i].Parent == parent && WindowComponents[i].Tab >= 0)
                rows.push_back(int32_t(i));
        std::stable_sort(rows.begin(), rows.end(),
                         [](int32_t a, int32_t b) { return WindowComponents[a].Tab < WindowComponents[b].Tab; });
        for (const int32_t row : rows) {
            if (WindowComponents[row].Kind == TComponentKind::GroupBox) {
                chain(row);
                continue;
            }
            auto* widget = static_cast<QWidget*>(made[row]);
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    };
    chain(0);
    // The plate joins at the end, by Tab only: a click on it keeps the focus
    // where it was, as designed.
    ImagePaint->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(previous, ImagePaint);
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
    const std::string& title = Tx(WindowComponents[0].Caption);
    setWindowTitle(QString::fromStdString(
        Tempo() == TFramePacer::Uncapped ? title : Tx("window.title-tempo", {title, IntToStr(Tempo())})));
}

void TMovePlate::ShowCaptions()
{
    for (const TComponent& row : WindowComponents) {
        if (!*row.Caption)
            continue;
        const QString caption = QString::fromStdString(Tx(row.Caption));
        QObject* component = row.Kind == TComponentKind::Window ? this : findChild<QObject*>(row.Name);
        if (auto* label = qobject_cast<QLabel*>(component))
            SetCaption(label, Tx(row.Caption));
        else if (auto* button = qobject_cast<QAbstractButton*>(component))
            button->setText(caption);
        else if (auto* box = qobject_cast<QGroupBox*>(component))
            box->setTitle(caption);
    }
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
