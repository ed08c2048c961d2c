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

// Turns a designer name from a test row into the object of this one window. An unknown name gives
// a null pointer, which the tests check with QVERIFY before they use the result.
QObject* component(TMovePlate& w, const QString& name)
{
    // Built anew on each call because the pointers belong to the window passed in. A static table
    // would still point into the window of an earlier data row, which is destroyed by then.
    const QHash<QString, QObject*> all = {
        {"Label1", w.Label1}, {"Label2", w.Label2}, {"Label3", w.Label3}, {"Label_Radius", w.Label_Radius},
        {"Lbl_Pfad", w.Lbl_Pfad}, {"ScrollBar1", w.ScrollBar1}, {"Button_Delete", w.Button_Delete},
        {"Button2", w.Button2}, {"Button_Create", w.Button_Create}, {"ButtonPause", w.ButtonPause},
        {"GroupBox1", w.GroupBox1}, {"ImagePaint", w.ImagePaint}, {"Edi_NrRed", w.Edi_NrRed},
        {"GroupBox2", w.GroupBox2}, {"Lbl_RepelDistRot", w.Lbl_RepelDistRot}, {"Label15", w.Label15},
        {"LabelDistRed", w.LabelDistRed}, {"Label7", w.Label7}, {"SB_RepelDistRot", w.SB_RepelDistRot},
        {"ScrollBar_DistRot", w.ScrollBar_DistRot}, {"GroupBox3", w.GroupBox3}, {"Label4", w.Label4},
        {"Label5", w.Label5}, {"Label6", w.Label6}, {"ApplicationEvents1", w.ApplicationEvents1},
    };
    return all.value(name);
}

// The window is not in the component table, so its name is answered first. Other parents, such as
// "GroupBox1", are themselves components and are looked up like them.
QObject* parentByName(TMovePlate& w, const QString& name)
{
    if (name == "window")
        return &w;
    return component(w, name);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// one it is named after. Each test, and each row, makes its own window, so no state carries over.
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

void TestStartup::scrollBarsAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("largeChange");

    // A Qt scroll bar has a page step of 10 unless told otherwise, so the 1 in the last column
    // holds only if the window sets it.
    QTest::newRow("the mouse radius starts at 0 of 0 to 200") << "ScrollBar1" << 0 << 200 << 0 << 1;
    QTest::newRow("the attach distance starts at 115 of 5 to 200") << "ScrollBar_DistRot" << 5 << 200 << 115 << 5;
    QTest::newRow("the repel distance starts at 30 of 1 to 50") << "SB_RepelDistRot" << 1 << 50 << 30 << 1;
}

void TestStartup::scrollBarsAtStart()
{
    QFETCH(QString, name);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, position);
    QFETCH(int, largeChange);

    TMovePlate w;
    // The cast gives null both for an unknown name and for a component of another type, so one
    // check covers the two before the pointer is used.
    auto* bar = qobject_cast<QScrollBar*>(component(w, name));
    QVERIFY(bar);
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->minimum(), min);
    QCOMPARE(bar->maximum(), max);
    // Qt clamps a value to the range in force when it is set, and that range is 0 to 99 at first.
    // For the attach distance, 115 set before the maximum of 200 would end as 99.
    QCOMPARE(bar->value(), position);
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(bar->pageStep(), largeChange); // a click beside the thumb
}

void TestStartup::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("sizedByText"); // labels size themselves: only their place is fixed

    // Positions are relative to the parent named in the row, not to the window. Lbl_RepelDistRot
    // at 138, 49 in GroupBox2 at 434, 510 therefore lies at 572, 559 in the window.
    const auto row = [](const char* name, const char* parent, int l, int t, int w, int h, bool text = false) {
        QTest::newRow(name) << QString(name) << QString(parent) << QRect(l, t, w, h) << text;
    };
    row("Label1", "window", 6, 480, 106, 13, true);
    row("Label2", "window", 116, 480, 24, 13, true);
    row("Label3", "window", 434, 485, 61, 13, true);
    row("Label_Radius", "window", 500, 485, 24, 13, true);
    row("Lbl_Pfad", "window", 260, 485, 86, 13, true);
    row("ScrollBar1", "window", 538, 481, 97, 15);
    row("Button_Delete", "window", 6, 552, 68, 28);
    row("Button2", "window", 356, 481, 67, 20);
    row("Button_Create", "window", 152, 479, 68, 20);
    row("ButtonPause", "window", 6, 515, 68, 26);
    row("GroupBox1", "window", 6, 0, 779, 469);
    row("ImagePaint", "GroupBox1", 7, 11, 770, 451);
    row("Edi_NrRed", "window", 226, 479, 24, 20);
    row("GroupBox2", "window", 434, 510, 353, 73);
    row("Lbl_RepelDistRot", "GroupBox2", 138, 49, 24, 13, true);
    row("Label15", "GroupBox2", 63, 50, 73, 13, true);
    row("LabelDistRed", "GroupBox2", 138, 25, 24, 13, true);
    row("Label7", "GroupBox2", 51, 25, 86, 13, true);
    row("SB_RepelDistRot", "GroupBox2", 168, 46, 97, 15);
    row("ScrollBar_DistRot", "GroupBox2", 168, 22, 97, 15);
    row("GroupBox3", "window", 84, 510, 341, 73);
    row("Label4", "GroupBox3", 12, 36, 256, 13, true);
    row("Label5", "GroupBox3", 12, 48, 216, 13, true);
    row("Label6", "GroupBox3", 12, 18, 237, 13, true);
    // A default QRect is null, and layout() takes that as the mark of a component that is not a
    // widget.
    QTest::newRow("ApplicationEvents1") << QString("ApplicationEvents1") << QString("window") << QRect() << false;
}

void TestStartup::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(bool, sizedByText);

    TMovePlate w;
    QObject* c = component(w, name);
    QVERIFY(c);
    QCOMPARE(c->objectName(), name); // findChild and Qt's tools know it by its designer name
    QCOMPARE(c->parent(), parentByName(w, parent));
    // Cast before the branch because both cases need the answer: a null geometry demands that the
    // cast fails, a real one that it succeeds.
    auto* widget = qobject_cast<QWidget*>(c);
    if (geometry.isNull()) {
        QVERIFY(!widget); // the idle component has no place on the screen
        return;
    }
    QVERIFY(widget);
    QCOMPARE(widget->pos(), geometry.topLeft());
    // A label's size follows its text and the fonts of the machine, so the width and height in
    // those rows are not compared.
    if (!sizedByText)
        QCOMPARE(widget->size(), geometry.size());
}

// The set holds each pointer once, so two names leading to the same object would leave 24 entries
// instead of 25.
void TestStartup::everyComponentIsDistinct()
{
    TMovePlate w;
    QSet<QObject*> seen;
    // A new component has to be entered here, in component() and in layout_data, and the expected
    // count raised with it.
    const QStringList names = {"Label1", "Label2", "Label3", "Label_Radius", "Lbl_Pfad", "ScrollBar1",
                               "Button_Delete", "Button2", "Button_Create", "ButtonPause", "GroupBox1",
                               "ImagePaint", "Edi_NrRed", "GroupBox2", "Lbl_RepelDistRot", "Label15",
                               "LabelDistRed", "Label7", "SB_RepelDistRot", "ScrollBar_DistRot", "GroupBox3",
                               "Label4", "Label5", "Label6", "ApplicationEvents1"};
    for (const QString& n : names) {
        QObject* c = component(w, n);
        QVERIFY2(c, qPrintable(n));
        seen.insert(c);
    }
    QCOMPARE(seen.size(), 25);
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
