// The window as it stands right after it is made, before any frame or
// command: captions, colours, the layout of its 25 components, the plate
// state, and what destroying it releases.
#include "agenten/agent.h"
#include "facsSteer/moveplate.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Records the order in which nodes are destroyed.
struct TTracedAgent : TAgent {
    // The log is borrowed and written to when the node dies, so the vector has to outlive the
    // node. Both destruction tests declare it before the window for that reason.
    TTracedAgent(std::vector<int>* log, int id)
        : log_(log), id_(id)
    {
    }
    // The plate deletes nodes as TAgent, and the virtual destructor of the base brings that
    // deletion here. A node destroyed twice would show as a repeated id.
    ~TTracedAgent() override { log_->push_back(id_); }
    std::vector<int>* log_;
    int id_;
};

// The component of the window's table in row.
QObject* component(TMovePlate& w, int row)
{
    if (row == 0)
        return &w;
    const QList<QObject*> found = w.findChildren<QObject*>(QString::fromLatin1(WindowComponents[row].Name));
    return found.size() == 1 ? found.front() : nullptr;
}

// Whether c is a component of kind, as the window makes each kind.
bool isKind(QObject* c, TComponentKind kind)
{
    switch (kind) {
    case TComponentKind::Window: return dynamic_cast<TMovePlate*>(c);
    case TComponentKind::Label: return qobject_cast<QLabel*>(c);
    case TComponentKind::ScrollBar: {
        auto* bar = qobject_cast<QScrollBar*>(c);
        return bar && bar->orientation() == Qt::Horizontal;
    }
    case TComponentKind::Button: return qobject_cast<QPushButton*>(c);
    case TComponentKind::GroupBox: return qobject_cast<QGroupBox*>(c);
    case TComponentKind::Image: return dynamic_cast<TImage*>(c);
    case TComponentKind::Edit: return qobject_cast<QLineEdit*>(c);
    case TComponentKind::Events: return dynamic_cast<TApplicationEvents*>(c);
    }
    return false;
}

// What a component shows of its caption.
QString captionOf(QObject* c)
{
    if (auto* label = qobject_cast<QLabel*>(c))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(c))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(c))
        return box->title();
    return qobject_cast<QWidget*>(c)->windowTitle();
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void captionsAndColoursAtStart();
    void plateStateAtStart();
    void scrollBarsAtStart_data();
    void scrollBarsAtStart();

    void layout_data();
    void layout();
    void everyComponentIsDistinct();
    void theWindowsFont();

    void resizingMovesNothing();

    void destroyingThePlateDestroysEveryNodeLastFirst();
    void closingThenDestroyingDestroysEachNodeOnce();
};

void TestStartup::captionsAndColoursAtStart()
{
    TMovePlate w;
    QCOMPARE(w.windowTitle(), QStringLiteral("A* in Graph"));
    QCOMPARE(w.Color(), clBlack);
    QCOMPARE(w.Label2->text(), QStringLiteral("0000"));
    // The figures 0, 115 and 30 are the start positions of the three scroll bars in
    // scrollBarsAtStart_data. Changing a start position means changing its label's text here as
    // well.
    QCOMPARE(w.Label_Radius->text(), QStringLiteral("0"));
    QCOMPARE(w.LabelDistRed->text(), QStringLiteral("115"));
    QCOMPARE(w.Lbl_RepelDistRot->text(), QStringLiteral("30"));
    QCOMPARE(w.Edi_NrRed->text(), QStringLiteral("40"));
    QCOMPARE(w.Lbl_Pfad->text(), QStringLiteral("kein Pfad möglich!"));
    QCOMPARE(TMovePlate::FontColor(w.Lbl_Pfad), clRed);

    QCOMPARE(w.Label1->text(), QStringLiteral("Anzahl Knotenpunkte:"));
    QCOMPARE(w.Label3->text(), QStringLiteral("MausRadius:"));
    QCOMPARE(w.Label15->text(), QStringLiteral("RepelDist. Rot:"));
    QCOMPARE(w.Label7->text(), QStringLiteral("Anlager Dist. Rot:"));
    QCOMPARE(w.Label4->text(), QStringLiteral("linke / rechte Maustaste : start- / zielNode bestimmen"));
    QCOMPARE(w.Label5->text(), QStringLiteral("mittlere Maustaste : einzelnen Node erstellen"));
    QCOMPARE(w.Label6->text(), QStringLiteral("zuerst mit 'Create Nodes' einen Graphen erstellen"));
    QCOMPARE(w.Button_Delete->text(), QStringLiteral("Delete 10 Pts"));
    QCOMPARE(w.Button2->text(), QStringLiteral("Attract/Repel"));
    QCOMPARE(w.Button_Create->text(), QStringLiteral("Create Nodes"));
    QCOMPARE(w.ButtonPause->text(), QStringLiteral("Pause"));
    QCOMPARE(w.GroupBox1->title(), QString());
    QCOMPARE(w.GroupBox2->title(), QStringLiteral("Einstellungen Graph:"));
    QCOMPARE(w.GroupBox3->title(), QStringLiteral("Bedienung:"));

    // The white labels on the black background.
    for (QLabel* l : {w.Label1, w.Label2, w.Label3, w.Label_Radius, w.Lbl_RepelDistRot, w.Label15, w.LabelDistRed,
                      w.Label7})
        QCOMPARE(TMovePlate::FontColor(l), clWhite);
    // Fonts: the window at 10 pixels, labels at 11.
    QCOMPARE(w.font().pixelSize(), 10);
    // pixelSize() returns -1 for a font set in points, so these checks also fail if a size is
    // given in points instead of pixels.
    QCOMPARE(w.Label1->font().pixelSize(), 11);
    QCOMPARE(w.Label4->font().pixelSize(), 11);
}

