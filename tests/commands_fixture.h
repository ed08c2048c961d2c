// What the command tests share: a shown plate window that the tests drive
// through real Qt events, a second seed of the random source to predict its
// draws, and a snapshot of the plate to show that a command changed
// nothing.
#pragma once

#include "../agenten/agent.h"
#include "../facsSteer/moveplate.h"
#include "../platform/rtl.h"
#include "support/scenes.h" // SeedAfter

#include <QLineEdit>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

// A second generator that starts where the run's own one stands: it tells
// what the next draws give without taking them from the run.
class TDrawReplay {
public:
    explicit TDrawReplay(uint32_t seed) : seed_(seed) {}

    int32_t Next(int32_t n)
    {
        std::swap(seed_, RandomState);
        const int32_t value = RandomInt(n);
        std::swap(seed_, RandomState);
        return value;
    }
    uint32_t Seed() const { return seed_; }

private:
    uint32_t seed_;
};

// Everything a command could change about the plate, to compare before and after.
struct TPlateSnapshot {
    struct Node {
        TBaseShape* Address;
        int32_t X, Y, Kind, AttachDist, RepelDist;
        double VX, VY;
        bool operator==(const Node& o) const
        {
            return Address == o.Address && X == o.X && Y == o.Y && Kind == o.Kind && AttachDist == o.AttachDist &&
                   RepelDist == o.RepelDist && VX == o.VX && VY == o.VY;
        }
    };
    std::vector<Node> Nodes;
    TBaseShape* Start;
    TBaseShape* Goal;
    uint32_t Seed;
    QString NodeCount;
    std::vector<uint32_t> Picture; // empty while the image has no bitmap yet

    explicit TPlateSnapshot(const TMovePlate& plate)
        : Start(plate.StartNode), Goal(plate.GoalNode), Seed(RandomState), NodeCount(plate.Label2->text())
    {
        for (TBaseShape* n : plate.Nodes)
            Nodes.push_back({n, n->X, n->Y, n->Kind, n->AttachDist, n->RepelDist, n->VX, n->VY});
        if (const TBitmap* p = plate.ImagePaint->Picture())
            Picture.assign(p->Bits(), p->Bits() + size_t(p->Width()) * size_t(p->Height()));
    }
    bool operator==(const TPlateSnapshot& o) const
    {
        return Nodes == o.Nodes && Start == o.Start && Goal == o.Goal && Seed == o.Seed && NodeCount == o.NodeCount &&
               Picture == o.Picture;
    }
};

// The window as the user has it: shown, its events bound, the random source
// at the start of a run, errors of handlers collected instead of shown.
class TShownPlate {
public:
    std::unique_ptr<TMovePlate> Window;
    QStringList Errors; // texts that would have appeared in the error box
    int Frames = 0;     // frame steps the message loop has run

    void Open()
    {
        Application.OnError = [this](const std::string& text) { Errors << QString::fromStdString(text); };
        // Off the window, so that every move a test makes over it is a move.
        QCursor::setPos(QPoint(799, 599));
        Window = std::make_unique<TMovePlate>();
        const auto frame = Window->ApplicationEvents1->OnIdle;
        Window->ApplicationEvents1->OnIdle = [this, frame](QObject* sender, bool& done) {
            ++Frames;
            frame(sender, done);
        };
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        RandomState = 0;
    }

    void Close()
    {
        Window.reset();
        Application.OnError = nullptr;
        Errors.clear();
        Frames = 0;
    }

    TMovePlate& operator*() const { return *Window; }
    TMovePlate* operator->() const { return Window.get(); }

    // Replaces the node count in the edit box by typing, as the user would.
    void TypeCount(const QString& text) const
    {
        Window->Edi_NrRed->setFocus();
        Window->Edi_NrRed->selectAll();
        QTest::keyClick(Window->Edi_NrRed, Qt::Key_Backspace);
        QTest::keyClicks(Window->Edi_NrRed, text);
    }

    void ClickCreate() const { QTest::mouseClick(Window->Button_Create, Qt::LeftButton); }

    // A click of `button` on the plate image at plate pixel `at` (never (0, 0),
    // which QTest reads as "the middle").
    void ClickPlate(Qt::MouseButton button, QPoint at) const { QTest::mouseClick(Window->ImagePaint, button, {}, at); }

    // Nodes placed where a test wants them, without any event.
    void Place(const QList<QPoint>& points) const
    {
        for (const QPoint& p : points)
            Window->AddNodeAt(p.x(), p.y());
    }
};