void TestStartup::plateStateAtStart()
{
    TMovePlate w;
    QCOMPARE(w.Nodes.Count(), 0);
    QCOMPARE(w.OpenList.Count(), 0);
    QCOMPARE(w.PathList.Count(), 0);
    QVERIFY(w.StartNode == nullptr);
    QVERIFY(w.GoalNode == nullptr);
    QVERIFY(!w.PathFound);
    QVERIFY(!w.Paused);
    QCOMPARE(w.MouseX, 0);
    QCOMPARE(w.MouseY, 0);
    QCOMPARE(w.MouseRadius, 0);
    QCOMPARE(w.MouseSign, 1);
    QVERIFY(w.Positions.empty());

    // The wrap bounds come from the image inside its group box: 7 - 5,
    // 11 - 5, 770 - 5, 451 - 5.
    QCOMPARE(w.MinX, 2);
    QCOMPARE(w.MinY, 6);
    // The upper bounds start from the image's width and height, not from its right and bottom
    // edges: 770 - 5 = 765, whereas the right edge would give 7 + 770 - 5 = 772.
    QCOMPARE(w.MaxX, 765);
    QCOMPARE(w.MaxY, 446);
    QVERIFY(w.BackBuffer);
    // The buffer has the size of ImagePaint in layout_data, 770 by 451. A change to the image's
    // size touches both tests and the wrap bounds.
    QCOMPARE(w.BackBuffer->Width(), 770);
    QCOMPARE(w.BackBuffer->Height(), 451);
    QCOMPARE(w.BackBuffer->Canvas().Pen.Width, 1);
}

// The bars' rows of the window's table; their values the keyboard's and the
// page's tests hold to the design.
void TestStartup::scrollBarsAtStart_data()
{
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < std::size(WindowComponents); ++i)
        if (WindowComponents[i].Kind == TComponentKind::ScrollBar)
            QTest::newRow(WindowComponents[i].Name) << int(i);
}

void TestStartup::scrollBarsAtStart()
{
    QFETCH(int, row);
    const TBarRange range = WindowComponents[row].Range;

    TMovePlate w;
    auto* bar = qobject_cast<QScrollBar*>(component(w, row));
    QVERIFY(bar);
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->minimum(), range.Min);
    QCOMPARE(bar->maximum(), range.Max);
    QCOMPARE(bar->value(), range.Position);
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(bar->pageStep(), range.LargeChange); // a click beside the thumb
    QCOMPARE(w.BarPosition(WindowComponents[row].Bar), range.Position); // the plate's own bar starts there too
}

// Every row of the window's table, as the window shows it at start.
void TestStartup::layout_data()
{
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < std::size(WindowComponents); ++i)
        QTest::newRow(WindowComponents[i].Name) << int(i);
}

void TestStartup::layout()
{
    QFETCH(int, row);
    const TComponent& designed = WindowComponents[row];

    TMovePlate w;
    QObject* c = component(w, row);
    QVERIFY2(c, "one component of this name");
    QCOMPARE(c->objectName(), QString::fromLatin1(designed.Name)); // findChild and Qt's tools know it by its designer name
    QVERIFY(isKind(c, designed.Kind));
    if (row > 0)
        QCOMPARE(c->parent(), designed.Parent < 0 ? &w : component(w, designed.Parent));
    if (*designed.Caption)
        QCOMPARE(captionOf(c), QString::fromStdString(Tx(designed.Caption)));
    auto* widget = qobject_cast<QWidget*>(c);
    if (designed.Kind == TComponentKind::Events) {
        QVERIFY(!widget); // the idle component has no place on the screen
        return;
    }
    QVERIFY(widget);
    if (row > 0) // the window's place is the window manager's once shown
        QCOMPARE(widget->pos(), QPoint(designed.Left, designed.Top));
    if (designed.Kind != TComponentKind::Label) // labels size themselves: only their place is fixed
        QCOMPARE(widget->size(), QSize(designed.Width, designed.Height));
    const int pixels = designed.FontPixels > 0 ? designed.FontPixels : widget->parentWidget()->font().pixelSize();
    QCOMPARE(widget->font().pixelSize(), pixels);
    if (auto* label = qobject_cast<QLabel*>(c))
        QCOMPARE(TMovePlate::FontColor(label), designed.Colour);
}

void TestStartup::everyComponentIsDistinct()
{
    TMovePlate w;
    QSet<QObject*> seen;
    for (size_t i = 1; i < std::size(WindowComponents); ++i) {
        QObject* c = component(w, int(i));
        QVERIFY2(c, WindowComponents[i].Name);
        seen.insert(c);
    }
    QCOMPARE(seen.size(), 25);
}

// Every text of the window in the table's families, the first one found used.
void TestStartup::theWindowsFont()
{
    TMovePlate w;
    QStringList families;
    for (const char* family : WindowFontFamilies)
        families << QString::fromLatin1(family);
    QCOMPARE(families.front(), QStringLiteral("Tahoma"));
    for (QWidget* widget : w.findChildren<QWidget*>())
        QCOMPARE(widget->font().families(), families);
}

void TestStartup::resizingMovesNothing()
{
    TMovePlate w;
    // Qt holds back the resize event of a hidden widget until it is shown, so without this the
    // resizes below would not reach the window as they happen.
    w.show();
    // The search goes down into the group boxes but leaves out the window itself, whose size is
    // meant to change. The rectangles are stored in the same order, so index i means the same
    // widget in both lists.
    QList<QWidget*> widgets = w.findChildren<QWidget*>();
    QList<QRect> before;
    for (QWidget* c : widgets)
        before << c->geometry();

    // One size is smaller than GroupBox1, which is 779 by 469, and one is larger than the whole
    // layout, so both shrinking and growing are tried.
    for (const QSize& size : {QSize(300, 200), QSize(1400, 1000)}) {
        w.resize(size);
        // Lets posted events, such as layout requests, take effect before the geometry is
        // compared. Otherwise a late move could go unnoticed.
        QCoreApplication::processEvents();
        for (int i = 0; i < widgets.size(); ++i)
            QCOMPARE(widgets[i]->geometry(), before[i]);
        QCOMPARE(w.MinX, 2);
        QCOMPARE(w.MinY, 6);
        QCOMPARE(w.MaxX, 765);
        QCOMPARE(w.MaxY, 446);
        QCOMPARE(w.BackBuffer->Width(), 770);
        QCOMPARE(w.BackBuffer->Height(), 451);
    }
}

void TestStartup::destroyingThePlateDestroysEveryNodeLastFirst()
{
    // Stands outside the block so that it is still there when the nodes write to it and when the
    // order is compared.
    std::vector<int> destroyed;
    {
        auto w = std::make_unique<TMovePlate>();
        for (int i = 0; i < 5; ++i)
            w->Nodes.Add(new TTracedAgent(&destroyed, i));
        // Node 4 is now reachable as goal, through PathList and through Nodes. If a list besides
        // Nodes deleted its entries as well, an id would appear twice in the log.
        w->StartNode = w->Nodes[0];
        w->GoalNode = w->Nodes[4];
        w->OpenList.Add(w->Nodes[2]);
        w->PathList.Add(w->Nodes[4]);
        w.reset();
    }
    // Each node once, the last one first; the other lists own nothing.
    QCOMPARE(destroyed, (std::vector<int>{4, 3, 2, 1, 0}));
}

// Covers the two steps in a row: FormDestroy must leave the plate in a state that the window's
// destructor can still work on.
void TestStartup::closingThenDestroyingDestroysEachNodeOnce()
{
    std::vector<int> destroyed;
    auto w = std::make_unique<TMovePlate>();
    for (int i = 0; i < 3; ++i)
        w->Nodes.Add(new TTracedAgent(&destroyed, i));
    w->StartNode = w->Nodes[0];
    w->GoalNode = w->Nodes[2];
    w->OpenList.Add(w->Nodes[1]);
    w->PathList.Add(w->Nodes[2]);

    w->FormDestroy(w.get()); // what closing does, before the window's end
    // Compared while the window is still alive, which shows that FormDestroy itself destroyed the
    // nodes and did not leave them to the destructor.
    QCOMPARE(destroyed, (std::vector<int>{2, 1, 0}));
    QCOMPARE(w->Nodes.Count(), 0);
    QCOMPARE(w->OpenList.Count(), 0);
    QCOMPARE(w->PathList.Count(), 0);
    // Both pointed at nodes that are gone by now, so they have to be cleared along with the lists
    // or they would dangle.
    QVERIFY(w->StartNode == nullptr && w->GoalNode == nullptr);

    w.reset(); // the window's end finds nothing left to destroy
    QCOMPARE(destroyed, (std::vector<int>{2, 1, 0}));
}

// Creates the QApplication that widgets need before the tests run. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
